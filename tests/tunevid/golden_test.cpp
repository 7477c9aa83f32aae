// Whole command lines compared byte for byte: standard output, standard
// error and exit status, both through the in-process entry and by running
// the built program as a process. The cases of golden/ run everywhere
// tunevid does; those of games/ read a game list, which the Windows program
// cannot.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "cli/tunevid_main.h"
#include "golden_case.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

struct Outcome {
    std::string out;
    std::string err;
    int status;
};

// The case's standard input: a file of its bytes, or /dev/null, open.
class Input {
public:
    explicit Input(const GoldenCase& c)
    {
        std::filesystem::path path = "/dev/null";
        if (c.in) {
            dir_.emplace();
            path = *dir_ / "stdin";
            test_support::write_bytes(path, *c.in);
        }
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd_, 0) << path << ": " << std::strerror(errno);
    }
    ~Input() { close(fd_); }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    int fd() const { return fd_; }

private:
    std::optional<test_support::TempDir> dir_;
    int fd_ = -1;
};

Outcome run_in_process(const GoldenCase& c)
{
    std::vector<std::string> argv{"tunevid"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Input input(c);
    std::ostringstream out, err;
    const int status = tunevid_main(argv, out, err, false, nullptr, input.fd());
    return {out.str(), err.str(), status};
}

Outcome run_process(const GoldenCase& c)
{
    std::vector<std::string> argv{TUNEVID_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Input input(c);
    const test_support::ChildResult r = test_support::run_child(argv, {.in_fd = input.fd()});
    return {r.out, r.err, r.status};
}

// Parameterised by the case's file, so test names stay short.
class Golden : public testing::TestWithParam<std::string> {
protected:
    GoldenCase load() const { return read_golden_case(GetParam()); }
};

void expect_case(const GoldenCase& c, const Outcome& o)
{
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.status, c.status);
}

TEST_P(Golden, InProcess)
{
    const GoldenCase c = load();
    expect_case(c, run_in_process(c));
}

TEST_P(Golden, AsProcess)
{
    const GoldenCase c = load();
    expect_case(c, run_process(c));
}

std::vector<std::string> case_files(const char* dir)
{
    std::vector<std::string> files;
    for (const auto& file : golden_case_files(dir))
        files.push_back(file.string());
    return files;
}

const auto case_name = [](const testing::TestParamInfo<std::string>& info) { return golden_test_name(info.param); };

INSTANTIATE_TEST_SUITE_P(Cases, Golden, testing::ValuesIn(case_files(GOLDEN_DIR)), case_name);
INSTANTIATE_TEST_SUITE_P(Games, Golden, testing::ValuesIn(case_files(GAMES_DIR)), case_name);

}  // namespace
