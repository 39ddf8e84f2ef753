// The PCG component observations of a running world: volumes, runtime cells made by the scheduler
// around a generation source, partition cells whose original is not loaded, and the bounds report
// of the selected component.

#include "Components/BoxComponent.h"
#include "GameFramework/Volume.h"
#include "PCGComponent.h"
#include "PCGGenSourceComponent.h"
#include "PCGGraph.h"
#include "PCGPartitionActor.h"
#include "PCGSubsystem.h"
#include "PCGVolume.h"
#include "Providers/RZ_WorldDebugPCGBounds.h"
#include "Providers/RZ_WorldDebugPCGProvider.h"
#include "Providers/RZ_WorldDebugPCGSelection.h"
#include "PCGManagedResource.h"
#include "WorldDebugTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using WorldDebugTest::FactLines;

constexpr uint32 PCGMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::PCG);

// Returns the first fact with the label, or null. The pointer leads into the entry's own array, so
// it is valid only while the frame that holds the entry lives.
const FRZ_WorldDebugFact* FindFact(const FRZ_WorldDebugEntry& Entry, const FString& Label)
{
    for (const FRZ_WorldDebugFact& Fact : Entry.Facts)
    {
        if (Fact.Label == Label) return &Fact;
    }
    return nullptr;
}

// Returns a copy of the value, so it can be read from a temporary frame within one expression. An
// absent fact gives a marker text that differs from the values expected in these tests.
FString FactValue(const FRZ_WorldDebugEntry& Entry, const FString& Label)
{
    const FRZ_WorldDebugFact* Fact = FindFact(Entry, Label);
    return Fact ? Fact->Value : FString(TEXT("<missing>"));
}

// One point-grid node without edges is enough to make the component generate real output data.
FString GridGraphJson()
{
    return TEXT(R"({
        "Nodes": [{"Name": "Grid", "Class": "UPCGCreatePointsGridSettings", "Settings": {"CellSize": 2500.0, "PointExtent": 25}}],
        "Edges": []
    })");
}
}

class FWorldDebugPCGTest : public FWorldDebugWorldTest
{
protected:
    // The subsystem is fetched once the base fixture has made the world; the runtime test uses it
    // to follow the scheduler.
    void SetUp() override
    {
        FWorldDebugWorldTest::SetUp();
        Subsystem = UPCGSubsystem::GetInstance(World);
        ASSERT_NE(Subsystem, nullptr);
    }

    // The spawn is deferred because extent, graph and trigger have to be set before FinishSpawning
    // completes the actor. The extent is a half size, so 300 makes a box 600 cm wide. A null graph
    // is accepted and gives a component that has nothing to generate.
    APCGVolume* SpawnVolume(UPCGGraph* Graph, EPCGComponentGenerationTrigger Trigger, const FVector& Location, const FVector& Extent)
    {
        APCGVolume* Volume = World->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform(Location));
        Volume->BoxExtent = Extent;
        Volume->GetPCGComponent()->Graph = Graph;
        Volume->GetPCGComponent()->GenerationTrigger = Trigger;
        Volume->FinishSpawning(FTransform(Location));
        return Volume;
    }
    UPCGGraph* LoadGraph()
    {
        FString Error;
        // The name passed here is the one that appears in the expected labels, such as "GridGraph
        // / domain".
        UPCGGraph* Graph = UPCGGraph::LoadFromJson(GridGraphJson(), World, FName(TEXT("GridGraph")), Error);
        // This is an EXPECT because the ASSERT macros return without a value and cannot be used in
        // a function that returns one. A failed load therefore reports its error and hands null to
        // the caller.
        EXPECT_NE(Graph, nullptr) << *Error;
        return Graph;
    }
    // Drives world ticks of a thirtieth of a second, which the generation tasks and the runtime
    // scheduler need in order to progress.
    void Frames(int32 Count)
    {
        for (int32 Index = 0; Index < Count; ++Index) World->Tick(LEVELTICK_All, 1.0f / 30.0f);
    }
    // With the defaults the bounds span 20 km each way and all layers are on, so nothing in these
    // tests is filtered out by accident. Passing a key selects that component, which adds the
    // detailed facts to its entry.
    FRZ_WorldDebugFrame Capture(const FString& Selected = FString(), uint32 Mask = RZWorldDebug::AllLayersMask,
                                const FBox2D& Bounds = FBox2D(FVector2D(-1.0e6, -1.0e6), FVector2D(1.0e6, 1.0e6)))
    {
        FRZ_WorldDebugQuery Query;
        Query.SelectedKey = Selected;
        Query.LayerMask = Mask;
        return FRZ_WorldDebugCapture::Capture(World, Bounds, Query);
    }

    UPCGSubsystem* Subsystem = nullptr;
};

// Without a graph the names fall back to "PCG" and "None", and the on-demand trigger keeps the
// component from generating, which gives the state Absent. As its own original it has no parent,
// and it is neither a domain nor a cell.
TEST_F(FWorldDebugPCGTest, AVolumeComponentIsAStandaloneOriginalWithItsFootprintAndTrigger)
{
    APCGVolume* Volume = SpawnVolume(nullptr, EPCGComponentGenerationTrigger::GenerateOnDemand, FVector(1000.0, 2000.0, 0.0), FVector(300.0, 400.0, 50.0));
    UPCGComponent* Component = Volume->GetPCGComponent();
    const FRZ_WorldDebugFrame Frame = Capture();
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Component->GetPathName());
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->Layer, ERZ_WorldDebugLayer::PCG);
    EXPECT_EQ(Entry->Label, Volume->GetName() + TEXT(" / PCG / standalone"));
    EXPECT_EQ(Entry->ContextName, Volume->GetName());
    EXPECT_TRUE(Entry->bHasPosition);
    EXPECT_EQ(Entry->Position, FVector(1000.0, 2000.0, 0.0));
    // The entry's extent holds the XY half sizes, just as BoxExtent does, and leaves out the
    // height.
    EXPECT_EQ(Entry->Extent, FVector2D(300.0, 400.0));
    EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Absent);
    EXPECT_TRUE(Entry->Parent.IsEmpty());
    EXPECT_EQ(Entry->PCG.PCGScope, ERZ_WorldDebugPCGScope::LocalComponent);
    EXPECT_EQ(Entry->PCG.PCGTrigger, ERZ_WorldDebugPCGTrigger::OnDemand);
    EXPECT_EQ(Entry->PCG.PCGProfile, Volume->GetName() + TEXT(" / PCG / standalone"));
    EXPECT_EQ(Entry->PCG.PCGIdentity, TEXT("None / standalone"));
    EXPECT_EQ(Entry->PCG.PCGOriginal, Component->GetPathName());
    EXPECT_EQ(Entry->PCG.PCGOriginalLabel, Volume->GetName() + TEXT(" / PCGComponent"));
    EXPECT_FALSE(Entry->PCG.bPCGDomain);
    EXPECT_FALSE(Entry->PCG.bPCGCell);
    EXPECT_TRUE(Entry->PCG.PCGPlacementIssue.IsEmpty());
    EXPECT_TRUE(Entry->PCG.bResourcesAvailable);
    // Unselected: only the trigger, kept for the summary and hidden from the inspector.
    ASSERT_EQ(Entry->Facts.Num(), 1) << *FactLines(*Entry);
    // Even an unselected component carries its trigger, since the summary needs it, but the flag
    // keeps it out of the inspector.
    EXPECT_EQ(Entry->Facts[0].Label, TEXT("Generation trigger"));
    EXPECT_EQ(Entry->Facts[0].Value, TEXT("GenerateOnDemand"));
    EXPECT_FALSE(Entry->Facts[0].bShowInInspector);
    EXPECT_TRUE(Entry->Facts[0].bRetainInSummary);
    EXPECT_EQ(Entry->ContentSummary, TEXT("Content not identified"));
    // A component that is placed and is its own original gives no reason for a note about
    // placement or unresolved originals.
    EXPECT_EQ(Frame.Availability.FindByPredicate([](const FRZ_WorldDebugFact& Note) { return Note.Label.StartsWith(TEXT("PCG ")); }), nullptr);
}

// The volume covers x from 4900 to 5100. The near box ends at 1000 and misses it, while the second
// box ends exactly at 4900 and shows that a shared edge counts as overlap. Selecting the key
// overrides the bounds.
TEST_F(FWorldDebugPCGTest, ComponentsOutsideTheBoundsAreSkippedUnlessSelectedAndTheHookNeedsThePCGLayer)
{
    APCGVolume* Volume = SpawnVolume(nullptr, EPCGComponentGenerationTrigger::GenerateOnDemand, FVector(5000.0, 0.0, 0.0), FVector(100.0, 100.0, 100.0));
    const FString Key = Volume->GetPCGComponent()->GetPathName();
    const FBox2D Near(FVector2D(-1000.0, -1000.0), FVector2D(1000.0, 1000.0));
    const FBox2D Touching(FVector2D(-1000.0, -1000.0), FVector2D(4900.0, 1000.0));
    EXPECT_EQ(Capture(FString(), RZWorldDebug::AllLayersMask, Near).FindEntry(Key), nullptr);
    EXPECT_NE(Capture(FString(), RZWorldDebug::AllLayersMask, Touching).FindEntry(Key), nullptr);
    EXPECT_NE(Capture(Key, RZWorldDebug::AllLayersMask, Near).FindEntry(Key), nullptr);
    // Without the PCG layer and without a selected biome the hook does not run.
    const FRZ_WorldDebugFrame Other = Capture(FString(), RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Clients));
    // The mask holds only the client layer and nothing is selected, so there is no reason to visit
    // PCG components at all.
    EXPECT_EQ(Other.FindEntry(Key), nullptr);
}

// A selected biome makes the hook look at PCG components even when their layer is off. Whether one
// then ends up in the frame is a separate decision of the frame's own filter, which lets selected
// keys through.
TEST_F(FWorldDebugPCGTest, ASelectedBiomeBringsOverlappingComponentsInWithoutThePCGLayer)
{
    APCGVolume* Inside = SpawnVolume(nullptr, EPCGComponentGenerationTrigger::GenerateOnDemand, FVector(0.0, 0.0, 0.0), FVector(100.0, 100.0, 100.0));
    APCGVolume* Far = SpawnVolume(nullptr, EPCGComponentGenerationTrigger::GenerateOnDemand, FVector(9000.0, 0.0, 0.0), FVector(100.0, 100.0, 100.0));
    FRZ_WorldDebugFrame Frame;
    Frame.Query.LayerMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Biomes);
    Frame.Query.SelectedKeys.Add(TEXT("biome:meadow"));
    FRZ_WorldDebugEntry Biome;
    Biome.Key = TEXT("biome:meadow");
    Biome.Layer = ERZ_WorldDebugLayer::Biomes;
    Biome.Position = FVector(500.0, 0.0, 0.0);
    // Bounding square of half size 500 reaches x = 0..1000: the first volume only.
    Biome.Extent = FVector2D(300.0, 400.0);
    // The half size of 500 is the length of the extent vector: the square root of 300² + 400². The
    // second volume starts at x = 8900, far beyond the square's edge at 1000.
    Frame.Entries.Add(MoveTemp(Biome));
    // The hook is called directly on a prepared frame, because the biome entry has to be there
    // before the components are compared with it.
    CaptureWorldDebugPCGComponents(World, FBox2D(FVector2D(-1.0e6, -1.0e6), FVector2D(1.0e6, 1.0e6)), Frame);
    // Offered to the frame, whose mask then filters the unselected observation out.
    EXPECT_EQ(Frame.FindEntry(Inside->GetPCGComponent()->GetPathName()), nullptr);
    EXPECT_EQ(Frame.FindEntry(Far->GetPCGComponent()->GetPathName()), nullptr);
    // An entry dropped by the layer mask is not an omission. That count must stay 0, or the viewer
    // would be told of missing data in a layer that was switched off.
    EXPECT_EQ(Frame.GetLayerOmissions(ERZ_WorldDebugLayer::PCG), 0);

    // Now both components are selected by key. Each is let through regardless of the mask, and the
    // far one also regardless of the biome's square.
    Frame.Query.SelectedKeys.Add(Inside->GetPCGComponent()->GetPathName());
    Frame.Query.SelectedKeys.Add(Far->GetPCGComponent()->GetPathName());
    CaptureWorldDebugPCGComponents(World, FBox2D(FVector2D(-1.0e6, -1.0e6), FVector2D(1.0e6, 1.0e6)), Frame);
    EXPECT_NE(Frame.FindEntry(Inside->GetPCGComponent()->GetPathName()), nullptr);
    EXPECT_NE(Frame.FindEntry(Far->GetPCGComponent()->GetPathName()), nullptr);
    // No PCG layer: no notes.
    EXPECT_TRUE(Frame.Availability.IsEmpty());
}

// A runtime component over a large volume does not show its output itself: the scheduler makes
// partition cells around the generation source. The original is observed as the domain, and a cell
// is observed as a child that points to it and inherits its scope.
TEST_F(FWorldDebugPCGTest, RuntimeCellsAreObservedUnderTheirGlobalDomain)
{
    APCGVolume* Volume = SpawnVolume(LoadGraph(), EPCGComponentGenerationTrigger::GenerateAtRuntime, FVector::ZeroVector, FVector(30000.0, 30000.0, 100.0));
    UPCGComponent* Runtime = Volume->GetPCGComponent();
    // Grid size and radius are set before the first frame is ticked, so the scheduler already
    // works with cells of 10000 cm around the source.
    Runtime->GenerationGridSize = 10000;
    Runtime->RuntimeGenerationRadius = 10000.0f;
    // A second volume carries the generation source near the origin, well inside the runtime
    // volume. It has no graph and is on demand, so it adds no output of its own.
    APCGVolume* Carrier = SpawnVolume(nullptr, EPCGComponentGenerationTrigger::GenerateOnDemand, FVector(100.0, 100.0, 0.0), FVector(10.0, 10.0, 10.0));
    UPCGGenSourceComponent* Source = NewObject<UPCGGenSourceComponent>(Carrier, FName(TEXT("GenSource")));
    Source->AttachToComponent(Carrier->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
    Source->RegisterComponent();
    // Ticks until the scheduler has nothing pending for this source. The limit of 200 frames keeps
    // a stuck scheduler from hanging the test; the check for cells below then decides.
    for (int32 Index = 0; Index < 200 && Subsystem->IsRuntimeGenerationPending(Source); ++Index) Frames(1);
    const TArray<UPCGComponent*> Cells = Subsystem->GetRuntimeCells(Runtime);
    ASSERT_FALSE(Cells.IsEmpty());
    UPCGComponent* Cell = Cells[0];
    const APCGPartitionActor* Partition = Cast<APCGPartitionActor>(Cell->GetOwner());
    ASSERT_NE(Partition, nullptr);

    // The cell is the selected key, so it alone gets the diagnostics checked further down. The
    // domain is found in the same frame because the bounds cover it.
    const FRZ_WorldDebugFrame Frame = Capture(Cell->GetPathName());
    const FRZ_WorldDebugEntry* Domain = Frame.FindEntry(Runtime->GetPathName());
    ASSERT_NE(Domain, nullptr);
    EXPECT_TRUE(Domain->PCG.bPCGDomain);
    EXPECT_EQ(Domain->PCG.PCGScope, ERZ_WorldDebugPCGScope::GlobalGrid);
    EXPECT_EQ(Domain->PCG.PCGTrigger, ERZ_WorldDebugPCGTrigger::Runtime);
    EXPECT_EQ(Domain->Label, TEXT("GridGraph / domain"));

    const FRZ_WorldDebugEntry* Observed = Frame.FindEntry(Cell->GetPathName());
    ASSERT_NE(Observed, nullptr);
    // The coordinates are read from the partition actor, as which cell comes first in the list is
    // not fixed by the test.
    const FString Coords = Partition->GetGridCoord().ToString();
    EXPECT_TRUE(Observed->PCG.bPCGCell);
    EXPECT_FALSE(Observed->PCG.bPCGDomain);
    EXPECT_EQ(Observed->Parent, Runtime->GetPathName());
    EXPECT_EQ(Observed->PCG.PCGScope, ERZ_WorldDebugPCGScope::GlobalGrid);
    EXPECT_EQ(Observed->PCG.PCGGridSize, 10000u);
    EXPECT_EQ(Observed->PCG.PCGCellCoordinates, Coords);
    // The grid size is given in metres in labels, so 10000 cm reads "100 m cells", while the
    // diagnostic facts keep the centimetres.
    EXPECT_EQ(Observed->Label, TEXT("GridGraph / 100 m cells / ") + Coords) << *Observed->PCG.PCGPlacementIssue;
    EXPECT_EQ(Observed->PCG.PCGIdentity, Runtime->GetGraph()->GetPathName() + TEXT(" / 100 m cells"));
    EXPECT_EQ(Observed->State, ERZ_WorldDebugState::Present);
    EXPECT_TRUE(Observed->PCG.bPCGGenerated);
    // The number of outputs is taken from the cell's own generated data and has to be above zero,
    // so that two empty results cannot pass as equal.
    EXPECT_EQ(Observed->PCG.PCGOutputs, Cell->GetGeneratedGraphOutput().TaggedData.Num());
    EXPECT_GT(Observed->PCG.PCGOutputs, 0);

    // The selected cell's diagnostics.
    const FString Facts = FactLines(*Observed);
    // For a partition cell the owner name is that of the original volume; the partition actor that
    // holds the cell is reported separately as the component actor.
    EXPECT_EQ(FactValue(*Observed, TEXT("Owner name")), Volume->GetName()) << *Facts;
    EXPECT_EQ(FactValue(*Observed, TEXT("Runtime scheduler")), TEXT("Managed"));
    EXPECT_EQ(FactValue(*Observed, TEXT("Placement")), TEXT("Observed PCG bounds"));
    EXPECT_EQ(FactValue(*Observed, TEXT("Bounds source")), TEXT("PCG evaluation AABB"));
    EXPECT_EQ(FindFact(*Observed, TEXT("Bounds source"))->Id, FName(TEXT("pcg.bounds.source")));
    EXPECT_EQ(FactValue(*Observed, TEXT("Component actor")), Partition->GetName());
    EXPECT_EQ(FactValue(*Observed, TEXT("Original actor")), Volume->GetName());
    EXPECT_EQ(FactValue(*Observed, TEXT("Partition grid (cm)")), TEXT("10000"));
    EXPECT_EQ(FactValue(*Observed, TEXT("Partition runtime generated")), TEXT("Yes"));
    EXPECT_EQ(FactValue(*Observed, TEXT("Original link")), TEXT("Resolved object"));
    // A resolved link has normal severity and no "Referenced actor" fact, since the original's
    // details can be read from the object instead of from its path.
    EXPECT_EQ(FindFact(*Observed, TEXT("Original link"))->Severity, ERZ_WorldDebugSeverity::Normal);
    EXPECT_EQ(FactValue(*Observed, TEXT("Original reference")), Runtime->GetPathName());
    EXPECT_EQ(FindFact(*Observed, TEXT("Referenced actor")), nullptr);
    EXPECT_EQ(FactValue(*Observed, TEXT("Observed cell")), Coords);
    EXPECT_EQ(FactValue(*Observed, TEXT("Grid size")), TEXT("10000 cm"));
    EXPECT_EQ(FactValue(*Observed, TEXT("Generating now")), TEXT("No"));
    // The task ID appears only while a task is outstanding; here the wait above has let the
    // generation finish.
    EXPECT_EQ(FindFact(*Observed, TEXT("Task ID")), nullptr);
    EXPECT_EQ(FactValue(*Observed, TEXT("PCG scope")), TEXT("Global PCG grid"));
    EXPECT_EQ(FactValue(*Observed, TEXT("Original partitioned")), TEXT("Yes"));
    EXPECT_EQ(FactValue(*Observed, TEXT("Original in persistent level")), TEXT("Yes"));
    EXPECT_EQ(FactValue(*Observed, TEXT("Component role")), TEXT("Observed partition-cell component; scope inherited from original"));
    EXPECT_EQ(FactValue(*Observed, TEXT("Footprint size")), TEXT("100 x 100 m"));
    // The bounds report follows; a partition actor owner ends it before the contributor counts.
    EXPECT_NE(FindFact(*Observed, TEXT("PCG min (cm)")), nullptr);
    // The bounds were read from the live components because no task is running. While one is, the
    // timing reads "Task cache" instead.
    EXPECT_EQ(FactValue(*Observed, TEXT("PCG bounds timing")), TEXT("Live components"));
    EXPECT_NE(FindFact(*Observed, TEXT("Current helper min (cm)")), nullptr);
    EXPECT_NE(FindFact(*Observed, TEXT("PCG vs current (cm)")), nullptr);
    // Counting contributors makes sense for an owner whose components form the bounds. A partition
    // actor has its grid cell for that, so neither the counts nor the brush flag are filled in.
    EXPECT_EQ(FindFact(*Observed, TEXT("Bounds contributors")), nullptr);
    EXPECT_FALSE(Observed->PCG.bPCGBrushBounds);
}

// The cell is assembled by hand: a partition actor with a grid, a local component, and a link to
// an original in a level that is not loaded. Its footprint can then come only from the partition
// actor, and scope and parent stay unknown instead of being guessed.
TEST_F(FWorldDebugPCGTest, ACellWhoseOriginalIsNotLoadedFallsBackToItsPartitionBounds)
{
    FActorSpawnParameters Params;
    APCGPartitionActor* Partition = World->SpawnActor<APCGPartitionActor>(Params);
    ASSERT_NE(Partition, nullptr);
    Partition->PCGGridSize = 3200;
    // The grid size and coordinate place the cell, and both appear in the label as "32 m cells /
    // X=2 Y=-1 Z=0".
    Partition->GridCoord = FIntVector(2, -1, 0);
    UPCGComponent* Cell = NewObject<UPCGComponent>(Partition, UPCGComponent::StaticClass(), FName(TEXT("LocalCell")));
    // The component is marked as local before it is registered, so it is already a partition cell
    // when the registration makes it known.
    Cell->bIsComponentLocal = true;
    Cell->GenerationGridSize = 3200;
    Cell->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnLoad;
    Cell->RegisterComponent();
    // The soft path names an object that is not in memory. The report takes the referenced level,
    // /Game/Maps/Far, and the actor, FarVolume, out of the text of the path alone.
    Partition->LocalToOriginal.Add(Cell, TSoftObjectPtr<UPCGComponent>(FSoftObjectPath(TEXT("/Game/Maps/Far.Far:PersistentLevel.FarVolume.PCGComponent"))));

    const FRZ_WorldDebugFrame Frame = Capture(Cell->GetPathName());
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Cell->GetPathName());
    ASSERT_NE(Entry, nullptr);
    EXPECT_TRUE(Entry->PCG.bPCGPartitionBoundsOnly);
    EXPECT_EQ(Entry->PCG.PCGScope, ERZ_WorldDebugPCGScope::Unknown);
    EXPECT_TRUE(Entry->PCG.PCGOriginal.IsEmpty());
    EXPECT_TRUE(Entry->Parent.IsEmpty());
    EXPECT_EQ(Entry->Label, Partition->GetName() + TEXT(" / PCG / 32 m cells / X=2 Y=-1 Z=0 / original unresolved"));
    EXPECT_EQ(Entry->Position, Partition->GetFixedBounds().GetCenter());
    // The half size is half the grid size of 3200 cm.
    EXPECT_EQ(Entry->Extent, FVector2D(1600.0, 1600.0));
    const FString Facts = FactLines(*Entry);
    EXPECT_EQ(FactValue(*Entry, TEXT("Bounds source")), TEXT("Partition actor fixed bounds only; graph bounds unavailable")) << *Facts;
    EXPECT_EQ(FactValue(*Entry, TEXT("Original link")), TEXT("Unresolved path"));
    // A path that does not resolve is a warning, as the cell's original settings cannot be shown;
    // compare the normal severity of a resolved link.
    EXPECT_EQ(FindFact(*Entry, TEXT("Original link"))->Severity, ERZ_WorldDebugSeverity::Warning);
    EXPECT_EQ(FactValue(*Entry, TEXT("Original reference")), TEXT("/Game/Maps/Far.Far:PersistentLevel.FarVolume.PCGComponent"));
    EXPECT_EQ(FactValue(*Entry, TEXT("Referenced actor")), TEXT("FarVolume"));
    EXPECT_EQ(FindFact(*Entry, TEXT("Referenced actor"))->Id, FName(TEXT("pcg.reference.actor")));
    EXPECT_EQ(FactValue(*Entry, TEXT("Referenced level")), TEXT("/Game/Maps/Far"));
    // Whether generation on load may proceed depends on the original, so the gate cannot be
    // evaluated without it.
    EXPECT_EQ(FactValue(*Entry, TEXT("Load-generation gate")), TEXT("Original unavailable"));
    EXPECT_NE(FindFact(*Entry, TEXT("Original resolution")), nullptr);
    EXPECT_EQ(FactValue(*Entry, TEXT("Partition runtime generated")), TEXT("No"));
    EXPECT_EQ(FactValue(*Entry, TEXT("Original component")), TEXT("Unavailable"));
    EXPECT_EQ(FactValue(*Entry, TEXT("Original owner level")), TEXT("Unavailable"));
    EXPECT_EQ(FactValue(*Entry, TEXT("PCG scope")), TEXT("PCG / scope unknown"));
    // The frame as a whole also counts such cells, so the problem can be seen without selecting
    // one.
    const FRZ_WorldDebugFact* Note = Frame.Availability.FindByPredicate([](const FRZ_WorldDebugFact& Fact) { return Fact.Label == TEXT("PCG originals"); });
    ASSERT_NE(Note, nullptr);
    EXPECT_EQ(Note->Value, TEXT("1 unresolved"));

    // A cell without a mapping, and an empty one.
    Partition->LocalToOriginal.Empty();
    // The three failures are told apart: no map entry for the cell, an entry with an empty
    // reference, and, as above, a path that does not resolve. The temporary frame lives to the end
    // of this expression, and FactValue has copied the text by then.
    EXPECT_EQ(FactValue(*Capture(Cell->GetPathName()).FindEntry(Cell->GetPathName()), TEXT("Original link")), TEXT("No mapping"));
    // An empty soft pointer is still a mapping, so the link reads "Unset" and the reference "None"
    // in place of a path.
    Partition->LocalToOriginal.Add(Cell, TSoftObjectPtr<UPCGComponent>());
    const FRZ_WorldDebugFrame Unset = Capture(Cell->GetPathName());
    EXPECT_EQ(FactValue(*Unset.FindEntry(Cell->GetPathName()), TEXT("Original link")), TEXT("Unset"));
    EXPECT_EQ(FactValue(*Unset.FindEntry(Cell->GetPathName()), TEXT("Original reference")), TEXT("None"));
}

// A component without a usable footprint must not vanish from the capture. It is kept without a
// position, its reason stands in for the placement, and a note tells how many there are.
TEST_F(FWorldDebugPCGTest, UnplacedComponentsAreObservedWithTheirReasonAndCounted)
{
    // A cell in a partition actor without a grid, and a brush volume whose brush is gone.
    APCGPartitionActor* Partition = World->SpawnActor<APCGPartitionActor>();
    // The partition actor above was given no grid size or coordinate, so there is no cell from
    // which to derive bounds.
    UPCGComponent* Cell = NewObject<UPCGComponent>(Partition, UPCGComponent::StaticClass(), FName(TEXT("LocalCell")));
    Cell->bIsComponentLocal = true;
    Cell->RegisterComponent();
    AVolume* Brush = World->SpawnActor<AVolume>();
    UPCGComponent* OnBrush = NewObject<UPCGComponent>(Brush, UPCGComponent::StaticClass(), FName(TEXT("BrushPCG")));
    OnBrush->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
    OnBrush->RegisterComponent();
    // The brush is removed only after the component has been registered on a complete volume,
    // which leaves a registered component whose owner can no longer supply its box.
    Brush->BrushComponent = nullptr;

    struct FCase
    {
        UPCGComponent* Component;
        const TCHAR* Issue;
    };
    const FCase Cases[] = {
        {Cell, TEXT("No initialized partition actor/grid")},
        {OnBrush, TEXT("Brush unavailable or unregistered")},
    };
    // The bounds lie far from the origin. Both components can therefore appear only because
    // unplaced ones are not tested against the bounds, not because they happen to lie inside.
    const FBox2D Far(FVector2D(1.0e5, 1.0e5), FVector2D(2.0e5, 2.0e5));
    for (const FCase& Case : Cases)
    {
        const FRZ_WorldDebugFrame Frame = Capture(Case.Component->GetPathName(), RZWorldDebug::AllLayersMask, Far);
        const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Case.Component->GetPathName());
        ASSERT_NE(Entry, nullptr) << Case.Issue;
        EXPECT_FALSE(Entry->bHasPosition);
        // The position is zero but means nothing, so readers of an entry have to check
        // bHasPosition first; otherwise the component would seem to stand at the origin.
        EXPECT_EQ(Entry->Position, FVector::ZeroVector);
        EXPECT_EQ(Entry->PCG.PCGPlacementIssue, Case.Issue);
        EXPECT_TRUE(Entry->Label.EndsWith(TEXT(" / not placed"))) << *Entry->Label;
        EXPECT_EQ(FactValue(*Entry, TEXT("Placement")), Case.Issue);
        EXPECT_EQ(FactValue(*Entry, TEXT("Bounds source")), TEXT("Not drawn"));
        EXPECT_EQ(FindFact(*Entry, TEXT("Footprint size")), nullptr);
        // Without a footprint there is neither a size nor a bounds report to give.
        EXPECT_EQ(FindFact(*Entry, TEXT("PCG min (cm)")), nullptr);
    }
    // Unplaced components are kept whatever the bounds; both count in the note.
    const FRZ_WorldDebugFrame All = Capture(FString(), RZWorldDebug::AllLayersMask, Far);
    // Nothing is selected in this capture, so the count of 2 comes from the frame-wide tally and
    // not from the details of a selection.
    const FRZ_WorldDebugFact* Note = All.Availability.FindByPredicate([](const FRZ_WorldDebugFact& Fact) { return Fact.Label == TEXT("PCG placement"); });
    ASSERT_NE(Note, nullptr);
    EXPECT_EQ(Note->Value, TEXT("2 unplaced components; use Quick-Select"));
}

// In a game world a component whose owner has not begun play has no valid placement yet. In an
// editor world actors do not begin play, so the same condition there must not count as a reason.
TEST_F(FWorldDebugPCGTest, AnOwnerThatHasNotBegunPlayIsUnplacedInAGameWorldOnly)
{
    APCGVolume* Waiting = World->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform(FVector::ZeroVector));
    // Registering the components without finishing the spawn gives the state in between: the PCG
    // component is known, but its actor has not begun play. The two assertions below make sure of
    // that.
    Waiting->RegisterAllComponents();
    ASSERT_TRUE(Waiting->GetPCGComponent()->IsRegistered());
    ASSERT_FALSE(Waiting->HasActorBegunPlay());
    const FString Key = Waiting->GetPCGComponent()->GetPathName();
    const FRZ_WorldDebugFrame Frame = Capture(Key);
    ASSERT_NE(Frame.FindEntry(Key), nullptr);
    EXPECT_EQ(Frame.FindEntry(Key)->PCG.PCGPlacementIssue, TEXT("Owner has not begun play"));
    EXPECT_EQ(FactValue(*Frame.FindEntry(Key), TEXT("Owner begun play")), TEXT("No"));
    // The deferred spawn is completed before the test goes on, so the actor does not stay half
    // spawned in the world.
    Waiting->FinishSpawning(FTransform(FVector::ZeroVector));

    // The same in the editor world: placed (nothing begins play there).
    UWorld* Editor = UWorld::CreateWorld(EWorldType::Editor, false, FName(TEXT("PCGEditorMap")));
    ASSERT_NE(Editor, nullptr);
    Editor->InitWorld();
    // This spawn is left unfinished as well, so the two cases differ in the type of the world and
    // not in the state of the actor.
    APCGVolume* Placed = Editor->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform(FVector(10.0, 0.0, 0.0)));
    Placed->RegisterAllComponents();
    FRZ_WorldDebugFrame EditorFrame;
    EditorFrame.Query.SelectedKey = Placed->GetPCGComponent()->GetPathName();
    // The fixture's Capture helper is tied to the game world, so the hook is called here with the
    // editor world and its own frame.
    CaptureWorldDebugPCGComponents(Editor, FBox2D(FVector2D(-1.0e6, -1.0e6), FVector2D(1.0e6, 1.0e6)), EditorFrame);
    const FRZ_WorldDebugEntry* Entry = EditorFrame.FindEntry(Placed->GetPCGComponent()->GetPathName());
    ASSERT_NE(Entry, nullptr);
    EXPECT_TRUE(Entry->PCG.PCGPlacementIssue.IsEmpty()) << *Entry->PCG.PCGPlacementIssue;
    EXPECT_TRUE(Entry->bHasPosition);
    // The frame outlives the editor world within this scope, so its capture context is released
    // while that world still exists.
    EditorFrame.CaptureContext.reset();
    Editor->DestroyWorld(false);
}

// A regeneration leaves the old output in place, so the component is both generated and
// generating. The outstanding task wins: the state turns from Present to Generating until the new
// task has ended.
TEST_F(FWorldDebugPCGTest, AnOutstandingTaskMakesAGeneratedComponentGenerating)
{
    APCGVolume* Volume = SpawnVolume(LoadGraph(), EPCGComponentGenerationTrigger::GenerateOnDemand, FVector::ZeroVector, FVector(5000.0, 5000.0, 10.0));
    UPCGComponent* Component = Volume->GetPCGComponent();
    ASSERT_TRUE(Component->Generate());
    for (int32 Index = 0; Index < 100 && Component->IsGenerating(); ++Index) Frames(1);
    ASSERT_TRUE(Component->IsGenerated());
    EXPECT_EQ(Capture().FindEntry(Component->GetPathName())->State, ERZ_WorldDebugState::Present);
    // The argument forces a new run although output exists. No frame is ticked afterwards, so the
    // task is certain to be outstanding when the capture is made.
    ASSERT_TRUE(Component->Generate(true));
    ASSERT_TRUE(Component->IsGenerated());
    const FRZ_WorldDebugFrame Frame = Capture(Component->GetPathName());
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Component->GetPathName());
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Generating);
    EXPECT_EQ(FactValue(*Entry, TEXT("Generating now")), TEXT("Yes - outstanding task; not proof of CPU execution"));
    // The expected text is built from the component's current task ID, since the number depends on
    // how many tasks were scheduled before.
    EXPECT_EQ(FactValue(*Entry, TEXT("Task ID")), FString::Printf(TEXT("%lld"), static_cast<long long>(Component->GetGenerationTaskId())));
    EXPECT_EQ(FactValue(*Entry, TEXT("Progress")), TEXT("Unavailable"));
    // While a task is outstanding the bounds come from what was cached for it, which may differ
    // from the live components.
    EXPECT_EQ(FactValue(*Entry, TEXT("PCG bounds timing")), TEXT("Task cache"));
    EXPECT_EQ(FactValue(*Entry, TEXT("Graph")), Component->GetGraph()->GetPathName());
}

// The bounds report of a brush owner: the brush box, and the primitives that reach beyond it.
class FWorldDebugPCGBoundsTest : public FWorldDebugPCGTest
{
protected:
    // The brush is centred at x = 1000 with a half size of 500, so it covers x from 500 to 1500, y
    // from -500 to 500 and z from -100 to 100. The expected numbers in the tests below follow from
    // this box.
    void SetUp() override
    {
        FWorldDebugPCGTest::SetUp();
        Brush = World->SpawnActor<AVolume>();
        Brush->SetActorLocation(FVector(1000.0, 0.0, 0.0));
        Brush->GetBrushComponent()->BoxExtent = FVector(500.0, 500.0, 100.0);
        Component = NewObject<UPCGComponent>(Brush, UPCGComponent::StaticClass(), FName(TEXT("BrushPCG")));
        Component->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
        Component->RegisterComponent();
    }
    // Adds a cube of 20 cm to the brush owner at a world position. The tag is set before the
    // component is registered, so the box is never seen without it; a tagged box counts as PCG
    // output and not as a cause of the bounds.
    void AddBox(const FVector& Location, bool bTagged = false)
    {
        UBoxComponent* Box = NewObject<UBoxComponent>(Brush);
        Box->SetBoxExtent(FVector(10.0, 10.0, 10.0));
        Box->SetupAttachment(Brush->GetRootComponent());
        Box->SetWorldLocation(Location);
        if (bTagged) Box->ComponentTags.Add(FName(TEXT("PCG Generated Component")));
        Box->RegisterComponent();
    }

    AVolume* Brush = nullptr;
    UPCGComponent* Component = nullptr;
};

// One box lies inside the brush, one at x = 3000 lies beyond it, and one at the same place is
// tagged. The owner's brush still defines the component's position and bounds; the other
// primitives are only counted.
TEST_F(FWorldDebugPCGBoundsTest, TheSelectedBrushComponentReportsItsBrushAndContributors)
{
    AddBox(FVector(1000.0, 0.0, 0.0));
    AddBox(FVector(3000.0, 0.0, 0.0));
    AddBox(FVector(3000.0, 0.0, 0.0), true);
    const FRZ_WorldDebugFrame Frame = Capture(Component->GetPathName());
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Component->GetPathName());
    ASSERT_NE(Entry, nullptr);
    const FString Facts = FactLines(*Entry);
    EXPECT_EQ(Entry->Position, FVector(1000.0, 0.0, 0.0));
    EXPECT_TRUE(Entry->PCG.bPCGBrushBounds);
    EXPECT_EQ(Entry->PCG.PCGBrushCenter, FVector(1000.0, 0.0, 0.0));
    EXPECT_EQ(Entry->PCG.PCGBrushExtent, FVector(500.0, 500.0, 100.0));
    EXPECT_EQ(FactValue(*Entry, TEXT("Placement")), TEXT("Observed brush bounds")) << *Facts;
    EXPECT_EQ(FactValue(*Entry, TEXT("Bounds source")), TEXT("Brush AABB"));
    EXPECT_EQ(FactValue(*Entry, TEXT("PCG min (cm)")), TEXT("X=500.000 Y=-500.000 Z=-100.000"));
    // The size is the full width, twice the half size of 500, 500 and 100.
    EXPECT_EQ(FactValue(*Entry, TEXT("PCG size (cm)")), TEXT("X=1000.000 Y=1000.000 Z=200.000"));
    EXPECT_EQ(FactValue(*Entry, TEXT("Current helper center (cm)")), TEXT("X=1000.000 Y=0.000 Z=0.000"));
    // The captured box and the box the helper computes now are the same, so the distance between
    // them is zero.
    EXPECT_EQ(FactValue(*Entry, TEXT("PCG vs current (cm)")), TEXT("0.000"));
    EXPECT_EQ(FindFact(*Entry, TEXT("Brush center (cm)"))->Id, FName(TEXT("pcg.brush.center")));
    EXPECT_EQ(FindFact(*Entry, TEXT("Brush size (cm)"))->Id, FName(TEXT("pcg.brush.size")));
    EXPECT_EQ(FactValue(*Entry, TEXT("Brush component")), Brush->GetBrushComponent()->GetPathName());
    EXPECT_EQ(FactValue(*Entry, TEXT("PCG - brush center (cm)")), TEXT("X=0.000 Y=0.000 Z=0.000"));
    // The brush itself and two boxes contribute; the tagged box is excluded; one box reaches beyond.
    EXPECT_EQ(FactValue(*Entry, TEXT("Bounds contributors")), TEXT("3"));
    // The tagged box is counted here and left out of the contributors. It is also left out of
    // "Beyond brush", which would otherwise be 2.
    EXPECT_EQ(FactValue(*Entry, TEXT("PCG-tagged excluded")), TEXT("1"));
    EXPECT_EQ(FactValue(*Entry, TEXT("Beyond brush")), TEXT("1"));
    EXPECT_EQ(FindFact(*Entry, TEXT("Extender details omitted")), nullptr);
}

// The total of extenders is always exact; only the detailed lines stop at 16. With exactly 16 the
// fact about omissions is absent, and with 17 it says 1.
TEST_F(FWorldDebugPCGBoundsTest, DetailsOfMoreThanSixteenExtendersAreCountedAsOmitted)
{
    struct FCase
    {
        int32 Beyond;
        const TCHAR* Omitted;
    };
    const FCase Cases[] = {{16, nullptr}, {17, TEXT("1")}};
    // The counter is kept across the cases because the boxes stay on the actor: the first case
    // adds 16 and the second just one more.
    int32 Added = 0;
    for (const FCase& Case : Cases)
    {
        // The boxes start at x = 5000 and the brush ends at 1500, so each one reaches beyond it.
        for (; Added < Case.Beyond; ++Added) AddBox(FVector(5000.0 + Added * 100.0, 0.0, 0.0));
        FRZ_WorldDebugEntry Entry;
        // The report is written straight into an empty entry. The captured box is passed in
        // separately from the component, which lets a test compare the live bounds with any other
        // box.
        DescribeWorldDebugPCGBounds(*Component, Component->GetGridBounds(), Entry);
        EXPECT_EQ(FactValue(Entry, TEXT("Beyond brush")), FString::FromInt(Case.Beyond));
        if (Case.Omitted) EXPECT_EQ(FactValue(Entry, TEXT("Extender details omitted")), Case.Omitted);
        else EXPECT_EQ(FindFact(Entry, TEXT("Extender details omitted")), nullptr);
    }
}

TEST_F(FWorldDebugPCGBoundsTest, DistancesNeedBothBoxesAndAnOwnerWithoutBrushSaysSo)
{
    // An unset captured box: no PCG facts and no distance, though the helper's box exists.
    FRZ_WorldDebugEntry Unset;
    // A default box is marked as not valid. It must be treated as absent, since measuring from it
    // would report a distance to meaningless corners.
    DescribeWorldDebugPCGBounds(*Component, FBox(), Unset);
    EXPECT_EQ(FindFact(Unset, TEXT("PCG min (cm)")), nullptr);
    EXPECT_NE(FindFact(Unset, TEXT("Current helper min (cm)")), nullptr);
    EXPECT_EQ(FindFact(Unset, TEXT("PCG vs current (cm)")), nullptr) << *FactLines(Unset);
    // A captured box away from the live one: the larger corner distance.
    FRZ_WorldDebugEntry Moved;
    const FBox Live = Component->GetGridBounds();
    // The minimum corner is shifted by (30, 40, 0), a distance of 50, and the maximum corner by
    // nothing. The larger of the two is reported.
    DescribeWorldDebugPCGBounds(*Component, FBox(Live.Min + FVector(30.0, 40.0, 0.0), Live.Max), Moved);
    EXPECT_EQ(FactValue(Moved, TEXT("PCG vs current (cm)")), TEXT("50.000"));

    // A plain actor owner: its location box from the helper, no brush.
    APCGVolume* Volume = SpawnVolume(nullptr, EPCGComponentGenerationTrigger::GenerateOnDemand, FVector::ZeroVector, FVector(10.0, 10.0, 10.0));
    FRZ_WorldDebugEntry Plain;
    // The flag is set beforehand to show that the report clears a leftover value and does not
    // merely leave the default alone.
    Plain.PCG.bPCGBrushBounds = true;
    DescribeWorldDebugPCGBounds(*Volume->GetPCGComponent(), Volume->GetPCGComponent()->GetGridBounds(), Plain);
    EXPECT_FALSE(Plain.PCG.bPCGBrushBounds);
    EXPECT_EQ(FindFact(Plain, TEXT("Brush center (cm)")), nullptr);
    EXPECT_EQ(FindFact(Plain, TEXT("PCG - brush size (cm)")), nullptr);
    // A text is given here instead of 0, because 0 would mean that a brush exists and nothing
    // reaches beyond it.
    EXPECT_EQ(FactValue(Plain, TEXT("Beyond brush")), TEXT("No brush"));
}

// The content budget of the selection: volumes that made one managed component each.
class FWorldDebugPCGSelectionTest : public FWorldDebugPCGTest
{
protected:
    // The managed list refers to the volume's own root component, once for every item, so the
    // content scan has loaded objects to inspect without running a graph. With 0 items no list is
    // added and the component counts as having no content.
    UPCGComponent* AddProducer(const FVector& Location, int32 Items = 1)
    {
        APCGVolume* Volume = SpawnVolume(nullptr, EPCGComponentGenerationTrigger::GenerateOnDemand, Location, FVector(100.0, 100.0, 100.0));
        UPCGComponent* Component = Volume->GetPCGComponent();
        if (Items > 0)
        {
            UPCGManagedComponentList* List = NewObject<UPCGManagedComponentList>(Component);
            for (int32 Index = 0; Index < Items; ++Index) List->GeneratedComponents.Add(TSoftObjectPtr<UActorComponent>(Volume->GetRootComponent()));
            Component->AddToManagedResources(List);
        }
        return Component;
    }
    // The second half size is 0, so the length of the extent vector is Half itself and the biome's
    // square reaches exactly Half to each side of its position.
    static FRZ_WorldDebugEntry MakeBiome(const FString& Key, const FVector& Position, double Half)
    {
        FRZ_WorldDebugEntry Biome;
        Biome.Key = Key;
        Biome.Layer = ERZ_WorldDebugLayer::Biomes;
        Biome.Position = Position;
        Biome.Extent = FVector2D(Half, 0.0);
        return Biome;
    }
    const FBox2D Everywhere = FBox2D(FVector2D(-1.0e6, -1.0e6), FVector2D(1.0e6, 1.0e6));
};

// Each share is the total divided by the count, and the first shares take one unit each of the
// remainder. 512 over 3 gives 170 with 2 left, hence 171, 171, 170; no unit is lost or handed out
// twice. A total below the count leaves the last ones with 0.
TEST_F(FWorldDebugPCGSelectionTest, AllowancesSplitWithTheRemainderToTheFirst)
{
    struct FCase
    {
        int32 Total;
        int32 Count;
        TArray<int32> Shares;
    };
    const FCase Cases[] = {
        {512, 3, {171, 171, 170}},
        {4096, 9, {456, 455, 455, 455, 455, 455, 455, 455, 455}},
        {7, 1, {7}},
        {2, 4, {1, 1, 0, 0}},
    };
    for (const FCase& Case : Cases)
    {
        for (int32 Index = 0; Index < Case.Count; ++Index)
        {
            EXPECT_EQ(SplitWorldDebugPCGAllowance(Case.Total, Case.Count, Index), Case.Shares[Index]) << Case.Total << "/" << Case.Count << " #" << Index;
        }
    }
    // A count of zero gives 0 and must not reach the division.
    EXPECT_EQ(SplitWorldDebugPCGAllowance(10, 0, 0), 0);
}

// With a single selected component there is nothing to share, so it gets the full 512 markers,
// 4096 transforms and 64 references. The combined cap of 4096 markers limits the whole selection
// and matters only when more objects are selected.
TEST_F(FWorldDebugPCGSelectionTest, OneSelectedComponentGetsTheFullAllowance)
{
    UPCGComponent* Component = AddProducer(FVector::ZeroVector);
    const FRZ_WorldDebugFrame Frame = Capture(Component->GetPathName());
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Component->GetPathName());
    ASSERT_NE(Entry, nullptr);
    const FString Facts = FactLines(*Entry);
    EXPECT_EQ(FactValue(*Entry, TEXT("Content scope")), TEXT("Selected component and resolved partition cells")) << *Facts;
    EXPECT_EQ(FactValue(*Entry, TEXT("Content budget")), TEXT("Full per-object allowance"));
    EXPECT_EQ(FindFact(*Entry, TEXT("Content budget"))->Id, FName(TEXT("pcg.content.budget.state")));
    EXPECT_EQ(FindFact(*Entry, TEXT("Content budget"))->Severity, ERZ_WorldDebugSeverity::Normal);
    EXPECT_EQ(FactValue(*Entry, TEXT("Marker allowance")), TEXT("512"));
    EXPECT_EQ(FactValue(*Entry, TEXT("Transform allowance")), TEXT("4096"));
    EXPECT_EQ(FactValue(*Entry, TEXT("Reference allowance")), TEXT("64"));
    EXPECT_EQ(FactValue(*Entry, TEXT("Combined marker cap")), TEXT("4096"));
    EXPECT_EQ(FindFact(*Entry, TEXT("Combined marker cap"))->Id, FName(TEXT("pcg.content.budget.totalMarkers")));
    EXPECT_EQ(FactValue(*Entry, TEXT("Selection components")), TEXT("1"));
    EXPECT_EQ(FactValue(*Entry, TEXT("Selection references sampled")), TEXT("1"));
    // The one reference fits into the allowance, so no fact about omitted ones is written.
    EXPECT_EQ(FindFact(*Entry, TEXT("Selection references omitted")), nullptr);
    EXPECT_TRUE(Entry->PCG.bPCGContentSampled);
    EXPECT_TRUE(Entry->PCG.bResourcesAvailable);
    EXPECT_EQ(Entry->PCG.PCGResources, 1);
    EXPECT_EQ(FactValue(*Entry, TEXT("Managed resource records")), TEXT("1"));
    EXPECT_EQ(Entry->PCG.PCGContentOmitted, 0);
    // The content scan ran over the component's one item: its facts come first, its names make the
    // summary, and its output was attributed to the selected component.
    EXPECT_EQ(FactValue(*Entry, TEXT("References inspected")), TEXT("1"));
    // The sampling text repeats the allowance of 64, so it has to follow the share when the limit
    // is divided.
    EXPECT_EQ(FactValue(*Entry, TEXT("Content sampling")), TEXT("Up to 64 references / 16 details\nLoaded resources only"));
    EXPECT_NE(Entry->ContentSummary, TEXT("Content not identified"));
    EXPECT_FALSE(Entry->ContentSummary.IsEmpty());
    EXPECT_EQ(Entry->PCG.PCGContent.Num(), 1);

    // Unselected observations get nothing of this.
    const FRZ_WorldDebugFrame Unselected = Capture();
    // The facts about content depend on the selection, which spares an ordinary capture the scan
    // of the managed resources.
    EXPECT_EQ(FindFact(*Unselected.FindEntry(Component->GetPathName()), TEXT("Content scope")), nullptr);
}

// Nine full allowances would need 9 x 512 = 4608 markers, more than the combined 4096, so the
// limit is divided. The shares of 456 and eight times 455 add up to 4096 again.
TEST_F(FWorldDebugPCGSelectionTest, NineSelectedKeysShareTheLimitInKeyOrder)
{
    TArray<UPCGComponent*> Components;
    FRZ_WorldDebugQuery Query;
    for (int32 Index = 0; Index < 9; ++Index)
    {
        Components.Add(AddProducer(FVector(Index * 1000.0, 0.0, 0.0)));
        Query.SelectedKeys.Add(Components.Last()->GetPathName());
    }
    // The remainder goes to the first keys in order, so the test has to sort as the selection
    // does, ignoring case. The order in which the keys were selected must not matter.
    TArray<FString> Sorted = Query.SelectedKeys;
    Sorted.Sort([](const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; });
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, Everywhere, Query);
    for (int32 Index = 0; Index < Sorted.Num(); ++Index)
    {
        const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Sorted[Index]);
        ASSERT_NE(Entry, nullptr);
        EXPECT_EQ(FactValue(*Entry, TEXT("Content budget")), TEXT("Shared limit active"));
        EXPECT_EQ(FindFact(*Entry, TEXT("Content budget"))->Severity, ERZ_WorldDebugSeverity::Warning);
        EXPECT_EQ(FactValue(*Entry, TEXT("Marker allowance")), Index == 0 ? TEXT("456") : TEXT("455")) << Index;
        // The combined totals are eight full allowances: 8 x 4096 = 32768 transforms and 8 x 64 =
        // 512 references. Divided by nine, both leave a remainder of 8, so the first eight get one
        // more than the last.
        EXPECT_EQ(FactValue(*Entry, TEXT("Transform allowance")), Index < 8 ? TEXT("3641") : TEXT("3640")) << Index;
        EXPECT_EQ(FactValue(*Entry, TEXT("Reference allowance")), Index < 8 ? TEXT("57") : TEXT("56")) << Index;
        EXPECT_EQ(FactValue(*Entry, TEXT("Selection components")), TEXT("9"));
    }
}

// The biome counts as one selected object with one full allowance, which is then split over the
// components in its square. The square reaches from x = -200 to 1000 and so covers the three
// producers and the empty one.
TEST_F(FWorldDebugPCGSelectionTest, ABiomeSharesItsAllowanceOverTheComponentsItOverlaps)
{
    UPCGComponent* A = AddProducer(FVector(0.0, 0.0, 0.0));
    UPCGComponent* B = AddProducer(FVector(400.0, 0.0, 0.0));
    UPCGComponent* C = AddProducer(FVector(800.0, 0.0, 0.0));
    UPCGComponent* Empty = AddProducer(FVector(200.0, 0.0, 0.0), 0);
    UPCGComponent* Outside = AddProducer(FVector(50000.0, 0.0, 0.0));
    FRZ_WorldDebugFrame Frame;
    Frame.Query.SelectedKey = TEXT("biome:meadow");
    Frame.Entries.Add(MakeBiome(TEXT("biome:meadow"), FVector(400.0, 0.0, 0.0), 600.0));
    FRZ_WorldDebugPCGSelection Selection;
    // The selection is prepared directly, so its allowances can be read without going through the
    // facts of a capture.
    Selection.Prepare(*World, Everywhere, Frame);
    ASSERT_EQ(Selection.GetCandidates().Num(), 1);
    TArray<UPCGComponent*> Sorted = {A, B, C};
    // Shares are handed out by path name without regard to case, so the expected numbers fit only
    // a list in that order.
    Sorted.Sort([](const UPCGComponent& L, const UPCGComponent& R) { return L.GetPathName().Compare(R.GetPathName(), ESearchCase::IgnoreCase) < 0; });
    const int32 Markers[] = {171, 171, 170};
    for (int32 Index = 0; Index < 3; ++Index)
    {
        const TMap<FString, FRZ_WorldDebugPCGAllowance>* Allowances = Selection.FindAllowances(Sorted[Index]);
        ASSERT_NE(Allowances, nullptr) << Index;
        // The allowances are keyed by the selected key. FString keys in a map compare without
        // case, so the different spelling still has to find the biome's share.
        const FRZ_WorldDebugPCGAllowance* Share = Allowances->Find(TEXT("BIOME:meadow"));
        ASSERT_NE(Share, nullptr);
        EXPECT_EQ(Share->Markers, Markers[Index]);
        // 64 references over 3 components give 21 with 1 left, which goes to the first.
        EXPECT_EQ(Share->References, Index < 1 ? 22 : 21);
        // The sample limit equals the reference share because each component belongs to one
        // selection only.
        EXPECT_EQ(Selection.GetSampleLimit(Sorted[Index]), Share->References);
    }
    // No managed items: not mapped; outside the biome's square: not mapped.
    EXPECT_EQ(Selection.FindAllowances(Empty), nullptr);
    // A component outside every selected footprint gets no map entry and a limit of 0, so nothing
    // of it is sampled. The empty one lies inside but is left out too, or it would take a share
    // and lower those of the others.
    EXPECT_EQ(Selection.FindAllowances(Outside), nullptr);
    EXPECT_EQ(Selection.GetSampleLimit(Outside), 0);
}

// A biome that overlaps no component was still examined, so it is marked as sampled with 0
// components; otherwise it would look as if the scan had not run. There is nothing to divide, so
// no budget facts are written.
TEST_F(FWorldDebugPCGSelectionTest, ABiomeWithoutComponentsIsSampledEmptyAndSourceRangesGetNothing)
{
    AddProducer(FVector(50000.0, 0.0, 0.0));
    FRZ_WorldDebugFrame Frame;
    // Both entries are selected, so the missing facts on the source range come from what it is,
    // not from a lack of selection.
    Frame.Query.SelectedKeys = {TEXT("biome:empty"), TEXT("source:pcg-range:1")};
    Frame.Entries.Add(MakeBiome(TEXT("biome:empty"), FVector(0.0, 0.0, 0.0), 100.0));
    FRZ_WorldDebugEntry Range;
    Range.Key = TEXT("source:pcg-range:1");
    Range.Layer = ERZ_WorldDebugLayer::PCG;
    // The radius marks the entry as a source's range on the PCG layer. It is not a component, has
    // no content of its own and therefore must stay untouched.
    Range.Radius = 5000.0;
    Frame.Entries.Add(MoveTemp(Range));
    CaptureWorldDebugPCGComponents(World, FBox2D(FVector2D(-1000.0, -1000.0), FVector2D(1000.0, 1000.0)), Frame);
    const FRZ_WorldDebugEntry* Biome = Frame.FindEntry(TEXT("biome:empty"));
    ASSERT_NE(Biome, nullptr);
    EXPECT_TRUE(Biome->PCG.bPCGContentSampled);
    EXPECT_EQ(FactValue(*Biome, TEXT("Content scope")), TEXT("Observed PCG content / footprint XY overlap"));
    EXPECT_EQ(FactValue(*Biome, TEXT("Selection components")), TEXT("0"));
    EXPECT_EQ(FindFact(*Biome, TEXT("Content budget")), nullptr) << *FactLines(*Biome);
    const FRZ_WorldDebugEntry* Source = Frame.FindEntry(TEXT("source:pcg-range:1"));
    ASSERT_NE(Source, nullptr);
    EXPECT_TRUE(Source->Facts.IsEmpty());
    EXPECT_FALSE(Source->PCG.bPCGContentSampled);
}
