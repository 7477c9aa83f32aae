#pragma once

#include <cstdint>
#include <string>

#include "output/mode_writer.h"
#include "timing/mode_request.h"

// The VBE mode of one size, solved only when exactly one clock is fixed.
void solve_vbe_size(ModeWriter& writer, const ModeRequest& request, const std::string& prefix,
                    std::uint32_t width, std::uint32_t height);
