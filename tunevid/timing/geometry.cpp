// The sync moved inside the blanking, or the line total scaled around a
// visible part of the same pixels.
#include "timing/geometry.h"

#include <algorithm>

namespace {

GeometryResult fault(GeometryFault why, std::int64_t porch = 0)
{
    return GeometryResult{std::nullopt, why, porch};
}

// One axis's sync moved by -shift; empty with the fault when a porch would
// be shorter than 1. Both edges then lie inside the blanking, so they fit
// 32 bits.
GeometryFault shift_axis(std::uint32_t display, std::uint32_t& sync_start, std::uint32_t& sync_end,
                         std::uint32_t total, std::int32_t shift, GeometryFault front_fault, std::int64_t& porch)
{
    // Worked in 64 bits, since a shift may carry an edge below zero or past 32 bits. With display
    // 640 and sync start 656, a shift of 15 leaves a front porch of 1 and passes; a shift of 16
    // leaves 0 and is a fault.
    const std::int64_t start = std::int64_t{sync_start} - shift;
    const std::int64_t end = std::int64_t{sync_end} - shift;
    if (start - display < 1) {
        porch = start - display;
        return front_fault;
    }
    if (total - end < 1) {
        porch = total - end;
        // The caller names only the front fault; which axis it belongs to picks the matching back
        // fault.
        return front_fault == GeometryFault::h_front ? GeometryFault::h_back : GeometryFault::v_back;
    }
    // Written only once both porches have passed, so a fault leaves the edges as they were.
    sync_start = static_cast<std::uint32_t>(start);
    sync_end = static_cast<std::uint32_t>(end);
    return GeometryFault::none;
}

}  // namespace

GeometryResult shift_line(const ScanLine& line, std::int32_t shift_h, std::int32_t shift_v)
{
    ScanLine moved = line;
    ModeTiming& t = moved.timing;
    std::int64_t porch = 0;
    // A zero shift skips the check, so a line that already has a porch of 0 still passes through
    // on that axis.
    if (shift_h != 0)
        if (const GeometryFault f =
                shift_axis(t.h_display, t.h_sync_start, t.h_sync_end, t.h_total, shift_h, GeometryFault::h_front, porch);
            f != GeometryFault::none)
            return fault(f, porch);
    if (shift_v != 0)
        if (const GeometryFault f =
                shift_axis(t.v_display, t.v_sync_start, t.v_sync_end, t.v_total, shift_v, GeometryFault::v_front, porch);
            f != GeometryFault::none)
            return fault(f, porch);
    return GeometryResult{moved};
}

GeometryResult size_line(const ScanLine& line, double factor, RoundingStep step)
{
    const ModeTiming& t = line.timing;
    // Written as a negation so that a factor that is not a number is refused along with zero and
    // negative ones.
    if (t.h_total == 0 || !(factor > 0))
        return fault(GeometryFault::out_of_range);
    const auto total = step.nearest_multiple(t.h_total / factor);
    if (!total)
        return fault(GeometryFault::out_of_range);
    // Taken from the rounded total, not from the factor, because the clock below follows the
    // rounded total too.
    const double scale = static_cast<double>(*total) / t.h_total;

    // The sync keeps its duration: its pixels scale with the total.
    const std::int64_t sync = std::int64_t{t.h_sync_end} - t.h_sync_start;
    const auto scaled_sync = step.nearest_multiple(std::max<std::int64_t>(sync, 0) * scale);
    if (!scaled_sync)
        return fault(GeometryFault::out_of_range);
    std::int64_t new_sync = *scaled_sync;
    // A sync that rounds away to nothing gets one step; a line that had none stays without.
    if (sync > 0 && new_sync == 0)
        new_sync = step.step;

    // What the two porches share, negative when display and sync overfill the total. Example at
    // step 1: display 600, sync 650 to 750, total 1000, factor 1.25 give total 800, sync 80 and
    // 120 left.
    const std::int64_t left = std::int64_t{*total} - t.h_display - new_sync;
    if (left < 2)
        return fault(GeometryFault::no_room);
    const std::int64_t front = std::max<std::int64_t>(std::int64_t{t.h_sync_start} - t.h_display, 0);
    const std::int64_t back = std::max<std::int64_t>(std::int64_t{t.h_total} - t.h_sync_end, 0);
    // Two empty porches would divide 0 by 0, so they split evenly. In the example the porches were
    // 50 and 250, so the front takes a sixth of 120, which is 20, and the back keeps 100.
    const double share = front + back > 0 ? static_cast<double>(front) / static_cast<double>(front + back) : 0.5;
    const auto rounded_front = step.nearest_multiple(static_cast<double>(left) * share);
    if (!rounded_front)
        return fault(GeometryFault::out_of_range);
    // The check for 2 pixels above keeps these bounds in order. The back porch is whatever
    // remains, so both edges stay below the new total and fit 32 bits.
    const std::int64_t new_front = std::clamp<std::int64_t>(*rounded_front, 1, left - 1);

    ScanLine sized = line;
    ModeTiming& s = sized.timing;
    s.h_sync_start = static_cast<std::uint32_t>(t.h_display + new_front);
    s.h_sync_end = static_cast<std::uint32_t>(t.h_display + new_front + new_sync);
    s.h_total = *total;
    // clock' / total' = clock / total: the line rate (and h_rate) stay exact.
    s.pixel_clock = t.pixel_clock * static_cast<double>(*total) / t.h_total;
    return GeometryResult{sized};
}

GeometryResult apply_geometry(const ScanLine& line, const Geometry& geometry, RoundingStep step)
{
    if (geometry.hsize == 1.0)
        return shift_line(line, geometry.shift_h, geometry.shift_v);
    // The shift counts pixels of the resized line, so sizing has to come first.
    const GeometryResult sized = size_line(line, geometry.hsize, step);
    if (!sized.line)
        return sized;
    return shift_line(*sized.line, geometry.shift_h, geometry.shift_v);
}
