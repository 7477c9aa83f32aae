// The monitor the command line describes: its formats and fixed clocks, the
// limits the scan policies keep its modes in, its sync rule, and the prefix
// every mode name begins with.
#pragma once

#include <string>

#include "timing/mode_request.h"
#include "timing/scan_limits.h"
#include "timing/sync_polarity.h"

struct Monitor {
    ModeRequest request;
    ScanLimits limits;
    SyncRule sync = SyncRule::negative;
    std::string prefix = "test";
};
