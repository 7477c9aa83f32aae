// The Raspberry Pi's DPI timings under the KMS driver (vc4-kms-v3d): the
// vc4-kms-dpi-generic overlay's parameters in config.txt, which the kernel
// reads as a panel's display timing (hactive, hfp, hsync, hbp, vactive,
// vfp, vsync, vbp; clock-frequency in Hz; hsync-invert and vsync-invert for
// a negative sync).
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "output/mode_line.h"

// What the overlay cannot state: a negative porch (its values are unsigned
// cells), what a kernel mode cannot hold, a clock past a 32-bit cell; then
// interlace, which the kernel's vc4 DPI driver refuses.
std::optional<std::string> refuse_for_dpi_overlay(const ModeLine& line);

// Three lines under the name comment, each under the 80 characters a
// device tree line of config.txt may have. The overlay is loaded once: the
// first line of a run (number 1) is the one in use, every later one is
// written commented out, to be swapped in by hand.
void write_dpi_overlay(std::ostream& out, const ModeLine& line, std::int32_t number);
