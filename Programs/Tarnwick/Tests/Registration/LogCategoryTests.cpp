/*
 * Checks the registered log categories against two tables, then by sending real messages. The
 * first test hands each table row to a shared helper; the others open an FLogCapture and count
 * which UE_LOG calls reach it. Category verbosity is state shared by the whole process, so a test
 * that changes a level has to put the default back, or the table test would depend on the order in
 * which tests run.
 */
#include "CoreMinimal.h"
#include "Logging/LogCapture.h"
#include "Map/TarnwickMapSplineLog.h"
#include "PCG/TarnwickPCGSplineLog.h"
#include "TarnwickGameLog.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

using namespace TarnwickRecordTesting;

namespace
{
constexpr ELogVerbosity::Type Log = ELogVerbosity::Log;
constexpr ELogVerbosity::Type Display = ELogVerbosity::Display;

// The game module's categories. LogSpline has two records of the game module and one of the
// locations plugin, which this executable links too.
const FLogCategoryRow GGameCategories[] = {
    {"LogTarnwick", Log},
    {"LogTarnwickAbilitySystem", Log},
    {"LogTarnwickAssetManager", Log},
    {"LogTarnwickCamera", Display},
    {"LogTarnwickCheatManager", Log},
    {"LogTarnwickGASLibrary", Log},
    {"LogTarnwickGameplayEffect", Log},
    {"LogTarnwickInventory", Display},
    {"LogTarnwickSpringArm", Display},
    {"LogTarnwickUIActionRouter", Log},
    {"LogPurroNavigation", Display},
    {"LogTWLandscape", Log},
    {"LogRZFoliage", Log},
    {"LogRZGauntlet", Log},
    {"LogRZSignificance", Log},
    {"LogRZ_LostRivivoWorldSubsystem", Log},
    {"LogRZ_SearchAreaSubsystem", Log},
    {"LogRZ_SimpleActorSpawnHandler", Log},
    {"LogRZ_StructureInstances", Log},
    {"LogCharacterMovement", Log},
    {"LogMutatorSubsystem", Log},
    {"LogPerformance", Display},
    {"LogPlayerDialogue", Log},
    {"LogSpline", Log, 3},
    {"LogStaticMeshFunctionLibrary", Log},
    {"LogWorldLifecycle", Log},
};

// The plugins' categories, all linked into the game module's tests.
const FLogCategoryRow GPluginCategories[] = {
    {"LogRZSubsystemBackedByRepActor", Log},
    {"LogRZWorldSeed", Log},
    {"LogRZ_JsonProcessors", Log},
    {"LogRZ_SaveLoad", Log},
    {"LogRZPlayerStart", Log},
    {"LogRZActorSpawnHandler", Log},
    {"LogRZ_ActorArchetypeSettings", Log},
    {"LogRZ_ActorRecord", Log},
    {"LogRZ_BudgetScaler", Log},
    {"LogRZ_DynamicSpawningBlueprintFunctionLibrary", Log},
    {"LogRZ_ProximitySpawnManager", Log},
    {"LogRZ_SpatialBudgetSubsystem", Log},
    {"LogRZ_SpatialSpawnResolverSubsystem", Log},
    {"LogRZ_SpawnActorHandlerWorldSubsystem", Log},
    {"LogRZCharacterPlacement", Log},
    {"LogRZCallbackSubsystem", Log},
    {"LogRZDialogueInstance", Log},
    {"LogRZDialogueSubsystem", Log},
    {"LogCommonTextButtonBase", Log},
    {"LogRZAchievements", Log},
    {"LogRZDataCoordinatorSubsystem", Log},
    {"LogRZAttributeContribution", Log},
    {"LogRZFogOfWar", Log},
    {"LogRZWorldDebugLegend", Log},
    {"LogRZWorldDebugTravel", Log},
    {"LogRZGridQuery", Log},
    {"LogImpostorCollision", Log},
    {"LogInteractableFoliageActorPool", Log},
    {"LogRZWorldMap", Log},
    {"LogRZLocations", Log},
    {"LogRZSpatialStreaming", Log},
    {"LogRZTasks", Log},
    {"LogRZBehaviorTree", Log},
    {"LogRZQuestStateSubsystem", Log},
    {"LogVoronoiDiagram", Log},
};
}

// Holds only while each category still has its default level, which is why the last test here
// restores the two names it changes.
TEST(GameLogCategories, EveryCategoryHasItsDefaultAndCompiledVerbosity)
{
    for (const FLogCategoryRow& Row : GGameCategories)
    {
        ExpectLogCategoryAsInTable(Row);
    }
    for (const FLogCategoryRow& Row : GPluginCategories)
    {
        ExpectLogCategoryAsInTable(Row);
    }
}

// Log is more detailed than Display, so a category whose default is Display drops Log messages and
// passes Display, Warning and Error. The five categories used here are the rows marked Display in
// the game table; changing one of those defaults means changing both places.
TEST(GameLogCategories, DisplayDefaultCategoriesHideLogMessagesButShowDisplayAndWarnings)
{
    FLogCapture Capture;
    UE_LOG(LogPurroNavigation, Log, TEXT("hidden navigation"));
    UE_LOG(LogPerformance, Log, TEXT("hidden performance"));
    UE_LOG(LogTarnwickCamera, Log, TEXT("hidden camera"));
    UE_LOG(LogTarnwickInventory, Log, TEXT("hidden inventory"));
    UE_LOG(LogTarnwickSpringArm, Log, TEXT("hidden spring arm"));
    // Num() counts every captured message whatever its text, so a message from any other source
    // during this test would also break the counts. The five Log calls must leave it at 0, and the
    // five calls below must bring it to exactly 5.
    EXPECT_EQ(Capture.Num(), 0);

    UE_LOG(LogPurroNavigation, Display, TEXT("shown navigation"));
    UE_LOG(LogPerformance, Warning, TEXT("shown performance"));
    UE_LOG(LogTarnwickCamera, Error, TEXT("shown camera"));
    UE_LOG(LogTarnwickInventory, Display, TEXT("shown inventory"));
    UE_LOG(LogTarnwickSpringArm, Display, TEXT("shown spring arm"));
    EXPECT_EQ(Capture.Num(), 5);
}

// The same threshold one step further down: at a default of Log, a Log message passes and the more
// detailed Verbose one does not. The two LogSpline objects share a name but live in different
// namespaces, so each is logged to separately and adds its own hit to the 4.
TEST(GameLogCategories, OtherCategoriesShowLogMessagesButNotVerboseOnes)
{
    FLogCapture Capture;
    UE_LOG(LogTarnwick, Log, TEXT("shown"));
    UE_LOG(LogWorldLifecycle, Log, TEXT("shown"));
    UE_LOG(TarnwickPCG::LogSpline, Log, TEXT("shown"));
    UE_LOG(TarnwickMap::LogSpline, Log, TEXT("shown"));
    UE_LOG(LogTarnwick, Verbose, TEXT("hidden"));
    EXPECT_EQ(Capture.Count(TEXT("shown")), 4);
    EXPECT_EQ(Capture.Count(TEXT("hidden")), 0);
}

TEST(GameLogCategories, ACategoryTurnedUpByNameShowsItsLogMessagesAndAllSplineRecordsFollowTheirName)
{
    FLogCapture Capture;
    FLogCategoryRegistry::Get().SetVerbosityByName(FName("LogPurroNavigation"), ELogVerbosity::Log);
    UE_LOG(LogPurroNavigation, Log, TEXT("now shown"));
    EXPECT_EQ(Capture.Count(TEXT("now shown")), 1);
    // Back to the table's Display, since the change made by name would otherwise outlive this
    // test.
    LogPurroNavigation.ResetToDefaultVerbosity();

    // The return value is the number of records carrying the name, the same 3 as in the LogSpline
    // row of the table. One call therefore silences both objects logged to below.
    EXPECT_EQ(FLogCategoryRegistry::Get().SetVerbosityByName(FName("LogSpline"), ELogVerbosity::Warning), 3);
    UE_LOG(TarnwickPCG::LogSpline, Log, TEXT("spline hidden"));
    UE_LOG(TarnwickMap::LogSpline, Log, TEXT("spline hidden"));
    EXPECT_EQ(Capture.Count(TEXT("spline hidden")), 0);
    // Restored by name rather than object by object, because that reaches all three records while
    // this test names only two of them. Log is their default in the table.
    EXPECT_EQ(FLogCategoryRegistry::Get().SetVerbosityByName(FName("LogSpline"), ELogVerbosity::Log), 3);
}
