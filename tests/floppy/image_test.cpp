// The floppy image as built, read back with mtools: exactly the kit's files,
// each byte for byte what the build made, the texts in DOS form, and the same
// bytes again when the recipe runs a second time.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <sstream>

#include "mtools.h"

namespace floppy {
namespace {

namespace fs = std::filesystem;

const fs::path SOURCE_DIR = FLOPPY_SOURCE_DIR;

// The kit's texts as DOS gets them: the sources with CR LF line ends.
std::string dos_text(const fs::path& source) {
  std::string text = read_bytes(source), dos;
  for (char c : text) {
    if (c == '\n') dos += '\r';
    dos += c;
  }
  return dos;
}

class FloppyImage : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string(FLOPPY_IMAGE).empty())
      GTEST_SKIP() << "the floppy image is not part of this build: mtools was not found at configure time";
    if (tool(MCOPY_PATH).empty()) GTEST_SKIP() << "mcopy (Debian package mtools) is not installed";
  }
  const fs::path image = FLOPPY_IMAGE;
  Mtools mtools;
};

// One root directory entry, straight from the image's bytes.
struct DirEntry {
  std::string name;  // the 11 bytes of the short name
  uint8_t attributes;
  uint16_t created_time, created_date, accessed_date, written_time, written_date;
};

uint16_t word_at(const std::string& bytes, size_t offset) {
  return uint16_t(uint8_t(bytes[offset]) | uint8_t(bytes[offset + 1]) << 8);
}

std::vector<DirEntry> root_entries(const std::string& image) {
  const size_t reserved = word_at(image, 14), fats = uint8_t(image[16]), root_count = word_at(image, 17),
               fat_sectors = word_at(image, 22);
  const size_t root = (reserved + fats * fat_sectors) * 512;
  std::vector<DirEntry> entries;
  for (size_t i = 0; i < root_count; ++i) {
    const size_t e = root + i * 32;
    if (image[e] == 0) break;
    entries.push_back({image.substr(e, 11), uint8_t(image[e + 11]), word_at(image, e + 14), word_at(image, e + 16),
                       word_at(image, e + 18), word_at(image, e + 22), word_at(image, e + 24)});
  }
  return entries;
}

TEST_F(FloppyImage, IsA144MbFloppyWithTheKitFilesUnderShortNames) {
  const std::string bytes = read_bytes(image);
  EXPECT_EQ(bytes.size(), 1474560u);
  EXPECT_EQ(word_at(bytes, 19), 2880);  // sectors
  EXPECT_EQ(bytes.substr(54, 8), "FAT12   ");
  // The fixed serial number 5456-4B31, as DIR shows it, and the label, in the boot sector.
  EXPECT_EQ(word_at(bytes, 41), 0x5456);
  EXPECT_EQ(word_at(bytes, 39), 0x4B31);
  EXPECT_EQ(bytes.substr(43, 11), "TUNEVID KIT");
  EXPECT_EQ(mtools.root_names(image),
            (std::vector<std::string>{"::/HWPOKE.EXE", "::/QUIETCON.EXE", "::/README.TXT", "::/CONFIG.SAM"}));
  // The label and the four files, and no long-name entries that a DOS
  // without them would show as junk.
  std::vector<std::string> names;
  for (const DirEntry& e : root_entries(bytes)) {
    names.push_back(e.name);
    EXPECT_NE(e.attributes, 0x0F) << "long-name entry";
  }
  EXPECT_EQ(names, (std::vector<std::string>{"TUNEVID KIT", "HWPOKE  EXE", "QUIETCONEXE", "README  TXT", "CONFIG  SAM"}));
}

struct FileCase {
  const char* dos_name;
  fs::path built;
  bool text;  // the build writes it with CR LF line ends
};
std::ostream& operator<<(std::ostream& out, const FileCase& c) { return out << c.dos_name; }

class FloppyFile : public FloppyImage, public testing::WithParamInterface<FileCase> {};

TEST_P(FloppyFile, HoldsTheBuiltBytes) {
  const std::string expected = GetParam().text ? dos_text(GetParam().built) : read_bytes(GetParam().built);
  auto bytes = mtools.file(image, GetParam().dos_name);
  ASSERT_TRUE(bytes) << GetParam().dos_name << " is not on the image";
  EXPECT_TRUE(*bytes == expected) << GetParam().dos_name << ": " << bytes->size() << " bytes, expected "
                                  << expected.size();
}

INSTANTIATE_TEST_SUITE_P(Files, FloppyFile,
                         testing::Values(FileCase{"HWPOKE.EXE", HWPOKE_EXE, false},
                                         FileCase{"QUIETCON.EXE", QUIETCON_EXE, false},
                                         FileCase{"README.TXT", SOURCE_DIR / "README.TXT", true},
                                         FileCase{"CONFIG.SAM", SOURCE_DIR / "CONFIG.SAM", true}),
                         [](const auto& info) {
                           std::string name = info.param.dos_name;
                           name[name.find('.')] = '_';
                           return name;
                         });

// What DOS's TYPE shows well: CR LF after every line, printable ASCII, no
// line wider than the 80-column screen.
std::vector<std::string> dos_lines(const std::string& text, const std::string& what) {
  std::vector<std::string> lines;
  EXPECT_FALSE(text.empty()) << what;
  EXPECT_TRUE(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) << what << ": last line has no CR LF";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    const std::string where = what + " line " + std::to_string(lines.size() + 1);
    EXPECT_LE(line.size(), 80u) << where;
    for (char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << where << ": character " << int(uint8_t(c));
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

TEST_F(FloppyImage, ReadmeIsADosTextThatShowsTheLinesToUse) {
  auto text = mtools.file(image, "README.TXT");
  ASSERT_TRUE(text);
  dos_lines(*text, "README.TXT");
  const std::string all = *text;
  for (const char* needed : {"DEVICE=A:\\HWPOKE.EXE", "DEVICE=A:\\QUIETCON.EXE", "AUTOEXEC.BAT", "ERRORLEVEL"})
    EXPECT_NE(all.find(needed), std::string::npos) << needed;
}

// Each line of the sample is a remark or a driver line for a tool that is
// on this floppy, so it works as it is from A:.
TEST_F(FloppyImage, ConfigSampleLinesNameToolsOnTheFloppy) {
  auto text = mtools.file(image, "CONFIG.SAM");
  ASSERT_TRUE(text);
  const auto names = mtools.root_names(image);
  int drivers = 0;
  for (const std::string& line : dos_lines(*text, "CONFIG.SAM")) {
    if (line == "REM" || line.rfind("REM ", 0) == 0) continue;
    const std::string prefix = "DEVICE=A:\\";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const std::string file = line.substr(prefix.size(), line.find(' ') - prefix.size());
    EXPECT_NE(std::find(names.begin(), names.end(), "::/" + file), names.end()) << line;
    ++drivers;
  }
  EXPECT_EQ(drivers, 2);
}

// FAT stamps in local time; the recipe runs in UTC.
std::pair<uint16_t, uint16_t> fat_date_time(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  return {uint16_t((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday),
          uint16_t(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2)};
}

TEST_F(FloppyImage, EveryTimeStampIsTheBuildsFixedTime) {
  const auto [date, time] = fat_date_time(std::time_t(FLOPPY_EPOCH));
  for (const DirEntry& e : root_entries(read_bytes(image))) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.written_date, date);
    EXPECT_EQ(e.written_time, time);
    if (e.attributes == 0x08) continue;  // the label has only the write stamp
    EXPECT_EQ(e.created_date, date);
    EXPECT_EQ(e.created_time, time);
    EXPECT_EQ(e.accessed_date, date);
  }
}

// The recipe again, later, in another time zone and under a user's mtools
// configuration that would change names: not one byte differs.
TEST_F(FloppyImage, SameInputsGiveTheSameBytes) {
  TempDir dir;
  write_bytes(dir / "user-mtoolsrc", "MTOOLS_LOWER_CASE=1\nMTOOLS_NO_VFAT=0\nMTOOLS_NAME_NUMERIC_TAIL=0\n");
  const fs::path again = dir / "again.img";
  ChildResult o = run_child({CMAKE_COMMAND_PATH, "-DMFORMAT=" MFORMAT_PATH, "-DMCOPY=" + tool(MCOPY_PATH),
                             "-DIMAGE=" + again.string(), "-DWORK_DIR=" + (dir / "files").string(),
                             "-DEPOCH=" + std::to_string(FLOPPY_EPOCH),
                             "-DPROGRAMS=" HWPOKE_EXE "=HWPOKE.EXE;" QUIETCON_EXE "=QUIETCON.EXE",
                             "-DTEXTS=" + (SOURCE_DIR / "README.TXT").string() + "=README.TXT;" +
                                 (SOURCE_DIR / "CONFIG.SAM").string() + "=CONFIG.SAM",
                             "-P", (SOURCE_DIR / "make_image.cmake").string()},
                            {.env = {{"MTOOLSRC", (dir / "user-mtoolsrc").string()},
                                     {"TZ", "NPT-5:45"},
                                     {"SOURCE_DATE_EPOCH", "1000000000"}}});
  ASSERT_EQ(o.status, 0) << o.out << o.err;
  EXPECT_TRUE(read_bytes(again) == read_bytes(image)) << "the second run wrote other bytes";
  EXPECT_FALSE(fs::exists(dir / "again.img.part"));
}

// A text line too wide for the screen stops the build.
TEST_F(FloppyImage, RecipeRefusesAWideLine) {
  TempDir dir;
  write_bytes(dir / "WIDE.TXT", "fits\n" + std::string(81, 'x') + "\n");
  ChildResult o = run_child({CMAKE_COMMAND_PATH, "-DMFORMAT=" MFORMAT_PATH, "-DMCOPY=" + tool(MCOPY_PATH),
                             "-DIMAGE=" + (dir / "wide.img").string(), "-DWORK_DIR=" + (dir / "files").string(),
                             "-DEPOCH=" + std::to_string(FLOPPY_EPOCH),
                             "-DTEXTS=" + (dir / "WIDE.TXT").string() + "=WIDE.TXT", "-P",
                             (SOURCE_DIR / "make_image.cmake").string()});
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.err.find("wider than 80 columns"), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(dir / "wide.img"));
}

}  // namespace
}  // namespace floppy
