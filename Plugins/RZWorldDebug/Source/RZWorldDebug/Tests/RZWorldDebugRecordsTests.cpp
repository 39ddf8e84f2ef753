#include "CoreMinimal.h"
#include "Modules/ModuleManager.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>


using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GRZWorldDebugRows[] = {
    {"tw.WorldDebug.CacheMap", EConsoleKind::Int, "1", ECVF_Default, false,
     "Retain unchanged map drawing. Set 0 for a repaint-every-frame profiling baseline."},
    {"tw.WorldDebug.TraceLegendHover", EConsoleKind::Int, "0", ECVF_Default, false,
     "Log legend hit paths, matching entries and canvas highlight counts once per second."},
};
}

TW_CONSOLE_RECORD_TABLE_TESTS(RZWorldDebug, RZWorldDebugConsoleRecords, GRZWorldDebugRows)

// Registered, not loaded here: loading it would register "tw.WorldDebug" for the rest of the
// process, which the module's own tests start and shut down themselves (the program's registration
// tests load it and check its module object).
TEST(RZWorldDebugRecords, TheModuleIsRegistered)
{
    EXPECT_TRUE(FModuleManager::Get().IsModuleRegistered(FName(TEXT("RZWorldDebug"))));
}

TEST(RZWorldDebugRecords, LogCategoriesStartAtLogAndCompileUpToVeryVerbose)
{
    const FLogCategoryRow Rows[] = {
        {"LogRZWorldDebugLegend", ELogVerbosity::Log, 1},
        {"LogRZWorldDebugTravel", ELogVerbosity::Log, 1},
    };
    for (const FLogCategoryRow& Row : Rows) ExpectLogCategoryAsInTable(Row);
}
