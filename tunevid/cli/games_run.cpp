// Each machine as the list hands it over: counted, or solved as the size
// WIDTHxHEIGHT@REFRESH would be, under the machine's own name.
#include "cli/games_run.h"

#include <cstdint>

#include "cli/explicit_size_run.h"
#include "games/machine_list.h"

namespace {

struct Counts {
    std::uint64_t games = 0;
    std::uint64_t modes = 0;
    std::uint64_t not_shown = 0;
    std::uint64_t without_one_screen = 0;
};

std::string counted(std::uint64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string summary(const Counts& c)
{
    return counted(c.games, "game", "games") + ": " + counted(c.modes, "mode", "modes") + ", " +
           std::to_string(c.not_shown) + " not shown, " +
           counted(c.without_one_screen, "machine", "machines") + " without one raster screen";
}

// MAME's short names: letters, digits and '_'. Any other character could end
// a quoted name or a line of the syntax it is printed in.
bool short_name(const std::string& name)
{
    if (name.empty())
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// The raster as the board draws it, which a monitor standing as it stood
// in the cabinet shows the right way up; with /horizontal a vertical game's
// picture as the emulator turns it, for a monitor standing as usual.
DisplaySize game_size(const RasterScreen& screen, bool horizontal)
{
    if (horizontal && (screen.rotate == 90 || screen.rotate == 270))
        return {screen.height, screen.width, screen.refresh};
    return {screen.width, screen.height, screen.refresh};
}

// Why nothing could be solved for a game, before its monitor has a say.
std::optional<std::string> unsolvable(const ListedMachine& machine)
{
    const RasterScreen& s = machine.screen;
    if (s.width == 0 || s.height == 0)
        return "the list gives its screen no size";
    if (s.refresh == 0)
        return "the list gives its screen no refresh";
    return std::nullopt;
}

std::string list_name(const std::string& path)
{
    return path == "-" ? "standard input" : path;
}

std::string error_line(const std::string& path, const MachineListError& e)
{
    const std::string at = e.line > 0 ? "line " + std::to_string(e.line) + ": " : "";
    switch (e.kind) {
    case MachineListError::Kind::unavailable: return "/games is not available here: " + e.reason;
    case MachineListError::Kind::not_read: return "Game list " + list_name(path) + " not read: " + at + e.reason;
    case MachineListError::Kind::invalid: break;
    }
    return "Invalid game list " + list_name(path) + ": " + at + e.reason;
}

}  // namespace

GamesRun games_run(ModeWriter& writer, const CommandLine& command_line, int standard_input)
{
    Monitor monitor = command_line.monitor;
    Counts counts;
    const auto solve_game = [&](const ListedMachine& machine) {
        if (machine.raster_screens != 1) {
            ++counts.without_one_screen;
            return;
        }
        ++counts.games;
        if (!short_name(machine.name)) {
            ++counts.not_shown;
            writer.note("Not shown: the machine at line " + std::to_string(machine.line) +
                        ": its name is not a short name of letters, digits and _");
            return;
        }
        std::optional<std::string> why = unsolvable(machine);
        if (!why) {
            monitor.own_name = machine.name;
            SizeOutcome outcome = solve_size(writer, monitor, game_size(machine.screen, command_line.horizontal), {});
            if (outcome.shown) {
                ++counts.modes;
                return;
            }
            why = outcome.why ? std::move(outcome.why) : "its size solves no mode";
        }
        ++counts.not_shown;
        writer.note("Not shown: " + machine.name + ": " + *why);
    };
    if (const auto error = read_machine_list(*command_line.games, standard_input, solve_game))
        return {.error = error_line(*command_line.games, *error)};
    return {.summary = summary(counts)};
}
