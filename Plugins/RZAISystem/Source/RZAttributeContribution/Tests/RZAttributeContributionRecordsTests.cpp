/*
 * Checks that the module is registered as a non-game module and that its log category starts at
 * Log.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace TarnwickRecordTesting;

TEST(RZAttributeContributionRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZAttributeContribution");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    // Compares the dynamic type, so even a class derived from the default module would fail.
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}

TEST(RZAttributeContributionRecords, TheLogCategoryStartsAtLog)
{
    ExpectLogCategoryAsInTable({"LogRZAttributeContribution", ELogVerbosity::Log, 1});
}
