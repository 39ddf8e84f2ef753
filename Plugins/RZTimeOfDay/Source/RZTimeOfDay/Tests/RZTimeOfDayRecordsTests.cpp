/*
 * Checks that the module is registered as a non-game module whose exact dynamic type is
 * FDefaultModuleImpl; a derived class would fail.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

TEST(RZTimeOfDayRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZTimeOfDay");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}
