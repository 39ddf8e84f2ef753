// The spatial hook over a playing world of the real spatial loading: two grids, elements that load
// or refuse to, a streaming source whose registration makes the streamer calculate demand while the
// world is observed, and what the cells, targets and source ranges say about it.

#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugObservation.h"
#include "Components/SceneComponent.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RZ_SpatialLoadingSubsystem.h"
#include "RZ_SpatialStreamingSettings.h"
#include "RZ_SpatialStreamingSourceComponent.h"
#include "RZ_StreamingActorData.h"
#include "RZ_StreamingData.h"
#include "TimerManager.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldDebugTestSupport.h"

#include <gtest/gtest.h>

// An element that loads when asked, unless told to refuse.
class UTwWorldDebugTestElement : public URZ_StreamingData
{
    // The class name without its prefix shows up in target labels, as "Target #n /
    // TwWorldDebugTestElement", so renaming the class breaks those checks.
    DECLARE_CLASS(UTwWorldDebugTestElement, URZ_StreamingData)

public:
    // Finishes at once, so a demanded element is loaded as soon as the streamer has asked. A
    // refusing one stays registered and demanded but never loaded, which is how the tests get
    // partly loaded cells.
    void Load(URZ_SpatialLoadingSubsystem*) override { bLoaded = !bRefuse; }
    void Unload(URZ_SpatialLoadingSubsystem*) override { bLoaded = false; }
    // The capture takes its loaded counts and the target's "Loaded observation" fact from this
    // answer.
    bool IsLoaded() const override { return bLoaded; }
    bool bLoaded = false;
    // Must be set before the streamer can call Load, so AddElement sets it inside the factory,
    // before handing the element over.
    bool bRefuse = false;
};
IMPLEMENT_CLASS(UTwWorldDebugTestElement);

// A player stand-in whose position the streamer samples.
class ATwWorldDebugSpatialSourceActor : public AActor
{
    DECLARE_CLASS(ATwWorldDebugSpatialSourceActor, AActor)

public:
    // The root component is what gives the actor a transform to sample; the rootless actor below
    // lacks just that.
    ATwWorldDebugSpatialSourceActor()
    {
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        Source = CreateDefaultSubobject<URZ_SpatialStreamingSourceComponent>(TEXT("SpatialSource"));
    }
    TObjectPtr<URZ_SpatialStreamingSourceComponent> Source;
};
IMPLEMENT_CLASS(ATwWorldDebugSpatialSourceActor).Property("Source", &ThisClass::Source, CPF_None);

// A source without a place of its own: the streamer cannot sample it.
class ATwWorldDebugRootlessSourceActor : public AActor
{
    DECLARE_CLASS(ATwWorldDebugRootlessSourceActor, AActor)

public:
    // RootComponent stays null, so the source component registers but its owner has no transform.
    ATwWorldDebugRootlessSourceActor() { Source = CreateDefaultSubobject<URZ_SpatialStreamingSourceComponent>(TEXT("SpatialSource")); }
    TObjectPtr<URZ_SpatialStreamingSourceComponent> Source;
};
IMPLEMENT_CLASS(ATwWorldDebugRootlessSourceActor).Property("Source", &ThisClass::Source, CPF_None);

// A streamed actor with a place of its own.
class ATwWorldDebugStreamedActor : public AActor
{
    DECLARE_CLASS(ATwWorldDebugStreamedActor, AActor)

public:
    // Without a root the spawn transform would have nothing to be stored in, and the target's
    // position could not be checked.
    ATwWorldDebugStreamedActor() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
};
IMPLEMENT_CLASS(ATwWorldDebugStreamedActor);

using namespace WorldDebugTest;

namespace
{
// 100000 units on each side around the origin, wide enough for the farthest element used here, at
// x 20000.
const FBox2D SpatialBounds(FVector2D(-50000.0, -50000.0), FVector2D(50000.0, 50000.0));

// Returns the value of the first fact with this label. The marker for a missing one is a text of
// its own, so an absent fact is not mistaken for one with an empty value.
FString FactValue(const FRZ_WorldDebugEntry& Entry, const FString& Label)
{
    for (const FRZ_WorldDebugFact& Fact : Entry.Facts)
    {
        if (Fact.Label == Label) return Fact.Value;
    }
    return TEXT("<missing>");
}

// Matches label and value together, so a line with the right label and another message does not
// count. The result points into Frame and must not outlive it; null means no such line.
const FRZ_WorldDebugFact* FindAvailability(const FRZ_WorldDebugFrame& Frame, const FString& Label, const FString& Value)
{
    for (const FRZ_WorldDebugFact& Fact : Frame.Availability)
    {
        if (Fact.Label == Label && Fact.Value == Value) return &Fact;
    }
    return nullptr;
}

// Fixture with a playing world and two configured grids. The usual order is to register elements,
// call ObserveAndAddSource so that a demand calculation is recorded, then Capture and look entries
// up by key. Entries found are pointers into the captured frame, so the frame has to be kept in a
// variable while they are used.
class FWorldDebugSpatialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This is the settings class's default object, shared by the whole process. Changes to it
        // outlast the test, so the old values are saved here and put back in TearDown.
        Config = GetMutableDefault<URZ_SpatialStreamingSettings>();
        SavedGrids = Config->GridSettings;
        SavedStart = Config->StartStreamingOnBeginPlay;
        Config->GridSettings.Reset();
        // "Main" measures distance in XY and "Far" in XYZ. Cells are centred on multiples of their
        // size: cell 0 of "Main" covers -500 to 500, so elements at x -100 and x 100 share it, and
        // x 20000 falls in cell 20.
        AddGrid(TEXT("Main"), ERZ_SpatialStreamingGridType::SpatialGrid2D, 1000.0f, 1500.0f);
        AddGrid(TEXT("Far"), ERZ_SpatialStreamingGridType::SpatialGrid3D, 2000.0f, 3000.0f);
        Config->StartStreamingOnBeginPlay = true;
        // The world is created after the settings are filled in, so the test grids and the start
        // flag are in place whenever the subsystem reads them.
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("WDSpatialMap")));
        // A fatal failure here skips the test body but still runs TearDown, which therefore has to
        // cope with a null World.
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        // With StartStreamingOnBeginPlay set, this leaves the periodic update timer running; the
        // paused timer test relies on it.
        World->BeginPlay();
        Streaming = World->GetSubsystem<URZ_SpatialLoadingSubsystem>();
        ASSERT_NE(Streaming, nullptr);
    }
    void TearDown() override
    {
        // The world goes first, while the test's settings are still in force, and the saved ones
        // return last.
        if (World && IsValid(World)) World->DestroyWorld(false);
        World = nullptr;
        // Collects the destroyed world's objects now, so that they do not linger into the next
        // test.
        CollectGarbage();
        Config->GridSettings = SavedGrids;
        Config->StartStreamingOnBeginPlay = SavedStart;
    }

    // Changes the shared settings only, so it belongs before the world is created.
    void AddGrid(const TCHAR* Name, ERZ_SpatialStreamingGridType Mode, float CellSize, float Range)
    {
        FRZ_PartitionedGridSettings Grid;
        Grid.GridName = FName(Name);
        Grid.GridMode = Mode;
        Grid.CellSize = CellSize;
        Grid.MaxRange = Range;
        Config->GridSettings.Add(Grid);
    }
    // Registers an element through a factory and returns the bare handle number, the form
    // TargetKey builds its keys from.
    int32 AddElement(const TCHAR* Grid, const FVector& Position, bool bRefuse = false)
    {
        URZ_SpatialLoadingSubsystem* Owner = Streaming;
        // The lambda captures by value, so it stays usable after this function returns. The local
        // Owner avoids capturing the fixture itself.
        const FRZ_StreamingHandle Handle = Streaming->RegisterElement(FName(Grid), FTransform(Position), [Owner, bRefuse]() -> URZ_StreamingData* {
            UTwWorldDebugTestElement* Element = NewObject<UTwWorldDebugTestElement>(Owner);
            Element->bRefuse = bRefuse;
            return Element;
        });
        // A fatal assertion needs a function returning void, so a bad handle is reported here
        // without stopping the test.
        EXPECT_TRUE(Handle.IsValid());
        return Handle.Handle;
    }
    // Starts observing the world (the first capture does), then lets a source come: the streamer
    // calculates demand and the observation records it.
    ATwWorldDebugSpatialSourceActor* ObserveAndAddSource(const FVector& Position)
    {
        Capture();
        ATwWorldDebugSpatialSourceActor* Source = World->SpawnActor<ATwWorldDebugSpatialSourceActor>(
            ATwWorldDebugSpatialSourceActor::StaticClass(), FTransform(Position));
        EXPECT_NE(Source, nullptr);
        // Moves the clock after the demand was calculated, so that later captures see an age of
        // exactly 2.5 seconds.
        Clock.Now += 2.5;
        return Source;
    }
    // The defaults select nothing, include all layers and filter no grid. Facts are written for
    // the selected entry, so a test that reads them has to pass its key.
    FRZ_WorldDebugFrame Capture(const FString& Selected = FString(), uint32 Mask = RZWorldDebug::AllLayersMask, const FString& Grid = FString())
    {
        FRZ_WorldDebugQuery Query;
        Query.SelectedKey = Selected;
        Query.LayerMask = Mask;
        Query.Grid = Grid;
        return FRZ_WorldDebugCapture::Capture(World, SpatialBounds, Query);
    }
    // Targets are keyed by the subsystem and the registry handle, not by the element object, so
    // the key can still be formed once the element's data is gone.
    FString TargetKey(int32 Handle) const { return WorldDebugObjectKey(Streaming) + FString::Printf(TEXT(":native-target:%d"), Handle); }
    // The range key is built on the source component and the grid, while a cell's Requesters and a
    // range's Parent use the key of the owning actor.
    static FString RangeKey(const ATwWorldDebugSpatialSourceActor* Source, const TCHAR* Grid)
    {
        return WorldDebugObjectKey(Source->Source) + TEXT(":range:") + Grid;
    }

    // The time that demand and sample ages are measured by. Tests advance it by hand, which lets
    // them compare ages exactly.
    FWorldDebugTestClock Clock;
    URZ_SpatialStreamingSettings* Config = nullptr;
    TArray<FRZ_PartitionedGridSettings> SavedGrids;
    bool SavedStart = true;
    UWorld* World = nullptr;
    URZ_SpatialLoadingSubsystem* Streaming = nullptr;
};
}

// Three elements share cell 0, one loading and two refusing, and a fourth lies far outside any
// demand. This shows counts, state and requesters for a partly loaded cell, an undemanded cell and
// an empty one in the same frame.
TEST_F(FWorldDebugSpatialTest, CellsCountTheirLoadedElementsAndNameTheSourcesThatDemandedThem)
{
    const int32 Loads = AddElement(TEXT("Main"), FVector(100.0, 0.0, 0.0));
    const int32 RefusesA = AddElement(TEXT("Main"), FVector(-100.0, 0.0, 0.0), true);
    const int32 RefusesB = AddElement(TEXT("Main"), FVector(0.0, 100.0, 0.0), true);
    const int32 Distant = AddElement(TEXT("Main"), FVector(20000.0, 0.0, 0.0));
    ATwWorldDebugSpatialSourceActor* Source = ObserveAndAddSource(FVector::ZeroVector);

    const FRZ_WorldDebugFrame Frame = Capture();
    const FRZ_WorldDebugEntry* Cell = Frame.FindEntry(TEXT("cell:Main:0,0,0"));
    ASSERT_NE(Cell, nullptr);
    EXPECT_EQ(Cell->Layer, ERZ_WorldDebugLayer::Streaming);
    EXPECT_EQ(Cell->Label, TEXT("Main [0,0,0]"));
    EXPECT_TRUE(Cell->bCell);
    EXPECT_EQ(Cell->Grid, TEXT("Main"));
    // Extent is half the cell: 1000 / 2 = 500 on each axis.
    EXPECT_EQ(Cell->Extent, FVector2D(500.0, 500.0));
    EXPECT_TRUE(Cell->bDemanded);
    EXPECT_TRUE(Cell->Spatial.bDemandObserved);
    EXPECT_DOUBLE_EQ(Cell->Spatial.NativeDemandAge, 2.5);
    EXPECT_TRUE(Cell->Spatial.bTargetsObserved);
    EXPECT_EQ(Cell->Spatial.NativeTargets, 3);
    EXPECT_EQ(Cell->Spatial.NativeLoaded, 1);
    EXPECT_TRUE(Cell->bActive);
    EXPECT_EQ(Cell->State, ERZ_WorldDebugState::Pending) << "one of three loaded";
    // The requester is the actor, and NativeSources below names the range on this grid, so the map
    // can link to either.
    EXPECT_EQ(Cell->Requesters, TArray<FString>({WorldDebugObjectKey(Source)}));
    EXPECT_EQ(Cell->Spatial.NativeSources, TArray<FString>({RangeKey(Source, TEXT("Main"))}));
    // Nothing was selected in this capture, so the cell carries no facts.
    EXPECT_TRUE(Cell->Facts.IsEmpty());

    // The targets come before their cell, in registration order.
    int32 CellAt = INDEX_NONE;
    for (int32 Index = 0; Index < Frame.Entries.Num(); ++Index)
    {
        if (Frame.Entries[Index].Key == Cell->Key) CellAt = Index;
    }
    // Guards the index arithmetic below. If the cell was not found, CellAt is still -1 and the
    // test stops here.
    ASSERT_GE(CellAt, 3);
    const int32 Handles[] = {Loads, RefusesA, RefusesB};
    for (int32 Offset = 0; Offset < 3; ++Offset)
    {
        // The three targets fill the slots just before the cell: with the cell at index 10 they
        // would be at 7, 8 and 9.
        const FRZ_WorldDebugEntry& Target = Frame.Entries[CellAt - 3 + Offset];
        EXPECT_EQ(Target.Key, TargetKey(Handles[Offset]));
        EXPECT_EQ(Target.Label, FString::Printf(TEXT("Target #%d / TwWorldDebugTestElement"), Handles[Offset]));
        EXPECT_EQ(Target.Parent, Cell->Key);
        EXPECT_EQ(Target.Grid, TEXT("Main"));
        EXPECT_TRUE(Target.Spatial.bNativeTarget);
        // A target without an actor borrows the cell's position but is marked as having none of
        // its own, so the two values have to be read together.
        EXPECT_FALSE(Target.bHasPosition);
        EXPECT_EQ(Target.Position, Cell->Position);
        EXPECT_TRUE(Target.bDemanded);
        EXPECT_EQ(Target.Requesters, Cell->Requesters);
        EXPECT_EQ(Target.Spatial.NativeSources, Cell->Spatial.NativeSources);
        // The first handle is the element that loads. The refusing two are demanded as well, yet
        // count as absent.
        EXPECT_EQ(Target.bActive, Offset == 0);
        EXPECT_EQ(Target.State, Offset == 0 ? ERZ_WorldDebugState::Present : ERZ_WorldDebugState::Absent);
        EXPECT_EQ(Target.Object.Get(), Streaming->FindElement(Handles[Offset]));
    }

    // 20000 / 1000 gives cell 20, far beyond the 1500 range of the source at the origin.
    const FRZ_WorldDebugEntry* Away = Frame.FindEntry(TEXT("cell:Main:20,0,0"));
    ASSERT_NE(Away, nullptr);
    EXPECT_FALSE(Away->bDemanded);
    EXPECT_EQ(Away->State, ERZ_WorldDebugState::Absent);
    EXPECT_TRUE(Away->Requesters.IsEmpty());
    EXPECT_EQ(Away->Position, FVector(20000.0, 0.0, 0.0));
    // Targets are listed for cells nobody demands too.
    EXPECT_NE(Frame.FindEntry(TargetKey(Distant)), nullptr);

    // A demanded cell with nothing registered in it.
    const FRZ_WorldDebugEntry* Empty = Frame.FindEntry(TEXT("cell:Main:1,0,0"));
    ASSERT_NE(Empty, nullptr);
    EXPECT_TRUE(Empty->bDemanded);
    // With no elements there is nothing to be loaded or missing, so the state is Unknown and not
    // Absent, even though the cell is demanded.
    EXPECT_EQ(Empty->State, ERZ_WorldDebugState::Unknown);
    EXPECT_EQ(Empty->Spatial.NativeTargets, 0);
    EXPECT_FALSE(Empty->bActive);
}

TEST_F(FWorldDebugSpatialTest, TheSelectedCellAndTargetTellTheirCountsAndWhatIsNotCaptured)
{
    const int32 Handle = AddElement(TEXT("Main"), FVector(100.0, 0.0, 0.0));
    ObserveAndAddSource(FVector::ZeroVector);

    // The selection is spelled in another case than the cell's key and must still find it.
    const FRZ_WorldDebugFrame CellFrame = Capture(TEXT("CELL:main:0,0,0"));
    const FRZ_WorldDebugEntry* Cell = CellFrame.FindEntry(TEXT("cell:Main:0,0,0"));
    ASSERT_NE(Cell, nullptr);
    // FactLines joins label and value with a bar, so an entry that starts with the bar has an
    // empty label. The order is part of what is checked.
    const TArray<FString> CellFacts = {
        TEXT("Registered elements|1"),
        TEXT("Observed loaded|1"),
        TEXT("Residency scope|registered spatial elements, not World Partition or PCG"),
        TEXT("|Empty demand cells have no residency observation"),
        TEXT("Disk comparison|not captured"),
        TEXT("|Process-local streaming; no replication claim"),
        TEXT("Spatial streamer|Periodic updates enabled at capture"),
        TEXT("Demand cache age|2.5 s since demand calculation"),
    };
    // The capture cycle adds its cell-indicator fact after these.
    EXPECT_TRUE(FactLines(*Cell).StartsWith(Lines(CellFacts))) << *FactLines(*Cell);

    const FRZ_WorldDebugFrame TargetFrame = Capture(TargetKey(Handle));
    const FRZ_WorldDebugEntry* Target = TargetFrame.FindEntry(TargetKey(Handle));
    ASSERT_NE(Target, nullptr);
    // The paths depend on names given at run time, so the expected text is built from the live
    // element.
    const URZ_StreamingData* Data = Streaming->FindElement(Handle);
    const TArray<FString> TargetFacts = {
        TEXT("Requesting sources|1"),
        TEXT("Role|Registered spatial streaming target; does not create source demand"),
        TEXT("Registry object|") + Data->GetPathName(),
        TEXT("Actual data class|") + Data->GetClass()->GetPathName(),
        TEXT("Owning cell|Main [0,0,0]"),
        TEXT("Loaded observation|IsLoaded() returned true at capture"),
        TEXT("Demand|Registered cell belongs to the last calculated union of source demand"),
        TEXT("Placement|Cell only; no live actor position"),
        TEXT("Attribution|Source demand overlaps this cell. It does not prove which source caused a load callback."),
        TEXT("Replication|Process-local registry handle; client delivery and relevancy are not measured"),
    };
    // A target gets no further facts after these, so the whole list is compared, where the cell
    // could only be checked by its beginning.
    EXPECT_EQ(FactLines(*Target), Lines(TargetFacts)) << *FactLines(*Target);
    // The owning cell is in the frame but is not the selected entry, so it stays without facts.
    EXPECT_TRUE(TargetFrame.FindEntry(TEXT("cell:Main:0,0,0"))->Facts.IsEmpty());
}

// No source ever registers here, so no demand is calculated while the world is observed. Elements
// must still be counted and listed, with demand reported as not captured.
TEST_F(FWorldDebugSpatialTest, WithoutARecordedDemandCellsStillShowTheirElements)
{
    const int32 Handle = AddElement(TEXT("Main"), FVector(100.0, 0.0, 0.0));
    const FRZ_WorldDebugFrame Frame = Capture(TargetKey(Handle));
    const FRZ_WorldDebugEntry* Cell = Frame.FindEntry(TEXT("cell:Main:0,0,0"));
    ASSERT_NE(Cell, nullptr);
    EXPECT_FALSE(Cell->Spatial.bDemandObserved);
    // An age of 0 also fits a calculation made just now; bDemandObserved is what tells the two
    // cases apart.
    EXPECT_DOUBLE_EQ(Cell->Spatial.NativeDemandAge, 0.0);
    EXPECT_EQ(Cell->Spatial.NativeTargets, 1);
    const FRZ_WorldDebugEntry* Target = Frame.FindEntry(TargetKey(Handle));
    ASSERT_NE(Target, nullptr);
    EXPECT_EQ(FactValue(*Target, TEXT("Demand")), TEXT("No spatial demand calculation captured"));
    EXPECT_EQ(CountOf(Frame, ERZ_WorldDebugLayer::SpatialSources), 0);

    // Facts need the cell to be the selection, hence a second capture. Cell still points into the
    // first frame, which is alive.
    const FRZ_WorldDebugFrame CellFrame = Capture(Cell->Key);
    EXPECT_EQ(FactValue(*CellFrame.FindEntry(Cell->Key), TEXT("Demand cache age")), TEXT("Not captured"));
}

// The element's handle stays registered while its data object is marked as garbage, and the
// capture must skip it in the cell, the target list and the range alike.
TEST_F(FWorldDebugSpatialTest, AnElementWhoseDataIsGoneCountsNowhereAndHasNoTarget)
{
    const int32 Kept = AddElement(TEXT("Main"), FVector(100.0, 0.0, 0.0));
    const int32 Gone = AddElement(TEXT("Main"), FVector(-100.0, 0.0, 0.0));
    ATwWorldDebugSpatialSourceActor* Source = ObserveAndAddSource(FVector::ZeroVector);
    URZ_StreamingData* Data = Streaming->FindElement(Gone);
    ASSERT_NE(Data, nullptr);
    // Both elements have to be loaded at this point. Otherwise a loaded count of 1 later would not
    // show that the garbage one was dropped.
    ASSERT_TRUE(Data->IsLoaded());
    // No garbage collection runs before the capture, so the object is still in memory and only its
    // validity has changed.
    Data->MarkAsGarbage();

    const FRZ_WorldDebugFrame Frame = Capture();
    const FRZ_WorldDebugEntry* Cell = Frame.FindEntry(TEXT("cell:Main:0,0,0"));
    ASSERT_NE(Cell, nullptr);
    EXPECT_EQ(Cell->Spatial.NativeTargets, 1);
    EXPECT_EQ(Cell->Spatial.NativeLoaded, 1);
    // One of one loaded makes the cell Present. Had the garbage element counted as registered but
    // not loaded, one of two would have made it Pending.
    EXPECT_EQ(Cell->State, ERZ_WorldDebugState::Present);
    EXPECT_NE(Frame.FindEntry(TargetKey(Kept)), nullptr);
    EXPECT_EQ(Frame.FindEntry(TargetKey(Gone)), nullptr);
    const FRZ_WorldDebugEntry* Range = Frame.FindEntry(RangeKey(Source, TEXT("Main")));
    ASSERT_NE(Range, nullptr);
    EXPECT_EQ(Range->Spatial.NativeTargets, 1) << "the range counts live data objects only, as the cell does";
    EXPECT_EQ(Range->Spatial.NativeLoaded, 1);
}

// A target whose data is bound to an actor takes label and position from it. Once the actor is
// destroyed the target stays listed and falls back to its cell.
TEST_F(FWorldDebugSpatialTest, AnActorTargetStandsAtItsActorUntilTheActorIsGone)
{
    ATwWorldDebugStreamedActor* Actor =
        World->SpawnActor<ATwWorldDebugStreamedActor>(ATwWorldDebugStreamedActor::StaticClass(), FTransform(FVector(120.0, 30.0, 5.0)));
    ASSERT_NE(Actor, nullptr);
    // Registered at the actor's own location, which lies in cell 0 of "Main".
    const FRZ_StreamingHandle Handle = Streaming->RegisterElement(TEXT("Main"), FTransform(FVector(120.0, 30.0, 5.0)), [Actor, this]() -> URZ_StreamingData* {
        URZ_StreamingActorData* Data = NewObject<URZ_StreamingActorData>(Streaming);
        Data->BindActor(Actor);
        return Data;
    });
    ASSERT_TRUE(Handle.IsValid());
    ObserveAndAddSource(FVector::ZeroVector);

    const FRZ_WorldDebugFrame Live = Capture(TargetKey(Handle));
    const FRZ_WorldDebugEntry* Target = Live.FindEntry(TargetKey(Handle));
    ASSERT_NE(Target, nullptr);
    EXPECT_EQ(Target->Label, Actor->GetName());
    EXPECT_TRUE(Target->bHasPosition);
    // This is the actor's place and not the cell's, which would be the origin.
    EXPECT_EQ(Target->Position, FVector(120.0, 30.0, 5.0));
    EXPECT_TRUE(Target->bActive);
    // Guards the three indexed reads below. These facts come before those an actorless target has.
    ASSERT_GE(Target->Facts.Num(), 3);
    EXPECT_EQ(Target->Facts[0].Label + TEXT("=") + Target->Facts[0].Value, TEXT("Actor class=TwWorldDebugStreamedActor"));
    EXPECT_EQ(Target->Facts[1].Label + TEXT("=") + Target->Facts[1].Value, TEXT("Component=RZ_SpatialStreamingComponent"));
    EXPECT_EQ(Target->Facts[2].Label + TEXT("=") + Target->Facts[2].Value, TEXT("Live actor=") + Actor->GetPathName());
    EXPECT_EQ(FactValue(*Target, TEXT("Placement")), TEXT("Live actor"));

    // Destroying the actor does not unregister the element, so the same handle is expected to give
    // a target in the next capture.
    Actor->Destroy();
    const FRZ_WorldDebugFrame After = Capture(TargetKey(Handle));
    const FRZ_WorldDebugEntry* Stale = After.FindEntry(TargetKey(Handle));
    ASSERT_NE(Stale, nullptr);
    EXPECT_FALSE(Stale->bHasPosition);
    EXPECT_EQ(Stale->Position, FVector(0.0, 0.0, 0.0)) << "the cell's position";
    // There is no actor left to name, so the label becomes None.
    EXPECT_EQ(Stale->Label, TEXT("None"));
    EXPECT_EQ(FactValue(*Stale, TEXT("Placement")), TEXT("Cell only; no live actor position"));
    // The fact is left out altogether instead of showing an empty path.
    EXPECT_EQ(FactValue(*Stale, TEXT("Live actor")), TEXT("<missing>"));
}

// A source has a separate range on each grid, and each counts just the elements of its own grid.
TEST_F(FWorldDebugSpatialTest, EachSourceHasOneRangePerGridWithItsDemandCounts)
{
    AddElement(TEXT("Main"), FVector(100.0, 0.0, 0.0));
    AddElement(TEXT("Main"), FVector(-100.0, 0.0, 0.0), true);
    ATwWorldDebugSpatialSourceActor* Source = ObserveAndAddSource(FVector::ZeroVector);

    const FRZ_WorldDebugFrame Frame = Capture();
    struct FCase
    {
        const TCHAR* Grid;
        double Radius;
        int32 Targets;
        int32 Loaded;
        ERZ_WorldDebugState State;
    };
    // "Main" holds two elements of which one refuses, so one of two gives Pending. "Far" has none
    // registered, and its range is Unknown although the source demands cells there.
    const FCase Cases[] = {
        {TEXT("Main"), 1500.0, 2, 1, ERZ_WorldDebugState::Pending},
        {TEXT("Far"), 3000.0, 0, 0, ERZ_WorldDebugState::Unknown},
    };
    for (const FCase& Case : Cases)
    {
        const FRZ_WorldDebugEntry* Range = Frame.FindEntry(RangeKey(Source, Case.Grid));
        ASSERT_NE(Range, nullptr) << Case.Grid;
        EXPECT_EQ(Range->Layer, ERZ_WorldDebugLayer::SpatialSources);
        // The range hangs under the actor and its Object is that actor too, though its key comes
        // from the component.
        EXPECT_EQ(Range->Parent, WorldDebugObjectKey(Source));
        EXPECT_EQ(Range->Label, Source->GetName() + TEXT(" / ") + Case.Grid);
        EXPECT_EQ(Range->Grid, Case.Grid);
        EXPECT_DOUBLE_EQ(Range->Radius, Case.Radius);
        EXPECT_TRUE(Range->bActive);
        EXPECT_TRUE(Range->Spatial.bNativeSource);
        EXPECT_TRUE(Range->Spatial.bDemandObserved);
        EXPECT_TRUE(Range->Spatial.bTargetsObserved);
        EXPECT_EQ(Range->Spatial.NativeTargets, Case.Targets) << Case.Grid;
        EXPECT_EQ(Range->Spatial.NativeLoaded, Case.Loaded) << Case.Grid;
        EXPECT_EQ(Range->State, Case.State) << Case.Grid;
        EXPECT_EQ(Range->Object.Get(), Source);
    }
    // One range per grid, the subsystem's default grid included.
    ASSERT_EQ(Streaming->GetGrids().Num(), 3);
    // One source on three grids makes three ranges: "Main", "Far" and the default one.
    EXPECT_EQ(CountOf(Frame, ERZ_WorldDebugLayer::SpatialSources), 3);
    EXPECT_NE(FindAvailability(Frame, TEXT("World Partition"), TEXT("Ranges unavailable")), nullptr);
}

// The range is drawn at the position the streamer last sampled, not where the owner is now. Moving
// the owner without a new sample makes the two differ, so the facts have to report both and the
// distance between them.
TEST_F(FWorldDebugSpatialTest, TheSelectedRangeTellsItsSampleAndAnOwnerThatMovedSinceShowsTheOffset)
{
    ATwWorldDebugSpatialSourceActor* Source = ObserveAndAddSource(FVector(100.0, 200.0, 0.0));
    // The owner moves after the sample, less than the streamer's update distance.
    Source->GetRootComponent()->SetWorldLocation(FVector(400.0, 600.0, 0.0));
    const FString Key = RangeKey(Source, TEXT("Far"));
    const URZ_WorldDebugSpatialObservation* Observation = World->GetSubsystem<URZ_WorldDebugSpatialObservation>();
    ASSERT_NE(Observation, nullptr);
    // For each grid the observation holds an array with one set of cells per source, so a single
    // source gives a single set.
    const TArray<TSet<FRZ_CellKey>>* Demanded = Observation->GetDemand().SourceCells.Find(TEXT("Far"));
    // Checks the pointer and the count together, because the next line dereferences one and
    // indexes the other.
    ASSERT_TRUE(Demanded && Demanded->Num() == 1);
    // Taken from the observation, so the expected fact follows the streamer's own cell count
    // instead of a number fixed here.
    const int32 DemandCells = (*Demanded)[0].Num();
    EXPECT_GT(DemandCells, 0) << "the source demanded cells of the grid";
    const FRZ_WorldDebugFrame Frame = Capture(Key);
    const FRZ_WorldDebugEntry* Range = Frame.FindEntry(Key);
    ASSERT_NE(Range, nullptr);
    EXPECT_EQ(Range->Position, FVector(100.0, 200.0, 0.0)) << "the sampled centre";
    // The full list in order. The 3000 radius reads as 30.0 m at 100 units to the metre. The owner
    // moved by (300, 400), a distance of 500 units, which gives the 5.0 m offset. Both ages are
    // 2.5 s because the clock has not moved since the sample.
    const TArray<FString> Expected = {
        TEXT("Spatial source|movement-throttled sampled position"),
        TEXT("Request radius|30.0 m"),
        TEXT("Distance test|XYZ; XY circle is a projection"),
        TEXT("Role|RZ_SpatialStreamingSourceComponent: contributes demand; not a streamed target or proof of a connected client"),
        TEXT("Spatial streamer|Periodic updates enabled at capture"),
        TEXT("Source component|") + Source->Source->GetPathName(),
        TEXT("Demand cache age|2.5 s since demand calculation"),
        TEXT("Position sample age|2.5 s since accepted transform sample"),
        TEXT("Cached center (cm)|X=100.000 Y=200.000 Z=0.000"),
        TEXT("Current owner position (cm)|X=400.000 Y=600.000 Z=0.000"),
        TEXT("XY offset from owner|5.0 m"),
        TEXT("Cache validity|Valid finite owner-root transform sampled by the spatial streamer; unsampled sources are excluded"),
        TEXT("Demand cells|") + FString::FromInt(DemandCells),
        TEXT("Registered elements in demand|0"),
        TEXT("Currently loaded in demand|0"),
        TEXT("Demand meaning|No registered elements in these demand cells at capture; the cell count alone implies no loaded content"),
        TEXT("Network replication|Not measured by this range. It is not a client relevancy boundary or proof of delivery."),
        TEXT("Separate PCG source on owner|None attached; automatic controller sources may still exist (magenta PCG ranges)"),
        TEXT("PCG distinction|Spatial demand\nPCG scheduler ranges shown separately in magenta"),
        TEXT("Scope|RZSpatialStreaming only; not a PCG generation radius or World Partition source"),
    };
    EXPECT_EQ(FactLines(*Range), Lines(Expected)) << *FactLines(*Range);

    const FRZ_WorldDebugFrame MainFrame = Capture(RangeKey(Source, TEXT("Main")));
    const FRZ_WorldDebugEntry* Main = MainFrame.FindEntry(RangeKey(Source, TEXT("Main")));
    ASSERT_NE(Main, nullptr);
    ASSERT_GE(Main->Facts.Num(), 3);
    // "Main" is a 2D grid, so its test is plain XY, whereas the 3D "Far" reports XYZ with the
    // circle as a projection.
    EXPECT_EQ(Main->Facts[2].Label + TEXT("=") + Main->Facts[2].Value, TEXT("Distance test=XY"));
}

// The grid filter narrows cells and ranges together, while the layer mask switches each kind on
// its own.
TEST_F(FWorldDebugSpatialTest, TheGridFilterAndTheLayerMaskChooseWhatIsMade)
{
    AddElement(TEXT("Main"), FVector(100.0, 0.0, 0.0));
    AddElement(TEXT("Far"), FVector(100.0, 0.0, 0.0));
    ATwWorldDebugSpatialSourceActor* Source = ObserveAndAddSource(FVector::ZeroVector);

    // The filter is given in lower case and must match the grid "Far" anyway. Both grids have an
    // element and a range, so the missing "Main" entries are the filter's doing.
    const FRZ_WorldDebugFrame FarOnly = Capture(FString(), RZWorldDebug::AllLayersMask, TEXT("far"));
    EXPECT_EQ(FarOnly.FindEntry(TEXT("cell:Main:0,0,0")), nullptr);
    EXPECT_EQ(FarOnly.FindEntry(RangeKey(Source, TEXT("Main"))), nullptr);
    EXPECT_NE(FarOnly.FindEntry(TEXT("cell:Far:0,0,0")), nullptr);
    EXPECT_NE(FarOnly.FindEntry(RangeKey(Source, TEXT("Far"))), nullptr);
    // Entries of other layers may still be in the frame, so the grid is checked on the two spatial
    // layers only.
    for (const FRZ_WorldDebugEntry& Entry : FarOnly.Entries)
    {
        if (Entry.Layer == ERZ_WorldDebugLayer::Streaming || Entry.Layer == ERZ_WorldDebugLayer::SpatialSources)
        {
            EXPECT_EQ(Entry.Grid, TEXT("Far"));
        }
    }

    const FRZ_WorldDebugFrame RangesOnly = Capture(FString(), RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::SpatialSources));
    EXPECT_EQ(CountOf(RangesOnly, ERZ_WorldDebugLayer::Streaming), 0);
    // A single source, so there are as many ranges as grids.
    EXPECT_EQ(CountOf(RangesOnly, ERZ_WorldDebugLayer::SpatialSources), Streaming->GetGrids().Num());
    EXPECT_NE(FindAvailability(RangesOnly, TEXT("World Partition"), TEXT("Ranges unavailable")), nullptr);

    const FRZ_WorldDebugFrame CellsOnly = Capture(FString(), RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Streaming));
    EXPECT_GT(CountOf(CellsOnly, ERZ_WorldDebugLayer::Streaming), 0);
    // The World Partition line belongs to the source ranges: it comes with their layer and is
    // absent when cells alone are asked for.
    EXPECT_EQ(FindAvailability(CellsOnly, TEXT("World Partition"), TEXT("Ranges unavailable")), nullptr);

    const FRZ_WorldDebugFrame Neither = Capture(FString(), RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Locations));
    EXPECT_EQ(FindAvailability(Neither, TEXT("World Partition"), TEXT("Ranges unavailable")), nullptr);
}

// Pausing stops the periodic updates but not the demand already recorded, so the ranges are still
// made and are marked inactive.
TEST_F(FWorldDebugSpatialTest, APausedTimerMakesEveryRangeInactiveAndSaysSo)
{
    ATwWorldDebugSpatialSourceActor* Source = ObserveAndAddSource(FVector::ZeroVector);
    // Makes sure there is a timer to pause; otherwise the inactive ranges below would prove
    // nothing about pausing.
    ASSERT_TRUE(World->GetTimerManager().TimerExists(Streaming->GetUpdateTimerHandle()));
    World->GetTimerManager().PauseTimer(Streaming->GetUpdateTimerHandle());
    const FRZ_WorldDebugFrame Frame = Capture(RangeKey(Source, TEXT("Main")));
    EXPECT_NE(FindAvailability(Frame, TEXT("Spatial streaming"), TEXT("Timer paused; registration/removal still update demand")), nullptr);
    int32 Ranges = 0;
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        if (Entry.Layer != ERZ_WorldDebugLayer::SpatialSources) continue;
        ++Ranges;
        EXPECT_FALSE(Entry.bActive) << *Entry.Key;
    }
    // Shows that the loop above really looked at ranges, one for each grid.
    EXPECT_EQ(Ranges, Streaming->GetGrids().Num());
    EXPECT_EQ(FactValue(*Frame.FindEntry(RangeKey(Source, TEXT("Main"))), TEXT("Spatial streamer")),
              TEXT("Periodic updates disabled/paused; registration and removal still recalculate demand"));
}

// A source without a usable transform must not end up as a range at some default place. It is
// counted in the availability line, and the valid source beside it is unaffected.
TEST_F(FWorldDebugSpatialTest, ASourceTheStreamerCouldNotSampleIsCountedAndLeftOut)
{
    // Starts the observation before either source registers. ObserveAndAddSource would spawn the
    // placed source first; here the rootless one comes first and both are registered when demand
    // is last calculated.
    Capture();
    ATwWorldDebugRootlessSourceActor* Rootless = World->SpawnActor<ATwWorldDebugRootlessSourceActor>(ATwWorldDebugRootlessSourceActor::StaticClass());
    ASSERT_NE(Rootless, nullptr);
    ATwWorldDebugSpatialSourceActor* Placed =
        World->SpawnActor<ATwWorldDebugSpatialSourceActor>(ATwWorldDebugSpatialSourceActor::StaticClass(), FTransform(FVector::ZeroVector));
    ASSERT_NE(Placed, nullptr);

    const FRZ_WorldDebugFrame Frame = Capture();
    EXPECT_NE(FindAvailability(Frame, TEXT("Spatial sources"), TEXT("1 invalid positions; omitted")), nullptr);
    // The key is put together by hand because RangeKey accepts only the placed actor type.
    EXPECT_EQ(Frame.FindEntry(WorldDebugObjectKey(Rootless->Source) + TEXT(":range:Main")), nullptr);
    EXPECT_NE(Frame.FindEntry(RangeKey(Placed, TEXT("Main"))), nullptr);
    EXPECT_EQ(CountOf(Frame, ERZ_WorldDebugLayer::SpatialSources), Streaming->GetGrids().Num()) << "the placed source's alone";
}

// The world is created but never initialised, so it has no spatial subsystem, as the assertion
// below confirms. It stands outside the fixture, whose SetUp requires that subsystem, and so
// destroys its world itself.
TEST(WorldDebugSpatialProvider, AWorldWithoutTheSubsystemOnlySaysSo)
{
    FWorldDebugTestClock Clock;
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("WDSpatialBare")));
    ASSERT_NE(World, nullptr);
    ASSERT_EQ(World->GetSubsystem<URZ_SpatialLoadingSubsystem>(), nullptr);
    FRZ_WorldDebugQuery Query;
    // Restricting the mask to the streaming layer keeps the availability lines of other layers
    // out, so that exactly one is expected.
    Query.LayerMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Streaming);
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, SpatialBounds, Query);
    ASSERT_EQ(Frame.Availability.Num(), 1);
    EXPECT_EQ(Frame.Availability[0].Label, TEXT("Spatial streaming"));
    EXPECT_EQ(Frame.Availability[0].Value, TEXT("Subsystem unavailable"));
    EXPECT_TRUE(Frame.Entries.IsEmpty());
    World->DestroyWorld(false);
}
