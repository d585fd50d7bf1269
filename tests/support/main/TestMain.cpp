// Test entry for the core and link tests: Google Test's own entry, with the
// watchdog that names the running test when a run is stopped.

#include <gtest/gtest.h>

#include "TestWatchdog.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const TestWatchdog watchdog(*::testing::UnitTest::GetInstance());
    return RUN_ALL_TESTS();
}
