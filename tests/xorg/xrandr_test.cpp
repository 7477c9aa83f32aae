// The /xrandr output of tunevid run line by line by a shell against a dummy
// Xorg server, then every mode added to the dummy output, made current and
// read back with `xrandr --verbose`: clock, timings, flags and the rates
// xrandr derives from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "dummy_config.h"
#include "mode_entry.h"
#include "randr_readback.h"
#include "tunevid_cases.h"
#include "x_server.h"

namespace xorg_consumers {
namespace {

// xrandr sends the clock in whole Hz, cut (not rounded) from the MHz it
// reads, and prints it back in MHz with three decimals.
std::string randr_clock(const ModeEntry& m) {
    const unsigned long hz = (unsigned long)(std::stod(m.clock) * 1e6);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(hz) / 1e6);
    return text;
}

std::set<std::string> randr_flags(const ModeEntry& m) {
    std::set<std::string> f = {m.hsync_positive ? "+HSync" : "-HSync", m.vsync_positive ? "+VSync" : "-VSync"};
    if (m.interlace) f.insert("Interlace");
    if (m.doublescan) f.insert("DoubleScan");
    return f;
}

// xrandr prints its rates with two decimals, from the clock it was given;
// tunevid's come from the unrounded clock. Half a printed unit plus the
// clock's six digits apart.
bool rate_matches(double randr, const std::string& tunevid, double printed_unit) {
    const double t = std::stod(tunevid);
    return std::fabs(randr - t) <= printed_unit / 2 + 1e-5 * t;
}

const RandrOutput* find_output(const std::vector<RandrOutput>& outputs, const std::string& name) {
    for (const auto& o : outputs)
        if (o.name == name) return &o;
    return nullptr;
}

const RandrMode* find_mode(const RandrOutput& output, const std::string& name) {
    for (const auto& m : output.modes)
        if (m.name == name) return &m;
    return nullptr;
}

const RandrMode* current_mode(const RandrOutput& output) {
    for (const auto& m : output.modes)
        if (m.current) return &m;
    return nullptr;
}

// One server for every case, its screen big enough for every case's largest
// mode. A case removes the modes it made, so that the next one starts from
// the server's own (mode names repeat between cases).
class Xrandr : public ::testing::TestWithParam<TunevidCase> {
protected:
    static void SetUpTestSuite() {
        for (const auto& c : consumer_cases()) {
            scripts.emplace(c.name, syntax_output(c, "/xrandr", LineSyntax::xrandr));
            const ScreenSize s = screen_for(scripts.at(c.name).modes);
            size = {std::max(size.width, s.width), std::max(size.height, s.height)};
        }
        if (!xrandr_program().empty()) server.emplace(dummy_config("", size));
    }

    static void TearDownTestSuite() { server.reset(); }

    static inline std::map<std::string, SyntaxOutput> scripts;
    static inline ScreenSize size;
    static inline std::optional<XServer> server;
};

// Takes the output off and the modes out of the server, whatever the case
// got to, and gives the screen its first size back. Four calls, not two a
// mode: a report makes fifty modes, and a hundred calls cost ten servers'
// starts. xrandr does the removals of one call not in the command line's
// order, so the output's go first, in a call of their own. Each new size's
// millimetres xrandr derives from the last, rounded down: case after case
// they would reach 0, which the server refuses; --dpi sets them afresh.
class RemovesModes {
public:
    RemovesModes(const XServer& server, ScreenSize size, const std::vector<ModeEntry>& made)
        : server_(server), size_(size), made_(made) {}
    ~RemovesModes() {
        std::vector<std::vector<std::string>> commands;
        if (!output.empty()) commands.push_back({xrandr_program(), "--output", output, "--off"});
        std::vector<std::string> from_output = {xrandr_program()}, from_server = {xrandr_program()};
        for (const auto& name : added) from_output.insert(from_output.end(), {"--delmode", output, name});
        for (const auto& m : made_) from_server.insert(from_server.end(), {"--rmmode", m.name});
        for (const auto& removals : {from_output, from_server})
            if (removals.size() > 1) commands.push_back(removals);
        commands.push_back({xrandr_program(), "--fb", std::to_string(size_.width) + "x" + std::to_string(size_.height),
                            "--dpi", "96"});
        for (const auto& command : commands) {
            const auto r = server_.client(command);
            EXPECT_EQ(r.status, 0) << describe(command, r);
        }
    }
    RemovesModes(const RemovesModes&) = delete;
    RemovesModes& operator=(const RemovesModes&) = delete;

    std::string output;
    std::vector<std::string> added;

private:
    const XServer& server_;
    const ScreenSize size_;
    const std::vector<ModeEntry>& made_;
};

TEST_P(Xrandr, EveryCommandRunsAndEveryModeReadsBack) {
    const TunevidCase& c = GetParam();
    const SyntaxOutput& script = scripts.at(c.name);
    ASSERT_EQ(script.problem, "");

    if (xrandr_program().empty()) GTEST_SKIP() << "xrandr not found (Debian package x11-xserver-utils)";
    if (!server->skip_reason().empty()) GTEST_SKIP() << server->skip_reason();
    // A case whose largest mode the screen cannot take stops every case.
    ASSERT_TRUE(server->running()) << "the server of every case, its screen " << size.width << "x" << size.height
                                   << ":\n"
                                   << server->failure();

    // As a user runs the script: every line, the comments too, by a shell.
    // A mode of an earlier case left behind fails its --newmode here.
    RemovesModes removes(*server, size, script.modes);
    for (const auto& line : lines_of(script.text)) {
        const std::vector<std::string> command = {"sh", "-c", line};
        const auto r = server->client(command);
        EXPECT_EQ(r.status, 0) << describe(command, r);
        EXPECT_EQ(r.err, "") << describe(command, r);
    }

    // The output to add the modes to, found as a user finds it.
    const auto listing = server->client({xrandr_program(), "--verbose"});
    ASSERT_EQ(listing.status, 0) << describe({"xrandr", "--verbose"}, listing);
    std::string& output = removes.output;
    for (const auto& o : parse_randr_verbose(listing.out))
        if (o.connected && output.empty()) output = o.name;
    ASSERT_NE(output, "") << listing.out;

    for (const auto& m : script.modes) {
        SCOPED_TRACE(::testing::Message() << m);
        const std::vector<std::string> add = {xrandr_program(), "--addmode", output, m.name};
        const auto added = server->client(add);
        ASSERT_EQ(added.status, 0) << describe(add, added);
        removes.added.push_back(m.name);
        // xrandr passes over a doublescan mode named without a rate.
        std::vector<std::string> set = {xrandr_program(), "--output", output, "--mode", m.name};
        if (m.doublescan) set.insert(set.end(), {"--rate", m.v_rate});
        const auto made = server->client(set);
        EXPECT_EQ(made.status, 0) << describe(set, made);

        const auto back = server->client({xrandr_program(), "--verbose"});
        ASSERT_EQ(back.status, 0) << describe({"xrandr", "--verbose"}, back);
        const auto outputs = parse_randr_verbose(back.out);
        const RandrOutput* o = find_output(outputs, output);
        ASSERT_NE(o, nullptr) << back.out;
        const RandrMode* r = find_mode(*o, m.name);
        ASSERT_NE(r, nullptr) << "not listed on " << output;
        EXPECT_EQ(r->clock, randr_clock(m));
        EXPECT_EQ(r->h, m.h);
        EXPECT_EQ(r->v, m.v);
        EXPECT_EQ(r->flags, randr_flags(m));
        // The server names as current the first mode of the output with the
        // timings set: an earlier mode of the same timings under another name
        // (a VGA text line and a graphics line often are) stands for this one.
        const RandrMode* now = current_mode(*o);
        ASSERT_NE(now, nullptr) << "no current mode on " << output;
        EXPECT_TRUE(now->clock == r->clock && now->h == r->h && now->v == r->v && now->flags == r->flags)
            << "current on " << output << ": " << now->name;
        // The field rate for an interlaced mode, the frame rate of the
        // doubled lines for a doublescan one: what tunevid's comment says.
        EXPECT_TRUE(rate_matches(r->h_khz * 1000, m.h_rate, 10)) << "xrandr: " << r->h_khz << " kHz";
        EXPECT_TRUE(rate_matches(r->v_hz, m.v_rate, 0.01)) << "xrandr: " << r->v_hz << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Tunevid, Xrandr, ::testing::ValuesIn(consumer_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace xorg_consumers
