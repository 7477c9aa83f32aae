// The syntaxes beyond the driver's own: the same lines, decided once by the
// scan policy and named once by the writer, printed for X or collected for
// the EDID writer.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "output/mode_writer.h"
#include "timing/mode_request.h"
#include "timing/vbe_scan_policy.h"

namespace {

// Feeds timings to a ModeWriter and compares the exact text or bytes that come out. write_vbe
// first sends a timing through vbe_scan_lines, which settles interlace and sync polarity, and the
// writer then adds the name and the form of the chosen LineSyntax. Plain X lines are in the stream
// as soon as they are written. A Monitor section and an EDID are complete only after finish, which
// returns an error text, or nothing when all went well.
const ModeTiming vga{25175000, 640, 656, 752, 800, 480, 490, 492, 525};
// Shares clock and line total with vga, so both run at 25175000 / 800 = 31468.75 lines a second
// and differ only in frame rate: 59.94 Hz over 525 lines, 70.09 Hz over 449.
const ModeTiming vga_350{25175000, 640, 656, 752, 800, 350, 387, 389, 449};
const ModeTiming slow{6288000, 320, 336, 384, 400, 240, 245, 247, 262};  // 60 Hz

const LineSyntax& syntax(std::string_view option)
{
    for (const LineSyntax& s : optional_syntaxes())
        if (s.option == option)
            return s;
    // A misspelt option ends the test here instead of letting it run with some other syntax.
    throw std::invalid_argument(std::string(option));
}

void write_vbe(ModeWriter& writer, const ModeTiming& timing, const ScanLimits& limits = {})
{
    // The policy returns a list of lines, so each one is written. The prefix "m" becomes names
    // such as m_640x480 in the output.
    for (const ScanLine& line : vbe_scan_lines(SolvedMode{timing, GIVEN_HORZ, false}, limits, SyncRule::vga))
        writer.write(KIND_VBE, "m", line);
}

TEST(LineSyntax, XLinesCarryNoKeyAndXScanWords)
{
    const struct {
        const char* option;
        const char* expected;
    } table[] = {
        {"modeline",
         "Modeline \"m_320x240\" 6.288 320 336 384 400 240 245 247 262 +hsync -vsync Interlace "
         "# H 15720 [Hz], V 120 [Hz]\n"
         "Modeline \"m_640x480\" 25.175 640 656 752 800 480 490 492 525 -hsync -vsync # H 31468.8 [Hz], V 59.9405 [Hz]\n"},
        {"xrandr",
         "xrandr --newmode \"m_320x240\" 6.288 320 336 384 400 240 245 247 262 +hsync -vsync Interlace "
         "# H 15720 [Hz], V 120 [Hz]\n"
         "xrandr --newmode \"m_640x480\" 25.175 640 656 752 800 480 490 492 525 -hsync -vsync "
         "# H 31468.8 [Hz], V 59.9405 [Hz]\n"},
    };
    ScanLimits interlace_below_61;
    // The slow mode's 60 Hz lies just below this minimum, so the policy interlaces it: the timing
    // numbers stay, the line gains Interlace, and the rate is printed as 120 Hz.
    interlace_below_61.vert_clock_min = 61;
    for (const auto& row : table) {
        std::ostringstream text;
        ModeWriter writer(text, text, syntax(row.option));
        write_vbe(writer, slow, interlace_below_61);
        write_vbe(writer, vga);
        EXPECT_EQ(text.str(), row.expected);
        EXPECT_FALSE(writer.finish(EdidMonitor{}));
    }
}

// The Monitor section's sync ranges: the monitor's windows as Xorg reads
// them (overlapping ones as one, none empty, no more than the eight it
// keeps of each), else the hull of the modes written.
TEST(LineSyntax, TheMonitorSectionStatesTheWindowsXorgKeeps)
{
    const auto bounds = [](double h_min, double h_max, double v_min, double v_max) {
        ScanBounds b;
        b.h_min = h_min;
        b.h_max = h_max;
        b.v_min = v_min;
        b.v_max = v_max;
        return b;
    };
    // Nine windows with gaps between them, from 30-30.5 kHz up to 38-38.5 kHz, so none can be
    // merged and the count stays one above the limit.
    std::vector<ScanBounds> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back(bounds(30000 + 1000 * i, 30500 + 1000 * i, 50 + i, 50.5 + i));
    // The hull is rounded outwards so that it still contains the modes: 31468.75 Hz becomes
    // 31.468-31.469 and 70.0863 Hz ends at 70.087. Windows that only touch, 50-60 and 60-70, join
    // as 50-70, and the result is sorted. A bound of -1 is raised to 0, and infinity is cut to
    // 4294967295 Hz, printed in kHz.
    const struct {
        const char* what;
        std::vector<ScanBounds> ranges;
        const char* sync;  // the HorizSync and VertRefresh lines
    } table[] = {
        {"no hard bounds: the hull of the two modes", {},
         "    # The rates of the modes above.\n    HorizSync 31.468-31.469\n    VertRefresh 59.94-70.087\n"},
        {"overlapping and touching windows are one",
         {bounds(31000, 32000, 60, 70), bounds(31500, 33000, 50, 60), bounds(15000, 16000, 100, 120)},
         "    # The rates the monitor takes.\n    HorizSync 15-16, 31-33\n    VertRefresh 50-70, 100-120\n"},
        {"an empty window says nothing; an open one stops at X's largest clock",
         {bounds(40000, 30000, 50, 40), bounds(-1, std::numeric_limits<double>::infinity(), 0, 60)},
         "    # The rates the monitor takes.\n    HorizSync 0-4294967.295\n    VertRefresh 0-60\n"},
        {"nine windows are more than Xorg keeps: their hull", nine,
         "    # The rates the monitor takes.\n    HorizSync 30-38.5\n    VertRefresh 50-58.5\n"},
    };
    for (const auto& row : table) {
        std::ostringstream text;
        ModeWriter writer(text, text, syntax("modeline"), OutputMonitor{"VGA-1", "crt", row.ranges});
        write_vbe(writer, vga);
        write_vbe(writer, vga_350);
        // Has to come before the comparison: the sync ranges follow the modes because their hull
        // may depend on them, and PreferredMode names the first mode written.
        EXPECT_FALSE(writer.finish(EdidMonitor{}));
        EXPECT_EQ(text.str(),
                  "Section \"Monitor\"\n"
                  "    Identifier \"crt\"\n"
                  "    Modeline \"m_640x480\" 25.175 640 656 752 800 480 490 492 525 -hsync -vsync "
                  "# H 31468.8 [Hz], V 59.9405 [Hz]\n"
                  "    Modeline \"m_640x350\" 25.175 640 656 752 800 350 387 389 449 +hsync -vsync "
                  "# H 31468.8 [Hz], V 70.0863 [Hz]\n" +
                      std::string(row.sync) +
                      "    Option \"PreferredMode\" \"m_640x480\"\n"
                      "EndSection\n"
                      "# In the Device section: Option \"Monitor-VGA-1\" \"crt\"\n")
            << row.what;
    }
}

TEST(LineSyntax, XRefusesValuesPastItsFieldsAndNamesThem)
{
    // The rows sit on both sides of each limit: 65535 passes and 65536 does not, 500 Hz rounds up
    // to 1 kHz while 499.9 Hz rounds to 0, and 4294967295 Hz passes while one more is refused.
    // Where several values are too large, only the first in timing order is named.
    const struct {
        ModeTiming timing;
        const char* err;
    } table[] = {
        {{25175000, 65535, 65536, 65537, 65538, 480, 490, 492, 525},
         "Not for X: m_65535x480: horizontal sync start 65536 is past X's 16 bits\n"},
        {{25175000, 640, 656, 752, 800, 480, 490, 492, 65536}, "Not for X: m_640x480: vertical total 65536 is past X's 16 bits\n"},
        {{25175000, 640, 656, 752, 800, 480, 490, 65536, 65537},
         "Not for X: m_640x480: vertical sync end 65536 is past X's 16 bits\n"},
        {{499.9, 640, 656, 752, 800, 480, 490, 492, 525}, "Not for X: m_640x480: the clock rounds to 0 kHz\n"},
        {{4294967296.0, 640, 656, 752, 800, 480, 490, 492, 525},
         "Not for X: m_640x480: the clock is past X's 4294.97 MHz\n"},
        {{500, 640, 656, 752, 800, 480, 490, 492, 525}, ""},
        {{4294967295.0, 65535, 65535, 65535, 65535, 480, 490, 492, 525}, ""},
    };
    for (const char* option : {"modeline", "xrandr"})
        for (const auto& row : table) {
            std::ostringstream out, err;
            ModeWriter writer(out, err, syntax(option));
            for (const ScanLine& line : vbe_scan_lines(SolvedMode{row.timing, GIVEN_PIXEL | GIVEN_VERT, false},
                                                       ScanLimits{}, SyncRule::negative))
                writer.write(KIND_VBE, "m", line);
            EXPECT_EQ(err.str(), row.err) << option;
            // The first character of an empty string literal is its terminating zero, so this
            // reads as "an error text is expected". A refused line marks the writer as failed and
            // leaves out empty.
            EXPECT_EQ(writer.failed(), *row.err != 0) << option;
            EXPECT_EQ(out.str().empty(), *row.err != 0) << option;
            // A clock that is printed is fixed-point: X's parsers take no exponent.
            const std::string clock = out.str().empty() ? "" : out.str().substr(out.str().find("\" ") + 2);
            // Only the first word after the name is the clock, so the search stops at the space. A
            // refused row has an empty clock and passes.
            EXPECT_EQ(clock.substr(0, clock.find(' ')).find('e'), std::string::npos) << out.str();
        }
}

TEST(LineSyntax, TheEdidCollectsUntilTheEndAndTakesEveryNameOnce)
{
    std::ostringstream text;
    ModeWriter writer(text, text, syntax("edid"));
    EXPECT_TRUE(writer.syntax().binary);
    write_vbe(writer, vga);
    write_vbe(writer, vga);  // same name: left out
    write_vbe(writer, vga_350);
    EXPECT_EQ(text.str(), "");

    EXPECT_FALSE(writer.finish(EdidMonitor{"m"}));
    const std::string block = text.str();
    // One base block with no extension, since two modes fit in it.
    ASSERT_EQ(block.size(), 128u);
    // The two descriptors' active widths and heights, in the order written.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(block[i])); };
    // Detailed timings start at byte 54 and take 18 bytes each, so the second is at 72. A size is
    // split into its low eight bits and a high nibble: 640 is 0x80 plus 2 << 8.
    EXPECT_EQ(byte(54 + 2) | (byte(54 + 4) >> 4) << 8, 640u);
    EXPECT_EQ(byte(54 + 5) | (byte(54 + 7) >> 4) << 8, 480u);
    // Height 350 in the second slot shows that the repeated vga mode took up no place.
    EXPECT_EQ(byte(72 + 5) | (byte(72 + 7) >> 4) << 8, 350u);
    // The 350-line mode's polarities as the VGA rule gives them: + and -.
    EXPECT_EQ(byte(72 + 17) & 0x06, 0x02u);
}

// Two modes in the base block and six in each of 255 extensions: the 1533rd
// is named, and the 1532 before it are written.
TEST(LineSyntax, TheKernelEdidHoldsWhatItsBlocksHoldAndNamesTheRest)
{
    std::ostringstream out, err;
    ModeWriter writer(out, err, syntax("edid"));
    const ScanLine line{vga, false, false, false, false, 0, 0};
    // The timing is the same throughout; the names must differ, because a repeated name would be
    // left out and the limit never reached.
    for (int i = 1; i <= 1533; ++i)
        writer.write_named(ModeLine{line, "m" + std::to_string(i), " vbeline(0 "});
    EXPECT_FALSE(writer.finish(EdidMonitor{"m"}));
    EXPECT_EQ(out.str().size(), 256u * 128u);
    // Byte 126 of the base block holds the number of extensions, and 255 is the most one byte can
    // state.
    EXPECT_EQ(static_cast<unsigned char>(out.str()[126]), 255u);
    EXPECT_EQ(err.str(), "Not in the EDID: m1533: past the 1532 modes an EDID's 255 extension blocks hold\n");
    // Modes left out for lack of room are reported but do not count as a failure, unlike a value
    // an X line cannot hold.
    EXPECT_FALSE(writer.failed());
}

TEST(LineSyntax, AnEdidWithNothingItCanHoldIsAnError)
{
    std::ostringstream text;
    ModeWriter writer(text, text, syntax("edid"));
    // The reason comes back as the return value; the writer itself puts neither message nor bytes
    // into the stream.
    EXPECT_EQ(writer.finish(EdidMonitor{}), "No mode fits in an EDID: no size gave a mode");
    EXPECT_EQ(text.str(), "");
}

}  // namespace
