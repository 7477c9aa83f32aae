// Ranges in order; for each, the frame that holds the height at the refresh,
// then the mode centred in it.
#include "cli/range_size.h"


#include "cli/vbe_and_vga_step_sets.h"
#include "output/line_text.h"
#include "timing/frame_fit.h"
#include "timing/solve_for_size.h"

namespace {

// Joins the line windows of the ranges in order, separated by commas: 192 to 240 progressive with
// 448 to 480 interlaced gives "192-240, 448-480 interlaced".
std::string line_windows(const Monitor& monitor)
{
    std::string text;
    for (const MonitorRange& r : monitor.ranges) {
        const ScanBounds& b = r.bounds;
        text += (text.empty() ? "" : ", ") + std::to_string(b.progressive_min) + "-" +
                std::to_string(b.progressive_max);
        // An interlaced maximum of 0 marks a range without interlace, so its window is left out.
        if (b.interlaced_max != 0)
            text += ", " + std::to_string(b.interlaced_min) + "-" + std::to_string(b.interlaced_max) + " interlaced";
    }
    return text;
}

// The first reason a range that takes the lines gives: the line rate the
// refresh would need, and the refresh nearest to it the range allows.
std::string line_rate_needed(double refresh, std::uint32_t lines, const FrameFitResult& fit, const ScanBounds& b)
{
    // The rates are held in Hz and divided by 1000 for the message, so 15720 is passed on as
    // 15.72.
    std::string why = "at " + general_text(refresh) + " Hz its " + std::to_string(lines) + " lines need a line rate of " +
                      general_text(fit.needed_line_rate / 1000) + " kHz; the monitor takes " +
                      general_text(b.h_min / 1000) + "-" + general_text(b.h_max / 1000) + " kHz";
    if (fit.nearest_refresh > 0)
        why += " (nearest refresh " + general_text(fit.nearest_refresh) + " Hz)";
    return why;
}

}  // namespace

Monitor range_monitor(const Monitor& monitor, const MonitorRange& range)
{
    Monitor m = monitor;
    const ScanBounds bounds = range_bounds(monitor, range);
    // The request starts empty so that no clock or format of the monitor's own carries over;
    // solve_range_size reads a fixed frame clock from the original monitor, not from this copy.
    m.request = ModeRequest{};
    m.request.set_horz(range_horizontal_format(range));
    m.request.set_vert(range_vertical_format(range));
    m.request.set_horz_clock(bounds.h_min);
    m.sync = fixed_sync(range.hsync_positive, range.vsync_positive);
    m.limits.horz_clock_min = bounds.h_min;
    m.limits.vert_clock_min = bounds.v_min;
    m.limits.vert_clock_max = bounds.v_max;
    // Must be set: solve_range_size dereferences the hard limits without a test.
    m.limits.hard = bounds;
    return m;
}

std::optional<std::string> solve_range_size(ModeWriter& writer, const Monitor& monitor, const DisplaySize& size,
                                            const std::string& suffix)
{
    const bool frame_fixed = monitor.request.given & GIVEN_VERT;
    const bool exact = size.refresh || frame_fixed;
    // The size's own refresh comes before a fixed frame clock; 60 Hz is taken only when neither
    // exists, the one case where exact is false.
    const double refresh = size.refresh ? *size.refresh
                           : frame_fixed ? monitor.request.vert_clock
                                         : PREFERRED_REFRESH;
    std::optional<std::string> why;
    for (const MonitorRange& range : monitor.ranges) {
        Monitor m = range_monitor(monitor, range);
        ModeRequest& r = m.request;
        set_vbe_steps(r);
        // The frame is fitted to the height rounded to the vertical step, while solve_in_frame
        // below still gets the height as asked.
        const auto lines = r.v_display_step.nearest_multiple(size.height);
        if (!lines)
            return std::string("its height is past what 32 bits count");
        const ScanBounds& bounds = *m.limits.hard;
        const FrameFitResult fit = fit_frame(bounds, r.vert.active, *lines, refresh, exact);
        if (!fit.fit) {
            // Only the first reason is kept. A range whose window excludes the lines gives none,
            // since the closing message lists the windows.
            if (!why && !fit.lines_outside)
                why = line_rate_needed(refresh, *lines, fit, bounds);
            continue;
        }
        // Replaces the lowest line rate that range_monitor put in as a start; both clocks must be
        // in place before solve_in_frame reads the request.
        r.set_horz_clock(fit.fit->line_rate);
        r.set_vert_clock(fit.fit->refresh);
        const SizeSolution s = solve_in_frame(r, size.width, size.height, fit.fit->frame_total, fit.fit->interlaced);
        if (!s.mode)
            continue;
        // Written against m, not monitor, so that this range's bounds are the hard limits applied.
        const WrittenLines written = write_solved(writer, m, KIND_VBE, *s.mode, r.h_step, suffix);
        // A line the geometry refused was named: the range was the one.
        if (written.inside > 0 || written.refused > 0) {
            note_outside(writer, m, KIND_VBE, written, suffix);
            return std::nullopt;
        }
        // Every line fell outside the bounds: the first one supplies the reason, and the next
        // range is tried.
        if (!why && !written.outside.empty())
            why = outside_reason(written.outside.front(), bounds);
    }
    if (why)
        return why;
    return "its " + std::to_string(size.height) + " lines fit no line window of the monitor (" +
           line_windows(monitor) + ")";
}
