/*
 * Holds the console records expected of the campsite module, hands them to the shared table tests,
 * and checks how the module itself is registered.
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
// FCampsiteTest::TearDown writes the same defaults back, 5.0 and false, so a changed default has
// to change there too.
const FConsoleRow GRZCampsitesRows[] = {
    {"RZ.Campsite.StreamingUpdateInterval", EConsoleKind::Float, "5.0", ECVF_Default, true, "How often the campsite subsystem checks for streaming updates and rebalances. In seconds."},
    {"RZ.Campsite.ForceStreaming", EConsoleKind::Bool, "false", ECVF_Default, true, "If true, forces all registered campsites to be streamed in regardless of how many campsites of the same type are active. Useful for testing."},
};

}

TW_CONSOLE_RECORD_TABLE_TESTS(RZCampsites, RZCampsitesRecords, GRZCampsitesRows)

TEST(RZCampsitesRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZCampsites");
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    // Compares exact types, so a class derived from FDefaultModuleImpl would fail.
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}
