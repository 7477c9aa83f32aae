// A display that records what it is asked and refuses what a test tells
// it to: the test screen and a program run without a real one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display/display.h"
#include "timing/geometry.h"

struct StandInDisplay final : LiveDisplay {
    std::string display_name = "stand-in display";
    std::vector<ShownMode> shown;     // every mode shown, in order
    std::vector<bool> with_pattern;
    std::vector<std::string> calls;   // "show", "restore", "lend", "take_back"
    std::optional<std::string> refuse_show, refuse_restore, refuse_lend;
    int fd = -1;                      // input_fd
    std::vector<Key> keys;            // read_input's answer, once

    const std::string& name() const override { return display_name; }
    std::optional<std::string> show(const ShownMode& mode, bool pattern) override
    {
        calls.push_back("show");
        if (refuse_show)
            return refuse_show;
        shown.push_back(mode);
        with_pattern.push_back(pattern);
        return std::nullopt;
    }
    std::optional<std::string> restore() override
    {
        calls.push_back("restore");
        return refuse_restore;
    }
    std::optional<std::string> lend() override
    {
        calls.push_back("lend");
        return refuse_lend;
    }
    std::optional<std::string> take_back() override
    {
        calls.push_back("take_back");
        return std::nullopt;
    }
    int input_fd() const override { return fd; }
    std::vector<Key> read_input() override { return std::exchange(keys, {}); }
};

// A mode of the size at a geometry: its timing moved as the geometry says,
// so that a test sees which geometry was shown.
inline ShownMode mode_at(const Geometry& g)
{
    ScanLine line{{25175000, 640, 656, 752, 800, 480, 490, 492, 525}, false, false, false, false, 31469, 59.94};
    line.timing.h_sync_start = static_cast<std::uint32_t>(656 - g.shift_h);
    line.timing.v_sync_start = static_cast<std::uint32_t>(490 - g.shift_v);
    line.timing.pixel_clock *= g.hsize;
    return {line, "test_640x480", "Modeline \"test_640x480\""};
}
