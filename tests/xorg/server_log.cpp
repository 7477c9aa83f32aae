/*
 * Picks two kinds of line out of a server log: modes echoed as a Modeline and modes turned down
 * with a reason. parse_server_log finds its marker anywhere in a line, so a timestamp or driver
 * prefix ahead of it does not matter, and a line it cannot read in full is dropped. For a log
 * shared by several screens, screen_lines narrows the text first.
 */
#include "server_log.h"

#include <sstream>

#include "mode_entry.h"

namespace xorg_consumers {

namespace {

bool read_modeline(const std::string& line, std::size_t at, LoggedModeline& m) {
    at += std::string_view("Modeline \"").size();
    const auto close = line.find('"', at);
    if (close == std::string::npos) return false;
    m.name = line.substr(at, close - at);
    // The name is followed by "x<refresh>" without a space.
    const auto space = line.find(' ', close);
    if (space == std::string::npos) return false;
    std::istringstream in(line.substr(space));
    if (!(in >> m.clock)) return false;
    for (long long& x : m.h)
        if (!(in >> x)) return false;
    for (long long& x : m.v)
        if (!(in >> x)) return false;
    // The flags end at the remark in parentheses, whose words must not land in the set.
    for (std::string w; in >> w && w[0] != '(';) m.flags.insert(w);
    return true;
}

}  // namespace

ServerLog parse_server_log(const std::string& text) {
    static const std::string modeline = "Modeline \"";
    static const std::string refusal = "Not using mode \"";
    ServerLog log;
    for (const auto& line : lines_of(text)) {
        if (const auto at = line.find(modeline); at != std::string::npos) {
            LoggedModeline m;
            if (read_modeline(line, at, m)) log.modelines.push_back(m);
        } else if (const auto at = line.find(refusal); at != std::string::npos) {
            const auto name_at = at + refusal.size();
            const auto close = line.find('"', name_at);
            const auto open = line.find('(', close);
            // Taking the last parenthesis keeps a reason whole when it has parentheses inside.
            const auto end = line.rfind(')');
            if (close == std::string::npos || open == std::string::npos || end == std::string::npos || end < open)
                continue;
            log.refusals.emplace(line.substr(name_at, close - name_at), line.substr(open + 1, end - open - 1));
        }
    }
    return log;
}

std::string screen_lines(const std::string& text, std::size_t screen) {
    // The closing parenthesis in the mark keeps screen 1 from matching DUMMY(11).
    const std::string mark = " DUMMY(" + std::to_string(screen) + "): ";
    std::string lines;
    for (const auto& line : lines_of(text))
        if (line.find(mark) != std::string::npos) lines += line + "\n";
    return lines;
}

}  // namespace xorg_consumers
