/*
 * Checks the module's registration and its log category against expected records.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

TEST(RZSpatialStreamingRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZSpatialStreaming");
    // Ends the test on null, because the following lines dereference the pointer.
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    // Compares the dynamic type, so even a subclass of the default module fails.
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}

TEST(RZSpatialStreamingRecords, LogCategoriesStartAtLogAndCompileUpToVeryVerbose)
{
    const FLogCategoryRow Rows[] = {
    {"LogRZSpatialStreaming", ELogVerbosity::Log, 1},
    };
    for (const FLogCategoryRow& Row : Rows)
    {
        ExpectLogCategoryAsInTable(Row);
    }
}
