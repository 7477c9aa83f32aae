// A whole mode for a requested display size under the clocks the request
// fixes.
#pragma once

#include <cstdint>
#include <optional>

#include "timing/mode_request.h"
#include "timing/solved_mode.h"

// Why a size was not solved.
enum class SizeFailure : std::uint8_t {
    none,
    no_case,         // no clock fixed, or only the pixel and the frame clock
    unusable_clock,  // a clock that is zero, negative or not finite
    out_of_range,    // a value past what 32 bits count
    too_wide,        // the width exceeds the visible part of the fixed line
    too_tall,        // the height exceeds the visible part of the fixed frame, interlaced too
};

struct SizeSolution {
    std::optional<SolvedMode> mode;
    SizeFailure failure = SizeFailure::none;
    // With too_wide or too_tall: the rounded size and the visible span of the
    // fixed total it did not fit (the interlaced frame's, where one was tried).
    std::uint32_t display = 0;
    double visible = 0;
    std::uint32_t total = 0;
};

// Where the line and the frame clock are fixed and a progressive frame cannot
// hold the height, an interlaced frame of twice the lines plus one is tried;
// the mode then comes back with interlace set.
SizeSolution solve_for_size(const ModeRequest& request, std::uint32_t width, std::uint32_t height);

// The height centred in a frame of frame_total lines (a frame of two fields
// when interlaced), the width with its own line; the pixel clock from the
// request's line clock. What a fixed line and frame clock come to.
SizeSolution solve_in_frame(const ModeRequest& request, std::uint32_t width, std::uint32_t height,
                            std::uint32_t frame_total, bool interlaced);
