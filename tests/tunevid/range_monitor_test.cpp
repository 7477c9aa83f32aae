// Fixed-frequency monitors: ranges read as monitor tables write them, the
// frame a height is fitted into, and, over every range preset, sizes and
// refreshes, the promise that no printed mode leaves the monitor's ranges.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/option_value_parsers.h"
#include "cli/range_presets.h"
#include "cli/tunevid_main.h"
#include "timing/frame_fit.h"
#include "timing/line_fit.h"
#include "timing/range_scan.h"

namespace {

// The fields in order: line rates in Hz, frame rates in Hz, then front porch, sync and back porch
// of the line in microseconds and of the frame in milliseconds, the two sync polarities, and the
// smallest and largest height, first progressive, then interlaced. The bounds tests below lean on
// these numbers, so a change here moves their expected frames.
const std::string arcade_15 =
    "15625-16200, 49.50-65.00, 2.000, 4.700, 8.000, 0.064, 0.192, 1.024, 0, 0, 192, 288, 448, 576";

TEST(ParseRange, ReadsTheTableForm)
{
    std::string error;
    const auto r = parse_range(arcade_15, error);
    // The checks below dereference the result, so a text that does not read has to end the test
    // here, with the parser's own reason.
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->bounds.h_min, 15625);
    EXPECT_EQ(r->bounds.h_max, 16200);
    EXPECT_EQ(r->bounds.v_min, 49.5);
    EXPECT_EQ(r->bounds.v_max, 65);
    EXPECT_EQ(r->h_sync, 4.7);
    EXPECT_EQ(r->v_back, 1.024);
    EXPECT_FALSE(r->hsync_positive || r->vsync_positive);
    EXPECT_EQ(r->bounds.progressive_min, 192u);
    EXPECT_EQ(r->bounds.interlaced_max, 576u);

    // Written without spaces after the commas, which has to read the same. The polarities are 1
    // here and 0 above, so both values are covered, and the interlaced pair 0,0 has to come
    // through as zeros.
    const auto positive = parse_range(
        "15250-16500,40-80,2.187,4.688,6.719,0.190,0.191,1.018,1,1,192,288,0,0", error);
    ASSERT_TRUE(positive) << error;
    EXPECT_TRUE(positive->hsync_positive && positive->vsync_positive);
    EXPECT_EQ(positive->bounds.interlaced_max, 0u);
}

TEST(ParseRange, RefusesWhatDescribesNoMonitor)
{
    // A range text paired with a part of the reason expected for it. The durations are held
    // against the highest rate, where a line or frame is shortest: 2 + 4.7 + 80 = 86.7 us against
    // 61.7 us at 16200 Hz, and 0.064 + 0.192 + 16 = 16.256 ms against 15.38 ms at 65 Hz. The first
    // two rows have too few and too many fields. 0x2 and inf are refused although the C library's
    // strtod would read both.
    const std::pair<std::string, std::string> table[] = {
        {"15625-16200, 49.5-65", "expected HFREQMIN-HFREQMAX"},
        {"15625-16200, 49.5-65, 2, 4.7, 8, 0.064, 0.192, 1.024, 0, 0, 192, 288, 448, 576, 0", "expected HFREQMIN-HFREQMAX"},
        {"15625, 49.5-65, 2, 4.7, 8, 0.064, 0.192, 1.024, 0, 0, 192, 288, 448, 576", "the line rates are not MIN-MAX"},
        {"15625-16200, 49.5, 2, 4.7, 8, 0.064, 0.192, 1.024, 0, 0, 192, 288, 448, 576", "the frame rates are not MIN-MAX"},
        {"16200-15625, 49.5-65, 2, 4.7, 8, 0.064, 0.192, 1.024, 0, 0, 192, 288, 448, 576", "not a range above 0"},
        {"15625-16200, 0-65, 2, 4.7, 8, 0.064, 0.192, 1.024, 0, 0, 192, 288, 448, 576", "not a range above 0"},
        {"15625-16200, 49.5-65, 2, 4.7, 80, 0.064, 0.192, 1.024, 0, 0, 192, 288, 448, 576", "take the whole line"},
        {"15625-16200, 49.5-65, 2, 4.7, 8, 0.064, 0.192, 16, 0, 0, 192, 288, 448, 576", "take the whole frame"},
        // Exactly the whole line (62.5 us at 16 kHz) and the whole frame (20 ms at 50 Hz).
        {"15625-16000, 49.5-65, 2.5, 4.5, 55.5, 0.064, 0.192, 1.024, 0, 0, 192, 288, 448, 576", "take the whole line"},
        {"15625-16200, 49.5-50, 2, 4.7, 8, 0.5, 0.25, 19.25, 0, 0, 192, 288, 448, 576", "take the whole frame"},
        {"15625-16200, 49.5-65, 2, 0, 8, 0.064, 0.192, 1.024, 0, 0, 192, 288, 448, 576", "a sync is not longer than 0"},
        {"15625-16200, 49.5-65, -2, 4.7, 8, 0.064, 0.192, 1.024, 0, 0, 192, 288, 448, 576", "a porch is negative"},
        {"15625-16200, 49.5-65, 2, 4.7, 8, 0.064, 0.192, 1.024, 2, 0, 192, 288, 448, 576", "a polarity is not 0 or 1"},
        {"15625-16200, 49.5-65, 2, 4.7, 8, 0.064, 0.192, 1.024, -1, 0, 192, 288, 448, 576", "a polarity is not 0 or 1"},
        {"15625-16200, 49.5-65, 2, x, 8, 0.064, 0.192, 1.024, 0, 0, 192, 288, 448, 576", "a field is not a number"},
        {"15625-16200, 49.5-65, 0x2, 4.7, 8, 0.064, 0.192, 1.024, 0, 0, 192, 288, 448, 576", "a field is not a number"},
        {"15625-16200, 49.5-65, inf, 4.7, 8, 0.064, 0.192, 1.024, 0, 0, 192, 288, 448, 576", "a field is not a number"},
        {"15625-16200, 49.5-65, 2, 4.7, 8, 0.064, 0.192, 1.024, 0, 0, 192.5, 288, 448, 576", "not a whole number"},
        {"15625-16200, 49.5-65, 2, 4.7, 8, 0.064, 0.192, 1.024, 0, 0, 192, 288, 448, 576.5", "not a whole number"},
        {"15625-16200, 49.5-65, 2, 4.7, 8, 0.064, 0.192, 1.024, 0, 0, 288, 192, 448, 576", "ends before it begins"},
    };
    for (const auto& [text, why] : table) {
        std::string error;
        EXPECT_FALSE(parse_range(text, error)) << text;
        // The message quotes the refused text in full before the reason, so a user who gave
        // several ranges can tell which one was meant.
        EXPECT_THAT(error, testing::StartsWith("Invalid range " + text + ": ")) << text;
        EXPECT_THAT(error, testing::HasSubstr(why)) << text;
    }
}

TEST(ParseRange, TakesWhatIsAtItsEdges)
{
    // Limits that are equal are still ranges: one line rate, one frame rate, one height. Porches
    // may be 0, unlike syncs, and a line count may go up to 4294967295, the largest that 32 bits
    // hold.
    const std::string table[] = {
        "24960-24960, 50-50, 0, 4, 0, 0, 0.2, 0, 0, 0, 288, 288, 0, 0",
        "15625-16200, 49.5-65, 2, 4.7, 8, 0.064, 0.192, 1.024, 0, 0, 0, 4294967295, 4294967295, 4294967295",
    };
    for (const std::string& text : table) {
        std::string error;
        EXPECT_TRUE(parse_range(text, error)) << error;
    }
}

TEST(RangePresets, EveryPublishedRangeReads)
{
    for (const RangePreset& preset : range_presets()) {
        for (std::string_view text : preset.ranges) {
            std::string error;
            EXPECT_TRUE(parse_range(std::string(text), error)) << preset.name << ": " << error;
        }
        // Equal counts show that preset_ranges() hands back a range for each text and drops none
        // on the way.
        EXPECT_EQ(preset_ranges(preset).size(), preset.ranges.size()) << preset.name;
    }
}

MonitorRange range_of(const std::string& text)
{
    std::string error;
    const auto range = parse_range(text, error);
    EXPECT_TRUE(range) << error;
    return *range;
}

TEST(FitFrame, TheFewestLinesWhoseBlankingLastsTheRangesAtTheRefresh)
{
    const MonitorRange r = range_of(arcade_15);
    // 240 lines and 1.28 ms of blanking at 60 Hz: 260 lines, but 60 * 260
    // is below 15625 Hz, so 261; the porches and the sync to the nearest line.
    const auto at_60 = fit_frame(r, r.bounds, 240, FrameScan::progressive, 60);
    ASSERT_TRUE(at_60.fit);
    EXPECT_EQ(at_60.fit->vertical.total, 261u);
    EXPECT_DOUBLE_EQ(at_60.fit->line_rate, 60 * 261);
    EXPECT_DOUBLE_EQ(at_60.fit->refresh, 60);
    EXPECT_EQ(at_60.fit->vertical.sync_start, 241u);  // 0.064 ms is one line
    EXPECT_EQ(at_60.fit->vertical.sync_end, 244u);    // 0.192 ms three

    // Few lines: the frame grows to the lowest line rate, the lines beyond
    // the blanking shared by the two porches.
    const auto short_frame = fit_frame(r, r.bounds, 200, FrameScan::progressive, 60);
    ASSERT_TRUE(short_frame.fit);
    const AxisTiming& v = short_frame.fit->vertical;
    EXPECT_EQ(v.total, 261u);
    const double per_ms = 261 * 60 / 1000.0;
    const double front_margin = (v.sync_start - 200) - r.v_front * per_ms;
    const double back_margin = (v.total - v.sync_end) - r.v_back * per_ms;
    EXPECT_NEAR(front_margin, back_margin, 1.5);
    EXPECT_GT(front_margin, 15);

    // The blanking follows the rate shown: 1.28 ms, to the nearest line, at
    // 50 Hz as at 100 Hz, where a line rate bound does not add lines.
    const MonitorRange wide =
        range_of("5000-40000, 40-100, 2.000, 4.700, 8.000, 0.064, 0.192, 1.024, 0, 0, 192, 288, 0, 0");
    for (double refresh : {50.0, 100.0}) {
        const auto fit = fit_frame(wide, wide.bounds, 240, FrameScan::progressive, refresh);
        ASSERT_TRUE(fit.fit) << refresh;
        const double line_ms = 1000 / (fit.fit->vertical.total * refresh);
        EXPECT_NEAR((fit.fit->vertical.total - 240) * line_ms, 1.28, line_ms / 2) << refresh;
    }

    // Interlaced: an odd total, the field rate asked for.
    const auto interlaced = fit_frame(r, r.bounds, 480, FrameScan::interlaced, 60);
    ASSERT_TRUE(interlaced.fit);
    EXPECT_EQ(interlaced.fit->vertical.total % 2, 1u);
    EXPECT_DOUBLE_EQ(interlaced.fit->line_rate, 60 * interlaced.fit->vertical.total / 2.0);

    // Doublescan: the lines listed once, drawn at twice the line rate.
    const MonitorRange r31 =
        range_of("31400-31500, 49.50-65.00, 0.940, 3.770, 1.890, 0.349, 0.064, 1.017, 0, 0, 400, 512, 0, 0");
    const auto doubled = fit_frame(r31, r31.bounds, 240, FrameScan::doublescan, 60);
    ASSERT_TRUE(doubled.fit);
    EXPECT_DOUBLE_EQ(doubled.fit->line_rate, 2 * 60 * doubled.fit->vertical.total);
}

TEST(FitFrame, TheRefreshIsMetWithin100PpmOrNot)
{
    const MonitorRange r = range_of(arcade_15);
    // 288 lines at 60 Hz need at least 310 lines (0.9 times 1.28 ms of
    // blanking), 18.6 kHz; the fastest the range shows them at is 16200 /
    // 307, 19 lines of blanking.
    const auto too_fast = fit_frame(r, r.bounds, 288, FrameScan::progressive, 60);
    EXPECT_FALSE(too_fast.fit);
    EXPECT_EQ(too_fast.failure, FrameFailure::line_rate_too_high);
    EXPECT_DOUBLE_EQ(too_fast.needed_line_rate, 60 * 310);
    EXPECT_DOUBLE_EQ(nearest_refresh(r, r.bounds, 288, FrameScan::progressive, 60), 16200.0 / 307);

    const double nearest = 16200.0 / 307;
    EXPECT_TRUE(fit_frame(r, r.bounds, 288, FrameScan::progressive, nearest * (1 + 90e-6)).fit);
    EXPECT_FALSE(fit_frame(r, r.bounds, 288, FrameScan::progressive, nearest * (1 + 110e-6)).fit);

    // A single line rate: 24960 / T Hz only. 60 Hz is 416 lines; 59.94 Hz
    // falls between two totals, 0.1 % from 60.
    const MonitorRange fixed =
        range_of("24960-24960, 49.50-65.00, 0.800, 4.000, 3.200, 0.080, 0.200, 1.000, 0, 0, 384, 400, 768, 800");
    const auto at_60 = fit_frame(fixed, fixed.bounds, 384, FrameScan::progressive, 60);
    ASSERT_TRUE(at_60.fit);
    EXPECT_EQ(at_60.fit->vertical.total, 416u);
    const auto between = fit_frame(fixed, fixed.bounds, 384, FrameScan::progressive, 59.94);
    EXPECT_FALSE(between.fit);
    EXPECT_EQ(between.failure, FrameFailure::no_whole_frame);
    EXPECT_DOUBLE_EQ(nearest_refresh(fixed, fixed.bounds, 384, FrameScan::progressive, 59.94), 60);

    // A frame rate within the bounds' tolerance of v_min is shown as asked.
    ScanBounds tolerant = r.bounds;
    tolerant.frame_rate_tolerance = 0.002;
    const auto low = fit_frame(r, tolerant, 240, FrameScan::progressive, 49.48);
    ASSERT_TRUE(low.fit);
    EXPECT_DOUBLE_EQ(low.fit->refresh, 49.48);
    EXPECT_EQ(fit_frame(r, r.bounds, 240, FrameScan::progressive, 49.48).failure, FrameFailure::refresh_outside);
}

TEST(FitLine, PorchesPixelByPixelWithinTheirWindows)
{
    const MonitorRange r = range_of(arcade_15);
    for (std::uint32_t width : {256u, 292u, 320u, 384u, 768u, 1280u}) {
        const auto line = fit_line(r, width, 15660);
        ASSERT_TRUE(line) << width;
        EXPECT_EQ(line->display, width);
        const double per_us = line->total * 15660 / 1e6;
        const std::pair<double, double> parts[] = {{line->sync_start - width, r.h_front},
                                                   {line->sync_end - line->sync_start, r.h_sync},
                                                   {line->total - line->sync_end, r.h_back}};
        for (const auto& [pixels, us] : parts) {
            EXPECT_GE(pixels / per_us, 0.9 * us) << width;
            EXPECT_LE(pixels / per_us, 1.2 * us) << width;
        }
    }
    // A few pixels cannot make a 0.33 us front porch of a 32 us line last
    // 0.9-1.2 times as long.
    const MonitorRange r31 =
        range_of("31000-32000, 50-65, 0.330, 3.580, 1.750, 0.316, 0.063, 1.137, 0, 0, 480, 512, 0, 0");
    EXPECT_FALSE(fit_line(r31, 16, 31000));
    EXPECT_TRUE(fit_line(r31, 640, 31000));
}

TEST(ChooseRangeScan, ProgressiveBeatsRepeatedLinesBeatsInterlaced)
{
    const std::vector<MonitorRange> tri_sync = {
        range_of(arcade_15),
        range_of("31400-31500, 49.50-65.00, 0.940, 3.770, 1.890, 0.349, 0.064, 1.017, 0, 0, 400, 512, 0, 0")};
    const auto choose = [&](std::uint32_t height, double refresh, bool interlaced = false) {
        return choose_range_scan(tri_sync, RangePicture{320, height, refresh, true, interlaced});
    };
    // 480 lines: progressive at 31 kHz rather than interlaced at 15 kHz.
    const RangeChoice vga = choose(480, 60);
    ASSERT_TRUE(vga.mode);
    EXPECT_EQ(vga.how.range, 1u);
    EXPECT_FALSE(vga.mode->interlace);
    // Asked interlaced, it is.
    const RangeChoice asked = choose(480, 60, true);
    ASSERT_TRUE(asked.mode);
    EXPECT_EQ(asked.how.range, 0u);
    EXPECT_TRUE(asked.mode->interlace);
    // 224 lines: progressive at 15 kHz, the first range.
    EXPECT_EQ(choose(224, 60).how.line_repeat, 1u);
    // 150 lines: below both windows; doubled (300) fits neither, tripled
    // (450) the 31 kHz one, in the values.
    const RangeChoice tripled = choose(150, 60);
    ASSERT_TRUE(tripled.mode);
    EXPECT_EQ(tripled.how.range, 1u);
    EXPECT_EQ(tripled.mode->line_repeat, 3u);
    EXPECT_EQ(tripled.mode->timing.v_display, 450u);
    // 100 lines: doubled into the 15 kHz window as doublescan.
    const RangeChoice doubled = choose(100, 60);
    ASSERT_TRUE(doubled.mode);
    EXPECT_EQ(doubled.how.range, 0u);
    EXPECT_EQ(doubled.how.scan, FrameScan::doublescan);
    EXPECT_EQ(doubled.mode->timing.v_display, 100u);
    // 300 lines: no window; nothing was tried.
    const RangeChoice none = choose(300, 60);
    EXPECT_FALSE(none.mode);
    EXPECT_FALSE(none.refused);
    // 288 lines at 60 Hz: only the 15 kHz range takes them, and it is too slow.
    const RangeChoice slow = choose(288, 60);
    EXPECT_FALSE(slow.mode);
    ASSERT_TRUE(slow.refused);
    EXPECT_EQ(slow.refused->frame.failure, FrameFailure::line_rate_too_high);
    // Without an asked refresh, the refresh nearest 60 Hz it allows.
    const RangeChoice any = choose_range_scan(tri_sync, RangePicture{320, 288, 60, false, false});
    ASSERT_TRUE(any.mode);
    EXPECT_NEAR(frame_rate(any.mode->timing), 16200.0 / 307, 1e-9);
}

TEST(ChooseRangeScan, ARefreshOutsideTheFrameRatesRunsAtItsSmallestMultiple)
{
    const std::vector<MonitorRange> pc_120 = {
        range_of("31400-31600, 100-130, 0.671, 2.683, 3.353, 0.034, 0.101, 0.436, 0, 0, 200, 256, 0, 0")};
    const RangeChoice at_30 = choose_range_scan(pc_120, RangePicture{320, 240, 30, true, false});
    ASSERT_TRUE(at_30.mode);
    EXPECT_EQ(at_30.mode->frame_repeat, 4u);  // 120 Hz: 60 and 90 are below 100
    EXPECT_NEAR(frame_rate(at_30.mode->timing), 120, 120 * 100e-6);
    const RangeChoice at_70 = choose_range_scan(pc_120, RangePicture{320, 240, 70, true, false});
    EXPECT_FALSE(at_70.mode);  // 140 Hz is past 130
    ASSERT_TRUE(at_70.refused);
    EXPECT_EQ(at_70.refused->frame.failure, FrameFailure::refresh_outside);
    EXPECT_DOUBLE_EQ(at_70.nearest_refresh, 100);
}

// Every line a run prints, in the Modeline syntax: its rates, its lines and
// whether it is interlaced, as the line itself says.
struct Printed {
    std::string name;
    // Read from the comment at the end of the printed line, not worked out from its timings.
    double h_rate, v_rate;
    // The visible lines as the Modeline numbers give them, before doublescan repeats each one.
    std::uint32_t lines;
    bool interlaced, doublescan;
};

// Takes in the whole output of a run and passes over whatever does not begin with "Modeline ", so
// other output lines do no harm.
std::vector<Printed> modelines(const std::string& text)
{
    std::vector<Printed> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Modeline ", 0) != 0)
            continue;
        // The first quote followed by a space is the one that closes the name; the pixel clock
        // starts two characters further on.
        std::istringstream fields(line.substr(line.find("\" ") + 2));
        double clock;
        std::uint32_t t[8];
        fields >> clock;
        for (auto& v : t)
            fields >> v;
        // The prefix up to and including the opening quote is 10 characters, so the name starts at
        // index 10. Of the eight timings the first four are horizontal, which makes t[4] the
        // visible height. Both rates start at 0, which no readable range includes, so numbers that
        // fail to scan cannot pass for a mode inside the ranges.
        Printed p{line.substr(10, line.find('"', 10) - 10), 0, 0, t[4], line.find(" Interlace") != std::string::npos,
                  line.find(" DoubleScan") != std::string::npos};
        std::sscanf(line.c_str() + line.find("# H "), "# H %lf [Hz], V %lf [Hz]", &p.h_rate, &p.v_rate);
        lines.push_back(p);
    }
    return lines;
}

// One range has to take the line rate, the frame rate and the height together. A line rate from
// one range with a height from another would be a mode the monitor has no setting for.
bool inside_a_range(const Printed& p, const std::vector<MonitorRange>& ranges)
{
    for (const MonitorRange& r : ranges) {
        const ScanBounds& b = r.bounds;
        // The comment rounds to 6 digits.
        const double slack = 1e-5;
        // Six digits are off by at most 5 parts in a million, which the slack covers. A
        // doublescanned mode counts with twice its lines, since that is what the monitor draws:
        // 240 are held against the window as 480.
        if (p.h_rate >= b.h_min * (1 - slack) && p.h_rate <= b.h_max * (1 + slack) && p.v_rate >= b.v_min * (1 - slack) &&
            p.v_rate <= b.v_max * (1 + slack) && lines_within(b, p.lines * (p.doublescan ? 2 : 1), p.interlaced))
            return true;
    }
    return false;
}

TEST(RangeMonitors, NoPrintedModeLeavesTheRangesAndEveryRefusalIsNamed)
{
    const std::vector<std::string> sizes = {"256x224", "320x240", "384x224", "384x288", "512x384", "640x480",
                                            "720x576", "800x600", "1024x768", "1280x1024"};
    const std::vector<std::string> refreshes = {"", "@50", "@60", "@59.63", "@120", "@30"};
    for (const RangePreset& preset : range_presets()) {
        const std::vector<MonitorRange> ranges = preset_ranges(preset);
        for (const std::string& refresh : refreshes) {
            std::vector<std::string> args{"tunevid", "/" + std::string(preset.name), "/modeline"};
            for (const std::string& size : sizes)
                args.push_back(size + refresh);
            std::ostringstream out, err;
            const int status = tunevid_main(args, out, err);
            const std::string what = std::string(preset.name) + " " + refresh;
            std::size_t refused = 0;
            for (const std::string& size : sizes) {
                const bool named = err.str().find("No mode for " + size + refresh + ": ") != std::string::npos;
                // A refresh outside a range's frame rates is shown at a multiple: "_60x2".
                const std::string name = "_" + size + (refresh.empty() ? "" : "_" + refresh.substr(1));
                const bool shown = out.str().find(name + "\"") != std::string::npos ||
                                   out.str().find(name + (refresh.empty() ? "_60x" : "x")) != std::string::npos;
                EXPECT_NE(named, shown) << what << " " << size << "\n" << out.str() << err.str();
                refused += named;
            }
            EXPECT_EQ(status, refused ? 1 : 0) << what;
            for (const Printed& p : modelines(out.str()))
                EXPECT_TRUE(inside_a_range(p, ranges)) << what << ": " << p.name << " at " << p.h_rate << " Hz, "
                                                       << p.v_rate << " Hz";
        }
    }
}

TEST(RangeMonitors, AReportPrintsNothingOutsideTheRanges)
{
    for (const RangePreset& preset : range_presets()) {
        std::ostringstream out, err;
        EXPECT_EQ(tunevid_main({"tunevid", "/" + std::string(preset.name), "/modeline"}, out, err), 0);
        const auto printed = modelines(out.str());
        // Without this the loop below would pass on a report that printed no mode.
        EXPECT_FALSE(printed.empty()) << preset.name;
        for (const Printed& p : printed)
            EXPECT_TRUE(inside_a_range(p, preset_ranges(preset))) << preset.name << ": " << p.name;
    }
}

TEST(HardLimits, HmaxBoundsTheDoubledVariants)
{
    // Without /hmax the policy doubles the line rate of a slow 60 Hz frame;
    // with it, nothing leaves 15.5-16 kHz and the size is named.
    std::ostringstream out, err;
    EXPECT_EQ(tunevid_main({"tunevid", "/atari_standard", "/c", "/v", "60", "/hmin", "15.5", "/modeline", "384x224"},
                           out, err),
              0);
    // 60 Hz with 244 lines is 14640 Hz, below the 15.5 kHz of /hmin; doubled it is 29280 Hz.
    EXPECT_THAT(out.str(), testing::HasSubstr("# H 29280 [Hz]"));

    std::ostringstream hard_out, hard_err;
    EXPECT_EQ(tunevid_main({"tunevid", "/atari_standard", "/c", "/v", "60", "/hmin", "15.5", "/hmax", "16",
                            "/modeline", "384x224"},
                           hard_out, hard_err),
              1);
    // 14.64 kHz is under the lower limit and 29.28 kHz over the upper one, so nothing is left to
    // print. The refusal names the rate before doubling.
    EXPECT_EQ(hard_out.str(), "");
    EXPECT_THAT(hard_err.str(), testing::StartsWith("No mode for 384x224: line rate 14.64 kHz"));

    // A doubling that stays inside still happens: 120 Hz halved by doublescan.
    std::ostringstream kept, kept_err;
    EXPECT_EQ(tunevid_main({"tunevid", "/vga", "/hmax", "32", "/modeline", "320x240"}, kept, kept_err), 0);
    // 31469 Hz is within the 32 kHz limit. Over 262 lines it would give 120.1 Hz; drawing each
    // line twice makes 524 lines and 60.0553 Hz.
    EXPECT_THAT(kept.str(), testing::HasSubstr("DoubleScan # H 31469 [Hz], V 60.0553 [Hz]"));
}

}  // namespace
