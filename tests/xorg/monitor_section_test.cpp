// The Monitor section /modeline writes for an output, read by Xorg with the
// dummy video driver as a user puts it in: the whole output in the
// xorg.conf, the Device line its comment gives in the Device section, the
// section named as the Screen's monitor too. The server must take the
// section's sync ranges (no default range of its own), refuse no mode it
// holds for its rates, give the output this section and start it in the
// first mode. The cases share one server, each a screen of its own; their
// monitors' names differ, as the sections of one config must.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "dummy_config.h"
#include "mode_entry.h"
#include "server_log.h"
#include "support/child_process.h"
#include "tunevid_cases.h"
#include "x_server.h"

namespace xorg_consumers {
namespace {

using test_support::describe;
using test_support::run_child;

// Each case's first mode is one the dummy driver takes (progressive, 11 MHz
// or more), so that the server can start in it.
const TunevidCase section_cases[] = {
    {"pal_hull", {"/pal", "/c", "/h", "15.625", "720x288", "768x576", "384x288"}},
    {"ntsc_hull", {"/ntsc", "/c", "/h", "15.734", "720x240", "640x480", "320x240"}},
    {"arcade_15_range", {"/arcade_15", "/super", "2560", "320x240", "384x224@59.63", "640x480"}},
    {"tri_sync_ranges", {"/arcade_15_25_31", "/super", "2560", "320x240", "512x384", "640x480"}},
    {"six_ranges", {"/d9800", "/super", "2560", "320x240", "640x480", "512x384"}},
    {"two_frame_rate_windows", {"/pc_31_120", "640x480", "320x240@120"}},
    {"hmax_limits", {"/vga", "/hmax", "32", "640x480", "320x240", "800x600"}},
    {"svga_hull", {"/svga60", "800x600", "1024x768", "640x480"}},
    {"report", {"/atari_extended"}},
};

constexpr const char* OUTPUT = "DUMMY0";

struct Section {
    std::string text;        // the whole output
    std::string identifier;  // the monitor's
    std::string device_line;
    std::vector<ModeEntry> modes;
    std::string problem;
};

std::string between(const std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos) return {};
    const auto end = text.find(to, at + from.size());
    return end == std::string::npos ? std::string() : text.substr(at + from.size(), end - at - from.size());
}

Section section_of(const TunevidCase& c) {
    std::vector<std::string> args = {"/output", OUTPUT};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto command = tunevid_command(args, "/modeline");
    const auto printed = run_child(command, {.timeout = std::chrono::seconds(20)});
    Section s;
    s.text = printed.out;
    s.identifier = between(printed.out, "\n    Identifier \"", "\"\n");
    s.device_line = between(printed.out, "\n# In the Device section: ", "\n");
    for (const auto& line : lines_of(between(printed.out, "Section \"Monitor\"\n", "EndSection\n")))
        if (line.rfind("    Modeline ", 0) == 0) {
            if (auto m = parse_mode_line(line.substr(4), LineSyntax::modeline)) s.modes.push_back(*m);
        }
    if (printed.status != 0)
        s.problem = describe(command, printed);
    else if (s.identifier.empty() || s.device_line.empty() || s.modes.empty())
        s.problem = "no section, identifier, Device line or Modeline in:\n" + printed.out;
    return s;
}

class MonitorSection : public ::testing::TestWithParam<TunevidCase> {
protected:
    struct Run {
        std::vector<Section> sections;
        std::optional<XServer> server;
    };

    static const Run& shared() {
        if (!run) {
            static_assert(std::size(section_cases) <= max_screens);
            run = std::make_unique<Run>();
            std::vector<ScreenConfig> screens;
            for (const TunevidCase& c : section_cases) {
                const Section& s = run->sections.emplace_back(section_of(c));
                screens.push_back({.monitor_body = {},
                                   .size = screen_for(s.modes),
                                   .monitor_section = s.text,
                                   .monitor_identifier = s.identifier,
                                   .device_lines = "  " + s.device_line});
            }
            run->server.emplace(dummy_config(screens));
        }
        return *run;
    }

    static std::size_t screen_of(const TunevidCase& c) {
        for (std::size_t i = 0; i < std::size(section_cases); ++i)
            if (section_cases[i].name == c.name) return i;
        throw std::logic_error("not a section case: " + c.name);
    }

    static void TearDownTestSuite() { run.reset(); }

    static inline std::unique_ptr<Run> run;
};

TEST_P(MonitorSection, XorgTakesItsRangesAndStartsInTheFirstMode) {
    const Run& r = shared();
    const std::size_t screen = screen_of(GetParam());
    const Section& s = r.sections[screen];
    ASSERT_EQ(s.problem, "");
    const XServer& server = *r.server;
    if (!server.skip_reason().empty()) GTEST_SKIP() << server.skip_reason();
    ASSERT_TRUE(server.running()) << "the server of every section case did not start\n" << server.failure();
    const std::string lines = screen_lines(server.log(), screen);
    SCOPED_TRACE(s.text + "--- its screen's log lines ---\n" + lines);

    EXPECT_EQ(lines.find(s.identifier + ": Using default"), std::string::npos);
    EXPECT_NE(lines.find(s.identifier + ": Using hsync "), std::string::npos);
    EXPECT_NE(lines.find(s.identifier + ": Using vrefresh "), std::string::npos);
    EXPECT_NE(lines.find("Output " + std::string(OUTPUT) + " using monitor section " + s.identifier + "\n"),
              std::string::npos);
    const ServerLog log = parse_server_log(lines);
    for (const ModeEntry& m : s.modes) {
        const auto [from, to] = log.refusals.equal_range(m.name);
        for (auto refusal = from; refusal != to; ++refusal)
            EXPECT_EQ(refusal->second.find("out of range"), std::string::npos)
                << m.name << " refused for its rates: " << refusal->second;
    }
    EXPECT_NE(lines.find("Output " + std::string(OUTPUT) + " using initial mode " + s.modes.front().name + " "),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Tunevid, MonitorSection, ::testing::ValuesIn(section_cases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace xorg_consumers
