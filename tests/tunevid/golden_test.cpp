// Whole command lines compared byte for byte: standard output, standard
// error and exit status, both through the in-process entry and by running
// the built program as a process.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/tunevid_main.h"
#include "golden_case.h"
#include "support/child_process.h"

namespace {

struct Outcome {
    std::string out;
    std::string err;
    int status;
};

Outcome run_in_process(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"tunevid"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    const int status = tunevid_main(argv, out, err);
    return {out.str(), err.str(), status};
}

Outcome run_process(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{TUNEVID_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    const test_support::ChildResult r = test_support::run_child(argv);
    return {r.out, r.err, r.status};
}

// Parameterised by the case's file name, so test names stay short.
class Golden : public testing::TestWithParam<std::string> {
protected:
    GoldenCase load() const { return read_golden_case(std::filesystem::path(GOLDEN_DIR) / GetParam()); }
};

void expect_case(const GoldenCase& c, const Outcome& o)
{
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.status, c.status);
}

TEST_P(Golden, InProcess)
{
    const GoldenCase c = load();
    expect_case(c, run_in_process(c.args));
}

TEST_P(Golden, AsProcess)
{
    const GoldenCase c = load();
    expect_case(c, run_process(c.args));
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, testing::ValuesIn(golden_case_names(GOLDEN_DIR)),
                         [](const auto& info) { return golden_test_name(info.param); });

}  // namespace
