// Reading the command line, running the report, the sizes or the game list,
// and the one error line that ends a run.
#include "cli/tunevid_main.h"

#include <cerrno>
#include <cstring>

#include "cli/catalogue_run.h"
#include "cli/command_line.h"
#include "cli/explicit_size_run.h"
#include "cli/games_run.h"
#include "cli/held_output.h"
#include "cli/help.h"
#include "cli/monitor.h"
#include "cli/usage.h"
#include "output/mode_writer.h"

namespace {

// The writer of a run: its syntax, and what a script or a Monitor section for
// an output names (the output, the monitor, its hard bounds).
ModeWriter run_writer(std::ostream& out, std::ostream& err, const CommandLine& command_line)
{
    return ModeWriter(out, err, *command_line.syntax,
                      OutputMonitor{command_line.output, command_line.monitor.prefix, hard_bounds(command_line.monitor)});
}

// The run's error line, if any; writer failures are counted on the writer.
std::optional<std::string> run(const CommandLine& command_line, ModeWriter& writer, bool out_is_terminal,
                               int standard_input)
{
    const LineSyntax& syntax = *command_line.syntax;
    // Binary data on a terminal is noise at best and terminal commands at
    // worst: refused before anything is solved.
    if (syntax.binary && out_is_terminal)
        return std::string("EDID not written to a terminal");
    if (syntax.binary && command_line.sizes.empty() && !command_line.games)
        return std::string("No size for the EDID");
    // An EDID names the monitor by the prefix of its modes.
    const EdidMonitor edid_monitor{command_line.monitor.prefix};
    if (command_line.games) {
        GamesRun games = games_run(writer, command_line, standard_input);
        if (!games.error)
            games.error = writer.finish(edid_monitor);
        if (!games.error)
            writer.note(games.summary);
        return games.error;
    }
    if (command_line.sizes.empty())
        catalogue_run(writer, command_line);
    else if (auto error = explicit_size_run(writer, command_line.monitor, command_line.sizes))
        return error;
    return writer.finish(edid_monitor);
}

// Output that does not arrive is a failed run, whatever was computed: the
// last write and the flush are checked like any step. errno is cleared
// before the output begins, so a reason found afterwards is the write's.
int end_run(std::ostream& out, std::ostream& err, std::optional<std::string> error, bool failed)
{
    out.flush();
    const int write_error = errno;
    if (!error && !out)
        error = std::string("Output not written") + (write_error ? std::string(": ") + std::strerror(write_error) : "");
    if (error) {
        err << *error << std::endl;
        return 1;
    }
    return failed ? 1 : 0;
}

}  // namespace

int tunevid_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 bool out_is_terminal, ModeSwitcher switcher, int standard_input)
{
    if (args.size() < 2) {
        errno = 0;
        write_usage(out);
        end_run(out, err, std::nullopt, false);
        return 1;
    }
    CommandLine command_line;
    auto error = read_command_line(args, command_line);
    // A game list is solved as it is read, and one found cut short at its
    // end leaves nothing but the error: its output waits.
    HeldOutput held;
    const bool hold = command_line.games.has_value();
    ModeWriter writer = run_writer(hold ? held.out() : out, hold ? held.err() : err, command_line);
    errno = 0;
    if (!error && command_line.help) {
        write_help(out);
        return end_run(out, err, std::nullopt, false);
    }
    if (!error && command_line.switch_mode)
        return switch_run(command_line, err, out_is_terminal, switcher, [&](const CommandLine& adjusted) {
            ModeWriter adjusted_writer = run_writer(out, err, adjusted);
            errno = 0;
            const auto run_error = run(adjusted, adjusted_writer, out_is_terminal, standard_input);
            return end_run(out, err, run_error, adjusted_writer.failed());
        });
    if (!error)
        error = run(command_line, writer, out_is_terminal, standard_input);
    if (!error && hold) {
        errno = 0;
        held.release(out, err);
    }
    return end_run(out, err, error, writer.failed());
}
