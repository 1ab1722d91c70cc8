#!/usr/bin/env python3
"""Regenerates Tarnwick's icon files from data/icons/tarnwick.svg.

Writes data/icons/tarnwick.ico (16 x 16 at 4, 8 and 32 bits per pixel, 48 x 48 at 8 bits per
pixel; the 4- and 8-bit images are palette images) and the hicolor theme's PNGs,
data/icons/hicolor/NxN/tarnwick.png. Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert.
The generated files are committed, so building Tarnwick needs neither.
"""
import collections
import pathlib
import struct
import subprocess

ROOT = pathlib.Path(__file__).resolve().parent.parent
ICONS = ROOT / "data" / "icons"
SVG = ICONS / "tarnwick.svg"
THEME_SIZES = (16, 24, 32, 48, 64, 128, 256)
# (size, bits per pixel), in the order the icon file lists them.
ICO_IMAGES = ((16, 4), (16, 8), (16, 32), (48, 8))


def render_png(size):
    return subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), str(SVG)],
                          check=True, capture_output=True).stdout


def rgba_pixels(png, size):
    """The rendered image as rows of (r, g, b, a), top row first."""
    raw = subprocess.run(["convert", "png:-", "-depth", "8", "rgba:-"], input=png,
                         check=True, capture_output=True).stdout
    assert len(raw) == size * size * 4, "unexpected raw image size"
    pixels = [tuple(raw[i:i + 4]) for i in range(0, len(raw), 4)]
    return [pixels[row * size:(row + 1) * size] for row in range(size)]


def on_white(pixel):
    """Composites a pixel over the white ground the icon stands on."""
    r, g, b, a = pixel
    return tuple((c * a + 255 * (255 - a)) // 255 for c in (r, g, b))


def palette_for(rows, colours):
    """The image's most frequent colours, at most `colours` of them, and each pixel's index."""
    counts = collections.Counter(on_white(p) for row in rows for p in row)
    palette = [colour for colour, _ in counts.most_common(colours)]

    def nearest(colour):
        return min(range(len(palette)),
                   key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], colour)))

    index_of = {colour: nearest(colour) for colour in counts}
    indexes = [[index_of[on_white(p)] for p in row] for row in rows]
    return palette, indexes


def padded(data):
    return data + b"\0" * (-len(data) % 4)


def dib(rows, size, bits):
    """One image of an icon file: BITMAPINFOHEADER, palette, colour bits (bottom row first) and
    the AND mask (all zero: every pixel is opaque)."""
    palette_bytes = b""
    colours_used = 0
    if bits == 32:
        xor = b"".join(bytes((b, g, r, 255)) for row in reversed(rows)
                       for r, g, b in (on_white(p) for p in row))
    else:
        palette, indexes = palette_for(rows, 1 << bits)
        colours_used = 1 << bits
        palette += [(0, 0, 0)] * (colours_used - len(palette))
        palette_bytes = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
        lines = []
        for row in reversed(indexes):
            if bits == 8:
                line = bytes(row)
            else:
                line = bytes((row[i] << 4) | row[i + 1] for i in range(0, size, 2))
            lines.append(padded(line))
        xor = b"".join(lines)
    mask = padded(b"\0" * ((size + 7) // 8)) * size
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, len(xor) + len(mask),
                         0, 0, colours_used, 0)
    return header + palette_bytes + xor + mask


def write_ico(path):
    images = []
    rendered = {}
    for size, bits in ICO_IMAGES:
        if size not in rendered:
            rendered[size] = rgba_pixels(render_png(size), size)
        images.append((size, bits, dib(rendered[size], size, bits)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bits, data in images:
        colour_count = 16 if bits == 4 else 0
        out += struct.pack("<BBBBHHII", size % 256, size % 256, colour_count, 0, 1, bits,
                           len(data), offset)
        offset += len(data)
    out += b"".join(data for _, _, data in images)
    path.write_bytes(out)


def main():
    for size in THEME_SIZES:
        folder = ICONS / "hicolor" / f"{size}x{size}"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "tarnwick.png").write_bytes(render_png(size))
    write_ico(ICONS / "tarnwick.ico")


if __name__ == "__main__":
    main()
