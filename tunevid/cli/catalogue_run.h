#pragma once

#include <cstdint>
#include <string>

#include "output/mode_writer.h"
#include "timing/mode_request.h"

// The report: header, then the VGA text, VGA graphics and VBE catalogues of
// standard sizes and of the sizes the fixed clocks give.
void catalogue_run(ModeWriter& writer, const ModeRequest& request, const std::string& prefix);

// The first VGA hardware clock that solves the size wins.
void solve_vga_text_size(ModeWriter& writer, const ModeRequest& request, const std::string& prefix,
                         std::uint32_t width, std::uint32_t height);
void solve_vga_graphics_size(ModeWriter& writer, const ModeRequest& request, const std::string& prefix,
                             std::uint32_t width, std::uint32_t height);
void solve_vga_graphics_clocks(ModeWriter& writer, const ModeRequest& request, const std::string& prefix);
void solve_vbe_clocks(ModeWriter& writer, const ModeRequest& request, const std::string& prefix);
void list_vga_text_modes(ModeWriter& writer, const ModeRequest& request, const std::string& prefix);
void list_vga_graphics_modes(ModeWriter& writer, const ModeRequest& request, const std::string& prefix);
void list_vbe_modes(ModeWriter& writer, const ModeRequest& request, const std::string& prefix);
