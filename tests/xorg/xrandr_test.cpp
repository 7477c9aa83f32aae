// The /xrandr output of tunevid run line by line by a shell against a dummy
// Xorg server, then every mode added to the dummy output, made current and
// read back with `xrandr --verbose`: clock, timings, flags and the rates
// xrandr derives from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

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

class Xrandr : public ::testing::TestWithParam<TunevidCase> {};

TEST_P(Xrandr, EveryCommandRunsAndEveryModeReadsBack) {
    const TunevidCase& c = GetParam();
    const SyntaxOutput script = syntax_output(c, "/xrandr", LineSyntax::xrandr);
    ASSERT_EQ(script.problem, "");

    if (xrandr_program().empty()) GTEST_SKIP() << "xrandr not found (Debian package x11-xserver-utils)";
    XServer server(dummy_config("", screen_for(script.modes)));
    if (!server.skip_reason().empty()) GTEST_SKIP() << server.skip_reason();
    ASSERT_TRUE(server.running()) << server.failure();

    // As a user runs the script: every line, the comments too, by a shell.
    for (const auto& line : lines_of(script.text)) {
        const std::vector<std::string> command = {"sh", "-c", line};
        const auto r = server.client(command);
        EXPECT_EQ(r.status, 0) << describe(command, r);
        EXPECT_EQ(r.err, "") << describe(command, r);
    }

    // The output to add the modes to, found as a user finds it.
    const auto listing = server.client({xrandr_program(), "--verbose"});
    ASSERT_EQ(listing.status, 0) << describe({"xrandr", "--verbose"}, listing);
    std::string output;
    for (const auto& o : parse_randr_verbose(listing.out))
        if (o.connected && output.empty()) output = o.name;
    ASSERT_NE(output, "") << listing.out;

    for (const auto& m : script.modes) {
        SCOPED_TRACE(::testing::Message() << m);
        const std::vector<std::string> add = {xrandr_program(), "--addmode", output, m.name};
        const auto added = server.client(add);
        ASSERT_EQ(added.status, 0) << describe(add, added);
        // xrandr passes over a doublescan mode named without a rate.
        std::vector<std::string> set = {xrandr_program(), "--output", output, "--mode", m.name};
        if (m.doublescan) set.insert(set.end(), {"--rate", m.v_rate});
        const auto made = server.client(set);
        EXPECT_EQ(made.status, 0) << describe(set, made);

        const auto back = server.client({xrandr_program(), "--verbose"});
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
