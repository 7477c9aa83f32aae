/*
 * Reads printed mode lines back into ModeEntry values and refuses a line that departs from the
 * expected form. parse_output splits the text and hands what is neither blank nor a comment to
 * parse_mode_line, which cuts the line at " # ", reads the rates after it, then the part before it
 * by syntax. Each syntax ends in read_timings. A failed step gives up the whole line, so a
 * half-filled entry is not returned. Clock and rates are checked as numbers but kept as text.
 */
#include "mode_entry.h"

#include <sstream>

namespace xorg_consumers {

namespace {

// Drops the word from the front of the view only on a match; otherwise the view stays as it was.
bool take(std::string_view& s, std::string_view word) {
    if (s.substr(0, word.size()) != word) return false;
    s.remove_prefix(word.size());
    return true;
}

// A quoted name with nothing odd in it.
std::optional<std::string> take_quoted(std::string_view& s) {
    if (!take(s, "\"")) return std::nullopt;
    const auto end = s.find('"');
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    std::string name(s.substr(0, end));
    s.remove_prefix(end + 1);
    return name;
}

std::vector<std::string> words(std::string_view s) {
    std::istringstream in{std::string(s)};
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    return w;
}

bool is_number(const std::string& w, bool integer) {
    if (w.empty()) return false;
    std::size_t used = 0;
    try {
        if (integer) {
            (void)std::stoll(w, &used);
        } else {
            (void)std::stod(w, &used);
        }
    } catch (...) {
        // A word with no number at its start, or one out of range, ends here, so the stoll in
        // read_timings, run only on words that passed, does not throw.
        return false;
    }
    // The number has to fill the whole word: "15.625" read as an integer stops after 2 characters
    // and fails.
    return used == w.size();
}

// "CLOCK H1 H2 H3 H4 V1 V2 V3 V4 SYNC SYNC [FLAG]" in either word set.
bool read_timings(const std::vector<std::string>& w, ModeEntry& m, const char* interlace_word,
                  const char* doublescan_word) {
    // One clock, eight timings and two sync words make 11; a twelfth has to be a flag.
    if (w.size() != 11 && w.size() != 12) return false;
    if (!is_number(w[0], false)) return false;
    m.clock = w[0];
    for (int i = 0; i < 8; ++i) {
        if (!is_number(w[1 + i], true)) return false;
        (i < 4 ? m.h[i] : m.v[i - 4]) = std::stoll(w[1 + i]);
    }
    if (w[9] != "+hsync" && w[9] != "-hsync") return false;
    if (w[10] != "+vsync" && w[10] != "-vsync") return false;
    m.hsync_positive = w[9][0] == '+';
    m.vsync_positive = w[10][0] == '+';
    if (w.size() == 12) {
        m.interlace = w[11] == interlace_word;
        m.doublescan = w[11] == doublescan_word;
        if (!m.interlace && !m.doublescan) return false;
    }
    return true;
}

// "# H 15625 [Hz], V 50 [Hz]", then the options that moved or sized the
// line, each with its value ("/shift 16,0 /hsize 1.03").
bool read_rates(std::string_view comment, ModeEntry& m) {
    const auto w = words(comment);
    if (w.size() < 7 || w[0] != "#" || w[1] != "H" || w[3] != "[Hz]," || w[4] != "V" || w[6] != "[Hz]") return false;
    if (!is_number(w[2], false) || !is_number(w[5], false)) return false;
    m.h_rate = w[2];
    m.v_rate = w[5];
    // Options come as name and value, so a name left without a value refuses the line.
    for (std::size_t i = 7; i < w.size(); i += 2) {
        if (i + 1 == w.size() || (w[i] != "/shift" && w[i] != "/hsize")) return false;
        m.geometry += " " + w[i] + " " + w[i + 1];
    }
    return true;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ModeEntry& m) {
    out << '"' << m.name << "\" " << m.clock;
    for (int x : m.h) out << ' ' << x;
    for (int x : m.v) out << ' ' << x;
    out << (m.hsync_positive ? " +hsync" : " -hsync") << (m.vsync_positive ? " +vsync" : " -vsync");
    if (m.interlace) out << " interlace";
    if (m.doublescan) out << " doublescan";
    return out << " # H " << m.h_rate << ", V " << m.v_rate << m.geometry;
}

std::optional<ModeEntry> parse_mode_line(const std::string& line, LineSyntax syntax) {
    const auto hash = line.find(" # ");
    if (hash == std::string::npos) return std::nullopt;
    std::string_view body = std::string_view(line).substr(0, hash);
    ModeEntry m;
    // From hash + 1 the text begins with the '#' that read_rates expects as its first word.
    if (!read_rates(std::string_view(line).substr(hash + 1), m)) return std::nullopt;

    if (syntax == LineSyntax::driver) {
        // tunevidN = NAME vbeline(0 ...) or vgaline(MODE ...)
        const auto w = words(body);
        if (w.size() < 4 || w[0].rfind("tunevid", 0) != 0 || w[1] != "=") return std::nullopt;
        m.name = w[2];
        std::string opening = w[3];
        if (opening.rfind("vbeline(", 0) != 0 && opening.rfind("vgaline(", 0) != 0) return std::nullopt;
        // Both openings are 8 characters long, so "vbeline(0" leaves "0". That remainder has to be
        // a number to its end while the last word ends in ')', so they are different words and
        // rest below is not empty.
        if (!is_number(opening.substr(8), true) || w.back().empty() || w.back().back() != ')') return std::nullopt;
        std::vector<std::string> rest(w.begin() + 4, w.end());
        rest.back().pop_back();
        // A ')' standing apart leaves an empty word, which would otherwise count as one more
        // field.
        if (rest.back().empty()) rest.pop_back();
        if (!read_timings(rest, m, "interlaced", "doublescan")) return std::nullopt;
        return m;
    }
    if (!take(body, syntax == LineSyntax::modeline ? "Modeline " : "xrandr --newmode ")) return std::nullopt;
    auto name = take_quoted(body);
    if (!name || !take(body, " ")) return std::nullopt;
    m.name = *name;
    if (!read_timings(words(body), m, "Interlace", "DoubleScan")) return std::nullopt;
    return m;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

ParsedOutput parse_output(const std::string& text, LineSyntax syntax) {
    ParsedOutput p;
    for (const auto& l : lines_of(text)) {
        // A '#' without a space after it is not skipped and ends among the strays.
        if (l.empty() || l.rfind("# ", 0) == 0) continue;
        if (auto m = parse_mode_line(l, syntax))
            p.modes.push_back(*m);
        else
            p.strays.push_back(l);
    }
    return p;
}

}  // namespace xorg_consumers
