/*
 * Reads a command line with the program's own parser and turns its monitor into a record, using
 * bounds_record for each range and for the limits.
 */
#include "monitor_record.h"

#include "bounds_record.h"
#include "cli/command_line.h"

emscripten::val monitor_record(const std::vector<std::string>& args)
{
    CommandLine command_line;
    // The reader must run first, since it fills in the help flag tested after it.
    if (read_command_line(args, command_line) || command_line.help)
        return emscripten::val::null();
    const Monitor& monitor = command_line.monitor;
    auto record = emscripten::val::object();
    record.set("prefix", monitor.prefix);
    record.set("hard", has_hard_bounds(monitor));
    auto ranges = emscripten::val::array();
    for (const MonitorRange& range : monitor.ranges)
        ranges.call<void>("push", bounds_record(range_bounds(monitor, range)));
    record.set("ranges", ranges);
    record.set("limits", bounds_record(limit_bounds(monitor)));
    return record;
}
