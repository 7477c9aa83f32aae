// An xorg.conf for the dummy video driver with a given Monitor section body.
#pragma once

#include <string>
#include <vector>

#include "mode_entry.h"

namespace xorg_consumers {

struct ScreenSize {
    long long width = 0;
    long long height = 0;
};

// Big enough for every mode of the list (and for a few of the server's own),
// so no mode is refused for the size of the screen.
ScreenSize screen_for(const std::vector<ModeEntry>& modes);

// `monitor_body` goes into the Monitor section as it is, after sync ranges
// wide enough for every mode: what is refused is refused by the driver. The
// Display subsection names no mode; the server starts with one of its own.
std::string dummy_config(const std::string& monitor_body, ScreenSize screen);

}  // namespace xorg_consumers
