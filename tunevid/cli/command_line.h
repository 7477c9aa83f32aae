// The command line, read once: the monitor it describes, the syntax it
// chooses, the report parts it keeps, and the size arguments or the game
// list that stands for them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/monitor.h"
#include "output/line_syntax.h"

struct CommandLine {
    Monitor monitor;
    const LineSyntax* syntax = &numbered_syntax();
    // The internal options keep a report to their part, whatever syntax a
    // later option chooses.
    bool internal_vga = false;
    bool internal_vbe = false;
    bool horz_set = false;
    bool vert_set = false;
    bool help = false;  // --help, /? or a last -h: the help text, nothing else
    std::string output;  // /output: the X output the modes are for; empty for none
    // /games: the MAME machine list whose games are the sizes ("-":
    // standard input); /horizontal: its vertical games turned as the
    // emulator turns their pictures.
    std::optional<std::string> games;
    bool horizontal = false;
    // /switch SIZE: the size's mode set on the display (SIZE is then the one
    // size); after --, the program run in it, never read as options.
    bool switch_mode = false;
    std::vector<std::string> command;
    // From the first argument that begins with a digit to the last: the
    // sizes, not read as options.
    std::span<const std::string> sizes;
};

// Walks the options of args (args[0] is the program name) into command_line,
// then checks that the description can be solved. Returns the error line of
// the first bad argument, or nothing. The sizes stay views into args.
std::optional<std::string> read_command_line(const std::vector<std::string>& args, CommandLine& command_line);

// Every option the walk takes, as the help text spells it ("/vga",
// "--help"), from the tables the walk reads.
std::vector<std::string> option_names();

// What an option of option_names() takes after it, for a front end that
// builds a form from the same tables (the web page): nothing, the next
// argument whatever it is, or a width when one follows (/super).
enum class OptionArgument { none, value, width };
OptionArgument option_argument(const std::string& name);
