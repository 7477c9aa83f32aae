// One Xorg server for one test: its own config, config directory and log in
// a fresh temporary directory, on a display number nobody else holds, ready
// within a deadline, stopped by its process id, and nothing left behind.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/child_process.h"

namespace xorg_consumers {

// The programs as configured at build time; empty when not found.
std::string xorg_program();
std::string xrandr_program();

class XServer {
public:
    // Starts the server with `config` as its xorg.conf and waits until it
    // accepts clients. SIGUSR1 is ignored in this process from then on: the
    // server's way of saying it is ready.
    explicit XServer(const std::string& config,
                     std::chrono::milliseconds ready_timeout = std::chrono::seconds(20));
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const;
    // Why this machine cannot run the server at all (Xorg or its dummy driver
    // missing, or not root and not even a plain config starts); the test skips
    // with it.
    const std::string& skip_reason() const { return skip_reason_; }
    // Why a server that should have started did not: its output and log.
    const std::string& failure() const { return failure_; }

    int display() const { return display_; }
    std::string display_name() const;  // ":N"
    pid_t pid() const;  // -1 when not running
    const std::filesystem::path& directory() const { return dir_; }
    std::string log() const;

    // A client of this server (DISPLAY set), bounded in time.
    test_support::ChildResult client(const std::vector<std::string>& argv,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    // SIGTERM, SIGKILL after a grace period; a killed server's lock and
    // socket are removed. Idempotent.
    void stop();

private:
    XServer(const std::string& config, std::chrono::milliseconds ready_timeout, bool judge_failure);
    enum class Launch { ready, display_taken, failed };
    Launch launch(int display, std::chrono::milliseconds ready_timeout);
    std::string server_output() const;

    std::filesystem::path dir_;
    int display_ = -1;
    std::optional<test_support::Child> server_;
    std::string skip_reason_;
    std::string failure_;
};

// Where a display's socket and lock live.
std::filesystem::path display_socket(int display);
std::filesystem::path display_lock(int display);

}  // namespace xorg_consumers
