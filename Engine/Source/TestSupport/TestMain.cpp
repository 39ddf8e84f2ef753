#include <gtest/gtest.h>

#include "Misc/QueuedThreadPool.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int Result = RUN_ALL_TESTS();
    // Work a test left on the pool finishes while everything it may touch still exists, not during static destruction.
    GThreadPool->WaitForIdle();
    return Result;
}
