/*
 * Pins the module's public records: the name, kind, default, flags and help text of its two
 * console entries, its log category, and its registration as a non-game module with the reload
 * handler bound. A change to any of these in the module has to be made in the table too.
 */
#include "CoreMinimal.h"
#include "RZBehaviorTreeAngelscriptModule.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GRZBehaviorTreeAngelscriptRows[] = {
    {"bt.RebuildTrees", EConsoleKind::Command, "", ECVF_Default, false,
     "Rebuild every behavior tree definition and restart the running trees on the new build."},
    {"bt.RebuildOnScriptReload", EConsoleKind::Bool, "true", ECVF_Default, false,
     "Rebuild every behavior tree definition and restart the running trees after an accepted script reload. 0 keeps the cached definitions "
     "and running trees until bt.RebuildTrees."},
};
}

TW_CONSOLE_RECORD_TABLE_TESTS(RZBehaviorTreeAngelscript, RZBehaviorTreeAngelscriptConsoleRecords, GRZBehaviorTreeAngelscriptRows)

TEST(RZBehaviorTreeAngelscriptRecords, TheModuleIsItsOwnAndBindsTheReloadHandlerWhileLoaded)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZBehaviorTreeAngelscript");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    auto* Own = dynamic_cast<FRZBehaviorTreeAngelscriptModule*>(Module);
    ASSERT_NE(Own, nullptr);
    EXPECT_TRUE(Own->IsReloadHandlerBound());
    ExpectLogCategoryAsInTable({"LogRZBehaviorTree", ELogVerbosity::Log});
}
