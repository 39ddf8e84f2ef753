/*
 * Checks the plugin's registrations: its module, found by name, and its log category, compared
 * with a table row.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"
#include "VoronoiDiagramModule.h"

#include <gtest/gtest.h>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

TEST(VoronoiDiagramRecords, TheModuleIsRegisteredWithItsOwnModuleClass)
{
    IModuleInterface* Module = ExpectModuleRegistered("VoronoiDiagram");
    // Ends the test here on null, before the call through the pointer.
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    // The cast gives null for a module of another class, so a registered name alone does not pass.
    EXPECT_NE(dynamic_cast<FVoronoiDiagramModule*>(Module), nullptr);
}

TEST(VoronoiDiagramRecords, LogCategoriesStartAtLogAndCompileUpToVeryVerbose)
{
    const FLogCategoryRow Rows[] = {
    {"LogVoronoiDiagram", ELogVerbosity::Log, 1},
    };
    for (const FLogCategoryRow& Row : Rows)
    {
        ExpectLogCategoryAsInTable(Row);
    }
}
