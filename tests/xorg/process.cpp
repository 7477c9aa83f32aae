/*
 * Runs a program with its standard output and error captured, under one deadline for both reading
 * and exit. run_process prepares arguments and environment, forks, polls both pipes until they
 * close, then waits for the child and turns its wait status into a single number. describe formats
 * the outcome for a test message.
 */
#include "process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace xorg_consumers {

namespace {

std::string name_of(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The pointers refer into strings, which must outlive them and not be changed meanwhile; the null
// at the end is what exec requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

int exit_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Follows the shell's convention: a child ended by SIGKILL, signal 9, gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

std::vector<std::string> environment_with(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // Compares names only, so "A=2" displaces an inherited "A=1" instead of standing beside
        // it.
        for (const auto& o : overrides) replaced = replaced || name_of(o) == name_of(entry);
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

ProcessResult run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          std::chrono::milliseconds timeout) {
    if (argv.empty()) throw std::invalid_argument("run_process: no program");
    int out[2], err[2];
    // Close-on-exec keeps the pipe ends out of the new program; the copies dup2 makes in the child
    // do not carry the flag and stay open.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error("pipe failed");
    }
    // Built before the fork, so the child has nothing to allocate before it calls exec.
    std::vector<std::string> args = argv;
    std::vector<std::string> envs = environment_with(env);
    std::vector<char*> arg_ptrs = pointers(args), env_ptrs = pointers(envs);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        // 126 marks a failed setup and 127 a failed exec, as in a shell.
        if (in < 0 || dup2(in, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) _exit(126);
        execvpe(arg_ptrs[0], arg_ptrs.data(), env_ptrs.data());
        _exit(127);
    }
    // The parent's write ends must go, or the reads below would never see end of file.
    close(out[1]);
    close(err[1]);

    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_pipes = 2;
    while (open_pipes > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        // The time left is above zero here, so poll is never given a negative timeout, which would
        // wait forever. It polls both pipes together, as a child blocked on one full pipe could
        // not finish the other.
        const int n = poll(fds, 2, int(left.count()));
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // A hang-up counts as readable: the read then returns what is left, and finally 0.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t got = read(fds[i].fd, buf, sizeof buf);
            if (got > 0) {
                sinks[i]->append(buf, std::size_t(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll ignores negative descriptors, and the cleanup after the loop skips them.
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    // Its output closed, the program may still run: the deadline holds.
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) break;
        if (r == 0 && std::chrono::steady_clock::now() >= deadline) {
            result.timed_out = true;
            kill(pid, SIGKILL);
            // After SIGKILL a blocking wait is short, and it leaves no zombie.
            waitpid(pid, &status, 0);
            break;
        }
        if (r == 0) usleep(1000);
    }
    result.status = exit_status(status);
    return result;
}

std::string describe(const std::vector<std::string>& argv, const ProcessResult& result) {
    std::string text = "$";
    for (const auto& a : argv) text += " " + a;
    text += result.timed_out ? "\n(killed at the deadline)" : "\nstatus " + std::to_string(result.status);
    if (!result.out.empty()) text += "\nstdout:\n" + result.out;
    if (!result.err.empty()) text += "\nstderr:\n" + result.err;
    return text;
}

}  // namespace xorg_consumers
