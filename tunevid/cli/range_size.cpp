// The ranges narrowed by the limits, the way they show the size, its name,
// and the reason when none does.
#include "cli/range_size.h"

#include <vector>

#include "output/line_text.h"
#include "timing/range_scan.h"

namespace {

std::string line_windows(const Monitor& monitor, bool interlaced_only)
{
    std::string text;
    const auto add = [&](std::uint32_t low, std::uint32_t high, const char* scan) {
        text += (text.empty() ? "" : ", ") + std::to_string(low) + "-" + std::to_string(high) + scan;
    };
    for (const MonitorRange& r : monitor.ranges) {
        const ScanBounds& b = r.bounds;
        if (!interlaced_only)
            add(b.progressive_min, b.progressive_max, "");
        if (b.interlaced_max != 0)
            add(b.interlaced_min, b.interlaced_max, " interlaced");
    }
    return text;
}

std::string lines_text(const RangeScan& how)
{
    const std::uint32_t picture = how.lines / (how.line_repeat > 2 ? how.line_repeat : 1);
    std::string text = "its " + std::to_string(picture) + " lines";
    if (how.scan == FrameScan::interlaced)
        return text + " interlaced";
    if (how.line_repeat == 2)
        return text + " drawn twice";
    if (how.line_repeat > 2)
        return text + " drawn " + std::to_string(how.line_repeat) + " times";
    return text;
}

// "at 120 Hz (60 Hz x2)": the refresh a way ran at.
std::string refresh_text(const RangeAttempt& a, double asked)
{
    std::string text = "at " + general_text(a.refresh) + " Hz";
    if (a.how.frame_repeat > 1)
        text += " (" + general_text(asked) + " Hz x" + std::to_string(a.how.frame_repeat) + ")";
    return text;
}

// Why the first way that took the lines showed nothing, and the refresh
// nearest the one asked at which one would.
std::string attempt_reason(const RangeAttempt& a, const ScanBounds& b, double asked, std::uint32_t width,
                           double nearest)
{
    const FrameFitResult& f = a.frame;
    const std::string h_window = rate_window(b.h_min, b.h_max, 1000, "kHz");
    std::string why;
    switch (f.failure) {
    case FrameFailure::refresh_outside:
        why = general_text(asked) + " Hz and its multiples are outside the monitor's " +
              rate_window(b.v_min, b.v_max, 1, "Hz");
        break;
    case FrameFailure::line_rate_too_high:
        why = refresh_text(a, asked) + " " + lines_text(a.how) + " need a line rate of " +
              general_text(f.needed_line_rate / 1000) + " kHz; the monitor takes " + h_window;
        break;
    case FrameFailure::no_whole_frame:
        why = refresh_text(a, asked) + " no whole number of lines holds " + lines_text(a.how) +
              " at a line rate of " + h_window;
        break;
    case FrameFailure::blanking_fills:
        why = refresh_text(a, asked) + " the monitor's vertical blanking fills the whole frame";
        break;
    case FrameFailure::past_32_bits:
        why = lines_text(a.how) + " need a frame of more lines than 32 bits count";
        break;
    case FrameFailure::none:
        why = "at a line rate of " + general_text(f.fit->line_rate / 1000) + " kHz no line of its " +
              std::to_string(width) + " pixels has porches and sync of 0.9-1.2 times the monitor's";
        break;
    }
    if (nearest > 0)
        why += " (nearest refresh " + general_text(nearest) + " Hz)";
    return why;
}

// The ranges as a size is shown in them: narrowed by the limit options, a
// refresh just past a published frame rate taken as inside.
std::vector<MonitorRange> shown_ranges(const Monitor& monitor)
{
    std::vector<MonitorRange> ranges;
    for (const MonitorRange& range : monitor.ranges) {
        MonitorRange& r = ranges.emplace_back(range);
        r.bounds = range_bounds(monitor, range);
        r.bounds.frame_rate_tolerance = RANGE_FRAME_RATE_TOLERANCE;
    }
    return ranges;
}

// After the size: "i" when asked interlaced, the refresh asked for, the
// multiple shown ("_60x2"), and a line repeat above doublescan ("_x3"). A
// mode its caller names (a game) has its refresh in that name: only a
// multiple of it is said.
std::string name_suffix(const Monitor& monitor, const DisplaySize& size, double refresh, const RangeChoice& choice)
{
    std::string suffix = size.interlaced ? "i" : "";
    if ((size.refresh && monitor.own_name.empty()) || choice.mode->frame_repeat > 1)
        suffix += "_" + general_text(refresh);
    if (choice.mode->frame_repeat > 1)
        suffix += "x" + std::to_string(choice.mode->frame_repeat);
    if (choice.mode->line_repeat > 2)
        suffix += "_x" + std::to_string(choice.mode->line_repeat);
    return suffix;
}

}  // namespace

Monitor range_monitor(const Monitor& monitor, const MonitorRange& range)
{
    Monitor m = monitor;
    const ScanBounds bounds = range_bounds(monitor, range);
    m.request = ModeRequest{};
    m.request.set_horz(range_horizontal_format(range));
    m.request.set_vert(range_vertical_format(range));
    m.request.set_horz_clock(bounds.h_min);
    m.sync = fixed_sync(range.hsync_positive, range.vsync_positive);
    m.limits.horz_clock_min = bounds.h_min;
    m.limits.vert_clock_min = bounds.v_min;
    m.limits.vert_clock_max = bounds.v_max;
    m.limits.hard = bounds;
    return m;
}

std::optional<std::string> solve_range_size(ModeWriter& writer, const Monitor& monitor, const DisplaySize& size)
{
    const bool frame_fixed = monitor.request.given & GIVEN_VERT;
    const bool exact = size.refresh || frame_fixed;
    const double refresh = size.refresh ? *size.refresh
                           : frame_fixed ? monitor.request.vert_clock
                                         : PREFERRED_REFRESH;
    if (!clock_usable(refresh))
        return std::string("a fixed clock is 0, negative or not finite");
    const std::vector<MonitorRange> ranges = shown_ranges(monitor);
    const RangeChoice choice =
        choose_range_scan(ranges, RangePicture{size.width, size.height, refresh, exact, size.interlaced});
    if (!choice.mode) {
        if (choice.refused)
            return attempt_reason(*choice.refused, ranges[choice.refused->how.range].bounds, refresh, size.width,
                                  choice.nearest_refresh);
        if (size.interlaced)
            return line_windows(monitor, true).empty()
                       ? "the monitor shows nothing interlaced"
                       : "its " + std::to_string(size.height) + " lines fit no interlaced window of the monitor (" +
                             line_windows(monitor, true) + ")";
        return "its " + std::to_string(size.height) + " lines fit no line window of the monitor (" +
               line_windows(monitor, false) + ")";
    }
    Monitor m = range_monitor(monitor, monitor.ranges[choice.how.range]);
    m.limits.hard = ranges[choice.how.range].bounds;
    const std::string suffix = name_suffix(monitor, size, refresh, choice);
    const WrittenLines written = write_solved(writer, m, KIND_VBE, *choice.mode, suffix);
    // A line the geometry refused was named already.
    if (written.inside > 0 || written.refused > 0) {
        note_outside(writer, m, KIND_VBE, written, suffix);
        return std::nullopt;
    }
    if (!written.outside.empty())
        return outside_reason(written.outside.front(), *m.limits.hard);
    return std::string("a value is past what 32 bits count");
}
