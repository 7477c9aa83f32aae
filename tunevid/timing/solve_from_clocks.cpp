// The cases of the fixed clocks for a mode of no requested size.
#include "timing/solve_from_clocks.h"

#include <limits>
#include <optional>

#include "timing/axis_solvers.h"

namespace {

// Held in 64 bits so that the products compared with it are not cut to 32 bits first.
constexpr std::uint64_t u32_max = std::numeric_limits<std::uint32_t>::max();

// (numerator · size) / denominator, truncated; empty when the product itself
// would not fit 32 bits.
std::optional<std::uint32_t> scaled(std::uint32_t size, std::uint64_t numerator, std::uint64_t denominator)
{
    // The product is tested, not the quotient: 640 by 3/4 gives 480, 350 by 4/3 gives 466, and a
    // size above 1073741823 times 4 is refused.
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
    // The order is that of ModeTiming's fields after the clock, which the indices below rely on. A
    // frame of 240 visible lines in 262 becomes 480 in 525; the odd line is added to the total
    // alone.
    const std::uint64_t values[8] = {2ull * t.h_display, 2ull * t.h_sync_start, 2ull * t.h_sync_end,
                                     2ull * t.h_total,   2ull * t.v_display,    2ull * t.v_sync_start,
                                     2ull * t.v_sync_end, 2ull * t.v_total + 1};
    for (std::uint64_t v : values)
        if (v > u32_max)
            return std::nullopt;
    auto u = [&](int i) { return static_cast<std::uint32_t>(values[i]); };
    // Clock and line total double together, which keeps the line rate: 12600000 over 800 and
    // 25200000 over 1600 are both 15750 Hz.
    return ModeTiming{2 * t.pixel_clock, u(0), u(1), u(2), u(3), u(4), u(5), u(6), u(7)};
}

SolvedMode solved(const ModeRequest& r, const ModeTiming& timing, bool interlace = false)
{
    return SolvedMode{.timing = timing, .given = r.given, .interlace = interlace, .h_step = r.h_step.step};
}

}  // namespace

// An empty list stands for every failure, with no reason given, unlike solve_for_size.
std::vector<SolvedMode> solve_from_clocks(const ModeRequest& r)
{
    const bool pixel = clock_usable(r.pixel_clock);
    const bool line = clock_usable(r.horz_clock);
    const bool frame = clock_usable(r.vert_clock);

    switch (r.given) {
    case GIVEN_PIXEL | GIVEN_HORZ: {
        if (!pixel || !line)
            return {};
        const auto lh = line_total(r);
        // Each step runs only if the one before gave a value, so the single test of v below covers
        // the whole chain, and h is set whenever v is.
        const auto h = lh ? axis_from_total(r.horz, r.h_display_step, r.h_step, *lh) : std::nullopt;
        const auto height = h ? scaled(h->display, 3, 4) : std::nullopt;
        const auto v = height ? axis_from_display(r.vert, r.v_display_step, r.v_step, *height) : std::nullopt;
        if (!v)
            return {};
        return {solved(r, make_timing(r.horz_clock * h->total, *h, *v))};
    }
    case GIVEN_HORZ | GIVEN_VERT: {
        if (!line || !frame)
            return {};
        const auto lv = frame_total(r);
        // The same chain the other way round: the frame total gives the height, and the width
        // follows as 4/3 of it, so 480 lines ask for 640 pixels.
        const auto v = lv ? axis_from_total(r.vert, r.v_display_step, r.v_step, *lv) : std::nullopt;
        const auto width = v ? scaled(v->display, 4, 3) : std::nullopt;
        const auto h = width ? axis_from_display(r.horz, r.h_display_step, r.h_step, *width) : std::nullopt;
        if (!h)
            return {};
        const ModeTiming timing = make_timing(r.horz_clock * h->total, *h, *v);
        std::vector<SolvedMode> modes{solved(r, timing)};
        // Doubling can overflow where the progressive mode did not; then that mode is returned
        // alone. It is always first in the list.
        if (const auto variant = interlaced_variant(timing))
            modes.push_back(solved(r, *variant, true));
        return modes;
    }
    case GIVEN_PIXEL | GIVEN_HORZ | GIVEN_VERT: {
        if (!pixel || !line || !frame)
            return {};
        const auto lh = line_total(r);
        const auto lv = frame_total(r);
        if (!lh || !lv)
            return {};
        // Both totals are fixed, so each axis gets its display from its own format and no 4:3
        // shape is imposed.
        const auto h = axis_from_total(r.horz, r.h_display_step, r.h_step, *lh);
        const auto v = axis_from_total(r.vert, r.v_display_step, r.v_step, *lv);
        if (!h || !v)
            return {};
        return {solved(r, make_timing(r.horz_clock * h->total, *h, *v))};
    }
    // A single clock, or pixel and frame clock without the line clock, fixes neither total, so
    // there is no axis to start from.
    default:
        return {};
    }
}
