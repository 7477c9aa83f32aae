#include "dummy_config.h"

#include <algorithm>

namespace xorg_consumers {

ScreenSize screen_for(const std::vector<ModeEntry>& modes) {
    ScreenSize s{1024, 768};
    for (const auto& m : modes) {
        s.width = std::max(s.width, m.h[0]);
        s.height = std::max(s.height, m.v[0]);
    }
    s.width = (s.width + 7) / 8 * 8;
    return s;
}

std::string dummy_config(const std::string& monitor_body, ScreenSize screen) {
    // Twice the frame buffer of the screen at 32 bits a pixel, in kB.
    const long video_ram = 2L * screen.width * screen.height * 4 / 1024;
    const std::string size = std::to_string(screen.width) + " " + std::to_string(screen.height);
    return "Section \"ServerFlags\"\n"
           "  Option \"AutoAddDevices\" \"false\"\n"
           "  Option \"AutoAddGPU\" \"false\"\n"
           "EndSection\n"
           "Section \"ServerLayout\"\n"
           "  Identifier \"layout\"\n"
           "  Screen \"screen\"\n"
           "EndSection\n"
           "Section \"Device\"\n"
           "  Identifier \"card\"\n"
           "  Driver \"dummy\"\n"
           "  VideoRam " + std::to_string(video_ram) + "\n"
           "EndSection\n"
           "Section \"Monitor\"\n"
           "  Identifier \"monitor\"\n"
           "  HorizSync 1.0-1000.0\n"
           "  VertRefresh 1.0-1000.0\n" +
           monitor_body +
           "\nEndSection\n"
           "Section \"Screen\"\n"
           "  Identifier \"screen\"\n"
           "  Device \"card\"\n"
           "  Monitor \"monitor\"\n"
           "  DefaultDepth 24\n"
           "  SubSection \"Display\"\n"
           "    Depth 24\n"
           "    Virtual " + size + "\n"
           "  EndSubSection\n"
           "EndSection\n";
}

}  // namespace xorg_consumers
