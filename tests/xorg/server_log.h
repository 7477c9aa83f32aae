// What an Xorg server log says about the modes it was given.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace xorg_consumers {

// A `Modeline "NAME"x59.9   25.18  640 656 752 800  480 490 492 525 -hsync -vsync (...)`
// line: the server echoes every mode it has validated that way.
struct LoggedModeline {
    std::string name;
    std::string clock;            // MHz with two decimals
    std::array<long long, 4> h{}, v{};
    std::set<std::string> flags;  // "interlace", "doublescan", "+hsync", "-vsync", ...
};

struct ServerLog {
    std::vector<LoggedModeline> modelines;
    // From `Not using mode "NAME" (reason)`; modes of its own built-in list are
    // `Not using default mode` and not kept.
    std::multimap<std::string, std::string> refusals;
};

ServerLog parse_server_log(const std::string& text);

// The lines of screen N of a server with several (`DUMMY(N): ...`).
std::string screen_lines(const std::string& text, std::size_t screen);

}  // namespace xorg_consumers
