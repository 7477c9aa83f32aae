#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> p;
    for (auto& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

int shell_status(int wait_status)
{
    if (WIFEXITED(wait_status))
        return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status))
        return 128 + WTERMSIG(wait_status);
    return -1;
}

// Both ends close on exec; the child gets the write end by dup2 alone, so
// no other child started meanwhile holds it open.
struct Pipe {
    int read = -1;
    int write = -1;
};

Pipe make_pipe()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    return {fds[0], fds[1]};
}

void close_fd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds timeout)
    {
        if (timeout.count() > 0)
            at_ = Clock::now() + timeout;
    }
    bool none() const { return !at_; }
    bool passed() const { return at_ && Clock::now() >= *at_; }
    // For poll: -1 without a deadline, else the milliseconds left, rounded up.
    int poll_ms() const
    {
        if (!at_)
            return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at_ - Clock::now());
        return left.count() > 0 ? int(left.count()) : 0;
    }

private:
    std::optional<Clock::time_point> at_;
};

// Reads both pipes as the child writes, so that neither can fill and stop
// it while the other is waited on. False when the deadline came first.
bool collect(Pipe& out, Pipe& err, ChildResult& result, const Deadline& deadline)
{
    pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_pipes = int(out.read >= 0) + int(err.read >= 0);
    while (open_pipes > 0) {
        if (deadline.passed())
            return false;
        if (poll(fds, 2, deadline.poll_ms()) < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, std::size_t(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    return true;
}

// Its output closed, the child may still run: the deadline holds.
int reap(pid_t pid, const Deadline& deadline, bool& timed_out)
{
    int wait_status = 0;
    for (;;) {
        if (!timed_out && deadline.passed()) {
            timed_out = true;
            kill(-pid, SIGKILL);
        }
        const pid_t r = waitpid(pid, &wait_status, timed_out || deadline.none() ? 0 : WNOHANG);
        if (r == pid)
            return shell_status(wait_status);
        if (r < 0 && errno != EINTR)
            return -1;
        if (r == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

std::vector<std::string> environment_with(const EnvironmentChanges& changes)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!changes.count(entry.substr(0, entry.find('='))))
            env.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (value)
            env.push_back(name + "=" + *value);
    return env;
}

ChildResult run_child(const std::vector<std::string>& argv, const ChildOptions& options)
{
    if (argv.empty())
        throw std::invalid_argument("run_child: no program");
    Pipe out = options.out_fd < 0 ? make_pipe() : Pipe{};
    Pipe err;
    try {
        err = options.err_fd < 0 ? make_pipe() : Pipe{};
    } catch (...) {
        close_fd(out.read);
        close_fd(out.write);
        throw;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, options.out_fd < 0 ? out.write : options.out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, options.err_fd < 0 ? err.write : options.err_fd, 2);
    if (!options.directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());
    // A process group of its own, so that the deadline ends whatever the
    // child started too (a shell's commands, a script's tools).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<std::string> args = argv;
    std::vector<std::string> env = environment_with(options.env);
    std::vector<char*> arg_ptrs = pointers(args), env_ptrs = pointers(env);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, arg_ptrs[0], &actions, &attributes, arg_ptrs.data(), env_ptrs.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close_fd(out.write);
    close_fd(err.write);

    ChildResult result;
    if (spawned != 0) {
        close_fd(out.read);
        close_fd(err.read);
        result.err = "cannot start " + argv[0] + ": " + std::strerror(spawned) + "\n";
        return result;
    }
    const Deadline deadline(options.timeout);
    try {
        result.timed_out = !collect(out, err, result, deadline);
    } catch (...) {
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close_fd(out.read);
        close_fd(err.read);
        throw;
    }
    if (result.timed_out)
        kill(-pid, SIGKILL);
    close_fd(out.read);
    close_fd(err.read);
    result.status = reap(pid, deadline, result.timed_out);
    return result;
}

std::string describe(const std::vector<std::string>& argv, const ChildResult& result)
{
    std::string text = "$";
    for (const auto& a : argv)
        text += " " + a;
    text += result.timed_out ? "\n(killed at the deadline)" : "\nstatus " + std::to_string(result.status);
    if (!result.out.empty())
        text += "\nstdout:\n" + result.out;
    if (!result.err.empty())
        text += "\nstderr:\n" + result.err;
    return text;
}

}  // namespace test_support
