// The scan policy of the kind, the geometry, the monitor's hard bounds, then
// the writer, line by line.
#include "cli/write_solved.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cli/geometry_text.h"
#include "output/line_text.h"
#include "timing/super_resolution.h"
#include "timing/vbe_scan_policy.h"
#include "timing/vga_scan_policy.h"

namespace {

// The width a super-resolution line is drawn at: the one asked for, else the
// smallest that brings the clock to the lowest the card takes: of
// SUPER_WIDTHS, or, on a range monitor without /super, of the multiples of
// its width.
std::optional<std::uint32_t> super_width(const Monitor& monitor, const ScanLine& line)
{
    if (monitor.super_width && *monitor.super_width != 0)
        return *monitor.super_width;
    if (line.timing.h_display == 0)
        return std::nullopt;
    if (!monitor.super_width) {
        const double k = std::max(1.0, std::ceil(monitor.limits.pixel_clock_min / line.timing.pixel_clock));
        if (!(k * line.timing.h_display <= std::numeric_limits<std::uint32_t>::max()))
            return std::nullopt;
        return static_cast<std::uint32_t>(k * line.timing.h_display);
    }
    for (std::uint32_t width : SUPER_WIDTHS)
        if (line.h_rate * (line.timing.h_total * static_cast<double>(width) / line.timing.h_display) >=
            monitor.limits.pixel_clock_min)
            return width;
    return std::nullopt;
}

// The monitor's own name for its modes, else PREFIX_WxH.
ModeLine monitor_name_line(WriterKind kind, const Monitor& monitor, const ScanLine& line, const std::string& suffix)
{
    if (!monitor.own_name.empty())
        return name_line_as(kind, monitor.own_name, line, suffix);
    return name_line(kind, monitor.prefix, line, suffix);
}

// Named by the picture asked for: where its lines are drawn more than twice,
// the values hold every line drawn. A frame shown several times says so.
ModeLine name_mode_line(WriterKind kind, const Monitor& monitor, const SolvedMode& mode, const ScanLine& line,
                        const std::string& suffix)
{
    ScanLine picture = line;
    if (mode.line_repeat > 2)
        picture.timing.v_display /= mode.line_repeat;
    ModeLine named = monitor_name_line(kind, monitor, picture, suffix);
    static_cast<ScanLine&>(named) = line;
    named.frame_repeat = mode.frame_repeat;
    return named;
}

}  // namespace

WrittenLines write_solved(ModeWriter& writer, const Monitor& monitor, WriterKind kind, const SolvedMode& mode,
                          const std::string& suffix)
{
    std::vector<ScanLine> lines;
    // A range monitor's modes reach the card's lowest clock by their width too.
    const bool super = (monitor.super_width || !monitor.ranges.empty()) && kind == KIND_VBE;
    if (kind == KIND_VBE) {
        ScanLimits limits = monitor.limits;
        if (super)
            limits.pixel_clock_min = 0;  // the width reaches the clock, not doubling
        lines = vbe_scan_lines(mode, limits, monitor.sync);
    } else if (const auto line = vga_scan_line(mode, monitor.limits, monitor.sync)) {
        lines.push_back(*line);
    }
    const bool vbe = kind == KIND_VBE;
    Geometry geometry = monitor.geometry;
    if (!vbe)
        geometry.hsize = 1.0;
    const std::string comment = geometry_comment(monitor, vbe);
    const RoundingStep h_step(mode.h_step);
    WrittenLines written;
    for (const ScanLine& solved : lines) {
        const GeometryResult adjusted = apply_geometry(solved, geometry, h_step);
        // The geometry keeps the rates and the lines: a line outside the
        // bounds is named as outside, whatever the geometry made of it.
        const ScanLine& line = adjusted.line ? *adjusted.line : solved;
        if (monitor.limits.hard && !within(*monitor.limits.hard, line)) {
            written.outside.push_back(line);
            continue;
        }
        if (!adjusted.line) {
            ++written.refused;
            writer.fail("No mode for " + name_mode_line(kind, monitor, mode, solved, suffix).name + ": " +
                        geometry_refusal(monitor, adjusted, vbe));
            continue;
        }
        ++written.inside;
        if (!vbe && !monitor.hsize_text.empty())
            writer.note_once("Not sized: the VGA register modes run at the card's fixed clocks; /hsize " +
                             monitor.hsize_text + " leaves them as they are");
        const auto width = super ? super_width(monitor, line) : std::nullopt;
        // A range monitor's mode that reaches the lowest clock as it is stays so.
        if (!super || (!monitor.super_width && width == line.timing.h_display)) {
            ModeLine named = name_mode_line(kind, monitor, mode, line, suffix);
            named.geometry = comment;
            writer.write_named(named);
            continue;
        }
        // Named by the size asked for and the width drawn.
        const auto wide = width ? super_resolution(line, *width, h_step) : std::nullopt;
        if (!wide) {
            writer.fail("No super-resolution for " + name_mode_line(kind, monitor, mode, line, suffix).name +
                        ": " +
                        (!width && monitor.super_width ? "even 3840 pixels do not reach the lowest pixel clock"
                                                       : "a value past 32 bits"));
            continue;
        }
        ModeLine named = name_mode_line(kind, monitor, mode, line, suffix + "_super" + std::to_string(*width));
        named.geometry = comment;
        static_cast<ScanLine&>(named) = *wide;
        writer.write_named(named);
    }
    return written;
}

std::string rate_window(double low, double high, double unit, const char* name)
{
    std::string text = general_text(low / unit);
    if (high > low)
        text.append("-").append(general_text(high / unit));
    return text.append(" ").append(name);
}

std::string outside_reason(const ScanLine& line, const ScanBounds& b)
{
    const std::uint64_t drawn = static_cast<std::uint64_t>(line.timing.v_display) * (line.doublescan ? 2 : 1);
    std::string why = "line rate " + general_text(line.h_rate / 1000) + " kHz, " +
                      (line.interlaced ? "field rate " : "frame rate ") + general_text(line.v_rate) + " Hz, " +
                      std::to_string(drawn) + (line.interlaced ? " lines interlaced" : " lines") +
                      "; the monitor takes " + rate_window(b.h_min, b.h_max, 1000, "kHz") + ", " +
                      rate_window(b.v_min, b.v_max, 1, "Hz");
    if (!lines_within(b, drawn, line.interlaced)) {
        const bool interlace = line.interlaced;
        const std::uint32_t low = interlace ? b.interlaced_min : b.progressive_min;
        const std::uint32_t high = interlace ? b.interlaced_max : b.progressive_max;
        why += interlace && high == 0 ? ", no interlace"
                                      : ", " + std::to_string(low) + "-" + std::to_string(high) +
                                            (interlace ? " lines interlaced" : " lines");
    }
    return why;
}

void note_outside(ModeWriter& writer, const Monitor& monitor, WriterKind kind, const WrittenLines& written,
                  const std::string& suffix)
{
    // The lines of a mode its caller names share that name, which a line
    // inside has taken (written, or named as the geometry's refusal).
    if (!monitor.own_name.empty() && (written.inside > 0 || written.refused > 0))
        return;
    for (const ScanLine& line : written.outside)
        writer.note("Not shown: " + monitor_name_line(kind, monitor, line, suffix).name + ": " +
                    outside_reason(line, *monitor.limits.hard));
}
