// dtoverlay= with the horizontal values, dtparam= with the vertical ones,
// dtparam= with the clock and the inverted syncs.
#include "output/dpi_overlay_syntax.h"

#include <cmath>

#include "output/porch_syntax.h"

namespace {

// Checks whether a mode can be written as Raspberry Pi DPI overlay lines, and writes them. The
// bound stays under .5 because the clock is rounded to the nearest: 4294967295.5 would become
// 4294967296, one past 32 bits.
constexpr double CLOCK_MAX = 4294967295.499;  // Hz: rounds to the largest 32-bit cell

}  // namespace

// The first reason found is returned; nothing means the mode can be written.
std::optional<std::string> refuse_for_dpi_overlay(const ModeLine& line)
{
    const ModeTiming& t = line.timing;
    if (auto why = refuse_negative_porch(line_porches(t)))
        return why;
    // The frame's full line count is passed as it stands.
    if (auto why = refuse_for_kernel_mode(t, t.v_total))
        return why;
    if (t.pixel_clock > CLOCK_MAX)
        return std::string("the clock is past the 4294967295 Hz of a device tree cell");
    if (line.interlaced)
        return std::string("interlaced, which the kernel's DPI driver refuses");
    return std::nullopt;
}

void write_dpi_overlay(std::ostream& out, const ModeLine& line, std::int32_t number)
{
    const ModeTiming& t = line.timing;
    const Porches p = line_porches(t);
    // Only the mode numbered 1 is active; the others are written commented out.
    const char* off = number == 1 ? "" : "#";
    write_name_comment(out, "# ", line);
    // Porches and syncs are written as lengths, not positions.
    out << off << "dtoverlay=vc4-kms-dpi-generic,hactive=" << t.h_display << ",hfp=" << p.h_front
        << ",hsync=" << p.h_sync << ",hbp=" << p.h_back << '\n'
        << off << "dtparam=vactive=" << t.v_display << ",vfp=" << p.v_front << ",vsync=" << p.v_sync
        << ",vbp=" << p.v_back << '\n'
        << off << "dtparam=clock-frequency=" << std::llround(t.pixel_clock)
        << (line.hsync_positive ? "" : ",hsync-invert") << (line.vsync_positive ? "" : ",vsync-invert") << '\n';
}
