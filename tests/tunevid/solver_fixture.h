// Requests the solver tests start from, and solved modes as short text.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "timing/mode_request.h"
#include "timing/solved_mode.h"

// "MHz h1 h2 h3 h4 v1 v2 v3 v4", plus " interlaced" for a frame of two fields.
inline std::string mode_text(const SolvedMode& mode)
{
    const ModeTiming& t = mode.timing;
    std::ostringstream s;
    s << t.pixel_clock / 1e6 << ' ' << t.h_display << ' ' << t.h_sync_start << ' ' << t.h_sync_end << ' '
      << t.h_total << ' ' << t.v_display << ' ' << t.v_sync_start << ' ' << t.v_sync_end << ' ' << t.v_total;
    if (mode.interlace)
        s << " interlaced";
    return s.str();
}

inline std::vector<std::string> modes_text(const std::vector<SolvedMode>& modes)
{
    std::vector<std::string> texts;
    for (const SolvedMode& mode : modes)
        texts.push_back(mode_text(mode));
    return texts;
}

inline ModeRequest vga_request(std::uint32_t h_step = 8)
{
    ModeRequest r;
    r.set_horz(AxisFormat(640, 16, 96, 48));
    r.set_vert(AxisFormat(480, 10, 2, 33));
    r.set_steps(8, h_step, 2, 1);
    return r;
}

inline ModeRequest pal_request()
{
    ModeRequest r;
    r.set_horz(AxisFormat(52, 1.65, 4.7, 5.65));
    r.set_vert(AxisFormat(288.5, 3, 3, 18));
    r.set_steps(8, 8, 2, 1);
    r.set_horz_clock(15625);
    r.set_vert_clock(50);
    return r;
}
