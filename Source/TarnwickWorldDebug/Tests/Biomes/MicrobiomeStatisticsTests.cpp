// The Micro-biomes statistics and the "placement.biomes" table: live stamps against the placement
// reports of completed passes, the catalog's biome types, and the capture issues that say what is
// not known.

#include "Biomes/BiomesViewTestSupport.h"
#include "Biomes/PCGMicroBiomeAssets.h"
#include "Engine/AssetManager.h"

namespace
{
// Has to match the Id that MicroBiomesStatGroup gives its table, or the lookups below return null.
const FString MicrobiomesId = TEXT("layer:8");
// CaptureStats does not put this table into the frame; the provider appends it behind the
// Micro-biomes table.
const FString PlacementId = TEXT("placement.biomes");
// The numbers are not in order of gravity: Notice is 4 although it is milder than Error at 3, so
// severities are compared for equality and not by size. A plain 0, which later tests check for, is
// a row that has not been judged.
constexpr uint8 Healthy = 1;
constexpr uint8 Warning = 2;
constexpr uint8 Error = 3;
constexpr uint8 Notice = 4;
}

// One completed pass per case: the placement row's counts and the Placement rule's verdict on both
// tables (placed / target: none is an error, under half a warning, under the target a notice).
TEST_F(FBiomesViewTest, ACompletedPassFillsBothTablesAndJudgesPlacedAgainstTarget)
{
    struct FCase
    {
        const char* Name;
        int32 Target, Available, Placed;
        // Target less candidates, never below zero. The third case has 12 candidates for a target
        // of 10 and expects 0, although only 8 were placed.
        int32 Shortfall;
        uint8 Severity;
    };
    // One case for each verdict: 4 is under half of 10, 0 of 5 places nothing, 8 of 10 is over
    // half but still short, and 10 of 10 meets the target.
    const FCase Cases[] = {
        {"4 of 10 from 6 candidates", 10, 6, 4, 4, Warning},
        {"none of 5", 5, 0, 0, 5, Error},
        {"8 of 10", 10, 12, 8, 0, Notice},
        {"all 10", 10, 10, 10, 0, Healthy},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // The cases share one world and one package prefix, so the counts go into the name to keep
        // the metadata objects apart: the first case makes MB_Meadow_10_4.
        UObject* Meadow = MakeMetadata(FString::Printf(TEXT("MB_Meadow_%d_%d"), Case.Target, Case.Placed));
        UVoxelInstancedStampComponent* Stamps = SpawnStamps();
        // One live stamp in each case gives the rows something to select and keeps Observed at 1,
        // whatever number the pass claims to have placed.
        AddStamp(*Stamps, Meadow, FTransform(FVector(100.0, 0.0, 0.0)), 800.0f, 600.0f);
        UPCGComponent* Producer = SpawnProducer(TEXT("Biomes"));
        Observe();
        RunSpawner(Producer, MakeNode(), {{Meadow, Case.Target, Case.Available, Case.Placed}});
        // Completes the report. Until this event the counts are those of an unfinished pass, which
        // do not belong in the tables.
        Producer->OnPCGGraphGeneratedExternal.Broadcast(Producer);

        const FRZ_WorldDebugFrame Frame = CaptureStats();
        const FRZ_WorldDebugStatRow* Placement = FindRow(FindTable(Frame, PlacementId), PlacementKey(Producer, Meadow));
        ASSERT_NE(Placement, nullptr);
        // The owning actor's name tells rows of one biome type apart when several producers place
        // it.
        EXPECT_EQ(Placement->Label, Meadow->GetName() + TEXT(" / ") + Producer->GetOwner()->GetName());
        EXPECT_EQ(Placement->GetCount(TEXT("Target")), Case.Target);
        EXPECT_EQ(Placement->GetCount(TEXT("Available")), Case.Available);
        EXPECT_EQ(Placement->GetCount(TEXT("Placed")), Case.Placed);
        EXPECT_EQ(Placement->GetCount(TEXT("Shortfall")), Case.Shortfall);
        EXPECT_EQ(Placement->Severity, Case.Severity);
        EXPECT_EQ(Placement->Note, TEXT("Producer: ") + Producer->GetPathName());
        EXPECT_EQ(Placement->ObjectPath, Producer->GetPathName());
        // The key names the live stamp by its metadata and position, with three decimals, so
        // selecting the row leads to the stamp, while ObjectPath leads to the producer.
        EXPECT_EQ(Placement->SelectionKey, Meadow->GetPathName() + TEXT(":stamp:X=100.000 Y=0.000 Z=0.000"));

        const FRZ_WorldDebugStatRow* Row = FindRow(FindTable(Frame, MicrobiomesId), Meadow->GetPathName());
        ASSERT_NE(Row, nullptr);
        EXPECT_EQ(Row->GetCount(TEXT("Observed")), 1);
        EXPECT_EQ(Row->GetCount(TEXT("Target")), Case.Target);
        EXPECT_EQ(Row->GetCount(TEXT("PassPlaced")), Case.Placed);
        EXPECT_EQ(Row->Severity, Case.Severity);
        // Live stamps and a completed report are both there, so nothing is left to explain.
        EXPECT_TRUE(Row->Note.IsEmpty()) << *Row->Note;
        EXPECT_EQ(FindIssue(FindTable(Frame, PlacementId), TEXT("No candidate reports. Regenerate with capture enabled.")), nullptr);

        // The next case captures the same world, so this case's stamp and producer have to go
        // first.
        Stamps->GetOwner()->Destroy();
        Producer->GetOwner()->Destroy();
    }
}

// Two producers of one biome type: one Micro-biomes row adding both passes, one placement row each.
TEST_F(FBiomesViewTest, TwoProducersOfOneBiomeTypeAddUpInItsRowAndKeepTheirOwnPlacementRows)
{
    UObject* Meadow = MakeMetadata(TEXT("MB_Meadow"));
    UVoxelInstancedStampComponent* Stamps = SpawnStamps();
    AddStamp(*Stamps, Meadow, FTransform(FVector(100.0, 0.0, 0.0)), 800.0f, 600.0f);
    AddStamp(*Stamps, Meadow, FTransform(FVector(-700.0, 0.0, 0.0)), 800.0f, 600.0f);
    UPCGComponent* North = SpawnProducer(TEXT("North"));
    UPCGComponent* South = SpawnProducer(TEXT("South"));
    Observe();
    // 6 of 6 here and 3 of 4 from the other producer add up to a target of 10 and 9 placed in the
    // biome type's row, while the placement rows keep 6 and 3.
    RunSpawner(North, MakeNode(), {{Meadow, 6, 6, 6}});
    RunSpawner(South, MakeNode(), {{Meadow, 4, 3, 3}});
    North->OnPCGGraphGeneratedExternal.Broadcast(North);
    South->OnPCGGraphGeneratedExternal.Broadcast(South);

    const FRZ_WorldDebugFrame Frame = CaptureStats();
    const FRZ_WorldDebugStatRow* Row = FindRow(FindTable(Frame, MicrobiomesId), Meadow->GetPathName());
    ASSERT_NE(Row, nullptr);
    // Counts the two stamps in the world and not the 9 that the passes report. The two numbers
    // come from different sources and need not agree.
    EXPECT_EQ(Row->GetCount(TEXT("Observed")), 2);
    EXPECT_EQ(Row->GetCount(TEXT("Target")), 10);
    EXPECT_EQ(Row->GetCount(TEXT("PassPlaced")), 9);
    EXPECT_EQ(Row->SelectionKey, Meadow->GetPathName() + TEXT(":stamp:X=100.000 Y=0.000 Z=0.000")) << "the first stamp walked";
    EXPECT_TRUE(Row->bHasPosition);
    // In this table the path leads to the component that holds the stamp; in the placement table
    // it leads to the producer.
    EXPECT_EQ(Row->ObjectPath, Stamps->GetPathName());
    const FRZ_WorldDebugStatRow* NorthRow = FindRow(FindTable(Frame, PlacementId), PlacementKey(North, Meadow));
    const FRZ_WorldDebugStatRow* SouthRow = FindRow(FindTable(Frame, PlacementId), PlacementKey(South, Meadow));
    ASSERT_NE(NorthRow, nullptr);
    ASSERT_NE(SouthRow, nullptr);
    EXPECT_EQ(NorthRow->GetCount(TEXT("Placed")), 6);
    EXPECT_EQ(SouthRow->GetCount(TEXT("Placed")), 3);
    // 3 of 4 is short of the target but not under half, so it is a notice and not a warning.
    EXPECT_EQ(SouthRow->Severity, Notice);
    EXPECT_EQ(Frame.Stats.Last().Id, PlacementId) << "appended after the frame's tables";
}

// A report of a producer still generating is unfinished: issues with state Updating on both tables,
// and no "target not recorded" for its biome type although its stamps are live.
TEST_F(FBiomesViewTest, AReportOfABusyProducerIsUnfinishedAndHoldsBackTheMissingTargetIssue)
{
    UObject* Meadow = MakeMetadata(TEXT("MB_Meadow"));
    UObject* Marsh = MakeMetadata(TEXT("MB_Marsh"));
    UVoxelInstancedStampComponent* Stamps = SpawnStamps();
    AddStamp(*Stamps, Meadow, FTransform(FVector(0.0, 0.0, 0.0)), 800.0f, 600.0f);
    AddStamp(*Stamps, Marsh, FTransform(FVector(5000.0, 0.0, 0.0)), 800.0f, 600.0f);
    AddStamp(*Stamps, Marsh, FTransform(FVector(9000.0, 0.0, 0.0)), 0.0f, 600.0f);
    UPCGComponent* Producer = SpawnProducer(TEXT("Biomes"));
    // A graph without any nodes of its own is enough for Generate to start and leave the component
    // busy, as the two assertions below confirm.
    Producer->SetGraph(Keep(NewObject<UPCGGraph>(GetTransientPackage())));
    Observe();
    // Generation starts before the execution is played, because the start event drops a
    // component's reports; in the other order the report could be lost before the capture.
    ASSERT_TRUE(Producer->Generate());
    ASSERT_TRUE(Producer->IsGenerating());
    RunSpawner(Producer, MakeNode(), {{Meadow, 5, 5, 5}});

    const FRZ_WorldDebugFrame Frame = CaptureStats();
    const FRZ_WorldDebugStatGroup* Microbiomes = FindTable(Frame, MicrobiomesId);
    const FRZ_WorldDebugStatGroup* Placement = FindTable(Frame, PlacementId);
    const FRZ_WorldDebugCaptureIssue* Unfinished = FindIssue(Microbiomes, TEXT("Placement report unfinished."));
    const FRZ_WorldDebugCaptureIssue* CandidateUnfinished = FindIssue(Placement, TEXT("Candidate report unfinished."));
    ASSERT_NE(Unfinished, nullptr);
    ASSERT_NE(CandidateUnfinished, nullptr);
    // The one unfinished report shows up on both tables. Only the reason differs; state, unit and
    // source have to be the same.
    for (const FRZ_WorldDebugCaptureIssue* Issue : {Unfinished, CandidateUnfinished})
    {
        EXPECT_EQ(Issue->State, ERZ_WorldDebugCaptureState::Updating);
        EXPECT_EQ(Issue->Unit, TEXT("placement results"));
        ASSERT_EQ(Issue->Sources.Num(), 1);
        EXPECT_EQ(Issue->Sources[0].Path, Meadow->GetPathName());
        EXPECT_EQ(Issue->Sources[0].Context, Producer->GetPathName());
    }
    const FRZ_WorldDebugStatRow* MeadowRow = FindRow(Microbiomes, Meadow->GetPathName());
    ASSERT_NE(MeadowRow, nullptr);
    EXPECT_EQ(MeadowRow->Note, TEXT("Placement result unverified."));
    // The pass reported 5 of 5, but an unfinished count must not reach the row. The value is left
    // unset, since a 0 would read as a target of nothing.
    EXPECT_FALSE(MeadowRow->HasValue(TEXT("Target")));
    // An unfinished report gives an issue and no placement row; the row comes with a completed
    // pass.
    EXPECT_EQ(FindRow(Placement, PlacementKey(Producer, Meadow)), nullptr);

    // The marsh has live stamps (one without a size still counts) and no report at all.
    const FRZ_WorldDebugStatRow* MarshRow = FindRow(Microbiomes, Marsh->GetPathName());
    ASSERT_NE(MarshRow, nullptr);
    EXPECT_EQ(MarshRow->GetCount(TEXT("Observed")), 2);
    EXPECT_EQ(MarshRow->Note, TEXT("Live stamps counted; target not recorded."));
    const FRZ_WorldDebugCaptureIssue* NotRecorded = FindIssue(Microbiomes, TEXT("Placement target not recorded."));
    const FRZ_WorldDebugCaptureIssue* CandidateNotRecorded = FindIssue(Placement, TEXT("Candidate report not recorded."));
    ASSERT_NE(NotRecorded, nullptr);
    ASSERT_NE(CandidateNotRecorded, nullptr);
    for (const FRZ_WorldDebugCaptureIssue* Issue : {NotRecorded, CandidateNotRecorded})
    {
        EXPECT_EQ(Issue->State, ERZ_WorldDebugCaptureState::NotRecorded);
        // Counts biome types and not stamps: the marsh has two live stamps and still adds only 1.
        EXPECT_EQ(Issue->Count, 1) << "the meadow's unfinished report holds its own back";
        ASSERT_EQ(Issue->Sources.Num(), 1);
        EXPECT_EQ(Issue->Sources[0].Path, Marsh->GetPathName());
        EXPECT_EQ(Issue->Sources[0].Type, TEXT("MB_Marsh"));
    }
    EXPECT_EQ(FindIssue(Placement, TEXT("No candidate reports. Regenerate with capture enabled.")), nullptr) << "already incomplete";
}

// Without any observed pass the placement table says so once; a finished pass whose stamps are all
// gone is a Downstream finding.
TEST_F(FBiomesViewTest, NoObservedPassIsOneIssueAndAPassWithoutLiveStampsIsADownstreamFinding)
{
    {
        // Nothing is being observed yet, so this capture meets no report at all. The scope lets
        // the second half declare a Frame of its own.
        const FRZ_WorldDebugFrame Frame = CaptureStats();
        const FRZ_WorldDebugStatGroup* Placement = FindTable(Frame, PlacementId);
        ASSERT_NE(Placement, nullptr);
        ASSERT_EQ(Placement->CaptureIssues.Num(), 1);
        const FRZ_WorldDebugCaptureIssue& Issue = Placement->CaptureIssues[0];
        EXPECT_EQ(Issue.Reason, TEXT("No candidate reports. Regenerate with capture enabled."));
        EXPECT_EQ(Issue.State, ERZ_WorldDebugCaptureState::NotRecorded);
        EXPECT_EQ(Issue.Unit, TEXT("conditions"));
        ASSERT_EQ(Issue.Sources.Num(), 1);
        // No biome type or producer can be named when there are no reports, so the world itself is
        // the source.
        EXPECT_EQ(Issue.Sources[0].Path, World->GetPathName());
        EXPECT_FALSE(Placement->bComplete);
    }
    // No stamps are spawned for this type: 3 placed against 0 observed is the contradiction that
    // the Downstream rule reports.
    UObject* Meadow = MakeMetadata(TEXT("MB_Meadow"));
    UPCGComponent* Producer = SpawnProducer(TEXT("Biomes"));
    Observe();
    RunSpawner(Producer, MakeNode(), {{Meadow, 3, 3, 3}});
    Producer->OnPCGGraphGeneratedExternal.Broadcast(Producer);
    const FRZ_WorldDebugFrame Frame = CaptureStats();
    const FRZ_WorldDebugStatRow* Row = FindRow(FindTable(Frame, MicrobiomesId), Meadow->GetPathName());
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Row->GetCount(TEXT("Observed")), 0);
    // 3 of 3 meets the target, so the Placement rule has nothing to object to; this warning comes
    // from the missing stamps alone.
    const FRZ_WorldDebugStatFinding* Downstream = FindFinding(Row, TEXT("Downstream"));
    ASSERT_NE(Downstream, nullptr);
    EXPECT_EQ(Downstream->Severity, Warning);
    EXPECT_EQ(Downstream->Message, TEXT("Placement points exist; live stamps missing."));
    // Missing stamps are a finding on the row. They are no gap in the capture, so the placement
    // table stays without issues.
    EXPECT_TRUE(FindTable(Frame, PlacementId)->CaptureIssues.IsEmpty());
}

// The catalog's biome types: a loaded collection keys its row by its metadata and names it by its
// display name; one without metadata or not loaded gets a "catalog:" row that says why.
TEST_F(FBiomesViewTest, TheCatalogGivesEveryBiomeTypeARowAndSaysWhyItCannotBeMatched)
{
    // The manager has to be installed before Get is called. The catalog's biome types are the
    // primary assets registered with it below.
    ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
    UAssetManager& Manager = UAssetManager::Get();
    // Makes a collection that is in memory and registers it as a MicroBiome primary asset under
    // its own name. Without bMetadata the collection has nothing to match stamps by, and an empty
    // DisplayName makes the row fall back to the asset's name.
    const auto MakeCollection = [this, &Manager](const FString& Name, bool bMetadata, const TCHAR* DisplayName) {
        UPackage* Outer = CreatePackage(*(Package + TEXT("/") + Name));
        UPCGMicroBiomeDataCollection* Collection = Keep(NewObject<UPCGMicroBiomeDataCollection>(Outer, FName(*Name), RF_Public));
        // Lives in the collection's package, so it needs a name of its own: MB_CatalogNamed gets
        // MB_CatalogNamed_Metadata.
        if (bMetadata) Collection->MicroBiomeMetaData = Keep(NewObject<UVoxelFloatMetadata>(Outer, FName(*(Name + TEXT("_Metadata")))));
        Collection->DisplayName = FText::FromString(DisplayName);
        // A fatal assertion returns without a value, which a lambda that returns a pointer cannot
        // do; hence EXPECT.
        EXPECT_TRUE(Manager.AddPrimaryAsset(FPrimaryAssetId(TEXT("MicroBiome"), FName(*Name)), FSoftObjectPath(Collection)));
        return Collection;
    };
    UPCGMicroBiomeDataCollection* Named = MakeCollection(TEXT("MB_CatalogNamed"), true, TEXT("Sunny Meadow"));
    UPCGMicroBiomeDataCollection* Unnamed = MakeCollection(TEXT("MB_CatalogUnnamed"), true, TEXT(""));
    MakeCollection(TEXT("MB_CatalogBare"), false, TEXT("Bare"));
    // Only this path is registered and no object is made for it, so the catalog knows the type
    // while its asset is not in memory.
    const FString UnloadedPath = Package + TEXT("/MB_CatalogUnloaded.MB_CatalogUnloaded");
    ASSERT_TRUE(Manager.AddPrimaryAsset(FPrimaryAssetId(TEXT("MicroBiome"), FName(TEXT("MB_CatalogUnloaded"))), FSoftObjectPath(UnloadedPath)));
    // A live stamp of the named type lands on the catalog's row.
    UVoxelInstancedStampComponent* Stamps = SpawnStamps();
    AddStamp(*Stamps, Named->MicroBiomeMetaData, FTransform(FVector(0.0, 0.0, 0.0)), 800.0f, 600.0f);

    const FRZ_WorldDebugFrame Frame = CaptureStats();
    const FRZ_WorldDebugStatGroup* Microbiomes = FindTable(Frame, MicrobiomesId);
    struct FCase
    {
        FString Key;
        FString Label;
        // Tells a real 0 from no value. The unnamed type can be matched and has 0 stamps; the bare
        // and the unloaded type cannot be matched, so their rows must not claim a count.
        bool bObserved;
        int32 Observed;
        FString Note;
    };
    const FCase Cases[] = {
        {Named->MicroBiomeMetaData->GetPathName(), TEXT("Sunny Meadow"), true, 1, TEXT("Live stamps counted; target not recorded.")},
        {Unnamed->MicroBiomeMetaData->GetPathName(), TEXT("MB_CatalogUnnamed"), true, 0, TEXT("No completed placement report; target unknown.")},
        {TEXT("catalog:MicroBiome:MB_CatalogBare"), TEXT("MB_CatalogBare"), false, 0, TEXT("Missing metadata; cannot match stamps or reports.")},
        {TEXT("catalog:MicroBiome:MB_CatalogUnloaded"), TEXT("MB_CatalogUnloaded"), false, 0, TEXT("Asset unloaded; metadata unknown.")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(*Case.Key);
        const FRZ_WorldDebugStatRow* Row = FindRow(Microbiomes, Case.Key);
        ASSERT_NE(Row, nullptr);
        EXPECT_EQ(Row->Label, Case.Label);
        EXPECT_EQ(Row->HasValue(TEXT("Observed")), Case.bObserved);
        EXPECT_EQ(Row->GetCount(TEXT("Observed")), Case.Observed);
        EXPECT_EQ(Row->Note, Case.Note);
        EXPECT_EQ(Row->Severity, 0) << "unchecked until a pass is recorded";
    }
    // The row still leads to the asset, although nothing of it is loaded.
    EXPECT_EQ(FindRow(Microbiomes, TEXT("catalog:MicroBiome:MB_CatalogUnloaded"))->ObjectPath, UnloadedPath);
}

// Rows already in the table (from an earlier step of the capture) start over: no target, unchecked.
TEST_F(FBiomesViewTest, RowsAlreadyInTheTableLoseTheirTargetsUntilAPassIsRecorded)
{
    // Built by hand instead of with CaptureStats, because a row has to be in the table before the
    // provider runs.
    FRZ_WorldDebugFrame Frame;
    Frame.Stats.Add(MicroBiomesStatGroup());
    // Refers into the row array. The capture may add rows and move the array, so the row is looked
    // up again afterwards.
    FRZ_WorldDebugStatRow& Earlier = Frame.Stats[0].AddRow(TEXT("earlier"), TEXT("Earlier"));
    // 9 of 9 would read as a met target if the capture kept these values.
    Earlier.SetCount(TEXT("Target"), 9);
    Earlier.SetCount(TEXT("PassPlaced"), 9);
    Resources->CaptureResourceStats(Frame);
    const FRZ_WorldDebugStatRow* Row = FindRow(FindTable(Frame, MicrobiomesId), TEXT("EARLIER"));
    ASSERT_NE(Row, nullptr);
    EXPECT_FALSE(Row->HasValue(TEXT("Target")));
    EXPECT_FALSE(Row->HasValue(TEXT("PassPlaced")));
    EXPECT_EQ(Row->Severity, 0);
    EXPECT_EQ(Row->Note, TEXT("Live stamps observed; intended count unavailable until a placement pass is recorded."));
    int32 Earliers = 0;
    // Compares without case, so a second row whose key differs only in case would be counted too.
    for (const FRZ_WorldDebugStatRow& Each : FindTable(Frame, MicrobiomesId)->Rows) Earliers += Each.Key.Equals(TEXT("earlier"), ESearchCase::IgnoreCase) ? 1 : 0;
    EXPECT_EQ(Earliers, 1) << "found again by its key, not added twice";

    // A frame without the Micro-biomes table is left alone.
    FRZ_WorldDebugFrame Other;
    // The placement table is missing as well: it is appended only to a frame that has the
    // Micro-biomes table.
    Resources->CaptureResourceStats(Other);
    EXPECT_TRUE(Other.Stats.IsEmpty());
}
