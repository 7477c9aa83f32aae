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

// Dereferences the parsed range without a check, so arcade_15 has to stay a readable text.
ScanBounds arcade_15_bounds()
{
    std::string error;
    return parse_range(arcade_15, error)->bounds;
}

// fit_frame() takes the bounds, the share of the frame that is visible, the height, the refresh
// and whether that refresh is binding. Here 267 lines at 60 Hz make 16020 Hz, inside 15625-16200,
// so neither the frame nor the refresh has to give way.
TEST(FitFrame, TheFewestLinesThatHoldTheHeightAtTheRefresh)
{
    const ScanBounds b = arcade_15_bounds();
    const double active = 0.9;  // 240 lines need 267 (0.9 * 266 = 239.4)
    const auto at_60 = fit_frame(b, active, 240, 60, true);
    ASSERT_TRUE(at_60.fit);
    EXPECT_EQ(at_60.fit->frame_total, 267u);
    EXPECT_FALSE(at_60.fit->interlaced);
    EXPECT_DOUBLE_EQ(at_60.fit->line_rate, 60 * 267);
    EXPECT_DOUBLE_EQ(at_60.fit->refresh, 60);

    // Few lines: the frame grows until the line rate reaches the lowest the
    // monitor takes (15625 / 60 = 260.4).
    const auto short_frame = fit_frame(b, active, 200, 60, true);
    ASSERT_TRUE(short_frame.fit);
    // The height alone needs 223 lines (200 / 0.9 = 222.2), but 223 * 60 = 13380 Hz is too slow
    // for the monitor. 261 is the first total that reaches it, with 15660 Hz.
    EXPECT_EQ(short_frame.fit->frame_total, 261u);

    // 480 lines: interlaced, an odd total, the field rate asked for.
    const auto interlaced = fit_frame(b, active, 480, 60, true);
    ASSERT_TRUE(interlaced.fit);
    // 480 is above the progressive limit of 288 and inside the interlaced window of 448-576, so
    // the height itself selects interlacing.
    EXPECT_TRUE(interlaced.fit->interlaced);
    EXPECT_EQ(interlaced.fit->frame_total, 535u);  // 0.9 * 534 = 480.6, odd: 535
    // The 60 Hz count fields, and a field is half the frame, hence the division by 2: 16050 Hz.
    // The odd total gives each field a half line, which is what sets the lines of one field
    // between those of the other.
    EXPECT_DOUBLE_EQ(interlaced.fit->line_rate, 60 * 535 / 2.0);
}

TEST(FitFrame, AnAskedRefreshIsMetWithinTheToleranceOrNotAtAll)
{
    const ScanBounds b = arcade_15_bounds();
    // 288 lines need 320; at 60 Hz that is 19.2 kHz, past 16.2.
    const auto exact = fit_frame(b, 0.9, 288, 60, true);
    EXPECT_FALSE(exact.fit);
    // 288 lines are within the progressive window, so it is the line rate that fails and not the
    // height. The result keeps the two cases apart, and still carries the line rate that was
    // needed and the refresh that could be had.
    EXPECT_FALSE(exact.lines_outside);
    EXPECT_DOUBLE_EQ(exact.needed_line_rate, 60 * 320);
    EXPECT_DOUBLE_EQ(exact.nearest_refresh, 16200.0 / 320);

    // With the last argument false the same request settles for the closest refresh: the line rate
    // stops at its upper limit of 16200 Hz and the 320 lines set the rest, 50.625 Hz.
    const auto nearest = fit_frame(b, 0.9, 288, 60, false);
    ASSERT_TRUE(nearest.fit);
    EXPECT_DOUBLE_EQ(nearest.fit->refresh, 16200.0 / 320);
    EXPECT_DOUBLE_EQ(nearest.fit->line_rate, 16200);

    // Just inside 0.2 %: 16200 / 320 = 50.625, asked 50.7.
    EXPECT_TRUE(fit_frame(b, 0.9, 288, 50.7, true).fit);
    // 50.8 is about 0.34 % away from 50.625, while 50.7 is about 0.15 % away.
    EXPECT_FALSE(fit_frame(b, 0.9, 288, 50.8, true).fit);

    // A fixed line rate: only 24960 / T is possible.
    ScanBounds fixed = b;
    // With equal limits the line rate cannot move, so the refresh follows from the total alone.
    // The height limit is raised to 400 because 384 lines would otherwise be refused before any
    // rate is looked at. The total is left open and the refresh is checked against whichever one
    // was chosen.
    fixed.h_min = fixed.h_max = 24960;
    fixed.progressive_max = 400;
    const auto f = fit_frame(fixed, 0.95, 384, 60, false);
    ASSERT_TRUE(f.fit);
    EXPECT_DOUBLE_EQ(f.fit->line_rate, 24960);
    EXPECT_DOUBLE_EQ(f.fit->refresh, 24960.0 / f.fit->frame_total);
}

TEST(FitFrame, LinesNoWindowTakes)
{
    const ScanBounds b = arcade_15_bounds();
    // One height below the progressive window, one in the gap between 288 and 448, one above the
    // interlaced window. Even with a refresh that may give way, the height is not adjusted to fit.
    for (std::uint32_t lines : {100u, 300u, 600u}) {
        const auto r = fit_frame(b, 0.9, lines, 60, false);
        EXPECT_FALSE(r.fit) << lines;
        EXPECT_TRUE(r.lines_outside) << lines;
    }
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
                // In a mode's name the refresh follows an underscore in place of the @, as in
                // _320x240_59.63. The closing quote is part of the search, so a name that merely
                // begins the same way does not count.
                const bool shown = out.str().find("_" + size + (refresh.empty() ? "" : "_" + refresh.substr(1)) +
                                                  "\"") != std::string::npos;
                // Exactly one of the two must hold: a size that is neither printed nor refused
                // fails here, and so does one that is both.
                EXPECT_NE(named, shown) << what << " " << size << "\n" << out.str() << err.str();
                refused += named;
            }
            // A single refused size makes the status 1, even when other sizes of the same run were
            // printed.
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
