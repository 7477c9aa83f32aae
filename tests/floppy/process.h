// Runs a program to its end and keeps what it printed, and the small file
// and mtools helpers the floppy tests share.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace floppy {

struct Outcome {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out, err;
};

// argv[0] is the program's path.  `env` entries are set (a nullopt value
// removes the variable) on top of this process's environment.
Outcome run(const std::vector<std::string>& argv,
            const std::map<std::string, std::optional<std::string>>& env = {});

std::string read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::string& bytes);

// A fresh directory, removed at the end unless the test failed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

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
  Outcome attributes(const std::filesystem::path& image, const std::string& flags, const std::string& dos_path) const;

 private:
  Outcome mtools(const char* name, std::vector<std::string> args) const;
  TempDir home_;
};

}  // namespace floppy
