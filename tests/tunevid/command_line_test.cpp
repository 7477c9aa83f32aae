/*
 * Checks how command line arguments become the settings of a CommandLine, and what is said when
 * they cannot. Most tests build a Parsed, which runs read_command_line over its arguments, and
 * then look at the monitor request, the limits, the geometry or the message. Those about messages
 * and terminal output call tunevid_main with string streams instead, to see the status and both
 * outputs. The preset tests take the same route through Parsed, naming each preset as an option,
 * so they cover the option's lookup as well as its numbers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/command_line.h"
#include "cli/presets.h"
#include "cli/tunevid_main.h"

namespace {

// Keeps the arguments beside the result because cl.sizes points into args. A copy of a Parsed
// would have sizes that still point into the first one's arguments.
struct Parsed {
    std::vector<std::string> args;
    CommandLine cl;
    std::optional<std::string> error;

    explicit Parsed(std::vector<std::string> arguments) : args(std::move(arguments))
    {
        // The program name takes index 0, so the first argument given is args[1]. It goes in
        // before the reading, since an insertion afterwards would move the strings that cl.sizes
        // points to.
        args.insert(args.begin(), "tunevid");
        error = read_command_line(args, cl);
    }
};

TEST(CommandLine, ClockUnits)
{
    Parsed h({"/vga", "/h", "31.469"});
    // Line rates are given in kHz and pixel clocks in MHz, but both are kept in Hz: 31.469 becomes
    // 31469 and 25.175 becomes 25175000. Frame rates are in Hz already.
    EXPECT_EQ(h.cl.monitor.request.horz_clock, 31469);
    Parsed p({"/vga", "/p", "25.175"});
    EXPECT_DOUBLE_EQ(p.cl.monitor.request.pixel_clock, 25175000);
    // The horizontal bit comes from /vga; /p adds its own and takes none away.
    EXPECT_EQ(p.cl.monitor.request.given, GIVEN_PIXEL | GIVEN_HORZ);
    Parsed v({"/vga", "/c", "/v", "60"});
    EXPECT_EQ(v.cl.monitor.request.vert_clock, 60);
    EXPECT_EQ(v.cl.monitor.request.given, GIVEN_VERT);
    // Limits use the units of the clocks they bound, so /hmin 30 is 30000 Hz while /vmin 50 stays
    // 50.
    Parsed limits({"/vga", "/pmin", "0", "/hmin", "30", "/vmin", "50", "/vmax", "90"});
    EXPECT_EQ(limits.cl.monitor.limits.pixel_clock_min, 0);
    EXPECT_EQ(limits.cl.monitor.limits.horz_clock_min, 30000);
    EXPECT_EQ(limits.cl.monitor.limits.vert_clock_min, 50);
    EXPECT_EQ(limits.cl.monitor.limits.vert_clock_max, 90);
}

TEST(CommandLine, ClockTextFollowsTheNumberGrammar)
{
    // The longest leading part that is a decimal number counts and the rest is ignored: "2E-1x" is
    // 0.2 kHz, so 200 Hz, and "1e+" is just 1. "0x10" stops after its 0, and text with no number
    // at its start, words such as "inf" included, gives 0.
    const std::pair<const char*, double> table[] = {
        {"abc", 0},      {"  31.5", 31500}, {"+31", 31000}, {"-1", -1000},  {".5", 500},
        {"5.", 5000},    {"1e1", 10000},    {"1e", 1000},   {"1e+", 1000},  {"2E-1x", 200},
        {"0x10", 0},     {"inf", 0},        {"nan", 0},     {"", 0},        {"31.469kHz", 31469},
    };
    for (const auto& [text, hz] : table) {
        Parsed p({"/vga", "/h", text});
        EXPECT_DOUBLE_EQ(p.cl.monitor.request.horz_clock, hz) << text;
    }
    // Too large for a double, the number becomes infinity and not the 0 of text that is no number.
    Parsed huge({"/vga", "/h", "1e999"});
    EXPECT_TRUE(std::isinf(huge.cl.monitor.request.horz_clock));
}

// /c drops the given bits alone: the prefix, sync rule, format and limits of the preset before it
// stay in force, and a clock option after it sets its own bit afresh.
TEST(CommandLine, ClearKeepsEverythingButTheBits)
{
    Parsed p({"/vga", "/c", "/v", "70"});
    EXPECT_FALSE(p.error);
    EXPECT_EQ(p.cl.monitor.prefix, "pc_31.5");
    EXPECT_TRUE((p.cl.monitor.sync == SyncRule::vga));
    EXPECT_DOUBLE_EQ(p.cl.monitor.request.horz.active, 0.8);
    EXPECT_EQ(p.cl.monitor.request.given, GIVEN_VERT);

    Parsed s({"/svga60", "/c", "/h", "35"});
    EXPECT_EQ(s.cl.monitor.limits.horz_clock_min, 30000);
    EXPECT_EQ(s.cl.monitor.request.given, GIVEN_HORZ);
}

TEST(CommandLine, PresetsAddBitsAndLaterOnesOverwrite)
{
    // /pal replaces the clock, format and prefix of /vga but sets no sync rule, so the one from
    // /vga remains.
    Parsed p({"/vga", "/pal"});
    EXPECT_EQ(p.cl.monitor.request.given, GIVEN_HORZ | GIVEN_VERT);
    EXPECT_EQ(p.cl.monitor.request.horz_clock, 15625);
    EXPECT_EQ(p.cl.monitor.request.vert_clock, 50);
    EXPECT_EQ(p.cl.monitor.prefix, "pal");
    EXPECT_DOUBLE_EQ(p.cl.monitor.request.horz.active, 0.8125);
    EXPECT_TRUE((p.cl.monitor.sync == SyncRule::vga));

    // /h takes the next argument as its value whatever it looks like. "/vga" is thus read as the
    // number 0, the horizontal bit is set all the same, and no preset supplies a format.
    Parsed value({"/h", "/vga"});
    EXPECT_EQ(value.cl.monitor.request.horz_clock, 0);
    EXPECT_EQ(value.cl.monitor.request.given, GIVEN_HORZ);
    EXPECT_EQ(value.cl.monitor.prefix, "test");
    EXPECT_EQ(value.error, "No horizontal format");
}

TEST(CommandLine, SizesBeginAtTheFirstArgumentStartingWithADigit)
{
    Parsed p({"/vga", "640x480", "/p", "25"});
    EXPECT_FALSE(p.error);
    // Everything from "640x480" on is a size, "/p" and "25" included, which makes three and leaves
    // the pixel bit unset.
    ASSERT_EQ(p.cl.sizes.size(), 3u);
    EXPECT_EQ(p.cl.sizes.data(), &p.args[2]);
    EXPECT_EQ(p.cl.monitor.request.given, GIVEN_HORZ);
    Parsed none({"/vga"});
    EXPECT_TRUE(none.cl.sizes.empty());
}

TEST(CommandLine, MessagesQuoteTheArgumentAsWritten)
{
    // Found by fuzzing: an argument holding a newline is echoed whole.
    std::ostringstream out, err;
    EXPECT_EQ(tunevid_main({"tunevid", "/ata/\nmina"}, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "Unknow option /ata/\nmina\n");
}

// The last argument of tunevid_main says that the output is a terminal. Text is printed there as
// usual, while /edid ends with status 1 before a byte is written.
TEST(CommandLine, OnlyBinaryOutputIsKeptFromATerminal)
{
    std::ostringstream out, err;
    EXPECT_EQ(tunevid_main({"tunevid", "/vga", "640x480"}, out, err, true), 0);
    EXPECT_THAT(out.str(), testing::StartsWith("tunevid1 = pc_31.5_640x480 "));
    std::ostringstream edid_out, edid_err;
    EXPECT_EQ(tunevid_main({"tunevid", "/vga", "/edid", "640x480"}, edid_out, edid_err, true), 1);
    EXPECT_EQ(edid_out.str(), "");
    EXPECT_EQ(edid_err.str(), "EDID not written to a terminal\n");
}

TEST(CommandLine, ShiftIsTwoWholeNumbersWithin32Bits)
{
    struct Case {
        const char* text;
        bool valid;
        std::int32_t h, v;
    };
    // Each half may carry one sign but no blank, fraction or hexadecimal prefix, and a value one
    // past either end of the range is refused, not clamped. The lowest value is written as a
    // subtraction because 2147483648 does not fit an int.
    const Case cases[] = {
        {"16,-2", true, 16, -2},
        {"+8,+0", true, 8, 0},
        {"-2147483648,2147483647", true, -2147483647 - 1, 2147483647},
        {"0,0", true, 0, 0},
        {"8", false, 0, 0},
        {"a,b", false, 0, 0},
        {"8,", false, 0, 0},
        {",8", false, 0, 0},
        {"1,2,3", false, 0, 0},
        {"2147483648,0", false, 0, 0},
        {"0,-2147483649", false, 0, 0},
        {"8.5,0", false, 0, 0},
        {" 8,0", false, 0, 0},
        {"8 ,0", false, 0, 0},
        {"+-8,0", false, 0, 0},
        {"0x10,0", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        Parsed p({"/pal", "/shift", c.text});
        if (!c.valid) {
            EXPECT_EQ(p.error, "Invalid shift " + std::string(c.text) + ": expected H,V in pixels and lines");
            continue;
        }
        EXPECT_FALSE(p.error) << c.text;
        EXPECT_EQ(p.cl.monitor.geometry.shift_h, c.h) << c.text;
        EXPECT_EQ(p.cl.monitor.geometry.shift_v, c.v) << c.text;
        // The text is kept as typed beside the numbers: "+8,+0" keeps its signs though the shift
        // is 8 and 0.
        EXPECT_EQ(p.cl.monitor.shift_text, c.text);
    }
}

TEST(CommandLine, HsizeIsAPlainNumberFromHalfToOneAndAHalf)
{
    // Both ends of the range are allowed, and digits may be absent on one side of the point.
    const std::pair<const char*, double> valid[] = {
        {"1.03", 1.03}, {"0.5", 0.5}, {"1.5", 1.5}, {"1", 1}, {".75", 0.75}, {"1.", 1}, {"01.10", 1.1}};
    for (const auto& [text, factor] : valid) {
        Parsed p({"/pal", "/hsize", text});
        EXPECT_FALSE(p.error) << text;
        EXPECT_EQ(p.cl.monitor.geometry.hsize, factor) << text;
        EXPECT_EQ(p.cl.monitor.hsize_text, text);
    }
    // Stricter than the clocks, which accept a sign, an exponent, leading blanks and trailing
    // text. Here each of these is an error, as is a value just outside the range, such as 0.49 or
    // 1.51.
    for (const char* text : {"0", "2", "0.49", "1.51", "-1", "+1", "1e0", "inf", "nan", "1.0.0", ".", "", "1,1", " 1"}) {
        Parsed p({"/pal", "/hsize", text});
        EXPECT_EQ(p.error, "Invalid hsize " + std::string(text) + ": expected a number from 0.5 to 1.5");
    }
}

TEST(CommandLine, GeometryOutlivesPresetsAndClearAndTheLaterCounts)
{
    // The geometry comes first, so that two presets and a /c have the chance to reset it; of the
    // two /hsize values the second holds.
    Parsed p({"/shift", "16,-2", "/hsize", "0.9", "/hsize", "1.03", "/pal", "/c", "/arcade_15", "/v", "60"});
    EXPECT_FALSE(p.error);
    EXPECT_EQ(p.cl.monitor.geometry.shift_h, 16);
    EXPECT_EQ(p.cl.monitor.geometry.shift_v, -2);
    EXPECT_EQ(p.cl.monitor.geometry.hsize, 1.03);
    EXPECT_EQ(p.cl.monitor.shift_text, "16,-2");
    EXPECT_EQ(p.cl.monitor.hsize_text, "1.03");
    // Without them nothing is given: the lines print as solved.
    Parsed none({"/pal"});
    EXPECT_TRUE(none.cl.monitor.shift_text.empty());
    EXPECT_TRUE(none.cl.monitor.hsize_text.empty());
    EXPECT_EQ(none.cl.monitor.geometry.hsize, 1.0);
}

// The stream's default of six significant digits sets the precision of the comparison. The four
// parts are fractions of the whole line or frame, so they add up to 1 but for rounding.
std::string parts(const AxisFormat& f)
{
    std::ostringstream s;
    s << f.active << ' ' << f.front << ' ' << f.sync << ' ' << f.back;
    return s.str();
}

TEST(Presets, NormalisedFormatsToSixDigits)
{
    const std::tuple<const char*, const char*, const char*> table[] = {
        {"atari_standard", "0.737421 0.0754717 0.0738994 0.113208", "0.916168 0.011976 0.011976 0.0598802"},
        {"atari_extended", "0.792079 0.0115512 0.0643564 0.132013", "0.920635 0.015873 0.010582 0.0529101"},
        {"atari_medium", "0.8 0.02 0.1 0.08", "0.922156 0.00598802 0.011976 0.0598802"},
        {"vga", "0.8 0.02 0.12 0.06", "0.914286 0.0190476 0.00380952 0.0628571"},
        {"svga60", "0.8 0.02 0.12 0.06", "0.914286 0.0190476 0.00380952 0.0628571"},
        {"svga57", "0.8 0.02 0.12 0.06", "0.914286 0.0190476 0.00380952 0.0628571"},
        {"atari_vga", "0.807571 0.0126183 0.126183 0.0536278", "0.853147 0.0699301 0.013986 0.0629371"},
        {"hp_vga", "0.792257 0.0295877 0.118665 0.0594901", "0.914269 0.0209832 0.00359712 0.0611511"},
        {"pal", "0.8125 0.0257812 0.0734375 0.0882813", "0.9232 0.0096 0.0096 0.0576"},
        {"ntsc", "0.828346 0.023622 0.0740157 0.0740157", "0.92381 0.0114286 0.0114286 0.0533333"},
    };
    // A preset added without a row here fails at this point.
    ASSERT_EQ(presets().size(), std::size(table));
    for (const auto& [name, horz, vert] : table) {
        Parsed p({std::string("/") + name});
        EXPECT_EQ(parts(p.cl.monitor.request.horz), horz) << name;
        EXPECT_EQ(parts(p.cl.monitor.request.vert), vert) << name;
    }
}

TEST(Presets, AtariConstantsAreTheSpanDifferences)
{
    struct Spans {
        const char* name;
        // Active time, sync, sync with back porch, and total. For the lines of atari_standard the
        // back porch is (11.9 - 4.7) / 63.6 = 0.113208 and the front porch (63.6 - 46.9 - 11.9) /
        // 63.6 = 0.0754717.
        double h[4], v[4];
    };
    const Spans table[] = {
        {"atari_standard", {46.9, 4.7, 11.9, 63.6}, {15.3, 0.2, 1.2, 16.7}},
        {"atari_extended", {48.0, 3.9, 11.9, 60.6}, {17.4, 0.2, 1.2, 18.9}},
        {"atari_medium", {32.0, 4.0, 7.2, 40.0}, {15.4, 0.2, 1.2, 16.7}},
        {"atari_vga", {25.6, 4.0, 5.7, 31.7}, {12.2, 0.2, 1.1, 14.3}},
    };
    for (const Spans& s : table) {
        Parsed p({std::string("/") + s.name});
        const AxisFormat h = AxisFormat::from_spans(s.h[0], s.h[1], s.h[2], s.h[3]);
        const AxisFormat v = AxisFormat::from_spans(s.v[0], s.v[1], s.v[2], s.v[3]);
        // Compared exactly: a porch worked out by hand and typed in as a rounded constant could
        // differ in its last bits and fail.
        EXPECT_EQ(p.cl.monitor.request.horz.front, h.front) << s.name;
        EXPECT_EQ(p.cl.monitor.request.horz.back, h.back) << s.name;
        EXPECT_EQ(p.cl.monitor.request.vert.front, v.front) << s.name;
        EXPECT_EQ(p.cl.monitor.request.vert.back, v.back) << s.name;
    }
}

TEST(Presets, ClocksLimitsAndPrefixes)
{
    struct Row {
        const char* name;
        std::uint32_t given;
        double horz, vert;
        bool sync_vga;
        double horz_clock_min;
        const char* prefix;
    };
    const Row rows[] = {
        {"atari_standard", GIVEN_HORZ, 15720, 0, false, 0, "standard"},
        {"atari_extended", GIVEN_HORZ, 16500, 0, false, 0, "extended"},
        {"atari_medium", GIVEN_HORZ, 25000, 0, false, 0, "medium"},
        {"vga", GIVEN_HORZ, 31469, 0, true, 0, "pc_31.5"},
        {"atari_vga", GIVEN_HORZ, 31550, 0, true, 0, "atari_vga"},
        {"hp_vga", GIVEN_HORZ, 31476, 0, true, 0, "hp_vga"},
        {"pal", GIVEN_HORZ | GIVEN_VERT, 15625, 50, false, 0, "pal"},
        {"ntsc", GIVEN_HORZ | GIVEN_VERT, 15734, 59.94, false, 0, "ntsc"},
        {"svga60", GIVEN_VERT, 0, 60, false, 30000, "pc_mult60"},
        {"svga57", GIVEN_VERT, 0, 57, false, 30000, "pc_mult57"},
    };
    for (const Row& r : rows) {
        // A dash introduces an option as well as a slash does; the other preset tests use the
        // slash.
        Parsed p({std::string("-") + r.name});
        EXPECT_FALSE(p.error) << r.name;
        EXPECT_EQ(p.cl.monitor.request.given, r.given) << r.name;
        // A 0 in the table stands for a clock that the preset does not give, so only clocks whose
        // bit is set are compared.
        if (r.given & GIVEN_HORZ) {
            EXPECT_EQ(p.cl.monitor.request.horz_clock, r.horz) << r.name;
        }
        if (r.given & GIVEN_VERT) {
            EXPECT_EQ(p.cl.monitor.request.vert_clock, r.vert) << r.name;
        }
        EXPECT_EQ((p.cl.monitor.sync == SyncRule::vga), r.sync_vga) << r.name;
        EXPECT_EQ(p.cl.monitor.limits.horz_clock_min, r.horz_clock_min) << r.name;
        EXPECT_EQ(p.cl.monitor.prefix, r.prefix) << r.name;
    }
}

}  // namespace

namespace {

TEST(CommandLine, HelpWhereNoOptionStoodBefore)
{
    // -h is help only when no value follows it, and /h never is, even when it stands last. --help
    // and /? need no such condition, and --help holds in capitals too.
    const std::pair<std::vector<std::string>, bool> table[] = {
        {{"--help"}, true},          {{"--HELP"}, true}, {{"/?"}, true},         {{"-h"}, true},
        {{"/vga", "-H"}, true},      {{"--help", "/bogus"}, true},
        {{"-h", "15", "/vga"}, false},  // the line rate, as ever
        {{"/h"}, false},             {{"/-help"}, false}, {{"-help"}, false},
    };
    for (const auto& [args, help] : table) {
        Parsed p(args);
        EXPECT_EQ(p.cl.help, help) << testing::PrintToString(args);
    }
    // The unknown option stands before --help, so its message is still reported.
    EXPECT_EQ(Parsed({"/bogus", "--help"}).error, "Unknow option /bogus");
}

}  // namespace
