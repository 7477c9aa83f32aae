// The EDID's monitor ranges from the description's fixed clocks and limits.
#include "cli/monitor_facts.h"

EdidMonitor monitor_facts(const Monitor& monitor)
{
    const ModeRequest& r = monitor.request;
    EdidMonitor facts{monitor.prefix, monitor.limits.vert_clock_min, monitor.limits.vert_clock_max, std::nullopt};
    if (r.given & GIVEN_VERT)
        facts.frame_rate_min = facts.frame_rate_max = r.vert_clock;
    if (r.given & GIVEN_HORZ)
        facts.line_rate = r.horz_clock;
    return facts;
}
