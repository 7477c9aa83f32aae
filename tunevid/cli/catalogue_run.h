// The report for a command line without sizes: the header, then the VGA
// text, VGA graphics and VBE catalogues of standard sizes and of the sizes
// the fixed clocks give.
#pragma once

#include <cstdint>

#include "cli/command_line.h"
#include "output/mode_writer.h"

void catalogue_run(ModeWriter& writer, const CommandLine& command_line);

// The stages, in the order the report runs them. Each solves on a copy of the
// monitor's request with its own steps; the first VGA hardware clock that
// solves a size wins.
void solve_vga_text_size(ModeWriter& writer, const Monitor& monitor, std::uint32_t width, std::uint32_t height);
void solve_vga_graphics_size(ModeWriter& writer, const Monitor& monitor, std::uint32_t width, std::uint32_t height);
void solve_vga_graphics_clocks(ModeWriter& writer, const Monitor& monitor);
void solve_vbe_clocks(ModeWriter& writer, const Monitor& monitor);
void list_vga_text_modes(ModeWriter& writer, const Monitor& monitor);
void list_vga_graphics_modes(ModeWriter& writer, const Monitor& monitor);
void list_vbe_modes(ModeWriter& writer, const Monitor& monitor);
