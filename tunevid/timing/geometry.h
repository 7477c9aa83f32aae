// Geometry per mode: the picture moved (/shift) and made wider or narrower
// (/hsize) on the screen, as pure transforms of one scanned line. A CRT
// shows each computed mode a little off centre or too narrow; these nudge
// it without changing what the monitor must sync to (the line and frame
// rates stay exactly as they were).
#pragma once

#include <cstdint>
#include <optional>

#include "timing/rounding_step.h"
#include "timing/scan_line.h"

struct Geometry {
    std::int32_t shift_h = 0;  // pixels to the right (negative: left)
    std::int32_t shift_v = 0;  // lines down (negative: up), in the lines the mode lists
    double hsize = 1.0;        // the visible part this many times as wide
};

// The widest and narrowest picture /hsize takes.
constexpr double HSIZE_MIN = 0.5;
constexpr double HSIZE_MAX = 1.5;

// What a transform left too short, and by how much.
enum class GeometryFault : std::uint8_t {
    none,
    h_front,  // the horizontal front porch (pixels)
    h_back,
    v_front,  // the vertical front porch (lines)
    v_back,
    no_room,       // /hsize: the total leaves no room for the sync and a pixel of each porch
    out_of_range,  // a value past what 32 bits count
};

struct GeometryResult {
    std::optional<ScanLine> line;
    GeometryFault fault = GeometryFault::none;
    std::int64_t porch = 0;  // with a porch fault: the length it would have
};

// The sync start and end of each axis moved by -shift: the front porch
// shrinks by the shift, the back porch grows by it. An axis that does not
// move is not checked; one that moves must keep each porch at least 1.
GeometryResult shift_line(const ScanLine& line, std::int32_t shift_h, std::int32_t shift_v);

// The visible part `factor` times as wide at the same line rate: the total
// becomes total / factor and the clock follows it, the sync keeps its
// duration, the porches share the rest in the proportion they had (each at
// least 1 pixel), every new value rounded to `step`. Vertical values are
// untouched.
GeometryResult size_line(const ScanLine& line, double factor, RoundingStep step);

// /hsize, then /shift on its result. A factor of exactly 1 changes nothing.
GeometryResult apply_geometry(const ScanLine& line, const Geometry& geometry, RoundingStep step);
