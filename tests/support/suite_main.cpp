// The main of every GoogleTest suite (add_test_suite, tests/CMakeLists.txt):
// gtest's own, except in a suite whose tools configure did not find. Its
// tests are listed as ever, but asked to run, it says what is missing and
// exits 77: CTest's skip, as every test of such a suite does.
#include <gtest/gtest.h>

#include <cstdio>

namespace test_support {

// Written by add_test_suite for each suite program; "" when nothing is missing.
extern const char suite_skip_reason[];

}  // namespace test_support

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!*test_support::suite_skip_reason || GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    std::printf("%s\n", test_support::suite_skip_reason);
    return 77;
}
