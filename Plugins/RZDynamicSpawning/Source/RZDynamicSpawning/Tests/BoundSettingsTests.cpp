/*
 * Checks that a console variable and the C++ variable bound to it stay one value, whether the
 * change comes from a console command or from code.
 */
#include "CoreMinimal.h"
#include "RZ_DynamicSpawningConsoleVariables.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

using namespace RZ_DynamicSpawningCVars;

TEST(DynamicSpawningSettings, ConsoleChangesWriteTheBoundVariablesAndTheirChangesShowInTheConsole)
{
    TarnwickRecordTesting::FConsoleOutput Output;
    IConsoleManager& Console = IConsoleManager::Get();
    Console.ProcessUserConsoleInput(TEXT("RZ.ProximitySpawnManager.CellSize 12000"), Output, nullptr);
    Console.ProcessUserConsoleInput(TEXT("RZ.ProximitySpawnManager.MaxSpawnAttemptsPerCell 0"), Output, nullptr);
    Console.ProcessUserConsoleInput(TEXT("RZ.ProximitySpawning.Budget.StuckRequestThreshold 2.5"), Output, nullptr);
    Console.ProcessUserConsoleInput(TEXT("RZ.ProximitySpawning.Budget.DropStuckRequests true"), Output, nullptr);
    EXPECT_EQ(ProximitySpawnManagerCellSize, 12000);
    EXPECT_EQ(ProximitySpawnManagerMaxSpawnAttemptsPerCell, 0);
    EXPECT_FLOAT_EQ(BudgetStuckRequestThreshold, 2.5f);
    EXPECT_TRUE(bBudgetDropStuckRequests);
    // No command above names this setting, so it must still hold its usual value.
    EXPECT_EQ(ProximitySpawnManagerCellSampleRadius, 1);

    // The other direction: the variable is written in code and read back through the console.
    ProximitySpawningUpdateIntervalSeconds = 7.5f;
    EXPECT_FLOAT_EQ(Console.FindConsoleVariable(TEXT("RZ.ProximitySpawning.UpdateIntervalSeconds"))->GetFloat(), 7.5f);

    // These variables are global and outlive the test, so the changed ones are put back for the
    // tests that follow.
    ProximitySpawnManagerCellSize = 30000;
    ProximitySpawnManagerMaxSpawnAttemptsPerCell = -1;
    ProximitySpawningUpdateIntervalSeconds = 5.0f;
    BudgetStuckRequestThreshold = 10.0f;
    bBudgetDropStuckRequests = false;
}
