#pragma once

#include <cstdint>
#include <string>

#include "output/mode_writer.h"
#include "timing/mode_request.h"

// A whole mode for a requested display size under the clocks the request
// fixes, handed to the writer. False when no mode could be solved; then
// nothing has reached the writer.
bool solve_for_size(ModeWriter& writer, const ModeRequest& request, const std::string& prefix,
                    std::uint32_t width, std::uint32_t height);
