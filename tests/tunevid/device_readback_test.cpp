// Whole command lines in the device syntaxes, read back the way each
// consumer reads its file, against the same command line's Modeline
// entries: the Pi's config.txt and RetroArch's retroarch.cfg (the 17
// numbers, the frame rebuilt as RetroArch's KMS driver rebuilds it) and
// MiSTer.ini (the eleven video_mode values).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "cli/tunevid_main.h"

namespace {

struct Run {
    std::string out;
    std::string err;
    int status;
};

Run run(const std::vector<std::string>& args, const std::string& syntax)
{
    std::vector<std::string> argv{"tunevid"};
    // A syntax option anywhere before the sizes counts; first is simplest.
    argv.push_back("/" + syntax);
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    const int status = tunevid_main(argv, out, err);
    return {out.str(), err.str(), status};
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// What a consumer makes of one mode: the X timing numbers, the polarities,
// the clock and the scan.
struct Mode {
    std::string clock_text;  // MHz as the Modeline prints it
    double clock = 0;        // Hz, or kHz for MiSTer
    long h[4] = {};
    long v[4] = {};
    bool hsync_positive = false;
    bool vsync_positive = false;
    bool interlaced = false;
    bool doublescan = false;
    double v_rate = 0;
    long frame_rate = 0;
    long aspect = 0;
};

std::map<std::string, Mode> modelines(const std::string& text)
{
    std::map<std::string, Mode> modes;
    for (const std::string& line : lines_of(text)) {
        if (line.rfind("Modeline \"", 0) != 0)
            continue;
        const auto name_end = line.find('"', 10);
        std::istringstream in(line.substr(name_end + 1));
        Mode m;
        in >> m.clock_text;
        m.clock = std::stod(m.clock_text) * 1e6;
        for (long& x : m.h)
            in >> x;
        for (long& x : m.v)
            in >> x;
        std::string hsync, vsync, word;
        in >> hsync >> vsync;
        m.hsync_positive = hsync == "+hsync";
        m.vsync_positive = vsync == "+vsync";
        while (in >> word && word != "#") {
            m.interlaced |= word == "Interlace";
            m.doublescan |= word == "DoubleScan";
        }
        const auto v_at = line.find(", V ");
        m.v_rate = std::stod(line.substr(v_at + 4));
        modes[line.substr(10, name_end - 10)] = m;
    }
    return modes;
}

// strtol over blank-separated integers, as both readers take them; empty
// unless exactly count of them fill the text.
std::vector<long> integers(const std::string& text, char separator, std::size_t count)
{
    std::vector<long> values;
    const char* p = text.c_str();
    while (*p) {
        while (*p == ' ' || *p == '\t')
            ++p;
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        if (end == p)
            return {};
        values.push_back(value);
        p = end;
        if (separator != ' ' && *p == separator)
            ++p;
        else if (separator != ' ' && *p)
            return {};
    }
    return values.size() == count ? values : std::vector<long>{};
}

// The mode RetroArch's KMS driver builds from the 17 numbers: each vertical
// porch doubled when the interlaced flag is set.
std::optional<Mode> from_pi_numbers(const std::vector<long>& n)
{
    if (n.size() != 17 || n[10] != 0 || n[11] != 0 || n[12] != 0 || n[16] < 1 || n[16] > 8)
        return std::nullopt;
    Mode m;
    const long il = n[14] ? 2 : 1;
    m.h[0] = n[0];
    m.h[1] = m.h[0] + n[2];
    m.h[2] = m.h[1] + n[3];
    m.h[3] = m.h[2] + n[4];
    m.v[0] = n[5];
    m.v[1] = m.v[0] + n[7] * il;
    m.v[2] = m.v[1] + n[8] * il;
    m.v[3] = m.v[2] + n[9] * il;
    m.hsync_positive = n[1] == 0;
    m.vsync_positive = n[6] == 0;
    m.interlaced = n[14] != 0;
    m.frame_rate = n[13];
    m.clock = static_cast<double>(n[15]);
    m.aspect = n[16];
    return m;
}

// video_mode=hact,hfp,hs,hbp,vact,vfp,vs,vbp,kHz,hpol,vpol.
std::optional<Mode> from_mister(const std::vector<long>& n)
{
    if (n.size() != 11)
        return std::nullopt;
    Mode m;
    m.h[0] = n[0];
    m.h[1] = m.h[0] + n[1];
    m.h[2] = m.h[1] + n[2];
    m.h[3] = m.h[2] + n[3];
    m.v[0] = n[4];
    m.v[1] = m.v[0] + n[5];
    m.v[2] = m.v[1] + n[6];
    m.v[3] = m.v[2] + n[7];
    m.clock = static_cast<double>(n[8]);
    m.hsync_positive = n[9] == 1;
    m.vsync_positive = n[10] == 1;
    return m;
}

struct Consumer {
    const char* option;
    const char* comment;  // what starts a comment line in its file
    const char* lead;     // of the lines that name a left-out mode
    bool interlace;       // whether it states interlaced modes
    bool mister;
    // The mode of one line, or nothing when it is no mode line of this file.
    std::optional<Mode> (*read)(const std::string& line);
};

std::optional<Mode> read_config_txt(const std::string& line, const char* key)
{
    const std::string head = std::string(key) + "=";
    if (line.rfind(head, 0) != 0)
        return std::nullopt;
    return from_pi_numbers(integers(line.substr(head.size()), ' ', 17));
}

// retroarch.cfg: KEY = "VALUE".
std::optional<Mode> read_retroarch(const std::string& line)
{
    const auto eq = line.find(" = \"");
    if (line.substr(0, eq) != "crt_switch_timings" || line.back() != '"')
        return std::nullopt;
    return from_pi_numbers(integers(line.substr(eq + 4, line.size() - eq - 5), ' ', 17));
}

std::optional<Mode> read_mister(const std::string& line)
{
    const std::string head = "video_mode=";
    if (line.rfind(head, 0) != 0)
        return std::nullopt;
    return from_mister(integers(line.substr(head.size()), ',', 11));
}

const Consumer consumers[] = {
    {"hdmi_timings", "#", "Not for the Pi", true, false,
     [](const std::string& l) { return read_config_txt(l, "hdmi_timings"); }},
    {"dpi_timings", "#", "Not for the Pi", true, false,
     [](const std::string& l) { return read_config_txt(l, "dpi_timings"); }},
    {"retroarch", "#", "Not for RetroArch", true, false, read_retroarch},
    {"mister", ";", "Not for MiSTer", false, true, read_mister},
};

// Half a unit of the Modeline clock's sixth significant digit, in the
// consumer's unit, plus half that unit for the consumer's own rounding.
double clock_tolerance(double hz, double unit)
{
    return 0.5 * std::pow(10.0, std::floor(std::log10(hz)) - 5) / unit + 0.5;
}

void expect_same_mode(const Consumer& c, const std::string& name, const Mode& x, const Mode& m)
{
    SCOPED_TRACE(std::string(c.option) + " " + name);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.h[i], x.h[i]) << "horizontal " << i;
    EXPECT_EQ(m.v[0], x.v[0]);
    for (int i = 1; i < 4; ++i) {
        if (!x.interlaced || (x.v[i] - x.v[0]) % 2 == 0) {
            EXPECT_EQ(m.v[i], x.v[i]) << "vertical " << i;
        } else {
            EXPECT_LE(std::labs(m.v[i] - x.v[i]), 1) << "vertical " << i;
        }
    }
    // A sync never vanishes in the halving.
    EXPECT_EQ(m.v[2] > m.v[1], x.v[2] > x.v[1]);
    EXPECT_EQ(m.hsync_positive, x.hsync_positive);
    EXPECT_EQ(m.vsync_positive, x.vsync_positive);
    EXPECT_EQ(m.interlaced, x.interlaced);
    const double unit = c.mister ? 1000 : 1;
    EXPECT_LE(std::fabs(m.clock - x.clock / unit), clock_tolerance(x.clock, unit)) << x.clock_text;
    if (!c.mister) {
        EXPECT_LE(std::fabs(static_cast<double>(m.frame_rate) - x.v_rate), 0.5 + 1e-4) << x.v_rate;
    }
}

// Every mode line read back is its Modeline's mode; every Modeline entry is
// either read back or named on standard error as a scan the consumer has no
// flag for, which ends the run with status 1; every other line is blank or a
// comment of the consumer's file.
void check(const std::vector<std::string>& args)
{
    SCOPED_TRACE(testing::PrintToString(args));
    const Run x = run(args, "modeline");
    ASSERT_EQ(x.status, 0) << x.err;
    const std::map<std::string, Mode> expected = modelines(x.out);
    ASSERT_FALSE(expected.empty());
    for (const Consumer& c : consumers) {
        const Run r = run(args, c.option);
        std::map<std::string, Mode> read;
        std::string name;  // from the comment before a mode line
        for (const std::string& line : lines_of(r.out)) {
            if (line.empty())
                continue;
            if (line.rfind(c.comment, 0) == 0) {
                name = line.substr(2, line.find(':') - 2);
                continue;
            }
            const auto mode = c.read(line);
            ASSERT_TRUE(mode) << c.option << " cannot read: " << line;
            ASSERT_TRUE(expected.count(name)) << c.option << " names no Modeline entry: " << name;
            read[name] = *mode;
            expect_same_mode(c, name, expected.at(name), *mode);
        }
        std::vector<std::string> left_out;
        for (const auto& [n, m] : expected)
            if (m.doublescan)
                left_out.push_back(std::string(c.lead) + ": " + n + ": doublescan, which ");
            else if (m.interlaced && !c.interlace)
                left_out.push_back(std::string(c.lead) + ": " + n + ": interlaced, which ");
            else
                EXPECT_TRUE(read.count(n)) << c.option << " leaves out " << n;
        EXPECT_EQ(read.size() + left_out.size(), expected.size()) << c.option;
        // A mode left out fails the run; the lines printed stay.
        EXPECT_EQ(r.status, left_out.empty() ? 0 : 1) << c.option << ' ' << r.err;
        // One line on standard error for each, and nothing else there.
        for (const std::string& line : lines_of(r.err)) {
            const auto named = std::find_if(left_out.begin(), left_out.end(),
                                            [&](const std::string& lead) { return line.rfind(lead, 0) == 0; });
            EXPECT_NE(named, left_out.end()) << c.option << " names what it should not: " << line;
            if (named != left_out.end())
                left_out.erase(named);
        }
        EXPECT_TRUE(left_out.empty()) << c.option << " does not name " << testing::PrintToString(left_out);
    }
}

TEST(DeviceReadBack, EveryPresetsReport)
{
    for (const char* preset : {"atari_standard", "atari_extended", "atari_medium", "vga", "atari_vga", "hp_vga",
                               "pal", "ntsc", "svga60", "svga57"})
        check({std::string("/") + preset});
}

TEST(DeviceReadBack, InterlacedAndPositiveSyncSizes)
{
    // 768x576 and 720x576 interlaced with even totals, 384x288 progressive.
    check({"/pal", "/c", "/h", "15.625", "768x576", "720x576", "384x288"});
    // Positive horizontal sync, an interlaced 1024x768 with an odd sync, and
    // a doublescan 320x240.
    check({"/vga", "640x350", "640x480", "1024x768", "320x240"});
    check({"/ntsc", "/c", "/h", "15.734", "640x480", "320x240"});
}

TEST(DeviceReadBack, RangeMonitorsAndSuperResolutions)
{
    check({"/arcade_15", "320x240", "640x480", "384x224@59.63"});
    check({"/arcade_15", "/super", "2560", "320x240", "640x480"});
    check({"/pal", "/pmin", "25", "/super", "720x576", "720x288"});
}

// The geometry reaches every reader: each report moved two lines up (an
// even count of an interlaced frame's lines, one field line), and sizes
// sized and moved both ways, interlaced, doublescan, on a range monitor
// and drawn wide.
TEST(DeviceReadBackGeometry, MovedAndSizedModes)
{
    for (const char* preset : {"atari_standard", "atari_extended", "atari_medium", "vga", "atari_vga", "hp_vga",
                               "pal", "ntsc", "svga60", "svga57"})
        check({std::string("/") + preset, "/shift", "0,-2"});
    check({"/pal", "/c", "/h", "15.625", "/hsize", "0.9", "/shift", "-8,-1", "768x576", "720x576", "384x288"});
    check({"/vga", "/hsize", "0.95", "/shift", "-8,1", "640x350", "640x480", "1024x768", "320x240"});
    check({"/ntsc", "/c", "/h", "15.734", "/hsize", "1.05", "/shift", "0,2", "640x480", "320x240"});
    check({"/arcade_15", "/hsize", "1.1", "/shift", "0,-3", "320x240", "640x480", "384x224@59.63"});
    check({"/arcade_15", "/super", "2560", "/hsize", "0.95", "/shift", "8,0", "320x240", "640x480"});
}

}  // namespace
