#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "output/mode_writer.h"
#include "timing/mode_request.h"

namespace {

struct Writer {
    std::ostringstream text;
    ModeWriter writer{text};
    Writer(std::int32_t kind = KIND_VBE, bool sync_vga = true)
    {
        writer.kind = kind;
        writer.sync_vga = sync_vga;
    }
    std::string take()
    {
        std::string s = text.str();
        text.str("");
        return s;
    }
};

const ModeTiming vga{25175000, 640, 656, 752, 800, 480, 490, 492, 525};
const ModeTiming vga_200{12587500, 320, 328, 376, 400, 200, 206, 207, 224};
const ModeTiming text_720{28322000, 720, 738, 846, 900, 400, 412, 414, 449};
const ModeTiming pal_768{14000000, 768, 800, 864, 896, 576, 581, 586, 625};
const ModeTiming slow_240{6288000, 320, 336, 384, 400, 240, 245, 247, 262};

TEST(ModeWriter, NumberedAndInternalLines)
{
    Writer numbered(KIND_VBE, false);
    numbered.writer.write_mode("test", vga, 0);
    EXPECT_EQ(numbered.take(), "tunevid1 = test_640x480 vbeline(0 25.175 640 656 752 800 480 490 492 525 -hsync "
                               "-vsync) # H 31468.8 [Hz], V 59.9405 [Hz]\n");

    for (bool vga_flag : {true, false}) {
        Writer internal(KIND_VBE, false);
        (vga_flag ? internal.writer.internal_vga : internal.writer.internal_vbe) = true;
        internal.writer.write_mode("test", vga, 0);
        internal.writer.write_mode("other", vga, 0);
        EXPECT_EQ(internal.take(), "\"test_640x480 vbeline(0 25.175 640 656 752 800 480 490 492 525 -hsync -vsync)\", "
                                   "/* H 31468.8 [Hz], V 59.9405 [Hz] */\n"
                                   "\"other_640x480 vbeline(0 25.175 640 656 752 800 480 490 492 525 -hsync -vsync)\", "
                                   "/* H 31468.8 [Hz], V 59.9405 [Hz] */\n");
        EXPECT_EQ(internal.writer.count, 0);
    }
}

TEST(ModeWriter, RepeatedNamesAreLeftOutAndNumbersStayConsecutive)
{
    Writer w;
    w.writer.write_mode("test", vga, 0);
    ModeTiming other = vga;
    other.pixel_clock = 26000000;
    w.writer.write_mode("test", other, 0);  // same name
    w.writer.write_mode("next", vga, 0);
    const std::string s = w.take();
    EXPECT_THAT(s, testing::HasSubstr("tunevid1 = test_640x480"));
    EXPECT_THAT(s, testing::HasSubstr("tunevid2 = next_640x480"));
    EXPECT_THAT(s, testing::Not(testing::HasSubstr("26")));
    EXPECT_EQ(w.writer.count, 2);
}

TEST(ModeWriter, KindsThatSelectNoSyntaxPrintAndRecordNothing)
{
    for (std::int32_t kind : {0, 4, -1}) {
        Writer w(kind);
        w.writer.write_mode("test", vga, 0);
        EXPECT_EQ(w.take(), "");
        EXPECT_TRUE(w.writer.names.empty());
    }
    for (std::int32_t kind : {KIND_VGA_TEXT, KIND_VGA_GRAPHICS}) {
        Writer w(kind);
        w.writer.write_mode("test", vga, 0, true);
        EXPECT_EQ(w.take(), "");
        EXPECT_TRUE(w.writer.names.empty());
    }
}

TEST(ModeWriter, SyncPolarityByDisplayedLines)
{
    const std::pair<std::uint32_t, const char*> table[] = {
        {0, " +hsync -vsync"},   {350, " +hsync -vsync"}, {351, " -hsync +vsync"},
        {440, " -hsync +vsync"}, {441, " -hsync -vsync"}, {4294967295u, " -hsync -vsync"}};
    for (const auto& [lines, words] : table) {
        Writer on(KIND_VBE, true);
        on.writer.write_sync(lines);
        EXPECT_EQ(on.take(), words) << lines;
        Writer off(KIND_VBE, false);
        off.writer.write_sync(lines);
        EXPECT_EQ(off.take(), " -hsync -vsync") << lines;
    }
}

TEST(ModeWriter, RatesInGeneralNotation)
{
    Writer w;
    *w.writer.out << std::fixed;
    w.writer.write_rates(31468.75, 60);
    EXPECT_EQ(w.take(), ") # H 31468.8 [Hz], V 60 [Hz]\n");
    w.writer.write_rates(28322000.0 / 900, 25175000.0 / (800 * 525));
    EXPECT_EQ(w.take(), ") # H 31468.9 [Hz], V 59.9405 [Hz]\n");
    w.writer.write_rates(31440, 3000000);
    EXPECT_EQ(w.take(), ") # H 31440 [Hz], V 3e+06 [Hz]\n");
}

// The VBE scan policy, with the writer's defaults unless a case says else.
struct PolicyCase {
    const char* what;
    ModeTiming timing;
    std::uint32_t given;
    bool interlace;
    double pixel_clock_min, horz_clock_min;
    std::string lines;
};

class VbePolicy : public testing::TestWithParam<PolicyCase> {};

TEST_P(VbePolicy, PrintsTheLinesItDecides)
{
    const PolicyCase c = GetParam();
    Writer w;
    w.writer.pixel_clock_min = c.pixel_clock_min;
    w.writer.horz_clock_min = c.horz_clock_min;
    w.writer.write_mode("test", c.timing, c.given, c.interlace);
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
    Writer w;
    w.writer.vert_clock_min = frame;
    w.writer.write_mode("low", vga, 0);
    w.writer.vert_clock_min = 43;
    w.writer.vert_clock_max = frame;
    w.writer.write_mode("high", vga, 0);
    const std::string s = w.take();
    EXPECT_THAT(s, testing::Not(testing::HasSubstr("interlaced")));
    EXPECT_THAT(s, testing::Not(testing::HasSubstr("doublescan")));
    EXPECT_EQ(w.writer.count, 2);
}

TEST(VbePolicy, AlternativesAreStillTriedWhenTheFirstNameWasPrinted)
{
    Writer w;
    w.writer.pixel_clock_min = 30000000.0;
    w.writer.horz_clock_min = 40000.0;
    w.writer.write_vbe_line("test", ModeTiming{1, 320, 1, 1, 1, 240, 1, 1, 1}, false, false);
    w.writer.write_vbe_line("test", ModeTiming{1, 640, 1, 1, 1, 480, 1, 1, 1}, false, false);
    w.take();
    w.writer.write_mode("test", slow_240, GIVEN_VERT);
    EXPECT_EQ(w.take(), "tunevid3 = test_320x480 vbeline(0 25.152 320 336 384 400 480 490 494 524 -hsync -vsync "
                        "doublescan) # H 62880 [Hz], V 60 [Hz]\n");
}

TEST(VbePolicy, LinesThatCannotBeCountedOrRatedAreLeftOutUnnamed)
{
    Writer w;
    w.writer.write_mode("test", ModeTiming{25175000, 640, 656, 752, 0, 480, 490, 492, 525}, 0);
    w.writer.write_mode("test", ModeTiming{std::numeric_limits<double>::infinity(), 640, 656, 752, 800, 480, 490, 492, 525}, 0);
    EXPECT_EQ(w.take(), "");
    w.writer.write_mode("test", vga, 0);
    EXPECT_THAT(w.take(), testing::StartsWith("tunevid1 = test_640x480"));

    // Doubling the vertical values of a huge frame would overflow: neither
    // that line nor the wider one after it is printed.
    Writer huge;
    huge.writer.pixel_clock_min = 30000000.0;
    huge.writer.horz_clock_min = 40000.0;
    huge.writer.write_mode("test", ModeTiming{6288000, 320, 336, 384, 400, 240, 245, 247, 3000000000u}, GIVEN_VERT);
    EXPECT_THAT(huge.take(), testing::Not(testing::HasSubstr("tunevid2")));
}

TEST(VgaLines, ExamplesInSequence)
{
    Writer w(KIND_VGA_TEXT);
    w.writer.write_mode("test", text_720, 0);
    w.writer.write_mode("test", vga_200, 0);
    w.writer.kind = KIND_VGA_GRAPHICS;
    w.writer.write_mode("test", vga_200, 0);
    EXPECT_EQ(w.take(),
              "tunevid1 = test_vga_text80_9x16 vgaline(3 28.322 720 738 846 900 400 412 414 449 -hsync +vsync) # H "
              "31468.9 [Hz], V 70.0866 [Hz]\n"
              "tunevid2 = test_vga_text40_8x8 vgaline(1 12.5875 320 328 376 400 200 206 207 224 -hsync +vsync "
              "doublescan) # H 31468.8 [Hz], V 70.2427 [Hz]\n"
              "tunevid3 = test_vga_320x200 vgaline(13 12.5875 320 328 376 400 200 206 207 224 -hsync +vsync "
              "doublescan) # H 31468.8 [Hz], V 70.2427 [Hz]\n");

    Writer internal(KIND_VGA_TEXT);
    internal.writer.internal_vga = true;
    internal.writer.write_mode("test", text_720, 0);
    EXPECT_EQ(internal.take(), "\"test_vga_text80_9x16 vgaline(3 28.322 720 738 846 900 400 412 414 449 -hsync "
                               "+vsync)\", /* H 31468.9 [Hz], V 70.0866 [Hz] */\n");
}

TEST(VgaLines, ColumnsAndTruncatedCells)
{
    struct Cell {
        std::uint32_t width, height;
        const char* name;
    };
    const Cell cells[] = {{639, 400, "t_vga_text40_15x16 vgaline(1 "},
                          {640, 400, "t_vga_text80_8x16 vgaline(3 "},
                          {700, 350, "t_vga_text80_8x14 vgaline(3 "},
                          {720, 480, "t_vga_text80_9x19 vgaline(3 "}};
    for (const Cell& c : cells) {
        Writer w(KIND_VGA_TEXT);
        w.writer.write_mode("t", ModeTiming{28322000, c.width, 738, 846, 900, c.height, 412, 414, 449}, 0);
        EXPECT_THAT(w.take(), testing::HasSubstr(c.name)) << c.width << "x" << c.height;
    }
}

TEST(VgaLines, DoublescanFromTheUpperLimitAloneWhateverIsGiven)
{
    Writer w(KIND_VGA_GRAPHICS);
    w.writer.vert_clock_min = 1000;    // never consulted here
    w.writer.pixel_clock_min = 1e12;  // nor this
    w.writer.write_mode("a", vga_200, GIVEN_VERT);
    const double frame = 12587500.0 / (400.0 * 224.0);
    w.writer.vert_clock_max = frame;
    w.writer.write_mode("b", vga_200, 0);
    w.writer.write_mode("c", ModeTiming{12587500, 320, 328, 376, 400, 240, 245, 246, 131}, 0);
    w.writer.kind = KIND_VGA_TEXT;
    w.writer.vert_clock_max = 28322000.0 / (900.0 * 449.0);
    w.writer.write_mode("d", text_720, 0);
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

TEST(VgaLines, TextAndGraphicsNamesNeverCollide)
{
    Writer w(KIND_VGA_TEXT);
    w.writer.write_mode("test", vga, 0);
    w.writer.kind = KIND_VGA_GRAPHICS;
    w.writer.write_mode("test", vga, 0);
    w.writer.kind = KIND_VBE;
    w.writer.write_mode("test", vga, 0);
    EXPECT_EQ(w.writer.count, 3);
}

}  // namespace
