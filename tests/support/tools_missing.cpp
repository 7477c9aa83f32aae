// What a test runs in place of its own when its suite's tools are missing
// (add_test_suite, tests/CMakeLists.txt): it says so and skips.
#include <cstdio>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        std::printf("%s%s", argv[i], i + 1 < argc ? " " : "\n");
    return 77;  // CTest's SKIP_RETURN_CODE
}
