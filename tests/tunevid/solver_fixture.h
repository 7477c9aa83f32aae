#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "output/mode_writer.h"
#include "timing/mode_request.h"

// A writer whose limits never change a mode, so each printed line shows
// exactly the timing a solver handed over.
struct NeutralWriter {
    std::ostringstream text;
    ModeWriter writer{text};

    explicit NeutralWriter(std::int32_t kind = KIND_VBE)
    {
        writer.kind = kind;
        writer.pixel_clock_min = 0;
        writer.vert_clock_min = 0;
        writer.vert_clock_max = 1e9;
    }

    // "MHz h1 h2 h3 h4 v1 v2 v3 v4" of every line, plus " interlaced" where
    // the line says so.
    std::vector<std::string> handed() const
    {
        std::vector<std::string> modes;
        std::istringstream lines(text.str());
        std::string line;
        while (std::getline(lines, line)) {
            const auto open = line.find('(');
            const auto sync = line.find(" -hsync");
            std::string mode = line.substr(line.find(' ', open) + 1, sync - line.find(' ', open) - 1);
            if (line.find(" interlaced") != std::string::npos)
                mode += " interlaced";
            modes.push_back(mode);
        }
        return modes;
    }
};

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
