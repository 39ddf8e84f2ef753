/*
 * Checks that the module is registered with the plain default class, and that its log category has
 * the verbosity levels given in the table.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

TEST(VorbyQuestEditorRuntimeRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("VorbyQuestEditorRuntime");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    // Compares the exact dynamic type, so even a class derived from FDefaultModuleImpl would fail
    // here.
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}

TEST(VorbyQuestEditorRuntimeRecords, LogCategoriesStartAtLogAndCompileUpToVeryVerbose)
{
    const FLogCategoryRow Rows[] = {
    {"LogRZQuestStateSubsystem", ELogVerbosity::Log, 1},
    };
    for (const FLogCategoryRow& Row : Rows)
    {
        ExpectLogCategoryAsInTable(Row);
    }
}
