/*
 * Checks what the module registers with the engine: its console variables against a table of
 * expected rows, its entry as a default module, and the verbosity levels of its log category.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <vector>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GRZInteractionRows[] = {
    {"tw.Interactable.ShowFoliageActor", EConsoleKind::Bool, "false", ECVF_Default, false, "Toggles the OwnerOnlySee boolean. True to show the mesh, false to hide it"},
    {"tw.Interactable.LogPoolState", EConsoleKind::Int, "0", ECVF_Default, false, "0: Off, 1: OnScreen"},
    {"tw.Interactable.ShowPoolState", EConsoleKind::Int, "0", ECVF_Default, false, "0: Off, 1: OnScreen"},
};

}

TW_CONSOLE_RECORD_TABLE_TESTS(RZInteraction, RZInteractionRecords, GRZInteractionRows)

TEST(RZInteractionRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZInteraction");
    // Stops the test on null, since the lines below dereference the pointer.
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    // typeid of the dereferenced object gives its dynamic type, so a class derived from
    // FDefaultModuleImpl would fail here.
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}

TEST(RZInteractionRecords, LogCategoriesStartAtLogAndCompileUpToVeryVerbose)
{
    const FLogCategoryRow Rows[] = {
    {"LogInteractableFoliageActorPool", ELogVerbosity::Log, 1},
    };
    for (const FLogCategoryRow& Row : Rows)
    {
        ExpectLogCategoryAsInTable(Row);
    }
}
