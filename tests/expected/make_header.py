"""Writes the C++ tests' view of the expected values (form1.json) as a header of constants.

    make_header.py FORM1.JSON OUTPUT.h
"""

import json
import sys


def u16(text):
    """A UTF-16 literal; characters outside ASCII as universal character names, so the header reads
    the same whatever the compiler takes the source's encoding to be."""
    out = []
    for char in text:
        code = ord(char)
        if char in '"\\':
            out.append("\\" + char)
        elif 0x20 <= code < 0x7F:
            out.append(char)
        elif code <= 0xFFFF:
            out.append("\\u%04X" % code)
        else:
            out.append("\\U%08X" % code)
    return 'u"%s"' % "".join(out)


def main(source, output):
    with open(source, encoding="utf-8") as file:
        table = json.load(file)
    lines = [
        "// Generated from tests/expected/form1.json by make_header.py: what the tests expect of the program,",
        "// written apart from it. Do not edit; edit the table.",
        "#pragma once",
        "",
        "#include <array>",
        "#include <string_view>",
        "",
        '#include "form1_design.h"',
        "",
        "namespace tarnwick::expected {",
        "",
        "struct Rect {",
        "  int left, top, width, height;  // twips",
        "};",
        "struct Control {",
        "  ControlId id;",
        "  std::string_view name;",
        "  std::u16string_view text;",
        "  Rect rect;",
        "};",
        "struct Storage {",
        "  std::u16string_view choice, path;",
        "};",
        "",
        "inline constexpr char16_t kCaption[] = %s;" % u16(table["caption"]),
        "inline constexpr Rect kClient{%(left)d, %(top)d, %(width)d, %(height)d};" % table["client"],
        "inline constexpr std::array<Control, %d> kControls{{" % len(table["controls"]),
    ]
    for control in table["controls"]:
        lines.append('    {ControlId::%s, "%s", %s, {%d, %d, %d, %d}},'
                     % (control["name"], control["name"], u16(control["text"]), *control["rect"]))
    lines += [
        "}};",
        "inline constexpr std::array<std::u16string_view, %d> kCombo1List{%s};"
        % (len(table["combo1_list"]), ", ".join(u16(entry) for entry in table["combo1_list"])),
        "inline constexpr std::array<ControlId, %d> kTabOrder{%s};"
        % (len(table["tab_order"]), ", ".join("ControlId::" + name for name in table["tab_order"])),
        "inline constexpr char16_t kDefaultPrefix[] = %s;" % u16(table["default_prefix"]),
        "inline constexpr char16_t kPromptTitle[] = %s;" % u16(table["prompt"]["title"]),
        "inline constexpr char16_t kPromptMessage[] = %s;" % u16(table["prompt"]["message"]),
        "inline constexpr char16_t kErrorTitle[] = %s;" % u16(table["error"]["title"]),
        "inline constexpr char16_t kEmptyPrefixMessage[] = %s;" % u16(table["error"]["message"]),
        "inline constexpr char16_t kAboutTitle[] = %s;" % u16(table["about"]["title"]),
        "inline constexpr char16_t kInstructions[] = %s;" % u16(table["instructions"]),
        "inline constexpr std::array<Storage, %d> kStorage{{%s}};"
        % (len(table["storage"]), ", ".join("{%s, %s}" % (u16(row["choice"]), u16(row["path"]))
                                            for row in table["storage"])),
        'inline constexpr std::string_view kVersion = "%s";' % table["version"],
        "inline constexpr char16_t kVersionText[] = %s;" % u16(table["version_text"]),
        'inline constexpr std::string_view kAppId = "%s";' % table["app_id"],
        "",
        "// Twips to pixels at DPI, rounded half up: the tests' own arithmetic, not the program's.",
        "constexpr int Pixels(int twips, int dpi) { return (twips * dpi + 720) / 1440; }",
        "",
        "// The expected values of one control.",
        "constexpr const Control& Of(ControlId id) {",
        "  for (const Control& control : kControls) {",
        "    if (control.id == id) return control;",
        "  }",
        "  return kControls[0];",
        "}",
        "",
        "}  // namespace tarnwick::expected",
        "",
    ]
    with open(output, "w", encoding="utf-8") as file:
        file.write("\n".join(lines))


if __name__ == "__main__":
    main(*sys.argv[1:])
