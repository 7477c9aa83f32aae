// Where /switch sets its mode: an X server when DISPLAY names one that
// answers, else the first KMS device with a connected connector.
#pragma once

#include <memory>
#include <string>

#include "display/display.h"

struct OpenedDisplay {
    std::unique_ptr<LiveDisplay> display;
    std::string why;     // without a display: what was looked for and found
    bool final = false;  // an error that ends the search (an unknown output)
};

// `output`: the X output or KMS connector (VGA-1, Virtual-1); empty for the
// first connected one.
OpenedDisplay open_x11_display(const std::string& output);
OpenedDisplay open_kms_display(const std::string& output);

// X, then KMS; the error line when neither can be used.
OpenedDisplay open_display(const std::string& output);
