/*
 * Checks that the module is found by name with its own class, and that its log categories match a
 * table of expected settings.
 */
#include "CoreMinimal.h"
#include "RZSaveLoadModule.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

TEST(RZSaveLoadRecords, TheModuleIsRegisteredWithItsOwnModuleClass)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZSaveLoad");
    // Stops the test on null, because the next check calls through the pointer.
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    EXPECT_NE(dynamic_cast<FRZSaveLoadModule*>(Module), nullptr);
}

TEST(RZSaveLoadRecords, LogCategoriesStartAtLogAndCompileUpToVeryVerbose)
{
    const FLogCategoryRow Rows[] = {
    {"LogRZ_JsonProcessors", ELogVerbosity::Log, 1},
    {"LogRZ_SaveLoad", ELogVerbosity::Log, 1},
    };
    for (const FLogCategoryRow& Row : Rows)
    {
        ExpectLogCategoryAsInTable(Row);
    }
}
