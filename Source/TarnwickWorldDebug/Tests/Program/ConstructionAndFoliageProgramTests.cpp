// The construction and foliage views over the program's own generated world: the structure the
// world's start builds is observed piece by piece and counted in the construction table, and the
// foliage the test replaces once the world is made is observed record by record and counted in the
// foliage table. Every capture is checked against what the world itself holds at that moment.

#include "GeneratedWorldRun.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Construction/RZ_StructureGridActor.h"
#include "Containers/Ticker.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "Foliage/RZ_FoliagePartitionActor.h"
#include "Foliage/RZ_FoliageReplacementWorldSubsystem.h"
#include "Model/RZ_WorldDebugStats.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "System/TarnwickHeadlessSession.h"
#include "TempSavedFolder.h"
#include "UObject/GarbageCollection.h"
#include "World/RZ_WorldCreationSubsystem.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using ELayer = ERZ_WorldDebugLayer;

// What one capture showed, next to what the world held in the same frame.
struct FConstructionSeen
{
    // WorldKeys and WorldPiecesByLabel are read from the structure actors, ObservedKeys and
    // TablePiecesByLabel from the captured frame. The test compares each pair.
    TSet<FString> WorldKeys;
    TSet<FString> ObservedKeys;
    TMap<FString, int32> WorldPiecesByLabel;
    TMap<FString, int32> TablePiecesByLabel;
    int32 UnknownStates = 0;
    int32 TableIssueCount = 0;
    // Starts true and is cleared by the first row that has an "Active" value. With no rows it
    // would stay true, but a capture without table rows is never stored in the run.
    bool bTableActiveUnavailable = true;
    TArray<FString> SelectedFacts;
    FString SelectedCommand;
};

// Three counts of the same removal records: from the partition actors, from the frame's entries
// and from the foliage table.
struct FFoliageSeen
{
    int32 WorldRecords = 0;
    int32 Observed = 0;
    int32 ReplacementKeys = 0;
    int32 TableRemovals = 0;
    bool bTableCounted = false;
};

// Lives across all frames of the run. The two bSeen flags tell a stored result from the default
// values, and the test asserts them before it reads the results.
struct FProgramRun
{
    int32 Captures = 0;
    bool bReplaced = false;
    FString SelectedKey;
    FConstructionSeen Construction;
    bool bConstructionSeen = false;
    FFoliageSeen Foliage;
    bool bFoliageSeen = false;
};

// A valid id gives "type:name", such as "StructurePiece:Foundation", the form the table's row keys
// must have to match. An invalid id gives an empty string, so such pieces are tallied together
// under an empty label.
FString LabelOf(const FPrimaryAssetId& AssetId)
{
    return AssetId.IsValid() ? AssetId.PrimaryAssetType.ToString() + TEXT(":") + AssetId.PrimaryAssetName.ToString() : FString();
}

// "<key>=<count>" in key order, for comparing two tallies.
TArray<FString> Tally(const TMap<FString, int32>& Counts)
{
    // A TMap promises no useful iteration order, so the lines are sorted before comparison. The
    // counts {B: 2, A: 1} become "A=1", "B=2", whichever was added first.
    TArray<FString> Lines;
    for (const TPair<FString, int32>& Count : Counts) Lines.Add(FString::Printf(TEXT("%s=%d"), *Count.Key, Count.Value));
    Lines.Sort();
    return Lines;
}

// The result points into Frame.Stats, so the frame must outlive it; null means that the frame has
// no table for the layer.
const FRZ_WorldDebugStatGroup* TableOfLayer(const FRZ_WorldDebugFrame& Frame, ELayer Layer)
{
    return Frame.Stats.FindByPredicate([Layer](const FRZ_WorldDebugStatGroup& Table) { return Table.Layer == static_cast<int32>(Layer); });
}

// Replaces foliage if none is recorded yet, captures, then counts the world's own records in the
// same call. Results reach Run only from captures that are complete enough to compare.
void CaptureEachFrame(FProgramRun& Run)
{
    UWorld* World = GEngine ? GEngine->GetCurrentPlayWorld() : nullptr;
    if (!World || World->IsTearingDown()) return;
    const URZ_WorldCreationSubsystem* Creation = World->GetSubsystem<URZ_WorldCreationSubsystem>();
    // Frames before the world is finished are neither captured nor counted.
    if (!Creation || !Creation->GetHasFinishedWorldCreation()) return;

    // The test's replacement: the interactable foliage west of the player start, until some is recorded.
    int32 PartitionRecords = 0;
    for (TActorIterator<ARZ_FoliagePartitionActor> It(World); It; ++It) PartitionRecords += It->ReplacedInstances.ReplacedInstanceList.Num();
    // The removal is tried again each frame until a record exists, and then stops, so the number
    // of records is not driven up by this test on every frame.
    if (PartitionRecords == 0)
    {
        if (URZ_FoliageReplacementWorldSubsystem* Replacement = URZ_FoliageReplacementWorldSubsystem::Get(World))
        {
            // The one-argument FVector sets all three axes, so the box runs from -200000 to 200000
            // in Y and Z, but only up to 1000 in X. The |= keeps an earlier success when a later
            // attempt returns false.
            Run.bReplaced |= Replacement->RemoveFoliageInBounds(FBox(FVector(-200000.0), FVector(1000.0, 200000.0, 200000.0)));
        }
    }

    FRZ_WorldDebugQuery Query;
    Query.bStats = true;
    Query.LayerMask = RZWorldDebug::LayerBit(ELayer::Construction) | RZWorldDebug::LayerBit(ELayer::Foliage);
    // Empty until a capture has shown a construction entry. The key is passed in upper case
    // although it was stored as captured, so the details appear only if the selection ignores
    // case.
    Query.SelectedKey = Run.SelectedKey.ToUpper();
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, FBox2D(FVector2D(-2.0e6, -2.0e6), FVector2D(2.0e6, 2.0e6)), Query);
    ++Run.Captures;

    FConstructionSeen Construction;
    for (TActorIterator<ARZ_StructureGridActor> It(World); It; ++It)
    {
        for (const FStructureRecord& Record : It->StructureRecords.Items)
        {
            // Must match the debugger's key format exactly, because the test looks up observed
            // keys in this set. The actor's path keeps equal structure ids of two grid actors
            // apart.
            Construction.WorldKeys.Add(FString::Printf(TEXT("%s:structure:%d"), *It->GetPathName(), Record.StructureId.Id));
            Construction.WorldPiecesByLabel.FindOrAdd(LabelOf(Record.AssetId)) += 1;
        }
    }
    FFoliageSeen Foliage;
    for (TActorIterator<ARZ_FoliagePartitionActor> It(World); It; ++It) Foliage.WorldRecords += It->ReplacedInstances.ReplacedInstanceList.Num();

    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        if (Entry.Layer == ELayer::Construction)
        {
            Construction.ObservedKeys.Add(Entry.Key);
            if (Entry.State == ERZ_WorldDebugState::Unknown && !Entry.UnavailableNote.IsEmpty()) ++Construction.UnknownStates;
            // An entry with facts is taken to be the selected one, and its command is kept along
            // with them.
            if (!Entry.Facts.IsEmpty())
            {
                for (const FRZ_WorldDebugFact& Fact : Entry.Facts) Construction.SelectedFacts.Add(Fact.Label + TEXT(": ") + Fact.Value);
                Construction.SelectedCommand = Entry.Command;
            }
            // The first construction entry is chosen once and kept. Its details can therefore show
            // up in the next capture at the earliest.
            if (Run.SelectedKey.IsEmpty()) Run.SelectedKey = Entry.Key;
        }
        else if (Entry.Layer == ELayer::Foliage)
        {
            ++Foliage.Observed;
            if (Entry.Key.Contains(TEXT(":replacement:"))) ++Foliage.ReplacementKeys;
        }
    }
    // The time check skips frames whose statistics have not been captured yet.
    if (const FRZ_WorldDebugStatGroup* Table = TableOfLayer(Frame, ELayer::Construction); Table && Frame.StatsCapturedAt > 0.0)
    {
        for (const FRZ_WorldDebugStatRow& Row : Table->Rows)
        {
            Construction.TablePiecesByLabel.Add(Row.Key, Row.GetCount(TEXT("Observed")));
            Construction.bTableActiveUnavailable &= !Row.HasValue(TEXT("Active"));
        }
        // Adds up the occurrences, not the issues: one issue with Count 4 adds 4.
        for (const FRZ_WorldDebugCaptureIssue& Issue : Table->CaptureIssues) Construction.TableIssueCount += Issue.Count;
    }
    if (const FRZ_WorldDebugStatGroup* Table = TableOfLayer(Frame, ELayer::Foliage); Table && Frame.StatsCapturedAt > 0.0)
    {
        for (const FRZ_WorldDebugStatRow& Row : Table->Rows) Foliage.TableRemovals += Row.GetCount(TEXT("Observed"));
        Foliage.bTableCounted = !Table->Rows.IsEmpty();
    }
    // The last capture with details of the selected piece, and the last one after a statistics rebuild
    // that saw the replaced foliage.
    if (!Construction.SelectedFacts.IsEmpty() && !Construction.TablePiecesByLabel.IsEmpty())
    {
        // Each later complete capture replaces this one. The local is moved from and must not be
        // read after this line.
        Run.Construction = MoveTemp(Construction);
        Run.bConstructionSeen = true;
    }
    if (Foliage.WorldRecords > 0 && Foliage.bTableCounted)
    {
        // Foliage is stored independently of construction, so one can be seen in a frame where the
        // other is incomplete.
        Run.Foliage = Foliage;
        Run.bFoliageSeen = true;
    }
}
}

// Compares the stored captures with the world's own records from the same frames. The ASSERT on
// each bSeen flag comes first, since default values would make several of the equalities hold with
// 0 on both sides.
TEST(WorldDebugProgramConstructionAndFoliage, TheGeneratedWorldsStructureAndReplacedFoliageAreObservedAndCounted)
{
    const FTempSavedFolder Saved("tw-world-debug-construction");
    FProgramRun Run;
    // Real seconds: several statistics rebuilds (one a second) after the foliage was replaced.
    const FGeneratedWorldRun Program = RunGeneratedWorld(TEXT("DebuggedBuilding"), 4242, 4.0, [&Run] { CaptureEachFrame(Run); });
    const std::string& Out = Program.Out;
    ASSERT_EQ(Program.ExitCode, ETarnwickExitCode::Success) << Program.Err;
    ASSERT_GT(Run.Captures, 0);

    ASSERT_TRUE(Run.bConstructionSeen) << "no capture with the selected piece's details and the construction table\n" << Out;
    const FConstructionSeen& Construction = Run.Construction;
    EXPECT_GE(Construction.WorldKeys.Num(), 1) << "the world's start builds a structure";
    // Equal sizes, together with each observed key being found in the world's set, mean that the
    // two sets are identical.
    EXPECT_EQ(Construction.ObservedKeys.Num(), Construction.WorldKeys.Num());
    for (const FString& Key : Construction.ObservedKeys) EXPECT_TRUE(Construction.WorldKeys.Contains(Key)) << *Key << " is no piece of the world";
    EXPECT_EQ(Construction.UnknownStates, Construction.WorldKeys.Num()) << "the content has no script reader: the renderer state is unknown";
    EXPECT_EQ(Tally(Construction.TablePiecesByLabel), Tally(Construction.WorldPiecesByLabel)) << "one row per structure asset with its pieces";
    EXPECT_TRUE(Construction.TablePiecesByLabel.Contains(TEXT("StructurePiece:Foundation")));
    EXPECT_TRUE(Construction.bTableActiveUnavailable);
    // One issue occurrence is expected per piece, matching the unknown state that each piece's
    // entry reports.
    EXPECT_EQ(Construction.TableIssueCount, Construction.WorldKeys.Num());
    EXPECT_EQ(Construction.SelectedCommand, TEXT("tw.Construction.DumpStructureGrid"));
    EXPECT_EQ(Construction.SelectedFacts.Num(), 7);
    EXPECT_TRUE(Construction.SelectedFacts.Contains(TEXT("Rendered ISM instance: unavailable / renderer not ready")));

    EXPECT_TRUE(Run.bReplaced);
    ASSERT_TRUE(Run.bFoliageSeen) << "no capture after the test's replacement counted it\n" << Out;
    const FFoliageSeen& Foliage = Run.Foliage;
    EXPECT_GT(Foliage.WorldRecords, 0);
    // With the next two checks this ties entries, replacement keys and table total to the same
    // number of records, so a record that is missed or counted twice shows up.
    EXPECT_EQ(Foliage.Observed, Foliage.WorldRecords) << "one observation per removal record";
    EXPECT_EQ(Foliage.ReplacementKeys, Foliage.Observed);
    EXPECT_EQ(Foliage.TableRemovals, Foliage.WorldRecords) << "the records of one rebuild, each counted once";
}
