// Output that does not arrive: the built program against a full device, a
// closed descriptor and a file system that fills up part way through. Each
// run ends with status 1 and one line saying why; none reports success.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using test_support::ChildOptions;
using test_support::run_child;

const std::vector<std::vector<std::string>> every_syntax = {
    {},  // the usage text
    {"/vga"},
    {"/vga", "640x480"},
    {"/vga", "/internal_vga"},
    {"/vga", "/modeline", "640x480"},
    {"/vga", "/xrandr"},
    {"/vga", "/edid", "640x480"},
};

std::vector<std::string> command(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{TUNEVID_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

TEST(OutputFailure, AFullDeviceFailsEverySyntax)
{
    for (const auto& args : every_syntax) {
        const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(full, 0) << std::strerror(errno);
        ChildOptions options;
        options.out_fd = full;
        const auto r = run_child(command(args), options);
        close(full);
        EXPECT_EQ(r.status, 1) << test_support::describe(command(args), r);
        EXPECT_EQ(r.err, "Output not written: No space left on device\n") << test_support::describe(command(args), r);
    }
}

TEST(OutputFailure, AClosedStandardOutputFailsEverySyntax)
{
    for (const auto& args : every_syntax) {
        // Only a shell closes a descriptor for the program it starts.
        std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" >&-"};
        const auto tunevid = command(args);
        argv.insert(argv.end(), tunevid.begin(), tunevid.end());
        const auto r = run_child(argv);
        EXPECT_EQ(r.status, 1) << test_support::describe(argv, r);
        EXPECT_EQ(r.err, "Output not written: Bad file descriptor\n") << test_support::describe(argv, r);
    }
}

// A game list's output is held until the list is read, then written as a
// whole: its failure is the same one line.
TEST(OutputFailure, AGameListToAFullDeviceFails)
{
    test_support::TempDir dir;
    std::ofstream(dir / "list.xml") << "<mame><machine name=\"sf2\"><display type=\"raster\" width=\"384\" "
                                       "height=\"224\" refresh=\"59.637405\"/></machine></mame>\n";
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0) << std::strerror(errno);
    ChildOptions options;
    options.out_fd = full;
    const auto argv = command({"/arcade_15", "/games", (dir / "list.xml").string(), "/modeline"});
    const auto r = run_child(argv, options);
    close(full);
    EXPECT_EQ(r.status, 1) << test_support::describe(argv, r);
    EXPECT_EQ(r.err, "Output not written: No space left on device\n") << test_support::describe(argv, r);
}

// A tmpfs of two pages: one taken by another file, the other by all but 32
// bytes of the file the EDID is appended to, so 32 of its 128 bytes fit.
TEST(OutputFailure, AnEdidCutShortByAFullFileSystemIsNoSuccess)
{
    test_support::TempDir dir;
    const std::filesystem::path mnt = dir.path() / "mnt";
    std::filesystem::create_directory(mnt);
    if (mount("tunevid-test", mnt.c_str(), "tmpfs", 0, "size=8k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    struct Unmount {
        std::filesystem::path at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{mnt};

    const std::size_t page = 4096, kept = page - 32;
    std::ofstream(mnt / "other", std::ios::binary) << std::string(page, 'o');
    std::ofstream(mnt / "edid.bin", std::ios::binary) << std::string(kept, 'k');
    const int file = open((mnt / "edid.bin").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(file, 0) << std::strerror(errno);
    ChildOptions options;
    options.out_fd = file;
    const auto argv = command({"/vga", "/edid", "640x480"});
    const auto r = run_child(argv, options);
    close(file);

    const auto size = std::filesystem::file_size(mnt / "edid.bin");
    ASSERT_LT(size, kept + 128) << "the whole EDID fit: the file system did not fill up as set up";
    EXPECT_EQ(r.status, 1) << test_support::describe(argv, r) << "file size " << size;
    EXPECT_EQ(r.err, "Output not written: No space left on device\n") << test_support::describe(argv, r);
}

}  // namespace
