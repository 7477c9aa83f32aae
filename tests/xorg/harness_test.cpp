// What the consumer tests lean on: a malformed Modeline stops the server at
// the parse, xrandr fails on a malformed --newmode, and a stopped server
// leaves no process, lock, socket or directory behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "dummy_config.h"
#include "x_server.h"

namespace xorg_consumers {
namespace {

namespace fs = std::filesystem;

// The refused entries below vary this line. Its rates are 25175200 / 800 = 31469 Hz and 31469 /
// 525 = 59.941 Hz, the numbers in the comment of with_comment.
const char* const good_modeline = "Modeline \"m\" 25.1752 640 656 752 800 480 490 492 525 -hsync -vsync";

struct ParseCase {
    const char* what;
    std::string entry;
    bool starts;
};

class ServerParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ServerParse, StartsOnlyOnAWellFormedEntry) {
    const ParseCase& c = GetParam();
    XServer server(dummy_config(c.entry, {1024, 768}));
    // The skip has to come before the checks: a server that could not be tried here would
    // otherwise pass as one that refused the entry.
    if (!server.skip_reason().empty()) GTEST_SKIP() << server.skip_reason();
    if (c.starts) {
        EXPECT_TRUE(server.running()) << server.failure();
    } else {
        EXPECT_FALSE(server.running());
        // Not running is too little evidence, as a server can stop for other reasons; the log text
        // ties the stop to the parser.
        EXPECT_NE(server.failure().find("Parse error"), std::string::npos) << server.failure();
    }
}

// value_missing lacks the vertical total, so a flag stands where the parser wants a number. In
// comment_without_hash the rates are read as further flags.
INSTANTIATE_TEST_SUITE_P(
    Entries, ServerParse,
    ::testing::Values(ParseCase{"well_formed", good_modeline, true},
                      ParseCase{"with_comment", std::string(good_modeline) + " # H 31469 [Hz], V 59.941 [Hz]", true},
                      ParseCase{"value_missing", "Modeline \"m\" 25.1752 640 656 752 800 480 490 492 -hsync", false},
                      ParseCase{"unknown_flag", std::string(good_modeline) + " Interlaced", false},
                      ParseCase{"name_unquoted", "Modeline m 25.1752 640 656 752 800 480 490 492 525", false},
                      ParseCase{"comment_without_hash", std::string(good_modeline) + " H 31469 [Hz]", false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Xrandr, FailsOnAMalformedNewmode) {
    if (xrandr_program().empty()) GTEST_SKIP() << "xrandr not found (Debian package x11-xserver-utils)";
    XServer server(dummy_config("", {1024, 768}));
    if (!server.skip_reason().empty()) GTEST_SKIP() << server.skip_reason();
    ASSERT_TRUE(server.running()) << server.failure();
    const std::string good = "xrandr --newmode \"m\" 25.1752 640 656 752 800 480 490 492 525 -hsync -vsync";
    // This must succeed first: it creates mode "m", which makes the same command fail as a
    // duplicate in the loop below. It goes through sh so that the quotes are taken off as in a
    // user's shell.
    EXPECT_EQ(server.client({"sh", "-c", good}).status, 0);
    // The same name twice, a value missing, a value not a number. (A flag
    // word xrandr does not know ends the mode silently: only the read-back
    // flags show it.)
    for (const std::string& bad : {good, std::string("xrandr --newmode \"n\" 25.1752 640 656 752 800 480 490 492"),
                                  std::string("xrandr --newmode \"o\" 25.1752 640 656 752 800 480 490 x492 525")}) {
        const auto r = server.client({"sh", "-c", bad});
        EXPECT_NE(r.status, 0) << bad;
    }
}

TEST(XServerHarness, LeavesNothingBehind) {
    // Declared outside the block so that they outlive the server and can be checked after its
    // destructor has run.
    int display = -1;
    pid_t pid = -1;
    fs::path dir;
    {
        XServer server(dummy_config("", {1024, 768}));
        // A skip or a failed assertion returns from the whole test, so the checks after the block
        // never see the -1 placeholders.
        if (!server.skip_reason().empty()) GTEST_SKIP() << server.skip_reason();
        ASSERT_TRUE(server.running()) << server.failure();
        display = server.display();
        pid = server.pid();
        dir = server.directory();
        EXPECT_TRUE(fs::exists(display_socket(display)));
        EXPECT_TRUE(fs::exists(display_lock(display)));
        // Signal 0 delivers nothing and only asks whether the process exists.
        EXPECT_EQ(kill(pid, 0), 0);
    }
    EXPECT_FALSE(fs::exists(display_socket(display)));
    EXPECT_FALSE(fs::exists(display_lock(display)));
    EXPECT_FALSE(fs::exists(dir));
    // Cleared so that the ESRCH below can only come from this kill. A child that ended but was not
    // waited for would still be found, so the check also covers reaping.
    errno = 0;
    EXPECT_NE(kill(pid, 0), 0);
    EXPECT_EQ(errno, ESRCH);
}

}  // namespace
}  // namespace xorg_consumers
