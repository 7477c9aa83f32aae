#include "cli/edid_run.h"

#include "cli/explicit_size_run.h"
#include "output/edid_block.h"

namespace {

// The frame rate range is the fixed frame rate, or the limits the scan
// policy keeps modes in; a fixed line rate is part of the line rate range.
EdidMonitor monitor_of(const ModeWriter& writer, const CommandLine& command_line)
{
    const ModeRequest& r = command_line.request;
    EdidMonitor monitor{command_line.prefix, writer.vert_clock_min, writer.vert_clock_max, std::nullopt};
    if (r.given & GIVEN_VERT)
        monitor.frame_rate_min = monitor.frame_rate_max = r.vert_clock;
    if (r.given & GIVEN_HORZ)
        monitor.line_rate = r.horz_clock;
    return monitor;
}

}  // namespace

std::optional<std::string> edid_run(ModeWriter& writer, const CommandLine& command_line,
                                    const std::vector<std::string>& args, std::ostream& out, bool out_is_terminal)
{
    // Binary data on a terminal is noise at best and terminal commands at
    // worst: refused before anything is solved.
    if (out_is_terminal)
        return std::string("EDID not written to a terminal");
    if (!command_line.first_size)
        return std::string("No size for the EDID");
    if (auto error =
            explicit_size_run(writer, command_line.request, command_line.prefix, args, *command_line.first_size))
        return error;
    std::vector<DetailedTiming> modes;
    for (const ModeLine& line : writer.collected)
        if (const auto dtd = detailed_timing(line))
            modes.push_back(*dtd);
    if (modes.empty())
        return std::string("No mode fits in an EDID");
    if (modes.size() > EDID_MAX_MODES)
        return std::string("Too many modes for an EDID");
    const EdidBlock block = edid_block(modes, monitor_of(writer, command_line));
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    return std::nullopt;
}
