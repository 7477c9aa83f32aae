/*
 * Runs QEMU as a child process and drives it over two channels: the guest's serial output, read
 * from the child's standard output, and QMP, JSON lines on a Unix socket. The constructor starts
 * the child, connects and negotiates QMP; a failure there is kept as text instead of thrown, so
 * callers check it before anything else. Key presses and screen dumps both go through one blocking
 * command exchange, which shares the socket and its buffer of unread bytes.
 */
#include "qemu_pc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/file_bytes.h"

namespace dosboot {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// How long QEMU may take to open its socket, and to answer one command.
constexpr auto START_TIMEOUT = 30s, COMMAND_TIMEOUT = 30s;

std::string json_string(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// A connected socket, or -1 while QEMU has not made it yet.
int connect_to(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its terminating zero, which the strcpy below relies on: with a
  // 108-byte sun_path, 107 characters is the longest that fits.
  if (path.native().size() >= sizeof address.sun_path) return -1;
  std::strcpy(address.sun_path, path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  // The constructor retries this until QEMU listens, so each failed attempt must give its
  // descriptor back.
  close(fd);
  return -1;
}

}  // namespace

QemuPc::QemuPc(const fs::path& qemu, const fs::path& floppy, const fs::path& directory) : directory_(directory) {
  const fs::path control = directory / "qmp.sock";
  // Checked before the launch because connect_to answers -1 for such a path every time, and the
  // wait would run to its timeout.
  if (control.native().size() >= sizeof(sockaddr_un::sun_path)) {
    start_failure_ = "the socket path " + control.string() + " is too long for a Unix socket";
    return;
  }
  // With wait=off the guest boots without waiting for a QMP client, so serial lines may arrive
  // before the socket is connected.
  const std::vector<std::string> argv = {
      qemu.string(), "-accel", "tcg", "-nodefaults", "-no-reboot", "-display", "none", "-vga", "std",
      "-drive", "file=" + floppy.string() + ",format=raw,if=floppy", "-boot", "a", "-serial", "stdio",
      "-qmp", "unix:" + control.string() + ",server=on,wait=off"};
  qemu_ = std::make_unique<test_support::Child>(argv);
  if (!qemu_->started()) {
    start_failure_ = "QEMU could not start: " + qemu_->start_error();
    return;
  }
  qemu_->wait_until([&] { return (socket_ = connect_to(control)) >= 0; }, START_TIMEOUT);
  if (socket_ < 0) {
    start_failure_ = "QEMU opened no control socket within " + std::to_string(START_TIMEOUT.count()) +
                     " s (status " + (qemu_->status() ? std::to_string(*qemu_->status()) : "none yet") +
                     "): " + qemu_->err();
    return;
  }
  // QMP accepts no other command until this one has succeeded.
  if (const std::string refused = command(R"({"execute": "qmp_capabilities"})"); !refused.empty())
    start_failure_ = "QEMU took no QMP commands: " + refused + " " + qemu_->err();
}

QemuPc::~QemuPc() {
  if (socket_ >= 0) close(socket_);
  if (qemu_) qemu_->stop(1s);
}

// Each check scans the output from its beginning, so a line that came before the call is found
// too, and asking again for the same start gives the same line. Text without its newline yet does
// not count.
std::optional<std::string> QemuPc::wait_for_line(const std::string& start, std::chrono::milliseconds timeout) {
  std::optional<std::string> line;
  qemu_->wait_until(
      [&] {
        const std::string& out = qemu_->out();
        for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
          if (out.compare(at, start.size(), start) == 0) {
            line = out.substr(at, end - at);
            return true;
          }
        return false;
      },
      timeout);
  return line;
}

const std::string& QemuPc::serial() const { return qemu_->out(); }
const std::string& QemuPc::errors() const { return qemu_->err(); }

std::string QemuPc::command(const std::string& json) {
  const std::string line = json + "\n";
  // MSG_NOSIGNAL turns a write to a closed socket into an error return; otherwise SIGPIPE could
  // end the test process.
  if (send(socket_, line.data(), line.size(), MSG_NOSIGNAL) != ssize_t(line.size()))
    return std::string("the command could not be sent: ") + std::strerror(errno);
  // One deadline covers the whole exchange, so a stream of events cannot prolong the wait.
  const auto deadline = std::chrono::steady_clock::now() + COMMAND_TIMEOUT;
  for (;;) {
    // Answers and events come one JSON object a line; the greeting and
    // events are no answer.
    for (size_t end; (end = received_.find('\n')) != std::string::npos;) {
      const std::string answer = received_.substr(0, end);
      received_.erase(0, end + 1);
      if (answer.rfind(R"({"return")", 0) == 0) return "";
      if (answer.rfind(R"({"error")", 0) == 0) return answer;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wanted{.fd = socket_, .events = POLLIN, .revents = 0};
    if (left.count() <= 0 || poll(&wanted, 1, int(left.count())) == 0)
      return "no answer within " + std::to_string(COMMAND_TIMEOUT.count()) + " s";
    char buffer[4096];
    const ssize_t got = recv(socket_, buffer, sizeof buffer, 0);
    if (got <= 0) return "QEMU closed its control socket";
    // One read may end mid-line; the rest stays buffered until its newline comes.
    received_.append(buffer, size_t(got));
  }
}

bool QemuPc::press_key(const std::string& key, std::string& why) {
  why = command(R"({"execute": "send-key", "arguments": {"keys": [{"type": "qcode", "data": )" +
                json_string(key) + "}]}}");
  return why.empty();
}

std::optional<ScreenDump> QemuPc::dump_screen(std::string& why) {
  const fs::path file = directory_ / "screen.ppm";
  // An earlier dump must not pass for the new one.
  fs::remove(file);
  why = command(R"({"execute": "screendump", "arguments": {"filename": )" + json_string(file.string()) + "}}");
  if (!why.empty()) return std::nullopt;
  return ScreenDump::parse(test_support::read_bytes(file), why);
}

}  // namespace dosboot
