// The 17 numbers: h_active_pixels h_sync_polarity h_front_porch h_sync_pulse
// h_back_porch v_active_lines v_sync_polarity v_front_porch v_sync_pulse
// v_back_porch v_sync_offset_a v_sync_offset_b pixel_rep frame_rate
// interlaced pixel_freq aspect_ratio. A polarity of 1 inverts the sync: it
// is negative.
#include "output/pi_timings_syntax.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "output/porch_syntax.h"

namespace {

constexpr double CLOCK_MAX = 2147483647.499;  // Hz: rounds to the largest 32-bit int

struct Vertical {
    std::int64_t front, sync, back;
};

// A reader rebuilds an interlaced frame by doubling the field porches: each
// vertical edge at the height plus twice its field offset. Each edge's
// offset from the end of the picture is halved and rounded down, as the
// kernel halves an interlaced mode into fields, so an edge at an even offset
// comes back exactly and one at an odd offset one frame line early (an odd
// total so too: its half line is the reader's to add). A sync of one frame
// line would vanish: it keeps one field line, and its end comes back one
// frame line late.
Vertical field_porches(const Porches& p)
{
    const std::int64_t sync_start = p.v_front / 2;
    std::int64_t sync_end = (p.v_front + p.v_sync) / 2;
    if (p.v_sync > 0 && sync_end == sync_start)
        sync_end = sync_start + 1;
    const std::int64_t total = std::max((p.v_front + p.v_sync + p.v_back) / 2, sync_end);
    return Vertical{sync_start, sync_end - sync_start, total - sync_end};
}

Vertical vertical_porches(const ModeLine& line, const Porches& p)
{
    return line.interlaced ? field_porches(p) : Vertical{p.v_front, p.v_sync, p.v_back};
}

// The code of the documented ratio nearest to width:height. |w/h - p/q| is
// compared as |w q - h p| / q, in integers, so a tie is exact and goes to
// the lower code.
std::int64_t aspect_code(std::uint32_t width, std::uint32_t height)
{
    static constexpr std::int64_t ratios[][2] = {{4, 3},  {14, 9}, {16, 9}, {5, 4},
                                                 {16, 10}, {15, 9}, {21, 9}, {64, 27}};
    const auto distance = [&](std::size_t i) {
        const std::int64_t d = std::int64_t{width} * ratios[i][1] - std::int64_t{height} * ratios[i][0];
        return d < 0 ? -d : d;
    };
    std::size_t best = 0;
    for (std::size_t i = 1; i < std::size(ratios); ++i)
        if (distance(i) * ratios[best][1] < distance(best) * ratios[i][1])
            best = i;
    return static_cast<std::int64_t>(best) + 1;
}

// Only for a line refuse_for_pi_numbers takes: the clock and the rates round into
// 64 bits.
std::array<std::int64_t, 17> pi_numbers(const ModeLine& line)
{
    const ModeTiming& t = line.timing;
    const Porches p = line_porches(t);
    const Vertical v = vertical_porches(line, p);
    return {t.h_display, !line.hsync_positive, p.h_front, p.h_sync, p.h_back,
            t.v_display, !line.vsync_positive, v.front, v.sync, v.back,
            0, 0, 0, std::llround(line.v_rate), line.interlaced, std::llround(t.pixel_clock),
            aspect_code(t.h_display, t.v_display)};
}

void write_numbers(std::ostream& out, const ModeLine& line, const char* head, const char* tail)
{
    write_name_comment(out, "# ", line);
    out << head;
    const char* gap = "";
    for (const std::int64_t n : pi_numbers(line)) {
        out << gap << n;
        gap = " ";
    }
    out << tail << '\n';
}

}  // namespace

std::optional<std::string> refuse_for_pi_numbers(const ModeLine& line)
{
    const ModeTiming& t = line.timing;
    const Porches p = line_porches(t);
    if (auto why = refuse_negative_porch(p))
        return why;
    const Vertical v = vertical_porches(line, p);
    if (auto why = refuse_for_kernel_mode(t, t.v_display + (line.interlaced ? 2 : 1) * (v.front + v.sync + v.back)))
        return why;
    if (t.pixel_clock > CLOCK_MAX)
        return std::string("the clock is past the 2147483647 Hz of the readers' 32-bit integers");
    return std::nullopt;
}

void write_hdmi_timings(std::ostream& out, const ModeLine& line, std::int32_t)
{
    write_numbers(out, line, "hdmi_timings=", "");
}

void write_dpi_timings(std::ostream& out, const ModeLine& line, std::int32_t)
{
    write_numbers(out, line, "dpi_timings=", "");
}

void write_retroarch(std::ostream& out, const ModeLine& line, std::int32_t)
{
    write_numbers(out, line, "crt_switch_timings = \"", "\"");
}
