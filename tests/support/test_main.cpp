// main() of the layer's and the window's tests: GoogleTest with the platform
// and Application as the program has them.
#include <gtest/gtest.h>

#include "tests/support/driver.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return driver::with_application(argc, argv, [] { return RUN_ALL_TESTS(); });
}
