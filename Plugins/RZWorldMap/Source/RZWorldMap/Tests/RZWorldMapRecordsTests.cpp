/*
 * Checks that the RZWorldMap module is registered with the stock module class and that its log
 * category matches the expected row.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

TEST(RZWorldMapRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZWorldMap");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    // Dereferencing makes typeid report the dynamic type, so a class derived from
    // FDefaultModuleImpl would fail here too.
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}

TEST(RZWorldMapRecords, LogCategoriesStartAtLogAndCompileUpToVeryVerbose)
{
    const FLogCategoryRow Rows[] = {
    {"LogRZWorldMap", ELogVerbosity::Log, 1},
    };
    for (const FLogCategoryRow& Row : Rows)
    {
        ExpectLogCategoryAsInTable(Row);
    }
}
