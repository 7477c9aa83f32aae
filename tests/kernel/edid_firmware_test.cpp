// The Linux kernel reads every EDID tunevid writes: the modes it parses
// from the detailed timings must be the /modeline lines of the same command
// line, in order (a doublescan one with its lines drawn twice), less those
// /edid names on standard error as left out.
// One boot reads the EDIDs of the whole table.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>

#include "kernel_vm.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "xorg/mode_entry.h"

namespace {

using kernel_consumer::ParsedMode;
using test_support::ChildResult;
using xorg_consumers::ModeEntry;

struct Case {
    std::string name;
    std::vector<std::string> args;  // without the syntax option
};

// The game sizes of the range rules' table that a range preset shows: all
// but those it leaves out.
Case games(const char* preset, std::initializer_list<std::string_view> left_out = {})
{
    static const char* const sizes[] = {"320x240@60",        "256x224@59.185606", "384x224@59.637405",
                                        "256x240@60.0988",   "320x224@59.922743", "304x224@60.054389",
                                        "336x240@59.15",     "240x320@60",        "512x224@59.92",
                                        "640x480@60",        "512x448@59.94",     "640x480i@59.94",
                                        "768x576@50"};
    Case c{std::string("games_") + preset, {std::string("/") + preset}};
    for (const char* size : sizes)
        if (std::find(left_out.begin(), left_out.end(), size) == left_out.end())
            c.args.emplace_back(size);
    return c;
}

const Case cases[] = {
    {"atari_standard_6mhz_and_doubled_width", {"/atari_standard", "320x240", "640x240"}},
    {"atari_extended_interlaced", {"/atari_extended", "640x400", "800x600"}},
    {"atari_extended_cea_sizes_odd_lines", {"/atari_extended", "1440x576", "720x576"}},
    {"atari_medium_progressive_and_interlaced", {"/atari_medium", "640x400", "800x600"}},
    {"atari_vga_doublescan_drawn_twice", {"/atari_vga", "640x480", "320x240"}},
    {"hp_vga", {"/hp_vga", "640x480", "800x600"}},
    {"vga_positive_sync", {"/vga", "640x350", "640x400"}},
    {"vga_interlaced_cea_and_not", {"/vga", "1024x768", "1920x1080"}},
    {"pal_interlaced_cea_and_not", {"/pal", "/c", "/h", "15.625", "768x576", "720x576"}},
    {"pal_interlaced_cea_doubled_width", {"/pal", "/c", "/h", "15.625", "1440x576", "720x288"}},
    {"pal_6mhz", {"/pal", "/c", "/h", "15.625", "320x240", "384x288"}},
    {"pal_both_clocks_interlaced", {"/pal", "720x576"}},
    {"pal_both_clocks_progressive", {"/pal", "720x288"}},
    {"ntsc_interlaced_cea_and_not", {"/ntsc", "/c", "/h", "15.734", "640x480", "720x480"}},
    {"ntsc_interlaced_cea_doubled_width", {"/ntsc", "/c", "/h", "15.734", "1440x480", "720x240"}},
    {"ntsc_6mhz", {"/ntsc", "/c", "/h", "15.734", "320x240"}},
    {"ntsc_both_clocks", {"/ntsc", "640x480"}},
    {"svga60_seven_modes",
     {"/svga60", "640x480", "800x600", "1024x768", "720x576", "800x480", "960x720", "1280x960"}},
    {"svga60_two_extension_blocks",
     {"/svga60", "640x480", "800x600", "1024x768", "720x576", "800x480", "960x720", "1280x960", "1152x864",
      "1280x1024", "1600x1200", "1280x720", "1024x576", "848x480", "1360x768"}},
    {"svga57_doublescan_drawn_twice", {"/svga57", "640x480", "1024x768"}},
    // Fixed-frequency monitors: 15 kHz modes at 6 to 8 MHz, interlaced
    // frames, three ranges, a refresh asked for.
    {"arcade_15", {"/arcade_15", "320x240", "640x480", "384x288", "384x224@59.63"}},
    {"arcade_15_25_31", {"/arcade_15_25_31", "320x240", "512x384", "640x480", "720x576", "1024x768"}},
    {"pc_31_120", {"/pc_31_120", "320x240@120", "640x480"}},
    // Geometry: moved in the frame's lines (interlaced) and sized at the
    // same line rate, a range monitor's modes both.
    {"pal_shifted_interlaced", {"/pal", "/c", "/h", "15.625", "/shift", "8,-2", "768x576", "720x576", "640x480"}},
    {"svga60_sized", {"/svga60", "/hsize", "0.9", "640x480", "800x600", "1024x768"}},
    {"arcade_15_sized_and_shifted", {"/arcade_15", "/hsize", "1.1", "/shift", "0,-3", "320x240", "640x480"}},
    // The range rules' table: every range preset with the game sizes it
    // shows at their own refresh (/arcade_25 shows none of them), and the
    // rows of one rule each.
    games("generic_15", {"240x320@60"}),
    games("arcade_15", {"240x320@60"}),
    games("arcade_15ex", {"240x320@60"}),
    games("arcade_31", {"240x320@60", "640x480i@59.94", "768x576@50"}),
    games("arcade_15_25", {"240x320@60"}),
    games("arcade_15_25_31", {"240x320@60"}),
    games("k7000", {"240x320@60"}),
    games("k7131", {"240x320@60"}),
    games("h9110", {"240x320@60"}),
    games("d9200", {"240x320@60"}),
    games("d9800"),
    games("m2929", {"640x480i@59.94"}),
    games("ms929", {"240x320@60"}),
    games("ms2930", {"240x320@60"}),
    games("r666b", {"240x320@60"}),
    games("pc_31_120", {"240x320@60", "640x480i@59.94", "768x576@50"}),
    {"pmin_widens", {"/arcade_15", "/pmin", "25", "320x240@60"}},
    {"exact_width", {"/arcade_15", "292x240@60"}},
    {"interlace_asked", {"/arcade_15", "640x480i@60"}},
    {"vga_at_rate_asked", {"/arcade_31", "640x480@60"}},
    {"explicit_formats_fixed_clock",
     {"/fh", "640,16,96,48", "/fv", "480,10,2,33", "/p", "25.175", "640x480", "320x240"}},
};

// The syntax option comes straight after the program, so both runs of a case differ in that one
// word.
std::vector<std::string> tunevid_argv(const std::string& syntax, const Case& c)
{
    std::vector<std::string> argv{TUNEVID_PATH, syntax};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    return argv;
}

// For failure messages: the arguments are joined by spaces without quoting.
std::string command_line(const std::vector<std::string>& argv)
{
    std::string text;
    for (const std::string& a : argv)
        text += (text.empty() ? "" : " ") + a;
    return text;
}

// A Modeline clock in MHz, as printed, to the EDID's 10 kHz (half up, on
// the digits themselves), in kHz.
int edid_clock_khz(const std::string& mhz)
{
    const std::size_t dot = mhz.find('.');
    // The added zeros make sure three digits can be read even from a clock without a fraction.
    // "25.175" gives "175000": 2500 + 10 + 7 is 2517 units, the third digit 5 rounds that up to
    // 2518, and the result is 25180 kHz. Working on the text avoids a binary fraction falling just
    // below the half.
    const std::string digits = (dot == std::string::npos ? "" : mhz.substr(dot + 1)) + "000";
    int units = std::stoi(mhz.substr(0, dot)) * 100 + (digits[0] - '0') * 10 + (digits[1] - '0');
    if (digits[2] >= '5')
        ++units;
    return units * 10;
}

ParsedMode as_kernel_mode(const ModeEntry& m)
{
    using namespace kernel_consumer;
    ParsedMode p;
    p.clock_khz = edid_clock_khz(m.clock);
    p.h = m.h;
    p.v = m.v;
    // A negative sync sets a bit of its own instead of leaving the positive one clear, matching
    // the kernel's flags, where plausible() expects exactly one bit of each pair.
    p.flags = (m.hsync_positive ? phsync : nhsync) | (m.vsync_positive ? pvsync : nvsync) |
              (m.interlace ? interlace : 0u) | (m.doublescan ? dblscan : 0u);
    return p;
}

// A /modeline entry as /edid writes it: a doublescan one, which a
// descriptor has no flag for, as NAME_x2, the same signal with its lines
// drawn twice.
ModeEntry as_written(ModeEntry m)
{
    if (m.doublescan) {
        m.name += "_x2";
        for (auto& v : m.v)
            v *= 2;
        m.doublescan = false;
    }
    return m;
}

// The names on lines "Not in the EDID: NAME: why".
std::vector<std::string> left_out(const std::string& err)
{
    // The name runs from the end of the prefix to the next ": ", so "Not in the EDID: 320x240:
    // why" yields "320x240".
    const std::string prefix = "Not in the EDID: ";
    std::vector<std::string> names;
    for (const std::string& line : xorg_consumers::lines_of(err))
        if (line.compare(0, prefix.size(), prefix) == 0)
            names.push_back(line.substr(prefix.size(), line.find(": ", prefix.size()) - prefix.size()));
    return names;
}

// All cases share one boot: the suite's set-up runs tunevid for the whole table and hands the
// EDIDs to the virtual machine together, and each test then looks up its own part by index.
class KernelReadsEdid : public testing::TestWithParam<std::size_t> {
public:
    static void SetUpTestSuite()
    {
        // The directory must exist before read_edids() writes the initramfs and console text into
        // it.
        directory.emplace();
        std::vector<std::string> edids;
        for (const Case& c : cases) {
            // An entry is added even when a run fails, which keeps runs[i] in step with cases[i].
            CaseRun& run = runs.emplace_back();
            run.modeline = test_support::run_child(tunevid_argv("/modeline", c));
            run.edid = test_support::run_child(tunevid_argv("/edid", c));
            // Failed or empty runs send nothing to the virtual machine, so its numbering can fall
            // behind the table's: if only cases[4] wrote nothing, cases[5] would have edid_index
            // 4.
            if (run.edid.status == 0 && !run.edid.out.empty()) {
                run.edid_index = edids.size();
                edids.push_back(run.edid.out);
            }
        }
        // There is nothing to boot for, and `reading.skip` stays empty, so the cases still run and
        // fail on their own assertions.
        if (edids.empty())
            return;
        const kernel_consumer::KernelFiles files{KERNEL_TEST_QEMU, KERNEL_TEST_IMAGE, KERNEL_TEST_MODULES,
                                                 KERNEL_TEST_BUSYBOX};
        reading = kernel_consumer::read_edids(files, edids, directory->path());
        // A run that went wrong as a whole fails here, which keeps the
        // directory and skips the cases; a single EDID without an answer
        // fails its own case.
        if (reading.skip.empty() && !reading.problem.empty())
            ADD_FAILURE() << reading.problem << "QEMU's standard error:\n"
                          << reading.qemu_err << "console:\n"
                          << reading.console;
    }
    static void TearDownTestSuite() { directory.reset(); }

protected:
    // A missing tool or an unusable kernel set-up skips every case; skipping in SetUp() keeps the
    // test body from running.
    void SetUp() override
    {
        if (!reading.skip.empty())
            GTEST_SKIP() << reading.skip;
    }

    // `edid_index` stays empty when /edid failed or wrote nothing, and must be checked before use.
    struct CaseRun {
        ChildResult modeline, edid;
        std::optional<std::size_t> edid_index;  // in the VM's EDIDs
    };
    // Static because gtest makes a new fixture object for each test, while these results come from
    // the single set-up.
    static inline std::vector<CaseRun> runs;
    static inline kernel_consumer::EdidReading reading;
    static inline std::optional<test_support::TempDir> directory;
};

// Names are optional since the kernel's modes are listed without them; a mode past the end of
// `names` is printed bare.
std::string listing(const std::vector<ParsedMode>& modes, const std::vector<std::string>& names = {})
{
    std::ostringstream text;
    for (std::size_t i = 0; i < modes.size(); ++i)
        text << "  " << (i < names.size() ? names[i] + ": " : "") << modes[i] << "\n";
    return text.str();
}

TEST_P(KernelReadsEdid, ParsesTheModelines)
{
    const Case& c = cases[GetParam()];
    const CaseRun& run = runs[GetParam()];
    const auto modeline_argv = tunevid_argv("/modeline", c);
    ASSERT_EQ(run.modeline.status, 0) << test_support::describe(modeline_argv, run.modeline);
    const auto lines = xorg_consumers::parse_output(run.modeline.out, xorg_consumers::LineSyntax::modeline);
    ASSERT_TRUE(lines.strays.empty()) << test_support::describe(modeline_argv, run.modeline);
    ASSERT_FALSE(lines.modes.empty()) << "no mode to look for\n"
                                      << test_support::describe(modeline_argv, run.modeline);
    ASSERT_EQ(run.edid.status, 0) << command_line(tunevid_argv("/edid", c)) << "\n" << run.edid.err;

    const std::vector<std::string> dropped = left_out(run.edid.err);
    std::vector<ParsedMode> want;
    std::vector<std::string> names;
    std::vector<ModeEntry> written;
    std::transform(lines.modes.begin(), lines.modes.end(), std::back_inserter(written), as_written);
    for (const ModeEntry& m : written)
        if (std::find(dropped.begin(), dropped.end(), m.name) == dropped.end()) {
            want.push_back(as_kernel_mode(m));
            names.push_back(m.name);
        }
    for (const std::string& name : dropped)
        EXPECT_TRUE(std::any_of(written.begin(), written.end(), [&](const ModeEntry& m) { return m.name == name; }))
            << "/edid leaves out " << name << ", which /modeline does not print";

    ASSERT_TRUE(run.edid_index) << command_line(tunevid_argv("/edid", c)) << " wrote nothing";
    const auto& answer = reading.answers.at(*run.edid_index);
    const auto& parsed = answer.modes;
    ASSERT_TRUE(parsed) << "no parse of the EDID of " << command_line(tunevid_argv("/edid", c)) << " seen\n"
                        << answer.why_none << "console:\n"
                        << kernel_consumer::console_for(reading.console, *run.edid_index);
    EXPECT_TRUE(*parsed == want) << command_line(tunevid_argv("/edid", c)) << "\nthe kernel parsed:\n"
                                 << listing(*parsed) << "the /modeline lines, less those left out:\n"
                                 << listing(want, names) << "/edid's standard error:\n"
                                 << run.edid.err;
}

// Gives tests readable names, such as CommandLines/KernelReadsEdid.ParsesTheModelines/hp_vga, in
// place of a bare index.
std::string case_name(const testing::TestParamInfo<std::size_t>& info)
{
    return cases[info.param].name;
}

// The range follows the table's size, so a new row is tested without a change here.
INSTANTIATE_TEST_SUITE_P(CommandLines, KernelReadsEdid, testing::Range<std::size_t>(0, std::size(cases)),
                         case_name);

}  // namespace
