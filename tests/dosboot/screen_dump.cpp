/*
 * Turns a PPM screenshot into a grid of 80x25 character cells and tells which of them hold lit
 * pixels. The pixel loops index rgb_ without bounds checks, relying on the sizes parse() has
 * matched against the data.
 */
#include "screen_dump.h"

#include <sstream>

namespace dosboot {

std::optional<ScreenDump> ScreenDump::parse(const std::string& ppm, std::string& why) {
  // "P6", width, height, maximum value, each after blanks, then one blank
  // and the pixels, three bytes each.
  std::istringstream header(ppm);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  header >> magic >> width >> height >> maximum;
  if (!header || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) {
    why = "not an 8-bit binary PPM: " + ppm.substr(0, 20);
    return std::nullopt;
  }
  // Extraction stops right after the maximum's last digit, so one more byte skips the single
  // blank: "P6\n720 400\n255\n" puts the pixels at 15.
  const size_t pixels = size_t(header.tellg()) + 1;
  // An exact match rejects both truncated dumps and trailing bytes; widening each factor first
  // keeps the product out of int arithmetic.
  if (ppm.size() != pixels + size_t(width) * size_t(height) * 3) {
    why = "a PPM of " + std::to_string(ppm.size()) + " bytes for " + std::to_string(width) + "x" +
          std::to_string(height) + " pixels";
    return std::nullopt;
  }
  // 720x400 passes with 9x16 cells; 640x480 fails, since 480 % 25 is 5.
  if (width % COLUMNS != 0 || height % ROWS != 0) {
    why = "a screen of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is no 80x25 text mode";
    return std::nullopt;
  }
  ScreenDump dump;
  dump.width_ = width;
  dump.height_ = height;
  dump.cell_width_ = width / COLUMNS;
  dump.cell_height_ = height / ROWS;
  dump.rgb_.assign(ppm.begin() + long(pixels), ppm.end());
  dump.ppm_ = ppm;
  return dump;
}

bool ScreenDump::lit_at(int x, int y) const {
  const size_t at = (size_t(y) * size_t(width_) + size_t(x)) * 3;
  return rgb_[at] != 0 || rgb_[at + 1] != 0 || rgb_[at + 2] != 0;
}

int ScreenDump::lit_in_cell(int row, int column) const {
  int count = 0;
  // With 9x16 cells, row 1, column 2 covers y 16 to 31 and x 18 to 26.
  for (int y = row * cell_height_; y < (row + 1) * cell_height_; ++y)
    for (int x = column * cell_width_; x < (column + 1) * cell_width_; ++x) count += lit_at(x, y);
  return count;
}

int ScreenDump::lit() const {
  int count = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) count += lit_at(x, y);
  return count;
}

std::string ScreenDump::lit_rows() const {
  std::string rows;
  for (int row = 0; row < ROWS; ++row) {
    bool any = false;
    // One lit cell settles the row, so the scan stops there.
    for (int column = 0; column < COLUMNS && !any; ++column) any = lit_in_cell(row, column) > 0;
    if (any) rows += (rows.empty() ? "" : " ") + std::to_string(row);
  }
  return rows;
}

}  // namespace dosboot
