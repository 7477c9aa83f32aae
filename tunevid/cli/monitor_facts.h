// What an EDID says of the monitor besides its modes, from its description.
#pragma once

#include "cli/monitor.h"
#include "output/edid_block.h"

// The frame rate range is the fixed frame rate, or the limits the scan
// policy keeps modes in; a fixed line rate is part of the line rate range.
EdidMonitor monitor_facts(const Monitor& monitor);
