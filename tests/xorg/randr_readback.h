// `xrandr --verbose` read back: every output with the modes listed under it.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

namespace xorg_consumers {

struct RandrMode {
    std::string name;
    std::string clock;            // MHz with three decimals, as xrandr prints it
    std::array<long long, 4> h{}, v{};  // width/height, start, end, total
    std::set<std::string> flags;  // "+HSync", "-VSync", "Interlace", "DoubleScan", ...
    bool current = false;
    double h_khz = 0;             // line rate and refresh as xrandr computes them
    double v_hz = 0;
};

struct RandrOutput {
    std::string name;
    bool connected = false;
    // The modes xrandr lists after the last output (known to the server but
    // on no output) land in the last output's list.
    std::vector<RandrMode> modes;
};

std::vector<RandrOutput> parse_randr_verbose(const std::string& text);

}  // namespace xorg_consumers
