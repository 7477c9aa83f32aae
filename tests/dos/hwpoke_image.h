#pragma once
// What the hwpoke tests share: the built file and the texts it shows.
#include <string>
#include <vector>

#include "emulated_pc.h"

namespace hwpoke_image {

inline const std::vector<uint8_t>& image() {
  static const std::vector<uint8_t> file = dospc::read_file(HWPOKE_EXE);
  return file;
}

// The frame's variables at the end of the file may change, nothing else of it.
inline std::vector<size_t> changed_code_bytes(const dospc::EmulatedPc& pc, uint16_t segment) {
  static const auto mz = dospc::MzFile::parse(image());
  return dospc::changed_image_bytes(pc, mz, segment, 16);
}

inline const std::string USAGE =
    "VortaneHWPOKE v0.2\r\n"
    "Syntax:\r\n"
    "        hwpoke [LPT? | ADDRESS_HEX] [VALUE_HEX]\r\n"
    "\r\nExamples:\r\n"
    "        hwpoke lpt1 ff\r\n"
    "        hwpoke 378 0\r\n";
inline const std::string INVALID = "Invalid port address\r\n";

}  // namespace hwpoke_image
