#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How often a condition is tried, and a child without pipes looked at.
constexpr int tick_ms = 1;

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

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Both ends close on exec; the child gets the write end by dup2 alone, so
// no other child started meanwhile holds it open.
struct Pipe {
    Fd read;
    Fd write;
};

Pipe make_pipe()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    return {Fd(fds[0]), Fd(fds[1])};
}

class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds timeout)
    {
        if (timeout.count() > 0)
            at_ = Clock::now() + timeout;
    }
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

// As execvp would find it, from this process's PATH; "" when nowhere.
std::string program_path(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    const std::string dirs = path && *path ? path : "/bin:/usr/bin";
    for (std::size_t start = 0;;) {
        const std::size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        struct stat s;
        if (stat(candidate.c_str(), &s) == 0 && S_ISREG(s.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            return "";
        start = end + 1;
    }
}

// What the child sends back when it fails before exec.
struct StartFailure {
    char step;  // 's' standard streams, 'd' directory, 'x' exec
    int error;
};

[[noreturn]] void fail_in_child(int report_fd, char step)
{
    const StartFailure failure{step, errno};
    [[maybe_unused]] const ssize_t n = write(report_fd, &failure, sizeof failure);
    _exit(127);
}

// In the child, between fork and exec: async-signal-safe calls only.
[[noreturn]] void become_child(const char* program, char* const* argv, char* const* envp, const char* directory,
                               int in_fd, int out_fd, int err_fd, int report_fd, pid_t parent)
{
    // The mask a test set up for itself (Xorg's readiness signal, say) is
    // not the program's.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // A test process that dies must not leave its servers running.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(127);
    // A process group of its own, so that a deadline or a stop ends
    // whatever the child started too (a shell's commands, a script's tools).
    setpgid(0, 0);
    const int in = in_fd >= 0 ? in_fd : open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0)
        fail_in_child(report_fd, 's');
    if (in > 2 && in_fd < 0)
        close(in);
    if (*directory && chdir(directory) != 0)
        fail_in_child(report_fd, 'd');
    execve(program, argv, envp);
    fail_in_child(report_fd, 'x');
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

Child::Child(const std::vector<std::string>& argv, const ChildOptions& options)
{
    if (argv.empty())
        throw std::invalid_argument("Child: no program");
    const std::string program = program_path(argv[0]);
    if (program.empty()) {
        start_error_ = "cannot start " + argv[0] + ": " + std::strerror(ENOENT) + "\n";
        return;
    }
    Pipe out = options.out_fd < 0 ? make_pipe() : Pipe{};
    Pipe err = options.err_fd < 0 ? make_pipe() : Pipe{};
    Pipe report = make_pipe();

    // Everything the child needs is made before the fork.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environment_with(options.env);
    std::vector<char*> arg_ptrs = pointers(args), env_ptrs = pointers(env);
    const std::string directory = options.directory.string();
    const int out_fd = options.out_fd < 0 ? out.write.get() : options.out_fd;
    const int err_fd = options.err_fd < 0 ? err.write.get() : options.err_fd;
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (pid == 0)
        become_child(program.c_str(), arg_ptrs.data(), env_ptrs.data(), directory.c_str(), options.in_fd, out_fd,
                     err_fd, report.write.get(), parent);
    // Here too, so that a stop right away finds the group.
    setpgid(pid, pid);
    out.write.reset();
    err.write.reset();
    report.write.reset();

    StartFailure failure{};
    ssize_t n;
    do
        n = read(report.read.get(), &failure, sizeof failure);
    while (n < 0 && errno == EINTR);
    if (n > 0) {
        waitpid(pid, nullptr, 0);
        start_error_ = "cannot start " + argv[0];
        if (failure.step == 'd')
            start_error_ += " in " + directory;
        if (failure.step == 's')
            start_error_ += " with its standard streams";
        start_error_ += std::string(": ") + std::strerror(failure.error) + "\n";
        return;
    }
    pid_ = pid;
    out_pipe_ = out.read.release();
    err_pipe_ = err.read.release();
}

Child::~Child()
{
    stop();
}

// Ended, but not reaped: its process id, and so its group's, stays taken.
bool Child::exited() const
{
    siginfo_t info{};
    const int r = waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    return (r == 0 && info.si_pid == pid_) || (r < 0 && errno == ECHILD);
}

// Reads whatever the pipes hold, waiting at most poll_ms for it (-1: no
// limit); a child without pipes is only waited for.
void Child::read_pipes(int poll_ms)
{
    if (out_pipe_ < 0 && err_pipe_ < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
        return;
    }
    pollfd fds[2] = {{out_pipe_, POLLIN, 0}, {err_pipe_, POLLIN, 0}};
    if (poll(fds, 2, poll_ms) < 0) {
        if (errno == EINTR)
            return;
        throw std::system_error(errno, std::generic_category(), "poll");
    }
    int* pipes[2] = {&out_pipe_, &err_pipe_};
    std::string* sinks[2] = {&out_, &err_};
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[65536];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
            sinks[i]->append(buffer, std::size_t(n));
        } else if (n == 0 || errno != EINTR) {
            close(*pipes[i]);
            *pipes[i] = -1;
        }
    }
}

void Child::close_pipes()
{
    for (int* fd : {&out_pipe_, &err_pipe_}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

int Child::reap()
{
    int wait_status = 0;
    pid_t r;
    do
        r = waitpid(pid_, &wait_status, 0);
    while (r < 0 && errno == EINTR);
    status_ = r == pid_ ? shell_status(wait_status) : -1;
    close_pipes();
    return *status_;
}

bool Child::wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    if (!started() || status_)
        return condition && condition();
    const Deadline deadline(timeout);
    for (;;) {
        if (condition && condition())
            return true;
        // Its pipes closed, the child may still run: only its end counts.
        const bool pipes_open = out_pipe_ >= 0 || err_pipe_ >= 0;
        if (!pipes_open && exited()) {
            reap();
            return condition && condition();
        }
        if (deadline.passed())
            return false;
        // Without a condition to try, only the pipes' closing matters.
        int ms = deadline.poll_ms();
        if (condition || !pipes_open)
            ms = ms < 0 ? tick_ms : std::min(ms, tick_ms);
        read_pipes(ms);
    }
}

std::optional<int> Child::wait(std::chrono::milliseconds timeout)
{
    wait_until(nullptr, timeout);
    return status_;
}

int Child::stop(std::chrono::milliseconds grace)
{
    if (status_)
        return *status_;
    if (!started())
        return -1;
    if (grace.count() > 0 && !exited()) {
        kill(pid_, SIGTERM);
        const Deadline deadline(grace);
        while (!exited() && !deadline.passed())
            read_pipes(std::min(deadline.poll_ms(), tick_ms));
    }
    // Not reaped yet, so the group is still this child's; and the child
    // itself, should it have left the group.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    return reap();
}

ChildResult run_child(const std::vector<std::string>& argv, const ChildOptions& options)
{
    Child child(argv, options);
    ChildResult result;
    if (!child.started()) {
        result.err = child.start_error();
        return result;
    }
    const std::optional<int> status = child.wait(options.timeout);
    result.timed_out = !status;
    result.status = status ? *status : child.stop(0ms);
    result.out = child.out();
    result.err = child.err();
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
