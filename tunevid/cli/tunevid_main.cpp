// Reading the command line, running the report or the sizes, and the one
// error line that ends a run.
#include "cli/tunevid_main.h"

#include "cli/catalogue_run.h"
#include "cli/command_line.h"
#include "cli/explicit_size_run.h"
#include "cli/monitor_facts.h"
#include "cli/usage.h"
#include "output/mode_writer.h"

namespace {

std::optional<std::string> run(const CommandLine& command_line, std::ostream& out, bool out_is_terminal)
{
    const LineSyntax& syntax = *command_line.syntax;
    // Binary data on a terminal is noise at best and terminal commands at
    // worst: refused before anything is solved.
    if (syntax.binary && out_is_terminal)
        return std::string("EDID not written to a terminal");
    if (syntax.binary && command_line.sizes.empty())
        return std::string("No size for the EDID");
    ModeWriter writer(out, syntax);
    if (command_line.sizes.empty())
        catalogue_run(writer, command_line);
    else if (auto error = explicit_size_run(writer, command_line.monitor, command_line.sizes))
        return error;
    return writer.finish(monitor_facts(command_line.monitor));
}

}  // namespace

int tunevid_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 bool out_is_terminal)
{
    if (args.size() < 2) {
        write_usage(out);
        return 1;
    }
    CommandLine command_line;
    auto error = read_command_line(args, command_line);
    if (!error)
        error = run(command_line, out, out_is_terminal);
    out.flush();
    if (error) {
        err << *error << std::endl;
        return 1;
    }
    return 0;
}
