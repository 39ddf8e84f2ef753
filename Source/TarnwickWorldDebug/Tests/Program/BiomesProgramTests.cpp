// The biome view on the program's own generated world: a capture each frame (as a debugger session
// would) keeps the world observed while it is made, so the biome observation records the biome stamp
// spawner's pass, and the statistics compare it with the live stamps.

#include "GeneratedWorldRun.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Containers/Ticker.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Actor.h"
#include "PCGComponent.h"
#include "Providers/RZ_WorldDebugBiomesView.h"
#include "System/TarnwickHeadlessSession.h"
#include "TempSavedFolder.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace
{
// Collects results across the frames of one run. The captures happen inside the run's callback and
// the assertions come after the run has returned, so everything needed later is copied here and no
// pointer into the world is kept.
struct FSeen
{
    int32 Captures = 0;
    // The highest count of any single frame, so a later frame that shows fewer stamps does not
    // lower it.
    int32 MostStampObservations = 0;
    FString StampKey;
    FString StampStatsKey;
    int32 MostReports = 0;
    int32 MostReportEntries = 0;
    TArray<FRZ_WorldDebugStatGroup> Stats;
};

// Takes one capture and folds it into Seen. It returns early on frames without a play world or
// with one being torn down, and those frames do not count as captures.
void CaptureEachFrame(FSeen& Seen)
{
    UWorld* World = GEngine ? GEngine->GetCurrentPlayWorld() : nullptr;
    if (!World || World->IsTearingDown()) return;
    FRZ_WorldDebugQuery Query;
    Query.bStats = true;
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, FBox2D(FVector2D(-2.0e6, -2.0e6), FVector2D(2.0e6, 2.0e6)), Query);
    ++Seen.Captures;
    int32 Stamps = 0;
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        // Other entries of the biome layer are skipped: a stamp is recognised by the ":stamp:"
        // part of its key.
        if (Entry.Layer != ERZ_WorldDebugLayer::Biomes || !Entry.Key.Contains(TEXT(":stamp:"))) continue;
        ++Stamps;
        // Both keys are overwritten together, so they belong to the same stamp, the last one seen.
        // The test relies on that when it checks that one is the prefix of the other.
        Seen.StampKey = Entry.Key;
        Seen.StampStatsKey = Entry.StatsRowKey;
    }
    Seen.MostStampObservations = FMath::Max(Seen.MostStampObservations, Stamps);
    // A frame without statistics leaves the previous tables in place, so the test reads the last
    // tables that were delivered.
    if (!Frame.Stats.IsEmpty()) Seen.Stats = Frame.Stats;

    // The stamp results above are already stored at this point, so a missing subsystem leaves only
    // the report maxima at their old values.
    URZ_WorldDebugBiomeObservation* Observation = World->GetSubsystem<URZ_WorldDebugBiomeObservation>();
    if (!Observation) return;
    int32 Reports = 0;
    int32 Entries = 0;
    // Reports are looked up by PCG component, so the components of every actor in the world are
    // visited.
    for (TActorIterator<AActor> It(World); It; ++It)
    {
        TArray<UPCGComponent*> Components;
        It->GetComponents(Components);
        for (UPCGComponent* Component : Components)
        {
            Observation->ForEachReport(Component, [&](const URZ_WorldDebugBiomeObservation::FRZ_WorldDebugPlacementReport& Report) {
                ++Reports;
                Entries += Report.Entries.Num();
            });
        }
    }
    Seen.MostReports = FMath::Max(Seen.MostReports, Reports);
    Seen.MostReportEntries = FMath::Max(Seen.MostReportEntries, Entries);
}

// Returns a pointer into Stats, or null if no table has this id. It stays valid only while the
// array is unchanged.
const FRZ_WorldDebugStatGroup* FindTable(const TArray<FRZ_WorldDebugStatGroup>& Stats, const TCHAR* Id)
{
    return Stats.FindByPredicate([Id](const FRZ_WorldDebugStatGroup& Table) { return Table.Id == Id; });
}
}

TEST(WorldDebugProgramBiomes, TheGeneratedWorldsBiomeStampsAndItsSpawnersPassAreObservedAndCompared)
{
    const FTempSavedFolder Saved("tw-world-debug-biomes");
    FSeen Seen;
    // Long enough for a statistics rebuild (at most one a second) after the world is made.
    const FGeneratedWorldRun Program = RunGeneratedWorld(TEXT("Biomes"), 1234, 2.5, [&Seen] { CaptureEachFrame(Seen); });
    const std::string& Out = Program.Out;
    ASSERT_EQ(Program.ExitCode, ETarnwickExitCode::Success) << Program.Err;
    ASSERT_GT(Seen.Captures, 0);

    // The stamps of the spawner's pass, as observations.
    EXPECT_GT(Seen.MostStampObservations, 0) << Out;
    // A stamp's key is its statistics row key followed by ":stamp:X=" and the rest, so a row key K
    // gives a key starting "K:stamp:X=".
    EXPECT_TRUE(Seen.StampKey.StartsWith(Seen.StampStatsKey + TEXT(":stamp:X="))) << *Seen.StampKey;
    // The pass itself, recorded while the world was made.
    EXPECT_GT(Seen.MostReports, 0) << "the spawner's execution, recorded while observed";
    EXPECT_GT(Seen.MostReportEntries, 0);

    // The statistics: every live stamp counted on its biome type's row, the pass's targets recorded.
    const FRZ_WorldDebugStatGroup* Microbiomes = FindTable(Seen.Stats, TEXT("layer:8"));
    const FRZ_WorldDebugStatGroup* Placement = FindTable(Seen.Stats, TEXT("placement.biomes"));
    ASSERT_NE(Microbiomes, nullptr);
    ASSERT_NE(Placement, nullptr);
    int32 Observed = 0;
    int32 Targets = 0;
    for (const FRZ_WorldDebugStatRow& Row : Microbiomes->Rows)
    {
        Observed += Row.GetCount(TEXT("Observed"));
        Targets += Row.GetCount(TEXT("Target"));
    }
    // The total is taken from the last delivered tables, the maximum from any one frame, so the
    // two need not be equal; the total must just not be smaller.
    EXPECT_GE(Observed, Seen.MostStampObservations);
    const FRZ_WorldDebugStatRow* StampRow =
        Microbiomes->Rows.FindByPredicate([&Seen](const FRZ_WorldDebugStatRow& Row) { return Row.Key == Seen.StampStatsKey; });
    ASSERT_NE(StampRow, nullptr) << *Seen.StampStatsKey;
    EXPECT_GT(StampRow->GetCount(TEXT("Observed")), 0);
    EXPECT_GT(StampRow->GetCount(TEXT("Target")), 0);
    EXPECT_EQ(StampRow->GetCount(TEXT("PassPlaced")), StampRow->GetCount(TEXT("Target"))) << "the content has candidates to spare";
    EXPECT_EQ(StampRow->Severity, 1) << *StampRow->Note;
    EXPECT_GT(Targets, 0) << "a completed pass's targets";
    int32 Placed = 0;
    for (const FRZ_WorldDebugStatRow& Row : Placement->Rows) Placed += Row.GetCount(TEXT("Placed"));
    EXPECT_GT(Placement->Rows.Num(), 0);
    // The two sums come from different tables, one of live stamps and one of placements, so
    // equality means that neither counts a stamp the other lacks.
    EXPECT_EQ(Placed, Observed) << "every live stamp came from the recorded pass";
    // FindByPredicate returns null when nothing matches, so equality with nullptr means that no
    // issue has this reason.
    EXPECT_EQ(Placement->CaptureIssues.FindByPredicate([](const FRZ_WorldDebugCaptureIssue& Issue) {
        return Issue.Reason == TEXT("No candidate reports. Regenerate with capture enabled.");
    }),
              nullptr);
}
