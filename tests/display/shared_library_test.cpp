// A library /switch loads when it runs: what a machine without it is told.
#include <gtest/gtest.h>

#include <cmath>

#include "display/shared_library.h"

namespace {

TEST(SharedLibrary, AMissingLibraryIsNamed)
{
    // A failed load does not throw: the object stays usable, its error names the file asked for,
    // and get() then answers false and leaves the pointer null.
    SharedLibrary missing("libtunevid-no-such-library.so.7");
    EXPECT_FALSE(missing.loaded());
    EXPECT_NE(missing.error().find("libtunevid-no-such-library.so.7"), std::string::npos) << missing.error();
    double (*function)(double) = nullptr;
    EXPECT_FALSE(missing.get(function, "cos"));
    EXPECT_EQ(function, nullptr);
}

TEST(SharedLibrary, FunctionsTypedAsTheirDeclarations)
{
    SharedLibrary libm("libm.so.6");
    ASSERT_TRUE(libm.loaded()) << libm.error();
    decltype(&::cos) cosine = nullptr;
    ASSERT_TRUE(libm.get(cosine, "cos"));
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    // A loaded library can still lack a name; the failed lookup must then leave error() naming the
    // function asked for.
    decltype(&::cos) none = nullptr;
    EXPECT_FALSE(libm.get(none, "tunevid_no_such_function"));
    EXPECT_NE(libm.error().find("tunevid_no_such_function"), std::string::npos) << libm.error();
}

}  // namespace
