/*
 * Checks how the module and its log category are registered, using shared helpers for the lookups.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

TEST(RZUtilsRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZUtils");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    // Compares the exact runtime type, so a class derived from the default module would fail. The
    // null check above must come first.
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}

TEST(RZUtilsRecords, LogCategoriesStartAtLogAndCompileUpToVeryVerbose)
{
    const FLogCategoryRow Rows[] = {
    {"LogRZCharacterPlacement", ELogVerbosity::Log, 1},
    };
    for (const FLogCategoryRow& Row : Rows)
    {
        ExpectLogCategoryAsInTable(Row);
    }
}
