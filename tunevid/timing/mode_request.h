// The request a solver works on: the monitor's formats and fixed clocks, and
// the rounding steps of one solve.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "timing/axis_format.h"
#include "timing/rounding_step.h"

// Bits of ModeRequest::given: only clocks whose bit is set count.
constexpr std::uint32_t GIVEN_PIXEL = 1;
constexpr std::uint32_t GIVEN_HORZ = 2;
constexpr std::uint32_t GIVEN_VERT = 4;

// A monitor description plus the rounding steps of one solve. A plain value:
// every solve copies it whole and puts its own steps on the copy. Clock values
// count only while their bit is set in given; the zeros below merely keep a
// copy from ever reading an indeterminate value.
struct ModeRequest {
    AxisFormat horz{};
    AxisFormat vert{};
    double pixel_clock = 0.0;  // Hz
    double horz_clock = 0.0;   // Hz
    double vert_clock = 0.0;   // Hz
    std::uint32_t given = 0;
    RoundingStep h_display_step{1};
    RoundingStep h_step{1};
    RoundingStep v_display_step{1};
    RoundingStep v_step{1};

    void clear_given() { given = 0; }
    void set_horz(const AxisFormat& format) { horz = format; }
    void set_vert(const AxisFormat& format) { vert = format; }
    void set_pixel_clock(double hz) { pixel_clock = hz; given |= GIVEN_PIXEL; }
    void set_horz_clock(double hz) { horz_clock = hz; given |= GIVEN_HORZ; }
    void set_vert_clock(double hz) { vert_clock = hz; given |= GIVEN_VERT; }
    void set_steps(std::uint32_t h_display, std::uint32_t h, std::uint32_t v_display, std::uint32_t v)
    {
        h_display_step = RoundingStep(h_display);
        h_step = RoundingStep(h);
        v_display_step = RoundingStep(v_display);
        v_step = RoundingStep(v);
    }
};

// A solver case reads only clocks it can divide by and multiply with: zero,
// negative and infinite ones (which the command line lets through) solve
// nothing.
inline bool clock_usable(double hz)
{
    return hz > 0.0 && std::isfinite(hz);
}

// The line total a fixed pixel clock gives at the fixed line rate, and the
// frame total the fixed line rate gives at the fixed frame rate.
inline std::optional<std::uint32_t> line_total(const ModeRequest& request)
{
    return request.h_step.nearest_multiple(request.pixel_clock / request.horz_clock);
}

inline std::optional<std::uint32_t> frame_total(const ModeRequest& request)
{
    return request.v_step.nearest_multiple(request.horz_clock / request.vert_clock);
}
