// tunevid's mode lines read back as plain values, in each syntax it prints.
#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace xorg_consumers {

enum class LineSyntax {
    driver,    // tunevidN = NAME vbeline(0 CLOCK ...) / vgaline(MODE CLOCK ...), the plain output
    modeline,  // Modeline "NAME" CLOCK ...
    xrandr,    // xrandr --newmode "NAME" CLOCK ...
};

struct ModeEntry {
    std::string name;
    std::string clock;          // MHz, as printed
    std::array<long long, 4> h{};  // visible, sync start, sync end, total (32 bits unsigned)
    std::array<long long, 4> v{};
    bool hsync_positive = false;
    bool vsync_positive = false;
    bool interlace = false;
    bool doublescan = false;
    std::string h_rate;         // Hz, as the comment prints them
    std::string v_rate;
    std::string geometry;       // " /shift 16,0 /hsize 1.03" after the rates, as printed; empty for none

    bool operator==(const ModeEntry&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ModeEntry& m);

// One line in the given syntax; nullopt when it is not exactly such a line.
std::optional<ModeEntry> parse_mode_line(const std::string& line, LineSyntax syntax);

struct ParsedOutput {
    std::vector<ModeEntry> modes;
    std::vector<std::string> strays;  // lines neither blank, nor "# " comments, nor mode lines
};
ParsedOutput parse_output(const std::string& text, LineSyntax syntax);

std::vector<std::string> lines_of(const std::string& text);

}  // namespace xorg_consumers
