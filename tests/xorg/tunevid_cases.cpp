#include "tunevid_cases.h"

#include <sstream>

#include "support/child_process.h"

namespace xorg_consumers {

using test_support::describe;
using test_support::run_child;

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
    };
    cases.insert(cases.end(), sizes.begin(), sizes.end());
    return cases;
}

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
    const auto expected = parse_output(plain.out, LineSyntax::driver);
    const auto given = parse_output(printed.out, syntax);
    result.text = printed.out;
    result.modes = given.modes;

    std::ostringstream problem;
    if (plain.status != 0 || !plain.err.empty())
        problem << describe(plain_command, plain);
    else if (printed.status != 0 || !printed.err.empty())
        problem << describe(command, printed);
    else if (!expected.strays.empty())
        problem << "not a mode line: " << expected.strays.front();
    else if (expected.modes.empty())
        problem << c << " prints no mode";
    else if (!given.strays.empty())
        problem << "not a mode line in the syntax of " << option << ": " << given.strays.front();
    else if (given.modes.size() != expected.modes.size())
        problem << option << " prints " << given.modes.size() << " modes, the plain output " << expected.modes.size();
    for (std::size_t i = 0; problem.tellp() == 0 && i < given.modes.size(); ++i)
        if (given.modes[i] != expected.modes[i])
            problem << "mode " << i + 1 << " with " << option << ": " << given.modes[i] << "\n"
                    << "in the plain output: " << expected.modes[i];
    result.problem = problem.str();
    return result;
}

}  // namespace xorg_consumers
