// The device syntaxes on lines made to show their edges: the Raspberry Pi's
// 17 timing numbers (config.txt, retroarch.cfg) and DPI overlay lines, and
// MiSTer's video_mode.
// What their readers make of whole command lines is device_readback_test.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "output/mode_writer.h"

namespace {

const ModeTiming vga{25175000, 640, 656, 752, 800, 480, 490, 492, 525};
const ModeTiming vga_350{25175000, 640, 656, 752, 800, 350, 387, 389, 449};
const ModeTiming pal_720{13875000, 720, 744, 808, 888, 576, 582, 588, 625};

const LineSyntax& syntax(std::string_view option)
{
    for (const LineSyntax& s : optional_syntaxes())
        if (s.option == option)
            return s;
    throw std::invalid_argument(std::string(option));
}

struct Written {
    std::string out;
    std::string err;
    bool failed;
};

struct Scan {
    bool interlaced = false;
    bool doublescan = false;
    SyncRule sync = SyncRule::negative;
};

Written write(std::string_view option, const std::vector<std::pair<ModeTiming, Scan>>& lines)
{
    std::ostringstream out, err;
    ModeWriter writer(out, err, syntax(option));
    for (const auto& [timing, scan] : lines) {
        const auto line = scan_line(timing, scan.interlaced, scan.doublescan, scan.sync);
        if (!line)
            throw std::invalid_argument("no scan line");
        writer.write(KIND_VBE, "m", *line);
    }
    return {out.str(), err.str(), writer.failed()};
}

Written write(std::string_view option, const ModeTiming& timing, Scan scan = {})
{
    return write(option, {{timing, scan}});
}

// The 17 numbers of the one hdmi_timings line in text, read as the readers
// read them: blank-separated decimal integers.
std::vector<long> pi_numbers(const std::string& text)
{
    const std::string head = "hdmi_timings=";
    const auto at = text.find("\n" + head);
    if (at == std::string::npos)
        return {};
    std::istringstream numbers(text.substr(at + 1 + head.size()));
    std::vector<long> n(17);
    for (long& value : n)
        numbers >> value;
    return numbers ? n : std::vector<long>{};
}

TEST(DeviceSyntax, EachStatesTheModesInItsOwnLines)
{
    const std::vector<std::pair<ModeTiming, Scan>> lines = {
        {vga, {}}, {vga_350, {false, false, SyncRule::vga}}, {pal_720, {true, false, SyncRule::negative}}};
    const struct {
        const char* option;
        const char* out;
        const char* err;
    } table[] = {
        {"hdmi_timings",
         "# m_640x480: H 31468.8 [Hz], V 59.9405 [Hz]\n"
         "hdmi_timings=640 1 16 96 48 480 1 10 2 33 0 0 0 60 0 25175000 1\n"
         "# m_640x350: H 31468.8 [Hz], V 70.0863 [Hz]\n"
         "hdmi_timings=640 0 16 96 48 350 1 37 2 60 0 0 0 70 0 25175000 3\n"
         "# m_720x576: H 15625 [Hz], V 50 [Hz], interlaced\n"
         "hdmi_timings=720 1 24 64 80 576 1 3 3 18 0 0 0 50 1 13875000 4\n",
         ""},
        {"dpi_timings",
         "# m_640x480: H 31468.8 [Hz], V 59.9405 [Hz]\n"
         "dpi_timings=640 1 16 96 48 480 1 10 2 33 0 0 0 60 0 25175000 1\n"
         "# m_640x350: H 31468.8 [Hz], V 70.0863 [Hz]\n"
         "dpi_timings=640 0 16 96 48 350 1 37 2 60 0 0 0 70 0 25175000 3\n"
         "# m_720x576: H 15625 [Hz], V 50 [Hz], interlaced\n"
         "dpi_timings=720 1 24 64 80 576 1 3 3 18 0 0 0 50 1 13875000 4\n",
         ""},
        // The overlay is loaded once: the lines after the first mode's are
        // commented out.
        {"dpi_overlay",
         "# m_640x480: H 31468.8 [Hz], V 59.9405 [Hz]\n"
         "dtoverlay=vc4-kms-dpi-generic,hactive=640,hfp=16,hsync=96,hbp=48\n"
         "dtparam=vactive=480,vfp=10,vsync=2,vbp=33\n"
         "dtparam=clock-frequency=25175000,hsync-invert,vsync-invert\n"
         "# m_640x350: H 31468.8 [Hz], V 70.0863 [Hz]\n"
         "#dtoverlay=vc4-kms-dpi-generic,hactive=640,hfp=16,hsync=96,hbp=48\n"
         "#dtparam=vactive=350,vfp=37,vsync=2,vbp=60\n"
         "#dtparam=clock-frequency=25175000,vsync-invert\n",
         "Not for the Pi: m_720x576: interlaced, which the kernel's DPI driver refuses\n"},
        {"retroarch",
         "# m_640x480: H 31468.8 [Hz], V 59.9405 [Hz]\n"
         "crt_switch_timings = \"640 1 16 96 48 480 1 10 2 33 0 0 0 60 0 25175000 1\"\n"
         "# m_640x350: H 31468.8 [Hz], V 70.0863 [Hz]\n"
         "crt_switch_timings = \"640 0 16 96 48 350 1 37 2 60 0 0 0 70 0 25175000 3\"\n"
         "# m_720x576: H 15625 [Hz], V 50 [Hz], interlaced\n"
         "crt_switch_timings = \"720 1 24 64 80 576 1 3 3 18 0 0 0 50 1 13875000 4\"\n",
         ""},
        {"mister",
         "; m_640x480: H 31468.8 [Hz], V 59.9405 [Hz]\n"
         "video_mode=640,16,96,48,480,10,2,33,25175,-hsync,-vsync\n"
         "; m_640x350: H 31468.8 [Hz], V 70.0863 [Hz]\n"
         "video_mode=640,16,96,48,350,37,2,60,25175,+hsync,-vsync\n",
         "Not for MiSTer: m_720x576: interlaced, which MiSTer.ini has no flag for\n"},
    };
    for (const auto& row : table) {
        const Written w = write(row.option, lines);
        EXPECT_EQ(w.out, row.out) << row.option;
        EXPECT_EQ(w.err, row.err) << row.option;
        EXPECT_EQ(w.failed, *row.err != 0) << row.option;
    }
}

// The reader doubles each field porch of an interlaced line: an edge at an
// even distance below the picture comes back exactly, one at an odd distance
// one frame line early; a one-line sync keeps a field line and ends one
// frame line late.
TEST(DeviceSyntax, InterlacedFieldPorchesRebuildTheFrame)
{
    const struct {
        std::uint32_t v[4];  // frame: display, sync start, sync end, total
        long field[3];       // front porch, sync, back porch
    } table[] = {
        {{576, 582, 588, 624}, {3, 3, 18}},  // all even: exact
        {{576, 582, 588, 625}, {3, 3, 18}},  // odd total: one line early, the half line the reader's
        {{768, 784, 787, 840}, {8, 1, 27}},  // odd sync end
        {{480, 483, 484, 525}, {1, 1, 20}},  // odd sync start
        {{480, 482, 483, 525}, {1, 1, 20}},  // a one-line sync keeps one field line
        {{480, 482, 483, 483}, {1, 1, 0}},   // and with no back porch, the total moves with it
        {{480, 480, 480, 481}, {0, 0, 0}},   // no sync stays none
    };
    for (const auto& row : table) {
        const ModeTiming t{13875000, 720, 744, 808, 888, row.v[0], row.v[1], row.v[2], row.v[3]};
        const std::vector<long> n = pi_numbers(write("hdmi_timings", t, {true}).out);
        ASSERT_EQ(n.size(), 17u) << row.v[3];
        EXPECT_EQ(n[5], row.v[0]);
        EXPECT_EQ(n[14], 1);
        EXPECT_EQ((std::vector<long>{n[7], n[8], n[9]}), (std::vector<long>{row.field[0], row.field[1], row.field[2]}))
            << row.v[1] << ' ' << row.v[2] << ' ' << row.v[3];
        // Every rebuilt edge within one frame line, exact at an even distance.
        long edge = n[5];
        for (int i = 0; i < 3; ++i) {
            edge += 2 * n[7 + i];
            const long frame = row.v[1 + i];
            EXPECT_LE(std::labs(edge - frame), 1) << frame;
            if ((frame - row.v[0]) % 2 == 0) {
                EXPECT_EQ(edge, frame);
            }
        }
    }
}

TEST(DeviceSyntax, AspectIsTheNearestDocumentedRatio)
{
    const struct {
        std::uint32_t width, height;
        long code;
    } table[] = {
        {320, 240, 1},  {1400, 900, 2}, {1920, 1080, 3}, {720, 576, 4},  {1280, 800, 5},
        {1280, 768, 6}, {2520, 1080, 7}, {2560, 1080, 8}, {640, 200, 8},
        {31, 24, 1},  // halfway between 4:3 and 5:4: the lower code
    };
    for (const auto& row : table) {
        const ModeTiming t{25175000, row.width, row.width + 8, row.width + 16, row.width + 32,
                           row.height, row.height + 2, row.height + 4, row.height + 10};
        const std::vector<long> n = pi_numbers(write("hdmi_timings", t).out);
        ASSERT_EQ(n.size(), 17u);
        EXPECT_EQ(n[16], row.code) << row.width << 'x' << row.height;
    }
}

TEST(DeviceSyntax, ClocksRoundToTheReadersUnits)
{
    const struct {
        double clock;
        long hz;
        const char* khz;
    } table[] = {
        {25175000.4, 25175000, ",25175,"},
        {25175000.5, 25175001, ",25175,"},
        {25175499.9, 25175500, ",25175,"},
        {25175500.0, 25175500, ",25176,"},
    };
    for (const auto& row : table) {
        const ModeTiming t{row.clock, 640, 656, 752, 800, 480, 490, 492, 525};
        const std::vector<long> n = pi_numbers(write("hdmi_timings", t).out);
        ASSERT_EQ(n.size(), 17u);
        EXPECT_EQ(n[15], row.hz) << row.clock;
        EXPECT_NE(write("mister", t).out.find(row.khz), std::string::npos) << row.clock;
    }
}

// A value the reader cannot hold, or a scan it has no flag for: the line is
// left out, named, and the run fails, as X's refusals do.
TEST(DeviceSyntax, LeavesOutAndNamesWhatItsReaderCannotTake)
{
    const ModeTiming wide{25175000, 4096, 4100, 4200, 4300, 480, 490, 492, 525};
    const struct {
        const char* option;
        ModeTiming timing;
        Scan scan;
        const char* err;  // empty: the line is printed
    } table[] = {
        {"hdmi_timings", {25175000, 640, 630, 752, 800, 480, 490, 492, 525}, {},
         "Not for the Pi: m_640x480: the horizontal front porch is negative (-10)\n"},
        {"hdmi_timings", {25175000, 640, 656, 752, 65536, 480, 490, 492, 525}, {},
         "Not for the Pi: m_640x480: horizontal total 65536 is past a kernel mode's 16 bits\n"},
        {"hdmi_timings", {25175000, 640, 656, 752, 65535, 480, 490, 492, 65535}, {}, ""},
        {"hdmi_timings", {25175000, 640, 656, 752, 800, 480, 490, 492, 65536}, {},
         "Not for the Pi: m_640x480: vertical total 65536 is past a kernel mode's 16 bits\n"},
        // As rebuilt: a one-line sync with no back porch comes back a line longer.
        {"hdmi_timings", {25175000, 640, 656, 752, 800, 65532, 65534, 65535, 65535}, {true},
         "Not for the Pi: m_640x65532: vertical total 65536 is past a kernel mode's 16 bits\n"},
        {"hdmi_timings", {999.4, 640, 656, 752, 800, 480, 490, 492, 525}, {},
         "Not for the Pi: m_640x480: the clock is below the 1 kHz a kernel mode counts in\n"},
        {"hdmi_timings", {999.5, 640, 656, 752, 800, 480, 490, 492, 525}, {}, ""},
        {"hdmi_timings", {2147483647.4, 640, 656, 752, 800, 480, 490, 492, 525}, {}, ""},
        {"hdmi_timings", {2147483648.0, 640, 656, 752, 800, 480, 490, 492, 525}, {},
         "Not for the Pi: m_640x480: the clock is past the 2147483647 Hz of the readers' 32-bit integers\n"},
        {"retroarch", {25175000, 640, 656, 752, 800, 480, 490, 480, 525}, {},
         "Not for RetroArch: m_640x480: the vertical sync is negative (-10)\n"},
        {"mister", wide, {}, "Not for MiSTer: m_4096x480: width 4096 is past MiSTer's 12 bits\n"},
        {"dpi_overlay", {25175000, 640, 656, 752, 800, 480, 479, 492, 525}, {},
         "Not for the Pi: m_640x480: the vertical front porch is negative (-1)\n"},
        {"dpi_overlay", {25175000, 640, 656, 752, 800, 480, 490, 492, 65536}, {},
         "Not for the Pi: m_640x480: vertical total 65536 is past a kernel mode's 16 bits\n"},
        {"dpi_overlay", {999.4, 640, 656, 752, 800, 480, 490, 492, 525}, {},
         "Not for the Pi: m_640x480: the clock is below the 1 kHz a kernel mode counts in\n"},
        {"dpi_overlay", {4294967295.4, 640, 656, 752, 800, 480, 490, 492, 525}, {}, ""},
        {"dpi_overlay", {4294967295.5, 640, 656, 752, 800, 480, 490, 492, 525}, {},
         "Not for the Pi: m_640x480: the clock is past the 4294967295 Hz of a device tree cell\n"},
        {"mister", {25175000, 640, 656, 4752, 4800, 480, 490, 492, 525}, {},
         "Not for MiSTer: m_640x480: horizontal sync 4096 is past MiSTer's 12 bits\n"},
        {"mister", {25175000, 640, 656, 752, 4847, 480, 490, 492, 525}, {}, ""},
        {"mister", {499.9, 640, 656, 752, 800, 480, 490, 492, 525}, {},
         "Not for MiSTer: m_640x480: the clock rounds to 0 kHz\n"},
        {"mister", {500, 640, 656, 752, 800, 480, 490, 492, 525}, {}, ""},
        {"mister", {25175000, 640, 656, 752, 800, 480, 490, 492, 4588}, {},
         "Not for MiSTer: m_640x480: vertical back porch 4096 is past MiSTer's 12 bits\n"},
        {"mister", {4294967295000.0, 640, 656, 752, 800, 480, 490, 492, 525}, {}, ""},
        {"mister", {4294967295500.0, 640, 656, 752, 800, 480, 490, 492, 525}, {},
         "Not for MiSTer: m_640x480: the clock is past MiSTer's 4294967295 kHz\n"},
        // Past its limits and interlaced: the limit is what is named.
        {"mister", {499.9, 640, 656, 752, 800, 480, 490, 492, 525}, {true},
         "Not for MiSTer: m_640x480: the clock rounds to 0 kHz\n"},
    };
    for (const auto& row : table) {
        const Written w = write(row.option, row.timing, row.scan);
        EXPECT_EQ(w.err, row.err) << row.option;
        EXPECT_EQ(w.failed, *row.err != 0) << row.option << ' ' << row.err;
        EXPECT_EQ(w.out.empty(), *row.err != 0) << row.option << ' ' << w.out;
    }
}

// None of these readers has a doublescan flag: the line goes to it as the
// same signal with every vertical value doubled, under a name that says
// so, with a note that does not fail the run. What the doubled line is past
// is named as for any line.
TEST(DeviceSyntax, DoublescanGoesOutWithItsLinesDrawnTwice)
{
    const ModeTiming ds_240{12587500, 320, 328, 376, 400, 240, 245, 246, 262};
    const ModeTiming tall{12587500, 320, 328, 376, 400, 30000, 30005, 30006, 32768};
    const char* const note = "m_320x240: written as 320x480, each line drawn twice\n";
    const struct {
        const char* option;
        ModeTiming timing;
        const char* out;
        const char* err;
        bool failed;
    } table[] = {
        {"hdmi_timings", ds_240,
         "# m_320x240_x2: H 31468.8 [Hz], V 60.0549 [Hz]\n"
         "hdmi_timings=320 1 8 48 24 480 1 10 2 32 0 0 0 60 0 12587500 4\n",
         note, false},
        {"dpi_timings", ds_240,
         "# m_320x240_x2: H 31468.8 [Hz], V 60.0549 [Hz]\n"
         "dpi_timings=320 1 8 48 24 480 1 10 2 32 0 0 0 60 0 12587500 4\n",
         note, false},
        {"retroarch", ds_240,
         "# m_320x240_x2: H 31468.8 [Hz], V 60.0549 [Hz]\n"
         "crt_switch_timings = \"320 1 8 48 24 480 1 10 2 32 0 0 0 60 0 12587500 4\"\n",
         note, false},
        {"mister", ds_240,
         "; m_320x240_x2: H 31468.8 [Hz], V 60.0549 [Hz]\n"
         "video_mode=320,8,48,24,480,10,2,32,12588,-hsync,-vsync\n",
         note, false},
        // A total past what 32 bits count once doubled.
        {"dpi_timings", {12587500, 320, 328, 376, 400, 240, 245, 246, 3000000000u}, "",
         "Not for the Pi: m_320x240: twice its lines are past what 32 bits count\n", true},
        // 65536 lines once doubled.
        {"hdmi_timings", tall, "",
         "Not for the Pi: m_320x30000_x2: vertical total 65536 is past a kernel mode's 16 bits\n", true},
        {"mister", tall, "", "Not for MiSTer: m_320x30000_x2: height 60000 is past MiSTer's 12 bits\n", true},
    };
    for (const auto& row : table) {
        const Written w = write(row.option, row.timing, {false, true});
        EXPECT_EQ(w.out, row.out) << row.option;
        EXPECT_EQ(w.err, row.err) << row.option;
        EXPECT_EQ(w.failed, row.failed) << row.option;
    }
}

// config.txt takes a device tree line of under 80 characters: so are the
// longest the overlay's fields allow, commented out or not.
TEST(DeviceSyntax, DpiOverlayLinesStayUnder80Characters)
{
    const ModeTiming widest{4294967295.0, 10000, 20000, 30000, 40000, 10000, 20000, 30000, 40000};
    ModeTiming next = widest;
    next.v_display = 10001;  // a name of its own
    const Written w = write("dpi_overlay", {{widest, {}}, {next, {}}});
    ASSERT_EQ(w.err, "");
    std::istringstream lines(w.out);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        if (line.rfind("# ", 0) != 0) {
            EXPECT_LT(line.size(), 80u) << line;
        }
    EXPECT_EQ(count, 8);
}

// The doubled line's name is checked as every name is, and the doublescan
// line keeps its own: a later line of that name is a repeat.
TEST(DeviceSyntax, ALineDrawnTwiceIsNamedOnce)
{
    const ModeTiming ds_240{12587500, 320, 328, 376, 400, 240, 245, 246, 262};
    const auto doublescan = scan_line(ds_240, false, true, SyncRule::negative);
    const auto progressive = scan_line(vga, false, false, SyncRule::negative);
    ASSERT_TRUE(doublescan && progressive);
    std::ostringstream out, err;
    ModeWriter writer(out, err, syntax("mister"));
    writer.write_named(ModeLine{*progressive, "m_320x240_x2", " vbeline(0 "});
    writer.write(KIND_VBE, "m", *doublescan);  // m_320x240, drawn twice: m_320x240_x2 again
    writer.write_named(ModeLine{*progressive, "m_320x240", " vbeline(0 "});
    writer.write(KIND_VBE, "n", *doublescan);
    EXPECT_EQ(out.str(), "; m_320x240_x2: H 31468.8 [Hz], V 59.9405 [Hz]\n"
                         "video_mode=640,16,96,48,480,10,2,33,25175,-hsync,-vsync\n"
                         "; n_320x240_x2: H 31468.8 [Hz], V 60.0549 [Hz]\n"
                         "video_mode=320,8,48,24,480,10,2,32,12588,-hsync,-vsync\n");
    EXPECT_EQ(err.str(), "n_320x240: written as 320x480, each line drawn twice\n");
    EXPECT_FALSE(writer.failed());
}

}  // namespace
