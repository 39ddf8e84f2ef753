/*
 * Looks the module up by name and checks it is a plain default module, not a game module.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace TarnwickRecordTesting;

TEST(RZAggressionDebuggerRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZAggressionDebugger");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    // Compares exact types, so a class derived from FDefaultModuleImpl fails too.
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}
