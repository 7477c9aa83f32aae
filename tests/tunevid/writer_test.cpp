// The scan policies as functions, and the writer's naming, numbering and
// driver syntax over the lines they return.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "output/mode_writer.h"
#include "timing/mode_request.h"
#include "timing/vbe_scan_policy.h"
#include "timing/vga_scan_policy.h"

namespace {

// A run's writer in the numbered syntax (or another), and the lines the
// policies make of a solved mode, written to it.
struct Printed {
    // Declared before the writer, which is constructed on this stream. It serves as both output
    // and error, so an unexpected message would show up in the compared text.
    std::ostringstream text;
    ModeWriter writer;
    // Read afresh at each call, so a test may change a limit between two modes of the same run.
    ScanLimits limits;
    SyncRule sync;

    explicit Printed(bool sync_vga = true, const LineSyntax& syntax = numbered_syntax())
        : writer(text, text, syntax), sync(sync_vga ? SyncRule::vga : SyncRule::negative)
    {
    }
    // One mode may give several lines, and each is named and numbered separately by the writer.
    void vbe(const std::string& prefix, const ModeTiming& timing, std::uint32_t given, bool interlace = false)
    {
        for (const ScanLine& line : vbe_scan_lines(SolvedMode{timing, given, interlace}, limits, sync))
            writer.write(KIND_VBE, prefix, line);
    }
    // Gives one line or none. The mode is handed over as progressive every time; the interlaced
    // case is tested on vga_scan_line directly.
    void vga(WriterKind kind, const std::string& prefix, const ModeTiming& timing, std::uint32_t given = 0)
    {
        if (const auto line = vga_scan_line(SolvedMode{timing, given, false}, limits, sync))
            writer.write(kind, prefix, *line);
    }
    // Empties the text but not the writer's memory: names already used stay used, and numbering
    // goes on from the last line.
    std::string take()
    {
        std::string s = text.str();
        text.str("");
        return s;
    }
};

// The frame rates, clock / (horizontal total * vertical total), decide what the policies do with
// these modes: about 59.94 Hz here, 140.49 for vga_200, 70.09 for text_720, 25 for pal_768 and 60
// for slow_240.
const ModeTiming vga{25175000, 640, 656, 752, 800, 480, 490, 492, 525};
const ModeTiming vga_200{12587500, 320, 328, 376, 400, 200, 206, 207, 224};
const ModeTiming text_720{28322000, 720, 738, 846, 900, 400, 412, 414, 449};
const ModeTiming pal_768{14000000, 768, 800, 864, 896, 576, 581, 586, 625};
const ModeTiming slow_240{6288000, 320, 336, 384, 400, 240, 245, 247, 262};

TEST(ModeWriter, NumberedAndInternalLines)
{
    Printed numbered(false);
    numbered.vbe("test", vga, 0);
    EXPECT_EQ(numbered.take(), "tunevid1 = test_640x480 vbeline(0 25.175 640 656 752 800 480 490 492 525 -hsync "
                               "-vsync) # H 31468.8 [Hz], V 59.9405 [Hz]\n");

    // The internal syntax has no number, puts each line in quotes with a comma after it and turns
    // the rates into a C comment, so the lines can stand in an array of strings. The VGA line is
    // not a repeat of the first, as its name has _vga_ in it.
    Printed internal(false, internal_syntax());
    internal.vbe("test", vga, 0);
    internal.vbe("other", vga, 0);
    internal.vga(KIND_VGA_GRAPHICS, "test", vga);
    EXPECT_EQ(internal.take(), "\"test_640x480 vbeline(0 25.175 640 656 752 800 480 490 492 525 -hsync -vsync)\", "
                               "/* H 31468.8 [Hz], V 59.9405 [Hz] */\n"
                               "\"other_640x480 vbeline(0 25.175 640 656 752 800 480 490 492 525 -hsync -vsync)\", "
                               "/* H 31468.8 [Hz], V 59.9405 [Hz] */\n"
                               "\"test_vga_640x480 vgaline(13 25.175 640 656 752 800 480 490 492 525 -hsync -vsync)\", "
                               "/* H 31468.8 [Hz], V 59.9405 [Hz] */\n");
}

// The name alone decides what is a repeat: the second mode has another clock, yet is dropped. It
// uses up no number either, so the next mode is tunevid2.
TEST(ModeWriter, RepeatedNamesAreLeftOutAndNumbersStayConsecutive)
{
    Printed w;
    w.vbe("test", vga, 0);
    ModeTiming other = vga;
    other.pixel_clock = 26000000;
    w.vbe("test", other, 0);  // same name
    w.vbe("next", vga, 0);
    const std::string s = w.take();
    EXPECT_THAT(s, testing::HasSubstr("tunevid1 = test_640x480"));
    EXPECT_THAT(s, testing::HasSubstr("tunevid2 = next_640x480"));
    EXPECT_THAT(s, testing::Not(testing::HasSubstr("26")));
    EXPECT_THAT(s, testing::Not(testing::HasSubstr("tunevid3")));
}

TEST(SyncPolarity, ByDisplayedLines)
{
    // The rows sit on both sides of each boundary: up to 350 lines gives + and -, 351 to 440 gives
    // - and +, and anything above gives two negatives.
    const std::tuple<std::uint32_t, bool, bool> table[] = {
        {0, true, false},    {350, true, false}, {351, false, true},
        {440, false, true},  {441, false, false}, {4294967295u, false, false}};
    for (const auto& [lines, h, v] : table) {
        const SyncPolarity vga_rule = sync_polarity(SyncRule::vga, lines);
        EXPECT_EQ(vga_rule.hsync_positive, h) << lines;
        EXPECT_EQ(vga_rule.vsync_positive, v) << lines;
        const SyncPolarity negative = sync_polarity(SyncRule::negative, lines);
        EXPECT_FALSE(negative.hsync_positive || negative.vsync_positive) << lines;
    }
}

TEST(ModeWriter, NumbersInGeneralNotationWhateverTheStreamWasSetTo)
{
    Printed w(false);
    // The flags are set on the very stream the writer prints to, so they would leak into its
    // numbers if it did not choose its own notation.
    w.text << std::fixed;
    w.vbe("a", vga, 0);
    w.text << std::scientific;
    // Totals of 1 make the line and frame rates equal to the clock, 3000000 Hz, which needs an
    // exponent in general notation at six digits. The given clock and frame rate keep the policy
    // from changing the mode.
    w.vbe("b", ModeTiming{3000000, 1, 2, 3, 1, 1, 2, 3, 1}, GIVEN_PIXEL | GIVEN_VERT);
    EXPECT_EQ(w.take(), "tunevid1 = a_640x480 vbeline(0 25.175 640 656 752 800 480 490 492 525 -hsync -vsync) # "
                        "H 31468.8 [Hz], V 59.9405 [Hz]\n"
                        "tunevid2 = b_1x1 vbeline(0 3 1 2 3 1 1 2 3 1 -hsync -vsync) # H 3e+06 [Hz], V 3e+06 [Hz]\n");
}

// The VBE scan policy, with the writer's defaults unless a case says else.
struct PolicyCase {
    const char* what;
    ModeTiming timing;
    std::uint32_t given;
    bool interlace;
    // Both in Hz. They are the only limits a case sets; the vertical ones keep their defaults.
    double pixel_clock_min, horz_clock_min;
    // The whole expected output, so an extra or missing line fails the case too.
    std::string lines;
};

class VbePolicy : public testing::TestWithParam<PolicyCase> {};

TEST_P(VbePolicy, PrintsTheLinesItDecides)
{
    const PolicyCase c = GetParam();
    Printed w;
    w.limits.pixel_clock_min = c.pixel_clock_min;
    w.limits.horz_clock_min = c.horz_clock_min;
    w.vbe("test", c.timing, c.given, c.interlace);
    EXPECT_EQ(w.take(), c.lines) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, VbePolicy,
    testing::Values(
        PolicyCase{"standard mode", vga, 0, false, 3e6, 0,
                   "tunevid1 = test_640x480 vbeline(0 25.175 640 656 752 800 480 490 492 525 -hsync -vsync) # H "
                   "31468.8 [Hz], V 59.9405 [Hz]\n"},
        PolicyCase{"doublescan by frame rate", vga_200, GIVEN_PIXEL, false, 3e6, 0,
                   "tunevid1 = test_320x200 vbeline(0 12.5875 320 328 376 400 200 206 207 224 -hsync +vsync "
                   "doublescan) # H 31468.8 [Hz], V 70.2427 [Hz]\n"},
        PolicyCase{"interlace by frame rate", pal_768, 0, false, 3e6, 0,
                   "tunevid1 = test_768x576 vbeline(0 14 768 800 864 896 576 581 586 625 -hsync -vsync "
                   "interlaced) # H 15625 [Hz], V 50 [Hz]\n"},
        PolicyCase{"all three lines", slow_240, GIVEN_VERT, false, 30000000.0, 40000.0,
                   "tunevid1 = test_320x240 vbeline(0 12.576 320 336 384 400 240 245 247 262 -hsync -vsync "
                   "doublescan) # H 31440 [Hz], V 60 [Hz]\n"
                   "tunevid2 = test_320x480 vbeline(0 25.152 320 336 384 400 480 490 494 524 -hsync -vsync "
                   "doublescan) # H 62880 [Hz], V 60 [Hz]\n"
                   "tunevid3 = test_640x480 vbeline(0 50.304 640 672 768 800 480 490 494 524 -hsync -vsync "
                   "doublescan) # H 62880 [Hz], V 60 [Hz]\n"},
        PolicyCase{"a handed interlaced frame ignores every limit", slow_240, 0, true, 30000000.0, 40000.0,
                   "tunevid1 = test_320x240 vbeline(0 6.288 320 336 384 400 240 245 247 262 +hsync -vsync "
                   "interlaced) # H 15720 [Hz], V 120 [Hz]\n"},
        PolicyCase{"the fixed frame clock blocks interlace but not the doubled clock", pal_768, GIVEN_VERT, false,
                   20000000.0, 0,
                   "tunevid1 = test_768x576 vbeline(0 28 768 800 864 896 576 581 586 625 -hsync -vsync "
                   "doublescan) # H 31250 [Hz], V 25 [Hz]\n"},
        PolicyCase{"a fixed line clock blocks steps 3 and 6; step 7 still doubles the pixels", slow_240,
                   GIVEN_HORZ | GIVEN_VERT, false, 30000000.0, 40000.0,
                   "tunevid1 = test_320x240 vbeline(0 6.288 320 336 384 400 240 245 247 262 +hsync -vsync) # H "
                   "15720 [Hz], V 60 [Hz]\n"
                   "tunevid2 = test_640x240 vbeline(0 12.576 640 672 768 800 240 245 247 262 +hsync -vsync) # H "
                   "15720 [Hz], V 60 [Hz]\n"},
        PolicyCase{"a fixed pixel clock blocks every doubling", slow_240, GIVEN_PIXEL | GIVEN_VERT, false,
                   30000000.0, 40000.0,
                   "tunevid1 = test_320x240 vbeline(0 6.288 320 336 384 400 240 245 247 262 +hsync -vsync) # H "
                   "15720 [Hz], V 60 [Hz]\n"},
        PolicyCase{"a doubled line rate exactly at the minimum keeps the vertical values", slow_240, GIVEN_VERT, false,
                   30000000.0, 31440.0,
                   "tunevid1 = test_320x240 vbeline(0 12.576 320 336 384 400 240 245 247 262 -hsync -vsync "
                   "doublescan) # H 31440 [Hz], V 60 [Hz]\n"
                   "tunevid2 = test_640x240 vbeline(0 25.152 640 672 768 800 240 245 247 262 -hsync -vsync "
                   "doublescan) # H 31440 [Hz], V 60 [Hz]\n"},
        PolicyCase{"clock and line rate exactly at their minimums", vga, 0, false, 25175000.0, 31468.75,
                   "tunevid1 = test_640x480 vbeline(0 25.175 640 656 752 800 480 490 492 525 -hsync -vsync) # H "
                   "31468.8 [Hz], V 59.9405 [Hz]\n"}));

TEST(VbePolicy, FrameRatesAtTheLimitsAreLeftAlone)
{
    // 25175000 / (800 * 525) = 59.9405 Hz, both limits set to exactly that.
    const double frame = 25175000.0 / (800.0 * 525.0);
    ScanLimits limits;
    limits.vert_clock_min = frame;
    const auto low = vbe_scan_lines(SolvedMode{vga, 0, false}, limits, SyncRule::vga);
    // The minimum goes back below the frame rate before the maximum is tried, so each comparison
    // is tested alone. A rate equal to a limit must count as within it.
    limits.vert_clock_min = 43;
    limits.vert_clock_max = frame;
    const auto high = vbe_scan_lines(SolvedMode{vga, 0, false}, limits, SyncRule::vga);
    for (const auto& lines : {low, high}) {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_FALSE(lines[0].interlaced || lines[0].doublescan);
        EXPECT_EQ(lines[0].timing.pixel_clock, vga.pixel_clock);
    }
}

TEST(VbePolicy, AlternativesAreStillTriedWhenTheFirstNameWasPrinted)
{
    Printed w;
    w.limits.pixel_clock_min = 30000000.0;
    w.limits.horz_clock_min = 40000.0;
    // These two only occupy the names test_320x240 and test_640x480, and the numbers 1 and 2.
    // Their clock and frame rate are given, so neither produces alternatives of its own.
    w.vbe("test", ModeTiming{1, 320, 1, 1, 1, 240, 1, 1, 1}, GIVEN_PIXEL | GIVEN_VERT);
    w.vbe("test", ModeTiming{1, 640, 1, 1, 1, 480, 1, 1, 1}, GIVEN_PIXEL | GIVEN_VERT);
    w.take();
    // The policy knows nothing of names and returns all three lines. The writer then drops the
    // first and third as repeats, which leaves the middle one as tunevid3.
    w.vbe("test", slow_240, GIVEN_VERT);
    EXPECT_EQ(w.take(), "tunevid3 = test_320x480 vbeline(0 25.152 320 336 384 400 480 490 494 524 -hsync -vsync "
                        "doublescan) # H 62880 [Hz], V 60 [Hz]\n");
}

TEST(VbePolicy, LinesThatCannotBeCountedOrRatedAreLeftOutUnnamed)
{
    Printed w;
    // A horizontal total of 0 leaves no line rate to compute, and the infinite clock below gives
    // no finite one. Neither may take a name or a number: the valid mode of the same name still
    // becomes tunevid1.
    w.vbe("test", ModeTiming{25175000, 640, 656, 752, 0, 480, 490, 492, 525}, 0);
    w.vbe("test", ModeTiming{std::numeric_limits<double>::infinity(), 640, 656, 752, 800, 480, 490, 492, 525}, 0);
    EXPECT_EQ(w.take(), "");
    w.vbe("test", vga, 0);
    EXPECT_THAT(w.take(), testing::StartsWith("tunevid1 = test_640x480"));

    // Doubling the vertical values of a huge frame would overflow: neither
    // that line nor the wider one after it is made.
    ScanLimits limits;
    limits.pixel_clock_min = 30000000.0;
    limits.horz_clock_min = 40000.0;
    // The clock and line rate are both under their minimums, so all three lines would be due.
    // Twice 3000000000 is 6000000000, past the 4294967295 that 32 bits hold, so only the first
    // line, which leaves the vertical values alone, remains.
    const auto huge =
        vbe_scan_lines(SolvedMode{ModeTiming{6288000, 320, 336, 384, 400, 240, 245, 247, 3000000000u}, GIVEN_VERT, false},
                       limits, SyncRule::vga);
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_TRUE(huge[0].doublescan);
}

TEST(VgaLines, ExamplesInSequence)
{
    // The number after the parenthesis is 3 for 80-column text, 1 for 40 columns and 13 for
    // graphics. Text names carry the cell size over 25 rows: 720 / 80 by 400 / 25 is 9x16. Text
    // and graphics share one numbering.
    Printed w;
    w.vga(KIND_VGA_TEXT, "test", text_720);
    w.vga(KIND_VGA_TEXT, "test", vga_200);
    w.vga(KIND_VGA_GRAPHICS, "test", vga_200);
    EXPECT_EQ(w.take(),
              "tunevid1 = test_vga_text80_9x16 vgaline(3 28.322 720 738 846 900 400 412 414 449 -hsync +vsync) # H "
              "31468.9 [Hz], V 70.0866 [Hz]\n"
              "tunevid2 = test_vga_text40_8x8 vgaline(1 12.5875 320 328 376 400 200 206 207 224 -hsync +vsync "
              "doublescan) # H 31468.8 [Hz], V 70.2427 [Hz]\n"
              "tunevid3 = test_vga_320x200 vgaline(13 12.5875 320 328 376 400 200 206 207 224 -hsync +vsync "
              "doublescan) # H 31468.8 [Hz], V 70.2427 [Hz]\n");

    Printed internal(true, internal_syntax());
    internal.vga(KIND_VGA_TEXT, "test", text_720);
    EXPECT_EQ(internal.take(), "\"test_vga_text80_9x16 vgaline(3 28.322 720 738 846 900 400 412 414 449 -hsync "
                               "+vsync)\", /* H 31468.9 [Hz], V 70.0866 [Hz] */\n");
}

TEST(VgaLines, ColumnsAndTruncatedCells)
{
    struct Cell {
        std::uint32_t width, height;
        const char* name;
    };
    // Widths under 640 count as 40 columns, and cell sizes are cut, not rounded: 639 / 40 is
    // 15.975 and gives 15, 480 / 25 is 19.2 and gives 19.
    const Cell cells[] = {{639, 400, "t_vga_text40_15x16 vgaline(1 "},
                          {640, 400, "t_vga_text80_8x16 vgaline(3 "},
                          {700, 350, "t_vga_text80_8x14 vgaline(3 "},
                          {720, 480, "t_vga_text80_9x19 vgaline(3 "}};
    for (const Cell& c : cells) {
        Printed w;
        w.vga(KIND_VGA_TEXT, "t", ModeTiming{28322000, c.width, 738, 846, 900, c.height, 412, 414, 449});
        EXPECT_THAT(w.take(), testing::HasSubstr(c.name)) << c.width << "x" << c.height;
    }
}

TEST(VgaLines, DoublescanFromTheUpperLimitAloneWhateverIsGiven)
{
    Printed w;
    w.limits.vert_clock_min = 1000;    // never consulted here
    w.limits.pixel_clock_min = 1e12;  // nor this
    // A given frame rate does not stop the doublescan here, as it would in the VBE policy: 140.485
    // Hz is halved to 70.2427.
    w.vga(KIND_VGA_GRAPHICS, "a", vga_200, GIVEN_VERT);
    const double frame = 12587500.0 / (400.0 * 224.0);
    // The limit now equals the mode's own rate, which is not above it, so the same timing is
    // scanned once. Its polarities change as well, because 200 displayed lines fall under another
    // rule than 400.
    w.limits.vert_clock_max = frame;
    w.vga(KIND_VGA_GRAPHICS, "b", vga_200);
    // 12587500 / (400 * 131) is about 240.2 Hz, over the limit, so this mode is doublescanned, and
    // its 240 lines count as 480 for the polarities.
    w.vga(KIND_VGA_GRAPHICS, "c", ModeTiming{12587500, 320, 328, 376, 400, 240, 245, 246, 131});
    w.limits.vert_clock_max = 28322000.0 / (900.0 * 449.0);
    w.vga(KIND_VGA_TEXT, "d", text_720);
    EXPECT_EQ(w.take(),
              "tunevid1 = a_vga_320x200 vgaline(13 12.5875 320 328 376 400 200 206 207 224 -hsync +vsync "
              "doublescan) # H 31468.8 [Hz], V 70.2427 [Hz]\n"
              "tunevid2 = b_vga_320x200 vgaline(13 12.5875 320 328 376 400 200 206 207 224 +hsync -vsync) # H "
              "31468.8 [Hz], V 140.485 [Hz]\n"
              "tunevid3 = c_vga_320x240 vgaline(13 12.5875 320 328 376 400 240 245 246 131 -hsync -vsync "
              "doublescan) # H 31468.8 [Hz], V 120.11 [Hz]\n"  // 12587500 / 52400 / 2 = 120.1097
              "tunevid4 = d_vga_text80_9x16 vgaline(3 28.322 720 738 846 900 400 412 414 449 -hsync +vsync) # H "
              "31468.9 [Hz], V 70.0866 [Hz]\n");
}

// All three describe 640x480 with the same prefix. Had any two names been equal, one would have
// been left out and the last line could not be number 3.
TEST(VgaLines, TextAndGraphicsNamesNeverCollide)
{
    Printed w;
    w.vga(KIND_VGA_TEXT, "test", vga);
    w.vga(KIND_VGA_GRAPHICS, "test", vga);
    w.vbe("test", vga, 0);
    EXPECT_THAT(w.take(), testing::HasSubstr("tunevid3 = test_640x480"));
}

TEST(VgaLines, AnInterlacedModeHasNone)
{
    // Only the interlace flag differs between the two calls, so it alone is what makes the result
    // empty.
    EXPECT_FALSE(vga_scan_line(SolvedMode{vga, 0, true}, ScanLimits{}, SyncRule::vga));
    const auto progressive = vga_scan_line(SolvedMode{vga, 0, false}, ScanLimits{}, SyncRule::vga);
    ASSERT_TRUE(progressive);
    EXPECT_FALSE(progressive->interlaced || progressive->doublescan);
}

}  // namespace
