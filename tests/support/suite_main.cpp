// The main of every GoogleTest suite (add_test_suite, tests/CMakeLists.txt):
// gtest's own, except in a suite whose tools configure did not find. Its
// tests are listed as ever, but asked to run, it says what is missing and
// exits 77: CTest's skip, as every test of such a suite does. A run whose
// every test skipped at run time (a consumer that cannot start) exits 77
// too, so that CTest never counts it a pass.
#include <gtest/gtest.h>

#include <cstdio>

namespace test_support {

// Written by add_test_suite for each suite program; "" when nothing is missing.
extern const char suite_skip_reason[];

}  // namespace test_support

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!*test_support::suite_skip_reason || GTEST_FLAG_GET(list_tests)) {
        const int status = RUN_ALL_TESTS();
        const testing::UnitTest& run = *testing::UnitTest::GetInstance();
        const bool all_skipped = run.test_to_run_count() > 0 && run.skipped_test_count() == run.test_to_run_count();
        return status == 0 && all_skipped ? 77 : status;
    }
    std::printf("%s\n", test_support::suite_skip_reason);
    return 77;
}
