#include "timing/solve_for_size.h"

#include <limits>
#include <optional>

#include "timing/axis_solvers.h"

namespace {

std::optional<AxisTiming> horizontal(const ModeRequest& r, std::uint32_t display)
{
    return axis_from_display(r.horz, r.h_display_step, r.h_step, display);
}

std::optional<AxisTiming> vertical(const ModeRequest& r, std::uint32_t display)
{
    return axis_from_display(r.vert, r.v_display_step, r.v_step, display);
}

AxisFit horizontal_in(const ModeRequest& r, AxisTiming& out, std::uint32_t display, std::uint32_t total)
{
    return axis_from_display_and_total(r.horz, r.h_display_step, r.h_step, out, display, total);
}

AxisFit vertical_in(const ModeRequest& r, AxisTiming& out, std::uint32_t display, std::uint32_t total)
{
    return axis_from_display_and_total(r.vert, r.v_display_step, r.v_step, out, display, total);
}

bool hand_over(ModeWriter& writer, const ModeRequest& r, const std::string& prefix, double pixel_clock,
               const AxisTiming& h, const AxisTiming& v)
{
    writer.write_mode(prefix, make_timing(pixel_clock, h, v), r.given, false);
    return true;
}

// Horizontal and vertical clock fixed: the frame total is chosen by them. When
// the progressive frame cannot hold the height, an interlaced frame of twice
// as many lines plus one is tried.
bool solve_line_and_frame(ModeWriter& writer, const ModeRequest& r, const std::string& prefix,
                          std::uint32_t width, std::uint32_t height)
{
    const auto lv = frame_total(r);
    if (!lv)
        return false;
    AxisTiming v{};
    const AxisFit fit = vertical_in(r, v, height, *lv);
    if (fit == AxisFit::out_of_range)
        return false;
    const bool interlaced = fit == AxisFit::too_large;
    if (interlaced) {
        const std::uint64_t field_pair = 2 * static_cast<std::uint64_t>(*lv) + 1;
        if (field_pair > std::numeric_limits<std::uint32_t>::max() ||
            vertical_in(r, v, height, static_cast<std::uint32_t>(field_pair)) != AxisFit::fits)
            return false;
    }
    const auto h = horizontal(r, width);
    if (!h)
        return false;
    const ModeTiming timing = make_timing(r.horz_clock * h->total, *h, v);
    if (!interlaced)
        writer.write_mode(prefix, timing, r.given, false);
    else if (writer.kind == KIND_VBE)
        writer.write_vbe_mode(prefix, timing, r.given, true);
    return true;
}

}  // namespace

bool solve_for_size(ModeWriter& writer, const ModeRequest& r, const std::string& prefix, std::uint32_t width,
                    std::uint32_t height)
{
    const bool pixel = clock_usable(r.pixel_clock);
    const bool line = clock_usable(r.horz_clock);
    const bool frame = clock_usable(r.vert_clock);

    switch (r.given) {
    case GIVEN_PIXEL:
    case GIVEN_HORZ:
    case GIVEN_VERT: {
        if ((r.given == GIVEN_PIXEL && !pixel) || (r.given == GIVEN_HORZ && !line) || (r.given == GIVEN_VERT && !frame))
            return false;
        const auto h = horizontal(r, width);
        const auto v = vertical(r, height);
        if (!h || !v)
            return false;
        const double p = r.given == GIVEN_PIXEL ? r.pixel_clock
                         : r.given == GIVEN_HORZ ? r.horz_clock * h->total
                                                 : (r.vert_clock * h->total) * v->total;
        return hand_over(writer, r, prefix, p, *h, *v);
    }
    case GIVEN_PIXEL | GIVEN_HORZ: {
        if (!pixel || !line)
            return false;
        const auto lh = line_total(r);
        AxisTiming h{};
        if (!lh || horizontal_in(r, h, width, *lh) != AxisFit::fits)
            return false;
        const auto v = vertical(r, height);
        if (!v)
            return false;
        return hand_over(writer, r, prefix, r.horz_clock * h.total, h, *v);
    }
    case GIVEN_HORZ | GIVEN_VERT:
        if (!line || !frame)
            return false;
        return solve_line_and_frame(writer, r, prefix, width, height);
    case GIVEN_PIXEL | GIVEN_HORZ | GIVEN_VERT: {
        if (!pixel || !line || !frame)
            return false;
        const auto lh = line_total(r);
        const auto lv = frame_total(r);
        AxisTiming h{};
        AxisTiming v{};
        if (!lh || !lv || horizontal_in(r, h, width, *lh) != AxisFit::fits ||
            vertical_in(r, v, height, *lv) != AxisFit::fits)
            return false;
        return hand_over(writer, r, prefix, r.horz_clock * h.total, h, v);
    }
    default:
        return false;
    }
}
