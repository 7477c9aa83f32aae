#include "timing/solve_from_clocks.h"

#include <limits>
#include <optional>

#include "timing/axis_solvers.h"

namespace {

constexpr std::uint64_t u32_max = std::numeric_limits<std::uint32_t>::max();

// (numerator · size) / denominator, truncated; empty when the product itself
// would not fit 32 bits.
std::optional<std::uint32_t> scaled(std::uint32_t size, std::uint64_t numerator, std::uint64_t denominator)
{
    const std::uint64_t product = numerator * size;
    if (product > u32_max)
        return std::nullopt;
    return static_cast<std::uint32_t>(product / denominator);
}

// The interlaced companion of a progressive mode: the same line rate, a frame
// of twice the lines plus one carrying twice the visible lines. Its values
// are doubled as they are, not rounded again.
std::optional<ModeTiming> interlaced_variant(const ModeTiming& t)
{
    const std::uint64_t values[8] = {2ull * t.h_display, 2ull * t.h_sync_start, 2ull * t.h_sync_end,
                                     2ull * t.h_total,   2ull * t.v_display,    2ull * t.v_sync_start,
                                     2ull * t.v_sync_end, 2ull * t.v_total + 1};
    for (std::uint64_t v : values)
        if (v > u32_max)
            return std::nullopt;
    auto u = [&](int i) { return static_cast<std::uint32_t>(values[i]); };
    return ModeTiming{2 * t.pixel_clock, u(0), u(1), u(2), u(3), u(4), u(5), u(6), u(7)};
}

}  // namespace

void solve_from_clocks(ModeWriter& writer, const ModeRequest& r, const std::string& prefix)
{
    const bool pixel = clock_usable(r.pixel_clock);
    const bool line = clock_usable(r.horz_clock);
    const bool frame = clock_usable(r.vert_clock);

    switch (r.given) {
    case GIVEN_PIXEL | GIVEN_HORZ: {
        if (!pixel || !line)
            return;
        const auto lh = line_total(r);
        const auto h = lh ? axis_from_total(r.horz, r.h_display_step, r.h_step, *lh) : std::nullopt;
        const auto height = h ? scaled(h->display, 3, 4) : std::nullopt;
        const auto v = height ? axis_from_display(r.vert, r.v_display_step, r.v_step, *height) : std::nullopt;
        if (v)
            writer.write_mode(prefix, make_timing(r.horz_clock * h->total, *h, *v), r.given, false);
        return;
    }
    case GIVEN_HORZ | GIVEN_VERT: {
        if (!line || !frame)
            return;
        const auto lv = frame_total(r);
        const auto v = lv ? axis_from_total(r.vert, r.v_display_step, r.v_step, *lv) : std::nullopt;
        const auto width = v ? scaled(v->display, 4, 3) : std::nullopt;
        const auto h = width ? axis_from_display(r.horz, r.h_display_step, r.h_step, *width) : std::nullopt;
        if (!h)
            return;
        const ModeTiming timing = make_timing(r.horz_clock * h->total, *h, *v);
        writer.write_mode(prefix, timing, r.given, false);
        if (writer.kind == KIND_VBE)
            if (const auto variant = interlaced_variant(timing))
                writer.write_vbe_mode(prefix, *variant, r.given, true);
        return;
    }
    case GIVEN_PIXEL | GIVEN_HORZ | GIVEN_VERT: {
        if (!pixel || !line || !frame)
            return;
        const auto lh = line_total(r);
        const auto lv = frame_total(r);
        const auto h = lh ? axis_from_total(r.horz, r.h_display_step, r.h_step, *lh) : std::nullopt;
        const auto v = lv ? axis_from_total(r.vert, r.v_display_step, r.v_step, *lv) : std::nullopt;
        if (h && v)
            writer.write_mode(prefix, make_timing(r.horz_clock * h->total, *h, *v), r.given, false);
        return;
    }
    default:
        return;
    }
}
