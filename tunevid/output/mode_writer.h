#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <string>

#include "timing/mode_timing.h"

// Which syntax write_mode prints; any other value prints nothing.
enum WriterKind : std::int32_t {
    KIND_VGA_TEXT = 1,
    KIND_VGA_GRAPHICS = 2,
    KIND_VBE = 3,
};

// The output object of a run: numbers the lines, prints every mode name at
// most once, and applies the scan policies. The driver sets the limits, the
// flags and kind directly; the writer itself only changes count and names.
class ModeWriter {
public:
    explicit ModeWriter(std::ostream& stream) : out(&stream) {}

    void write_mode(const std::string& prefix, const ModeTiming& timing, std::uint32_t given,
                    bool interlace = false);

    // VBE scan policy: interlace, doublescan and doubled clocks from the limits;
    // up to three lines.
    void write_vbe_mode(const std::string& prefix, const ModeTiming& timing, std::uint32_t given,
                        bool interlace);
    void write_vbe_line(const std::string& prefix, const ModeTiming& timing, bool interlaced,
                        bool doublescan);
    void write_vga_text_line(const std::string& prefix, const ModeTiming& timing);
    void write_vga_graphics_line(const std::string& prefix, const ModeTiming& timing);

    bool add_name(const std::string& name);
    void write_head();
    void write_sync(std::uint32_t lines);
    void write_rates(double h_rate, double v_rate);

    std::ostream* out;
    std::int32_t count = 0;
    std::int32_t kind = 0;
    std::set<std::string> names;
    double pixel_clock_min = 3000000.0;
    double horz_clock_min = 0.0;
    double vert_clock_max = 112.0;
    double vert_clock_min = 43.0;
    bool sync_vga = false;
    bool internal_vga = false;
    bool internal_vbe = false;

private:
    bool internal() const { return internal_vga || internal_vbe; }
    // The skeleton every syntax shares: duplicate check, head, name, opening
    // text, clock, timings, sync words, scan word, rate comment.
    void write_line(const std::string& name, const std::string& opening, const ModeTiming& timing,
                    bool interlaced, bool doublescan);
};

// Line rate and frame rate of a timing, in Hz.
double line_rate(const ModeTiming& timing);
double frame_rate(const ModeTiming& timing);
