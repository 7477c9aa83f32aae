// A 5x7 font of the printable ASCII characters, for the text of the test
// screen: nothing to load, the same on every display.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

constexpr int GLYPH_WIDTH = 5;
constexpr int GLYPH_HEIGHT = 7;

// Row r of a glyph, its leftmost pixel in bit 4. A character outside
// 0x20-0x7e is drawn as a box.
using GlyphRows = std::array<std::uint8_t, GLYPH_HEIGHT>;
GlyphRows glyph_rows(char c);
