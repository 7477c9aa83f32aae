// The boot-floppy command on FAT12 images made by mkfs.fat: the tools land
// on the copy, CONFIG.SYS gets the new lines first, the given image never
// changes, and every refusal is one line, status 1 and no file written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "mtools.h"

namespace floppy {
namespace {

namespace fs = std::filesystem;

const fs::path COMMAND = fs::path(FLOPPY_SOURCE_DIR) / "tunevid-floppy";
const std::string KERNEL = "the boot image's own system file";
const std::string QUIET = "DEVICE=A:\\QUIETCON.EXE", POKE = "DEVICE=A:\\HWPOKE.EXE LPT1 FF";

std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(fs::relative(e.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

// Public members, for the refusal table's set-ups.
class BootFloppy : public testing::Test {
 public:
  void SetUp() override {
    if (tool(MKFS_FAT_PATH).empty()) GTEST_SKIP() << "mkfs.fat (Debian package dosfstools) is not installed";
    if (tool(MCOPY_PATH).empty()) GTEST_SKIP() << "mcopy (Debian package mtools) is not installed";
    fs::create_directories(tools);
    fs::create_directories(work);
    fs::create_directories(tmp);
    fs::copy_file(HWPOKE_EXE, tools / "HWPOKE.EXE");
    fs::copy_file(QUIETCON_EXE, tools / "QUIETCON.EXE");
    make_floppy(boot);
  }

  // An empty 1.44 MB FAT12 floppy with one file of its own.
  void make_floppy(const fs::path& image) {
    ChildResult o = run_child({tool(MKFS_FAT_PATH), "-C", "-i", "1234ABCD", image.string(), "1440"});
    ASSERT_EQ(o.status, 0) << o.err;
    mtools.put(image, KERNEL, "KERNEL.SYS");
  }

  // The command, with mtools on PATH and its temporary files in `tmp`.
  ChildResult command(std::vector<std::string> args, test_support::EnvironmentChanges env = {}) {
    args.insert(args.begin(), COMMAND.string());
    env.emplace("TMPDIR", tmp.string());
    return run_child(args, {.env = env});
  }
  ChildResult add(const std::vector<std::string>& lines) {
    std::vector<std::string> args = {"--tools", tools.string(), boot.string(), out.string()};
    args.insert(args.end(), lines.begin(), lines.end());
    return command(args);
  }

  // What a run that worked leaves: the tools and the system file on the
  // copy, the given image as it was, nothing else in the directories.
  void expect_copy_made(const std::string& boot_before) {
    EXPECT_TRUE(read_bytes(boot) == boot_before) << "the given image changed";
    EXPECT_EQ(mtools.file(out, "HWPOKE.EXE"), read_bytes(HWPOKE_EXE));
    EXPECT_EQ(mtools.file(out, "QUIETCON.EXE"), read_bytes(QUIETCON_EXE));
    EXPECT_EQ(mtools.file(out, "KERNEL.SYS"), KERNEL);
    EXPECT_EQ(listing(work), (std::vector<std::string>{boot.filename().string(), out.filename().string()}));
    EXPECT_EQ(listing(tmp), std::vector<std::string>{});
  }

  TempDir dir;
  Mtools mtools;
  const fs::path tools = dir / "tools";
  const fs::path work = dir / "my floppies";  // a blank in every path
  const fs::path tmp = dir / "tmp";
  const fs::path boot = work / "boot disk.img";
  const fs::path out = work / "with kit.img";
};

struct ConfigCase {
  const char* name;
  std::optional<std::string> before;  // CONFIG.SYS on the given image
  std::vector<std::string> lines;
  std::optional<std::string> after;   // CONFIG.SYS on the copy
};
std::ostream& operator<<(std::ostream& out, const ConfigCase& c) { return out << c.name; }

class ConfigSys : public BootFloppy, public testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigSys, NewLinesFirstThenTheOldOnes) {
  const ConfigCase& c = GetParam();
  if (c.before) mtools.put(boot, *c.before, "CONFIG.SYS");
  const std::string boot_before = read_bytes(boot);
  ChildResult o = add(c.lines);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(mtools.file(out, "CONFIG.SYS"), c.after);
  expect_copy_made(boot_before);
}

const std::string LONGEST = "REM " + std::string(123, 'x');  // 127 characters

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigSys,
    testing::Values(
        ConfigCase{"made_when_there_is_none", std::nullopt, {QUIET, POKE}, QUIET + "\r\n" + POKE + "\r\n"},
        ConfigCase{"before_the_old_lines", "FILES=30\r\nBUFFERS=20\r\n", {QUIET, POKE},
                   QUIET + "\r\n" + POKE + "\r\nFILES=30\r\nBUFFERS=20\r\n"},
        // The old text stays byte for byte, an end-of-file mark included.
        ConfigCase{"old_text_kept_as_it_is", "FILES=30\r\nLASTDRIVE=Z\x1A", {POKE},
                   POKE + "\r\nFILES=30\r\nLASTDRIVE=Z\x1A"},
        ConfigCase{"old_last_line_without_line_end", "FILES=30", {QUIET}, QUIET + "\r\nFILES=30"},
        ConfigCase{"no_lines_leave_it_alone", "FILES=30\r\n", {}, "FILES=30\r\n"},
        ConfigCase{"no_lines_and_none_there_make_none", std::nullopt, {}, std::nullopt},
        ConfigCase{"longest_line_dos_reads", std::nullopt, {LONGEST}, LONGEST + "\r\n"},
        // Taken as text: no shell expansion, no globbing.
        ConfigCase{"shell_characters_are_text", std::nullopt, {"REM $(id) `id` $HOME * ? ' \" \\ ;"},
                   "REM $(id) `id` $HOME * ? ' \" \\ ;\r\n"},
        ConfigCase{"option_like_line", std::nullopt, {"--tools"}, "--tools\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootFloppy, ToolsReplaceCopiesAlreadyOnTheImage) {
  mtools.put(boot, "an older hwpoke", "HWPOKE.EXE");
  const std::string boot_before = read_bytes(boot);
  ChildResult o = add({});
  ASSERT_EQ(o.status, 0) << o.err;
  expect_copy_made(boot_before);
  const auto names = mtools.root_names(out);
  EXPECT_EQ(std::count(names.begin(), names.end(), "::/HWPOKE.EXE"), 1);
}

TEST_F(BootFloppy, ConfigSysKeepsItsAttributes) {
  mtools.put(boot, "FILES=30\r\n", "CONFIG.SYS");
  ASSERT_EQ(mtools.attributes(boot, "+r", "CONFIG.SYS").status, 0);
  ASSERT_EQ(mtools.attributes(boot, "+h", "CONFIG.SYS").status, 0);
  ChildResult o = add({QUIET});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(mtools.file(out, "CONFIG.SYS"), QUIET + "\r\nFILES=30\r\n");
  const std::string flags = mtools.attributes(out, "", "CONFIG.SYS").out;
  const std::string shown = flags.substr(0, flags.find("::/"));
  EXPECT_NE(shown.find('R'), std::string::npos) << flags;
  EXPECT_NE(shown.find('H'), std::string::npos) << flags;
  EXPECT_EQ(shown.find('S'), std::string::npos) << flags;
}

TEST_F(BootFloppy, ReplacesAnExistingOut) {
  write_bytes(out, "an old copy");
  const std::string boot_before = read_bytes(boot);
  ChildResult o = add({QUIET});
  ASSERT_EQ(o.status, 0) << o.err;
  expect_copy_made(boot_before);
}

// As installed: the command in PREFIX/bin, the tools in
// PREFIX/share/tunevid-kit/dos; no --tools needed.
TEST_F(BootFloppy, FindsTheToolsWhereTheyAreInstalled) {
  const fs::path prefix = dir / "a prefix";
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/tunevid-kit/dos");
  fs::copy_file(COMMAND, prefix / "bin/tunevid-floppy");
  fs::copy_file(HWPOKE_EXE, prefix / "share/tunevid-kit/dos/HWPOKE.EXE");
  fs::copy_file(QUIETCON_EXE, prefix / "share/tunevid-kit/dos/QUIETCON.EXE");
  const std::string boot_before = read_bytes(boot);
  ChildResult o = run_child({(prefix / "bin/tunevid-floppy").string(), boot.string(), out.string(), POKE},
                            {.env = {{"TMPDIR", tmp.string()}}});
  ASSERT_EQ(o.status, 0) << o.err;
  expect_copy_made(boot_before);
  EXPECT_EQ(mtools.file(out, "CONFIG.SYS"), POKE + "\r\n");
}

// The build leaves the tools under lower-case names.
TEST_F(BootFloppy, TakesTheToolsFromABuildDirectory) {
  const std::string boot_before = read_bytes(boot);
  ChildResult o = command({"--tools=" BUILD_BIN_DIR, boot.string(), out.string()});
  ASSERT_EQ(o.status, 0) << o.err;
  expect_copy_made(boot_before);
}

// The user's own mtools files are never read: here both would stop mtools.
TEST_F(BootFloppy, UserMtoolsConfigurationHasNoSay) {
  write_bytes(dir / "user-mtoolsrc", "this is no mtools setting\n");
  write_bytes(dir / ".mtoolsrc", "neither is this\n");
  const std::string boot_before = read_bytes(boot);
  ChildResult o = command({"--tools", tools.string(), boot.string(), out.string(), QUIET},
                      {{"MTOOLSRC", (dir / "user-mtoolsrc").string()}, {"HOME", dir.path().string()}});
  ASSERT_EQ(o.status, 0) << o.err;
  expect_copy_made(boot_before);
  EXPECT_EQ(mtools.file(out, "CONFIG.SYS"), QUIET + "\r\n");
}

TEST_F(BootFloppy, HelpShowsTheUsage) {
  ChildResult o = command({"--help"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out.rfind("usage: tunevid-floppy [--tools DIR] BOOT.IMG OUT.IMG [CONFIG-LINE ...]\n", 0), 0u) << o.out;
  EXPECT_EQ(o.err, "");
}

// A refusal: its set-up, the command line and what the message says.
struct Refusal {
  const char* name;
  std::function<void(BootFloppy&)> prepare;
  std::function<std::vector<std::string>(const BootFloppy&)> args;
  std::string message;
};

class Refused : public BootFloppy, public testing::WithParamInterface<Refusal> {
 public:
  // The usual command line with these CONFIG-LINEs.
  static std::function<std::vector<std::string>(const BootFloppy&)> lines(std::vector<std::string> lines) {
    return [lines](const BootFloppy& t) {
      std::vector<std::string> args = {"--tools", t.tools.string(), t.boot.string(), t.out.string()};
      args.insert(args.end(), lines.begin(), lines.end());
      return args;
    };
  }
};
std::ostream& operator<<(std::ostream& out, const Refusal& c) { return out << c.name; }

TEST_P(Refused, OneLineStatusOneAndNothingWritten) {
  const Refusal& c = GetParam();
  if (c.prepare) c.prepare(*this);
  const bool boot_there = fs::exists(boot);
  const std::string boot_before = boot_there ? read_bytes(boot) : "";
  const auto work_before = listing(work);
  const bool out_there = fs::exists(out) && fs::is_regular_file(out);
  const std::string out_before = out_there ? read_bytes(out) : "";

  ChildResult o = command(c.args(*this));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err.rfind("tunevid-floppy: ", 0), 0u) << o.err;
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  if (boot_there) {
    EXPECT_TRUE(read_bytes(boot) == boot_before) << "the given image changed";
  }
  if (out_there) {
    EXPECT_TRUE(read_bytes(out) == out_before) << "an existing OUT changed";
  }
  EXPECT_EQ(listing(work), work_before);
  EXPECT_EQ(listing(tmp), std::vector<std::string>{});
}

std::string boot_sector_only() {
  std::string image(1474560, '\0');
  image[11] = 0x00, image[12] = 0x02;                   // 512-byte sectors
  image[19] = char(2880 & 0xFF), image[20] = 2880 >> 8;  // 2880 of them
  image[21] = char(0xF0);                               // media byte
  image[510] = 0x55, image[511] = char(0xAA);
  return image;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    testing::Values(
        Refusal{"zeros_are_no_fat_image",
                [](BootFloppy& t) { write_bytes(t.boot, std::string(1474560, '\0')); },
                Refused::lines({}), "boot disk.img: is not a FAT floppy image (no boot sector signature)"},
        Refusal{"text_file_is_no_fat_image",
                [](BootFloppy& t) { write_bytes(t.boot, "hello\n"); }, Refused::lines({}),
                "is not a FAT floppy image (6 bytes"},
        Refusal{"cut_short_image",
                [](BootFloppy& t) { fs::resize_file(t.boot, 737280); }, Refused::lines({}),
                "is not a FAT floppy image (its boot sector gives 2880 sectors for 737280 bytes)"},
        Refusal{"boot_sector_without_a_file_system",
                [](BootFloppy& t) { write_bytes(t.boot, boot_sector_only()); },
                Refused::lines({}), "is not a FAT floppy image mtools can read"},
        Refusal{"no_boot_image", [](BootFloppy& t) { fs::remove(t.boot); },
                Refused::lines({}), "boot disk.img: no such file"},
        Refusal{"tool_missing", [](BootFloppy& t) { fs::remove(t.tools / "QUIETCON.EXE"); },
                Refused::lines({QUIET}), "QUIETCON.EXE: no such file"},
        Refusal{"tool_is_no_dos_program",
                [](BootFloppy& t) { write_bytes(t.tools / "HWPOKE.EXE", "#!/bin/sh\n"); },
                Refused::lines({}), "HWPOKE.EXE: is not a DOS program"},
        Refusal{"tools_directory_missing", nullptr,
                [](const BootFloppy& t) {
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
                  return std::vector<std::string>{"--tools", t.tools.string(), t.boot.string(),
                                                  (t.work / ".." / t.work.filename() / "." / t.boot.filename()).string()};
                },
                "is BOOT.IMG itself"},
        Refusal{"out_is_a_link_to_boot",
                [](BootFloppy& t) {
                  fs::create_hard_link(t.boot, t.out);
                },
                Refused::lines({QUIET}), "is BOOT.IMG itself"},
        Refusal{"out_is_a_symbolic_link_to_boot",
                [](BootFloppy& t) { fs::create_symlink(t.boot.filename(), t.out); }, Refused::lines({}),
                "is BOOT.IMG itself"},
        Refusal{"out_is_a_directory",
                [](BootFloppy& t) { fs::create_directory(t.out); }, Refused::lines({}),
                "with kit.img: is a directory"},
        Refusal{"out_directory_missing", nullptr,
                [](const BootFloppy& t) {
                  return std::vector<std::string>{"--tools", t.tools.string(), t.boot.string(),
                                                  (t.work / "nowhere" / "out.img").string()};
                },
                "nowhere: no such directory"},
        Refusal{"no_room_for_the_tools",
                [](BootFloppy& t) {
                  t.mtools.put(t.boot, std::string(1457664 - 1024, 'x'), "BIG.DAT");
                },
                Refused::lines({QUIET}), "cannot add HWPOKE.EXE to"},
        Refusal{"too_few_arguments", nullptr,
                [](const BootFloppy& t) {
                  return std::vector<std::string>{t.boot.string()};
                },
                "usage: tunevid-floppy [--tools DIR] BOOT.IMG OUT.IMG [CONFIG-LINE ...]"},
        Refusal{"unknown_option", nullptr,
                [](const BootFloppy& t) {
                  auto args = Refused::lines({})(t);
                  args.insert(args.begin(), "--quiet");
                  return args;
                },
                "unknown option --quiet"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace floppy
