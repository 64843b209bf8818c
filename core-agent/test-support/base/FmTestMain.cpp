/*
 * Installs the sandbox before GoogleTest starts, so every test runs inside it.
 */
#include "FmTestSandbox.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    FmTestSandboxInstall();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
