/*
 * Checks two facts of the RZAchievements module through the shared test helpers: that it is
 * registered as a non-game module of exactly the default class, and its log category's settings.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace TarnwickRecordTesting;

TEST(RZAchievementsRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZAchievements");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}

TEST(RZAchievementsRecords, TheLogCategoryStartsAtLog)
{
    ExpectLogCategoryAsInTable({"LogRZAchievements", ELogVerbosity::Log, 1});
}
