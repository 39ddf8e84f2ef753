/*
 * Looks the module up by its registered name and checks that it is a non-game module of the
 * palette's class.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"
#include "VorbyWixletCommandsModule.h"

#include <gtest/gtest.h>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

TEST(VorbyWixletCommandsRecords, TheModuleIsRegisteredWithItsOwnModuleClass)
{
    IModuleInterface* Module = ExpectModuleRegistered("VorbyWixletCommands");
    // Ends the test on null, because the next check dereferences the pointer.
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    EXPECT_NE(dynamic_cast<FVorbyWixletCommandsModule*>(Module), nullptr);
}
