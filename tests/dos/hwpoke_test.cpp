#include <gtest/gtest.h>
#include "emulated_pc.h"
namespace {
TEST(Hwpoke, Smoke) {
  dospc::EmulatedPc pc;
  auto file = dospc::read_file(HWPOKE_EXE);
  auto r = pc.run_program(file, " 378");
  EXPECT_EQ(r.stop, dospc::Stop::Exited) << r.detail;
  EXPECT_EQ(pc.transcript(), "");
  pc.clear_log();
  auto d = pc.run_driver(file, 0, "C:\\HWPOKE.EXE lpt1 ff\r\n");
  EXPECT_EQ(d.run.stop, dospc::Stop::Returned) << d.run.detail;
  EXPECT_EQ(pc.transcript(), "");
  EXPECT_EQ(d.strategy_changes, "");
  EXPECT_EQ(d.interrupt_changes, "");
}
}
