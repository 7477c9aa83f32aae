#include "output/mode_writer.h"

#include <cmath>
#include <limits>

double line_rate(const ModeTiming& timing)
{
    return timing.pixel_clock / timing.h_total;
}

double frame_rate(const ModeTiming& timing)
{
    return timing.pixel_clock / (static_cast<double>(timing.h_total) * static_cast<double>(timing.v_total));
}

void ModeWriter::write_mode(const std::string& prefix, const ModeTiming& timing, std::uint32_t given,
                            bool interlace)
{
    switch (kind) {
    case KIND_VGA_TEXT:
        if (!interlace)
            write_vga_text_line(prefix, timing);
        break;
    case KIND_VGA_GRAPHICS:
        if (!interlace)
            write_vga_graphics_line(prefix, timing);
        break;
    case KIND_VBE:
        write_vbe_mode(prefix, timing, given, interlace);
        break;
    default:
        break;
    }
}

bool ModeWriter::add_name(const std::string& name)
{
    return names.insert(name).second;
}

void ModeWriter::write_head()
{
    if (internal()) {
        *out << '"';
        return;
    }
    ++count;
    *out << "tunevid" << count << " = ";
}

void ModeWriter::write_sync(std::uint32_t lines)
{
    if (!sync_vga || lines > 440)
        *out << " -hsync -vsync";
    else if (lines <= 350)
        *out << " +hsync -vsync";
    else
        *out << " -hsync +vsync";
}

void ModeWriter::write_rates(double h_rate, double v_rate)
{
    out->unsetf(std::ios::floatfield);
    if (internal())
        *out << ")\", /* H " << h_rate << " [Hz], V " << v_rate << " [Hz] */" << std::endl;
    else
        *out << ") # H " << h_rate << " [Hz], V " << v_rate << " [Hz]" << std::endl;
}

void ModeWriter::write_line(const std::string& name, const std::string& opening, const ModeTiming& timing,
                            bool interlaced, bool doublescan)
{
    // A line that cannot be stated in finite rates and 32-bit counts is left
    // out before its name is taken, so a sound line of that name may follow.
    const std::uint64_t lines = static_cast<std::uint64_t>(timing.v_display) * (doublescan ? 2 : 1);
    double v_rate = frame_rate(timing);
    if (interlaced)
        v_rate *= 2;
    if (doublescan)
        v_rate /= 2;
    const double h_rate = line_rate(timing);
    if (timing.h_total == 0 || timing.v_total == 0 || !std::isfinite(timing.pixel_clock) ||
        !std::isfinite(h_rate) || !std::isfinite(v_rate) || lines > std::numeric_limits<std::uint32_t>::max())
        return;

    if (!add_name(name))
        return;
    write_head();
    *out << name << opening;
    out->unsetf(std::ios::floatfield);
    *out << timing.pixel_clock / 1000000.0;
    for (std::uint32_t value : {timing.h_display, timing.h_sync_start, timing.h_sync_end, timing.h_total,
                                timing.v_display, timing.v_sync_start, timing.v_sync_end, timing.v_total})
        *out << ' ' << value;
    write_sync(static_cast<std::uint32_t>(lines));
    if (interlaced)
        *out << " interlaced";
    if (doublescan)
        *out << " doublescan";
    write_rates(h_rate, v_rate);
}
