// QUIETCON.EXE loaded at boot under a real PC BIOS: QEMU with SeaBIOS and
// its VGA BIOS, booted once from a floppy of the test's own whose boot
// program stands in for DOS and its shell (boot.S).  The cursor blinks, so
// a screen dump shows it only now and then: "no cursor" is a run of dumps
// over two of its blink periods with not one lit pixel.  Muting leaves none,
// also once a shell has given the cursor a visible shape at its prompt, as
// FreeDOS's does; unmuting brings the cursor back at the top left.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <thread>

#include "qemu_pc.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace dosboot {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr size_t FLOPPY_BYTES = 1474560, SECTOR_BYTES = 512;
// QEMU turns its text cursor on or off at most once per screen drawn, 267 ms
// of the guest's clock after the last turn (a period of 533 ms); a dump
// draws the screen.  Dumps taken at this pace over this long see it on.
constexpr auto DUMP_PACE = 100ms, TWO_BLINKS = 1100ms;
// How long the guest may take to reach a step, or to show what a step shows.
constexpr auto STEP_TIMEOUT = 60s, SHOW_TIMEOUT = 20s;

// The boot program, then the driver file from its sector on.
std::string floppy_image() {
  std::string image = test_support::read_bytes(BOOT_PROGRAM);
  const std::string driver = test_support::read_bytes(QUIETCON_EXE);
  if (image.size() > DRIVER_SECTOR * SECTOR_BYTES || driver.size() > DRIVER_SECTORS * SECTOR_BYTES)
    throw std::runtime_error("the boot program or the driver file is larger than its sectors");
  image.resize(DRIVER_SECTOR * SECTOR_BYTES, '\0');
  image += driver;
  image.resize(FLOPPY_BYTES, '\0');
  return image;
}

const char* const STEPS[] = {"ready", "muted", "prompt", "unmuted"};

class QuietconBoot : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    directory.emplace();
    const fs::path floppy = *directory / "boot.img";
    test_support::write_bytes(floppy, floppy_image());
    pc = std::make_unique<QemuPc>(QEMU_PATH, floppy, directory->path());
  }
  static void TearDownTestSuite() {
    pc.reset();
    directory.reset();
  }
  void SetUp() override {
    if (!pc) GTEST_FAIL() << "no boot floppy: the suite's set-up failed";
    if (!pc->start_failure().empty()) GTEST_SKIP() << pc->start_failure();
  }

  // Brings the guest to `step`: a key for each step after the one it is
  // at; the step's line on the serial port ("" when it did not come).
  static std::string reach(const std::string& step) {
    for (; reached < std::size(STEPS); ++reached) {
      const std::string at = STEPS[reached];
      const std::optional<std::string> line = pc->wait_for_line("quietcon-boot: " + at, STEP_TIMEOUT);
      if (!line) {
        ADD_FAILURE() << "no step " << at << "; serial:\n" << pc->serial() << "\nQEMU: " << pc->errors();
        return "";
      }
      if (at == step) return *line;
      std::string why;
      if (!pc->press_key("ret", why)) {
        ADD_FAILURE() << "the key for the step after " << at << ": " << why;
        return "";
      }
    }
    ADD_FAILURE() << "no step " << step << " after the last one";
    return "";
  }

  static ScreenDump dump() {
    std::string why;
    std::optional<ScreenDump> screen = pc->dump_screen(why);
    if (!screen) throw std::runtime_error("no screen dump: " + why);
    return *screen;
  }

  // The first dump, taken at DUMP_PACE, of which `shows` holds.
  static std::optional<ScreenDump> first_dump_that(const std::function<bool(const ScreenDump&)>& shows) {
    const auto deadline = Clock::now() + SHOW_TIMEOUT;
    for (auto next = Clock::now(); next < deadline; next += DUMP_PACE) {
      std::this_thread::sleep_until(next);
      ScreenDump screen = dump();
      if (shows(screen)) return screen;
    }
    return std::nullopt;
  }

  // Fails the test with the dump kept beside the lit rows, when any of the
  // dumps over two blink periods has a lit pixel.
  static void expect_dark_over_two_blinks(const std::string& step) {
    const auto start = Clock::now();
    int count = 0;
    for (auto next = start; count < 4 || Clock::now() - start < TWO_BLINKS; next += DUMP_PACE, ++count) {
      std::this_thread::sleep_until(next);
      const ScreenDump screen = dump();
      if (screen.lit() != 0) {
        test_support::write_bytes(*directory / (step + ".ppm"), screen.ppm());
        ADD_FAILURE() << step << ": dump " << count << " has " << screen.lit() << " lit pixels, in rows "
                      << screen.lit_rows() << " (the dump is " << step << ".ppm)";
        return;
      }
    }
  }

  static inline std::optional<test_support::TempDir> directory;
  static inline std::unique_ptr<QemuPc> pc;
  static inline size_t reached = 0;
};

auto cell_lit(int row, int column) {
  return [=](const ScreenDump& screen) { return screen.lit_in_cell(row, column) > 0; };
}
auto cell_dark(int row, int column) {
  return [=](const ScreenDump& screen) { return screen.lit_in_cell(row, column) == 0; };
}

// Before the driver: the method's own check.  The two lines of text show,
// and the BIOS's cursor under them is seen on and off.
TEST_F(QuietconBoot, BeforeTheDriverTheCursorBlinksUnderTheText) {
  ASSERT_EQ(reach("ready"), "quietcon-boot: ready");
  const auto on = first_dump_that(cell_lit(2, 0));
  ASSERT_TRUE(on) << "no dump shows the cursor at row 2, column 0";
  EXPECT_EQ(on->lit_rows(), "0 1 2");
  EXPECT_TRUE(first_dump_that(cell_dark(2, 0))) << "every dump shows the cursor: it does not blink";
}

TEST_F(QuietconBoot, TheDriverLineBlanksTheScreenAndLeavesNoCursor) {
  // The answer to INIT: done, error, general failure (nothing stays resident).
  ASSERT_EQ(reach("muted"), "quietcon-boot: muted status 810c");
  expect_dark_over_two_blinks("muted");
}

// The shell sets a visible cursor shape at the cursor's place: muting left
// that place below the screen.
TEST_F(QuietconBoot, AShellSettingAVisibleCursorShowsNone) {
  ASSERT_EQ(reach("prompt"), "quietcon-boot: prompt");
  expect_dark_over_two_blinks("prompt");
}

TEST_F(QuietconBoot, TheSecondRunUnmutesAtTheTopLeft) {
  ASSERT_EQ(reach("unmuted"), "quietcon-boot: unmuted status 810c");
  // "back" on row 0, the rest as muting left it, the cursor under it.
  const auto on = first_dump_that(cell_lit(1, 0));
  ASSERT_TRUE(on) << "no dump shows the cursor at row 1, column 0";
  EXPECT_EQ(on->lit_rows(), "0 1");
  for (int column = 0; column < 4; ++column) EXPECT_GT(on->lit_in_cell(0, column), 0) << "column " << column;
  EXPECT_EQ(on->lit_in_cell(0, 4), 0);
}

}  // namespace
}  // namespace dosboot
