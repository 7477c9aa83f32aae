// The policy's steps in order; each is blocked by the fixed clocks it
// would change.
#include "timing/vbe_scan_policy.h"

#include "timing/doubled_axis.h"
#include "timing/mode_request.h"

namespace {

void add(std::vector<ScanLine>& lines, const ModeTiming& timing, bool interlaced, bool doublescan, SyncRule sync)
{
    if (const auto line = scan_line(timing, interlaced, doublescan, sync))
        lines.push_back(*line);
}

}  // namespace

std::vector<ScanLine> vbe_scan_lines(const SolvedMode& mode, const ScanLimits& limits, SyncRule sync)
{
    // Each step is blocked by exactly the fixed clocks it would change.
    const ModeTiming& timing = mode.timing;
    const bool vert_fixed = mode.given & GIVEN_VERT;
    const bool line_fixed = mode.given & (GIVEN_PIXEL | GIVEN_HORZ);
    const double frame = frame_rate(timing);
    double p = timing.pixel_clock;
    bool interlaced = mode.interlace;
    bool doublescan = mode.line_repeat == 2;  // a mode solved doublescan stays so
    // Under hard bounds a step is taken only where its line stays inside.
    const auto line_rate_ok = [&](double rate) { return !limits.hard || line_rate_within(*limits.hard, rate); };
    const auto frame_rate_ok = [&](double rate) { return !limits.hard || frame_rate_within(*limits.hard, rate); };

    if (!interlaced && frame < limits.vert_clock_min && !vert_fixed && frame_rate_ok(2 * frame))
        interlaced = true;
    if (!interlaced && frame > limits.vert_clock_max && !vert_fixed && frame_rate_ok(frame / 2))
        doublescan = true;
    if (!interlaced && !doublescan && (p < limits.pixel_clock_min || p / timing.h_total < limits.horz_clock_min) &&
        !line_fixed && line_rate_ok(2 * p / timing.h_total)) {
        p = 2 * p;
        doublescan = true;
    }

    std::vector<ScanLine> lines;
    ModeTiming line = timing;
    line.pixel_clock = p;
    add(lines, line, interlaced, doublescan, sync);
    if (interlaced)
        return lines;

    // Still too slow a line rate: twice the clock over twice the lines.
    if (doublescan && p / timing.h_total < limits.horz_clock_min && !line_fixed &&
        line_rate_ok(2 * p / timing.h_total)) {
        p = 2 * p;
        line.pixel_clock = p;
        if (!double_axis(line.v_display, line.v_sync_start, line.v_sync_end, line.v_total))
            return lines;  // the wider line below would carry these same vertical values
        add(lines, line, false, true, sync);
    }

    // Still too slow a pixel clock: twice the pixels at the same rates.
    if (p < limits.pixel_clock_min && !(mode.given & GIVEN_PIXEL)) {
        line.pixel_clock = 2 * p;
        if (double_axis(line.h_display, line.h_sync_start, line.h_sync_end, line.h_total))
            add(lines, line, false, doublescan, sync);
    }
    return lines;
}
