// The icon file and the theme's PNGs: the icon file's four images (16 × 16 at 4, 8 and 32 bits,
// 48 × 48 at 8 bits), real palettes where bits are few, and each image still showing the drawing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A missing or unreadable file gives an empty vector rather than an error, so each test's size
// checks are what catch it.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Little-endian, as the icon format stores its fields; at() throws std::out_of_range past the end,
// so a short file fails the test instead of reading stray memory.
std::uint32_t U16(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
std::uint32_t U32(const Bytes& b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }
// PNG stores its numbers big-endian, unlike the icon's fields.
std::uint32_t U32BigEndian(const Bytes& b, std::size_t at) {
  return std::uint32_t{b.at(at)} << 24 | b.at(at + 1) << 16 | b.at(at + 2) << 8 | b.at(at + 3);
}

struct Rgb {
  int r, g, b;
};

// One image of the icon file, decoded from its BITMAPINFOHEADER onwards.
class IconImage {
 public:
  // Keeps a reference to FILE, which must outlive the image; OFFSET points at the
  // BITMAPINFOHEADER, and SIZE is the image's side in pixels.
  IconImage(const Bytes& file, std::size_t offset, int size) : file_(file), at_(offset), size_(size) {}

  std::uint32_t HeaderSize() const { return U32(file_, at_); }
  std::int32_t Width() const { return static_cast<std::int32_t>(U32(file_, at_ + 4)); }
  std::int32_t Height() const { return static_cast<std::int32_t>(U32(file_, at_ + 8)); }
  std::uint32_t Planes() const { return U16(file_, at_ + 12); }
  std::uint32_t Bits() const { return U16(file_, at_ + 14); }
  std::uint32_t Compression() const { return U32(file_, at_ + 16); }
  // The palette has one 4-byte entry per possible index at 8 bits or fewer (4 bits gives 16, 8
  // gives 256) and none at 32 bits.
  std::size_t PaletteEntries() const { return Bits() <= 8 ? std::size_t{1} << Bits() : 0; }
  // Each row is padded to a multiple of 4 bytes: 16 pixels at 4 bits is 64 bits, so (64 + 31) / 32
  // * 4 = 8 bytes.
  std::size_t Stride() const { return ((static_cast<std::size_t>(size_) * Bits() + 31) / 32) * 4; }
  // The AND mask is 1 bit a pixel, padded the same way: 16 pixels take 4 bytes, 48 pixels take 8.
  std::size_t MaskStride() const { return ((static_cast<std::size_t>(size_) + 31) / 32) * 4; }
  // Header, palette, then colour rows and mask rows: 16 × 16 at 4 bits comes to 40 + 64 + (8 + 4)
  // × 16 = 296 bytes.
  std::size_t ExpectedBytes() const { return HeaderSize() + 4 * PaletteEntries() + (Stride() + MaskStride()) * size_; }

  // The palette index of a pixel (x right, y down from the top-left).
  int Index(int x, int y) const {
    // Rows are stored bottom-up, so the top row (y = 0) is the last one stored.
    const std::size_t row = ColoursAt() + Stride() * (size_ - 1 - y);
    if (Bits() == 8) return file_.at(row + x);
    // At 4 bits two pixels share a byte, the left one in the high nibble; only 4 and 8 bits are
    // handled here.
    const std::uint8_t pair = file_.at(row + x / 2);
    return x % 2 == 0 ? pair >> 4 : pair & 0x0F;
  }

  Rgb PaletteColour(int index) const {
    // Palette entries are stored blue, green, red, reserved, hence the reversed reads.
    const std::size_t entry = at_ + HeaderSize() + 4 * index;
    return {file_.at(entry + 2), file_.at(entry + 1), file_.at(entry)};
  }

  Rgb Pixel(int x, int y) const {
    if (Bits() <= 8) return PaletteColour(Index(x, y));
    // 32-bit pixels are blue, green, red, alpha, with no palette in front.
    const std::size_t pixel = ColoursAt() + Stride() * (size_ - 1 - y) + 4 * x;
    return {file_.at(pixel + 2), file_.at(pixel + 1), file_.at(pixel)};
  }

  bool Opaque(int x, int y) const {
    // The mask rows follow all the colour rows; a set bit means transparent, with the leftmost
    // pixel in the top bit (0x80). A 32-bit image must also have full alpha.
    const std::size_t mask = ColoursAt() + Stride() * size_ + MaskStride() * (size_ - 1 - y);
    return (file_.at(mask + x / 8) & (0x80 >> (x % 8))) == 0 &&
           (Bits() != 32 || file_.at(ColoursAt() + Stride() * (size_ - 1 - y) + 4 * x + 3) == 255);
  }

 private:
  std::size_t ColoursAt() const { return at_ + HeaderSize() + 4 * PaletteEntries(); }

  const Bytes& file_;
  std::size_t at_;
  int size_;
};

bool IsWhite(Rgb c) { return c.r >= 230 && c.g >= 230 && c.b >= 230; }
bool IsBlack(Rgb c) { return c.r <= 60 && c.g <= 60 && c.b <= 60; }
bool IsOrange(Rgb c) { return c.r >= 220 && c.g >= 100 && c.g <= 180 && c.b <= 60; }

std::string Describe(Rgb c) {
  return "rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Places on the drawing's 48-unit grid, and what each must show at every size.
struct Sample {
  const char* what;
  double x, y;
  bool (*expected)(Rgb);
};
// Each point is scaled to the image's size and truncated: x = 22.5 gives 7 at 16 pixels and 22 at
// 48.
const Sample kSamples[] = {
    {"top-left corner", 0.5, 0.5, IsWhite},
    {"top-right corner", 47.5, 0.5, IsWhite},
    {"bottom-left corner", 0.5, 47.5, IsWhite},
    {"bottom-right corner", 47.5, 47.5, IsWhite},
    {"outer arc", 22.5, 4.5, IsOrange},
    {"middle arc", 22.5, 10.5, IsOrange},
    {"inner arc", 22.5, 16.5, IsOrange},
    {"between the arcs", 22.5, 7.5, IsWhite},
    {"cup", 22.5, 31.5, IsBlack},
    {"handle", 40.5, 31.5, IsBlack},
    {"inside the handle", 37.5, 31.5, IsWhite},
    {"saucer", 22.5, 43.5, IsBlack},
    {"between cup and saucer", 22.5, 40.5, IsWhite},
};

struct Expected {
  int size;
  std::uint32_t bits;
};
// In the order the directory must list them; the tests index both by the same i.
constexpr std::array<Expected, 4> kImages{{{16, 4}, {16, 8}, {16, 32}, {48, 8}}};

class IconFileTest : public testing::Test {
 protected:
  Bytes file = ReadFile(TARNWICK_ICON_FILE);
};

TEST_F(IconFileTest, HoldsExactlyTheFourImages) {
  ASSERT_GE(file.size(), 6u);
  EXPECT_EQ(U16(file, 0), 0u);
  EXPECT_EQ(U16(file, 2), 1u) << "an icon, not a cursor";
  ASSERT_EQ(U16(file, 4), kImages.size());
  for (std::size_t i = 0; i < kImages.size(); ++i) {
    SCOPED_TRACE("image " + std::to_string(i));
    // The directory is 6 bytes, then one 16-byte entry per image: width, height, colour count,
    // reserved, then planes, bits, data length and offset.
    const std::size_t entry = 6 + 16 * i;
    const Expected& want = kImages[i];
    EXPECT_EQ(file.at(entry), want.size);
    EXPECT_EQ(file.at(entry + 1), want.size);
    // The colour count is 16 for the 4-bit image and 0 for the others, where 256 colours or more
    // are written as 0.
    EXPECT_EQ(file.at(entry + 2), want.bits == 4 ? 16 : 0) << "colour count";
    EXPECT_EQ(U16(file, entry + 4), 1u) << "planes";
    EXPECT_EQ(U16(file, entry + 6), want.bits);
    const std::uint32_t bytes = U32(file, entry + 8);
    const std::uint32_t offset = U32(file, entry + 12);
    // Checked before IconImage reads at the offset, so a bad entry stops this image with a clear
    // message.
    ASSERT_LE(std::size_t{offset} + bytes, file.size());

    const IconImage image(file, offset, want.size);
    EXPECT_EQ(image.HeaderSize(), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(image.Width(), want.size);
    // The height counts the colour rows and the mask rows together.
    EXPECT_EQ(image.Height(), 2 * want.size) << "colours and mask";
    EXPECT_EQ(image.Planes(), 1u);
    EXPECT_EQ(image.Bits(), want.bits);
    EXPECT_EQ(image.Compression(), 0u) << "BI_RGB, no PNG inside";
    EXPECT_EQ(bytes, image.ExpectedBytes()) << "the data is as long as its header says";
  }
}

TEST_F(IconFileTest, PaletteImagesUseRealPalettes) {
  for (std::size_t i = 0; i < kImages.size(); ++i) {
    if (kImages[i].bits > 8) continue;
    SCOPED_TRACE("image " + std::to_string(i));
    const IconImage image(file, U32(file, 6 + 16 * i + 12), kImages[i].size);
    std::set<int> used;
    for (int y = 0; y < kImages[i].size; ++y) {
      for (int x = 0; x < kImages[i].size; ++x) used.insert(image.Index(x, y));
    }
    // Fewer than three indices could not show white, black and orange.
    EXPECT_GE(used.size(), 3u) << "white, black and orange at least";
    std::set<std::uint32_t> colours;
    for (int index : used) {
      const Rgb c = image.PaletteColour(index);
      colours.insert(static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b));
    }
    // If two used indices named the same colour, this would find fewer colours than indices.
    EXPECT_EQ(colours.size(), used.size()) << "each index used names a colour of its own";
  }
}

TEST_F(IconFileTest, EveryImageShowsTheCupUnderTheArcs) {
  for (std::size_t i = 0; i < kImages.size(); ++i) {
    const int size = kImages[i].size;
    const IconImage image(file, U32(file, 6 + 16 * i + 12), size);
    for (const Sample& sample : kSamples) {
      const int x = static_cast<int>(sample.x * size / 48);
      const int y = static_cast<int>(sample.y * size / 48);
      const Rgb c = image.Pixel(x, y);
      EXPECT_TRUE(sample.expected(c)) << size << "x" << size << "x" << kImages[i].bits << ": " << sample.what << " at ("
                                      << x << "," << y << ") is " << Describe(c);
      // Checked at every sample, arcs and cup included, not only the white points.
      EXPECT_TRUE(image.Opaque(x, y)) << "the white ground is opaque";
    }
  }
}

TEST(ThemeIcons, EachPngHasItsFoldersSize) {
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const std::string path =
        std::string(TARNWICK_THEME_ICONS) + "/" + std::to_string(size) + "x" + std::to_string(size) + "/tarnwick.png";
    const Bytes png = ReadFile(path);
    // 24 bytes reach the end of IHDR's width and height, read at offsets 16 and 20.
    ASSERT_GE(png.size(), 24u) << path;
    // Byte 1 of the PNG signature is 'P'.
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(U32BigEndian(png, 16), static_cast<std::uint32_t>(size)) << path;
    EXPECT_EQ(U32BigEndian(png, 20), static_cast<std::uint32_t>(size)) << path;
  }
}

}  // namespace
