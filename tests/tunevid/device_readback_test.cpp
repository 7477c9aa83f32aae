// Whole command lines in the device syntaxes, read back the way each
// consumer reads its file, against the same command line's Modeline
// entries: the Pi's config.txt and RetroArch's retroarch.cfg (the 17
// numbers, the frame rebuilt as RetroArch's KMS driver rebuilds it) and
// MiSTer.ini (video_mode's nine values and its polarity flags).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "in_process.h"

namespace {

using tunevid_tests::lines_of;
using Run = tunevid_tests::InProcessRun;

Run run(const std::vector<std::string>& args, const std::string& syntax)
{
    // A syntax option anywhere before the sizes counts; first is simplest.
    std::vector<std::string> with_syntax{"/" + syntax};
    with_syntax.insert(with_syntax.end(), args.begin(), args.end());
    return tunevid_tests::run_in_process(with_syntax);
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
    bool commented_out = false;  // its lines are there to be swapped in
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
std::vector<long> integers(const std::string& text, std::size_t count)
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

// video_mode=hact,hfp,hs,hbp,vact,vfp,vs,vbp,kHz[,flags] as MiSTer reads
// it: the leading comma-separated tokens that are whole numbers (strtoul,
// any base), nine of them, then flags, +hsync, -hsync, +vsync or -vsync in
// any case, the polarities 0 (negative) unless a flag sets them.
std::optional<Mode> read_mister(const std::string& line)
{
    const std::string head = "video_mode=";
    if (line.rfind(head, 0) != 0)
        return std::nullopt;
    std::vector<std::string> tokens;
    std::istringstream in(line.substr(head.size()));
    for (std::string token; std::getline(in, token, ',');)
        tokens.push_back(token);
    std::vector<long> n;
    std::size_t i = 0;
    for (; i < tokens.size(); ++i) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(tokens[i].c_str(), &end, 0);
        if (tokens[i].empty() || *end)
            break;
        n.push_back(static_cast<long>(value));
    }
    if (n.size() != 9)
        return std::nullopt;
    Mode m;
    for (; i < tokens.size(); ++i) {
        std::string flag = tokens[i];
        for (char& c : flag)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (flag == "+hsync" || flag == "-hsync")
            m.hsync_positive = flag[0] == '+';
        else if (flag == "+vsync" || flag == "-vsync")
            m.vsync_positive = flag[0] == '+';
        else
            return std::nullopt;
    }
    m.h[0] = n[0];
    m.h[1] = m.h[0] + n[1];
    m.h[2] = m.h[1] + n[2];
    m.h[3] = m.h[2] + n[3];
    m.v[0] = n[4];
    m.v[1] = m.v[0] + n[5];
    m.v[2] = m.v[1] + n[6];
    m.v[3] = m.v[2] + n[7];
    m.clock = static_cast<double>(n[8]);
    return m;
}

// config.txt's lines for the vc4-kms-dpi-generic overlay, as its README
// documents them: dtoverlay=vc4-kms-dpi-generic,PARAM=VALUE,... loads it
// with parameters and each dtparam=PARAM=VALUE,... that follows sets more;
// hsync-invert and vsync-invert stand alone and make the sync active low.
// The kernel takes them as a panel's display timing: each sync edge and the
// total the sum of the values before it, clock-frequency in Hz. A device
// tree line of config.txt holds under 80 characters; one that begins with
// '#' is a comment.
std::optional<Mode> read_dpi_overlay(const std::vector<std::string>& block)
{
    static const std::vector<std::string> numbers = {"hactive", "hfp",   "hsync", "hbp",           "vactive",
                                                     "vfp",     "vsync", "vbp",   "clock-frequency"};
    static const std::vector<std::string> flags = {"hsync-invert", "vsync-invert"};
    if (block.size() != 3)
        return std::nullopt;
    const bool off = block[0][0] == '#';
    std::map<std::string, long> values;
    std::map<std::string, bool> set;
    for (std::size_t i = 0; i < block.size(); ++i) {
        std::string line = block[i];
        if ((line[0] == '#') != off)
            return std::nullopt;
        if (off)
            line.erase(0, 1);
        const std::string head = i == 0 ? "dtoverlay=vc4-kms-dpi-generic," : "dtparam=";
        if (line.size() >= 80 || line.rfind(head, 0) != 0)
            return std::nullopt;
        std::istringstream params(line.substr(head.size()));
        for (std::string param; std::getline(params, param, ',');) {
            const auto eq = param.find('=');
            const std::string name = param.substr(0, eq);
            if (set[name])
                return std::nullopt;
            set[name] = true;
            const bool number = std::find(numbers.begin(), numbers.end(), name) != numbers.end();
            const bool flag = std::find(flags.begin(), flags.end(), name) != flags.end();
            if (flag && eq == std::string::npos)
                continue;
            const std::string value = eq == std::string::npos ? "" : param.substr(eq + 1);
            if (!number || value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            values[name] = std::stol(value);
        }
    }
    if (values.size() != numbers.size())
        return std::nullopt;
    Mode m;
    m.h[0] = values["hactive"];
    m.h[1] = m.h[0] + values["hfp"];
    m.h[2] = m.h[1] + values["hsync"];
    m.h[3] = m.h[2] + values["hbp"];
    m.v[0] = values["vactive"];
    m.v[1] = m.v[0] + values["vfp"];
    m.v[2] = m.v[1] + values["vsync"];
    m.v[3] = m.v[2] + values["vbp"];
    m.clock = static_cast<double>(values["clock-frequency"]);
    m.hsync_positive = !set["hsync-invert"];
    m.vsync_positive = !set["vsync-invert"];
    m.commented_out = off;
    return m;
}

struct Consumer {
    const char* option;
    const char* comment;  // what starts a comment line in its file
    const char* lead;     // of the lines that name a left-out mode
    bool interlace;       // whether it states interlaced modes
    double clock_unit;    // in Hz
    bool frame_rate;      // whether it states the frame rate too
    // Its file takes one mode: every mode but the first is commented out.
    bool one_in_use;
    // The mode of the lines under one name comment, or nothing when they
    // are no mode of this file.
    std::optional<Mode> (*read)(const std::vector<std::string>& lines);
};

std::optional<Mode> read_config_txt(const std::vector<std::string>& lines, const char* key)
{
    const std::string head = std::string(key) + "=";
    if (lines.size() != 1 || lines[0].rfind(head, 0) != 0)
        return std::nullopt;
    return from_pi_numbers(integers(lines[0].substr(head.size()), 17));
}

// retroarch.cfg: KEY = "VALUE".
std::optional<Mode> read_retroarch(const std::vector<std::string>& lines)
{
    if (lines.size() != 1)
        return std::nullopt;
    const std::string& line = lines[0];
    const auto eq = line.find(" = \"");
    if (line.substr(0, eq) != "crt_switch_timings" || line.back() != '"')
        return std::nullopt;
    return from_pi_numbers(integers(line.substr(eq + 4, line.size() - eq - 5), 17));
}

const Consumer consumers[] = {
    {"hdmi_timings", "#", "Not for the Pi", true, 1, true, false,
     [](const std::vector<std::string>& l) { return read_config_txt(l, "hdmi_timings"); }},
    {"dpi_timings", "#", "Not for the Pi", true, 1, true, false,
     [](const std::vector<std::string>& l) { return read_config_txt(l, "dpi_timings"); }},
    {"dpi_overlay", "#", "Not for the Pi", false, 1, false, true, read_dpi_overlay},
    {"retroarch", "#", "Not for RetroArch", true, 1, true, false, read_retroarch},
    {"mister", ";", "Not for MiSTer", false, 1000, false, false,
     [](const std::vector<std::string>& l) { return l.size() == 1 ? read_mister(l[0]) : std::nullopt; }},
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
    EXPECT_LE(std::fabs(m.clock - x.clock / c.clock_unit), clock_tolerance(x.clock, c.clock_unit)) << x.clock_text;
    if (c.frame_rate) {
        EXPECT_LE(std::fabs(static_cast<double>(m.frame_rate) - x.v_rate), 0.5 + 1e-4) << x.v_rate;
    }
}

// What a consumer with no doublescan flag is given for a doublescan
// Modeline entry: the same signal, its lines drawn twice.
Mode drawn_twice(Mode m)
{
    for (long& x : m.v)
        x *= 2;
    m.doublescan = false;
    return m;
}

// Every mode line read back is its Modeline's mode (a doublescan one as
// NAME_x2 with its lines drawn twice, and a note that says so); every
// Modeline entry is read back or named on standard error as a scan the
// consumer has no flag for, which ends the run with status 1; every other
// line is blank or a comment of the consumer's file.
void check(const std::vector<std::string>& args)
{
    SCOPED_TRACE(testing::PrintToString(args));
    const Run x = run(args, "modeline");
    ASSERT_EQ(x.status, 0) << x.err;
    const std::map<std::string, Mode> modes = modelines(x.out);
    ASSERT_FALSE(modes.empty());
    for (const Consumer& c : consumers) {
        std::map<std::string, Mode> expected;
        // What the Modeline run says too (a game list's notes and count),
        // and left_out: the leads of the lines.
        std::vector<std::string> notes = lines_of(x.err), left_out;
        for (const auto& [n, m] : modes)
            if (m.interlaced && !c.interlace) {
                left_out.push_back(std::string(c.lead) + ": " + n + ": interlaced, which ");
            } else if (m.doublescan) {
                expected[n + "_x2"] = drawn_twice(m);
                notes.push_back(n + ": written as " + std::to_string(m.h[0]) + "x" + std::to_string(2 * m.v[0]) +
                                ", each line drawn twice");
            } else {
                expected[n] = m;
            }
        const Run r = run(args, c.option);
        // The lines under each "COMMENT NAME: ..." line (or a header's).
        std::vector<std::pair<std::string, std::vector<std::string>>> blocks;
        for (const std::string& line : lines_of(r.out))
            if (line.rfind(std::string(c.comment) + " ", 0) == 0)
                blocks.push_back({line.substr(2, line.find(':') - 2), {}});
            else if (!line.empty() && !blocks.empty())
                blocks.back().second.push_back(line);
            else
                ASSERT_TRUE(line.empty()) << c.option << " writes a line before its first comment: " << line;
        std::map<std::string, Mode> read;
        for (const auto& [name, lines] : blocks) {
            if (lines.empty())
                continue;
            const auto mode = c.read(lines);
            ASSERT_TRUE(mode) << c.option << " cannot read: " << testing::PrintToString(lines);
            ASSERT_TRUE(expected.count(name)) << c.option << " names no Modeline entry: " << name;
            EXPECT_EQ(mode->commented_out, c.one_in_use && !read.empty()) << c.option << ' ' << name;
            read[name] = *mode;
            expect_same_mode(c, name, expected.at(name), *mode);
        }
        for (const auto& [n, m] : expected)
            EXPECT_TRUE(read.count(n)) << c.option << " leaves out " << n;
        EXPECT_EQ(read.size(), expected.size()) << c.option;
        // A mode left out fails the run; the lines printed stay. A mode
        // drawn twice is a note.
        EXPECT_EQ(r.status, left_out.empty() ? 0 : 1) << c.option << ' ' << r.err;
        // One line on standard error for each, and nothing else there.
        for (const std::string& line : lines_of(r.err)) {
            const auto noted = std::find(notes.begin(), notes.end(), line);
            const auto named = std::find_if(left_out.begin(), left_out.end(),
                                            [&](const std::string& lead) { return line.rfind(lead, 0) == 0; });
            EXPECT_TRUE(noted != notes.end() || named != left_out.end())
                << c.option << " names what it should not: " << line;
            if (noted != notes.end())
                notes.erase(noted);
            else if (named != left_out.end())
                left_out.erase(named);
        }
        EXPECT_TRUE(left_out.empty()) << c.option << " does not name " << testing::PrintToString(left_out);
        EXPECT_TRUE(notes.empty()) << c.option << " does not note " << testing::PrintToString(notes);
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

// Every game of a list: the modes named by the games, one of them
// interlaced, on a range monitor.
TEST(DeviceReadBack, AGameList)
{
    check({"/arcade_15", "/games", std::string(SOURCE_DIR) + "/tests/tunevid/games/machines.xml"});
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
