// A mode record as each display's own mode structure holds it: KMS's
// drmModeModeInfo (clock in kHz) and XRandR's XRRModeInfo (clock in Hz),
// both with 16-bit timings and the same flag meanings.
#pragma once

#include <optional>
#include <string>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <xf86drmMode.h>

#include "display/display.h"

// Nothing, and why, when a value is past what the structure holds.
std::optional<drmModeModeInfo> kms_mode_info(const ShownMode& mode, std::string& why);
// `name` holds the name the record points to.
std::optional<XRRModeInfo> randr_mode_info(const ShownMode& mode, const std::string& name, std::string& why);
