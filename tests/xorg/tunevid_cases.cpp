#include "tunevid_cases.h"

#include <algorithm>
#include <sstream>

#include "support/child_process.h"

namespace xorg_consumers {

using test_support::describe;
using test_support::run_child;

// Writes the case as a command line, such as "tunevid /pal 720x576", for failure messages;
// googletest prints a test parameter through this operator too.
std::ostream& operator<<(std::ostream& out, const TunevidCase& c) {
    out << "tunevid";
    for (const auto& a : c.args) out << ' ' << a;
    return out;
}

std::vector<TunevidCase> consumer_cases() {
    std::vector<TunevidCase> cases;
    for (const char* preset : {"atari_standard", "atari_extended", "atari_medium", "atari_vga", "hp_vga", "vga",
                               "pal", "ntsc", "svga60", "svga57"})
        cases.push_back({std::string("report_") + preset, {std::string("/") + preset}});
    // With sizes a preset needs exactly one fixed clock, so the TV presets
    // keep their line rate and drop the frame rate. Interlaced lines come from
    // the 15 kHz monitors, doublescan lines from the 31 kHz ones; clocks fall
    // on both sides of the dummy driver's 11 MHz floor.
    const std::vector<TunevidCase> sizes = {
        {"sizes_atari_standard", {"/atari_standard", "640x400", "320x200", "768x576"}},
        {"sizes_atari_extended", {"/atari_extended", "640x400", "320x200", "800x600"}},
        {"sizes_atari_medium", {"/atari_medium", "320x200", "640x400", "400x300"}},
        {"sizes_atari_vga", {"/atari_vga", "320x200", "640x480", "320x240"}},
        {"sizes_hp_vga", {"/hp_vga", "320x240", "640x480", "512x384"}},
        {"sizes_vga", {"/vga", "320x240", "320x200", "640x400", "640x480", "800x600"}},
        {"sizes_pal", {"/pal", "/c", "/h", "15.625", "768x576", "720x576", "384x288"}},
        {"sizes_ntsc", {"/ntsc", "/c", "/h", "15.734", "640x480", "720x480", "320x240"}},
        {"sizes_svga60", {"/svga60", "320x240", "1024x768", "1280x1024"}},
        {"sizes_svga57", {"/svga57", "400x300", "800x600", "1152x864"}},
        // Both TV clocks fixed: the sizes fitted into the 312 and 262 line frames.
        {"sizes_pal_fixed_frame", {"/pal", "720x576", "720x288", "768x576"}},
        {"sizes_ntsc_fixed_frame", {"/ntsc", "640x480", "720x240"}},
        // Fixed-frequency monitors, their refreshes chosen or asked for.
        {"range_arcade_15", {"/arcade_15", "320x240", "640x480", "384x288", "384x224@59.63", "256x224@50"}},
        {"range_arcade_15_25_31", {"/arcade_15_25_31", "320x240", "512x384", "640x480", "800x600"}},
        {"range_pc_31_120", {"/pc_31_120", "320x240@120", "640x480"}},
        {"report_arcade_31", {"/arcade_31"}},
        {"report_d9800", {"/d9800"}},
        // Geometry: every mode moved, in frame lines for an interlaced one
        // and listed lines for a doublescan one; and sized, its clock and
        // total scaled at the same line rate, on a range monitor too.
        {"geometry_shift_pal", {"/pal", "/c", "/h", "15.625", "/shift", "8,-2", "768x576", "720x576", "640x480"}},
        {"geometry_shift_vga", {"/vga", "/shift", "-8,1", "640x480", "320x240", "1024x768"}},
        {"geometry_hsize_svga60", {"/svga60", "/hsize", "0.9", "640x480", "800x600", "1024x768"}},
        {"geometry_hsize_and_shift_arcade_15", {"/arcade_15", "/hsize", "1.1", "/shift", "0,-3", "320x240", "640x480"}},
        // Hostile numbers: what X cannot hold is left out, the rest parsed.
        {"hostile_sizes", {"/vga", "640x480", "2147483640x480", "65535x65535", "800x600", "4x480"}},
        {"hostile_clocks", {"/svga60", "/pmin", "1e-300", "/vmax", "1e300", "320x240", "1920x1440@1e-3"}},
        {"hostile_refresh", {"/vga", "/hmax", "40", "640x480@0.001", "640x400@120", "640x480"}},
    };
    cases.insert(cases.end(), sizes.begin(), sizes.end());
    return cases;
}

namespace {

// What a run may say on standard error besides its output: what it left
// out, and why. Each line begins with one of these.
constexpr const char* left_out_leads[] = {"Not for X: ", "Not shown: ", "No mode for "};

// Empty text passes, so a run that leaves nothing out is fine. A blank line begins with none of
// the leads and fails.
bool only_left_out(const std::string& err)
{
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (std::none_of(std::begin(left_out_leads), std::end(left_out_leads),
                         [&](const char* lead) { return line.rfind(lead, 0) == 0; }))
            return false;
    return true;
}

// The names X's syntaxes leave out.
std::vector<std::string> not_for_x(const std::string& err)
{
    std::vector<std::string> names;
    std::istringstream lines(err);
    const std::string lead = "Not for X: ";
    // The name lies between the lead and the next ": ". In "Not for X: 640x480: reason" the lead
    // is 11 characters long and the next ": " is at 18, so 7 characters are taken: "640x480". With
    // no second ": " the count is huge and substr takes the rest of the line.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(lead, 0) == 0)
            names.push_back(line.substr(lead.size(), line.find(": ", lead.size()) - lead.size()));
    return names;
}

}  // namespace

std::vector<std::string> tunevid_command(const std::vector<std::string>& args, const std::string& syntax_option) {
    std::vector<std::string> argv = {TUNEVID_PATH};
    if (!syntax_option.empty()) argv.push_back(syntax_option);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

SyntaxOutput syntax_output(const TunevidCase& c, const std::string& option, LineSyntax syntax) {
    SyntaxOutput result;
    const auto plain_command = tunevid_command(c.args);
    const test_support::ChildOptions bounded{.timeout = std::chrono::seconds(20)};
    const auto plain = run_child(plain_command, bounded);
    const auto command = tunevid_command(c.args, option);
    const auto printed = run_child(command, bounded);
    auto expected = parse_output(plain.out, LineSyntax::driver);
    const auto given = parse_output(printed.out, syntax);
    // Filled in before any check, so a failed comparison still hands back what was printed.
    result.text = printed.out;
    result.modes = given.modes;
    const std::vector<std::string> refused = not_for_x(printed.err);
    // Drops every mode of a refused name, duplicates included, and keeps the others in order,
    // which the comparison by index below relies on.
    std::erase_if(expected.modes, [&](const ModeEntry& m) {
        return std::find(refused.begin(), refused.end(), m.name) != refused.end();
    });

    // Only the first failing check writes, so the message names the earliest cause. The plain run
    // may exit with 0 or 1. The other run must exit with 1 if the plain one did or if it refused a
    // name itself, else with 0: a plain 0 and one "Not for X: " line call for 1.
    std::ostringstream problem;
    if (plain.status < 0 || plain.status > 1 || !only_left_out(plain.err))
        problem << describe(plain_command, plain);
    else if (printed.status != (plain.status || !refused.empty() ? 1 : 0) || !only_left_out(printed.err))
        problem << describe(command, printed);
    else if (!expected.strays.empty())
        problem << "not a mode line: " << expected.strays.front();
    else if (expected.modes.empty())
        problem << c << " prints no mode";
    else if (!given.strays.empty())
        problem << "not a mode line in the syntax of " << option << ": " << given.strays.front();
    else if (given.modes.size() != expected.modes.size())
        problem << option << " prints " << given.modes.size() << " modes, the plain output " << expected.modes.size();
    // An empty problem means the two lists have equal length, which keeps the index valid for
    // both. The same test ends the loop after the first mismatch, so one differing mode is
    // reported rather than all that follow it.
    for (std::size_t i = 0; problem.tellp() == 0 && i < given.modes.size(); ++i)
        if (given.modes[i] != expected.modes[i])
            problem << "mode " << i + 1 << " with " << option << ": " << given.modes[i] << "\n"
                    << "in the plain output: " << expected.modes[i];
    result.problem = problem.str();
    return result;
}

}  // namespace xorg_consumers
