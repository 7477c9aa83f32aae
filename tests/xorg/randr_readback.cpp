/*
 * Turns the text of xrandr --verbose into outputs with their modes, in one pass over the lines.
 * Indentation sorts the lines: unindented text opens an output, two spaces open a mode, and the h:
 * and v: lines fill in the mode added last. Order matters, since a line belongs to the latest
 * output or mode seen before it.
 */
#include "randr_readback.h"

#include <sstream>

#include "mode_entry.h"

namespace xorg_consumers {

namespace {

// "  NAME (0x5e) 25.175MHz -HSync -VSync *current +preferred"
bool read_mode_head(const std::string& line, RandrMode& m) {
    std::istringstream in(line);
    std::string id, clock;
    if (!(in >> m.name >> id >> clock) || id.rfind("(0x", 0) != 0) return false;
    // The size test comes first because size() - 3 would wrap around on a word under three
    // characters and make substr throw. "25.175MHz" leaves "25.175", kept as text.
    if (clock.size() < 4 || clock.substr(clock.size() - 3) != "MHz") return false;
    m.clock = clock.substr(0, clock.size() - 3);
    for (std::string w; in >> w;) {
        if (w == "*current")
            m.current = true;
        else if (w != "+preferred")
            m.flags.insert(w);
    }
    return true;
}

// "        h: width   640 start  656 end  752 total  800 skew    0 clock  31.47KHz"
// "        v: height  480 start  490 end  492 total  525           clock  59.94Hz"
bool read_axis(const std::string& line, std::array<long long, 4>& values, double& rate) {
    std::istringstream in(line);
    std::string axis, size_word, start, end, total, w;
    if (!(in >> axis >> size_word >> values[0] >> start >> values[1] >> end >> values[2] >> total >> values[3]))
        return false;
    if (start != "start" || end != "end" || total != "total") return false;
    // Steps over "skew 0" on the h: line; the v: line has none. Without a "clock" word the stream
    // runs out here and the read below fails. "31.47KHz" yields 31.47, the unit left unread.
    while (in >> w && w != "clock") {
    }
    return bool(in >> rate);
}

}  // namespace

std::vector<RandrOutput> parse_randr_verbose(const std::string& text) {
    std::vector<RandrOutput> outputs;
    for (const auto& line : lines_of(text)) {
        if (line.empty()) continue;
        if (line[0] != ' ' && line[0] != '\t') {
            if (line.rfind("Screen ", 0) == 0) continue;
            std::istringstream in(line);
            RandrOutput o;
            std::string state;
            in >> o.name >> state;
            // Compares the whole word, as "disconnected" contains "connected".
            o.connected = state == "connected";
            outputs.push_back(o);
            continue;
        }
        if (outputs.empty() || line[0] == '\t') continue;  // properties
        auto& modes = outputs.back().modes;
        const auto first = line.find_first_not_of(' ');
        if (line.compare(first, 2, "h:") == 0) {
            if (!modes.empty()) read_axis(line, modes.back().h, modes.back().h_khz);
        } else if (line.compare(first, 2, "v:") == 0) {
            if (!modes.empty()) read_axis(line, modes.back().v, modes.back().v_hz);
        } else if (first == 2) {
            RandrMode m;
            if (read_mode_head(line, m)) modes.push_back(m);
        }
    }
    return outputs;
}

}  // namespace xorg_consumers
