/*
 * Drives the mtools programs as child processes to read and change a floppy image. Each operation
 * goes through one runner, which uses a configuration the constructor writes first, so the user's
 * own mtools settings stay out. Listing and writing throw on a non-zero exit, while reading a file
 * and attributes report failure to the caller.
 */
#include "mtools.h"

#include <sstream>
#include <stdexcept>

namespace floppy {

namespace fs = std::filesystem;

std::string tool(const char* configured) {
  std::string path = configured;
  // CMake stores a failed search as a value such as "MCOPY-NOTFOUND"; its last 9 characters match,
  // so it becomes "".
  if (path.size() >= 9 && path.compare(path.size() - 9, 9, "-NOTFOUND") == 0) return "";
  return path;
}

Mtools::Mtools() {
  write_bytes(home_ / "mtoolsrc", "MTOOLS_SKIP_CHECK=1\nMTOOLS_LOWER_CASE=0\nMTOOLS_NO_VFAT=1\n");
}

// With no mcopy configured the parent path is empty, leaving the bare program name.
ChildResult Mtools::mtools(const char* name, std::vector<std::string> args) const {
  // All of mtools lives beside mcopy.
  args.insert(args.begin(), (fs::path(tool(MCOPY_PATH)).parent_path() / name).string());
  return run_child(args, {.env = {{"MTOOLSRC", (home_ / "mtoolsrc").string()}, {"HOME", home_.path().string()}}});
}

std::vector<std::string> Mtools::root_names(const fs::path& image) const {
  ChildResult o = mtools("mdir", {"-b", "-i", image.string(), "::/"});
  if (o.status != 0) throw std::runtime_error("mdir failed: " + o.err);
  std::vector<std::string> names;
  std::istringstream in(o.out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

// Any mcopy failure gives nullopt, not just a missing file.
std::optional<std::string> Mtools::file(const fs::path& image, const std::string& dos_path) const {
  TempDir out;
  ChildResult o = mtools("mcopy", {"-i", image.string(), "::/" + dos_path, (out / "copy").string()});
  if (o.status != 0) return std::nullopt;
  return read_bytes(out / "copy");
}

void Mtools::put(const fs::path& image, const std::string& bytes, const std::string& dos_path) const {
  TempDir in;
  write_bytes(in / "file", bytes);
  // "-D o" overwrites an existing name instead of prompting.
  ChildResult o = mtools("mcopy", {"-i", image.string(), "-D", "o", (in / "file").string(), "::/" + dos_path});
  if (o.status != 0) throw std::runtime_error("mcopy failed: " + o.err);
}

void Mtools::make_directory(const fs::path& image, const std::string& dos_path) const {
  ChildResult o = mtools("mmd", {"-i", image.string(), "::/" + dos_path});
  if (o.status != 0) throw std::runtime_error("mmd failed: " + o.err);
}

ChildResult Mtools::attributes(const fs::path& image, const std::string& flags, const std::string& dos_path) const {
  std::vector<std::string> args = {"-i", image.string()};
  // An empty string would still be passed as an argument, so it is left out.
  if (!flags.empty()) args.push_back(flags);
  args.push_back("::/" + dos_path);
  return mtools("mattrib", args);
}

}  // namespace floppy
