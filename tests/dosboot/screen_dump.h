// A screen as QEMU dumps it (a binary PPM), read as the text screen it
// shows: an 80-column, 25-row mode, each character cell an equal block of
// pixels.  A pixel is lit when it is not black.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dosboot {

class ScreenDump {
 public:
  static constexpr int COLUMNS = 80, ROWS = 25;

  // nullopt, and why, when the bytes are no 8-bit binary PPM of a size
  // that 80 x 25 cells divide.
  static std::optional<ScreenDump> parse(const std::string& ppm, std::string& why);

  // Lit pixels in the cell, or in the whole screen.
  int lit_in_cell(int row, int column) const;
  int lit() const;
  // The rows with a lit pixel, top first, as "0 1 24" (empty: none).
  std::string lit_rows() const;

  const std::string& ppm() const { return ppm_; }

 private:
  bool lit_at(int x, int y) const;

  int width_ = 0, height_ = 0, cell_width_ = 0, cell_height_ = 0;
  std::vector<uint8_t> rgb_;
  std::string ppm_;
};

}  // namespace dosboot
