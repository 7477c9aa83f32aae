// MAME's own list of every machine it emulates, as Debian's mame writes it,
// through tunevid for three monitors, one run each: every game is printed
// or named, every printed mode is inside the monitor's ranges, at the
// game's size and refresh, and every game the 15 kHz arcade range can hold
// as it is, is shown. The list is written once for the program and read
// here by a reading of the test's own; the three runs go at once.
#include <expat.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "cli/option_value_parsers.h"
#include "cli/range_presets.h"
#include "timing/monitor_range.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "xorg/mode_entry.h"

namespace {

using test_support::ChildResult;
using xorg_consumers::ModeEntry;

struct Game {
    std::string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double refresh = 0;
};

// The machines that run on their own: those with one raster screen are the
// games, the others only counted.
struct ListedGames {
    std::vector<Game> games;
    std::uint64_t without_one_screen = 0;
};

// The list read here with expat's own calls, apart from tunevid's reader:
// <machine> under the root, its <display type="raster"> children.
class ListReading {
public:
    explicit ListReading(const std::filesystem::path& file)
    {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, start, end);
        std::ifstream in(file, std::ios::binary);
        std::vector<char> piece(1 << 20);
        bool ok = true;
        while (ok && in) {
            in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
            ok = XML_Parse(parser, piece.data(), static_cast<int>(in.gcount()), !in) == XML_STATUS_OK;
        }
        error_ = ok ? "" : XML_ErrorString(XML_GetErrorCode(parser));
        XML_ParserFree(parser);
    }
    const ListedGames& listed() const { return listed_; }
    const std::string& error() const { return error_; }

private:
    static std::string value(const XML_Char** atts, const std::string& name)
    {
        for (; *atts; atts += 2)
            if (name == atts[0])
                return atts[1];
        return "";
    }

    static void XMLCALL start(void* data, const XML_Char* name, const XML_Char** atts)
    {
        auto& r = *static_cast<ListReading*>(data);
        ++r.depth_;
        const std::string element = name;
        if (r.depth_ == 2 && element == "machine") {
            r.counted_ = value(atts, "runnable") != "no" && value(atts, "isdevice") != "yes" &&
                         value(atts, "ismechanical") != "yes";
            r.rasters_.clear();
            r.name_ = value(atts, "name");
        } else if (r.depth_ == 3 && r.counted_ && element == "display" && value(atts, "type") == "raster") {
            // Nothing may throw through expat's C frames: a value that is no
            // number reads as 0.
            r.rasters_.push_back({r.name_,
                                  static_cast<std::uint32_t>(std::strtoul(value(atts, "width").c_str(), nullptr, 10)),
                                  static_cast<std::uint32_t>(std::strtoul(value(atts, "height").c_str(), nullptr, 10)),
                                  std::strtod(value(atts, "refresh").c_str(), nullptr)});
        }
    }

    static void XMLCALL end(void* data, const XML_Char*)
    {
        auto& r = *static_cast<ListReading*>(data);
        if (r.depth_-- == 2 && r.counted_) {
            if (r.rasters_.size() == 1)
                r.listed_.games.push_back(r.rasters_.front());
            else
                ++r.listed_.without_one_screen;
            r.counted_ = false;
        }
    }

    ListedGames listed_;
    std::string error_;
    int depth_ = 0;
    bool counted_ = false;
    std::string name_;
    std::vector<Game> rasters_;
};

// One run's output, read back: the modes printed by game, the games named
// with why, and the count it ends with.
struct GamesOutput {
    std::map<std::string, ModeEntry> printed;
    std::map<std::string, std::string> named;
    std::vector<std::string> strays;  // lines that are neither
    std::string summary;
    int status = -1;
    std::string peak_memory_kib;  // as /usr/bin/time reports it: KiB
};

bool digits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What a range monitor's solve adds to a name, less its '_': a refresh shown
// several times ("30x2"), lines drawn several times ("x3"), a width that
// reaches the card's lowest clock ("super192").
bool name_suffix(std::string_view tail)
{
    if (tail.starts_with("super"))
        return digits(tail.substr(5));
    const std::size_t x = tail.rfind('x');
    if (x == std::string_view::npos || !digits(tail.substr(x + 1)))
        return false;
    const std::string_view refresh = tail.substr(0, x);
    return refresh.empty() || (refresh.find_first_not_of("0123456789.") == std::string_view::npos &&
                               refresh.find_first_of("0123456789") != std::string_view::npos);
}

// The game a mode is of: the one of its name, else of its name less the
// suffixes a range monitor's solve adds (a game's own name may hold '_').
std::string game_of(std::string name, const std::set<std::string>& games)
{
    const std::string mode = name;
    for (std::size_t cut; !games.count(name) && (cut = name.rfind('_')) != std::string::npos;) {
        if (!name_suffix(std::string_view(name).substr(cut + 1)))
            return mode;
        name.resize(cut);
    }
    return games.count(name) ? name : mode;
}

GamesOutput read_output(const ChildResult& r, const std::set<std::string>& games)
{
    GamesOutput o;
    o.status = r.status;
    const auto out = xorg_consumers::parse_output(r.out, xorg_consumers::LineSyntax::modeline);
    o.strays = out.strays;
    for (const ModeEntry& m : out.modes)
        if (!o.printed.emplace(game_of(m.name, games), m).second)
            o.strays.push_back("a game printed twice: " + m.name);
    std::vector<std::string> lines = xorg_consumers::lines_of(r.err);
    if (!lines.empty()) {
        o.summary = lines.back();
        lines.pop_back();
    }
    const std::string lead = "Not shown: ";
    for (const std::string& line : lines) {
        const std::size_t colon = line.find(": ", lead.size());
        if (line.rfind(lead, 0) != 0 || colon == std::string::npos ||
            !o.named.emplace(line.substr(lead.size(), colon - lead.size()), line.substr(colon + 2)).second)
            o.strays.push_back(line);
    }
    return o;
}

const std::string presets[] = {"/arcade_15", "/arcade_15_25_31", "/pal"};

// The list, the test's reading of it and each preset's run, made once.
struct RealList {
    test_support::TempDir dir;
    std::string skip;  // why there is no list
    ListedGames listed;
    std::set<std::string> names;  // of the games
    std::map<std::string, GamesOutput> runs;

    RealList()
    {
        const std::filesystem::path file = dir / "mame.xml";
        const std::vector<std::string> listxml{MAME_EXECUTABLE, "-listxml"};
        FILE* out = std::fopen(file.c_str(), "wb");
        const ChildResult mame =
            test_support::run_child(listxml, {.out_fd = fileno(out), .timeout = std::chrono::seconds(120)});
        std::fclose(out);
        if (mame.status != 0) {
            skip = "mame wrote no list: " + test_support::describe(listxml, mame);
            return;
        }
        // Each run under /usr/bin/time, which reports its peak memory.
        std::map<std::string, std::future<ChildResult>> started;
        for (const std::string& preset : presets)
            started[preset] = std::async(std::launch::async, [this, preset, file] {
                return test_support::run_child({TIME_EXECUTABLE, "-f", "%M", "-o", memory_file(preset), TUNEVID_PATH,
                                                preset, "/games", file.string(), "/modeline"},
                                               {.timeout = std::chrono::seconds(240)});
            });
        const ListReading reading(file);
        EXPECT_EQ(reading.error(), "") << "the test's own reading of the list";
        listed = reading.listed();
        for (const Game& game : listed.games)
            names.insert(game.name);
        for (auto& [preset, result] : started) {
            runs[preset] = read_output(result.get(), names);
            // Its last word: the line before says so when the run failed.
            std::ifstream report(memory_file(preset));
            for (std::string word; report >> word;)
                runs[preset].peak_memory_kib = word;
        }
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }

    std::string memory_file(const std::string& preset) const { return (dir / (preset.substr(1) + ".kib")).string(); }
};

const RealList& real_list()
{
    static const RealList made;
    return made;
}

class RealListTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!real_list().skip.empty())
            GTEST_SKIP() << real_list().skip;
    }
    const ListedGames& listed() const { return real_list().listed; }
    const GamesOutput& run(const std::string& preset) const { return real_list().runs.at(preset); }
};

// Failures by game, the first few of them named.
class Findings {
public:
    void add(const std::string& game, const std::string& what)
    {
        if (++count_ <= 12)
            text_ += "\n  " + game + ": " + what;
    }
    std::size_t count() const { return count_; }
    std::string text() const { return text_ + (count_ > 12 ? "\n  ..." : ""); }

private:
    std::size_t count_ = 0;
    std::string text_;
};

std::string plural(std::uint64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

TEST_F(RealListTest, EveryGameIsPrintedOrNamedAndCounted)
{
    // MAME 0.251 has about 18,400 games among 24,000 machines that run.
    ASSERT_GT(listed().games.size(), 10000u);
    for (const std::string& preset : presets) {
        SCOPED_TRACE(preset);
        const GamesOutput& o = run(preset);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.strays, std::vector<std::string>{});
        Findings findings;
        std::set<std::string> games;
        for (const Game& game : listed().games) {
            games.insert(game.name);
            if (o.printed.count(game.name) + o.named.count(game.name) != 1)
                findings.add(game.name, o.printed.count(game.name) ? "printed and named" : "neither printed nor named");
        }
        for (const auto& [name, mode] : o.printed)
            if (!games.count(name))
                findings.add(name, "printed, and no game of the list");
        for (const auto& [name, why] : o.named)
            if (!games.count(name))
                findings.add(name, "named, and no game of the list");
        EXPECT_EQ(findings.count(), 0u) << findings.text();
        EXPECT_EQ(o.summary, plural(listed().games.size(), "game", "games") + ": " +
                                 plural(o.printed.size(), "mode", "modes") + ", " + std::to_string(o.named.size()) +
                                 " not shown, " + plural(listed().without_one_screen, "machine", "machines") +
                                 " without one raster screen");
    }
}

// The rates as the mode's comment prints them: rounded to six digits,
// which keeps a rate inside bounds of six digits inside them.
struct Rates {
    double h;
    double v;
    std::uint64_t lines;  // drawn: a DoubleScan mode's twice
};

Rates rates(const ModeEntry& m)
{
    return {std::stod(m.h_rate), std::stod(m.v_rate), static_cast<std::uint64_t>(m.v[0]) * (m.doublescan ? 2 : 1)};
}

// Monitor tables round the frame rates they publish, and the kit takes a
// refresh 0.2 % past them as inside (RANGE_FRAME_RATE_TOLERANCE); the line
// rates and the line windows are kept to the letter.
bool takes(const ScanBounds& b, const ModeEntry& m)
{
    const Rates r = rates(m);
    const bool lines = m.interlace ? b.interlaced_max != 0 && r.lines >= b.interlaced_min && r.lines <= b.interlaced_max
                                   : r.lines >= b.progressive_min && r.lines <= b.progressive_max;
    return r.h >= b.h_min && r.h <= b.h_max && r.v >= b.v_min * (1 - RANGE_FRAME_RATE_TOLERANCE) &&
           r.v <= b.v_max * (1 + RANGE_FRAME_RATE_TOLERANCE) && lines;
}

std::vector<ScanBounds> published_bounds(const std::string& preset)
{
    std::vector<ScanBounds> bounds;
    for (const RangePreset& p : range_presets())
        if ("/" + std::string(p.name) == preset)
            for (const std::string_view text : p.ranges) {
                std::string error;
                bounds.push_back(parse_range(std::string(text), error)->bounds);
            }
    return bounds;
}

std::string described(const ModeEntry& m)
{
    std::ostringstream text;
    text << m;
    return text.str();
}

TEST_F(RealListTest, EveryPrintedModeIsInsideTheMonitorsRanges)
{
    for (const std::string preset : {"/arcade_15", "/arcade_15_25_31"}) {
        SCOPED_TRACE(preset);
        const std::vector<ScanBounds> bounds = published_bounds(preset);
        ASSERT_FALSE(bounds.empty());
        Findings findings;
        for (const auto& [name, mode] : run(preset).printed)
            if (std::none_of(bounds.begin(), bounds.end(), [&](const ScanBounds& b) { return takes(b, mode); }))
                findings.add(name, described(mode));
        EXPECT_EQ(findings.count(), 0u) << findings.text();
    }
    // A PAL TV has no ranges but its line rate, which stays fixed.
    Findings findings;
    for (const auto& [name, mode] : run("/pal").printed)
        if (mode.h_rate != "15625")
            findings.add(name, described(mode));
    EXPECT_EQ(findings.count(), 0u) << findings.text();
}

// n a whole multiple of unit.
bool multiple(std::uint64_t n, std::uint64_t unit)
{
    return unit > 0 && n >= unit && n % unit == 0;
}

TEST_F(RealListTest, ARangeMonitorShowsEachGameAtItsSizeAndRefresh)
{
    Findings findings;
    for (const std::string preset : {"/arcade_15", "/arcade_15_25_31"}) {
        const GamesOutput& o = run(preset);
        for (const Game& game : listed().games) {
            const auto printed = o.printed.find(game.name);
            if (printed == o.printed.end())
                continue;
            const ModeEntry& m = printed->second;
            const Rates r = rates(m);
            // A range monitor may scale a game by whole numbers and show it
            // at a whole multiple of its refresh.
            const double times = std::max(1.0, std::round(r.v / game.refresh));
            if (!multiple(m.h[0], game.width) || !multiple(r.lines, game.height))
                findings.add(preset + " " + game.name, std::to_string(game.width) + "x" +
                                                           std::to_string(game.height) + " shown as " + described(m));
            else if (std::fabs(r.v - times * game.refresh) > 1e-4 * times * game.refresh)
                findings.add(preset + " " + game.name,
                             "at " + std::to_string(game.refresh) + " Hz shown as " + described(m));
        }
    }
    EXPECT_EQ(findings.count(), 0u) << findings.text();
}

// A PAL TV fixes its line rate, as its preset says: a frame is a whole
// number of lines (an interlaced one two fields and a half line), so a
// game's refresh is that of the frame nearest the one it asks for (within
// half a line, a field within one), not 100 ppm of it. And the size is the
// game's own to the steps of a monitor of fixed clocks (8 pixels, 2 lines),
// as WIDTHxHEIGHT@REFRESH gives it there.
TEST_F(RealListTest, APalTvShowsEachGameInTheFrameNearestItsRefresh)
{
    Findings findings;
    for (const Game& game : listed().games) {
        const auto printed = run("/pal").printed.find(game.name);
        if (printed == run("/pal").printed.end())
            continue;
        const ModeEntry& m = printed->second;
        const double lines_asked = 15625 / game.refresh;
        const double lines = m.interlace ? m.v[3] / 2.0 : static_cast<double>(m.v[3]);
        if (std::fabs(lines - lines_asked) > (m.interlace ? 1 : 0.5))
            findings.add(game.name, "at " + std::to_string(game.refresh) + " Hz shown as " + described(m));
        if (std::llabs(m.h[0] - game.width) > 4 || std::llabs(m.v[0] - game.height) > 1)
            findings.add(game.name, std::to_string(game.width) + "x" + std::to_string(game.height) + " shown as " +
                                        described(m));
    }
    EXPECT_EQ(findings.count(), 0u) << findings.text();
}

// The arcade range's own numbers: 15625-16200 Hz, 49.5-65 Hz, 192-288 lines
// or 448-576 interlaced, and 0.064 + 0.192 + 1.024 ms of vertical blanking.
// A field's lines and that blanking must fit the refresh at 16.2 kHz.
bool held_as_it_is(const Game& game)
{
    if (game.refresh < 49.5 || game.refresh > 65)
        return false;
    double field;
    if (game.height >= 192 && game.height <= 288)
        field = game.height;
    else if (game.height >= 448 && game.height <= 576)
        field = game.height / 2.0;
    else
        return false;
    return field <= 16200 * (1 / game.refresh - 0.00128);
}

TEST_F(RealListTest, EveryGameTheArcadeRangeHoldsAsItIsIsShown)
{
    const GamesOutput& o = run("/arcade_15");
    Findings findings;
    std::size_t held = 0;
    for (const Game& game : listed().games)
        if (held_as_it_is(game)) {
            ++held;
            if (!o.printed.count(game.name))
                findings.add(game.name, std::to_string(game.width) + "x" + std::to_string(game.height) + "@" +
                                            std::to_string(game.refresh) + ": " +
                                            (o.named.count(game.name) ? o.named.at(game.name) : "not named"));
        }
    // About 15,400 of MAME 0.251's 18,400 games.
    EXPECT_GT(held, listed().games.size() / 2);
    EXPECT_EQ(findings.count(), 0u) << held << " games held" << findings.text();
}

// MAME's list of one game, on standard input as from a pipe: that game's
// line of the whole list, and its count.
TEST_F(RealListTest, OneGamesListOnStandardInputIsThatGamesLine)
{
    const test_support::TempDir dir;
    const std::vector<std::string> listxml{MAME_EXECUTABLE, "-listxml", "pacman"};
    FILE* out = std::fopen((dir / "pacman.xml").c_str(), "wb");
    const ChildResult mame = test_support::run_child(listxml, {.out_fd = fileno(out), .timeout = std::chrono::seconds(60)});
    std::fclose(out);
    ASSERT_EQ(mame.status, 0) << test_support::describe(listxml, mame);
    const std::vector<std::string> argv{TUNEVID_PATH, "/arcade_15", "/games", "-", "/modeline"};
    const int in = open((dir / "pacman.xml").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    const ChildResult r = test_support::run_child(argv, {.in_fd = in, .timeout = std::chrono::seconds(60)});
    close(in);
    ASSERT_EQ(r.status, 0) << test_support::describe(argv, r);
    // Its devices (the Z80, the sound chip) are no machines of their own.
    EXPECT_EQ(r.err, "1 game: 1 mode, 0 not shown, 0 machines without one raster screen\n");
    const GamesOutput one = read_output(r, real_list().names);
    ASSERT_EQ(one.printed.size(), 1u) << r.out;
    ASSERT_TRUE(one.printed.count("pacman")) << r.out;
    ASSERT_TRUE(run("/arcade_15").printed.count("pacman"));
    EXPECT_EQ(one.printed.at("pacman"), run("/arcade_15").printed.at("pacman"));
}

// Read a piece at a time, the list is never in memory: the whole of it
// takes the memory of a small one.
TEST_F(RealListTest, TheWholeListTakesLittleMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' own memory is counted with the program's";
#else
    for (const std::string& preset : presets) {
        SCOPED_TRACE(preset);
        const std::string& kib = run(preset).peak_memory_kib;
        ASSERT_FALSE(kib.empty()) << "/usr/bin/time reported nothing";
        EXPECT_GT(std::atol(kib.c_str()), 0) << kib;
        EXPECT_LT(std::atol(kib.c_str()), 64 * 1024) << kib;
    }
#endif
}

}  // namespace
