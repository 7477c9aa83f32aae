// A monitor's bounds as a JavaScript object: rates in Hz, line windows as
// [min, max] pairs (interlaced null where the monitor takes none).
#pragma once

#include <emscripten/val.h>

#include "timing/scan_bounds.h"

emscripten::val bounds_record(const ScanBounds& bounds);
