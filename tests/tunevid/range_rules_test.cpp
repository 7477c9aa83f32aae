// The rules a range monitor's modes follow, checked on the printed Modeline
// of every range preset and a table of game sizes: the way a size is shown
// (progressive, its lines doubled or repeated, interlaced), the refresh or
// its multiple, the exact size, the porch durations, the dot-clock floor;
// that a size is printed wherever a mode obeying the rules exists, as an
// independent search over frame and line totals finds, and that nothing
// is printed outside the ranges.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>

#include "cli/option_value_parsers.h"
#include "cli/range_presets.h"
#include "cli/tunevid_main.h"

namespace {

// Printing rounds the clock and the rates to 6 digits.
constexpr double PRINTED = 1e-5;
constexpr double PRECISION = 100e-6;   // of the refresh
constexpr double BOUND_SLACK = 0.002;  // of a published frame rate

struct Asked {
    std::uint32_t width, height;
    double refresh;
    bool interlaced;
    std::string text;
};

Asked asked(const std::string& text)
{
    std::string error;
    const auto size = parse_size(text, error, true);
    EXPECT_TRUE(size && size->refresh) << text;
    return Asked{size->width, size->height, *size->refresh, size->interlaced, text};
}

struct Printed {
    std::string name;
    double clock;  // MHz
    std::uint32_t t[8];
    bool interlaced, doublescan;
    double h_rate, v_rate;  // from the printed numbers
};

// The first Modeline of a run: 'Modeline "NAME" CLOCK' and the eight
// values, the sync words and the scan words.
std::optional<Printed> modeline(const std::string& out)
{
    const std::size_t at = out.find("Modeline \"");
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t name_end = out.find('"', at + 10);
    Printed p{out.substr(at + 10, name_end - at - 10), 0, {}, false, false, 0, 0};
    std::istringstream fields(out.substr(name_end + 1, out.find('\n', at) - name_end - 1));
    fields >> p.clock;
    for (auto& value : p.t)
        fields >> value;
    if (!fields)
        return std::nullopt;
    for (std::string word; fields >> word && word != "#";) {
        p.interlaced = p.interlaced || word == "Interlace";
        p.doublescan = p.doublescan || word == "DoubleScan";
    }
    p.h_rate = p.clock * 1e6 / p.t[3];
    p.v_rate = p.h_rate / p.t[7] * (p.interlaced ? 2 : 1) / (p.doublescan ? 2 : 1);
    return p;
}

// One way a range shows a height: progressive at `repeat` times its lines
// (doublescan for 2), or interlaced.
struct Way {
    std::size_t range;
    bool interlaced;
    std::uint32_t repeat;
};

// Progressive at the height, then its smallest multiple that reaches a
// window, smallest multiple first, then interlaced; ranges in order.
std::vector<Way> preferred_ways(const std::vector<MonitorRange>& ranges, const Asked& a)
{
    std::vector<Way> ways;
    if (!a.interlaced) {
        for (std::size_t i = 0; i < ranges.size(); ++i)
            if (lines_within(ranges[i].bounds, a.height, false))
                ways.push_back({i, false, 1});
        for (std::uint32_t k = 2; k * a.height <= 4096; ++k)
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                const ScanBounds& b = ranges[i].bounds;
                if (a.height < b.progressive_min && (k - 1) * a.height < b.progressive_min &&
                    k * a.height >= b.progressive_min && k * a.height <= b.progressive_max)
                    ways.push_back({i, false, k});
            }
    }
    for (std::size_t i = 0; i < ranges.size(); ++i)
        if (lines_within(ranges[i].bounds, a.height, true))
            ways.push_back({i, true, 1});
    return ways;
}

// The smallest multiple of the refresh a range's frame rates hold; 0: none.
std::uint32_t multiple(const ScanBounds& b, double refresh)
{
    for (std::uint32_t k = 1; k * refresh <= b.v_max * (1 + BOUND_SLACK); ++k)
        if (k * refresh >= b.v_min * (1 - BOUND_SLACK))
            return k;
    return 0;
}

double scale(const Way& w)
{
    return w.interlaced ? 0.5 : w.repeat == 2 ? 2 : 1;
}

std::uint32_t listed_lines(const Way& w, std::uint32_t height)
{
    return w.repeat == 2 ? height : w.repeat * height;
}

bool porch_fits(double pixels, double us, double per_us)
{
    return pixels >= 0.9 * us * per_us * (1 - 1e-4) && pixels <= 1.2 * us * per_us * (1 + 1e-4);
}

// Some line of `width` pixels at `line_rate` whose porches and sync last
// 0.9-1.2 times the range's.
bool line_exists(const MonitorRange& r, std::uint32_t width, double line_rate)
{
    const double line_us = 1e6 / line_rate;
    for (std::uint32_t total = width + 1; total < 4 * width + 64; ++total) {
        const double per_us = total / line_us;
        const auto count = [&](double us, double share) { return us * per_us * share; };
        const double front_low = std::ceil(count(r.h_front, 0.9)), front_high = std::floor(count(r.h_front, 1.2));
        const double sync_low = std::max(1.0, std::ceil(count(r.h_sync, 0.9)));
        const double sync_high = std::floor(count(r.h_sync, 1.2));
        const double back_low = std::ceil(count(r.h_back, 0.9)), back_high = std::floor(count(r.h_back, 1.2));
        const double rest = total - width;
        if (front_low <= front_high && sync_low <= sync_high &&
            std::max(rest - front_high - sync_high, back_low) <= std::min(rest - front_low - sync_low, back_high))
            return true;
    }
    return false;
}

// Some frame and line obeying the rules, searched total by total: the
// porches and the sync at least 0.9 times the range's, and, `nominal`, the
// whole blanking as long as the range's to the nearest line.
bool mode_exists(const MonitorRange& r, const Way& w, const Asked& a, double refresh, bool nominal = false)
{
    const ScanBounds& b = r.bounds;
    const double s = scale(w);
    const std::uint32_t lines = listed_lines(w, a.height);
    const double low = std::max(refresh * (1 - PRECISION), b.v_min * (1 - BOUND_SLACK));
    const double high = std::min(refresh * (1 + PRECISION), b.v_max * (1 + BOUND_SLACK));
    const double blank_ms = (r.v_front + r.v_sync) + r.v_back;
    for (std::uint32_t total = lines + 1; s * total * low <= b.h_max; ++total) {
        if (w.interlaced && total % 2 == 0)
            continue;
        const double shown = std::max({low, b.h_min / (s * total)});
        if (shown > std::min(high, b.h_max / (s * total)))
            continue;
        const double line_ms = 1000 / (total * shown);  // a listed line
        const double least = std::ceil(0.9 * r.v_front / line_ms - 1e-9) +
                             std::max(1.0, std::ceil(0.9 * r.v_sync / line_ms - 1e-9)) +
                             std::ceil(0.9 * r.v_back / line_ms - 1e-9);
        if (total - lines < least || (nominal && (total - lines) * line_ms < blank_ms - line_ms / 2))
            continue;
        if (line_exists(r, a.width, s * total * shown))
            return true;
    }
    return false;
}

std::string general(double value)
{
    std::ostringstream s;
    s << value;
    return s.str();
}

// Every rule a printed line keeps, for the way and the refresh it was shown
// at (`nominal`: a frame with the range's whole blanking exists).
void expect_rules(const Printed& p, const MonitorRange& r, const Way& w, const Asked& a, std::uint32_t k,
                  double clock_floor, bool nominal, const std::string& prefix)
{
    const ScanBounds& b = r.bounds;
    SCOPED_TRACE(p.name);
    // The way: the scan and the lines as the values list them; the size exact.
    EXPECT_EQ(p.interlaced, w.interlaced);
    EXPECT_EQ(p.doublescan, w.repeat == 2);
    EXPECT_EQ(p.t[4], listed_lines(w, a.height));
    // Widened only as far as the clock floor asks: the clock of the width asked, below it.
    const double widened = std::max(1.0, std::ceil(clock_floor / (p.clock * 1e6 / p.t[0] * a.width) - 1e-6));
    EXPECT_EQ(p.t[0], a.width * static_cast<std::uint32_t>(widened));
    // The refresh, or its multiple, within 100 ppm; inside the range.
    EXPECT_NEAR(p.v_rate, k * a.refresh, k * a.refresh * (PRECISION + PRINTED));
    EXPECT_GE(p.h_rate, b.h_min * (1 - PRINTED));
    EXPECT_LE(p.h_rate, b.h_max * (1 + PRINTED));
    EXPECT_GE(p.v_rate, b.v_min * (1 - BOUND_SLACK));
    EXPECT_LE(p.v_rate, b.v_max * (1 + BOUND_SLACK));
    // Porches pixel by pixel, 0.9-1.2 times the range's durations.
    const double per_us = p.clock;
    EXPECT_TRUE(porch_fits(p.t[1] - p.t[0], r.h_front, per_us)) << "front porch " << p.t[1] - p.t[0];
    EXPECT_TRUE(porch_fits(p.t[2] - p.t[1], r.h_sync, per_us)) << "sync " << p.t[2] - p.t[1];
    EXPECT_TRUE(porch_fits(p.t[3] - p.t[2], r.h_back, per_us)) << "back porch " << p.t[3] - p.t[2];
    // The vertical blanking of the rate shown: the range's to the nearest
    // line where the line rates leave room for it, each part at least 0.9
    // times the range's.
    const double line_ms = 1000 / (p.v_rate * p.t[7]);
    EXPECT_GE((p.t[5] - p.t[4]) * line_ms, 0.9 * r.v_front * (1 - 1e-4));
    EXPECT_GE((p.t[6] - p.t[5]) * line_ms, 0.9 * r.v_sync * (1 - 1e-4));
    EXPECT_GE((p.t[7] - p.t[6]) * line_ms, 0.9 * r.v_back * (1 - 1e-4));
    if (nominal) {
        EXPECT_GE((p.t[7] - p.t[4]) * line_ms, ((r.v_front + r.v_sync) + r.v_back) - line_ms / 2 - 1e-6);
    }
    // Named by the size asked, the refresh and what was multiplied.
    std::string name = prefix + "_" + std::to_string(a.width) + "x" + std::to_string(a.height) +
                       (a.interlaced ? "i" : "") + "_" + general(a.refresh);
    if (k > 1)
        name += "x" + std::to_string(k);
    if (w.repeat > 2)
        name += "_x" + std::to_string(w.repeat);
    if (widened > 1)
        name += "_super" + std::to_string(p.t[0]);
    EXPECT_EQ(p.name, name);
}

struct Row {
    std::string preset;
    std::vector<std::string> options;
    std::string size;
};

std::vector<Row> table()
{
    const std::string sizes[] = {"320x240@60",         "256x224@59.185606", "384x224@59.637405", "256x240@60.0988",
                                 "320x224@59.922743",  "304x224@60.054389", "336x240@59.15",     "240x320@60",
                                 "512x224@59.92",      "640x480@60",        "512x448@59.94",     "640x480i@59.94",
                                 "768x576@50"};
    std::vector<Row> rows;
    for (const RangePreset& preset : range_presets())
        for (const std::string& size : sizes)
            rows.push_back({std::string(preset.name), {}, size});
    rows.push_back({"arcade_15", {"/pmin", "25"}, "320x240@60"});
    rows.push_back({"arcade_15", {}, "292x240@60"});
    rows.push_back({"arcade_15", {}, "640x480i@60"});
    rows.push_back({"arcade_31", {}, "640x480@60"});
    return rows;
}

struct Outcome {
    int status;
    std::string out, err;
};

Outcome run(const Row& row, const std::string& size)
{
    std::vector<std::string> args{"tunevid", "/" + row.preset};
    args.insert(args.end(), row.options.begin(), row.options.end());
    args.push_back("/modeline");
    args.push_back(size);
    std::ostringstream out, err;
    const int status = tunevid_main(args, out, err);
    return {status, out.str(), err.str()};
}

const RangePreset& preset_named(const std::string& name)
{
    for (const RangePreset& preset : range_presets())
        if (preset.name == name)
            return preset;
    throw std::invalid_argument(name);
}

TEST(RangeRules, EverySizeIsShownTheBestWayTheRulesAllowOrRefusedWithAWorkingRefresh)
{
    for (const Row& row : table()) {
        SCOPED_TRACE("/" + row.preset + " " + row.size);
        const std::vector<MonitorRange> ranges = preset_ranges(preset_named(row.preset));
        const Asked a = asked(row.size);
        const double floor = row.options.empty() ? 3e6 : std::stod(row.options[1]) * 1e6;
        std::optional<Way> best;
        std::uint32_t best_k = 0;
        for (const Way& w : preferred_ways(ranges, a)) {
            const std::uint32_t k = multiple(ranges[w.range].bounds, a.refresh);
            if (k != 0 && mode_exists(ranges[w.range], w, a, k * a.refresh)) {
                best = w;
                best_k = k;
                break;
            }
        }
        const Outcome r = run(row, row.size);
        const auto printed = modeline(r.out);
        if (!best) {
            EXPECT_EQ(r.status, 1);
            EXPECT_FALSE(printed) << r.out;
            const std::string named = std::to_string(a.width) + "x" + std::to_string(a.height) +
                                      (a.interlaced ? "i@" : "@") + general(a.refresh);
            EXPECT_THAT(r.err, testing::StartsWith("No mode for " + named + ": "));
            // The nearest refresh named is one the size is shown at.
            const std::string lead = "(nearest refresh ";
            if (const std::size_t named_at = r.err.find(lead); named_at != std::string::npos) {
                const std::size_t from = named_at + lead.size();
                const std::string at =
                    row.size.substr(0, row.size.find('@')) + "@" + r.err.substr(from, r.err.find(' ', from) - from);
                const Outcome again = run(row, at);
                EXPECT_EQ(again.status, 0) << at << ": " << again.err;
            }
            continue;
        }
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_TRUE(printed) << r.out;
        const bool nominal = mode_exists(ranges[best->range], *best, a, best_k * a.refresh, true);
        expect_rules(*printed, ranges[best->range], *best, a, best_k, floor, nominal, row.preset);
        EXPECT_GE(printed->clock * 1e6, floor * (1 - PRINTED));
    }
}

}  // namespace
