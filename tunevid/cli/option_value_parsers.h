// The texts of option values and sizes, read into numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "timing/axis_format.h"
#include "timing/geometry.h"
#include "timing/monitor_range.h"

// A clock or limit value: optional leading white space, sign, digits with an
// optional decimal point, optional exponent; the rest is ignored and a text
// that does not begin with a number is 0. Never an error.
double parse_clock_value(const std::string& text);

// "A,F,S,B" as four numbers and three separators. On failure the message line
// is in error.
std::optional<AxisFormat> parse_format(const std::string& text, std::string& error);

struct DisplaySize {
    std::uint32_t width;
    std::uint32_t height;
    std::optional<double> refresh;  // Hz, from "@HZ"
};

// "WxH", or "WxH@HZ" for a refresh of its own; other text after the height
// is ignored. On failure the message line is in error.
std::optional<DisplaySize> parse_size(const std::string& text, std::string& error);

// A monitor range as monitor tables write it: "HFREQMIN-HFREQMAX,
// VFREQMIN-VFREQMAX, HFP, HSYNC, HBP, VFP, VSYNC, VBP, HSYNCPOL, VSYNCPOL,
// PROGMIN, PROGMAX, INTMIN, INTMAX" (Hz, Hz, µs, ms, 1 for a positive sync,
// the lines shown progressive and interlaced; 0 0 for no interlace). On
// failure the message line is in error.
std::optional<MonitorRange> parse_range(const std::string& text, std::string& error);

// /shift "H,V": two whole numbers within 32 bits, each with an optional
// sign, and nothing else. On failure the message line is in error.
std::optional<Geometry> parse_shift(const std::string& text, std::string& error);

// /hsize "F": a plain decimal number from HSIZE_MIN to HSIZE_MAX. On failure
// the message line is in error.
std::optional<double> parse_hsize(const std::string& text, std::string& error);
