// Modeline entries and xrandr commands share everything but their head.
#include "output/x_syntax.h"

#include <cmath>
#include <string_view>

#include "output/line_text.h"

namespace {

constexpr std::uint32_t X_FIELD_MAX = 65535;

void write_timing_comment(std::ostream& out, const ModeLine& line)
{
    write_timing_text(out, line, ScanWords::x);
    out << " # ";
    write_rates(out, line);
    out << '\n';
}

void write_x_line(std::ostream& out, const char* head, const ModeLine& line)
{
    out << head << '"' << line.name << "\" ";
    write_timing_comment(out, line);
}

// text as one sh word: bare when sh takes every character as it is, else in
// single quotes, so that sh reads it back as text and never as a command.
std::string sh_word(std::string_view text)
{
    constexpr std::string_view plain = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-.,:+@%/=";
    if (!text.empty() && text.find_first_not_of(plain) == std::string_view::npos)
        return std::string(text);
    std::string word = "'";
    for (const char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// X refuses to delete a mode an output shows or another output has: such a
// mode is left as it is (and still added to the output), so that a second
// run after the switch succeeds. --delmode and --rmmode also fail for a mode
// that is not there yet; a failing --newmode or --addmode ends the script.
constexpr const char* ADD_MODE_FUNCTION =
    "add_mode() {\n"
    "    xrandr --delmode \"$output\" \"$1\" 2>/dev/null || :\n"
    "    if xrandr --rmmode \"$1\" 2>/dev/null || ! xrandr --addmode \"$output\" \"$1\" 2>/dev/null; then\n"
    "        xrandr --newmode \"$@\"\n"
    "        xrandr --addmode \"$output\" \"$1\"\n"
    "    else\n"
    "        printf '%s: in use, left as it was\\n' \"$1\" >&2\n"
    "    fi\n"
    "}\n";

// The mode the output shows when the script runs, as xrandr's listing
// marks it under the output's line (NAME RATE*), with its rate, which tells
// modes of one name apart and without which xrandr passes over a DoubleScan
// mode; --off when it shows none.
constexpr const char* READ_CURRENT_MODE =
    "back=$(xrandr --query | output=\"$output\" awk '\n"
    "    /^[^ \\t]/ { o = ENVIRON[\"output\"]; state = substr($0, length(o) + 2)\n"
    "        on = index($0, o \" \") == 1 && state ~ /^(connected|disconnected|unknown connection)/; next }\n"
    "    on { for (i = 2; i <= NF; i++) if ($i ~ /\\*/) {\n"
    "        sub(/[*+]+$/, \"\", $i); print \"--mode \" $1 \" --rate \" $i; found = 1; exit } }\n"
    "    END { if (!found) print \"--off\" }')\n";

void start_xrandr_script(std::ostream& out, const OutputMonitor& monitor)
{
    out << "set -e\noutput=" << sh_word(monitor.output) << '\n' << READ_CURRENT_MODE << ADD_MODE_FUNCTION;
}

void write_xrandr_step(std::ostream& out, const ModeLine& line)
{
    out << "add_mode " << sh_word(line.name) << ' ';
    write_timing_comment(out, line);
}

// xrandr finds a DoubleScan mode for --mode only with its rate. The way
// back names the mode the output had when the script ran: on an output
// without an EDID, --auto would pick the new mode itself.
void end_xrandr_script(std::ostream& out, const OutputMonitor& monitor, const std::vector<ModeLine>& written)
{
    const std::string output = sh_word(monitor.output);
    const ModeLine& first = written.front();
    out << "# xrandr --output " << output << " --mode " << sh_word(first.name);
    if (first.doublescan) {
        out << " --rate ";
        write_general(out, first.v_rate);
    }
    out << "\nprintf '%s %s\\n' " << sh_word("# back: xrandr --output " + output) << " \"$back\"\n";
}

}  // namespace

std::optional<std::string> refuse_for_x(const ModeLine& line)
{
    const ModeTiming& t = line.timing;
    const std::pair<const char*, std::uint32_t> fields[] = {
        {"width", t.h_display},        {"horizontal sync start", t.h_sync_start},
        {"horizontal sync end", t.h_sync_end}, {"horizontal total", t.h_total},
        {"height", t.v_display},       {"vertical sync start", t.v_sync_start},
        {"vertical sync end", t.v_sync_end},   {"vertical total", t.v_total}};
    for (const auto& [what, value] : fields)
        if (value > X_FIELD_MAX)
            return std::string(what) + " " + std::to_string(value) + " is past X's 16 bits";
    if (std::round(t.pixel_clock / 1000) < 1)
        return std::string("the clock rounds to 0 kHz");
    if (t.pixel_clock > X_CLOCK_MAX)
        return std::string("the clock is past X's 4294.97 MHz");
    return std::nullopt;
}

void write_modeline(std::ostream& out, const ModeLine& line, std::int32_t)
{
    write_x_line(out, "Modeline ", line);
}

void write_xrandr(std::ostream& out, const ModeLine& line, std::int32_t)
{
    write_x_line(out, "xrandr --newmode ", line);
}

const OutputScript XRANDR_OUTPUT_SCRIPT{start_xrandr_script, write_xrandr_step, end_xrandr_script};
