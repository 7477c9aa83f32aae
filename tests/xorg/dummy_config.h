// An xorg.conf for the dummy video driver: one screen, or several, each with
// its own Device, Monitor section body and size.
#pragma once

#include <cstddef>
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

// The most screens one server takes: Xorg 21.1 stops with "AddScreen/
// ScreenInit failed for driver 16" on a 17th.
constexpr std::size_t max_screens = 16;

struct ScreenConfig {
    std::string monitor_body;
    ScreenSize size;
    // Text with a Monitor section of its own, in place of the one
    // monitor_body goes into: the section the screen names by its
    // identifier, and lines for the screen's Device section.
    std::string monitor_section = {};
    std::string monitor_identifier = {};
    std::string device_lines = {};
};

// Each `monitor_body` goes into its screen's Monitor section as it is, after
// sync ranges wide enough for every mode: what is refused is refused by the
// driver. A `monitor_section` goes in as it is, with no sync range of the
// test's. The Display subsection names no mode; the server starts with one
// of its own, or with the monitor's preferred one. Screen N logs as
// DUMMY(N).
std::string dummy_config(const std::vector<ScreenConfig>& screens);
std::string dummy_config(const std::string& monitor_body, ScreenSize screen);

}  // namespace xorg_consumers
