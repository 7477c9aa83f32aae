/*
 * Runs external programs and gives the floppy tests scratch directories and mtools calls built on
 * top of that. A call on Mtools goes through mtools(), which names the program and its
 * configuration, then through run(), which forks, collects both output streams and returns them
 * with the exit status. Bytes pass between tests and images as host files in a TempDir. Failed
 * system calls throw, while a program's own bad status comes back in the Outcome for the caller to
 * judge.
 */
#include "process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace floppy {

namespace fs = std::filesystem;

// The argument and environment arrays are complete before fork(), so the child has nothing to
// allocate and makes plain system calls until execve().
Outcome run(const std::vector<std::string>& argv, const std::map<std::string, std::optional<std::string>>& env) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    // A name in `env` is dropped here whether or not it has a value, so a nullopt entry removes
    // the variable and a set one cannot appear twice.
    if (!env.count(v.substr(0, v.find('=')))) env_text.push_back(v);
  }
  for (const auto& [name, value] : env)
    if (value) env_text.push_back(name + "=" + *value);
  std::vector<char*> envp, args;
  for (auto& v : env_text) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (auto& a : argv_copy) args.push_back(a.data());
  args.push_back(nullptr);

  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    if (in < 0) _exit(126);
    // With /dev/null as standard input, a program that asks a question reads end of file instead
    // of waiting on the terminal.
    dup2(in, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    // execve() does not search PATH and returns only on failure; _exit() then leaves without
    // flushing stdio buffers copied from the parent.
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  // While the parent holds a write end, read() can never report end of file and the loop below
  // would not finish.
  close(out_pipe[1]);
  close(err_pipe[1]);
  Outcome outcome;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&outcome.out, &outcome.err};
  int open_pipes = 2;
  // Both pipes are drained together, because a child blocked on a full pipe would never close the
  // other one.
  while (open_pipes > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, size_t(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll() ignores a negative descriptor, so a finished pipe keeps its slot without waking
        // the loop.
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

TempDir::TempDir() {
  // mkdtemp() replaces the X's in place, so the string holds the real path afterwards.
  std::string templ = (fs::temp_directory_path() / "floppy-test-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  if (::testing::Test::HasFailure()) {
    std::cerr << "kept for a look: " << path_.string() << "\n";
    return;
  }
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string tool(const char* configured) {
  std::string path = configured;
  // CMake's failed searches end this way: "MCOPY-NOTFOUND" becomes "".
  if (path.size() >= 9 && path.compare(path.size() - 9, 9, "-NOTFOUND") == 0) return "";
  return path;
}

Mtools::Mtools() {
  write_bytes(home_ / "mtoolsrc", "MTOOLS_SKIP_CHECK=1\nMTOOLS_LOWER_CASE=0\nMTOOLS_NO_VFAT=1\n");
}

Outcome Mtools::mtools(const char* name, std::vector<std::string> args) const {
  // All of mtools lives beside mcopy.
  args.insert(args.begin(), (fs::path(tool(MCOPY_PATH)).parent_path() / name).string());
  return run(args, {{"MTOOLSRC", (home_ / "mtoolsrc").string()}, {"HOME", home_.path().string()}});
}

std::vector<std::string> Mtools::root_names(const fs::path& image) const {
  Outcome o = mtools("mdir", {"-b", "-i", image.string(), "::/"});
  if (o.status != 0) throw std::runtime_error("mdir failed: " + o.err);
  std::vector<std::string> names;
  std::istringstream in(o.out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

std::optional<std::string> Mtools::file(const fs::path& image, const std::string& dos_path) const {
  TempDir out;
  Outcome o = mtools("mcopy", {"-i", image.string(), "::/" + dos_path, (out / "copy").string()});
  if (o.status != 0) return std::nullopt;
  return read_bytes(out / "copy");
}

void Mtools::put(const fs::path& image, const std::string& bytes, const std::string& dos_path) const {
  TempDir in;
  write_bytes(in / "file", bytes);
  // "-D o" overwrites an existing file of that name without asking.
  Outcome o = mtools("mcopy", {"-i", image.string(), "-D", "o", (in / "file").string(), "::/" + dos_path});
  if (o.status != 0) throw std::runtime_error("mcopy failed: " + o.err);
}

Outcome Mtools::attributes(const fs::path& image, const std::string& flags, const std::string& dos_path) const {
  std::vector<std::string> args = {"-i", image.string()};
  // Without flags mattrib changes nothing and prints the attributes the file has.
  if (!flags.empty()) args.push_back(flags);
  args.push_back("::/" + dos_path);
  return mtools("mattrib", args);
}

}  // namespace floppy
