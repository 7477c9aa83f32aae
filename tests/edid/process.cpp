/*
 * Runs a child program to its end and returns its output, error text and exit status; also makes
 * and removes temporary directories. The child writes to unlinked scratch files, not pipes, so it
 * can write more than a pipe holds while the parent only waits. The texts are read once the child
 * has ended.
 */
#include "process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace {

std::string read_all(int fd)
{
    std::string text;
    char buffer[4096];
    // The child's duplicated descriptor shares this file offset, which therefore stands behind the
    // last byte written. Without the rewind the first read would return 0.
    lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// An unnamed file: opened, then unlinked at once.
int scratch_file()
{
    std::string name = (std::filesystem::temp_directory_path() / "edid-test-XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd >= 0)
        unlink(name.c_str());
    return fd;
}

}  // namespace

Finished run_program(const std::vector<std::string>& argv, int out_fd)
{
    const int err_fd = scratch_file();
    const int own_out = out_fd < 0 ? scratch_file() : -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_fd < 0 ? own_out : out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    // The pointers below are into this copy, since posix_spawn wants char* and argv is const. The
    // copy must stay unchanged until the spawn.
    std::vector<std::string> text(argv);
    std::vector<char*> pointers;
    for (std::string& a : text)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int wait_status = 0;
    if (spawned == 0)
        waitpid(pid, &wait_status, 0);
    Finished f{own_out >= 0 ? read_all(own_out) : std::string(), read_all(err_fd),
               spawned == 0 && WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1};
    close(err_fd);
    if (own_out >= 0)
        close(own_out);
    return f;
}

std::string make_temp_directory()
{
    std::string name = (std::filesystem::temp_directory_path() / "edid-test-XXXXXX").string();
    return mkdtemp(name.data()) ? name : std::string();
}

void remove_directory(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
