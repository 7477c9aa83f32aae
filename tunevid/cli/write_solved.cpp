// The scan policy of the kind, the geometry, the monitor's hard bounds, then
// the writer, line by line.
#include "cli/write_solved.h"

#include "cli/geometry_text.h"
#include "output/line_text.h"
#include "timing/super_resolution.h"
#include "timing/vbe_scan_policy.h"
#include "timing/vga_scan_policy.h"

namespace {

// The width a super-resolution line is drawn at: the one asked for, else the
// smallest that brings the clock to the lowest the card takes.
std::optional<std::uint32_t> super_width(const Monitor& monitor, const ScanLine& line)
{
    // Called only when super_width is set; a stored 0 means that no width was named, so one is
    // searched for.
    if (*monitor.super_width != 0)
        return *monitor.super_width;
    // The scaling below divides by h_display.
    if (line.timing.h_display == 0)
        return std::nullopt;
    // Widening the visible part scales the whole line with it: 15720 Hz times 416 total pixels is
    // 6.54 MHz for 320 visible ones, and 2560 visible ones make it 52.3 MHz. The first width that
    // reaches the minimum wins, so SUPER_WIDTHS has to run upwards for it to be the smallest.
    for (std::uint32_t width : SUPER_WIDTHS)
        if (line.h_rate * (line.timing.h_total * static_cast<double>(width) / line.timing.h_display) >=
            monitor.limits.pixel_clock_min)
            return width;
    return std::nullopt;
}

}  // namespace

WrittenLines write_solved(ModeWriter& writer, const Monitor& monitor, WriterKind kind, const SolvedMode& mode,
                          RoundingStep h_step, const std::string& suffix)
{
    std::vector<ScanLine> lines;
    const bool super = monitor.super_width && kind == KIND_VBE;
    if (kind == KIND_VBE) {
        // A copy, because super_width still compares against the minimum in monitor.limits later.
        ScanLimits limits = monitor.limits;
        if (super)
            limits.pixel_clock_min = 0;  // the width reaches the clock, not doubling
        lines = vbe_scan_lines(mode, limits, monitor.sync);
    } else if (const auto line = vga_scan_line(mode, monitor.limits, monitor.sync)) {
        lines.push_back(*line);
    }
    const bool vbe = kind == KIND_VBE;
    Geometry geometry = monitor.geometry;
    // Only the width factor is dropped; the rest of the geometry still applies to a VGA line.
    if (!vbe)
        geometry.hsize = 1.0;
    const std::string comment = geometry_comment(monitor, vbe);
    WrittenLines written;
    for (const ScanLine& solved : lines) {
        const GeometryResult adjusted = apply_geometry(solved, geometry, h_step);
        // The geometry keeps the rates and the lines: a line outside the
        // bounds is named as outside, whatever the geometry made of it.
        const ScanLine& line = adjusted.line ? *adjusted.line : solved;
        // Tested before the refusal, so a line ends up in exactly one of outside, refused and
        // inside.
        if (monitor.limits.hard && !within(*monitor.limits.hard, line)) {
            written.outside.push_back(line);
            continue;
        }
        if (!adjusted.line) {
            ++written.refused;
            writer.fail("No mode for " + name_line(kind, monitor.prefix, solved, suffix).name + ": " +
                        geometry_refusal(monitor, adjusted, vbe));
            continue;
        }
        // Counted ahead of the write: it records that the line met the bounds and the geometry,
        // not what the writer did with it.
        ++written.inside;
        if (!vbe && !monitor.hsize_text.empty())
            writer.note_once("Not sized: the VGA register modes run at the card's fixed clocks; /hsize " +
                             monitor.hsize_text + " leaves them as they are");
        ModeLine named = name_line(kind, monitor.prefix, line, suffix);
        named.geometry = comment;
        if (!super) {
            writer.write_named(named);
            continue;
        }
        // Named by the size asked for and the width drawn.
        const auto width = super_width(monitor, line);
        // Either step can come up empty, the search for a width or the widening itself; the
        // message below tells them apart by width.
        const auto wide = width ? super_resolution(line, *width, RoundingStep(8)) : std::nullopt;
        if (!wide) {
            writer.fail("No super-resolution for " + named.name + ": " +
                        (width ? "a value past 32 bits" : "even 3840 pixels do not reach the lowest pixel clock"));
            continue;
        }
        named.name += "_super" + std::to_string(*width);
        // Assigning through the base part swaps in the wide timing and leaves the name and the
        // geometry comment of named alone.
        static_cast<ScanLine&>(named) = *wide;
        writer.write_named(named);
    }
    return written;
}

namespace {

// A low of 15500 and a high of 16000 with unit 1000 read "15.5-16 kHz"; when high is not above
// low, low stands alone.
std::string window(double low, double high, double unit, const char* name)
{
    std::string text = general_text(low / unit);
    if (high > low)
        text.append("-").append(general_text(high / unit));
    return text.append(" ").append(name);
}

}  // namespace

std::string outside_reason(const ScanLine& line, const ScanBounds& b)
{
    // A doublescanned line is drawn twice, so 240 lines count as 480; the cast comes first so that
    // the doubling is done in 64 bits.
    const std::uint64_t drawn = static_cast<std::uint64_t>(line.timing.v_display) * (line.doublescan ? 2 : 1);
    std::string why = "line rate " + general_text(line.h_rate / 1000) + " kHz, " +
                      (line.interlaced ? "field rate " : "frame rate ") + general_text(line.v_rate) + " Hz, " +
                      std::to_string(drawn) + (line.interlaced ? " lines interlaced" : " lines") +
                      "; the monitor takes " + window(b.h_min, b.h_max, 1000, "kHz") + ", " +
                      window(b.v_min, b.v_max, 1, "Hz");
    // The rates are printed in any case; the line range is added only when the count itself is out
    // of it. An interlaced_max of 0 stands for a monitor without interlace.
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
    // Lines land in outside only under hard bounds, so hard holds a value here as long as monitor
    // is the one given to write_solved.
    for (const ScanLine& line : written.outside)
        writer.note("Not shown: " + name_line(kind, monitor.prefix, line, suffix).name + ": " +
                    outside_reason(line, *monitor.limits.hard));
}
