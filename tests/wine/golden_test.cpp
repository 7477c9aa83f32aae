// Every golden case under wine: tunevid.exe writes the same bytes to
// standard output and error as the case says (LF line ends included, its
// streams being binary) and ends with the same status.
#include <gtest/gtest.h>

#include "golden_case.h"
#include "under_wine.h"

namespace {

class Golden : public wine_tests::UnderWine, public testing::WithParamInterface<std::string> {};

TEST_P(Golden, SameOutput)
{
    const GoldenCase c = read_golden_case(std::filesystem::path(GOLDEN_DIR) / GetParam());
    const test_support::ChildResult r = tunevid_exe(c.args);
    ASSERT_FALSE(r.timed_out) << test_support::describe(c.args, r);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, testing::ValuesIn(golden_case_names(GOLDEN_DIR)),
                         [](const auto& info) { return golden_test_name(info.param); });

}  // namespace
