// The child-process runner every consumer test leans on: what it keeps,
// the statuses it gives, that a deadline ends the child and whatever it
// started, and the started form's waits and stops.
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "file_bytes.h"
#include "temp_dir.h"

namespace test_support {
namespace {

using namespace std::chrono_literals;

ChildResult shell(const std::string& script, const ChildOptions& options = {})
{
    return run_child({"sh", "-c", script}, options);
}

struct StatusCase {
    const char* name;
    std::vector<std::string> argv;
    int status;
};

class Status : public testing::TestWithParam<StatusCase> {};

TEST_P(Status, AsTheShellGivesIt)
{
    const ChildResult r = run_child(GetParam().argv);
    EXPECT_EQ(r.status, GetParam().status) << describe(GetParam().argv, r);
    EXPECT_FALSE(r.timed_out);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, Status,
    testing::Values(StatusCase{"exit_0", {"sh", "-c", "exit 0"}, 0},
                    StatusCase{"exit_3", {"sh", "-c", "exit 3"}, 3},
                    StatusCase{"killed_by_sigterm", {"sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
                    StatusCase{"not_found_in_path", {"no-such-program-here"}, -1},
                    StatusCase{"not_found_by_path", {"/nonexistent/program"}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunChild, SaysWhyItCouldNotStart)
{
    EXPECT_EQ(run_child({"/nonexistent/program"}).err, "cannot start /nonexistent/program: No such file or directory\n");
    const ChildResult r = run_child({"sh", "-c", "exit 0"}, {.directory = "/nonexistent"});
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.err, "cannot start sh in /nonexistent: No such file or directory\n");
}

// A megabyte on standard error before any on standard output: a runner
// that read one stream to its end first would wait on a full pipe.
TEST(RunChild, KeepsBothStreamsWhateverTheOrder)
{
    const ChildResult r = shell("head -c 1000000 /dev/zero | tr '\\0' e >&2; head -c 1000000 /dev/zero | tr '\\0' o",
                                {.timeout = 20s});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(1000000, 'o'));
    EXPECT_EQ(r.err, std::string(1000000, 'e'));
}

// Whatever this process's standard input is (here a pipe nobody writes to,
// on which a child would wait for ever), the child reads nothing.
TEST(RunChild, StandardInputIsDevNull)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int saved = dup(0);
    dup2(fds[0], 0);
    const ChildResult r = shell("readlink /proc/self/fd/0; cat", {.timeout = 10s});
    dup2(saved, 0);
    close(saved);
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(r.out, "/dev/null\n");
    EXPECT_EQ(r.status, 0);
}

// A file the test opened, read as standard input.
TEST(RunChild, StandardInputFromAGivenDescriptor)
{
    test_support::TempDir dir;
    test_support::write_bytes(dir / "in", "first line\nsecond\n");
    const int in = open((dir / "in").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    const ChildResult r = shell("cat", {.in_fd = in, .timeout = 10s});
    close(in);
    EXPECT_EQ(r.out, "first line\nsecond\n");
    EXPECT_EQ(r.status, 0);
}

TEST(RunChild, EnvironmentChangesSetAndRemove)
{
    setenv("CHILD_PROCESS_TEST_KEPT", "kept", 1);
    setenv("CHILD_PROCESS_TEST_GONE", "here", 1);
    setenv("CHILD_PROCESS_TEST_SET", "old", 1);
    const ChildResult r = shell("echo \"$CHILD_PROCESS_TEST_KEPT ${CHILD_PROCESS_TEST_GONE-unset} $CHILD_PROCESS_TEST_SET\"",
                                {.env = {{"CHILD_PROCESS_TEST_GONE", std::nullopt}, {"CHILD_PROCESS_TEST_SET", "new"}}});
    EXPECT_EQ(r.out, "kept unset new\n");
}

TEST(RunChild, OutputToAGivenFileAndInAGivenDirectory)
{
    TempDir dir;
    const int fd = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const ChildResult r = shell("pwd; echo problem >&2", {.out_fd = fd, .directory = dir.path()});
    close(fd);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "problem\n");
    EXPECT_EQ(read_bytes(dir / "out"), std::filesystem::canonical(dir.path()).string() + "\n");
}

// Gone, or a zombie nobody reaps yet: either way it runs no more.
bool ended(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close_paren = text.rfind(')');
    return text.empty() || (close_paren != std::string::npos && text.compare(close_paren, 3, ") Z") == 0);
}

// A process the child started, which a kill of its group ends soon after.
void expect_ends(pid_t grandchild)
{
    bool gone = false;
    for (int i = 0; i < 200 && !(gone = ended(grandchild)); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(gone) << "process " << grandchild << " still runs";
    if (!gone)
        kill(grandchild, SIGKILL);
}

// The grandchild holds the pipes open after the shell is killed: only a
// kill of the whole process group ends it.
TEST(RunChild, DeadlineKillsTheChildAndWhatItStarted)
{
    const auto start = std::chrono::steady_clock::now();
    const ChildResult r = shell("sleep 30 & echo $!; wait", {.timeout = 300ms});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(r.status, 128 + SIGKILL);
    std::istringstream in(r.out);
    pid_t grandchild = 0;
    ASSERT_TRUE(in >> grandchild) << r.out;
    expect_ends(grandchild);
}

TEST(RunChild, NoDeadlineLetsItFinish)
{
    const ChildResult r = shell("sleep 0.3; echo done");
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, "done\n");
}

// A server's life: started, waited on until it says it is ready, stopped.
TEST(Child, WaitsForWhatTheChildMakesThenStopsIt)
{
    Child child({"sh", "-c", "echo ready; exec sleep 30"});
    ASSERT_TRUE(child.started()) << child.start_error();
    ASSERT_TRUE(child.wait_until([&] { return child.out() == "ready\n"; }, 20s)) << child.out();
    EXPECT_EQ(kill(child.pid(), 0), 0);
    EXPECT_FALSE(child.status());
    EXPECT_EQ(child.stop(), 128 + SIGTERM);
    EXPECT_TRUE(ended(child.pid()));
    EXPECT_EQ(child.stop(), 128 + SIGTERM);
}

// The shell ignores SIGTERM, and so does the sleep it started: only the
// group's SIGKILL after the grace period ends them.
TEST(Child, StopKillsAChildThatIgnoresSigterm)
{
    Child child({"sh", "-c", "trap '' TERM; sleep 30 & echo $!; wait"});
    ASSERT_TRUE(child.wait_until([&] { return child.out().find('\n') != std::string::npos; }, 20s));
    const pid_t grandchild = std::stoi(child.out());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(child.stop(200ms), 128 + SIGKILL);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    expect_ends(grandchild);
}

TEST(Child, WaitGivesUpAtTheDeadlineAndTheChildRunsOn)
{
    Child child({"sleep", "30"});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(child.wait(300ms), std::nullopt);
    EXPECT_FALSE(child.wait_until([] { return false; }, 100ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);
    EXPECT_EQ(kill(child.pid(), 0), 0);
}

// A condition the child never makes: its end, not the deadline, ends the wait.
TEST(Child, WaitEndsWithTheChild)
{
    Child child({"sh", "-c", "echo bye; exit 3"});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(child.wait_until([] { return false; }, 60s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_EQ(child.status(), 3);
    EXPECT_EQ(child.out(), "bye\n");
    EXPECT_EQ(child.wait(1s), 3);
}

TEST(Child, StoppedWhenItGoes)
{
    pid_t pid;
    {
        Child child({"sleep", "30"});
        pid = child.pid();
    }
    EXPECT_TRUE(ended(pid));
}

// Its starting thread gone (as when a test process dies), the child gets
// SIGTERM.
TEST(Child, EndsWithTheThreadThatStartedIt)
{
    std::optional<Child> child;
    std::thread([&] { child.emplace(std::vector<std::string>{"sleep", "30"}); }).join();
    EXPECT_EQ(child->wait(20s), 128 + SIGTERM);
}

TEST(Child, SaysWhyItCouldNotStart)
{
    Child child({"no-such-program-here"});
    EXPECT_FALSE(child.started());
    EXPECT_EQ(child.start_error(), "cannot start no-such-program-here: No such file or directory\n");
    EXPECT_EQ(child.stop(), -1);
}

}  // namespace
}  // namespace test_support
