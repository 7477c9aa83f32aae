// The ways in order, each tried at its refresh: the frame, then the line.
#include "timing/range_scan.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "timing/line_fit.h"
#include "timing/mode_request.h"

namespace {

// The ways the ranges' line windows take the height, in the order they are
// preferred.
std::vector<RangeScan> ways(std::span<const MonitorRange> ranges, std::uint32_t height, bool interlaced)
{
    std::vector<RangeScan> found;
    if (!interlaced) {
        for (std::size_t i = 0; i < ranges.size(); ++i)
            if (lines_within(ranges[i].bounds, height, false))
                found.push_back(RangeScan{i, FrameScan::progressive, 1, height, 0});
        // A height below a progressive window: the smallest multiple that
        // reaches it, if that still fits it.
        std::vector<RangeScan> repeated;
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const ScanBounds& b = ranges[i].bounds;
            // From here on the multiple is at least 2.
            if (height >= b.progressive_min)
                continue;
            // Division rounded up, in 64 bits so that neither the sum nor the product below wraps.
            // With a window from 480, height 240 gives 2 and height 200 gives 3, which is 600
            // lines.
            const std::uint64_t k = (b.progressive_min + static_cast<std::uint64_t>(height) - 1) / height;
            if (k * height > b.progressive_max)
                continue;
            const auto repeat = static_cast<std::uint32_t>(k);
            // Twice is left to doublescan, which lists the height once; higher multiples are
            // listed as progressive lines already multiplied.
            repeated.push_back(k == 2 ? RangeScan{i, FrameScan::doublescan, 2, height, 0}
                                      : RangeScan{i, FrameScan::progressive, repeat, repeat * height, 0});
        }
        // The fewest repeats come first; being stable, the sort keeps the ranges' own order among
        // equals.
        std::stable_sort(repeated.begin(), repeated.end(),
                         [](const RangeScan& a, const RangeScan& b) { return a.line_repeat < b.line_repeat; });
        found.insert(found.end(), repeated.begin(), repeated.end());
    }
    // These come last when the picture is not interlaced, and are the only ways when it is.
    for (std::size_t i = 0; i < ranges.size(); ++i)
        if (lines_within(ranges[i].bounds, height, true))
            found.push_back(RangeScan{i, FrameScan::interlaced, 1, height, 0});
    return found;
}

// The smallest multiple of the refresh inside the range's frame rates; 0
// when there is none.
std::uint32_t frame_multiple(const ScanBounds& b, double refresh)
{
    if (!clock_usable(refresh))
        return 0;
    const double low = b.v_min * (1 - b.frame_rate_tolerance);
    const double high = b.v_max * (1 + b.frame_rate_tolerance);
    // With frame rates 50 to 60 and a tolerance of 0.002, a refresh of 30 gives 49.9 / 30, rounded
    // up to 2, and 60 fits; 35 also gives 2, but 70 is past 60.12, so the answer is 0.
    const double k = std::max(1.0, std::ceil(low / refresh));
    // The bound on k comes before the cast, which is undefined for a value 32 bits cannot hold.
    if (!(k * refresh <= high) || k > 4294967295.0)
        return 0;
    return static_cast<std::uint32_t>(k);
}

// The frame result is kept beside the mode so that a refusal can say why. A frame that fits with
// no mode means the line could not be placed.
struct Tried {
    std::optional<SolvedMode> mode;
    FrameFitResult frame;
};

Tried try_way(const MonitorRange& range, const RangeScan& how, std::uint32_t width, double refresh)
{
    // The frame goes first because its total and refresh settle the line rate that the line is
    // then fitted to.
    Tried tried{std::nullopt, fit_frame(range, range.bounds, how.lines, how.scan, refresh)};
    if (!tried.frame.fit)
        return tried;
    const FrameFit& f = *tried.frame.fit;
    // The line rate is a product of rounded values and may land a hair past a bound, so it is
    // brought back inside.
    const double line_rate = std::clamp(f.line_rate, range.bounds.h_min, range.bounds.h_max);
    const auto h = fit_line(range, width, line_rate);
    if (!h)
        return tried;
    // The clock is derived from the line rate and the total, so dividing it by the total gives
    // that rate back: 31500 Hz at 800 pixels is 25.2 MHz.
    tried.mode = SolvedMode{.timing = make_timing(line_rate * h->total, *h, f.vertical),
                            .given = GIVEN_HORZ | GIVEN_VERT,
                            .interlace = how.scan == FrameScan::interlaced,
                            .line_repeat = how.line_repeat,
                            .frame_repeat = how.frame_repeat,
                            .h_step = 1};
    return tried;
}

}  // namespace

RangeChoice choose_range_scan(std::span<const MonitorRange> ranges, const RangePicture& picture)
{
    RangeChoice choice{};
    const std::vector<RangeScan> found = ways(ranges, picture.height, picture.interlaced);
    // Each way is copied, so the repeat set here does not reach the second pass below.
    for (RangeScan how : found) {
        const MonitorRange& range = ranges[how.range];
        how.frame_repeat = frame_multiple(range.bounds, picture.refresh);
        RangeAttempt attempt{how, picture.refresh * how.frame_repeat, {}};
        if (how.frame_repeat == 0) {
            attempt.frame.failure = FrameFailure::refresh_outside;
        } else {
            Tried tried = try_way(range, how, picture.width, attempt.refresh);
            if (tried.mode) {
                choice.mode = tried.mode;
                choice.how = how;
                return choice;
            }
            attempt.frame = tried.frame;
        }
        // Only the first way's refusal is kept, that of the most preferred one; with no ways at
        // all it stays empty.
        if (!choice.refused)
            choice.refused = attempt;
    }
    // Without an asked refresh, the first way at the refresh nearest to the
    // preferred one that it takes; with one, that refresh to name.
    for (RangeScan how : found) {
        const MonitorRange& range = ranges[how.range];
        // Searched around the refresh itself, not a multiple of it, hence the repeat of 1 below.
        const double nearest = nearest_refresh(range, range.bounds, how.lines, how.scan, picture.refresh);
        if (nearest == 0)
            continue;
        how.frame_repeat = 1;
        // The nearest refresh is found from the frame alone, so the whole way is tried again to
        // see that the line fits too before it is used or named.
        if (Tried tried = try_way(range, how, picture.width, nearest); tried.mode) {
            if (!picture.exact) {
                choice.mode = tried.mode;
                choice.how = how;
                return choice;
            }
            // Strictly nearer, so of two equally near refreshes the one from the more preferred
            // way stays.
            if (choice.nearest_refresh == 0 ||
                std::fabs(nearest - picture.refresh) < std::fabs(choice.nearest_refresh - picture.refresh))
                choice.nearest_refresh = nearest;
        }
    }
    return choice;
}
