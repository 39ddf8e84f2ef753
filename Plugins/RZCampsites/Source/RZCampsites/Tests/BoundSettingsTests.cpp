/*
 * Sends both campsite console commands through the console manager and checks that the bound
 * variables take the values.
 */
#include "CoreMinimal.h"
#include "RZ_CampsiteConsoleVariables.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

TEST(CampsiteSettings, ConsoleChangesWriteTheBoundVariables)
{
    TarnwickRecordTesting::FConsoleOutput Output;
    IConsoleManager::Get().ProcessUserConsoleInput(TEXT("RZ.Campsite.StreamingUpdateInterval 1.25"), Output, nullptr);
    IConsoleManager::Get().ProcessUserConsoleInput(TEXT("RZ.Campsite.ForceStreaming 1"), Output, nullptr);
    EXPECT_FLOAT_EQ(RZ_CampsiteCVars::StreamingUpdateInterval, 1.25f);
    EXPECT_TRUE(RZ_CampsiteCVars::bForceStreaming);
    // Both variables are globals that outlast the test, so they are put back.
    RZ_CampsiteCVars::StreamingUpdateInterval = 5.0f;
    RZ_CampsiteCVars::bForceStreaming = false;
}
