// The program's switcher: the record shown on the display /switch finds,
// with its Modeline as the test screen's text; the signals that end the
// run handled from before the first mode is set.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "cli/switch_run.h"
#include "display/command_run.h"
#include "display/open_display.h"
#include "display/screen_loop.h"
#include "output/x_syntax.h"

namespace {

ShownMode shown(const ModeLine& line)
{
    std::ostringstream text;
    write_modeline(text, line, 0);
    std::string caption = text.str();
    if (!caption.empty() && caption.back() == '\n')
        caption.pop_back();
    return ShownMode{line, line.name, caption};
}

int switch_on_display(const SwitchRequest& request, std::ostream& err)
{
    SignalPipe signals;
    if (!signals.ok()) {
        err << "Mode not set: no pipe for the signals: " << std::strerror(errno) << std::endl;
        return 1;
    }
    OpenedDisplay opened = open_display(request.output);
    if (!opened.display) {
        err << opened.why << std::endl;
        return 1;
    }
    if (!request.command.empty())
        return run_in_mode(*opened.display, shown(request.line), request.command, signals, err);
    const auto resolve = [&request](const Geometry& g, std::string& why) -> std::optional<ShownMode> {
        const auto line = request.resolve(g, why);
        return line ? std::optional(shown(*line)) : std::nullopt;
    };
    TestScreen screen(*opened.display, resolve, request.geometry, err, isatty(STDIN_FILENO) == 1);
    const ScreenEnding ending = run_test_screen(screen, *opened.display, signals, STDIN_FILENO);
    opened.display.reset();
    return ending.kept ? request.print(*ending.kept) : ending.status;
}

}  // namespace

const ModeSwitcher program_mode_switcher = switch_on_display;
