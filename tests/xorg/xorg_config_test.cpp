// The /modeline output of tunevid pasted into the Monitor section of an
// xorg.conf, read by Xorg with the dummy video driver: the server must parse
// it (a malformed entry stops it there) and account for every entry in its
// log, echoed with the same timings or refused by name for a reason the
// driver has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "dummy_config.h"
#include "mode_entry.h"
#include "server_log.h"
#include "tunevid_cases.h"
#include "x_server.h"

namespace xorg_consumers {
namespace {

// What the server does with a mode, as measured with Xorg 21.1 and the dummy
// driver 0.4. First the server's own check: each sync pulse at least a line
// or a pixel long, and inside its total, else the mode is refused before it is
// echoed. Then the driver's clock range, which starts at 11 MHz: a slower
// mode is refused there, before it is echoed too. Last the dummy outputs,
// which take neither interlace nor doublescan: such a mode is echoed and then
// refused by the output. (The sync ranges of the config take every mode.)
struct Verdict {
    bool echoed;
    std::optional<std::string> refusal;
};

// Xorg keeps a mode's clock in whole kHz, rounded.
long clock_khz(const ModeEntry& m) { return long(std::stod(m.clock) * 1000.0 + 0.5); }

bool axis_legal(const std::array<long long, 4>& a) { return 0 < a[0] && a[0] <= a[1] && a[1] < a[2] && a[2] < a[3]; }

Verdict server_verdict(const ModeEntry& m) {
    if (!axis_legal(m.h)) return {false, "illegal horizontal timings"};
    if (!axis_legal(m.v)) return {false, "illegal vertical timings"};
    if (clock_khz(m) < 11000) return {false, "bad mode clock/interlace/doublescan"};
    if (m.interlace) return {true, "interlace mode not supported"};
    if (m.doublescan) return {true, "doublescan mode not supported"};
    return {true, std::nullopt};
}

// Xorg gives an interlaced mode an odd frame total, one line more for an
// even one, so that its two fields differ by the half line interlace needs.
std::array<long long, 4> logged_vertical(const ModeEntry& m) {
    std::array<long long, 4> v = m.v;
    if (m.interlace) v[3] |= 1;
    return v;
}

std::set<std::string> logged_flags(const ModeEntry& m) {
    std::set<std::string> f = {m.hsync_positive ? "+hsync" : "-hsync", m.vsync_positive ? "+vsync" : "-vsync"};
    if (m.interlace) f.insert("interlace");
    if (m.doublescan) f.insert("doublescan");
    return f;
}

std::string logged_clock(const ModeEntry& m) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(clock_khz(m)) / 1000.0);
    return text;
}

// The cases share servers: each case is a screen of its own, its Modelines
// in its own Monitor section, and the log tells the screens apart. A server
// takes max_screens of them.
class XorgConfig : public ::testing::TestWithParam<TunevidCase> {
protected:
    struct Batch {
        std::vector<std::string> names;   // of its cases, screen by screen
        std::vector<SyntaxOutput> texts;
        std::vector<std::string> sections;  // where each screen's Monitor section is in the config
        std::optional<XServer> server;
    };

    // The batch of the case and its screen in it; the batch's server started
    // on first use.
    static std::pair<const Batch&, std::size_t> batch_of(const TunevidCase& c) {
        static const std::vector<TunevidCase> cases = consumer_cases();
        std::size_t i = 0;
        while (i < cases.size() && cases[i].name != c.name) ++i;
        if (i == cases.size()) throw std::logic_error("not a consumer case: " + c.name);
        const std::size_t b = i / max_screens, screen = i % max_screens;
        if (batches.size() <= b) batches.resize(b + 1);
        if (!batches[b]) {
            auto batch = std::make_unique<Batch>();
            std::vector<ScreenConfig> screens;
            for (std::size_t k = b * max_screens; k < std::min(cases.size(), (b + 1) * max_screens); ++k) {
                // The whole output goes in as printed, its header and comments included.
                batch->names.push_back(cases[k].name);
                batch->texts.push_back(syntax_output(cases[k], "/modeline", LineSyntax::modeline));
                screens.push_back({batch->texts.back().text, screen_for(batch->texts.back().modes)});
            }
            const std::string config = dummy_config(screens);
            const auto line_at = [&](std::size_t at) {
                return std::to_string(1 + std::count(config.begin(), config.begin() + long(at), '\n'));
            };
            for (std::size_t k = 0; k < screens.size(); ++k) {
                const auto from = config.find("Identifier \"monitor" + std::to_string(k) + "\"");
                batch->sections.push_back("lines " + line_at(from) + "-" + line_at(config.find("\nEndSection", from)));
            }
            batch->server.emplace(config);
            batches[b] = std::move(batch);
        }
        return {*batches[b], screen};
    }

    static void TearDownTestSuite() { batches.clear(); }

    static inline std::vector<std::unique_ptr<Batch>> batches;
};

TEST_P(XorgConfig, EveryModelineIsEchoedOrRefusedByName) {
    const auto [batch, screen] = batch_of(GetParam());
    const SyntaxOutput& text = batch.texts[screen];
    ASSERT_EQ(text.problem, "");

    const XServer& server = *batch.server;
    if (!server.skip_reason().empty()) GTEST_SKIP() << server.skip_reason();
    // A malformed entry of one case stops the server of all its batch; the
    // parse error names the line.
    ASSERT_TRUE(server.running()) << "the server of " << batch.names.front() << " to " << batch.names.back()
                                  << " did not start; this case's Monitor section is at " << batch.sections[screen]
                                  << " of its config\n"
                                  << server.failure();
    const ServerLog log = parse_server_log(screen_lines(server.log(), screen));

    for (const auto& m : text.modes) {
        SCOPED_TRACE(::testing::Message() << m);
        const Verdict verdict = server_verdict(m);
        int echoes = 0;
        for (const auto& l : log.modelines) {
            if (l.name != m.name) continue;
            ++echoes;
            EXPECT_EQ(l.clock, logged_clock(m));
            EXPECT_EQ(l.h, m.h);
            EXPECT_EQ(l.v, logged_vertical(m));
            EXPECT_EQ(l.flags, logged_flags(m));
        }
        if (verdict.echoed)
            EXPECT_GT(echoes, 0) << "the server did not echo the mode";
        else
            EXPECT_EQ(echoes, 0) << "the server took a mode it refuses";
        std::set<std::string> reasons;
        const auto [from, to] = log.refusals.equal_range(m.name);
        for (auto r = from; r != to; ++r) reasons.insert(r->second);
        if (verdict.refusal)
            EXPECT_EQ(reasons, std::set<std::string>{*verdict.refusal});
        else
            EXPECT_TRUE(reasons.empty()) << "refused: " << *reasons.begin();
    }
}

INSTANTIATE_TEST_SUITE_P(Tunevid, XorgConfig, ::testing::ValuesIn(consumer_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace xorg_consumers
