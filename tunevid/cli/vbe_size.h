#pragma once

#include <cstdint>
#include <string>

#include "output/mode_writer.h"
#include "timing/mode_request.h"

// Every VBE solve rounds with these steps: h_display, h, v_display, v.
void set_vbe_steps(ModeRequest& request);
void set_vga_steps(ModeRequest& request);

// The VBE mode of one size, solved only when exactly one clock is fixed.
void solve_vbe_size(ModeWriter& writer, const ModeRequest& request, const std::string& prefix,
                    std::uint32_t width, std::uint32_t height);
