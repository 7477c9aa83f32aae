// Whole command lines compared byte for byte: standard output, standard
// error and exit status, both through the in-process entry and by running
// the built program as a process.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>

#include "cli/tunevid_main.h"
#include "golden_case.h"

extern char** environ;

namespace {

struct Outcome {
    std::string out;
    std::string err;
    int status;
};

std::string read_all(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

Outcome run_in_process(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"tunevid"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    const int status = tunevid_main(argv, out, err);
    return {out.str(), err.str(), status};
}

// Standard output and error go to two files, so that neither pipe can fill
// while the other is being read.
Outcome run_process(const std::vector<std::string>& args)
{
    char out_name[] = "/tmp/tunevid-golden-out-XXXXXX";
    char err_name[] = "/tmp/tunevid-golden-err-XXXXXX";
    const int out_fd = mkstemp(out_name);
    const int err_fd = mkstemp(err_name);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    std::vector<std::string> argv_text{TUNEVID_PATH};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawn(&pid, TUNEVID_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int wait_status = 0;
    if (spawned == 0)
        waitpid(pid, &wait_status, 0);
    lseek(out_fd, 0, SEEK_SET);
    lseek(err_fd, 0, SEEK_SET);
    Outcome o{read_all(out_fd), read_all(err_fd), spawned == 0 && WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1};
    close(out_fd);
    close(err_fd);
    unlink(out_name);
    unlink(err_name);
    return o;
}

// Parameterised by the case's file name, so test names stay short.
class Golden : public testing::TestWithParam<std::string> {
protected:
    GoldenCase load() const { return read_golden_case(std::filesystem::path(GOLDEN_DIR) / GetParam()); }
};

std::vector<std::string> case_files()
{
    std::vector<std::string> names;
    for (const auto& file : golden_case_files(GOLDEN_DIR))
        names.push_back(file.filename().string());
    return names;
}

void expect_case(const GoldenCase& c, const Outcome& o)
{
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.status, c.status);
}

TEST_P(Golden, InProcess)
{
    const GoldenCase c = load();
    expect_case(c, run_in_process(c.args));
}

TEST_P(Golden, AsProcess)
{
    const GoldenCase c = load();
    expect_case(c, run_process(c.args));
}

std::string case_name(const testing::TestParamInfo<std::string>& info)
{
    std::string name = std::filesystem::path(info.param).stem().string();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, testing::ValuesIn(case_files()), case_name);

}  // namespace
