// A PC booted from a floppy image under QEMU, with its own BIOS (SeaBIOS)
// and VGA BIOS: what it writes to its first serial port is read as text,
// and its keyboard and screen are reached through QMP, QEMU's control
// socket.  No window, no KVM; stopped by its process id at the latest when
// the object goes.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "screen_dump.h"
#include "support/child_process.h"

namespace dosboot {

class QemuPc {
 public:
  // `directory` takes the control socket and the screen dumps.
  QemuPc(const std::filesystem::path& qemu, const std::filesystem::path& floppy,
         const std::filesystem::path& directory);
  ~QemuPc();
  QemuPc(const QemuPc&) = delete;
  QemuPc& operator=(const QemuPc&) = delete;

  // Why QEMU did not start or took no commands; "" when it runs.
  const std::string& start_failure() const { return start_failure_; }

  // The first whole line of serial output that begins with `start`, once
  // there; nullopt at the deadline or when QEMU ended.
  std::optional<std::string> wait_for_line(const std::string& start, std::chrono::milliseconds timeout);
  const std::string& serial() const;
  // QEMU's standard error so far, for failure messages.
  const std::string& errors() const;

  // A key pressed and let go (QEMU's key name: "ret", "a"); false and
  // why when QEMU refused it.
  bool press_key(const std::string& key, std::string& why);
  // The screen as it is now; nullopt and why when there is none.
  std::optional<ScreenDump> dump_screen(std::string& why);

 private:
  // One QMP command (JSON text) and its answer, events skipped: "" when it
  // returned, else what came instead.
  std::string command(const std::string& json);

  std::filesystem::path directory_;
  std::unique_ptr<test_support::Child> qemu_;
  int socket_ = -1;
  std::string received_;  // what came on the socket and was not read yet
  std::string start_failure_;
};

}  // namespace dosboot
