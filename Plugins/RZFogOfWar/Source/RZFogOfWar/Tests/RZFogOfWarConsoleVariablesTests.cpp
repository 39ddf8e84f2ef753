/*
 * Checks the module's console variable against a table row and confirms that console input reaches
 * the C++ variable the fog code reads.
 */
#include "CoreMinimal.h"
#include "RZ_FogOfWarConsoleVariables.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GRZFogOfWarRows[] = {
    {"RZ.FogOfWar.RevealFogOfWar", EConsoleKind::Bool, "false", ECVF_Default, true, "If true, the entire fog of war will be revealed."},
};
}

TW_CONSOLE_RECORD_TABLE_TESTS(RZFogOfWar, RZFogOfWarConsoleRecords, GRZFogOfWarRows)

TEST(RZFogOfWarConsoleRecords, TheConsoleWritesTheModulesOwnVariable)
{
    // The variable is shared by the whole process, so the test starts from its default and
    // restores it afterwards.
    RestoreDefault(GRZFogOfWarRows[0]);
    EXPECT_FALSE(RZ_FogOfWarCVars::bRevealFogOfWar);
    FConsoleOutput Output;
    IConsoleManager::Get().ProcessUserConsoleInput(TEXT("RZ.FogOfWar.RevealFogOfWar 1"), Output, nullptr);
    EXPECT_TRUE(RZ_FogOfWarCVars::bRevealFogOfWar);
    RestoreDefault(GRZFogOfWarRows[0]);
    EXPECT_FALSE(RZ_FogOfWarCVars::bRevealFogOfWar);
}
