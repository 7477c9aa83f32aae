// The driver loader on a driver whose answers the test decides, so that a
// loader fault is not mistaken for a fault of the images.
#include "dos_machine.hpp"

#include <gtest/gtest.h>

namespace dosbox_smoke {
namespace {

TEST(Loader, InitGetsTheDriverLineAndReportsTheAnswer) {
    DosMachine dos;
    dos.put_file(helper("TESTDRV.EXE"), "TESTDRV.EXE");
    dos.clear_screen();
    dos.load_driver("TESTDRV.EXE first  second", "init");
    dos.dump_screen("init");
    ASSERT_TRUE(dos.boot()) << dos.log();
    EXPECT_EQ(dos.exit_code("init"), 0);
    const auto image = dos.driver_report("init", "image");
    ASSERT_TRUE(image);
    EXPECT_EQ(dos.driver_report("init", "status"), "810C");
    EXPECT_EQ(dos.driver_report("init", "break"), *image + ":0000");
    EXPECT_EQ(dos.driver_report("init", "regs"), "same");
    // The test driver prints what follows the path, up to the CR.
    EXPECT_EQ(dos.screen("init"), std::vector<std::string>{"first  second"});
}

TEST(Loader, ReportsRegistersTheDriverDidNotGiveBack) {
    DosMachine dos;
    dos.put_file(helper("TESTDRV.EXE"), "TESTDRV.EXE");
    dos.load_driver("TESTDRV.EXE", "other", 5);
    ASSERT_TRUE(dos.boot()) << dos.log();
    EXPECT_EQ(dos.exit_code("other"), 0);
    EXPECT_EQ(dos.driver_report("other", "status"), "8003");
    EXPECT_EQ(dos.driver_report("other", "break"), "FFFF:FFFF");  // left as the loader set it
    EXPECT_EQ(dos.driver_report("other", "regs"), "esi flg");
}

TEST(Loader, MissingFileIsALoaderFailure) {
    DosMachine dos;
    dos.load_driver("NOSUCH.EXE", "missing");
    ASSERT_TRUE(dos.boot()) << dos.log();
    EXPECT_EQ(dos.exit_code("missing"), 1);
    EXPECT_EQ(dos.driver_report("missing", "status"), std::nullopt);
}

}  // namespace
}  // namespace dosbox_smoke
