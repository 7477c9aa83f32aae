// The syntaxes beyond the driver's own: the same lines, decided once by the
// scan policy and named once by the writer, printed for X or collected for
// the EDID writer.
#include <gtest/gtest.h>

#include <sstream>

#include "output/mode_writer.h"
#include "timing/mode_request.h"
#include "timing/vbe_scan_policy.h"

namespace {

// The numbers are the pixel clock in Hz, then active, sync start, sync end and total, first across
// and then down. 25175000 / 800 gives the 31468.8 Hz line rate in the expected text, and dividing
// that by 525 gives 59.9405 Hz.
const ModeTiming vga{25175000, 640, 656, 752, 800, 480, 490, 492, 525};
const ModeTiming vga_350{25175000, 640, 656, 752, 800, 350, 387, 389, 449};
const ModeTiming slow{6288000, 320, 336, 384, 400, 240, 245, 247, 262};  // 60 Hz

// Looks the syntax up by its option word and throws when none matches, so a mistyped option fails
// the test instead of checking another syntax. The reference points into what optional_syntaxes()
// yields, which must outlive the call.
const LineSyntax& syntax(std::string_view option)
{
    for (const LineSyntax& s : optional_syntaxes())
        if (s.option == option)
            return s;
    throw std::invalid_argument(std::string(option));
}

// GIVEN_HORZ marks the line clock as fixed while the frame rate stays open, so a low
// vert_clock_min can still turn the mode interlaced.
void write_vbe(ModeWriter& writer, const ModeTiming& timing, const ScanLimits& limits = {})
{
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
    // 6288000 / (400 * 262) is 60 Hz, just under 61, so the slow mode comes out interlaced and its
    // printed rate is the field rate, 120 Hz. The 640x480 mode is written with the default limits
    // and stays progressive.
    ScanLimits interlace_below_61;
    interlace_below_61.vert_clock_min = 61;
    for (const auto& row : table) {
        std::ostringstream text;
        ModeWriter writer(text, text, syntax(row.option));
        write_vbe(writer, slow, interlace_below_61);
        write_vbe(writer, vga);
        // Compared before finish() is called: X lines must reach the stream as they are written,
        // not at the end.
        EXPECT_EQ(text.str(), row.expected);
        EXPECT_FALSE(writer.finish(EdidMonitor{}));
    }
}

// Both sides of each limit are tried: 65535 passes and 65536 does not, and 500 Hz rounds to 1 kHz
// where 499.9 Hz rounds to 0. When several values are too large, as in the first row, only the
// first is named.
TEST(LineSyntax, XRefusesValuesPastItsFieldsAndNamesThem)
{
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
            // With the pixel clock and frame rate both given, the policy may not double or
            // interlace anything, so the row's numbers reach the writer unchanged.
            for (const ScanLine& line : vbe_scan_lines(SolvedMode{row.timing, GIVEN_PIXEL | GIVEN_VERT, false},
                                                       ScanLimits{}, SyncRule::negative))
                writer.write(KIND_VBE, "m", line);
            EXPECT_EQ(err.str(), row.err) << option;
            // A refusal has three signs that must agree: a message, failed() set and no output at
            // all.
            EXPECT_EQ(writer.failed(), *row.err != 0) << option;
            EXPECT_EQ(out.str().empty(), *row.err != 0) << option;
            // A clock that is printed is fixed-point: X's parsers take no exponent.
            const std::string clock = out.str().empty() ? "" : out.str().substr(out.str().find("\" ") + 2);
            // The clock is cut out between the name's closing quote and the next space, because
            // other words on the line, such as --newmode, contain an e themselves. A refused mode
            // leaves an empty string, which passes.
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

    // Only now are the collected modes written; the empty result means there is no error to
    // report.
    EXPECT_FALSE(writer.finish(EdidMonitor{"m"}));
    const std::string block = text.str();
    ASSERT_EQ(block.size(), 128u);
    // The two descriptors' active widths and heights, in the order written.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(block[i])); };
    // Descriptors are 18 bytes each, from offsets 54 and 72. A size is split into a low byte and
    // the upper four bits of a shared byte: 640 is 0x280, stored as 0x80 and 2.
    EXPECT_EQ(byte(54 + 2) | (byte(54 + 4) >> 4) << 8, 640u);
    EXPECT_EQ(byte(54 + 5) | (byte(54 + 7) >> 4) << 8, 480u);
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
    // Each mode needs its own name, since a repeated one would be left out and the blocks would
    // never fill up.
    for (int i = 1; i <= 1533; ++i)
        writer.write_named(ModeLine{line, "m" + std::to_string(i), " vbeline(0 "});
    EXPECT_FALSE(writer.finish(EdidMonitor{"m"}));
    EXPECT_EQ(out.str().size(), 256u * 128u);
    EXPECT_EQ(static_cast<unsigned char>(out.str()[126]), 255u);
    EXPECT_EQ(err.str(), "Not in the EDID: m1533: past the 1532 modes an EDID's 255 extension blocks hold\n");
    // Modes left over do not make the run fail, unlike a value refused for X: the EDID is still
    // written and only the message tells of the loss.
    EXPECT_FALSE(writer.failed());
}

TEST(LineSyntax, AnEdidWithNothingItCanHoldIsAnError)
{
    std::ostringstream text;
    ModeWriter writer(text, text, syntax("edid"));
    // The error is returned to the caller and not printed: output and error share one stream here,
    // and it stays empty.
    EXPECT_EQ(writer.finish(EdidMonitor{}), "No mode fits in an EDID: no size gave a mode");
    EXPECT_EQ(text.str(), "");
}

}  // namespace
