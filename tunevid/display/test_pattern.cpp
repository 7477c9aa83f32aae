// Black first, then the crosshatch, the circle and the text, each kept
// off the two outermost rings of pixels, then the border on the outer one:
// so the border is exactly one pixel wide whatever the size.
#include "display/test_pattern.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display/glyphs.h"

namespace {

// Two ways to write a pixel: plot() clips and serves the crosshatch, circle and text, while set()
// is unchecked and serves the background and the border.
class Canvas {
public:
    explicit Canvas(const PixelBuffer& p) : p_(p) {}

    // Inside the border and the black ring within it only.
    void plot(std::int64_t x, std::int64_t y, std::uint32_t colour)
    {
        // At a width of 640 this lets x through from 2 to 637. Coordinates are signed, so points
        // left of or above the picture are dropped here, before the casts to size_t.
        if (x < 2 || y < 2 || x + 2 >= p_.width || y + 2 >= p_.height)
            return;
        p_.pixels[static_cast<std::size_t>(y) * p_.stride + static_cast<std::size_t>(x)] = colour;
    }
    void set(std::uint32_t x, std::uint32_t y, std::uint32_t colour)
    {
        p_.pixels[std::size_t{y} * p_.stride + x] = colour;
    }

private:
    PixelBuffer p_;
};

// Lines every `step` pixels either side of the centre.
template <typename Line>
void lines_through(std::uint32_t centre, std::uint32_t step, std::uint32_t size, Line line)
{
    // `at` is signed so that stepping below 0 ends the loop instead of wrapping. The centre line
    // belongs to this loop; the next starts one step further. For a size of 640 and a step of 40
    // they give 320 down to 0, then 360 up to 600.
    for (std::int64_t at = centre; at >= 0; at -= step)
        line(at);
    for (std::int64_t at = std::int64_t{centre} + step; at < size; at += step)
        line(at);
}

void draw_circle(Canvas& canvas, const PatternLayout& l)
{
    // Both ways, so that no steep part of the curve has gaps.
    const double r = l.radius;
    // For each offset d the other coordinate is sqrt(r² - d²). The first plot takes d as a column
    // and the second as a row, each with both signs. With r = 192, d = 0 gives the four outermost
    // points, 192 from the centre.
    for (std::int64_t d = -std::int64_t{l.radius}; d <= std::int64_t{l.radius}; ++d) {
        const auto other = std::llround(std::sqrt(r * r - static_cast<double>(d * d)));
        for (const std::int64_t sign : {-1, 1}) {
            canvas.plot(l.centre_x + d, l.centre_y + sign * other, PATTERN_WHITE);
            canvas.plot(l.centre_x + sign * other, l.centre_y + d, PATTERN_WHITE);
        }
    }
}

// Words joined into lines of at most `columns` characters; a longer word is
// cut into pieces of that length.
std::vector<std::string> wrapped(std::string_view text, std::size_t columns)
{
    std::vector<std::string> lines;
    // With no columns each piece below would be empty, and the loop over the word would never end.
    if (columns == 0)
        return lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        // find() gives npos after the last blank, which min() turns into the end of the text.
        // Blanks in a row give empty words, which add nothing.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        std::string_view word = text.substr(at, end - at);
        at = end + 1;
        while (!word.empty()) {
            if (!line.empty() && line.size() + 1 + word.size() > columns) {
                lines.push_back(line);
                line.clear();
            }
            // A word is cut only when it starts a line, as the test above has flushed any line it
            // does not fit. With 5 columns, "ab abcdefg" becomes "ab", "abcde" and "fg".
            const std::size_t room = line.empty() ? columns : columns - line.size() - 1;
            const std::string_view piece = word.substr(0, std::min(room, word.size()));
            line += (line.empty() ? "" : " ") + std::string(piece);
            word.remove_prefix(piece.size());
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void draw_text(Canvas& canvas, const PixelBuffer& p, const PatternLayout& l, std::string_view text)
{
    const std::uint32_t s = l.text_scale;
    const std::uint32_t cell_w = TEXT_CELL_WIDTH * s, cell_h = TEXT_CELL_HEIGHT * s;
    // Tested first because the unsigned subtraction would wrap on a narrow picture. At 640 wide
    // and scale 1 the room is 632 pixels, or 105 columns.
    const std::uint32_t room = p.width > 2 * TEXT_MARGIN ? p.width - 2 * TEXT_MARGIN : 0;
    const std::vector<std::string> lines = wrapped(text, room / cell_w);
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const std::int64_t top = TEXT_MARGIN + static_cast<std::int64_t>(row * cell_h);
        // A black band behind each line, so that the crosshatch does not
        // run through the letters.
        for (std::int64_t y = top - 1; y < top + cell_h - 1; ++y)
            for (std::int64_t x = TEXT_MARGIN - 1; x < static_cast<std::int64_t>(TEXT_MARGIN + lines[row].size() * cell_w); ++x)
                canvas.plot(x, y, PATTERN_BLACK);
        for (std::size_t i = 0; i < lines[row].size(); ++i) {
            const GlyphRows rows = glyph_rows(lines[row][i]);
            const std::int64_t left = TEXT_MARGIN + static_cast<std::int64_t>(i * cell_w);
            // The highest of a row's GLYPH_WIDTH bits is its leftmost pixel, and each set bit
            // becomes a square of s by s pixels.
            for (int gy = 0; gy < GLYPH_HEIGHT; ++gy)
                for (int gx = 0; gx < GLYPH_WIDTH; ++gx)
                    if (rows[static_cast<std::size_t>(gy)] & (1 << (GLYPH_WIDTH - 1 - gx)))
                        for (std::uint32_t dy = 0; dy < s; ++dy)
                            for (std::uint32_t dx = 0; dx < s; ++dx)
                                canvas.plot(left + gx * s + dx, top + gy * s + dy, PATTERN_WHITE);
        }
    }
}

}  // namespace

// For 640x480 the steps are 40 and 40, the centre 320,240, the radius 192 and the text scale 1.
PatternLayout pattern_layout(std::uint32_t width, std::uint32_t height)
{
    PatternLayout l;
    // The lower bound also keeps the step off 0, which a width under 16 would give and which would
    // keep lines_through() from ending.
    l.step_x = std::max<std::uint32_t>(4, width / CROSSHATCH_COLUMNS);
    l.step_y = std::max<std::uint32_t>(4, height / CROSSHATCH_ROWS);
    l.centre_x = width / 2;
    l.centre_y = height / 2;
    l.radius = std::min(width, height) * 2 / 5;
    // The smaller ratio decides: 1920x1080 gives 3 and 2, so 2. At least 1, as draw_text() divides
    // by the scaled cell width.
    l.text_scale = std::max<std::uint32_t>(1, std::min(width / 640, height / 480));
    return l;
}

void draw_test_pattern(const PixelBuffer& p, std::string_view text)
{
    Canvas canvas(p);
    for (std::uint32_t y = 0; y < p.height; ++y)
        for (std::uint32_t x = 0; x < p.width; ++x)
            canvas.set(x, y, PATTERN_BLACK);
    const PatternLayout l = pattern_layout(p.width, p.height);
    lines_through(l.centre_x, l.step_x, p.width, [&](std::int64_t x) {
        for (std::uint32_t y = 0; y < p.height; ++y)
            canvas.plot(x, y, PATTERN_GREY);
    });
    lines_through(l.centre_y, l.step_y, p.height, [&](std::int64_t y) {
        for (std::uint32_t x = 0; x < p.width; ++x)
            canvas.plot(x, y, PATTERN_GREY);
    });
    draw_circle(canvas, l);
    draw_text(canvas, p, l, text);
    // The last row and column are found by subtracting 1, which would wrap for an empty picture.
    if (p.width == 0 || p.height == 0)
        return;
    // set() and not plot(), which refuses these outermost pixels.
    for (std::uint32_t x = 0; x < p.width; ++x) {
        canvas.set(x, 0, PATTERN_WHITE);
        canvas.set(x, p.height - 1, PATTERN_WHITE);
    }
    for (std::uint32_t y = 0; y < p.height; ++y) {
        canvas.set(0, y, PATTERN_WHITE);
        canvas.set(p.width - 1, y, PATTERN_WHITE);
    }
}
