// The PCG generation rings around the registered generation sources of a running world, from the
// runtime components the scheduler would generate near them.

#include "HAL/IConsoleManager.h"
#include "PCGComponent.h"
#include "PCGGenSourceComponent.h"
#include "PCGGraph.h"
#include "PCGSubsystem.h"
#include "PCGVolume.h"
#include "WorldDebugTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using WorldDebugTest::FactLines;

// The returned pointers aim into Frame.Entries, so the frame must outlive them. Callers that read
// a ring keep the frame in a local; a temporary frame is used only where the count is taken in the
// same expression.
TArray<const FRZ_WorldDebugEntry*> Rings(const FRZ_WorldDebugFrame& Frame)
{
    TArray<const FRZ_WorldDebugEntry*> Result;
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        if (Entry.Layer == ERZ_WorldDebugLayer::PCG && Entry.Radius > 0.0) Result.Add(&Entry);
    }
    return Result;
}

// Searches the frame-wide availability facts rather than those of one entry. Null means the
// capture reported nothing under that label, which some tests expect.
const FRZ_WorldDebugFact* Note(const FRZ_WorldDebugFrame& Frame, const FString& Label)
{
    return Frame.Availability.FindByPredicate([&Label](const FRZ_WorldDebugFact& Fact) { return Fact.Label == Label; });
}
}

// Each test spawns volumes and sources into the fixture's world, captures one frame or more, and
// reads the rings back out of it. Captures read the state at that moment, so a test can move or
// alter an object and capture again.
class FWorldDebugPCGSourcesTest : public FWorldDebugWorldTest
{
protected:
    void SetUp() override
    {
        FWorldDebugWorldTest::SetUp();
        Enable = IConsoleManager::Get().FindConsoleVariable(TEXT("pcg.RuntimeGeneration.Enable"));
        ASSERT_NE(Enable, nullptr);
        // The console variable belongs to the process, not to the world, so its value is set here
        // instead of relying on what an earlier test left behind.
        Enable->Set(TEXT("1"), ECVF_SetByConsole);
        FString Error;
        // The graph needs no nodes because nothing is generated; it has to exist, and its name
        // turns up in the preview texts.
        Graph = UPCGGraph::LoadFromJson(TEXT(R"({"Nodes": [], "Edges": []})"), World, FName(TEXT("RingGraph")), Error);
        ASSERT_NE(Graph, nullptr) << *Error;
    }
    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, when Enable may still be null.
        // Setting 1 again keeps a test that switched generation off from affecting the next one.
        if (Enable) Enable->Set(TEXT("1"), ECVF_SetByConsole);
        FWorldDebugWorldTest::TearDown();
    }
    // A runtime component over a box around Location; the world does not tick, so it makes no cells.
    UPCGComponent* AddRuntime(const FVector& Location, float Radius, uint32 GridSize = 3200, const FVector& Extent = FVector(1000.0, 1000.0, 100.0))
    {
        // Deferred spawning leaves room to set extent, graph, trigger, grid size and radius before
        // FinishSpawning completes the actor.
        APCGVolume* Volume = World->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform(Location));
        Volume->BoxExtent = Extent;
        UPCGComponent* Component = Volume->GetPCGComponent();
        Component->Graph = Graph;
        Component->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateAtRuntime;
        Component->GenerationGridSize = GridSize;
        Component->RuntimeGenerationRadius = Radius;
        Volume->FinishSpawning(FTransform(Location));
        return Component;
    }
    UPCGGenSourceComponent* AddSource(const FVector& Location)
    {
        // The source is attached to a pawn's root, so a test moves the source by moving its owner.
        AActor* Carrier = AddPawn(Location);
        UPCGGenSourceComponent* Source = NewObject<UPCGGenSourceComponent>(Carrier, FName(TEXT("GenSource")));
        Source->AttachToComponent(Carrier->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
        Source->RegisterComponent();
        return Source;
    }
    // The default bounds reach 1,000,000 units each way, far past every position used here, so
    // only a test that passes its own Bounds depends on them.
    FRZ_WorldDebugFrame Capture(const FString& Selected = FString(), const FBox2D& Bounds = FBox2D(FVector2D(-1.0e6, -1.0e6), FVector2D(1.0e6, 1.0e6)))
    {
        FRZ_WorldDebugQuery Query;
        Query.SelectedKey = Selected;
        return FRZ_WorldDebugCapture::Capture(World, Bounds, Query);
    }

    IConsoleVariable* Enable = nullptr;
    UPCGGraph* Graph = nullptr;
};

TEST_F(FWorldDebugPCGSourcesTest, ASourceInRangeGetsARingWithTheComponentsCells)
{
    UPCGComponent* Runtime = AddRuntime(FVector::ZeroVector, 5000.0f);
    UPCGGenSourceComponent* Source = AddSource(FVector(3000.0, 0.0, 0.0));
    // The key is the source's path followed by the generation radius and the cleanup radius, which
    // is 1.25 times as large: 5000 gives 6250. It is built before the capture because the query
    // has to name the selected ring.
    const FString Key = Source->GetPathName() + TEXT(":pcg-range:5000:6250:1");
    const FRZ_WorldDebugFrame Frame = Capture(Key);
    const TArray<const FRZ_WorldDebugEntry*> Found = Rings(Frame);
    ASSERT_EQ(Found.Num(), 1);
    const FRZ_WorldDebugEntry& Ring = *Found[0];
    EXPECT_EQ(Ring.Key, Key);
    EXPECT_EQ(Ring.Label, TEXT("PCG generation / 50 m / ") + Source->GetOwner()->GetName());
    EXPECT_EQ(Ring.ContextName, Source->GetOwner()->GetName());
    EXPECT_EQ(Ring.Parent, WorldDebugObjectKey(Source->GetOwner()));
    // The ring is centred on the source, while the preview box below stays with the component's
    // volume around the origin.
    EXPECT_EQ(Ring.Position, FVector(3000.0, 0.0, 0.0));
    EXPECT_EQ(Ring.Radius, 5000.0);
    EXPECT_EQ(Ring.OuterRadius, 6250.0);
    EXPECT_EQ(Ring.State, ERZ_WorldDebugState::Present);
    EXPECT_TRUE(Ring.bActive);
    EXPECT_EQ(Ring.Object.Get(), Source);
    ASSERT_EQ(Ring.PCG.PCGPreviewGrids.Num(), 1);
    const FRZ_WorldDebugPCGGridPreview& Preview = Ring.PCG.PCGPreviewGrids[0];
    EXPECT_EQ(Preview.GridSize, 3200u);
    // The volume sits at the origin with an extent of 1000, so its XY box runs from -1000 to 1000;
    // the height is not part of the preview.
    EXPECT_EQ(Preview.Min, FVector2D(-1000.0, -1000.0));
    EXPECT_EQ(Preview.Max, FVector2D(1000.0, 1000.0));
    EXPECT_EQ(Preview.Original, Runtime->GetPathName());
    // Texts use metres and fields use centimetres: a grid size of 3200 reads as 32 m here, and the
    // radius of 5000 as 50 m in the label.
    EXPECT_EQ(Preview.Profile, TEXT("RingGraph / 32 m cells"));
    EXPECT_EQ(Preview.DomainProfile, TEXT("RingGraph / domain"));
    const TArray<FString> Expected = {
        TEXT("Generation radius|50.0 m - solid plum ring"),
        TEXT("Cleanup radius|62.5 m - thinner dashed plum ring"),
        TEXT("Source|") + Source->GetPathName(),
        TEXT("Position source|Registered PCG source component: owner position"),
        TEXT("Projection|XY distance (2D grid)"),
        TEXT("Meaning|Runtime generation/cleanup thresholds\nLoading, policy and task budget also apply"),
        TEXT("Receipt / activity|Not a replication radius or proof of queued/completed work. Component spinners show observed outstanding tasks."),
        TEXT("Graph / grid / component|") + Graph->GetPathName() + TEXT(" / 3200 cm grid / ") + Runtime->GetPathName(),
    };
    EXPECT_EQ(FactLines(Ring), WorldDebugTest::Lines(Expected));
    // Unselected: no facts.
    const FRZ_WorldDebugFrame Unselected = Capture();
    // Selection decides only whether the facts are filled in; the ring itself is captured either
    // way.
    ASSERT_EQ(Rings(Unselected).Num(), 1);
    EXPECT_TRUE(Rings(Unselected)[0]->Facts.IsEmpty());
}

TEST_F(FWorldDebugPCGSourcesTest, TheRangeAndTheCaptureBoundsAreTestedWithTheirEdgesIncluded)
{
    // Bounds reach x = 1000; the larger radius is 6250.
    AddRuntime(FVector::ZeroVector, 5000.0f);
    // The range is measured from the edge of the component's box, not from its centre: 7250 - 1000
    // = 6250, exactly the cleanup radius, and that still counts. A hundredth of a unit further
    // does not.
    UPCGGenSourceComponent* Source = AddSource(FVector(7250.0, 0.0, 0.0));
    EXPECT_EQ(Rings(Capture()).Num(), 1);
    Source->GetOwner()->SetActorLocation(FVector(7250.01, 0.0, 0.0));
    EXPECT_EQ(Rings(Capture()).Num(), 0);

    // The ring's bounding square touching the capture bounds counts; wholly outside does not.
    Source->GetOwner()->SetActorLocation(FVector(3000.0, 0.0, 0.0));
    // The outer radius sets the square: 3000 + 6250 = 9250, just where these bounds begin.
    // Starting them at 9250.5 leaves a gap of half a unit.
    EXPECT_EQ(Rings(Capture(FString(), FBox2D(FVector2D(9250.0, -10.0), FVector2D(9500.0, 10.0)))).Num(), 1);
    EXPECT_EQ(Rings(Capture(FString(), FBox2D(FVector2D(9250.5, -10.0), FVector2D(9500.0, 10.0)))).Num(), 0);
    // Near a corner: the ring itself stays outside, its square reaches in.
    EXPECT_EQ(Rings(Capture(FString(), FBox2D(FVector2D(9000.0, 6000.0), FVector2D(9500.0, 6500.0)))).Num(), 1);
}

TEST_F(FWorldDebugPCGSourcesTest, EqualRadiiShareARingAndOtherRadiiMakeAnother)
{
    // The source lies within range of all three components. The first two differ in place and grid
    // size but share the radius 5000, so they become two previews of one ring; 8000 needs a ring
    // of its own.
    AddRuntime(FVector::ZeroVector, 5000.0f);
    AddRuntime(FVector(500.0, 0.0, 0.0), 5000.0f, 6400);
    AddRuntime(FVector(0.0, 500.0, 0.0), 8000.0f);
    UPCGGenSourceComponent* Source = AddSource(FVector(100.0, 0.0, 0.0));
    const FRZ_WorldDebugFrame Frame = Capture();
    const TArray<const FRZ_WorldDebugEntry*> Found = Rings(Frame);
    ASSERT_EQ(Found.Num(), 2);
    EXPECT_EQ(Found[0]->Key, Source->GetPathName() + TEXT(":pcg-range:5000:6250:1"));
    EXPECT_EQ(Found[0]->PCG.PCGPreviewGrids.Num(), 2);
    EXPECT_EQ(Found[1]->Key, Source->GetPathName() + TEXT(":pcg-range:8000:10000:1"));
    EXPECT_EQ(Found[1]->Label, TEXT("PCG generation / 80 m / ") + Source->GetOwner()->GetName());
    EXPECT_EQ(Found[1]->PCG.PCGPreviewGrids.Num(), 1);
}

TEST_F(FWorldDebugPCGSourcesTest, TheHundredAndTwentyNinthPreviewIsCountedNotStored)
{
    // The boxes are 10 units apart, so the last is centred at 1280 and begins at 280. It is still
    // well within range of the source at the origin, so only the limit of 128 can keep its preview
    // out.
    for (int32 Index = 0; Index < 129; ++Index) AddRuntime(FVector(Index * 10.0, 0.0, 0.0), 5000.0f);
    AddSource(FVector::ZeroVector);
    const FRZ_WorldDebugFrame Frame = Capture();
    const TArray<const FRZ_WorldDebugEntry*> Found = Rings(Frame);
    ASSERT_EQ(Found.Num(), 1);
    EXPECT_EQ(Found[0]->PCG.PCGPreviewGrids.Num(), 128);
    EXPECT_EQ(Found[0]->PCG.PCGPreviewOmitted, 1);
}

// The components have different radii, so one accepted by mistake would show up as a ring that
// names it. The fields are changed after spawning, which means the capture has to look at their
// current values.
TEST_F(FWorldDebugPCGSourcesTest, OnlyActiveRuntimeComponentsWithAGraphMakeRings)
{
    UPCGComponent* Inactive = AddRuntime(FVector::ZeroVector, 5000.0f);
    Inactive->bActivated = false;
    UPCGComponent* NoGraph = AddRuntime(FVector::ZeroVector, 6000.0f);
    NoGraph->Graph = nullptr;
    AddRuntime(FVector::ZeroVector, 0.0f);
    UPCGComponent* OnDemand = AddRuntime(FVector::ZeroVector, 7000.0f);
    OnDemand->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
    AddSource(FVector::ZeroVector);
    const FRZ_WorldDebugFrame Frame = Capture();
    EXPECT_TRUE(Rings(Frame).IsEmpty());
    // Having no eligible component is an ordinary state, so no note is made while the scheduler is
    // switched on.
    EXPECT_EQ(Note(Frame, TEXT("PCG ranges")), nullptr);
}

TEST_F(FWorldDebugPCGSourcesTest, SwitchedOffGenerationAndInvalidSourcesAreNoted)
{
    AddRuntime(FVector::ZeroVector, 5000.0f);
    UPCGGenSourceComponent* Source = AddSource(FVector::ZeroVector);
    UPCGGenSourceComponent* Broken = AddSource(FVector(100.0, 0.0, 0.0));
    // Unregistering the owner's root is what makes this source's position count as invalid. The
    // other source must keep its ring.
    Broken->GetOwner()->GetRootComponent()->UnregisterComponent();
    const FRZ_WorldDebugFrame Frame = Capture();
    ASSERT_EQ(Rings(Frame).Num(), 1);
    EXPECT_EQ(Rings(Frame)[0]->Object.Get(), Source);
    const FRZ_WorldDebugFact* Invalid = Note(Frame, TEXT("PCG sources"));
    ASSERT_NE(Invalid, nullptr);
    EXPECT_EQ(Invalid->Value, TEXT("1 invalid positions; omitted"));

    Enable->Set(TEXT("0"), ECVF_SetByConsole);
    const FRZ_WorldDebugFrame Off = Capture();
    EXPECT_TRUE(Rings(Off).IsEmpty());
    const FRZ_WorldDebugFact* Ranges = Note(Off, TEXT("PCG ranges"));
    ASSERT_NE(Ranges, nullptr);
    EXPECT_EQ(Ranges->Value, TEXT("Scheduler unavailable or disabled"));
    // Broken is still unregistered, yet it is not reported: with generation off, the note about
    // the scheduler stands alone.
    EXPECT_EQ(Note(Off, TEXT("PCG sources")), nullptr);
}
