/*
 * Checks that the module is registered as a plain default, non-game module and that its log
 * category matches a one-row table.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

TEST(RZCallbackSystemRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZCallbackSystem");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    // Compares the dynamic type, so a subclass would fail too.
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}

TEST(RZCallbackSystemRecords, LogCategoriesStartAtLogAndCompileUpToVeryVerbose)
{
    const FLogCategoryRow Rows[] = {
    {"LogRZCallbackSubsystem", ELogVerbosity::Log, 1},
    };
    for (const FLogCategoryRow& Row : Rows)
    {
        ExpectLogCategoryAsInTable(Row);
    }
}
