// The test pattern's pixels: the border exactly one pixel wide and white,
// the crosshatch grey on lines through the centre, the circle, the text as
// its glyphs, and nothing of any other colour.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "display/glyphs.h"
#include "display/test_pattern.h"

namespace {

struct Drawn {
    std::uint32_t width, height;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t{y} * (width + 3) + x]; }
};

// Drawn into rows three pixels longer than the picture: the pattern keeps
// to its width.
Drawn draw(std::uint32_t width, std::uint32_t height, const std::string& text = "Modeline \"test\" 25.175")
{
    Drawn d{width, height, std::vector<std::uint32_t>(std::size_t{width + 3} * height, 0x123456)};
    draw_test_pattern(PixelBuffer{d.pixels.data(), width, height, width + 3}, text);
    return d;
}

const std::pair<std::uint32_t, std::uint32_t> SIZES[] = {
    {320, 240}, {720, 576}, {641, 481}, {1920, 1080}, {2560, 240}, {16, 12}, {5, 3}, {1, 1},
};

TEST(Pattern, BorderIsOnePixelWideAndWhite)
{
    for (const auto& [w, h] : SIZES) {
        const Drawn d = draw(w, h);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                const bool inner_ring = !border && (x == 1 || y == 1 || x == w - 2 || y == h - 2);
                if (border) {
                    ASSERT_EQ(d.at(x, y), PATTERN_WHITE) << w << "x" << h << " at " << x << "," << y;
                } else if (inner_ring) {
                    ASSERT_EQ(d.at(x, y), PATTERN_BLACK) << w << "x" << h << " at " << x << "," << y;
                }
            }
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = w; x < w + 3; ++x)
                ASSERT_EQ(d.at(x, y), 0x123456u) << "past the width at " << x << "," << y;
    }
}

TEST(Pattern, OnlyBlackWhiteAndGrey)
{
    for (const auto& [w, h] : SIZES) {
        const Drawn d = draw(w, h);
        std::set<std::uint32_t> colours;
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                colours.insert(d.at(x, y));
        for (const std::uint32_t c : colours)
            EXPECT_TRUE(c == PATTERN_BLACK || c == PATTERN_WHITE || c == PATTERN_GREY)
                << w << "x" << h << ": colour " << std::hex << c;
    }
}

// Below the circle and the text, in the bottom row the pattern draws on:
// grey where a vertical line crosses, black between the lines.
TEST(Pattern, CrosshatchThroughTheCentre)
{
    for (const auto& [w, h] : {std::pair<std::uint32_t, std::uint32_t>{320, 240}, {720, 576}, {1920, 1080}}) {
        const Drawn d = draw(w, h, "");
        const PatternLayout l = pattern_layout(w, h);
        const std::uint32_t row = h - 3;
        ASSERT_GT(row, l.centre_y + l.radius);
        EXPECT_EQ(d.at(l.centre_x, row), PATTERN_GREY) << w << "x" << h;
        EXPECT_EQ(d.at(l.centre_x - l.step_x, row), PATTERN_GREY) << w << "x" << h;
        EXPECT_EQ(d.at(l.centre_x + l.step_x, row), PATTERN_GREY) << w << "x" << h;
        EXPECT_EQ(d.at(l.centre_x + l.step_x / 2, row), PATTERN_BLACK) << w << "x" << h;
        // A horizontal line through the centre, outside the circle.
        EXPECT_EQ(d.at(3, l.centre_y), PATTERN_GREY) << w << "x" << h;
        EXPECT_EQ(d.at(3, l.centre_y + l.step_y), PATTERN_GREY) << w << "x" << h;
        EXPECT_EQ(d.at(3, l.centre_y + l.step_y / 2), PATTERN_BLACK) << w << "x" << h;
        EXPECT_EQ(d.at(l.centre_x, l.centre_y), PATTERN_GREY) << w << "x" << h;
    }
}

TEST(Pattern, CircleAroundTheCentre)
{
    const Drawn d = draw(720, 576, "");
    const PatternLayout l = pattern_layout(720, 576);
    ASSERT_EQ(l.radius, 576u * 2 / 5);
    // Every eighth of a turn, the circle passes within a pixel.
    for (int step = 0; step < 8; ++step) {
        const double angle = step * std::acos(-1.0) / 4;
        const auto x = static_cast<std::int64_t>(std::lround(l.centre_x + l.radius * std::cos(angle)));
        const auto y = static_cast<std::int64_t>(std::lround(l.centre_y + l.radius * std::sin(angle)));
        bool white = false;
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dx = -1; dx <= 1; ++dx)
                white = white || d.at(static_cast<std::uint32_t>(x + dx), static_cast<std::uint32_t>(y + dy)) ==
                                     PATTERN_WHITE;
        EXPECT_TRUE(white) << "no circle near " << x << "," << y;
    }
    // Half way to it, no white: the circle is a line, not a disc.
    EXPECT_NE(d.at(l.centre_x + l.radius / 2 + 1, l.centre_y + l.radius / 2 + 1), PATTERN_WHITE);
}

// Each character's glyph, pixel for pixel, in its cell; a second line
// where the text does not fit the width.
void expect_glyph(const Drawn& d, char c, std::uint32_t left, std::uint32_t top, std::uint32_t scale)
{
    const GlyphRows rows = glyph_rows(c);
    for (std::uint32_t gy = 0; gy < GLYPH_HEIGHT; ++gy)
        for (std::uint32_t gx = 0; gx < GLYPH_WIDTH; ++gx) {
            const bool lit = rows[gy] & (1u << (GLYPH_WIDTH - 1 - gx));
            EXPECT_EQ(d.at(left + gx * scale, top + gy * scale), lit ? PATTERN_WHITE : PATTERN_BLACK)
                << "'" << c << "' at " << gx << "," << gy;
        }
}

TEST(Pattern, TextDrawnAsItsGlyphsAndWrapped)
{
    // 320 pixels hold 52 cells of 6 between the margins.
    const std::string first = "Modeline \"arcade_15_320x240\" 6.66528 320 336 368 424";
    const std::string second = "240";
    const Drawn d = draw(320, 240, first + " " + second);
    for (std::size_t i = 0; i < first.size(); ++i)
        expect_glyph(d, first[i], TEXT_MARGIN + static_cast<std::uint32_t>(i) * TEXT_CELL_WIDTH, TEXT_MARGIN, 1);
    for (std::size_t i = 0; i < second.size(); ++i)
        expect_glyph(d, second[i], TEXT_MARGIN + static_cast<std::uint32_t>(i) * TEXT_CELL_WIDTH,
                     TEXT_MARGIN + TEXT_CELL_HEIGHT, 1);
    // A big picture draws its glyphs twice as large.
    const Drawn big = draw(1920, 1080, "M");
    ASSERT_EQ(pattern_layout(1920, 1080).text_scale, 2u);
    expect_glyph(big, 'M', TEXT_MARGIN, TEXT_MARGIN, 2);
}

TEST(Glyphs, EveryCharacterItsOwn)
{
    std::set<GlyphRows> seen;
    for (int c = 0x21; c < 0x7f; ++c) {
        const GlyphRows rows = glyph_rows(static_cast<char>(c));
        EXPECT_NE(rows, GlyphRows{}) << "'" << static_cast<char>(c) << "' has no pixel";
        EXPECT_TRUE(seen.insert(rows).second) << "'" << static_cast<char>(c) << "' looks like another";
    }
    EXPECT_EQ(glyph_rows(' '), GlyphRows{});
    // Outside the printable range: a box, not nothing.
    EXPECT_EQ(glyph_rows('\t'), glyph_rows('\x7f'));
    EXPECT_NE(glyph_rows('\t'), GlyphRows{});
}

}  // namespace
