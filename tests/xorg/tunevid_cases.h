// The tunevid command lines the consumer tests feed to Xorg and xrandr: the
// report of every preset, and sizes for every preset with interlaced and
// doublescan lines among them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "mode_entry.h"

namespace xorg_consumers {

struct TunevidCase {
    std::string name;               // a test name
    std::vector<std::string> args;  // without the syntax option
};
std::ostream& operator<<(std::ostream& out, const TunevidCase& c);

std::vector<TunevidCase> consumer_cases();

// A case's output in one of the X syntaxes, held against its plain output:
// the same modes in the same order, each line in the syntax.
struct SyntaxOutput {
    std::string text;              // as printed
    std::vector<ModeEntry> modes;  // read from it
    std::string problem;           // empty when all is as it should be
};
SyntaxOutput syntax_output(const TunevidCase& c, const std::string& option, LineSyntax syntax);

// The built tunevid's command line: the syntax option, unless empty, ahead
// of `args` (sizes come after every option).
std::vector<std::string> tunevid_command(const std::vector<std::string>& args, const std::string& syntax_option = "");

}  // namespace xorg_consumers
