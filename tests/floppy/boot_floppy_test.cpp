// The boot-floppy command on FAT12 images made by mkfs.fat: the tools land
// on the copy, CONFIG.SYS and AUTOEXEC.BAT (or the files FreeDOS reads in
// their place) get the new lines first, standard error says which, the
// given image never changes, and every refusal is one line, status 1 and
// no file written.  OUT is a complete image or not there: on a disk that
// fills up, on device nodes and FIFOs, on a loop device (as root; the
// tests that mount or attach something skip with the reason elsewhere).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>

#include "mtools.h"

namespace floppy {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The path is built from the source directory, so the tests run the command as it stands in the
// source tree. Only the installed-layout test runs another file, a copy it makes under a prefix.
const fs::path COMMAND = fs::path(FLOPPY_SOURCE_DIR) / "tunevid-floppy";
// Stands in for a DOS kernel. The command is expected to accept it under the right name whatever
// its bytes are, and expect_copy_made reads it back to show that adding tools and lines left the
// other files on the floppy alone.
const std::string KERNEL = "the boot image's own system file";
// Both are whole CONFIG-LINEs as the command gets them, each doubled backslash being one character
// there. The tests pass them in either order, so the order on the copy shows that of the command
// line and not one the command picks.
const std::string QUIET = "DEVICE=A:\\QUIETCON.EXE", POKE = "DEVICE=A:\\HWPOKE.EXE LPT1 FF";
const std::string UNMUTE = "A:\\QUIETCON.EXE";
// What a run that put lines into these files says.
std::string config_said(const std::string& file, const std::string& why = "") {
  // `why` is appended directly after the file name, so a text passed there has to bring its own
  // leading blank and parentheses; with none the line ends after the name.
  return "tunevid-floppy: CONFIG-LINEs put first in " + file + why + "\n";
}
// The counterpart for --autoexec lines. A run that writes both files prints the CONFIG-LINEs
// message first, so callers join config_said and autoexec_said in that order and compare the whole
// of standard error.
std::string autoexec_said(const std::string& file, const std::string& why = "") {
  return "tunevid-floppy: --autoexec lines put first in " + file + why + "\n";
}
// 1440 * 1024 bytes, which is also 2880 sectors of 512 bytes: the size make_floppy gives by
// default, and the one the size refusals and the block device cases are worked out from.
constexpr size_t FLOPPY_BYTES = 1474560;

// Everything below `dir`, subdirectories included, as paths relative to it. Directory iteration
// has no fixed order, so the names are sorted; a caller comparing with a literal list has to write
// that list in sorted order too.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(fs::relative(e.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

// Null means root, so callers write `if (const char* why = no_root())` and skip with the reason.
// Being root does not settle it: a container can still refuse a mount or mknod, so callers also
// check the result of the operation itself.
const char* no_root() {
  return geteuid() == 0 ? nullptr : "only root can mount a file system, attach a loop device or make a device node";
}

// A file system mounted for one test and unmounted at its end.
class Mount {
 public:
  // Creates the mount point, then runs mount with the caller's arguments and the directory as the
  // last one. gtest's ASSERT macros return from the function and can't be used in a constructor,
  // so a failure is kept as text and the test must ask failure() before it relies on the mount.
  Mount(const fs::path& dir, std::vector<std::string> args) : dir_(dir) {
    fs::create_directories(dir);
    args.insert(args.begin(), tool(MOUNT_PATH));
    args.push_back(dir.string());
    ChildResult o = run_child(args, {.timeout = 60s});
    if (o.status != 0) failure_ = test_support::describe(args, o);
  }
  // Unmounts only what the constructor mounted. As a local of the test body the object dies before
  // the fixture does, so the file system is gone by the time the fixture's temporary directory,
  // which holds the mount point, is destroyed.
  ~Mount() {
    if (failure_.empty()) run_child({tool(UMOUNT_PATH), dir_.string()}, {.timeout = 60s});
  }
  // A copy would unmount the same directory a second time. This also means an optional Mount has
  // to be built in place with emplace.
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  // Why it is not mounted; "" when it is.
  const std::string& failure() const { return failure_; }

 private:
  // Kept for the destructor, which needs the mount point again.
  fs::path dir_;
  std::string failure_;
};

// A loop device over a file for one test, detached at its end.
class LoopDevice {
 public:
  // losetup picks a free device (--find) and prints its path (--show), so tests never name a
  // device of their own that something else could be using. The file must exist and have its final
  // size before this runs.
  LoopDevice(const fs::path& file, bool read_only) {
    std::vector<std::string> args = {tool(LOSETUP_PATH), "--find", "--show"};
    if (read_only) args.push_back("--read-only");
    args.push_back(file.string());
    ChildResult o = run_child(args, {.timeout = 60s});
    // The path is taken up to the first line end, since a newline left in it would make every
    // later use of the device name fail. Status 0 without a full line counts as failure, and path_
    // then stays empty.
    if (o.status == 0 && o.out.find('\n') != std::string::npos)
      path_ = o.out.substr(0, o.out.find('\n'));
    else
      failure_ = test_support::describe(args, o);
  }
  // An empty path_ means nothing was attached. A file system on the device has to be unmounted
  // first, so a Mount that uses this device must be declared after it.
  ~LoopDevice() {
    if (!path_.empty()) run_child({tool(LOSETUP_PATH), "--detach", path_.string()}, {.timeout = 60s});
  }
  // A copy would detach the device twice, and the second time the same path might already belong
  // to another file.
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;
  const fs::path& path() const { return path_; }
  const std::string& failure() const { return failure_; }

 private:
  fs::path path_;
  std::string failure_;
};

// Public members, for the tables' set-ups.
class BootFloppy : public testing::Test {
 public:
  // Prepares what each test starts from: the directories, the two tools and a bootable image.
  // GTEST_SKIP returns from this function only, so a derived SetUp that calls it has to test
  // IsSkipped() before going on.
  void SetUp() override {
    if (tool(MKFS_FAT_PATH).empty()) GTEST_SKIP() << "mkfs.fat (Debian package dosfstools) is not installed";
    if (tool(MCOPY_PATH).empty()) GTEST_SKIP() << "mcopy (Debian package mtools) is not installed";
    // The tools get a directory apart from `work` and `tmp`, because those two are listed after
    // each run and must then hold nothing but what the run is allowed to leave.
    fs::create_directories(tools);
    fs::create_directories(work);
    fs::create_directories(tmp);
    // Copies, not the built files themselves, because refusal cases delete or overwrite the tools
    // in this directory.
    fs::copy_file(HWPOKE_EXE, tools / "HWPOKE.EXE");
    fs::copy_file(QUIETCON_EXE, tools / "QUIETCON.EXE");
    // An ASSERT that fails inside make_floppy leaves only that function, but gtest does not run
    // the test body after a fatal failure in SetUp.
    make_floppy(boot);
  }

  // An empty FAT12 floppy (1.44 MB unless told) with a DOS kernel file of its
  // own (none when `kernel` is empty).
  void make_floppy(const fs::path& image, const std::string& kernel = "KERNEL.SYS", int kilobytes = 1440) {
    // With -C mkfs.fat creates the image file and refuses one that exists, so callers that want
    // another floppy remove the old file first. The size is in units of 1024 bytes: 1440 gives
    // 1474560 bytes. The fixed volume ID (-i) keeps one run's image like the next.
    ChildResult o =
        run_child({tool(MKFS_FAT_PATH), "-C", "-i", "1234ABCD", image.string(), std::to_string(kilobytes)});
    ASSERT_EQ(o.status, 0) << o.err;
    // Written after formatting, into the empty root directory. An empty name leaves a valid FAT
    // image that is no boot floppy, which the refusal cases need.
    if (!kernel.empty()) mtools.put(image, KERNEL, kernel);
  }

  // The command, with mtools on PATH and its temporary files in `tmp`.
  ChildResult command(std::vector<std::string> args, test_support::EnvironmentChanges env = {}) {
    // The program's own path goes in front of the arguments. `tmp` is read at each call, so a test
    // that points it elsewhere beforehand moves the command's temporary files. The time limit is
    // for a command that hangs, as one that opened a FIFO would.
    args.insert(args.begin(), COMMAND.string());
    env.emplace("TMPDIR", tmp.string());
    return run_child(args, {.env = env, .timeout = 60s});
  }
  // The usual command line: these --autoexec lines, BOOT, OUT and these
  // CONFIG-LINEs.
  std::vector<std::string> args(const std::vector<std::string>& lines,
                                const std::vector<std::string>& autoexec = {}) const {
    // --tools and its directory come first, so args[1] is always the tools directory; a refusal
    // case relies on that. args({QUIET}, {UNMUTE}) gives --tools, the directory, --autoexec,
    // UNMUTE, BOOT, OUT, QUIET.
    std::vector<std::string> a = {"--tools", tools.string()};
    // Each line follows its own --autoexec as a separate argument, so a line that itself looks
    // like an option, such as "--tools", still has to be taken as text.
    for (const std::string& line : autoexec) a.insert(a.end(), {"--autoexec", line});
    a.insert(a.end(), {boot.string(), out.string()});
    a.insert(a.end(), lines.begin(), lines.end());
    return a;
  }
  // The whole run in one call for tests that need no unusual arguments. It uses `boot`, `out`,
  // `tools` and `tmp` as they are at that moment, so any change to them or to the image has to
  // come before it.
  ChildResult add(const std::vector<std::string>& lines, const std::vector<std::string>& autoexec = {}) {
    return command(args(lines, autoexec));
  }

  // What a run that worked leaves: the tools and the system file on the
  // copy, the given image as it was, nothing else in the directories.
  void expect_copy_made(const std::string& boot_before) {
    // `boot_before` must be read after the last change the test makes to the image and before the
    // command runs. The comparison sits inside EXPECT_TRUE so that a mismatch does not print two
    // images of over a megabyte.
    EXPECT_TRUE(read_bytes(boot) == boot_before) << "the given image changed";
    // Compared with the built programs and not with the copies in `tools`, so the check also holds
    // for tests that take the tools from an installed prefix or from the build directory.
    EXPECT_EQ(mtools.file(out, "HWPOKE.EXE"), read_bytes(HWPOKE_EXE));
    EXPECT_EQ(mtools.file(out, "QUIETCON.EXE"), read_bytes(QUIETCON_EXE));
    // This asks for KERNEL.SYS by name, so a test whose floppy has another system file can't use
    // this function and makes its own checks.
    EXPECT_EQ(mtools.file(out, "KERNEL.SYS"), KERNEL);
    // listing() sorts, and "boot disk.img" comes before "with kit.img", which makes this literal
    // order right. A new name for either file has to keep that order. A leftover partial copy or
    // backup beside OUT would show up here.
    EXPECT_EQ(listing(work), (std::vector<std::string>{boot.filename().string(), out.filename().string()}));
    EXPECT_EQ(listing(tmp), std::vector<std::string>{});
  }

  // What a refusal shows: status 1 and one line that says all of `parts`.
  static void expect_refused(const ChildResult& o, const std::vector<std::string>& parts) {
    // Status, empty standard output and the form of the message are checked for every refusal;
    // only the parts differ from case to case.
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    // rfind with start 0 can match only at the beginning, so this asks whether the message starts
    // with the command's name.
    EXPECT_EQ(o.err.rfind("tunevid-floppy: ", 0), 0u) << o.err;
    // Exactly one line end, so a message passed on from mtools or cp on a line of its own would
    // fail the test, as would a message without a line end.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    for (const std::string& part : parts) EXPECT_NE(o.err.find(part), std::string::npos) << o.err;
  }

  // Has to stay the first member: the paths below are initialised from it in order of declaration,
  // and members are destroyed in the reverse order, so it goes last.
  TempDir dir;
  Mtools mtools;
  const fs::path tools = dir / "tools";
  const fs::path work = dir / "my floppies";  // a blank in every path
  // Not const, because the full-disk tests put the command's temporary files on another file
  // system by assigning to it.
  fs::path tmp = dir / "tmp";
  const fs::path boot = work / "boot disk.img";
  // Not const either: the full-disk tests move OUT to the small disk, and the block device tests
  // make it a loop device.
  fs::path out = work / "with kit.img";
};

// New lines for CONFIG.SYS (as CONFIG-LINEs) or AUTOEXEC.BAT (--autoexec).
struct TextCase {
  // Also becomes the test's name through the lambda at the end of the table, so it has to be
  // unique there and made of letters, digits and underscores.
  const char* name;
  std::string file;
  std::optional<std::string> before;  // on the given image
  std::vector<std::string> lines;
  // nullopt asks that the file be absent from the copy, which is not the same as an empty file,
  // "".
  std::optional<std::string> after;   // on the copy
};
// gtest prints the parameter when a case fails; with this it prints the name where it would
// otherwise fall back on the object's raw bytes.
std::ostream& operator<<(std::ostream& out, const TextCase& c) { return out << c.name; }

class Texts : public BootFloppy, public testing::WithParamInterface<TextCase> {};

// One body serves both files. The file name of the case decides whether its lines go in as
// CONFIG-LINEs or as --autoexec lines, and the other file must then not appear on the copy.
TEST_P(Texts, NewLinesFirstThenTheOldOnes) {
  const TextCase& c = GetParam();
  const bool config = c.file == "CONFIG.SYS";
  // Has to come before the image is read into boot_before, or the test's own change would count as
  // one made by the command.
  if (c.before) mtools.put(boot, *c.before, c.file);
  const std::string boot_before = read_bytes(boot);
  ChildResult o = config ? add(c.lines) : add({}, c.lines);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "");
  // A run without lines has nothing to report, so standard error must be empty even though the
  // tools were copied.
  EXPECT_EQ(o.err, c.lines.empty() ? "" : config ? config_said(c.file) : autoexec_said(c.file));
  // Both sides are optional, so this one comparison covers the contents as well as a file that
  // must not be there.
  EXPECT_EQ(mtools.file(out, c.file), c.after);
  EXPECT_EQ(mtools.file(out, config ? "AUTOEXEC.BAT" : "CONFIG.SYS"), std::nullopt);
  expect_copy_made(boot_before);
}

// "REM " is 4 characters, and 123 more make 127. The tables use it on both sides of the limit: as
// it is it must be accepted, and with one more "x" (128) it must be refused.
const std::string LONGEST = "REM " + std::string(123, 'x');  // 127 characters

// Each new line gets "\r\n" and the old text follows with nothing added to it: "FILES=30" with
// QUIET becomes "DEVICE=A:\QUIETCON.EXE\r\nFILES=30", still without a final line end. That is also
// why an end-of-file mark in the old text does no harm to the new lines, which stand before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Texts,
    testing::Values(
        TextCase{"made_when_there_is_none", "CONFIG.SYS", std::nullopt, {QUIET, POKE}, QUIET + "\r\n" + POKE + "\r\n"},
        TextCase{"before_the_old_lines", "CONFIG.SYS", "FILES=30\r\nBUFFERS=20\r\n", {QUIET, POKE},
                 QUIET + "\r\n" + POKE + "\r\nFILES=30\r\nBUFFERS=20\r\n"},
        // The old text stays byte for byte, an end-of-file mark included.
        TextCase{"old_text_kept_as_it_is", "CONFIG.SYS", "FILES=30\r\nLASTDRIVE=Z\x1A", {POKE},
                 POKE + "\r\nFILES=30\r\nLASTDRIVE=Z\x1A"},
        TextCase{"old_last_line_without_line_end", "CONFIG.SYS", "FILES=30", {QUIET}, QUIET + "\r\nFILES=30"},
        TextCase{"no_lines_leave_it_alone", "CONFIG.SYS", "FILES=30\r\n", {}, "FILES=30\r\n"},
        TextCase{"no_lines_and_none_there_make_none", "CONFIG.SYS", std::nullopt, {}, std::nullopt},
        TextCase{"longest_line_dos_reads", "CONFIG.SYS", std::nullopt, {LONGEST}, LONGEST + "\r\n"},
        // Taken as text: no shell expansion, no globbing.
        TextCase{"shell_characters_are_text", "CONFIG.SYS", std::nullopt, {"REM $(id) `id` $HOME * ? ' \" \\ ;"},
                 "REM $(id) `id` $HOME * ? ' \" \\ ;\r\n"},
        TextCase{"option_like_line", "CONFIG.SYS", std::nullopt, {"--tools"}, "--tools\r\n"},
        // A tilde, the last printable character, as in DOS's short names.
        TextCase{"short_name_with_a_tilde", "CONFIG.SYS", std::nullopt, {"DEVICE=C:\\KIT~1\\HWPOKE.EXE LPT1 FF"},
                 "DEVICE=C:\\KIT~1\\HWPOKE.EXE LPT1 FF\r\n"},
        TextCase{"autoexec_made_when_there_is_none", "AUTOEXEC.BAT", std::nullopt, {UNMUTE, "PROMPT $P$G"},
                 UNMUTE + "\r\nPROMPT $P$G\r\n"},
        TextCase{"autoexec_before_the_old_lines", "AUTOEXEC.BAT", "@ECHO OFF\r\nPATH A:\\\r\n\x1A", {UNMUTE},
                 UNMUTE + "\r\n@ECHO OFF\r\nPATH A:\\\r\n\x1A"},
        TextCase{"autoexec_no_lines_leave_it_alone", "AUTOEXEC.BAT", "@ECHO OFF", {}, "@ECHO OFF"},
        TextCase{"autoexec_longest_line", "AUTOEXEC.BAT", std::nullopt, {LONGEST}, LONGEST + "\r\n"},
        TextCase{"autoexec_option_like_line", "AUTOEXEC.BAT", std::nullopt, {"--tools"}, "--tools\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The README's example: the console muted from the top of CONFIG.SYS and
// back on in AUTOEXEC.BAT; the option in both spellings, among the others,
// and "--" before the images.
TEST_F(BootFloppy, MutedInConfigSysAndBackOnInAutoexecBat) {
  // The old batch file is there so that the result shows three things in order: the two new lines
  // as given, then the old line.
  mtools.put(boot, "@ECHO OFF\r\n", "AUTOEXEC.BAT");
  const std::string boot_before = read_bytes(boot);
  // The CONFIG-LINEs are given as POKE, QUIET, the reverse of most tests, and must come out in
  // that order. "--" ends the options; what follows it is BOOT, OUT and the lines.
  ChildResult o = command(
      {"--autoexec", UNMUTE, "--tools", tools.string(), "--autoexec=VER", "--", boot.string(), out.string(), POKE, QUIET});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(mtools.file(out, "CONFIG.SYS"), POKE + "\r\n" + QUIET + "\r\n");
  EXPECT_EQ(mtools.file(out, "AUTOEXEC.BAT"), UNMUTE + "\r\nVER\r\n@ECHO OFF\r\n");
  // The CONFIG.SYS message comes first although the --autoexec options stand first on the command
  // line.
  EXPECT_EQ(o.err, config_said("CONFIG.SYS") + autoexec_said("AUTOEXEC.BAT"));
  expect_copy_made(boot_before);
}

// Where the DOS of the image reads the lines: FreeDOS 1.2 and later read
// FDCONFIG.SYS when there is one, and their shell runs the batch file the
// SHELL line names with /P= (FDAUTO.BAT on their floppies) first.
struct ReadCase {
  // Used as the test's name as well, under gtest's rules: unique, with letters, digits and
  // underscores only.
  const char* name;
  // On the given image, besides KERNEL.SYS: a DOS path and its bytes; a
  // path ending in "/" is a directory.
  std::vector<std::pair<std::string, std::string>> before;
  // Either may be empty. Without --autoexec lines the command has no batch file to find, and
  // without CONFIG-LINEs the configuration file is only read.
  std::vector<std::string> lines, autoexec;
  // On the copy: a DOS path and its bytes, nullopt where nothing may be.
  std::vector<std::pair<std::string, std::optional<std::string>>> after;
  // The whole of standard error, not a part of it, so an unexpected extra message fails the case.
  std::string err;
};
std::ostream& operator<<(std::ostream& out, const ReadCase& c) { return out << c.name; }

class FilesDosReads : public BootFloppy, public testing::WithParamInterface<ReadCase> {};

// Puts the case's files on the image, runs the command once with both kinds of lines and looks at
// the named paths on the copy. Files the case does not name are not looked at, so a case lists
// with nullopt those that must not have been made.
TEST_P(FilesDosReads, GetTheLines) {
  const ReadCase& c = GetParam();
  // Entries are made in the order given, so a directory has to be listed before a file inside it.
  // The slash that marks a directory is cut off before mtools gets the name.
  for (const auto& [path, bytes] : c.before) {
    if (path.back() == '/')
      mtools.make_directory(boot, path.substr(0, path.size() - 1));
    else
      mtools.put(boot, bytes, path);
  }
  const std::string boot_before = read_bytes(boot);
  ChildResult o = add(c.lines, c.autoexec);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, c.err);
  // The path is added to the message because several files are checked in one loop.
  for (const auto& [path, bytes] : c.after) EXPECT_EQ(mtools.file(out, path), bytes) << path;
  EXPECT_TRUE(read_bytes(boot) == boot_before) << "the given image changed";
  EXPECT_EQ(listing(tmp), std::vector<std::string>{});
}

// Starts with a blank because config_said appends it directly to the file name.
const std::string FREEDOS_READS_IT = " (FreeDOS reads it before CONFIG.SYS)";
// Names the configuration file whose SHELL line counted, which is FDCONFIG.SYS when the floppy has
// one and CONFIG.SYS otherwise.
std::string shell_names(const std::string& config) { return " (the batch file the SHELL line of " + config + " names)"; }
// The batch file is named without a backslash or a drive, and the cases expect it in the root
// directory of the floppy.
const std::string SHELL_LINE = "SHELL=COMMAND.COM /P=FDAUTO.BAT\r\n";
// As on FreeDOS 1.3's floppies: marks before the keyword, a path, menus.
const std::string FREEDOS_13 =
    "!LASTDRIVE=Z\r\nMENU 1 - FreeDOS\r\n1234?SHELL=\\FREEDOS\\BIN\\COMMAND.COM \\FREEDOS\\BIN /E:1024 /P=\\FDAUTO.BAT\r\n";

// The file the SHELL line names is matched without regard to case and reported in capitals. From
// "/p:a:\freedos\fdauto.bat" the drive is dropped and the rest gives FREEDOS\FDAUTO.BAT in the
// message, looked up with mtools as "FREEDOS/FDAUTO.BAT". In the same way \FDAUTO.BAT and
// \fdauto.bat in two SHELL lines are one file and no conflict.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilesDosReads,
    testing::Values(
        ReadCase{"fdconfig_and_fdauto",
                 {{"FDCONFIG.SYS", SHELL_LINE}, {"FDAUTO.BAT", "@ECHO OFF\r\n"}},
                 {QUIET},
                 {UNMUTE},
                 {{"FDCONFIG.SYS", QUIET + "\r\n" + SHELL_LINE},
                  {"FDAUTO.BAT", UNMUTE + "\r\n@ECHO OFF\r\n"},
                  {"CONFIG.SYS", std::nullopt},
                  {"AUTOEXEC.BAT", std::nullopt}},
                 config_said("FDCONFIG.SYS", FREEDOS_READS_IT) + autoexec_said("FDAUTO.BAT", shell_names("FDCONFIG.SYS"))},
        // The batch file is made when there is none, as AUTOEXEC.BAT is.
        ReadCase{"fdauto_made_when_there_is_none",
                 {{"FDCONFIG.SYS", FREEDOS_13}, {"CONFIG.SYS", "FILES=30\r\n"}, {"AUTOEXEC.BAT", "VER\r\n"}},
                 {POKE},
                 {UNMUTE},
                 {{"FDCONFIG.SYS", POKE + "\r\n" + FREEDOS_13},
                  {"FDAUTO.BAT", UNMUTE + "\r\n"},
                  {"CONFIG.SYS", "FILES=30\r\n"},
                  {"AUTOEXEC.BAT", "VER\r\n"}},
                 config_said("FDCONFIG.SYS", FREEDOS_READS_IT) + autoexec_said("FDAUTO.BAT", shell_names("FDCONFIG.SYS"))},
        ReadCase{"fdconfig_without_a_shell_line",
                 {{"FDCONFIG.SYS", "FILES=30\r\n"}},
                 {QUIET},
                 {UNMUTE},
                 {{"FDCONFIG.SYS", QUIET + "\r\nFILES=30\r\n"}, {"AUTOEXEC.BAT", UNMUTE + "\r\n"}},
                 config_said("FDCONFIG.SYS", FREEDOS_READS_IT) + autoexec_said("AUTOEXEC.BAT")},
        // Any case, SHELLHIGH, a blank for the "=", /P: for /P=, a drive
        // and a directory.
        ReadCase{"shellhigh_in_lower_case_into_a_directory",
                 {{"FDCONFIG.SYS", "  shellhigh a:\\freedos\\bin\\command.com /e:512 /p:a:\\freedos\\fdauto.bat\r\n"},
                  {"FREEDOS/", ""}},
                 {},
                 {UNMUTE},
                 {{"FREEDOS/FDAUTO.BAT", UNMUTE + "\r\n"}, {"FDAUTO.BAT", std::nullopt}},
                 autoexec_said("FREEDOS\\FDAUTO.BAT", shell_names("FDCONFIG.SYS"))},
        // Without an FDCONFIG.SYS, CONFIG.SYS's SHELL line counts.
        ReadCase{"config_sys_shell_line",
                 {{"CONFIG.SYS", SHELL_LINE}},
                 {QUIET},
                 {UNMUTE},
                 {{"CONFIG.SYS", QUIET + "\r\n" + SHELL_LINE}, {"FDAUTO.BAT", UNMUTE + "\r\n"}},
                 config_said("CONFIG.SYS") + autoexec_said("FDAUTO.BAT", shell_names("CONFIG.SYS"))},
        // DOS reads no further than an end-of-file mark, and a REM is no SHELL line.
        ReadCase{"shell_lines_dos_does_not_read",
                 {{"FDCONFIG.SYS", "REM SHELL=COMMAND.COM /P=REM.BAT\r\n\x1ASHELL=COMMAND.COM /P=AFTER.BAT\r\n"}},
                 {},
                 {UNMUTE},
                 {{"AUTOEXEC.BAT", UNMUTE + "\r\n"}, {"REM.BAT", std::nullopt}, {"AFTER.BAT", std::nullopt}},
                 autoexec_said("AUTOEXEC.BAT")},
        ReadCase{"two_shell_lines_naming_one_file",
                 {{"FDCONFIG.SYS", "1?SHELL=COMMAND.COM /P=\\FDAUTO.BAT\r\n2?SHELL=COMMAND.COM /D /P=\\fdauto.bat\r\n"}},
                 {},
                 {UNMUTE},
                 {{"FDAUTO.BAT", UNMUTE + "\r\n"}},
                 autoexec_said("FDAUTO.BAT", shell_names("FDCONFIG.SYS"))},
        // FreeDOS opens no directory named FDCONFIG.SYS: it reads CONFIG.SYS.
        ReadCase{"fdconfig_directory_is_no_configuration",
                 {{"FDCONFIG.SYS/", ""}, {"CONFIG.SYS", "FILES=30\r\n"}},
                 {QUIET},
                 {},
                 {{"CONFIG.SYS", QUIET + "\r\nFILES=30\r\n"}},
                 config_said("CONFIG.SYS")},
        // Without --autoexec lines the SHELL line is not read, whatever it names.
        ReadCase{"shell_line_unread_without_autoexec_lines",
                 {{"FDCONFIG.SYS", "SHELL=COMMAND.COM /P=C:\\FDAUTO.BAT\r\n"}},
                 {QUIET},
                 {},
                 {{"FDCONFIG.SYS", QUIET + "\r\nSHELL=COMMAND.COM /P=C:\\FDAUTO.BAT\r\n"}},
                 config_said("FDCONFIG.SYS", FREEDOS_READS_IT)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootFloppy, ToolsReplaceCopiesAlreadyOnTheImage) {
  // mcopy by default asks before it overwrites a file, so an image that already holds a tool is
  // the case in which the command could stall or keep the old one.
  mtools.put(boot, "an older hwpoke", "HWPOKE.EXE");
  const std::string boot_before = read_bytes(boot);
  ChildResult o = add({});
  ASSERT_EQ(o.status, 0) << o.err;
  expect_copy_made(boot_before);
  const auto names = mtools.root_names(out);
  // The contents were checked above; this counts directory entries, so a second entry of the same
  // name beside the new one would be found.
  EXPECT_EQ(std::count(names.begin(), names.end(), "::/HWPOKE.EXE"), 1);
}

// The read-only, hidden and system flags of each text, alone and together.
struct FlagCase {
  const char* name;
  // Any of the letters R, H and S. Each is turned into a setting for the image ("RH" into "+r" and
  // then "+h"), and a letter left out must be absent from the copy as well.
  std::string config, autoexec;  // as mattrib shows them
};
std::ostream& operator<<(std::ostream& out, const FlagCase& c) { return out << c.name; }

class TextFlags : public BootFloppy, public testing::WithParamInterface<FlagCase> {};

// Putting lines in front means writing the file anew, and a new file would have lost its flags.
// Both files are changed in one run with different flags, so flags carried over from the wrong
// file would show.
TEST_P(TextFlags, StayOnTheCopy) {
  const FlagCase& c = GetParam();
  const std::pair<const char*, std::string> files[] = {{"CONFIG.SYS", c.config}, {"AUTOEXEC.BAT", c.autoexec}};
  // Both files are written before any flag is set, since a flag needs a file to be set on.
  mtools.put(boot, "FILES=30\r\n", "CONFIG.SYS");
  mtools.put(boot, "@ECHO OFF\r\n", "AUTOEXEC.BAT");
  for (const auto& [file, flags] : files)
    for (char flag : flags) ASSERT_EQ(mtools.attributes(boot, {'+', char(std::tolower(flag))}, file).status, 0);
  ChildResult o = add({QUIET}, {UNMUTE});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(mtools.file(out, "CONFIG.SYS"), QUIET + "\r\nFILES=30\r\n");
  EXPECT_EQ(mtools.file(out, "AUTOEXEC.BAT"), UNMUTE + "\r\n@ECHO OFF\r\n");
  // The flags are read back from the copy for both files and compared letter by letter.
  for (const auto& [file, wanted] : files) {
    const std::string flags = mtools.attributes(out, "", file).out;
    // Only the part before the "::/" of the path is searched. The name CONFIG.SYS itself has an S
    // in it and would otherwise pass for the system flag.
    const std::string shown = flags.substr(0, flags.find("::/"));
    // Going through all three letters, and not just the wanted ones, also catches a flag that was
    // added: for "S" the copy must show S and neither R nor H.
    for (char flag : std::string("RHS"))
      EXPECT_EQ(shown.find(flag) != std::string::npos, wanted.find(flag) != std::string::npos)
          << file << ": " << flags;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFlags,
                         testing::Values(FlagCase{"config_read_only_hidden_autoexec_system", "RH", "S"},
                                         FlagCase{"config_system_autoexec_read_only_hidden", "S", "RH"},
                                         FlagCase{"config_all_three_autoexec_none", "RHS", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The smallest and the largest floppy there is.
class FloppySizes : public BootFloppy, public testing::WithParamInterface<int> {};

TEST_P(FloppySizes, AreTaken) {
  // The fixture has already made a 1440 KB image here, and make_floppy creates its file anew.
  fs::remove(boot);
  make_floppy(boot, "KERNEL.SYS", GetParam());
  const std::string boot_before = read_bytes(boot);
  ChildResult o = add({QUIET});
  ASSERT_EQ(o.status, 0) << o.err;
  // 160 gives 163840 bytes and 2880 gives 2949120. The refusal table takes the same two sizes one
  // sector beyond the limit, so together they fix both ends of the range.
  EXPECT_EQ(fs::file_size(out), size_t(GetParam()) * 1024);
  EXPECT_EQ(mtools.file(out, "CONFIG.SYS"), QUIET + "\r\n");
  expect_copy_made(boot_before);
}

INSTANTIATE_TEST_SUITE_P(Kilobytes, FloppySizes, testing::Values(160, 2880));

// A boot sector may give its sector count in the 32-bit field alone.
TEST_F(BootFloppy, TakesTheSectorCountOfTheLongField) {
  // Moves the sector count of a working image from the 16-bit field at byte 19 to the 32-bit field
  // at byte 32, lowest byte first. 2880 is 0x0B40, so byte 32 becomes 0x40 and byte 33 0x0B; the
  // size of the image stays as it was.
  std::string image = read_bytes(boot);
  image[19] = image[20] = 0;
  image[32] = char(2880 & 0xFF), image[33] = 2880 >> 8, image[34] = image[35] = 0;
  write_bytes(boot, image);
  ChildResult o = add({QUIET});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(mtools.file(out, "CONFIG.SYS"), QUIET + "\r\n");
  // The changed image is what the command was given, so that is what must be unchanged afterwards.
  expect_copy_made(image);
}

// FreeDOS has KERNEL.SYS; the others count as much.
TEST_F(BootFloppy, TakesTheKernelFileOfEveryDos) {
  // A loop and not a parameterised test, so both rounds share one fixture: the image and the copy
  // of the round before have to go, and SCOPED_TRACE tells which kernel a failure belongs to.
  for (const char* kernel : {"IO.SYS", "IBMBIO.COM"}) {
    SCOPED_TRACE(kernel);
    fs::remove(boot);
    fs::remove(out);
    make_floppy(boot, kernel);
    ChildResult o = add({QUIET});
    // EXPECT and not ASSERT, so that a failure with the first name does not keep the second from
    // being tried.
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(mtools.file(out, kernel), KERNEL);
  }
}

// Nothing is written where the directory stands, so it may stay.
TEST_F(BootFloppy, DirectoryNamedConfigSysStaysWhenNoLinesGoThere) {
  // The refusal table has the same directory with a CONFIG-LINE given, and there the command must
  // stop. Here the lines go to AUTOEXEC.BAT only.
  mtools.make_directory(boot, "CONFIG.SYS");
  const std::string boot_before = read_bytes(boot);
  ChildResult o = add({}, {UNMUTE});
  ASSERT_EQ(o.status, 0) << o.err;
  expect_copy_made(boot_before);
  const auto names = mtools.root_names(out);
  // root_names shows a directory with a slash at its end, so this finds the directory and would
  // not accept a file of that name.
  EXPECT_NE(std::find(names.begin(), names.end(), "::/CONFIG.SYS/"), names.end());
}

TEST_F(BootFloppy, ReplacesAnExistingOut) {
  // The old OUT is not an image at all: its contents must not matter. expect_copy_made then also
  // shows that no backup of it is left in the directory.
  write_bytes(out, "an old copy");
  const std::string boot_before = read_bytes(boot);
  ChildResult o = add({QUIET});
  ASSERT_EQ(o.status, 0) << o.err;
  expect_copy_made(boot_before);
}

// As installed: the command in PREFIX/bin, the tools in
// PREFIX/share/tunevid-kit/dos; no --tools needed.
TEST_F(BootFloppy, FindsTheToolsWhereTheyAreInstalled) {
  // The prefix has a blank in its name, like the work directory, so the command has to quote its
  // own location as well.
  const fs::path prefix = dir / "a prefix";
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/tunevid-kit/dos");
  // copy_file keeps the permissions, so the copy can be run. The command is expected to find the
  // tools from where it lies itself, which is why it has to be copied and not called by its source
  // path.
  fs::copy_file(COMMAND, prefix / "bin/tunevid-floppy");
  fs::copy_file(HWPOKE_EXE, prefix / "share/tunevid-kit/dos/HWPOKE.EXE");
  fs::copy_file(QUIETCON_EXE, prefix / "share/tunevid-kit/dos/QUIETCON.EXE");
  const std::string boot_before = read_bytes(boot);
  // command() would run the one in the source tree, so this calls run_child directly and has to
  // set TMPDIR itself; otherwise the check that `tmp` is empty would say nothing.
  ChildResult o = run_child({(prefix / "bin/tunevid-floppy").string(), boot.string(), out.string(), POKE},
                            {.env = {{"TMPDIR", tmp.string()}}});
  ASSERT_EQ(o.status, 0) << o.err;
  expect_copy_made(boot_before);
  EXPECT_EQ(mtools.file(out, "CONFIG.SYS"), POKE + "\r\n");
}

// The build leaves the tools under lower-case names.
TEST_F(BootFloppy, TakesTheToolsFromABuildDirectory) {
  const std::string boot_before = read_bytes(boot);
  // The macro must be a string literal, because it is joined to "--tools=" at compile time. The
  // copy is still checked for the names in capitals, so the command has to rename the tools as it
  // puts them there.
  ChildResult o = command({"--tools=" BUILD_BIN_DIR, boot.string(), out.string()});
  ASSERT_EQ(o.status, 0) << o.err;
  expect_copy_made(boot_before);
}

// The user's own mtools files are never read: here both would stop mtools.
TEST_F(BootFloppy, UserMtoolsConfigurationHasNoSay) {
  // Both files lie in `dir`, outside `work` and `tmp`, so the listings in expect_copy_made don't
  // count them as leftovers.
  write_bytes(dir / "user-mtoolsrc", "this is no mtools setting\n");
  write_bytes(dir / ".mtoolsrc", "neither is this\n");
  const std::string boot_before = read_bytes(boot);
  // MTOOLSRC names one file and HOME leads to the other, the two places for a user's settings. A
  // run in which mtools read either of them would end with an error.
  ChildResult o = command({"--tools", tools.string(), boot.string(), out.string(), QUIET},
                          {{"MTOOLSRC", (dir / "user-mtoolsrc").string()}, {"HOME", dir.path().string()}});
  ASSERT_EQ(o.status, 0) << o.err;
  expect_copy_made(boot_before);
  EXPECT_EQ(mtools.file(out, "CONFIG.SYS"), QUIET + "\r\n");
}

TEST_F(BootFloppy, HelpShowsTheUsage) {
  // Help asked for goes to standard output with status 0. The same usage line after too few
  // arguments is a refusal, on standard error with status 1.
  for (const char* option : {"--help", "-h"}) {
    ChildResult o = command({option});
    EXPECT_EQ(o.status, 0) << option;
    EXPECT_EQ(
        o.out.rfind(
            "usage: tunevid-floppy [--tools DIR] [--autoexec LINE]... BOOT.IMG OUT.IMG [CONFIG-LINE ...]\n", 0),
        0u)
        << option << ": " << o.out;
    EXPECT_NE(o.out.find("--autoexec 'A:\\QUIETCON.EXE'"), std::string::npos) << option << ": " << o.out;
    EXPECT_EQ(o.err, "") << option;
  }
}

// A refusal: its set-up, the command line and what the message says.
struct Refusal {
  const char* name;
  // Runs after SetUp and before the image is read for comparison. Null where the fixture's own
  // files will do and the command line alone is what gets refused.
  std::function<void(BootFloppy&)> prepare;
  // A function and not a list, because the paths exist only once the fixture has been made, long
  // after the table was written; it is called after `prepare`.
  std::function<std::vector<std::string>(const BootFloppy&)> args;
  // A part of the message, not all of it; expect_refused checks its beginning and that it is a
  // single line.
  std::string message;
};

class Refused : public BootFloppy, public testing::WithParamInterface<Refusal> {
 public:
  // The usual command line with these CONFIG-LINEs and --autoexec lines.
  static std::function<std::vector<std::string>(const BootFloppy&)> lines(
      std::vector<std::string> lines, std::vector<std::string> autoexec = {}) {
    // Both lists are captured by value, since the returned function is kept in the table and
    // called long after the arguments of this one are gone.
    return [lines, autoexec](const BootFloppy& t) { return t.args(lines, autoexec); };
  }
  // A device node at PATH; skips the test where none can be made.
  static void make_node(const fs::path& path, mode_t type, unsigned major, unsigned minor) {
    // mknod fails on a path that exists, and the fixture has put an image at `boot`. GTEST_SKIP
    // leaves only this function, so the test body has to look at IsSkipped() afterwards.
    fs::remove(path);
    if (const char* why = no_root()) GTEST_SKIP() << why;
    if (mknod(path.c_str(), type | 0644, makedev(major, minor)) != 0)
      GTEST_SKIP() << "mknod " << path << ": " << std::strerror(errno);
  }
  // A FIFO needs no root, so failing to make one is a failure and no reason to skip. The ASSERT
  // leaves only this function; the test body checks HasFatalFailure() for it.
  static void make_fifo(const fs::path& path) {
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
  }
};
std::ostream& operator<<(std::ostream& out, const Refusal& c) { return out << c.name; }

// Takes stock of BOOT, OUT and the work directory after the set-up, runs the command and compares.
// A refusal thus has to leave alone what was there before, and not only avoid making new files.
TEST_P(Refused, OneLineStatusOneAndNothingWritten) {
  const Refusal& c = GetParam();
  if (c.prepare) c.prepare(*this);
  // A skip or a fatal failure inside `prepare` ended only that function. Without this return the
  // test would go on with a set-up that is half made.
  if (IsSkipped() || HasFatalFailure()) return;
  // Bytes are read only from regular files. Opening a FIFO to read it would block the test, and a
  // missing or special BOOT has no contents to compare.
  const bool boot_there = fs::is_regular_file(boot);
  const std::string boot_before = boot_there ? read_bytes(boot) : "";
  const auto work_before = listing(work);
  // symlink_status does not follow links, so a link replaced by a plain file is noticed. For an
  // OUT that is missing the type is "not found" before and must be so afterwards, which is how the
  // test knows that none was made.
  const fs::file_type out_type = fs::symlink_status(out).type();
  const bool out_there = fs::is_regular_file(out);
  const std::string out_before = out_there ? read_bytes(out) : "";

  ChildResult o = command(c.args(*this));
  expect_refused(o, {c.message});
  if (boot_there) {
    EXPECT_TRUE(read_bytes(boot) == boot_before) << "the given image changed";
  }
  EXPECT_EQ(fs::symlink_status(out).type(), out_type) << "OUT is another kind of file now";
  if (out_there) {
    EXPECT_TRUE(read_bytes(out) == out_before) << "an existing OUT changed";
  }
  // Covers files under other names too, such as a partial copy the command failed to remove.
  EXPECT_EQ(listing(work), work_before);
  EXPECT_EQ(listing(tmp), std::vector<std::string>{});
}

// An image that passes each check made on the boot sector: the size 2880 * 512 = 1474560, the
// sector size, the sector count and the signature. There are no allocation tables behind it, so
// the refusal has to come from mtools failing to read it.
std::string boot_sector_only() {
  std::string image(FLOPPY_BYTES, '\0');
  // Numbers in a boot sector have the lowest byte first: 0x00, 0x02 is 0x0200, or 512, and 2880
  // (0x0B40) becomes 0x40, 0x0B.
  image[11] = 0x00, image[12] = 0x02;                   // 512-byte sectors
  image[19] = char(2880 & 0xFF), image[20] = 2880 >> 8;  // 2880 of them
  image[21] = char(0xF0);                               // media byte
  image[510] = 0x55, image[511] = char(0xAA);
  return image;
}

// Shared by the cases in which the image is readable but has no system file: none made, a
// directory of that name, and the kit's own image.
const char* const NO_KERNEL = "boot disk.img: is not a DOS boot floppy (no KERNEL.SYS, IO.SYS or IBMBIO.COM on it)";

// Each case breaks one thing and leaves the rest as a working run has it, so that the expected
// message can't come from another check. Where a string holds "\x7F" followed by "ELF", the
// literal is split in two: a hexadecimal escape takes in as many hexadecimal digits as follow, and
// E is one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    testing::Values(
        Refusal{"zeros_are_no_fat_image",
                [](BootFloppy& t) { write_bytes(t.boot, std::string(FLOPPY_BYTES, '\0')); },
                Refused::lines({}), "boot disk.img: is not a FAT floppy image (no boot sector signature)"},
        Refusal{"fat_image_without_boot_sector_signature",
                [](BootFloppy& t) {
                  // The rest of the image stays a working FAT floppy, so the two missing signature
                  // bytes at its end of the first sector are the only reason to refuse it.
                  std::string image = read_bytes(t.boot);
                  image[510] = image[511] = 0;
                  write_bytes(t.boot, image);
                },
                Refused::lines({}), "boot disk.img: is not a FAT floppy image (no boot sector signature)"},
        Refusal{"erased_boot_sector_signature",
                [](BootFloppy& t) {
                  std::string image = read_bytes(t.boot);
                  image[510] = image[511] = char(0xFF);
                  write_bytes(t.boot, image);
                },
                Refused::lines({}), "boot disk.img: is not a FAT floppy image (no boot sector signature)"},
        Refusal{"text_file_is_no_fat_image",
                [](BootFloppy& t) { write_bytes(t.boot, "hello\n"); }, Refused::lines({}),
                "is not a FAT floppy image (6 bytes"},
        // A sector off the smallest and the largest floppy, and a size of no whole sectors.
        Refusal{"a_sector_under_160_kb",
                [](BootFloppy& t) {
                  // A real 160 KB floppy loses its last sector: 163840 - 512 = 163328. That is
                  // still a whole number of sectors, so the limit on the size has to catch it and
                  // not the check for whole sectors.
                  fs::remove(t.boot);
                  t.make_floppy(t.boot, "KERNEL.SYS", 160);
                  fs::resize_file(t.boot, 163840 - 512);
                },
                Refused::lines({}),
                "boot disk.img: is not a FAT floppy image (163328 bytes; a floppy holds 160 KB to 2880 KB in 512-byte "
                "sectors)"},
        Refusal{"a_sector_over_2880_kb",
                [](BootFloppy& t) {
                  // The same at the upper end: 2949120 + 512 = 2949632 bytes, again in whole
                  // sectors.
                  fs::remove(t.boot);
                  t.make_floppy(t.boot, "KERNEL.SYS", 2880);
                  fs::resize_file(t.boot, 2949120 + 512);
                },
                Refused::lines({}), "(2949632 bytes; a floppy holds 160 KB to 2880 KB"},
        Refusal{"no_whole_sectors", [](BootFloppy& t) { fs::resize_file(t.boot, FLOPPY_BYTES + 1); },
                Refused::lines({}), "(1474561 bytes; a floppy holds"},
        Refusal{"sectors_of_1024_bytes",
                [](BootFloppy& t) {
                  // 0x00, 0x04 is 0x0400, a sector size of 1024. The size of the file still fits a
                  // floppy, so only this field is at odds.
                  std::string image = read_bytes(t.boot);
                  image[11] = 0x00, image[12] = 0x04;
                  write_bytes(t.boot, image);
                },
                Refused::lines({}), "boot disk.img: is not a FAT floppy image (sectors are not 512 bytes)"},
        Refusal{"cut_short_image",
                [](BootFloppy& t) { fs::resize_file(t.boot, 737280); }, Refused::lines({}),
                "is not a FAT floppy image (its boot sector gives 2880 sectors for 737280 bytes)"},
        Refusal{"image_longer_than_its_boot_sector_says",
                [](BootFloppy& t) { fs::resize_file(t.boot, 2 * FLOPPY_BYTES); }, Refused::lines({}),
                "is not a FAT floppy image (its boot sector gives 2880 sectors for 2949120 bytes)"},
        Refusal{"boot_sector_without_a_file_system",
                [](BootFloppy& t) { write_bytes(t.boot, boot_sector_only()); },
                Refused::lines({}), "is not a FAT floppy image mtools can read"},
        Refusal{"no_kernel_file",
                [](BootFloppy& t) {
                  // The image of the fixture has a KERNEL.SYS, so it is replaced by one made
                  // without.
                  fs::remove(t.boot);
                  t.make_floppy(t.boot, "");
                },
                Refused::lines({QUIET}), NO_KERNEL},
        Refusal{"kernel_file_is_a_directory",
                [](BootFloppy& t) {
                  // A search for the name alone would find this directory; only a file may count
                  // as the system file.
                  fs::remove(t.boot);
                  t.make_floppy(t.boot, "");
                  t.mtools.make_directory(t.boot, "KERNEL.SYS");
                },
                Refused::lines({}), NO_KERNEL},
        // The kit's own image holds the tools but no DOS.
        Refusal{"kit_image_is_no_boot_floppy",
                [](BootFloppy& t) {
                  // The macro is an empty string when the build made no image. The skip leaves
                  // only this lambda, and the test body returns on it.
                  if (std::string(FLOPPY_IMAGE).empty()) GTEST_SKIP() << "this build has no floppy image";
                  // overwrite_existing is needed because the fixture's image already lies there,
                  // and copy_file would otherwise report an error.
                  fs::copy_file(FLOPPY_IMAGE, t.boot, fs::copy_options::overwrite_existing);
                },
                Refused::lines({QUIET}), NO_KERNEL},
        Refusal{"hwpoke_is_a_directory_on_boot",
                [](BootFloppy& t) { t.mtools.make_directory(t.boot, "HWPOKE.EXE"); }, Refused::lines({}),
                "boot disk.img: HWPOKE.EXE on it is a directory, where the file HWPOKE.EXE goes"},
        Refusal{"quietcon_is_a_directory_on_boot",
                [](BootFloppy& t) { t.mtools.make_directory(t.boot, "QUIETCON.EXE"); }, Refused::lines({}),
                "boot disk.img: QUIETCON.EXE on it is a directory"},
        Refusal{"config_sys_is_a_directory_on_boot",
                [](BootFloppy& t) { t.mtools.make_directory(t.boot, "CONFIG.SYS"); }, Refused::lines({QUIET}),
                "boot disk.img: CONFIG.SYS on it is a directory"},
        Refusal{"autoexec_bat_is_a_directory_on_boot",
                [](BootFloppy& t) { t.mtools.make_directory(t.boot, "AUTOEXEC.BAT"); },
                Refused::lines({}, {UNMUTE}), "boot disk.img: AUTOEXEC.BAT on it is a directory"},
        Refusal{"no_boot_image", [](BootFloppy& t) { fs::remove(t.boot); },
                Refused::lines({}), "boot disk.img: no such file"},
        Refusal{"boot_is_a_directory",
                [](BootFloppy& t) {
                  // The file has to go before a directory can take its name. The test body then
                  // finds no regular file at BOOT and compares only the listings.
                  fs::remove(t.boot);
                  fs::create_directory(t.boot);
                },
                Refused::lines({}), "boot disk.img: is a directory, not a floppy image file"},
        Refusal{"boot_is_a_fifo", [](BootFloppy& t) { Refused::make_fifo(t.boot); }, Refused::lines({}),
                "boot disk.img: is a FIFO, not a floppy image file"},
        // Device nodes are made, never opened: the command goes by their kind.
        Refusal{"boot_is_a_character_device", [](BootFloppy& t) { Refused::make_node(t.boot, S_IFCHR, 1, 3); },
                Refused::lines({}), "boot disk.img: is a character device, not a floppy image file"},
        Refusal{"boot_is_a_block_device", [](BootFloppy& t) { Refused::make_node(t.boot, S_IFBLK, 7, 0); },
                Refused::lines({}), "boot disk.img: is a block device, not a floppy image file"},
        Refusal{"tool_missing", [](BootFloppy& t) { fs::remove(t.tools / "QUIETCON.EXE"); },
                Refused::lines({QUIET}), "QUIETCON.EXE: no such file"},
        Refusal{"tool_is_a_linux_program",
                [](BootFloppy& t) { write_bytes(t.tools / "QUIETCON.EXE", "\x7F" "ELF\x02\x01\x01"); },
                Refused::lines({}), "QUIETCON.EXE: is not a DOS program"},
        Refusal{"tool_is_no_dos_program",
                [](BootFloppy& t) { write_bytes(t.tools / "HWPOKE.EXE", "#!/bin/sh\n"); },
                Refused::lines({}), "HWPOKE.EXE: is not a DOS program"},
        Refusal{"tools_directory_missing", nullptr,
                [](const BootFloppy& t) {
                  // The second argument is the tools directory, as args() builds the list, and
                  // becomes a path that does not exist. The message names HWPOKE.EXE, the tool
                  // looked for first.
                  auto args = Refused::lines({})(t);
                  args[1] += "/nowhere";
                  return args;
                },
                "HWPOKE.EXE: no such file"},
        Refusal{"line_with_a_tab", nullptr, Refused::lines({QUIET, "DEVICE=A:\\HWPOKE.EXE\tLPT1 FF"}),
                "CONFIG-LINE 2 holds a character DOS would not read"},
        Refusal{"line_with_a_line_break", nullptr, Refused::lines({QUIET, "FILES=30\r\nBUFFERS=20"}),
                "CONFIG-LINE 2 holds a character DOS would not read"},
        Refusal{"line_with_a_newline", nullptr, Refused::lines({"FILES=30\nBUFFERS=20"}),
                "CONFIG-LINE 1 holds a character DOS would not read"},
        Refusal{"line_with_an_escape", nullptr, Refused::lines({"REM \x1B[2J"}),
                "CONFIG-LINE 1 holds a character DOS would not read"},
        Refusal{"line_with_a_delete", nullptr, Refused::lines({"REM \x7F"}),
                "CONFIG-LINE 1 holds a character DOS would not read"},
        Refusal{"line_with_non_ascii", nullptr, Refused::lines({"REM caf\xC3\xA9"}),
                "CONFIG-LINE 1 holds a character DOS would not read"},
        Refusal{"empty_line", nullptr, Refused::lines({QUIET, POKE, ""}), "CONFIG-LINE 3 is empty"},
        Refusal{"line_too_long", nullptr, Refused::lines({LONGEST + "x"}),
                "CONFIG-LINE 1 has 128 characters; DOS reads at most 127"},
        Refusal{"autoexec_line_with_a_newline", nullptr, Refused::lines({}, {UNMUTE, "CLS\nVER"}),
                "--autoexec line 2 holds a character DOS would not read"},
        Refusal{"autoexec_line_empty", nullptr, Refused::lines({}, {""}), "--autoexec line 1 is empty"},
        Refusal{"autoexec_line_too_long", nullptr, Refused::lines({}, {LONGEST + "x"}),
                "--autoexec line 1 has 128 characters; DOS reads at most 127"},
        Refusal{"tools_as_the_last_argument", nullptr,
                [](const BootFloppy&) { return std::vector<std::string>{"--tools"}; },
                "--tools needs a directory"},
        Refusal{"autoexec_as_the_last_argument", nullptr,
                [](const BootFloppy&) { return std::vector<std::string>{"--autoexec"}; },
                "--autoexec needs a line"},
        Refusal{"bad_line_leaves_an_existing_out_alone",
                [](BootFloppy& t) { write_bytes(t.out, "an old copy"); },
                Refused::lines({"\t"}), "CONFIG-LINE 1 holds a character"},
        Refusal{"out_is_boot", nullptr,
                [](const BootFloppy& t) {
                  return std::vector<std::string>{"--tools", t.tools.string(), t.boot.string(), t.boot.string()};
                },
                "is BOOT.IMG itself"},
        Refusal{"out_is_boot_by_another_path", nullptr,
                [](const BootFloppy& t) {
                  // Goes up out of the work directory and into it again, so the text differs while
                  // the file is the same. A comparison of the two strings would miss it and the
                  // command would write over BOOT.
                  return std::vector<std::string>{"--tools", t.tools.string(), t.boot.string(),
                                                  (t.work / ".." / t.work.filename() / "." / t.boot.filename()).string()};
                },
                "is BOOT.IMG itself"},
        Refusal{"out_is_a_link_to_boot",
                [](BootFloppy& t) {
                  // Two directory entries for one file. No resolving of paths shows that they are
                  // the same; that takes a look at the file behind them.
                  fs::create_hard_link(t.boot, t.out);
                },
                Refused::lines({QUIET}), "is BOOT.IMG itself"},
        Refusal{"out_is_a_symbolic_link_to_boot",
                [](BootFloppy& t) { fs::create_symlink(t.boot.filename(), t.out); }, Refused::lines({}),
                "is BOOT.IMG itself"},
        Refusal{"out_is_a_directory",
                [](BootFloppy& t) { fs::create_directory(t.out); }, Refused::lines({}),
                "with kit.img: is a directory; OUT.IMG is a file or a block device"},
        // Opened, a FIFO would block the command and a device take the image.
        Refusal{"out_is_a_fifo", [](BootFloppy& t) { Refused::make_fifo(t.out); }, Refused::lines({QUIET}),
                "with kit.img: is a FIFO; OUT.IMG is a file or a block device"},
        Refusal{"out_is_a_character_device", [](BootFloppy& t) { Refused::make_node(t.out, S_IFCHR, 1, 3); },
                Refused::lines({QUIET}), "with kit.img: is a character device; OUT.IMG is a file or a block device"},
        Refusal{"out_is_a_link_to_a_fifo",
                [](BootFloppy& t) {
                  // The link's target is relative and counts from the directory the link lies in,
                  // so it finds the FIFO in `work`. The command has to judge what the link leads
                  // to, while the test checks that the link itself is still there.
                  Refused::make_fifo(t.work / "fifo");
                  fs::create_symlink("fifo", t.out);
                },
                Refused::lines({}), "with kit.img: is a FIFO"},
        Refusal{"out_directory_missing", nullptr,
                [](const BootFloppy& t) {
                  // BOOT and the tools are in order here, so the missing parent directory of OUT
                  // is all there is to refuse.
                  return std::vector<std::string>{"--tools", t.tools.string(), t.boot.string(),
                                                  (t.work / "nowhere" / "out.img").string()};
                },
                "nowhere: no such directory"},
        Refusal{"no_room_for_the_tools",
                [](BootFloppy& t) {
                  // A 1440 KB floppy as mkfs.fat lays it out has 2880 - 1 - 18 - 14 = 2847 data
                  // sectors after the boot sector, the two tables and the root directory, or
                  // 1457664 bytes. This file takes 2845 of them and KERNEL.SYS one, which leaves a
                  // single sector of 512 bytes for the tools.
                  t.mtools.put(t.boot, std::string(1457664 - 1024, 'x'), "BIG.DAT");
                },
                Refused::lines({QUIET}), "cannot write HWPOKE.EXE to"},
        // The batch file the SHELL line names must be one file on this floppy.
        Refusal{"shell_lines_naming_two_batch_files",
                [](BootFloppy& t) {
                  // Menu entries 1 and 2 start different batch files, and which one runs is chosen
                  // only at boot time, so the lines can't be put where both would run them.
                  t.mtools.put(t.boot, "1?SHELL=COMMAND.COM /P=\\ONE.BAT\r\n2?SHELL=COMMAND.COM /P=\\TWO.BAT\r\n",
                               "FDCONFIG.SYS");
                },
                Refused::lines({}, {UNMUTE}),
                "boot disk.img: the SHELL lines of its FDCONFIG.SYS name more than one batch file (\\ONE.BAT, "
                "\\TWO.BAT); the --autoexec lines would go into one of them only"},
        Refusal{"shell_line_and_a_shell_line_without_a_batch_file",
                [](BootFloppy& t) {
                  // /P without a name stands for AUTOEXEC.BAT, so these two lines name different
                  // files as well. The message lists them in the order of their names, not in that
                  // of the lines.
                  t.mtools.put(t.boot, "SHELL=COMMAND.COM /P=FDAUTO.BAT\r\nSHELL=COMMAND.COM /P\r\n", "FDCONFIG.SYS");
                },
                Refused::lines({}, {UNMUTE}), "name more than one batch file (AUTOEXEC.BAT, FDAUTO.BAT)"},
        Refusal{"batch_file_on_another_drive",
                [](BootFloppy& t) { t.mtools.put(t.boot, "SHELL=A:\\COMMAND.COM /P=C:\\FDAUTO.BAT\r\n", "FDCONFIG.SYS"); },
                Refused::lines({QUIET}, {UNMUTE}),
                "boot disk.img: the SHELL line of its FDCONFIG.SYS names the batch file C:\\FDAUTO.BAT, which is not "
                "on this floppy (drive A:)"},
        Refusal{"batch_file_name_too_long",
                [](BootFloppy& t) { t.mtools.put(t.boot, "SHELL=COMMAND.COM /P=\\AUTOEXECUTE.BAT\r\n", "CONFIG.SYS"); },
                Refused::lines({}, {UNMUTE}),
                "the SHELL line of its CONFIG.SYS names the batch file \\AUTOEXECUTE.BAT, which is no DOS file name"},
        Refusal{"batch_file_extension_too_long",
                [](BootFloppy& t) { t.mtools.put(t.boot, "SHELL=COMMAND.COM /P=FDAUTO.BATCH\r\n", "FDCONFIG.SYS"); },
                Refused::lines({}, {UNMUTE}), "names the batch file FDAUTO.BATCH, which is no DOS file name"},
        Refusal{"batch_file_name_with_a_wildcard",
                [](BootFloppy& t) { t.mtools.put(t.boot, "SHELL=COMMAND.COM /P=FD*.BAT\r\n", "FDCONFIG.SYS"); },
                Refused::lines({}, {UNMUTE}), "names the batch file FD*.BAT, which is no DOS file name"},
        Refusal{"batch_file_in_a_directory_not_there",
                [](BootFloppy& t) { t.mtools.put(t.boot, "SHELL=COMMAND.COM /P=\\FREEDOS\\FDAUTO.BAT\r\n", "FDCONFIG.SYS"); },
                Refused::lines({}, {UNMUTE}),
                "names the batch file \\FREEDOS\\FDAUTO.BAT, but FREEDOS is no directory on it"},
        Refusal{"batch_file_is_a_directory",
                [](BootFloppy& t) {
                  // The SHELL line leads to FDAUTO.BAT, so the directory check has to be made on
                  // that name and not just on AUTOEXEC.BAT.
                  t.mtools.put(t.boot, SHELL_LINE, "FDCONFIG.SYS");
                  t.mtools.make_directory(t.boot, "FDAUTO.BAT");
                },
                Refused::lines({}, {UNMUTE}),
                "boot disk.img: FDAUTO.BAT on it is a directory, where the file FDAUTO.BAT goes"},
        Refusal{"too_few_arguments", nullptr,
                [](const BootFloppy& t) {
                  // BOOT alone, without OUT.
                  return std::vector<std::string>{t.boot.string()};
                },
                "usage: tunevid-floppy [--tools DIR] [--autoexec LINE]... BOOT.IMG OUT.IMG [CONFIG-LINE ...]"},
        Refusal{"unknown_option", nullptr,
                [](const BootFloppy& t) {
                  auto args = Refused::lines({})(t);
                  // Goes in front of everything else, where options are read. After BOOT and OUT
                  // it would be a CONFIG-LINE and taken as text.
                  args.insert(args.begin(), "--quiet");
                  return args;
                },
                "unknown option --quiet"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- a disk that fills up: a tmpfs of its own, filled to the page ---

// Where a copy of the boot image is to leave off in the disk's room.
enum class Room { None, OnePage, HalfTheCopy, JustTheCopy };

// One run against a file system with a set amount of room left. Which step of the command fails
// follows from three fields: what the disk holds, how much is free, and which lines are to be
// written.
struct FullDiskCase {
  const char* name;
  // Changes the boot image, which is not on the full disk. Null where the fixture's image will do.
  std::function<void(BootFloppy&)> prepare;
  bool temporary_files;  // the full disk holds TMPDIR, not OUT
  Room room;
  std::vector<std::string> lines;
  std::vector<std::string> message;  // each part in the one line
  // Last and with a default, so that cases without --autoexec lines can leave it out.
  std::vector<std::string> autoexec = {};
};
std::ostream& operator<<(std::ostream& out, const FullDiskCase& c) { return out << c.name; }

class FullDisk : public BootFloppy, public testing::WithParamInterface<FullDiskCase> {
 public:
  // The skip in the base's SetUp returns only from there, so it is asked about before the second
  // condition is looked at.
  void SetUp() override {
    BootFloppy::SetUp();
    if (IsSkipped()) return;
    if (const char* why = no_root()) GTEST_SKIP() << why;
  }
  // A KERNEL.SYS up to the first page boundary of the data area: mkfs.fat
  // wrote no data past it, so the copy has a hole where the tools go.
  static void kernel_to_a_page_boundary(BootFloppy& t) {
    const std::string image = read_bytes(t.boot);
    // Reads two bytes as a number, lowest byte first. The casts matter: a plain char may be
    // signed, and a byte of 0x80 or more would otherwise turn negative and spoil the sum.
    auto word = [&](size_t at) { return size_t(uint8_t(image[at]) | uint8_t(image[at + 1]) << 8); };
    // Reserved sectors, then the tables (their number times their length), then 32 bytes for each
    // root directory entry. For a 1440 KB floppy that is (1 + 2 * 9) * 512 + 224 * 32 = 16896.
    const size_t data = (word(14) + uint8_t(image[16]) * word(22)) * 512 + word(17) * 32;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Rounds the start of the data up to a page and takes the distance: with pages of 4096 bytes,
    // 16896 goes up to 20480 and the file gets 3584 bytes, or 7 sectors. The next file then begins
    // on a page that the sparse copy has not yet taken from the disk.
    t.mtools.put(t.boot, std::string((data + page - 1) / page * page - data, 'k'), "KERNEL.SYS");
  }
};

// Fills a small file system until exactly the wanted room is left, runs the command against it and
// checks that the failure leaves neither a partial OUT nor a temporary file.
TEST_P(FullDisk, NothingLeftButTheMessage) {
  const FullDiskCase& c = GetParam();
  const fs::path disk = dir / "small disk";
  // Small enough to fill quickly and large enough for the copy. It is mounted beside `work`, so
  // the boot image lies on another file system and its room is not touched.
  Mount mounted(disk, {"-t", "tmpfs", "-o", "size=4m", "tmpfs"});
  if (!mounted.failure().empty()) GTEST_SKIP() << "cannot mount a tmpfs: " << mounted.failure();
  if (c.prepare) c.prepare(*this);
  const std::string boot_before = read_bytes(boot);

  // The room a copy of the boot image takes there, made as the command
  // makes it (sparse, as the boot image is).
  auto room = [&] { return fs::space(disk).available; };
  // The room a sparse copy takes is less than its size and depends on the image, so it is measured
  // with a trial copy and not computed. The trial is removed again before the disk is filled.
  const uintmax_t empty = room();
  ChildResult trial = run_child({"cp", boot.string(), (disk / "trial").string()});
  ASSERT_EQ(trial.status, 0) << trial.err;
  const uintmax_t copy = empty - room(), page = uintmax_t(sysconf(_SC_PAGESIZE));
  fs::remove(disk / "trial");
  // tmpfs hands out whole pages, so half the copy is rounded down to one: with a copy of 5 pages
  // of 4096 bytes, 10240 becomes 8192. Without that the room left could not match exactly.
  const uintmax_t left = c.room == Room::None          ? 0
                         : c.room == Room::OnePage     ? page
                         : c.room == Room::HalfTheCopy ? copy / 2 / page * page
                                                       : copy;
  // The zeros are written out, so the filler takes up real pages. The check after it makes sure
  // that the disk is as full as the case asks before anything is concluded from the run.
  write_bytes(disk / "filler", std::string(room() - left, '\0'));
  ASSERT_EQ(room(), left);

  if (c.temporary_files)
    tmp = disk;
  else
    out = disk / "with kit.img";
  // add() reads `out` and `tmp` when it is called, so the assignment just above is enough to send
  // one of them to the full disk.
  ChildResult o = add(c.lines, c.autoexec);
  expect_refused(o, c.message);
  EXPECT_TRUE(read_bytes(boot) == boot_before) << "the given image changed";
  // By symlink_status, so that even a link leading nowhere would count as something left at OUT.
  EXPECT_FALSE(fs::exists(fs::symlink_status(out))) << "OUT is there";
  EXPECT_EQ(listing(disk), std::vector<std::string>{"filler"});
  EXPECT_EQ(listing(work), std::vector<std::string>{boot.filename().string()});
  // Spelled out, because `tmp` may by now be the full disk itself, whose listing was checked
  // above.
  EXPECT_EQ(listing(dir / "tmp"), std::vector<std::string>{});
}

// The third value says which side is on the full disk: false for OUT, true for the temporary
// files. With JustTheCopy the copying itself succeeds and the first write that needs a new page
// fails, so those cases test the steps after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullDisk,
    testing::Values(
        FullDiskCase{"copy_does_not_fit", nullptr, false, Room::HalfTheCopy, {},
                     {"with kit.img: cannot write the copy: No space left on device"}},
        FullDiskCase{"no_room_for_the_tools", FullDisk::kernel_to_a_page_boundary, false, Room::JustTheCopy, {},
                     {"cannot write HWPOKE.EXE to ", "with kit.img: ", "No space left on device"}},
        // mcopy tells of the full disk and exits 0 here, with CONFIG.SYS
        // not written: the read-back finds it.
        FullDiskCase{"no_room_for_config_sys",
                     [](BootFloppy& t) { t.mtools.put(t.boot, "FILES=30\r\n", "CONFIG.SYS"); }, false,
                     Room::JustTheCopy, {QUIET},
                     {"cannot write CONFIG.SYS to ", "with kit.img: it does not read back as written",
                      "No space left on device"}},
        FullDiskCase{"no_room_for_autoexec_bat",
                     [](BootFloppy& t) { t.mtools.put(t.boot, "@ECHO OFF\r\n", "AUTOEXEC.BAT"); }, false,
                     Room::JustTheCopy, {},
                     {"cannot write AUTOEXEC.BAT to ", "with kit.img: it does not read back as written",
                      "No space left on device"}, {UNMUTE}},
        FullDiskCase{"no_room_for_temporary_files", nullptr, true, Room::None, {QUIET},
                     {"small disk: cannot write temporary files there"}},
        // The old CONFIG.SYS read into a temporary file comes out short.
        FullDiskCase{"no_room_for_the_new_config_sys",
                     [](BootFloppy& t) { t.mtools.put(t.boot, "FILES=30\r\n", "CONFIG.SYS"); }, true, Room::OnePage,
                     {QUIET}, {"small disk: cannot write the new CONFIG.SYS there"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- block devices: loop devices over files of the tests' own ---

class BlockDevice : public BootFloppy {
 public:
  // Same order as for the full disk: the base's skip first, then the question of root, since
  // attaching a loop device needs it.
  void SetUp() override {
    BootFloppy::SetUp();
    if (IsSkipped()) return;
    if (const char* why = no_root()) GTEST_SKIP() << why;
  }
  // Lies in `dir` and not in `work`, so that the listing of `work` shows only the boot image after
  // a run.
  const fs::path floppy = dir / "floppy";  // behind the loop device
};

// A device can't be replaced by a finished file as an ordinary OUT can, so the image has to be
// written into it. The test checks the result in the file behind the device.
TEST_F(BlockDevice, WrittenInPlaceAndReadBack) {
  // Every byte gets a value the boot image does not have in whole sectors, so that a sector the
  // command never wrote can be told from one it did.
  write_bytes(floppy, std::string(FLOPPY_BYTES, '\xF6'));
  LoopDevice loop(floppy, false);
  if (!loop.failure().empty()) GTEST_SKIP() << "cannot attach a loop device: " << loop.failure();
  const std::string boot_before = read_bytes(boot);
  // From here on OUT is the device, and expect_copy_made no longer fits: it expects OUT inside
  // `work`. Its checks are made one by one below.
  out = loop.path();
  ChildResult o = add({QUIET}, {UNMUTE});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, config_said("CONFIG.SYS") + autoexec_said("AUTOEXEC.BAT"));
  EXPECT_TRUE(fs::is_block_file(out));
  EXPECT_TRUE(read_bytes(boot) == boot_before) << "the given image changed";
  const std::string written = read_bytes(floppy);
  EXPECT_EQ(written.size(), FLOPPY_BYTES);
  EXPECT_TRUE(written.compare(0, 512, boot_before, 0, 512) == 0) << "not the boot image's boot sector";
  // Finds 512 such bytes in a row at any position. Sectors that are empty in the image must have
  // been written as well, or data from the floppy's earlier use would stay on it.
  EXPECT_EQ(written.find(std::string(512, '\xF6')), std::string::npos) << "a sector was left as it was";
  // mtools reads the file behind the device as an ordinary image, so these checks need no access
  // to the device.
  EXPECT_EQ(mtools.file(floppy, "KERNEL.SYS"), KERNEL);
  EXPECT_EQ(mtools.file(floppy, "HWPOKE.EXE"), read_bytes(HWPOKE_EXE));
  EXPECT_EQ(mtools.file(floppy, "QUIETCON.EXE"), read_bytes(QUIETCON_EXE));
  EXPECT_EQ(mtools.file(floppy, "CONFIG.SYS"), QUIET + "\r\n");
  EXPECT_EQ(mtools.file(floppy, "AUTOEXEC.BAT"), UNMUTE + "\r\n");
  EXPECT_EQ(listing(work), std::vector<std::string>{boot.filename().string()});
  EXPECT_EQ(listing(tmp), std::vector<std::string>{});
}

struct DeviceRefusal {
  const char* name;
  // With 0 the loop device is attached to the boot image, which makes the device and BOOT.IMG the
  // same data under two names.
  size_t bytes;  // of the file behind the device; 0: the boot image is
  bool read_only;
  bool mounted;  // an ext2 file system on it, mounted
  std::string message;
};
std::ostream& operator<<(std::ostream& out, const DeviceRefusal& c) { return out << c.name; }

class BlockDeviceRefused : public BlockDevice, public testing::WithParamInterface<DeviceRefusal> {};

// The device may be of the wrong size, read-only, in use or BOOT itself. In each case the bytes
// behind it are compared before and after, since a device written halfway could not be restored by
// deleting a file.
TEST_P(BlockDeviceRefused, OneLineAndTheDeviceAsItWas) {
  const DeviceRefusal& c = GetParam();
  const fs::path behind = c.bytes ? floppy : boot;
  if (c.bytes) write_bytes(floppy, std::string(c.bytes, '\xF6'));
  if (c.mounted) {
    // Has to run before the loop device is attached. -F lets it format a plain file without
    // asking, and the file must have been written just above, so a mounted case needs a size other
    // than 0.
    ChildResult o = run_child({tool(MKFS_EXT2_PATH), "-q", "-F", floppy.string()}, {.timeout = 60s});
    ASSERT_EQ(o.status, 0) << o.err;
  }
  LoopDevice loop(behind, c.read_only);
  if (!loop.failure().empty()) GTEST_SKIP() << "cannot attach a loop device: " << loop.failure();
  // Declared after `loop`, so it is destroyed first: the file system is unmounted before its
  // device is detached. It is optional because only one kind of case mounts anything.
  std::optional<Mount> mounted;
  if (c.mounted) {
    mounted.emplace(dir / "mounted", std::vector<std::string>{"-t", "ext2", loop.path().string()});
    if (!mounted->failure().empty()) GTEST_SKIP() << "cannot mount ext2: " << mounted->failure();
  }
  // The kernel writes the superblock of a mounted ext2 when it likes; the
  // first 1024 bytes are outside ext2 and stay as they are.
  const size_t kept = c.mounted ? 1024 : std::string::npos;
  // With npos substr takes everything, so devices that are not mounted are compared whole and a
  // mounted one by its first 1024 bytes. Those include the boot sector, which any copy of the
  // image would overwrite.
  const std::string behind_before = read_bytes(behind).substr(0, kept);
  out = loop.path();
  ChildResult o = add({QUIET});
  // The message has to begin its reason with the device's path, which is known only now, so it is
  // joined here and not in the table.
  expect_refused(o, {loop.path().string() + ": " + c.message});
  EXPECT_TRUE(read_bytes(behind).substr(0, kept) == behind_before) << "the device was written";
  EXPECT_TRUE(fs::is_block_file(out));
  EXPECT_EQ(listing(tmp), std::vector<std::string>{});
}

// The two sizes are 2949120 and 737280 bytes against an image of 1474560, so a larger device is
// refused like a smaller one. The read-only and the mounted device have exactly the right size,
// which leaves their state as the only reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockDeviceRefused,
    testing::Values(
        DeviceRefusal{"larger_than_the_image", 2 * FLOPPY_BYTES, false, false,
                      "is a block device of another size than the 1474560 bytes of"},
        DeviceRefusal{"smaller_than_the_image", FLOPPY_BYTES / 2, false, false,
                      "is a block device of another size than the 1474560 bytes of"},
        DeviceRefusal{"read_only", FLOPPY_BYTES, true, false, "is read-only"},
        DeviceRefusal{"on_the_boot_image", 0, false, false, "is a loop device on BOOT.IMG itself"},
        DeviceRefusal{"mounted", FLOPPY_BYTES, false, true, "is mounted; unmount it first"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace floppy
