// tunevid.exe as a Windows user gets it: one file that needs no DLL beside
// it, an EDID on standard output byte for byte the native program's, the
// refusal of a terminal (a console) that only a console gets, and /switch
// and /games saying they are not this build's.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "under_wine.h"

namespace {

using test_support::ChildResult;
using wine_tests::UnderWine;

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The DLLs of Windows itself; libstdc++-6.dll, libgcc_s_seh-1.dll or
// libwinpthread-1.dll here would mean the program is not static.
bool system_dll(const std::string& name)
{
    static const std::set<std::string> system{"kernel32.dll", "msvcrt.dll", "ucrtbase.dll", "user32.dll",
                                              "advapi32.dll", "ntdll.dll"};
    return system.count(lower(name)) || lower(name).rfind("api-ms-win-", 0) == 0;
}

TEST(Program, ImportsOnlySystemDlls)
{
    if (!*OBJDUMP_EXECUTABLE || !*WINDOWS_TUNEVID_EXE)
        GTEST_SKIP() << "needs objdump (Debian package binutils-mingw-w64-x86-64) and -DWINDOWS_TUNEVID_EXE";
    const std::vector<std::string> argv{OBJDUMP_EXECUTABLE, "-p", WINDOWS_TUNEVID_EXE};
    const ChildResult r = test_support::run_child(argv, {.timeout = std::chrono::seconds(60)});
    ASSERT_EQ(r.status, 0) << test_support::describe(argv, r);
    std::vector<std::string> dlls;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (const auto at = line.find("DLL Name: "); at != std::string::npos)
            dlls.push_back(line.substr(at + 10));
    ASSERT_FALSE(dlls.empty()) << r.out;
    for (const auto& dll : dlls)
        EXPECT_TRUE(system_dll(dll)) << dll;
}

class Edid : public UnderWine, public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(Edid, SameBytesAsNative)
{
    std::vector<std::string> native{TUNEVID_PATH};
    native.insert(native.end(), GetParam().begin(), GetParam().end());
    const ChildResult expected = test_support::run_child(native);
    ASSERT_EQ(expected.status, 0) << test_support::describe(native, expected);
    ASSERT_EQ(expected.out.size(), 128u);

    const ChildResult r = tunevid_exe(GetParam());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // Each EDID holds LF bytes (the monitor name ends in one): a text-mode
    // stream would have made them CR LF.
    EXPECT_TRUE(r.out == expected.out) << r.out.size() << " bytes, not the native program's";
}

using Args = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(CommandLines, Edid,
                         testing::Values(Args{"/vga", "/edid", "640x480", "800x600"},
                                         Args{"/pal", "/c", "/h", "15.625", "/edid", "768x576"},
                                         Args{"/ntsc", "/c", "/h", "15.734", "/pmin", "10", "/edid", "320x240"},
                                         Args{"/svga60", "/edid", "800x600"},
                                         Args{"/atari_medium", "/edid", "640x400"}));

class GameList : public UnderWine {};

// The Windows program has no XML reader: a game list is refused before
// anything is read, in words that say so.
TEST_F(GameList, IsNotReadThere)
{
    const ChildResult r = tunevid_exe({"/arcade_15", "/games", "mame.xml", "/modeline"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "/games is not available here: this build of tunevid has no XML reader to read a game list "
                     "with\n");
    EXPECT_EQ(r.status, 1);
}

class Terminal : public UnderWine {};

// wine makes a console of a terminal on standard output. (That nothing
// reaches it after the refusal is tunevid_main's, checked in tests/edid.)
TEST_F(Terminal, ConsoleRefusesEdid)
{
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const ChildResult r = tunevid_exe({"/vga", "/edid", "640x480"}, slave);
    close(slave);
    close(master);
    EXPECT_EQ(r.err, "EDID not written to a terminal\n");
    EXPECT_EQ(r.status, 1);
}

// A character device that is no console, as NUL is on Windows: the EDID is
// written (a check by _isatty would refuse it).
TEST_F(Terminal, NullDeviceTakesEdid)
{
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null, 0);
    const ChildResult r = tunevid_exe({"/vga", "/edid", "640x480"}, null);
    close(null);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

}  // namespace

// /switch sets modes on Linux only: the Windows program solves the size (a
// size the monitor refuses is named as ever, by the golden cases) and then
// says so.
class Switch : public UnderWine {};

TEST_F(Switch, NotThisBuilds)
{
    const ChildResult r = tunevid_exe({"/arcade_15", "/switch", "320x240", "--", "mame.exe"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "/switch: this build sets no modes (tunevid sets them on Linux, through X11 or KMS)\n");
    EXPECT_EQ(r.status, 1);
}
