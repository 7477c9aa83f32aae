// edid-decode judges every EDID tunevid writes. In the standard's form it
// must pass the conformity check without a warning, and the timings it
// reads back must be the modes tunevid prints with /modeline for the same
// command line, the clock rounded to 10 kHz: progressive modes compared with
// the -X modelines, interlaced ones with the long listing, which gives each
// field's porches. In the kernel's form (judged by the kernel itself in
// tests/kernel) it must parse every block, report nothing but what the
// kernel's form means to differ in, and list the same timings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using test_support::ChildResult;
using test_support::run_child;

struct Modeline {
    std::string name;
    double clock;  // MHz
    unsigned h[4];
    unsigned v[4];
    std::vector<std::string> flags;  // lower case: -hsync, +vsync, interlace, doublescan
};

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool has_flag(const Modeline& m, const std::string& flag)
{
    return std::find(m.flags.begin(), m.flags.end(), flag) != m.flags.end();
}

// Both tunevid's lines and edid-decode's -X lines: Modeline "NAME" CLOCK
// H1 H2 H3 H4 V1 V2 V3 V4 FLAGS..., anything after a '#' a comment.
std::vector<Modeline> modelines(const std::string& text)
{
    std::vector<Modeline> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find('#'));
        const std::size_t at = line.find("Modeline \"");
        if (at == std::string::npos)
            continue;
        const std::size_t name_end = line.find('"', at + 10);
        Modeline m{line.substr(at + 10, name_end - at - 10), 0, {}, {}, {}};
        std::istringstream fields(line.substr(name_end + 1));
        fields >> m.clock >> m.h[0] >> m.h[1] >> m.h[2] >> m.h[3] >> m.v[0] >> m.v[1] >> m.v[2] >> m.v[3];
        for (std::string word; fields >> word;)
            m.flags.push_back(lower(word));
        if (fields.eof() && !fields.bad())
            found.push_back(m);
    }
    return found;
}

// Front porch, sync width, back porch and polarity of one axis (of one field).
struct Porches {
    unsigned front, sync, back;
    char pol;
};

// One detailed timing of edid-decode's long listing.
struct Listed {
    unsigned width, height;
    bool interlaced;
    double clock;   // MHz
    double v_rate;  // Hz, of a field when interlaced
    double h_rate;  // kHz
    std::optional<Porches> h;
    std::vector<Porches> fields;  // one for a progressive mode, two for an interlaced one
};

// "Hfront 24 Hsync 72 Hback 80 Hpol N" and its vertical twin, by the words
// edid-decode puts before each value.
std::optional<Porches> porches(const std::string& line, const std::string& axis)
{
    std::istringstream words(line);
    std::string f, s, b, p, polarity;
    Porches v{};
    words >> f >> v.front >> s >> v.sync >> b >> v.back >> p >> polarity;
    if (!words || f != axis + "front" || s != axis + "sync" || b != axis + "back" || p != axis + "pol" ||
        polarity.size() != 1)
        return std::nullopt;
    v.pol = polarity[0];
    return v;
}

// The lines under "Warnings:" and "Failures:" that say what is wrong.
std::vector<std::string> findings(const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream lines(text);
    bool in = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "Warnings:" || line == "Failures:") {
            in = true;
            continue;
        }
        if (line.rfind("EDID conformity:", 0) == 0)
            in = false;
        // Block headings ("Block 1, CTA-861 Extension Block:", "EDID:") are
        // not findings.
        if (in && line.rfind("  ", 0) == 0)
            found.push_back(line);
    }
    return found;
}

std::vector<Listed> long_listing(const std::string& text)
{
    std::vector<Listed> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t dtd = line.find("DTD ");
        const std::size_t colon = line.find(':', dtd);
        if (dtd != std::string::npos && colon != std::string::npos) {
            // "DTD 1:   768x576i   50.000000 Hz   4:3     15.625 kHz     14.750000 MHz"
            std::istringstream words(line.substr(colon + 1));
            std::string size, hz, aspect, khz, mhz;
            double rate, line_rate, clock;
            words >> size >> rate >> hz >> aspect >> line_rate >> khz >> clock >> mhz;
            const std::size_t x = size.find('x');
            if (!words || hz != "Hz" || khz != "kHz" || mhz != "MHz" || x == std::string::npos)
                continue;
            found.push_back({static_cast<unsigned>(std::stoul(size.substr(0, x))),
                             static_cast<unsigned>(std::stoul(size.substr(x + 1))), size.back() == 'i', clock,
                             rate, line_rate, std::nullopt, {}});
        } else if (found.empty()) {
            continue;
        } else if (const auto h = porches(line, "H")) {
            found.back().h = h;
        } else if (const auto v = porches(line, "V")) {
            found.back().fields.push_back(*v);
        }
    }
    return found;
}

std::string listed_name(const std::string& text)
{
    const std::string key = "Display Product Name: '";
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return "(none)";
    const std::size_t start = at + key.size();
    return text.substr(start, text.find('\'', start) - start);
}

// "Monitor ranges (Bare Limits): 50-51 Hz V, 15-16 kHz H, max dotclock 20 MHz"
struct Ranges {
    unsigned v_min, v_max, h_min, h_max, clock;
    bool operator==(const Ranges&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Ranges& r)
{
    return out << r.v_min << '-' << r.v_max << " Hz, " << r.h_min << '-' << r.h_max << " kHz, " << r.clock << " MHz";
}

std::optional<Ranges> listed_ranges(const std::string& text)
{
    const std::string key = "Monitor ranges (Bare Limits): ";
    const std::size_t at = text.find(key);
    Ranges r{};
    if (at == std::string::npos)
        return std::nullopt;
    const char* format = "%u-%u Hz V, %u-%u kHz H, max dotclock %u MHz";
    if (std::sscanf(text.c_str() + at + key.size(), format, &r.v_min, &r.v_max, &r.h_min, &r.h_max, &r.clock) != 5)
        return std::nullopt;
    return r;
}

// The range limits claim what the descriptors need and no more: the hull of
// the rates edid-decode computes from them, widened to whole Hz and kHz, and
// the highest clock rounded up to 10 MHz.
Ranges hull(const std::vector<Listed>& listed)
{
    double v_min = 1e9, v_max = 0, h_min = 1e9, h_max = 0, clock = 0;
    for (const Listed& l : listed) {
        v_min = std::min(v_min, l.v_rate);
        v_max = std::max(v_max, l.v_rate);
        h_min = std::min(h_min, l.h_rate);
        h_max = std::max(h_max, l.h_rate);
        clock = std::max(clock, l.clock);
    }
    const auto whole = [](double v) { return static_cast<unsigned>(v); };
    return {whole(std::floor(v_min)), whole(std::ceil(v_max)), whole(std::floor(h_min)), whole(std::ceil(h_max)),
            whole(std::ceil(clock / 10) * 10)};
}

double nearest_10khz(double mhz)
{
    return std::round(mhz * 100) / 100;
}

struct Case {
    const char* name;
    std::vector<std::string> args;     // without the syntax option
    std::vector<std::string> carried;  // the mode names the EDID holds, in order
    const char* monitor;               // the name descriptor
};

// Every mode /modeline prints for the command line is in the EDID, or named
// on standard error as left out of it.
std::vector<Modeline> carried_or_named(const std::vector<Modeline>& all, const std::string& err)
{
    std::vector<Modeline> carried;
    for (const Modeline& m : all)
        if (err.find("Not in the EDID: " + m.name + ": ") == std::string::npos)
            carried.push_back(m);
    return carried;
}

const Case cases[] = {
    {"vga_positive_hsync", {"/vga", "640x480", "640x350"}, {"pc_31.5_640x480", "pc_31.5_640x350"}, "pc_31.5"},
    {"vga_positive_vsync_doublescan_left_out", {"/vga", "640x400", "320x200"}, {"pc_31.5_640x400"}, "pc_31.5"},
    {"vga_interlaced", {"/vga", "1024x768"}, {"pc_31.5_1024x768"}, "pc_31.5"},
    {"atari_vga_doublescan_left_out", {"/atari_vga", "640x480", "320x240"}, {"atari_vga_640x480"}, "atari_vga"},
    {"hp_vga", {"/hp_vga", "640x480"}, {"hp_vga_640x480"}, "hp_vga"},
    {"atari_standard_doubled_width", {"/atari_standard", "/pmin", "10", "320x200"}, {"standard_640x200"},
     "standard"},
    {"atari_extended_interlaced", {"/atari_extended", "640x400", "800x600"},
     {"extended_640x400", "extended_800x600"}, "extended"},
    {"atari_medium_doublescan_left_out", {"/atari_medium", "640x400", "320x200"}, {"medium_640x400"}, "medium"},
    {"pal_interlaced_slow_clock_left_out", {"/pal", "/c", "/h", "15.625", "768x576", "320x240"}, {"pal_768x576"},
     "pal"},
    {"pal_doubled_width", {"/pal", "/c", "/h", "15.625", "/pmin", "10", "320x240"}, {"pal_640x240"}, "pal"},
    {"pal_fixed_frame_rate", {"/pal", "/c", "/v", "50", "768x576"}, {"pal_768x576"}, "pal"},
    {"ntsc_interlaced", {"/ntsc", "/c", "/h", "15.734", "640x480", "720x480"}, {"ntsc_640x480", "ntsc_720x480"},
     "ntsc"},
    {"ntsc_fixed_frame_rate", {"/ntsc", "/c", "/v", "59.94", "720x480", "320x240"}, {"ntsc_720x480"}, "ntsc"},
    {"svga60", {"/svga60", "1024x768", "1280x1024"}, {"pc_mult60_1024x768", "pc_mult60_1280x1024"}, "pc_mult60"},
    {"svga57", {"/svga57", "800x600", "1600x1200"}, {"pc_mult57_800x600", "pc_mult57_1600x1200"}, "pc_mult57"},
    {"arcade_15_slow_clocks_left_out", {"/arcade_15", "/pmin", "10", "320x240", "640x480"},
     {"arcade_15_640x240", "arcade_15_640x480"}, "arcade_15"},
    {"arcade_31", {"/arcade_31", "640x480", "640x400@60"}, {"arcade_31_640x480", "arcade_31_640x400_60"}, "arcade_31"},
    // Geometry: moved interlaced fields, and modes sized at the same line rate.
    {"pal_shifted_interlaced", {"/pal", "/c", "/h", "15.625", "/shift", "8,-2", "768x576", "720x576"},
     {"pal_768x576", "pal_720x576"}, "pal"},
    {"svga60_sized_and_shifted", {"/svga60", "/hsize", "0.9", "/shift", "-8,1", "1024x768", "1280x1024"},
     {"pc_mult60_1024x768", "pc_mult60_1280x1024"}, "pc_mult60"},
    {"explicit_formats_fixed_pixel_clock",
     {"/fh", "640,16,96,48", "/fv", "480,10,2,33", "/p", "25.175", "640x480", "320x240"},
     {"test_640x480"},
     "test"},
};

ChildResult tunevid(const std::string& syntax, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{TUNEVID_PATH, syntax};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_child(argv);
}

ChildResult edid_decode(const std::string& option, const std::string& file)
{
    return run_child({EDID_DECODE_EXECUTABLE, option, file});
}

class EdidDecode : public testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        if (std::string(EDID_DECODE_EXECUTABLE).empty() || access(EDID_DECODE_EXECUTABLE, X_OK) != 0)
            GTEST_SKIP() << "edid-decode not found (Debian package edid-decode): the EDIDs tunevid writes are not "
                            "checked";
        directory.emplace();
    }
    std::optional<test_support::TempDir> directory;
};

void expect_progressive(const Modeline& want, const Modeline& got)
{
    EXPECT_NEAR(got.clock, nearest_10khz(want.clock), 0.0005);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got.h[i], want.h[i]) << "horizontal value " << i;
        EXPECT_EQ(got.v[i], want.v[i]) << "vertical value " << i;
    }
    EXPECT_EQ(got.flags, want.flags);
}

// A field of an interlaced frame: the frame's line positions halved, as the
// kernel programs them.
void expect_interlaced(const Modeline& want, const Listed& got)
{
    EXPECT_TRUE(got.interlaced);
    EXPECT_EQ(got.width, want.h[0]);
    EXPECT_EQ(got.height, want.v[0]);
    EXPECT_NEAR(got.clock, nearest_10khz(want.clock), 0.0000005);
    ASSERT_TRUE(got.h.has_value());
    EXPECT_EQ(got.h->front, want.h[1] - want.h[0]);
    EXPECT_EQ(got.h->sync, want.h[2] - want.h[1]);
    EXPECT_EQ(got.h->back, want.h[3] - want.h[2]);
    EXPECT_EQ(got.h->pol, has_flag(want, "+hsync") ? 'P' : 'N');
    ASSERT_EQ(got.fields.size(), 2u);
    for (const Porches& f : got.fields) {
        EXPECT_EQ(f.front, want.v[1] / 2 - want.v[0] / 2);
        EXPECT_EQ(f.sync, want.v[2] / 2 - want.v[1] / 2);
        EXPECT_EQ(f.back, want.v[3] / 2 - want.v[2] / 2);
        EXPECT_EQ(f.pol, has_flag(want, "+vsync") ? 'P' : 'N');
    }
}

TEST_P(EdidDecode, PassesAndReadsBackAsTheModelines)
{
    const Case& c = GetParam();
    const ChildResult text = tunevid("/modeline", c.args);
    ASSERT_EQ(text.status, 0) << text.err;
    std::vector<Modeline> want;
    for (const std::string& name : c.carried) {
        bool found = false;
        for (const Modeline& m : modelines(text.out))
            if (m.name == name) {
                want.push_back(m);
                found = true;
            }
        ASSERT_TRUE(found) << name << " is not among\n" << text.out;
    }

    const ChildResult binary = tunevid("/edid_standard", c.args);
    ASSERT_EQ(binary.status, 0) << binary.err;
    // The others are named, each once.
    EXPECT_EQ(carried_or_named(modelines(text.out), binary.err).size(), want.size()) << binary.err;
    EXPECT_EQ(static_cast<std::size_t>(std::count(binary.err.begin(), binary.err.end(), '\n')),
              modelines(text.out).size() - want.size())
        << binary.err;
    ASSERT_EQ(binary.out.size(), 128u);
    const std::string file = (directory->path() / c.name).string() + ".bin";
    std::ofstream(file, std::ios::binary) << binary.out;

    const ChildResult check = edid_decode("-c", file);
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("EDID conformity: PASS"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("Warnings:"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("Failures:"), std::string::npos) << check.out;

    const ChildResult x = edid_decode("-X", file);
    const ChildResult listing = edid_decode("-L", file);
    const std::vector<Modeline> read_back = modelines(x.out);
    const std::vector<Listed> listed = long_listing(listing.out);
    ASSERT_EQ(read_back.size(), want.size()) << x.out;
    ASSERT_EQ(listed.size(), want.size()) << listing.out;
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        if (has_flag(want[i], "interlace")) {
            expect_interlaced(want[i], listed[i]);
            EXPECT_TRUE(has_flag(read_back[i], "interlace"));
        } else {
            expect_progressive(want[i], read_back[i]);
        }
    }
    EXPECT_EQ(listed_name(listing.out), c.monitor);
    EXPECT_EQ(listed_ranges(listing.out), hull(listed)) << listing.out;
    EXPECT_NE(listing.out.find("First detailed timing includes the native pixel format and preferred refresh rate"),
              std::string::npos);
}

// What edid-decode may say of the kernel's form, and why each is right for
// the kernel.
const char* const kernel_form_findings[] = {
    // A frame's values in an interlaced descriptor read as a field's: the
    // reader halves the rate, the kernel does not.
    "Some timings are out of range of the Monitor Ranges",
    "Vertical Freq:",
    // The kernel takes any clock a descriptor states.
    "Pixelclock < 10 MHz, assuming invalid data",
    // Requirements on the data blocks of digital sinks; an analog monitor's
    // extension holds detailed timings only, which the kernel reads as they are.
    "Required 640x480p60 timings are missing",
    "Missing VCDB",
    // A CRT does overscan.
    "IT Video Formats are overscanned by default",
};

TEST_P(EdidDecode, KernelFormParsesAndListsTheModelines)
{
    const Case& c = GetParam();
    const ChildResult text = tunevid("/modeline", c.args);
    ASSERT_EQ(text.status, 0) << text.err;
    const ChildResult binary = tunevid("/edid", c.args);
    ASSERT_EQ(binary.status, 0) << binary.err;
    const std::vector<Modeline> want = carried_or_named(modelines(text.out), binary.err);
    ASSERT_FALSE(want.empty());
    const std::size_t extensions = want.size() > 2 ? (want.size() - 2 + 5) / 6 : 0;
    ASSERT_EQ(binary.out.size(), 128 * (1 + extensions));
    const std::string file = (directory->path() / c.name).string() + "-kernel.bin";
    std::ofstream(file, std::ios::binary) << binary.out;

    const ChildResult check = edid_decode("-c", file);
    EXPECT_NE(check.out.find("Checksum"), std::string::npos) << check.out;
    for (const std::string& finding : findings(check.out)) {
        const bool known = std::any_of(std::begin(kernel_form_findings), std::end(kernel_form_findings),
                                       [&](const char* f) { return finding.find(f) != std::string::npos; });
        EXPECT_TRUE(known) << finding << "\n" << check.out;
    }

    // edid-decode passes over clocks below 10 MHz; the others in order, an
    // interlaced frame read as a field of its size: twice the height, the
    // frame's own porches.
    std::vector<Modeline> listed_want;
    for (const Modeline& m : want)
        if (nearest_10khz(m.clock) >= 10)
            listed_want.push_back(m);
    const std::vector<Listed> listed = long_listing(edid_decode("-L", file).out);
    ASSERT_EQ(listed.size(), listed_want.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const Modeline& m = listed_want[i];
        SCOPED_TRACE(m.name);
        const bool interlaced = has_flag(m, "interlace");
        EXPECT_EQ(listed[i].interlaced, interlaced);
        EXPECT_EQ(listed[i].width, m.h[0]);
        EXPECT_EQ(listed[i].height, m.v[0] * (interlaced ? 2 : 1));
        EXPECT_NEAR(listed[i].clock, nearest_10khz(m.clock), 0.0000005);
        ASSERT_FALSE(listed[i].fields.empty());
        EXPECT_EQ(listed[i].fields[0].front, m.v[1] - m.v[0]);
        EXPECT_EQ(listed[i].fields[0].sync, m.v[2] - m.v[1]);
        EXPECT_EQ(listed[i].fields[0].back, m.v[3] - m.v[2]);
    }
}

std::string case_name(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(CommandLines, EdidDecode, testing::ValuesIn(cases), case_name);

}  // namespace
