/*
 * Builds the text of an xorg.conf in which each screen gets its own dummy card and monitor, tied
 * together by the screen's index in the list. screen_for picks a frame size from a mode list,
 * which a caller can put in a ScreenConfig. The list form of dummy_config writes the sections; the
 * single-screen form wraps its arguments and calls it.
 */
#include "dummy_config.h"

#include <algorithm>

namespace xorg_consumers {

ScreenSize screen_for(const std::vector<ModeEntry>& modes) {
    ScreenSize s{1024, 768};
    for (const auto& m : modes) {
        s.width = std::max(s.width, m.h[0]);
        s.height = std::max(s.height, m.v[0]);
    }
    // Rounds the width up to a multiple of 8: 1366 becomes 1373 / 8 * 8 = 1368, and 1024 stays
    // 1024.
    s.width = (s.width + 7) / 8 * 8;
    return s;
}

std::string dummy_config(const std::vector<ScreenConfig>& screens) {
    std::string layout, sections;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const std::string n = std::to_string(i);
        const ScreenSize& screen = screens[i].size;
        // Twice the frame buffer of the screen at 32 bits a pixel, in kB.
        const long video_ram = 2L * screen.width * screen.height * 4 / 1024;
        const ScreenConfig& c = screens[i];
        // With a section of its own, monitor_body is not used, and monitor_identifier has to match
        // the Identifier inside that text, since the Screen section refers to it by name.
        const bool own = !c.monitor_section.empty();
        layout += "  Screen " + n + " \"screen" + n + "\"\n";
        sections += "Section \"Device\"\n"
                    "  Identifier \"card" + n + "\"\n"
                    "  Driver \"dummy\"\n"
                    "  VideoRam " + std::to_string(video_ram) + "\n" +
                    c.device_lines +
                    "\nEndSection\n" +
                    (own ? c.monitor_section + "\n"
                         : "Section \"Monitor\"\n"
                           "  Identifier \"monitor" + n + "\"\n"
                           "  HorizSync 1.0-1000.0\n"
                           "  VertRefresh 1.0-1000.0\n" +
                               c.monitor_body +
                               "\nEndSection\n") +
                    "Section \"Screen\"\n"
                    "  Identifier \"screen" + n + "\"\n"
                    "  Device \"card" + n + "\"\n"
                    "  Monitor \"" + (own ? c.monitor_identifier : "monitor" + n) + "\"\n"
                    "  DefaultDepth 24\n"
                    "  SubSection \"Display\"\n"
                    "    Depth 24\n"
                    "    Virtual " + std::to_string(screen.width) + " " + std::to_string(screen.height) + "\n"
                    "  EndSubSection\n"
                    "EndSection\n";
    }
    return "Section \"ServerFlags\"\n"
           "  Option \"AutoAddDevices\" \"false\"\n"
           "  Option \"AutoAddGPU\" \"false\"\n"
           "EndSection\n"
           "Section \"ServerLayout\"\n"
           "  Identifier \"layout\"\n" +
           layout + "EndSection\n" + sections;
}

std::string dummy_config(const std::string& monitor_body, ScreenSize screen) {
    // The members left out stay empty, so the generated Monitor section is the one used.
    return dummy_config(std::vector<ScreenConfig>{{monitor_body, screen}});
}

}  // namespace xorg_consumers
