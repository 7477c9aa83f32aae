// The syntaxes beyond the driver's own: the same lines, decided once by the
// writer, printed for X or collected for the EDID writer.
#include <gtest/gtest.h>

#include <sstream>

#include "output/mode_writer.h"
#include "timing/mode_request.h"

namespace {

const ModeTiming vga{25175000, 640, 656, 752, 800, 480, 490, 492, 525};
const ModeTiming vga_350{25175000, 640, 656, 752, 800, 350, 387, 389, 449};
const ModeTiming slow{6288000, 320, 336, 384, 400, 240, 245, 247, 262};  // 60 Hz

TEST(LineSyntax, CollectedLinesAreTheDecidedOnesAndNothingIsPrinted)
{
    std::ostringstream text;
    ModeWriter writer(text);
    writer.kind = KIND_VBE;
    writer.sync_vga = true;
    writer.syntax = LineSyntax::edid;
    writer.write_mode("m", vga, GIVEN_HORZ);
    writer.write_mode("m", vga, GIVEN_HORZ);  // same name: left out
    writer.write_mode("m", vga_350, GIVEN_HORZ);
    writer.vert_clock_min = 61;
    writer.write_mode("m", slow, GIVEN_HORZ);  // under the lowest frame rate: interlaced
    writer.kind = KIND_VGA_GRAPHICS;
    writer.vert_clock_max = 50;
    writer.write_mode("m", vga, GIVEN_HORZ);  // 59.9 Hz over 50: doublescan, 960 lines for the polarity

    EXPECT_EQ(text.str(), "");
    EXPECT_EQ(writer.count, 0);
    ASSERT_EQ(writer.collected.size(), 4u);
    const ModeLine& first = writer.collected[0];
    EXPECT_EQ(first.name, "m_640x480");
    EXPECT_STREQ(first.opening, " vbeline(0 ");
    EXPECT_EQ(first.timing.pixel_clock, 25175000);
    EXPECT_EQ(first.timing.v_total, 525u);
    EXPECT_FALSE(first.interlaced || first.doublescan || first.hsync_positive || first.vsync_positive);
    EXPECT_DOUBLE_EQ(first.h_rate, 31468.75);
    EXPECT_DOUBLE_EQ(first.v_rate, 25175000.0 / (800 * 525));

    const ModeLine& second = writer.collected[1];
    EXPECT_EQ(second.name, "m_640x350");
    EXPECT_TRUE(second.hsync_positive);
    EXPECT_FALSE(second.vsync_positive);

    const ModeLine& third = writer.collected[2];
    EXPECT_TRUE(third.interlaced);
    EXPECT_FALSE(third.doublescan);
    EXPECT_DOUBLE_EQ(third.v_rate, 2 * 6288000.0 / (400 * 262));

    const ModeLine& fourth = writer.collected[3];
    EXPECT_EQ(fourth.name, "m_vga_640x480");
    EXPECT_STREQ(fourth.opening, " vgaline(13 ");
    EXPECT_TRUE(fourth.doublescan);
    EXPECT_FALSE(fourth.hsync_positive || fourth.vsync_positive);
    EXPECT_DOUBLE_EQ(fourth.v_rate, 25175000.0 / (800 * 525) / 2);
}

TEST(LineSyntax, XLinesCarryNoKeyAndXScanWords)
{
    const struct {
        LineSyntax syntax;
        const char* expected;
    } table[] = {
        {LineSyntax::modeline,
         "Modeline \"m_320x240\" 6.288 320 336 384 400 240 245 247 262 -hsync -vsync Interlace "
         "# H 15720 [Hz], V 120 [Hz]\n"},
        {LineSyntax::xrandr,
         "xrandr --newmode \"m_320x240\" 6.288 320 336 384 400 240 245 247 262 -hsync -vsync Interlace "
         "# H 15720 [Hz], V 120 [Hz]\n"},
    };
    for (const auto& row : table) {
        std::ostringstream text;
        ModeWriter writer(text);
        writer.kind = KIND_VBE;
        writer.syntax = row.syntax;
        writer.internal_vbe = true;  // restricts a report, never the syntax chosen
        writer.vert_clock_min = 61;
        writer.write_mode("m", slow, GIVEN_HORZ);
        EXPECT_EQ(text.str(), row.expected);
        EXPECT_EQ(writer.count, 0);
    }
}

}  // namespace
