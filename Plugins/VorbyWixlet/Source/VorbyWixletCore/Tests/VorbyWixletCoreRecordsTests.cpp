/*
 * Looks the core module up by its registered name and checks its class and that it is no game
 * module.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"
#include "VorbyWixletCoreModule.h"

#include <gtest/gtest.h>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

TEST(VorbyWixletCoreRecords, TheModuleIsRegisteredWithItsOwnModuleClass)
{
    IModuleInterface* Module = ExpectModuleRegistered("VorbyWixletCore");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    EXPECT_NE(dynamic_cast<FVorbyWixletCoreModule*>(Module), nullptr);
}
