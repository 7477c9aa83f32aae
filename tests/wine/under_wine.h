// Base of the tests that run tunevid.exe: they skip with the session's
// reason where wine could not start.
#pragma once

#include <gtest/gtest.h>

#include "wine_session.h"

namespace wine_tests {

class UnderWine : public testing::Test {
protected:
    static void SetUpTestSuite() { session_ = read_session(); }
    void SetUp() override
    {
        if (!session_.ready())
            GTEST_SKIP() << session_.skip_reason;
    }
    static test_support::ChildResult tunevid_exe(const std::vector<std::string>& args, int out_fd = -1)
    {
        return run_tunevid_exe(session_, args, out_fd);
    }

private:
    static inline Session session_;
};

}  // namespace wine_tests
