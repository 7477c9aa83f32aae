// The first line comes from the same run that prints: explicit_size_run
// into a writer whose syntax only collects, and refuses what no display
// holds (X and KMS both count timings in 16 bits and the clock in Hz or
// kHz, as X's syntaxes do).
#include "cli/switch_run.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "cli/explicit_size_run.h"
#include "output/mode_writer.h"
#include "output/x_syntax.h"

namespace {

const LineSyntax DISPLAY_SYNTAX{
    .option = "",
    .help = "",
    .header = ReportHeader::plain,
    .report_end = "",
    .numbered = false,
    .binary = false,
    .write = nullptr,  // collected
    .refuse = refuse_for_x,
    .left_out_lead = "Not for the display",
    .left_out_fails = true,
    .end = nullptr,
};

// The first line of the size, the messages of the run on err; nothing when
// the run fails or writes no line.
std::optional<ModeLine> first_line(const Monitor& monitor, std::span<const std::string> sizes, std::ostream& err)
{
    std::ostringstream nothing;
    ModeWriter writer(nothing, err, DISPLAY_SYNTAX);
    if (const auto error = explicit_size_run(writer, monitor, sizes)) {
        err << *error << '\n';
        return std::nullopt;
    }
    if (writer.failed())
        return std::nullopt;
    if (writer.collected().empty()) {
        err << "No mode for " << sizes.front() << ": nothing to set\n";
        return std::nullopt;
    }
    return writer.collected().front();
}

// Two decimals, as the test screen steps it ("1.10"); a value given with
// more keeps them ("1.047").
std::string hsize_text(double hsize)
{
    char text[32];
    const bool hundredths = std::fabs(hsize * 100 - std::round(hsize * 100)) < 1e-6;
    std::snprintf(text, sizeof text, hundredths ? "%.2f" : "%g", hsize);
    return text;
}

}  // namespace

Monitor with_geometry(const Monitor& monitor, const Geometry& g)
{
    const Geometry& own = monitor.geometry;
    if (g.shift_h == own.shift_h && g.shift_v == own.shift_v && g.hsize == own.hsize)
        return monitor;
    Monitor m = monitor;
    m.geometry = g;
    m.shift_text = g.shift_h || g.shift_v ? std::to_string(g.shift_h) + "," + std::to_string(g.shift_v) : "";
    m.hsize_text = g.hsize != 1.0 ? hsize_text(g.hsize) : "";
    return m;
}

int switch_run(const CommandLine& cl, std::ostream& err, bool out_is_terminal, ModeSwitcher switcher,
               const std::function<int(const CommandLine&)>& print)
{
    // What Enter prints must be printable before anything is set.
    if (cl.syntax->binary && out_is_terminal) {
        err << "EDID not written to a terminal" << std::endl;
        return 1;
    }
    auto line = first_line(cl.monitor, cl.sizes, err);
    if (!line) {
        err.flush();
        return 1;
    }
    if (!switcher) {
        err << "/switch: this build sets no modes (tunevid sets them on Linux, through X11 or KMS)" << std::endl;
        return 1;
    }
    SwitchRequest request{
        .line = *line,
        .geometry = cl.monitor.geometry,
        .output = cl.output,
        .command = cl.command,
        .resolve = [&cl](const Geometry& g, std::string& why) {
            std::ostringstream messages;
            auto found = first_line(with_geometry(cl.monitor, g), cl.sizes, messages);
            why = messages.str();
            if (!why.empty() && why.back() == '\n')
                why.pop_back();
            return found;
        },
        .print = [&cl, &print](const Geometry& g) {
            CommandLine adjusted = cl;
            adjusted.monitor = with_geometry(cl.monitor, g);
            return print(adjusted);
        },
    };
    return switcher(request, err);
}
