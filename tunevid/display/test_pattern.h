// The test screen's picture, drawn into a buffer of the mode's visible
// size: a white border on its outermost pixels, a grey crosshatch through
// the centre, a centre circle and the mode's text, on black. The border
// shows where the picture ends on the tube, the circle whether it is round.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// 32 bits a pixel, 0x00RRGGBB: the XRGB8888 of a KMS dumb buffer and the
// ZPixmap of a 24-bit TrueColor X visual.
struct PixelBuffer {
    std::uint32_t* pixels;
    std::uint32_t width;
    std::uint32_t height;
    std::size_t stride;  // pixels from the start of one row to the next
};

constexpr std::uint32_t PATTERN_BLACK = 0x000000;
constexpr std::uint32_t PATTERN_WHITE = 0xffffff;
constexpr std::uint32_t PATTERN_GREY = 0x808080;

// The crosshatch divides the picture into about this many cells each way,
// its lines through the centre.
constexpr std::uint32_t CROSSHATCH_COLUMNS = 16;
constexpr std::uint32_t CROSSHATCH_ROWS = 12;

// Where the text begins, inside the border, and how its lines are spaced.
constexpr std::uint32_t TEXT_MARGIN = 4;
constexpr std::uint32_t TEXT_CELL_WIDTH = 6;   // a glyph and a column of space
constexpr std::uint32_t TEXT_CELL_HEIGHT = 9;

struct PatternLayout {
    std::uint32_t step_x, step_y;  // crosshatch spacing
    std::uint32_t centre_x, centre_y;
    std::uint32_t radius;          // the circle's, in pixels
    std::uint32_t text_scale;      // each glyph pixel this many pixels square
};
PatternLayout pattern_layout(std::uint32_t width, std::uint32_t height);

// Every pixel of the picture is written. The text is wrapped at blanks to
// the width; what does not fit is cut.
void draw_test_pattern(const PixelBuffer& picture, std::string_view text);
