// The cases of the fixed clocks, and the interlaced retry of a fixed frame.
#include "timing/solve_for_size.h"

#include <limits>

#include "timing/axis_solvers.h"

namespace {

// The display goes in and the total comes out, so this serves the cases where no clock fixes the
// line's length. Callers report an empty result as out_of_range.
std::optional<AxisTiming> horizontal(const ModeRequest& r, std::uint32_t display)
{
    return axis_from_display(r.horz, r.h_display_step, r.h_step, display);
}

std::optional<AxisTiming> vertical(const ModeRequest& r, std::uint32_t display)
{
    return axis_from_display(r.vert, r.v_display_step, r.v_step, display);
}

// Here the total is an input as well, and the result says whether the display fits in it. The
// callers pass `out` on to did_not_fit after a failed fit, which reads its display and total.
AxisFit horizontal_in(const ModeRequest& r, AxisTiming& out, std::uint32_t display, std::uint32_t total)
{
    return axis_from_display_and_total(r.horz, r.h_display_step, r.h_step, out, display, total);
}

AxisFit vertical_in(const ModeRequest& r, AxisTiming& out, std::uint32_t display, std::uint32_t total)
{
    return axis_from_display_and_total(r.vert, r.v_display_step, r.v_step, out, display, total);
}

SizeSolution failed(SizeFailure why)
{
    return SizeSolution{std::nullopt, why};
}

// Carries the request's fixed clocks and horizontal step along for the scan policies. Both repeats
// keep their default of 1.
SizeSolution solved(const ModeRequest& r, double pixel_clock, const AxisTiming& h, const AxisTiming& v,
                    bool interlace = false)
{
    return SizeSolution{SolvedMode{
        .timing = make_timing(pixel_clock, h, v), .given = r.given, .interlace = interlace, .h_step = r.h_step.step}};
}

// A size that did not fit a fixed total: what it needed and what was there.
SizeSolution did_not_fit(SizeFailure why, const AxisFormat& format, const AxisTiming& axis, AxisFit fit)
{
    // An overflow replaces the reason the caller passed, so solve_line_and_frame does not take it
    // for too_tall and retry.
    if (fit == AxisFit::out_of_range)
        return failed(SizeFailure::out_of_range);
    SizeSolution s = failed(why);
    s.display = axis.display;
    s.total = axis.total;
    // The span is a fraction of the total and stays unrounded: an active part of 0.8 in a total of
    // 525 gives 420.
    s.visible = format.active * axis.total;
    return s;
}

// Horizontal and vertical clock fixed: the frame total is chosen by them. When
// the progressive frame cannot hold the height, an interlaced frame of twice
// as many lines plus one is tried.
SizeSolution solve_line_and_frame(const ModeRequest& r, std::uint32_t width, std::uint32_t height)
{
    const auto lv = frame_total(r);
    if (!lv)
        return failed(SizeFailure::out_of_range);
    SizeSolution progressive = solve_in_frame(r, width, height, *lv, false);
    // A solved mode leaves here too, since its failure is none. Of the failures, only too_tall can
    // be cured by more lines.
    if (progressive.failure != SizeFailure::too_tall)
        return progressive;
    // Widened before doubling so that the check below sees the true value: 262 lines give 525, and
    // 2147483647 is the largest total that still passes.
    const std::uint64_t field_pair = 2 * static_cast<std::uint64_t>(*lv) + 1;
    if (field_pair > std::numeric_limits<std::uint32_t>::max())
        return failed(SizeFailure::out_of_range);
    // If this fails as well, the caller gets the interlaced frame's total and visible span, not
    // the progressive one's.
    return solve_in_frame(r, width, height, static_cast<std::uint32_t>(field_pair), true);
}

}  // namespace

SizeSolution solve_for_size(const ModeRequest& r, std::uint32_t width, std::uint32_t height)
{
    // Worked out for all three clocks, but each case tests only those it fixes, so an unusable
    // clock that is not given does no harm.
    const bool pixel = clock_usable(r.pixel_clock);
    const bool line = clock_usable(r.horz_clock);
    const bool frame = clock_usable(r.vert_clock);

    switch (r.given) {
    case GIVEN_PIXEL:
    case GIVEN_HORZ:
    case GIVEN_VERT: {
        if ((r.given == GIVEN_PIXEL && !pixel) || (r.given == GIVEN_HORZ && !line) || (r.given == GIVEN_VERT && !frame))
            return failed(SizeFailure::unusable_clock);
        const auto h = horizontal(r, width);
        const auto v = vertical(r, height);
        if (!h || !v)
            return failed(SizeFailure::out_of_range);
        // Both totals are free here, so the clock follows from them: 31500 Hz times 800 pixels, or
        // 60 Hz times 800 times 525, both give 25200000 Hz.
        const double p = r.given == GIVEN_PIXEL ? r.pixel_clock
                         : r.given == GIVEN_HORZ ? r.horz_clock * h->total
                                                 : (r.vert_clock * h->total) * v->total;
        return solved(r, p, *h, *v);
    }
    case GIVEN_PIXEL | GIVEN_HORZ: {
        if (!pixel || !line)
            return failed(SizeFailure::unusable_clock);
        const auto lh = line_total(r);
        if (!lh)
            return failed(SizeFailure::out_of_range);
        AxisTiming h{};
        if (const AxisFit fit = horizontal_in(r, h, width, *lh); fit != AxisFit::fits)
            return did_not_fit(SizeFailure::too_wide, r.horz, h, fit);
        const auto v = vertical(r, height);
        if (!v)
            return failed(SizeFailure::out_of_range);
        // Built from the line rate rather than copied from the request, because the total is a
        // whole number: 31469 Hz times 800 gives 25175200 Hz where 25175000 may have been asked.
        return solved(r, r.horz_clock * h.total, h, *v);
    }
    case GIVEN_HORZ | GIVEN_VERT:
        if (!line || !frame)
            return failed(SizeFailure::unusable_clock);
        return solve_line_and_frame(r, width, height);
    case GIVEN_PIXEL | GIVEN_HORZ | GIVEN_VERT: {
        if (!pixel || !line || !frame)
            return failed(SizeFailure::unusable_clock);
        const auto lh = line_total(r);
        const auto lv = frame_total(r);
        if (!lh || !lv)
            return failed(SizeFailure::out_of_range);
        AxisTiming h{};
        AxisTiming v{};
        // The width is tested first, so a size that fails on both axes is reported as too_wide. A
        // height that fails is final here, with no interlaced retry.
        if (const AxisFit fit = horizontal_in(r, h, width, *lh); fit != AxisFit::fits)
            return did_not_fit(SizeFailure::too_wide, r.horz, h, fit);
        if (const AxisFit fit = vertical_in(r, v, height, *lv); fit != AxisFit::fits)
            return did_not_fit(SizeFailure::too_tall, r.vert, v, fit);
        return solved(r, r.horz_clock * h.total, h, v);
    }
    // Pixel and frame clock together land here: they fix only the product of the totals, and
    // 420000 is 800 by 525 as well as 750 by 560.
    default:
        return failed(SizeFailure::no_case);
    }
}

// The flag is only recorded in the mode, so frame_total must already count both fields. The line
// clock is not checked here and must be usable. Height comes before width, so too_tall is found
// first.
SizeSolution solve_in_frame(const ModeRequest& r, std::uint32_t width, std::uint32_t height, std::uint32_t frame_total,
                            bool interlaced)
{
    AxisTiming v{};
    if (const AxisFit fit = vertical_in(r, v, height, frame_total); fit != AxisFit::fits)
        return did_not_fit(SizeFailure::too_tall, r.vert, v, fit);
    const auto h = horizontal(r, width);
    if (!h)
        return failed(SizeFailure::out_of_range);
    return solved(r, r.horz_clock * h->total, *h, v, interlaced);
}
