// Frame totals tried from the fewest lines up, each with the band of
// refreshes that the line rates and the blanking leave it.
#include "timing/frame_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double TOTAL_MAX = std::numeric_limits<std::uint32_t>::max();
// A fit looks among the first totals from the fewest lines up: past them
// the band only moves further from the refresh.
constexpr int FIT_TRIES = 64;
// Totals a nearest refresh is looked for among, one by one.
constexpr int NEAREST_TRIES = 1 << 16;

// The line rate is scale * total * refresh.
double line_scale(FrameScan scan)
{
    switch (scan) {
    case FrameScan::doublescan:
        return 2;
    case FrameScan::interlaced:
        return 0.5;
    case FrameScan::progressive:
        break;
    }
    return 1;
}

double total_step(FrameScan scan)
{
    return scan == FrameScan::interlaced ? 2 : 1;
}

double blanking_seconds(const MonitorRange& r)
{
    return ((r.v_front + r.v_sync) + r.v_back) / 1000;
}

// How much blanking a frame has: the range's durations to the nearest line,
// or, where the line rate leaves no room for that, as little as 0.9 times
// them, each part at least 0.9 times its own.
enum class Blanking : std::uint8_t { nominal, shortest };

// The blanking lines of a frame of `total` at `refresh` must be at least
// share * blanking * total * refresh - slack.
double share(Blanking kind)
{
    return kind == Blanking::nominal ? 1 : 0.9;
}

double slack(Blanking kind)
{
    return kind == Blanking::nominal ? 0.5 : 0;
}

// An interlaced frame is two fields and the half line between them.
double with_parity(double total, FrameScan scan)
{
    return scan == FrameScan::interlaced && std::fmod(total, 2) == 0 ? total + 1 : total;
}

// The fewest lines that hold the picture and the blanking at `refresh`; not
// finite where the blanking alone fills the frame.
double fewest_lines(double blanking, std::uint32_t lines, double refresh, FrameScan scan, Blanking kind)
{
    const double room = 1 - share(kind) * blanking * refresh;
    if (!(room > 0))
        return std::numeric_limits<double>::infinity();
    return with_parity(std::max(lines + 1.0, std::ceil((lines - slack(kind)) / room)), scan);
}

struct Band {
    double low, high;
};

// The refreshes a frame of `total` lines runs at: inside [low_v, high_v],
// at a line rate inside the bounds, with its blanking long enough.
Band band(const ScanBounds& b, double blanking, double total, std::uint32_t lines, double scale, double low_v,
          double high_v, Blanking kind)
{
    const double blank_limit = blanking > 0 ? (total - lines + slack(kind)) / (total * share(kind) * blanking)
                                            : std::numeric_limits<double>::infinity();
    return Band{std::max(low_v, b.h_min / (scale * total)), std::min({high_v, b.h_max / (scale * total), blank_limit})};
}

std::uint32_t nearest_line(double x)
{
    return static_cast<std::uint32_t>(std::max(0.0, std::floor(x + 0.5)));
}

// Lines that last at least 0.9 times `lines`.
std::uint32_t at_least(double lines)
{
    return static_cast<std::uint32_t>(std::max(0.0, std::ceil(0.9 * lines - 1e-9)));
}

// The porches and sync of a frame of `total` lines at `refresh`: each to
// the nearest line of the range's, the lines beyond them shared by the two
// porches; a blanking shorter than the range's shortens all three alike,
// none below 0.9 times the range's.
std::optional<AxisTiming> vertical_layout(const MonitorRange& r, std::uint32_t lines, double total, double refresh)
{
    const double per_ms = total * refresh / 1000;  // listed lines a millisecond
    const double front = r.v_front * per_ms;
    const double sync = r.v_sync * per_ms;
    const double back = r.v_back * per_ms;
    const double nominal = (front + sync) + back;
    const double blank = total - lines;
    const double shrink = blank < nominal ? blank / nominal : 1;
    const double margin = blank < nominal ? 0 : (blank - nominal) / 2;
    const std::uint32_t f = std::max(at_least(front), nearest_line(front * shrink + margin));
    const std::uint32_t s = std::max({at_least(sync), nearest_line(sync * shrink), 1u});
    if (static_cast<double>(f) + s + at_least(back) > blank)
        return std::nullopt;
    const auto t = static_cast<std::uint32_t>(total);
    return AxisTiming{lines, lines + f, lines + f + s, t};
}

}  // namespace

FrameFitResult fit_frame(const MonitorRange& r, const ScanBounds& b, std::uint32_t lines, FrameScan scan,
                         double refresh)
{
    FrameFitResult result;
    const double scale = line_scale(scan);
    const double blanking = blanking_seconds(r);
    const double tolerance = b.frame_rate_tolerance;
    const double low_v = std::max(refresh * (1 - REFRESH_PRECISION), b.v_min * (1 - tolerance));
    const double high_v = std::min(refresh * (1 + REFRESH_PRECISION), b.v_max * (1 + tolerance));
    const auto fail = [&](FrameFailure why) {
        result.failure = why;
        return result;
    };
    if (!(low_v <= high_v))
        return fail(FrameFailure::refresh_outside);
    for (Blanking kind : {Blanking::nominal, Blanking::shortest}) {
        const double fewest = fewest_lines(blanking, lines, low_v, scan, kind);
        if (!std::isfinite(fewest))
            continue;
        const double first = with_parity(std::max(fewest, std::ceil(b.h_min / (scale * high_v))), scan);
        const double last = std::min(TOTAL_MAX, std::floor(b.h_max / (scale * low_v)));
        // Of the first totals, the one nearest the refresh, the fewest lines
        // of those as near.
        int tries = 0;
        for (double total = first; total <= last && tries < FIT_TRIES; total += total_step(scan), ++tries) {
            const Band band_of = band(b, blanking, total, lines, scale, low_v, high_v, kind);
            if (band_of.low > band_of.high)
                continue;
            const double shown = std::clamp(refresh, band_of.low, band_of.high);
            const auto vertical = vertical_layout(r, lines, total, shown);
            if (vertical && (!result.fit || std::fabs(shown - refresh) < std::fabs(result.fit->refresh - refresh)))
                result.fit = FrameFit{*vertical, scale * total * shown, shown};
            if (result.fit && result.fit->refresh == refresh)
                break;
        }
        if (result.fit)
            return result;
    }
    // The least the frame needs at the refresh itself.
    const double needed = fewest_lines(blanking, lines, refresh, scan, Blanking::shortest);
    if (!std::isfinite(needed))
        return fail(FrameFailure::blanking_fills);
    if (needed > TOTAL_MAX)
        return fail(FrameFailure::past_32_bits);
    result.needed_line_rate = scale * needed * refresh;
    return fail(result.needed_line_rate > b.h_max ? FrameFailure::line_rate_too_high : FrameFailure::no_whole_frame);
}

double nearest_refresh(const MonitorRange& r, const ScanBounds& b, std::uint32_t lines, FrameScan scan,
                       double refresh)
{
    const double scale = line_scale(scan);
    const double blanking = blanking_seconds(r);
    const double first = fewest_lines(blanking, lines, b.v_min, scan, Blanking::shortest);
    const double last = std::min(TOTAL_MAX, std::floor(b.h_max / (scale * b.v_min)));
    double best = 0;
    double best_distance = std::numeric_limits<double>::infinity();
    const auto consider = [&](double total) {
        total = with_parity(std::floor(total), scan);
        if (!(total >= first && total <= last))
            return;
        const Band band_of = band(b, blanking, total, lines, scale, b.v_min, b.v_max, Blanking::shortest);
        if (band_of.low > band_of.high)
            return;
        const double shown = std::clamp(refresh, band_of.low, band_of.high);
        const double distance = std::fabs(shown - refresh);
        if (distance < best_distance && vertical_layout(r, lines, total, shown)) {
            best = shown;
            best_distance = distance;
        }
    };
    if (!std::isfinite(first))
        return 0;
    // Every total, as far as a monitor's ranges reach; past that the totals
    // where the band meets the line rates or the blanking.
    int tries = 0;
    for (double total = first; total <= last && tries < NEAREST_TRIES; total += total_step(scan), ++tries) {
        consider(total);
        // Larger totals only run slower than this one's fastest refresh.
        if (best_distance == 0 || b.h_max / (scale * total) <= refresh - best_distance)
            return best;
    }
    // Where the fastest refresh the blanking allows meets the highest line
    // rate, or the highest frame rate; where the line rates meet the refresh.
    const double fastest = lines + share(Blanking::shortest) * blanking * b.h_max / scale;
    const double at_refresh = std::clamp(refresh, b.v_min, b.v_max);
    for (double edge : {fastest, fewest_lines(blanking, lines, b.v_max, scan, Blanking::shortest),
                        fewest_lines(blanking, lines, at_refresh, scan, Blanking::shortest),
                        b.h_min / (scale * at_refresh), b.h_max / (scale * at_refresh)})
        for (double offset : {-2.0, -1.0, 0.0, 1.0, 2.0})
            if (std::isfinite(edge))
                consider(edge + offset);
    return best;
}
