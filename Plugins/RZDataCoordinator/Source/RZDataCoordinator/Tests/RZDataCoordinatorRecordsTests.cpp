/*
 * Checks that the module is registered with the default class and that its log category starts at
 * Log.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace TarnwickRecordTesting;

TEST(RZDataCoordinatorRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZDataCoordinator");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    // Compares the exact dynamic type, so a derived class fails too.
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}

TEST(RZDataCoordinatorRecords, TheLogCategoryStartsAtLog)
{
    ExpectLogCategoryAsInTable({"LogRZDataCoordinatorSubsystem", ELogVerbosity::Log, 1});
}
