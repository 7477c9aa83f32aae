// From a total, from a display, and a display centred in a fixed total.
#include "timing/axis_solvers.h"

std::optional<AxisTiming> axis_from_total(const AxisFormat& format, RoundingStep display_step,
                                          RoundingStep timing_step, std::uint32_t total)
{
    const double t = total;
    // Each edge is rounded from its own cumulative proportion, not from the rounded edge before
    // it, so rounding errors do not add up along the axis.
    const auto display = display_step.nearest_multiple(format.active * t);
    const auto sync_start = timing_step.nearest_multiple((format.active + format.front) * t);
    const auto sync_end = timing_step.nearest_multiple(((format.active + format.front) + format.sync) * t);
    // The edges above use the total as passed in; the solvers' callers pass one already rounded to
    // the same step, so both agree.
    const auto rounded_total = timing_step.nearest_multiple(t);
    if (!display || !sync_start || !sync_end || !rounded_total)
        return std::nullopt;
    return AxisTiming{*display, *sync_start, *sync_end, *rounded_total};
}

std::optional<AxisTiming> axis_from_display(const AxisFormat& format, RoundingStep display_step,
                                            RoundingStep timing_step, std::uint32_t display)
{
    const auto rounded_display = display_step.nearest_multiple(display);
    if (!rounded_display)
        return std::nullopt;
    // The rounded display sets the period, not the requested one: with active 0.8 and steps of 8,
    // 1023 becomes 1024, and 1024 / 0.8 gives a total of 1280.
    const auto total = timing_step.nearest_multiple(*rounded_display / format.active);
    if (!total)
        return std::nullopt;
    // Sync edges are proportions of the rounded total, so they belong to the period that is
    // returned.
    const double t = *total;
    const auto sync_start = timing_step.nearest_multiple((format.active + format.front) * t);
    const auto sync_end = timing_step.nearest_multiple(((format.active + format.front) + format.sync) * t);
    if (!sync_start || !sync_end)
        return std::nullopt;
    return AxisTiming{*rounded_display, *sync_start, *sync_end, *total};
}

AxisFit axis_from_display_and_total(const AxisFormat& format, RoundingStep display_step,
                                    RoundingStep timing_step, AxisTiming& out,
                                    std::uint32_t display, std::uint32_t total)
{
    const auto rounded_display = display_step.nearest_multiple(display);
    const auto rounded_total = timing_step.nearest_multiple(total);
    if (!rounded_display || !rounded_total)
        return AxisFit::out_of_range;
    // Both are stored before the fit test because did_not_fit reports them when the answer is
    // too_large.
    out.display = *rounded_display;
    out.total = *rounded_total;

    const double t = out.total;
    const double visible = format.active * t;
    // A display exactly as large as the visible span still fits, with a margin of 0.
    if (out.display > visible)
        return AxisFit::too_large;
    // With active 0.8, total 1000 and display 700, visible is 800 and margin 50. Moving both sync
    // edges 50 earlier adds 50 to the back porch, and the front porch gains the other 50 from the
    // smaller display.
    const double margin = (visible - out.display) * 0.5;
    const auto sync_start = timing_step.nearest_multiple((format.active + format.front) * t - margin);
    const auto sync_end =
        timing_step.nearest_multiple(((format.active + format.front) + format.sync) * t - margin);
    if (!sync_start || !sync_end)
        return AxisFit::out_of_range;
    out.sync_start = *sync_start;
    out.sync_end = *sync_end;
    return AxisFit::fits;
}
