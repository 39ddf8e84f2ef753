/*
 * Checks the module's registration and the starting verbosity of its log category.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace TarnwickRecordTesting;

TEST(RZWidgetLibraryRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZWidgetLibrary");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    // Compares the exact dynamic type, so even a subclass of the default module would fail.
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}

TEST(RZWidgetLibraryRecords, TheButtonLogCategoryStartsAtLog)
{
    ExpectLogCategoryAsInTable({"LogCommonTextButtonBase", ELogVerbosity::Log, 1});
}
