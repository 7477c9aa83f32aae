// The section's lines, and the windows of rates its HorizSync and
// VertRefresh state.
#include "output/x_monitor_section.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "output/x_syntax.h"

namespace {

// Xorg keeps at most this many windows of each (CONF_MAX_HSYNC,
// CONF_MAX_VREFRESH).
constexpr std::size_t X_MAX_WINDOWS = 8;

struct Window {
    double low, high;  // Hz
};

// Xorg's numbers are fixed-point (its lexer has no exponent): whole units
// and up to three decimals, trailing zeros dropped.
std::string x_number(double value)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(3) << value;
    std::string s = text.str();
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s;
}

// No X mode has a rate past its largest clock (a total is at least 1): a
// bound past it, infinite too, says no more there. Overlapping windows are
// one; past what Xorg keeps, their hull is.
std::vector<Window> merged(std::vector<Window> windows)
{
    for (Window& w : windows) {
        w.low = w.low > 0 ? w.low : 0;
        w.high = w.high < X_CLOCK_MAX ? w.high : X_CLOCK_MAX;
    }
    std::erase_if(windows, [](const Window& w) { return !(w.low <= w.high); });
    std::sort(windows.begin(), windows.end(), [](const Window& a, const Window& b) { return a.low < b.low; });
    std::vector<Window> out;
    for (const Window& w : windows)
        if (!out.empty() && w.low <= out.back().high)
            out.back().high = std::max(out.back().high, w.high);
        else
            out.push_back(w);
    if (out.size() > X_MAX_WINDOWS)
        out = {Window{out.front().low, out.back().high}};
    return out;
}

// The lowest and highest rate of the modes written, widened to the
// thousandth of the unit printed.
Window hull(const std::vector<ModeLine>& written, double (*rate)(const ModeLine&), double unit)
{
    Window w{rate(written.front()), rate(written.front())};
    for (const ModeLine& line : written) {
        w.low = std::min(w.low, rate(line));
        w.high = std::max(w.high, rate(line));
    }
    const double step = unit / 1000;
    return {std::floor(w.low / step) * step, std::ceil(w.high / step) * step};
}

void write_windows(std::ostream& out, const char* keyword, std::vector<Window> windows, double unit)
{
    out << "    " << keyword << ' ';
    const char* gap = "";
    for (const Window& w : windows) {
        out << gap << x_number(w.low / unit);
        if (x_number(w.high / unit) != x_number(w.low / unit))
            out << '-' << x_number(w.high / unit);
        gap = ", ";
    }
    out << '\n';
}

void start_section(std::ostream& out, const OutputMonitor& monitor)
{
    out << "Section \"Monitor\"\n    Identifier \"" << monitor.name << "\"\n";
}

void write_section_line(std::ostream& out, const ModeLine& line)
{
    out << "    ";
    write_modeline(out, line, 0);
}

double line_rate_of(const ModeLine& line)
{
    return line.h_rate;
}

double frame_rate_of(const ModeLine& line)
{
    return line.v_rate;
}

void end_section(std::ostream& out, const OutputMonitor& monitor, const std::vector<ModeLine>& written)
{
    std::vector<Window> h, v;
    for (const ScanBounds& b : monitor.ranges) {
        h.push_back({b.h_min, b.h_max});
        v.push_back({b.v_min, b.v_max});
    }
    h = merged(h);
    v = merged(v);
    const bool hard = !h.empty() && !v.empty();
    out << (hard ? "    # The rates the monitor takes.\n" : "    # The rates of the modes above.\n");
    write_windows(out, "HorizSync", hard ? h : std::vector{hull(written, line_rate_of, 1000)}, 1000);
    write_windows(out, "VertRefresh", hard ? v : std::vector{hull(written, frame_rate_of, 1)}, 1);
    out << "    Option \"PreferredMode\" \"" << written.front().name << "\"\nEndSection\n"
        << "# In the Device section: Option \"Monitor-" << monitor.output << "\" \"" << monitor.name << "\"\n";
}

}  // namespace

const OutputScript MONITOR_SECTION_SCRIPT{start_section, write_section_line, end_section};
