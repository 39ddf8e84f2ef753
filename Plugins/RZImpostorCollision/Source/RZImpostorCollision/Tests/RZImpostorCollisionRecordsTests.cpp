/*
 * Checks what the module registers: its console variable with default and help text, its entry as
 * a default module that is not a game module, and its log category's verbosity.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <vector>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GRZImpostorCollisionRows[] = {
    {"ImpostorCollision.DrawDebug", EConsoleKind::Bool, "false", ECVF_Default, false, "Enable to draw debug info for grid query box."},
};

}

TW_CONSOLE_RECORD_TABLE_TESTS(RZImpostorCollision, RZImpostorCollisionRecords, GRZImpostorCollisionRows)

TEST(RZImpostorCollisionRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZImpostorCollision");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    // typeid on the dereferenced pointer compares the exact runtime type, so a class derived from
    // FDefaultModuleImpl would fail too.
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}

TEST(RZImpostorCollisionRecords, LogCategoriesStartAtLogAndCompileUpToVeryVerbose)
{
    const FLogCategoryRow Rows[] = {
    {"LogImpostorCollision", ELogVerbosity::Log, 1},
    };
    for (const FLogCategoryRow& Row : Rows)
    {
        ExpectLogCategoryAsInTable(Row);
    }
}
