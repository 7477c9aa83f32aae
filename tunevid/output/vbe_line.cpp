#include <limits>
#include <optional>

#include "output/mode_writer.h"
#include "timing/mode_request.h"

namespace {

std::optional<std::uint32_t> doubled(std::uint32_t value)
{
    if (value > std::numeric_limits<std::uint32_t>::max() / 2)
        return std::nullopt;
    return value * 2;
}

// The alternatives of the scan policy double all four values of one axis; one
// that would not fit 32 bits has no line.
bool double_axis(std::uint32_t& display, std::uint32_t& sync_start, std::uint32_t& sync_end, std::uint32_t& total)
{
    const auto d = doubled(display), s = doubled(sync_start), e = doubled(sync_end), t = doubled(total);
    if (!d || !s || !e || !t)
        return false;
    display = *d;
    sync_start = *s;
    sync_end = *e;
    total = *t;
    return true;
}

}  // namespace

void ModeWriter::write_vbe_mode(const std::string& prefix, const ModeTiming& timing, std::uint32_t given,
                                bool interlace)
{
    // Each step is blocked by exactly the fixed clocks it would change.
    const bool vert_fixed = given & GIVEN_VERT;
    const bool line_fixed = given & (GIVEN_PIXEL | GIVEN_HORZ);
    const double frame = frame_rate(timing);
    double p = timing.pixel_clock;
    bool interlaced = interlace;
    bool doublescan = false;

    if (!interlaced && frame < vert_clock_min && !vert_fixed)
        interlaced = true;
    if (!interlaced && frame > vert_clock_max && !vert_fixed)
        doublescan = true;
    if (!interlaced && !doublescan && (p < pixel_clock_min || p / timing.h_total < horz_clock_min) && !line_fixed) {
        p = 2 * p;
        doublescan = true;
    }

    ModeTiming line = timing;
    line.pixel_clock = p;
    write_vbe_line(prefix, line, interlaced, doublescan);
    if (interlaced)
        return;

    // Still too slow a line rate: twice the clock over twice the lines.
    if (doublescan && p / timing.h_total < horz_clock_min && !line_fixed) {
        p = 2 * p;
        line.pixel_clock = p;
        if (!double_axis(line.v_display, line.v_sync_start, line.v_sync_end, line.v_total))
            return;  // the wider line below would carry these same vertical values
        write_vbe_line(prefix, line, false, true);
    }

    // Still too slow a pixel clock: twice the pixels at the same rates.
    if (p < pixel_clock_min && !(given & GIVEN_PIXEL)) {
        line.pixel_clock = 2 * p;
        if (double_axis(line.h_display, line.h_sync_start, line.h_sync_end, line.h_total))
            write_vbe_line(prefix, line, false, doublescan);
    }
}

void ModeWriter::write_vbe_line(const std::string& prefix, const ModeTiming& timing, bool interlaced,
                                bool doublescan)
{
    const std::string name = prefix + "_" + std::to_string(timing.h_display) + "x" + std::to_string(timing.v_display);
    write_line(name, " vbeline(0 ", timing, interlaced, doublescan);
}
