// The script of /xrandr with /output: run by sh against a stand-in xrandr
// that records its arguments (every name arrives as it is, none runs a
// command, a failing --newmode stops the script, the way back names the
// output's mode as its listing marks it), and run twice, then once more
// after the switch, against one dummy Xorg server, every mode read back on
// the output and the way back taking it to the mode it had.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <fstream>
#include <sstream>

#include "dummy_config.h"
#include "mode_entry.h"
#include "output/mode_writer.h"
#include "randr_readback.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "timing/mode_request.h"
#include "timing/vbe_scan_policy.h"
#include "tunevid_cases.h"
#include "x_server.h"

namespace xorg_consumers {
namespace {

namespace fs = std::filesystem;
using test_support::ChildOptions;
using test_support::describe;
using test_support::run_child;

const ChildOptions bounded{.timeout = std::chrono::seconds(20)};

const ::LineSyntax& xrandr_syntax() {
    for (const ::LineSyntax& s : optional_syntaxes())
        if (s.option == "xrandr") return s;
    throw std::logic_error("no xrandr syntax");
}

// The script for a 640x480 line and a 320x240 one (doublescan at 31 kHz)
// with the given name prefix, for the given output.
std::string script_for(const std::string& output, const std::string& prefix) {
    std::ostringstream out, err;
    ModeWriter writer(out, err, xrandr_syntax(), OutputMonitor{output, prefix, {}});
    for (const ModeTiming& t : {ModeTiming{25175000, 640, 656, 752, 800, 480, 490, 492, 525},
                                ModeTiming{12587500, 320, 328, 376, 400, 240, 245, 246, 262}})
        for (const ScanLine& line : vbe_scan_lines(SolvedMode{t, GIVEN_HORZ, false}, {}, SyncRule::vga))
            writer.write(KIND_VBE, prefix, line);
    writer.finish(EdidMonitor{prefix});
    return out.str();
}

// An xrandr that writes each call as [ARG][ARG]... to $XRANDR_LOG and acts
// as X does on a first run: no mode is there to delete or add until
// --newmode made it (the next --addmode then succeeds). With $XRANDR_FAIL
// set, --newmode fails as X does. --query prints $XRANDR_LOG.listing.
constexpr const char* stand_in_xrandr =
    "#!/bin/sh\n"
    "{ for a in \"$@\"; do printf '[%s]' \"$a\"; done; echo; } >> \"$XRANDR_LOG\"\n"
    "case $1 in\n"
    "--query) cat \"$XRANDR_LOG.listing\"; exit 0;;\n"
    "--newmode) [ -z \"$XRANDR_FAIL\" ] || { echo 'X Error of failed request:  BadValue' >&2; exit 1; }\n"
    "    : > \"$XRANDR_LOG.made\"; exit 0;;\n"
    "--addmode) [ -e \"$XRANDR_LOG.made\" ] && rm \"$XRANDR_LOG.made\";;\n"
    "--output) exit 0;;\n"
    "*) exit 1;;\n"
    "esac\n";

class StandInXrandr : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir_ / "bin");
        std::ofstream(dir_ / "bin/xrandr") << stand_in_xrandr;
        fs::permissions(dir_ / "bin/xrandr", fs::perms::owner_all);
    }

    test_support::ChildResult run(const std::string& script, bool fail_newmode = false) {
        std::ofstream(dir_ / "m.sh") << script;
        if (!fs::exists(dir_ / "log.listing")) std::ofstream(dir_ / "log.listing") << "";
        ChildOptions options = bounded;
        options.directory = dir_.path();
        const char* path = std::getenv("PATH");
        options.env = {{"PATH", (dir_ / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")},
                       {"XRANDR_LOG", (dir_ / "log").string()}};
        if (fail_newmode) options.env["XRANDR_FAIL"] = "1";
        return run_child({"sh", "m.sh"}, options);
    }

    std::vector<std::string> calls() const { return lines_of(test_support::read_bytes(dir_ / "log")); }
    bool anything_but_the_script() const {
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            if (entry.path().filename() != "bin" && entry.path().filename() != "m.sh" &&
                entry.path().filename() != "log" && entry.path().filename() != "log.listing")
                return true;
        return false;
    }

    test_support::TempDir dir_;
};

TEST_F(StandInXrandr, EveryNameArrivesAsItIsAndRunsNothing) {
    // A command that would leave the file "ran" behind, in every form sh
    // could be led to run it.
    const struct {
        std::string output, prefix;
    } table[] = {
        {"VGA-1", "pal"},
        {"x'; touch ran; '", "p'$(touch ran)'"},
        {"$(touch ran)", "`touch ran`"},
        {"a b\tc;touch ran", "p;touch ran #"},
        {"\"; touch ran; \"", "p\\'*?[a]~"},
        {"-o", "Ausgang-\xc3\xbc"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE("output " + c.output + ", prefix " + c.prefix);
        fs::remove(dir_ / "log");
        // The output shows 800x600 at 60.32 Hz; another output, named like
        // it up to a blank, shows a mode of its own.
        std::ofstream(dir_ / "log.listing")
            << "Screen 0: minimum 8 x 8, current 800 x 600, maximum 32767 x 32767\n"
            << c.output << " x connected 1024x768+0+0 0mm x 0mm\n   1024x768      60.00*+\n"
            << c.output << " connected primary 800x600+0+0 0mm x 0mm\n"
            << "   1024x768      60.00 +\n   800x600       72.19    60.32*   56.25  \n"
            << "HDMI-9 disconnected\n   640x480       59.94*\n";
        const std::string script = script_for(c.output, c.prefix);
        const std::string big = c.prefix + "_640x480", doubled = c.prefix + "_320x240";
        // The switch at the end, as a user runs it.
        const auto last = script.rfind("\n# ", script.size() - 2);
        ASSERT_NE(last, std::string::npos) << script;
        const std::string switch_line = script.substr(last + 3, script.find('\n', last + 1) - last - 2);
        const auto r = run(script + switch_line);
        EXPECT_EQ(r.status, 0) << describe({"sh", "m.sh"}, r) << script;
        EXPECT_EQ(r.err, "") << script;
        EXPECT_FALSE(anything_but_the_script()) << script;
        // The way back it prints, run as a user runs it.
        const std::string back_lead = "# back: ";
        ASSERT_EQ(r.out.rfind(back_lead, 0), 0u) << r.out;
        ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        const auto back = run(r.out.substr(back_lead.size()));
        EXPECT_EQ(back.status, 0) << describe({"sh", "m.sh"}, back);

        const std::string o = "[" + c.output + "]";
        std::vector<std::string> expected = {"[--query]"};
        for (const std::string& name : {big, doubled}) {
            const std::string n = "[" + name + "]";
            expected.insert(expected.end(), {"[--delmode]" + o + n, "[--rmmode]" + n, "[--addmode]" + o + n,
                                             "[--newmode]" + n, "[--addmode]" + o + n});
        }
        expected.push_back("[--output]" + o + "[--mode][" + big + "]");
        expected.push_back("[--output]" + o + "[--mode][800x600][--rate][60.32]");
        auto got = calls();
        ASSERT_EQ(got.size(), expected.size()) << test_support::read_bytes(dir_ / "log");
        // The timings after a --newmode name are the X syntax's own.
        for (auto& call : got)
            if (call.rfind("[--newmode]", 0) == 0) call = call.substr(0, call.find("][", 11) + 1);
        EXPECT_EQ(got, expected);
    }
}

TEST_F(StandInXrandr, AFailingNewmodeShowsAndEndsTheScript) {
    const auto r = run(script_for("VGA-1", "pal"), true);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("BadValue"), std::string::npos) << r.err;
    // The listing, the first mode's steps up to its --newmode; nothing of
    // the second, nor the way back.
    EXPECT_EQ(calls().size(), 5u) << test_support::read_bytes(dir_ / "log");
    EXPECT_EQ(r.out, "");
}

// An add_mode line as the --newmode line it stands for (the names here need
// no quotes).
std::optional<ModeEntry> step_mode(const std::string& line) {
    const std::string head = "add_mode ";
    if (line.rfind(head, 0) != 0) return std::nullopt;
    const auto end = line.find(' ', head.size());
    return parse_mode_line("xrandr --newmode \"" + line.substr(head.size(), end - head.size()) + "\"" +
                               line.substr(end),
                           LineSyntax::xrandr);
}

const RandrMode* mode_on(const std::vector<RandrOutput>& outputs, const std::string& output,
                         const std::string& name) {
    for (const auto& o : outputs)
        if (o.name == output)
            for (const auto& m : o.modes)
                if (m.name == name) return &m;
    return nullptr;
}

// tunevid /xrandr /output OUTPUT ARGS into script and text; its status.
int write_script(const std::vector<std::string>& args, const std::string& output, const fs::path& script,
                 std::string& text) {
    std::vector<std::string> argv = {TUNEVID_PATH, "/xrandr", "/output", output};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto made = run_child(argv, bounded);
    text = made.out;
    std::ofstream(script) << made.out;
    if (made.status != 0 && made.status != 1) ADD_FAILURE() << describe(argv, made);
    return made.status;
}

// One server for every command line here, each script run twice against
// it; then the switch to a mode, and a third run.
TEST(OutputScriptOnXorg, RunsAgainAndLeavesEveryModeOnTheOutput) {
    if (xrandr_program().empty()) GTEST_SKIP() << "xrandr not found (Debian package x11-xserver-utils)";
    XServer server(dummy_config("", {1024, 768}));
    if (!server.skip_reason().empty()) GTEST_SKIP() << server.skip_reason();
    ASSERT_TRUE(server.running()) << server.failure();
    const auto listing = server.client({xrandr_program(), "--verbose"});
    std::string output;
    for (const auto& o : parse_randr_verbose(listing.out))
        if (o.connected && output.empty()) output = o.name;
    ASSERT_NE(output, "") << listing.out;
    const auto run_script = [&server](const fs::path& script) {
        return server.client({"sh", script.string()}, std::chrono::seconds(60));
    };
    test_support::TempDir dir;

    for (const auto& c : consumer_cases()) {
        if (c.name != "report_pal" && c.name != "sizes_vga" && c.name != "range_arcade_15" &&
            c.name != "hostile_sizes")
            continue;
        SCOPED_TRACE(::testing::Message() << c);
        const SyntaxOutput plain = syntax_output(c, "/xrandr", LineSyntax::xrandr);
        ASSERT_EQ(plain.problem, "");
        std::string text;
        write_script(c.args, output, dir / "m.sh", text);
        std::vector<ModeEntry> steps;
        for (const auto& line : lines_of(text))
            if (auto m = step_mode(line)) steps.push_back(*m);
        // The modes X refuses stay out, as in the plain script.
        ASSERT_EQ(steps, plain.modes) << text;

        for (int run = 1; run <= 2; ++run) {
            const auto r = run_script(dir / "m.sh");
            EXPECT_EQ(r.status, 0) << "run " << run << ": " << describe({"sh", "m.sh"}, r);
            EXPECT_EQ(r.err, "") << "run " << run;
        }
        const auto back = server.client({xrandr_program(), "--verbose"});
        ASSERT_EQ(back.status, 0) << describe({"xrandr", "--verbose"}, back);
        const auto outputs = parse_randr_verbose(back.out);
        for (const auto& m : steps) {
            const RandrMode* r = mode_on(outputs, output, m.name);
            ASSERT_NE(r, nullptr) << m.name << " is not on " << output;
            EXPECT_EQ(r->h, m.h) << m.name;
            EXPECT_EQ(r->v, m.v) << m.name;
        }
    }

    // The mode the output shows before the script, which the way back
    // must name.
    const auto shown_now = [&]() -> std::optional<RandrMode> {
        for (const auto& o : parse_randr_verbose(server.client({xrandr_program(), "--verbose"}).out))
            if (o.name == output)
                for (const auto& m : o.modes)
                    if (m.current) return m;
        return std::nullopt;
    };
    const auto before = shown_now();
    ASSERT_TRUE(before) << output << " shows no mode";

    // After the commented switch the mode the output shows cannot be
    // deleted: the next run leaves it as it is, says so, and still succeeds.
    std::string text;
    ASSERT_EQ(write_script({"/ntsc", "/c", "/h", "15.734", "720x480", "640x240"}, output, dir / "m.sh", text), 0);
    const auto first = run_script(dir / "m.sh");
    ASSERT_EQ(first.status, 0) << describe({"sh", "m.sh"}, first);
    const std::vector<std::string> lines = lines_of(text);
    const std::string switch_line = lines.at(lines.size() - 2);
    ASSERT_EQ(switch_line, "# xrandr --output " + output + " --mode ntsc_720x480");
    const std::string back_lead = "# back: xrandr --output " + output + " --mode " + before->name + " --rate ";
    ASSERT_EQ(first.out.rfind(back_lead, 0), 0u) << first.out;
    const std::string back = first.out.substr(8, first.out.find('\n') - 8);  // after "# back: "
    const auto switched = server.client({"sh", "-c", switch_line.substr(2)});
    ASSERT_EQ(switched.status, 0) << describe({"sh", "-c", switch_line.substr(2)}, switched);

    const auto again = run_script(dir / "m.sh");
    EXPECT_EQ(again.status, 0) << describe({"sh", "m.sh"}, again);
    EXPECT_EQ(again.err, "ntsc_720x480: in use, left as it was\n");
    // Now it is the way back to the mode this run found.
    EXPECT_EQ(again.out.rfind("# back: xrandr --output " + output + " --mode ntsc_720x480 --rate ", 0), 0u)
        << again.out;
    const auto outputs = parse_randr_verbose(server.client({xrandr_program(), "--verbose"}).out);
    const RandrMode* shown = mode_on(outputs, output, "ntsc_720x480");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->current);
    EXPECT_NE(mode_on(outputs, output, "ntsc_640x240"), nullptr);

    // The first run's way back gives the output its mode back.
    const auto gone_back = server.client({"sh", "-c", back});
    ASSERT_EQ(gone_back.status, 0) << describe({"sh", "-c", back}, gone_back);
    const auto after = shown_now();
    ASSERT_TRUE(after) << output << " shows no mode";
    EXPECT_EQ(after->name, before->name);
    EXPECT_EQ(after->h, before->h);
    EXPECT_EQ(after->v, before->v);
    EXPECT_EQ(after->clock, before->clock);
}

}  // namespace
}  // namespace xorg_consumers
