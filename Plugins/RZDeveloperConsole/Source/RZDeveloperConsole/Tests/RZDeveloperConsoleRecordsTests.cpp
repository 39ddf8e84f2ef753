/*
 * Checks that the module registered under the plugin's name is a non-game module of its own class;
 * a null result stops the test before it is dereferenced.
 */
#include "CoreMinimal.h"
#include "RZDeveloperConsoleModule.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

TEST(RZDeveloperConsoleRecords, TheModuleIsRegisteredWithItsOwnModuleClass)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZDeveloperConsole");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    EXPECT_NE(dynamic_cast<FRZDeveloperConsoleModule*>(Module), nullptr);
}
