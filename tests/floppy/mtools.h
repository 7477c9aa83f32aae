// What the floppy tests share: the mtools they read and change images
// with, the tool paths CMake found, and the test support they all use.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace floppy {

using test_support::ChildResult;
using test_support::read_bytes;
using test_support::run_child;
using test_support::TempDir;
using test_support::write_bytes;

// A tool path configured by CMake, or "" when it was not found.
std::string tool(const char* configured);

// mtools with a configuration of the tests' own, so that whatever the user
// running them has set cannot change what they see.
class Mtools {
 public:
  Mtools();
  // The files in the root directory as "::/NAME", in directory order.
  std::vector<std::string> root_names(const std::filesystem::path& image) const;
  // A file's bytes; nullopt when it is not there.
  std::optional<std::string> file(const std::filesystem::path& image, const std::string& dos_path) const;
  void put(const std::filesystem::path& image, const std::string& bytes, const std::string& dos_path) const;
  void make_directory(const std::filesystem::path& image, const std::string& dos_path) const;
  ChildResult attributes(const std::filesystem::path& image, const std::string& flags, const std::string& dos_path) const;

 private:
  ChildResult mtools(const char* name, std::vector<std::string> args) const;
  TempDir home_;
};

}  // namespace floppy
