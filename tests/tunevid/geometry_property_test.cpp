// /shift and /hsize over every preset, a table of sizes and a table of
// geometries: the /modeline entries of a command line with them are those
// of the same command line without them, moved and sized by the rules (or
// named as refused exactly where the rules leave a porch shorter than 1),
// and the other text syntaxes carry the same numbers and comments.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "cli/presets.h"
#include "cli/range_presets.h"
#include "in_process.h"
#include "cli/vbe_and_vga_step_sets.h"

namespace {

using tunevid_tests::lines_of;
using Output = tunevid_tests::InProcessRun;

Output run(const std::vector<std::string>& args)
{
    return tunevid_tests::run_in_process(args);
}

// One mode line of a text syntax: its timing words (the clock as printed,
// the eight values, the polarities and the scan word, Interlace and
// DoubleScan spelt as the driver syntax spells them) and its comment.
struct Line {
    std::vector<std::string> words;
    std::string comment;

    double clock() const { return std::stod(words.at(0)) * 1e6; }
    long value(int i) const { return std::stol(words.at(1 + i)); }  // h 0-3, v 4-7
};

// NAME and its line, from each syntax's own form; nothing for any other line.
std::optional<std::pair<std::string, Line>> read_line(const std::string& line)
{
    std::string name, timing, comment;
    const auto between = [&](std::size_t from, const std::string& end) {
        const auto to = line.find(end, from);
        return to == std::string::npos ? std::string() : line.substr(from, to - from);
    };
    for (const char* head : {"Modeline \"", "xrandr --newmode \""}) {
        const std::string h = head;
        if (line.rfind(h, 0) != 0)
            continue;
        name = between(h.size(), "\"");
        const auto hash = line.find(" # ");
        timing = line.substr(h.size() + name.size() + 2, hash - h.size() - name.size() - 2);
        comment = line.substr(hash + 3);
    }
    if (line.rfind("add_mode ", 0) == 0) {
        name = between(9, " ");
        const auto hash = line.find(" # ");
        timing = line.substr(9 + name.size() + 1, hash - 9 - name.size() - 1);
        comment = line.substr(hash + 3);
    }
    // "tunevidN = NAME vbeline(0 ...) # ..." and "\"NAME vbeline(0 ...)\", /* ... */"
    if (const auto open = line.find(" vbeline(0 "); open != std::string::npos) {
        const auto start = line[0] == '"' ? 1 : line.find(" = ") + 3;
        name = line.substr(start, open - start);
        timing = between(open + 11, ")");
        comment = line[0] == '"' ? between(line.find("/* ") + 3, " */") : line.substr(line.find(") # ") + 4);
    }
    if (name.empty())
        return std::nullopt;
    Line l{{}, comment};
    std::istringstream in(timing);
    for (std::string word; in >> word;)
        l.words.push_back(word == "Interlace" ? "interlaced" : word == "DoubleScan" ? "doublescan" : word);
    return std::pair{name, l};
}

std::map<std::string, Line> mode_lines(const std::string& text)
{
    std::map<std::string, Line> lines;
    for (const std::string& l : lines_of(text))
        if (auto read = read_line(l))
            lines[read->first] = read->second;
    return lines;
}

struct Geometry {
    const char* hsize;  // as given, or none
    const char* shift;
};

std::vector<std::string> geometry_args(const Geometry& g)
{
    std::vector<std::string> args;
    if (g.hsize)
        args.insert(args.end(), {"/hsize", g.hsize});
    if (g.shift)
        args.insert(args.end(), {"/shift", g.shift});
    return args;
}

std::string geometry_comment(const Geometry& g)
{
    return (g.shift ? std::string(" /shift ") + g.shift : "") + (g.hsize ? std::string(" /hsize ") + g.hsize : "");
}

// "No mode for NAME: /shift ..." and "... /hsize ...": the geometry's
// refusals by name; the other lines on standard error as they are.
struct Named {
    std::map<std::string, std::string> refused;
    std::vector<std::string> other;
};

Named named(const std::string& err)
{
    Named n;
    const std::string lead = "No mode for ";
    for (const std::string& line : lines_of(err)) {
        const auto colon = line.find(": /");
        if (line.rfind(lead, 0) == 0 && colon != std::string::npos)
            n.refused[line.substr(lead.size(), colon - lead.size())] = line.substr(colon + 2);
        else
            n.other.push_back(line);
    }
    return n;
}

// The mode's horizontal rounding step: the VBE steps every size is solved in.
// The horizontal step the preset's modes are solved with: the VBE steps,
// but pixel by pixel on a range monitor.
RoundingStep horizontal_step(const std::string& preset)
{
    for (const RangePreset& range : range_presets())
        if (range.name == preset)
            return RoundingStep(1);
    ModeRequest request;
    set_vbe_steps(request);
    return request.h_step;
}

// The /shift rule: both sync edges of an axis move by -shift, everything
// else stays; refused exactly when an axis that moves is left a porch
// shorter than 1.
void expect_shifted(const std::string& name, const Line& before, const std::optional<Line>& after,
                    const std::optional<std::string>& refusal, long h, long v)
{
    SCOPED_TRACE(name);
    std::vector<std::string> words = before.words;
    bool fits = true;
    for (const auto& [first, shift] : {std::pair{1, h}, std::pair{5, v}}) {
        if (shift == 0)
            continue;
        const long display = std::stol(words[first]);
        const long start = std::stol(words[first + 1]) - shift;
        const long end = std::stol(words[first + 2]) - shift;
        const long total = std::stol(words[first + 3]);
        fits = fits && start - display >= 1 && total - end >= 1;
        words[first + 1] = std::to_string(start);
        words[first + 2] = std::to_string(end);
    }
    if (!fits) {
        EXPECT_FALSE(after) << "printed: a porch shorter than 1";
        ASSERT_TRUE(refusal) << "not named";
        EXPECT_EQ(refusal->rfind("/shift ", 0), 0u) << *refusal;
        return;
    }
    EXPECT_FALSE(refusal) << *refusal;
    ASSERT_TRUE(after) << "left out";
    EXPECT_EQ(after->words, words);
}

// The /hsize rule: the total round(T / F) to the step, the clock in
// proportion (the line rate kept), the sync's duration kept (rounded to
// the step), the porches sharing the rest as they did (each at least 1);
// refused exactly when no room is left for the sync and a pixel of each
// porch.
void expect_sized(const std::string& name, const Line& before, const std::optional<Line>& after,
                  const std::optional<std::string>& refusal, double factor, RoundingStep step)
{
    SCOPED_TRACE(name);
    const long display = before.value(0), front = before.value(1) - display;
    const long sync = before.value(2) - before.value(1), total = before.value(3);
    const long back = total - before.value(2);
    const auto new_total = step.nearest_multiple(static_cast<double>(total) / factor);
    ASSERT_TRUE(new_total);
    const double scale = static_cast<double>(*new_total) / static_cast<double>(total);
    const auto new_sync = step.nearest_multiple(static_cast<double>(sync) * scale);
    ASSERT_TRUE(new_sync);
    const long left = static_cast<long>(*new_total) - display - static_cast<long>(*new_sync);
    if (left < 2) {
        EXPECT_FALSE(after) << "printed with no room for its porches";
        ASSERT_TRUE(refusal) << "not named";
        EXPECT_EQ(refusal->rfind("/hsize ", 0), 0u) << *refusal;
        return;
    }
    EXPECT_FALSE(refusal) << *refusal;
    ASSERT_TRUE(after) << "left out";
    EXPECT_EQ(after->value(0), display);
    EXPECT_EQ(after->value(3), static_cast<long>(*new_total));
    EXPECT_EQ(after->value(2) - after->value(1), static_cast<long>(*new_sync));
    const long new_front = after->value(1) - display;
    const long new_back = after->value(3) - after->value(2);
    EXPECT_GE(new_front, 1);
    EXPECT_GE(new_back, 1);
    // In proportion to within half a step, unless kept at its 1 pixel.
    const double share = static_cast<double>(left) * static_cast<double>(front) / static_cast<double>(front + back);
    if (new_front != 1 && new_back != 1) {
        EXPECT_LE(std::fabs(static_cast<double>(new_front) - share), step.step / 2.0) << share;
    }
    // Both clocks are printed to 6 significant digits.
    const double expected_clock = before.clock() * scale;
    EXPECT_NEAR(after->clock(), expected_clock, 1e-5 * expected_clock);
    for (std::size_t i = 5; i < before.words.size(); ++i)
        EXPECT_EQ(after->words.at(i), before.words[i]) << "word " << i;
}

constexpr Geometry geometries[] = {
    {.hsize = nullptr, .shift = "8,0"},    {.hsize = nullptr, .shift = "-16,2"}, {.hsize = nullptr, .shift = "0,-3"},
    {.hsize = nullptr, .shift = "40,7"},   {.hsize = "0.5", .shift = nullptr},   {.hsize = "0.9", .shift = nullptr},
    {.hsize = "1.03", .shift = nullptr},   {.hsize = "1.25", .shift = nullptr},  {.hsize = "1.5", .shift = nullptr},
    {.hsize = "1.1", .shift = "8,-1"},     {.hsize = "0.95", .shift = "-8,1"},
};

const std::vector<std::string> sizes = {"256x224", "320x200", "320x240", "352x240",  "368x240",   "384x224",  "384x288",
                                        "400x300", "512x384", "640x400", "640x480",  "720x480",   "720x576",  "768x576",
                                        "800x600", "848x480", "1024x768", "1280x720", "1280x1024", "1920x1080"};

// The other text syntaxes, each as the option that chooses it.
const std::vector<std::vector<std::string>> other_syntaxes = {
    {}, {"/internal_vbe"}, {"/xrandr"}, {"/output", "VGA-1", "/xrandr"}};

std::vector<std::string> command(const std::string& preset, const std::vector<std::string>& options)
{
    std::vector<std::string> args{"/" + preset};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), sizes.begin(), sizes.end());
    return args;
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::optional<Line> find(const std::map<std::string, Line>& lines, const std::string& name)
{
    const auto it = lines.find(name);
    return it == lines.end() ? std::nullopt : std::optional<Line>(it->second);
}

std::optional<std::string> find(const std::map<std::string, std::string>& refused, const std::string& name)
{
    const auto it = refused.find(name);
    return it == refused.end() ? std::nullopt : std::optional<std::string>(it->second);
}

class GeometryProperty : public testing::TestWithParam<std::string> {};

TEST_P(GeometryProperty, ModelinesFollowTheRulesAndEverySyntaxCarriesThem)
{
    const std::string& preset = GetParam();
    const RoundingStep step = horizontal_step(preset);
    const Output base = run(with({"/modeline"}, command(preset, {})));
    const std::map<std::string, Line> base_lines = mode_lines(base.out);
    ASSERT_FALSE(base_lines.empty());
    std::size_t printed = 0, refused = 0;
    for (const Geometry& g : geometries) {
        SCOPED_TRACE(testing::PrintToString(geometry_args(g)));
        const Output r = run(with({"/modeline"}, command(preset, geometry_args(g))));
        const std::map<std::string, Line> lines = mode_lines(r.out);
        const Named n = named(r.err);
        // What the geometry refuses fails the run; all else is as without it.
        EXPECT_EQ(n.other, named(base.err).other);
        EXPECT_EQ(r.status, base.status || !n.refused.empty() ? 1 : 0);
        for (const auto& [name, line] : lines) {
            EXPECT_TRUE(base_lines.count(name)) << "a mode of its own: " << name;
            EXPECT_EQ(line.comment, base_lines.count(name) ? base_lines.at(name).comment + geometry_comment(g) : "");
        }
        // /hsize first, then /shift on its result: the sized lines are
        // those of the command line with /hsize alone.
        std::map<std::string, Line> sized = base_lines;
        Named sized_named;
        if (g.hsize) {
            const Geometry alone{.hsize = g.hsize, .shift = nullptr};
            const Output s = g.shift ? run(with({"/modeline"}, command(preset, geometry_args(alone)))) : r;
            sized = mode_lines(s.out);
            sized_named = named(s.err);
            for (const auto& [name, line] : base_lines)
                expect_sized(name, line, find(sized, name), find(sized_named.refused, name), std::stod(g.hsize), step);
        }
        if (g.shift) {
            long h = 0, v = 0;
            char comma = 0;
            std::istringstream(g.shift) >> h >> comma >> v;
            for (const auto& [name, line] : sized)
                expect_shifted(name, line, find(lines, name), find(n.refused, name), h, v);
            // A line /hsize refused stays refused.
            for (const auto& [name, why] : sized_named.refused)
                EXPECT_EQ(find(n.refused, name), why) << name;
        }
        printed += lines.size();
        refused += n.refused.size();
        // The same numbers and comments in every other text syntax.
        for (const std::vector<std::string>& syntax : other_syntaxes) {
            SCOPED_TRACE(testing::PrintToString(syntax));
            const Output other = run(with(syntax, command(preset, geometry_args(g))));
            EXPECT_EQ(other.err, r.err);
            const std::map<std::string, Line> other_lines = mode_lines(other.out);
            EXPECT_EQ(other_lines.size(), lines.size());
            for (const auto& [name, line] : other_lines) {
                const auto modeline = find(lines, name);
                ASSERT_TRUE(modeline) << name;
                EXPECT_EQ(line.words, modeline->words) << name;
                EXPECT_EQ(line.comment, modeline->comment) << name;
            }
        }
    }
    // The table moves and sizes modes and refuses some: neither side is empty.
    EXPECT_GT(printed, 0u);
    EXPECT_GT(refused, 0u);
}

std::vector<std::string> every_preset()
{
    std::vector<std::string> names;
    for (const Preset& p : presets())
        names.emplace_back(p.name);
    for (const RangePreset& p : range_presets())
        names.emplace_back(p.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryPreset, GeometryProperty, testing::ValuesIn(every_preset()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
