/*
 * Drives the generation scheduler frame by frame in a test world and checks what components report
 * and produce. Generate queues a task with the subsystem, and later frames run its nodes in steps
 * until the output and the generated event appear. Tests that must catch a generation midway set
 * pcg.FrameTime to 0, which leaves one step a frame; several also replace the clock so that timing
 * does not depend on the machine. Runtime cells are started differently: a source's position makes
 * the subsystem create them, within a limit, and each then generates as a component of its own.
 */
#include "EngineUtils.h"
#include "GameFramework/Volume.h"
#include "PCGPartitionActor.h"
#include "PCGTestFixture.h"
#include "VoxelWorld.h"

#include <algorithm>
#include <cmath>
#include <vector>

// A node that stops its branch: it outputs its input and sets the cancel flag.
class UPCGTestCancelBranchSettings : public UPCGSettings
{
    DECLARE_CLASS(UPCGTestCancelBranchSettings, UPCGSettings)

public:
    FPCGElementPtr CreateElement() const override
    {
        class FElement : public IPCGElement
        {
        protected:
            bool ExecuteInternal(FPCGContext* Context) const override
            {
                // The copy comes first because it replaces the whole collection; setting the flag
                // before it would lose the flag. The data is passed on deliberately, so that nodes
                // below would have something to work on if they ran.
                Context->OutputData = Context->InputData;
                Context->OutputData.bCancelExecution = true;
                // True reports the element as finished; the cancellation travels in the output and
                // not in this result.
                return true;
            }
        };
        // The element has no state of its own, which matters because GetElement caches it and
        // reuses it for every execution of these settings.
        return MakeShared<FElement>();
    }
};
IMPLEMENT_CLASS(UPCGTestCancelBranchSettings);

// A generation source that is no component: a position set by hand, and a count of its ticks.
class UPCGTestPlainSource : public UObject, public IPCGGenSourceBase
{
    DECLARE_CLASS(UPCGTestPlainSource, UObject)

public:
    void Tick() override { ++Ticks; }
    // An unset position is a valid answer and means that the source currently wants nothing
    // generated.
    TOptional<FVector> GetPosition() const override { return Position; }
    uint32 GetSourceId() const override { return GetUniqueID(); }

    TOptional<FVector> Position;
    int32 Ticks = 0;
};
// Implements records the interface on the reflected class; the C++ base class alone is not known
// to the object system.
IMPLEMENT_CLASS(UPCGTestPlainSource).Implements<UPCGGenSourceBase, IPCGGenSourceBase>();

TEST_F(FPCGWorldFixture, TheSchedulerVariablesExistWithTheirDefaults)
{
    struct FCase
    {
        const TCHAR* Name;
        const TCHAR* Default;
    };
    const FCase Cases[] = {
        {TEXT("pcg.FrameTime"), TEXT("5.0")},
        {TEXT("pcg.RuntimeGeneration.Enable"), TEXT("true")},
        {TEXT("pcg.RuntimeGeneration.NumGeneratingComponents"), TEXT("2")},
    };
    for (const FCase& Case : Cases)
    {
        // The default is read rather than the current value, so a variable changed elsewhere does
        // not disturb this check.
        IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Case.Name);
        ASSERT_NE(Variable, nullptr) << Case.Name;
        EXPECT_EQ(Variable->GetDefaultValue(), FString(Case.Default)) << Case.Name;
    }
}

TEST_F(FPCGWorldFixture, AGraphOfFiveNodesGeneratesOverFramesAndReportsOnce)
{
    APCGVolume* Volume = SpawnVolume(LoadGraph(FiveNodeGraphJson()), EPCGComponentGenerationTrigger::GenerateOnDemand);
    UPCGComponent* Component = Volume->GetPCGComponent();
    int32 Generated = 0;
    UPCGComponent* Reported = nullptr;
    // Both the number of calls and the component passed are recorded, as the event has to fire
    // once and name the component that generated.
    Component->OnPCGGraphGeneratedExternal.AddLambda([&](UPCGComponent* Which) { ++Generated; Reported = Which; });
    EXPECT_FALSE(Component->IsGenerating());

    ASSERT_TRUE(Component->Generate());
    EXPECT_TRUE(Component->IsGenerating());
    EXPECT_NE(Component->GetGenerationTaskId(), InvalidPCGTaskId);
    EXPECT_FALSE(Component->Generate());  // already running
    EXPECT_EQ(Generated, 0);              // never within the call
    FramesUntilGenerated(Component);
    ASSERT_FALSE(Component->IsGenerating());
    EXPECT_EQ(Generated, 1);
    EXPECT_EQ(Reported, Component);
    EXPECT_TRUE(Component->IsGenerated());

    const UPCGPointData* Points = FirstPoints(Component);
    ASSERT_NE(Points, nullptr);
    // 20 x 20 grid points in the volume; the filter keeps roughly half.
    EXPECT_GT(Points->GetNumPoints(), 120);
    // About 200 of the 400 points are expected; the limits leave 80 on either side because the
    // densities are random.
    EXPECT_LT(Points->GetNumPoints(), 280);
    const FPCGMetadataAttribute<float>* Height = Points->ConstMetadata()->GetConstTypedAttribute<float>(FName(TEXT("Height")));
    ASSERT_NE(Height, nullptr);
    for (const FPCGPoint& Point : Points->GetPoints())
    {
        ASSERT_GE(Point.Density, 0.5f);
        ASSERT_LE(Point.Density, 1.0f);
        ASSERT_EQ(Point.GetLocation().Z, -100.0 + 10.0);
        // The lower edge belongs to the box and the upper one does not, so boxes that touch never
        // both produce a point on their common edge.
        ASSERT_GE(Point.GetLocation().X, -1000.0);
        ASSERT_LT(Point.GetLocation().X, 1000.0);
        ASSERT_EQ(Height->GetValueFromItemKey(Point.MetadataEntry), 2.5f);
    }
    // One more frame after completion must not report the same generation again.
    Frame();
    EXPECT_EQ(Generated, 1);
}

TEST_F(FPCGWorldFixture, TheSameSeedGivesTheSamePointsAndAnotherSeedOthers)
{
    UPCGGraph* Graph = LoadGraph(FiveNodeGraphJson());
    UPCGComponent* A = SpawnVolume(Graph, EPCGComponentGenerationTrigger::GenerateOnDemand)->GetPCGComponent();
    UPCGComponent* B = SpawnVolume(Graph, EPCGComponentGenerationTrigger::GenerateOnDemand)->GetPCGComponent();
    UPCGComponent* C = SpawnVolume(Graph, EPCGComponentGenerationTrigger::GenerateOnDemand)->GetPCGComponent();
    // A and B keep the default seed and share the graph with C, so the seed is the one setting
    // changed between them.
    C->Seed = 43;
    for (UPCGComponent* Component : {A, B, C}) ASSERT_TRUE(Component->Generate());
    // The three run side by side, so A and B also show that sharing the queue does not affect the
    // result. The limit of 50 frames ends the loop if one never finishes.
    for (int32 Index = 0; Index < 50 && (A->IsGenerating() || B->IsGenerating() || C->IsGenerating()); ++Index) Frame();
    const TArray<FPCGPoint>& PointsA = FirstPoints(A)->GetPoints();
    const TArray<FPCGPoint>& PointsB = FirstPoints(B)->GetPoints();
    const TArray<FPCGPoint>& PointsC = FirstPoints(C)->GetPoints();
    ASSERT_EQ(PointsA.Num(), PointsB.Num());
    for (int32 Index = 0; Index < PointsA.Num(); ++Index)
    {
        // Points are compared index by index: the same seed must also give the same order, not
        // just the same set.
        ASSERT_EQ(PointsA[Index].GetLocation(), PointsB[Index].GetLocation());
        ASSERT_EQ(PointsA[Index].Density, PointsB[Index].Density);
    }
    // Another seed changes the densities and so, usually, how many points pass the filter.
    // Differing counts already settle the matter, and stopping there keeps the loop from indexing
    // PointsC past its end.
    bool bDiffers = PointsA.Num() != PointsC.Num();
    for (int32 Index = 0; !bDiffers && Index < PointsA.Num(); ++Index) bDiffers = PointsA[Index].Density != PointsC[Index].Density;
    EXPECT_TRUE(bDiffers);
}

TEST_F(FPCGWorldFixture, TheFrameBudgetLimitsHowManyNodesRunPerFrame)
{
    // Every look at the clock moves it by one millisecond.
    Subsystem->SetClock([this]() { return ClockSeconds += 0.001; });
    // With a budget of 2.5 ms, the steps end 1, 2 and 3 ms after the frame's start. The third
    // passes the budget, so the five nodes need one frame of three steps and one of two.
    struct FCase
    {
        const TCHAR* FrameTime;
        int32 StepsPerFrame;
        int32 Frames;
    };
    const FCase Cases[] = {
        {TEXT("0"), 1, 5},    // at least one step a frame
        {TEXT("2.5"), 3, 2},  // steps until the clock passes the budget
        {TEXT("50"), 5, 1},   // the whole graph in one frame
    };
    UPCGGraph* Graph = LoadGraph(FiveNodeGraphJson());
    for (const FCase& Case : Cases)
    {
        SetVariable(TEXT("pcg.FrameTime"), Case.FrameTime);
        UPCGComponent* Component = SpawnVolume(Graph, EPCGComponentGenerationTrigger::GenerateOnDemand)->GetPCGComponent();
        ASSERT_TRUE(Component->Generate());
        // The first frame is run by hand because the step count covers the last frame only and
        // further frames would overwrite it. That frame is the 1 added to the total below.
        Frame();
        EXPECT_EQ(Subsystem->GetStepsLastFrame(), Case.StepsPerFrame) << *FString(Case.FrameTime);
        EXPECT_EQ(1 + FramesUntilGenerated(Component), Case.Frames) << *FString(Case.FrameTime);
    }
}

TEST_F(FPCGWorldFixture, ForceRestartsCleanupForgetsAndDeactivatedComponentsRefuse)
{
    UPCGComponent* Component = SpawnVolume(LoadGraph(FiveNodeGraphJson()), EPCGComponentGenerationTrigger::GenerateOnDemand)->GetPCGComponent();
    int32 Generated = 0;
    int32 Cleaned = 0;
    Component->OnPCGGraphGeneratedExternal.AddLambda([&](UPCGComponent*) { ++Generated; });
    Component->OnPCGGraphCleanedExternal.AddLambda([&](UPCGComponent*) { ++Cleaned; });
    // A budget of zero leaves the five-node graph unfinished after one frame, so the forced call
    // below meets a running generation.
    SetVariable(TEXT("pcg.FrameTime"), TEXT("0"));
    ASSERT_TRUE(Component->Generate());
    const FPCGTaskId First = Component->GetGenerationTaskId();
    Frame();
    ASSERT_TRUE(Component->Generate(true));
    EXPECT_NE(Component->GetGenerationTaskId(), First);
    // The restart replaces the queued task; two tasks here would mean that the old one still runs
    // beside the new one.
    EXPECT_EQ(Subsystem->GetNumQueuedTasks(), 1);
    FramesUntilGenerated(Component);
    // The interrupted run must not report itself as generated, so only the restarted one is
    // counted.
    EXPECT_EQ(Generated, 1);

    Component->Cleanup();
    EXPECT_FALSE(Component->IsGenerated());
    EXPECT_TRUE(Component->GetGeneratedGraphOutput().TaggedData.IsEmpty());
    EXPECT_EQ(Cleaned, 1);
    // With nothing generated, a second clean-up has no effect and sends no event.
    Component->Cleanup();
    EXPECT_EQ(Cleaned, 1);

    Component->bActivated = false;
    EXPECT_FALSE(Component->Generate());
    // Activation is restored before the graph is removed, so each refusal has a single cause.
    Component->bActivated = true;
    Component->Graph = nullptr;
    EXPECT_FALSE(Component->Generate());
}

TEST_F(FPCGWorldFixture, DisabledNodesPassTheirInputAndNodesMissingARequiredInputAreSkipped)
{
    // A lower bound of 2 would reject the grid's points, whose density does not reach it. Finding
    // all 400 (2000 / 100 = 20 per side) therefore proves that the disabled filter was bypassed.
    UPCGGraph* Passing = LoadGraph(TEXT(R"({"Nodes": [
        {"Name": "Grid", "Class": "UPCGCreatePointsGridSettings", "Settings": {"CellSize": 100}},
        {"Name": "Filter", "Class": "UPCGDensityFilterSettings", "Settings": {"LowerBound": 2, "bEnabled": false}}],
        "Edges": [{"From": "Grid", "To": "Filter"}]})"));
    // The filter has no incoming edge, so its required input pin stays empty.
    UPCGGraph* Starved = LoadGraph(TEXT(R"({"Nodes": [{"Name": "Filter", "Class": "UPCGDensityFilterSettings"}]})"));
    UPCGComponent* A = SpawnVolume(Passing, EPCGComponentGenerationTrigger::GenerateOnDemand)->GetPCGComponent();
    UPCGComponent* B = SpawnVolume(Starved, EPCGComponentGenerationTrigger::GenerateOnDemand)->GetPCGComponent();
    ASSERT_TRUE(A->Generate());
    ASSERT_TRUE(B->Generate());
    FramesUntilGenerated(A);
    FramesUntilGenerated(B);
    ASSERT_NE(FirstPoints(A), nullptr);
    EXPECT_EQ(FirstPoints(A)->GetNumPoints(), 400);
    // Skipping a node is not a failure: the generation still completes, with an empty output.
    EXPECT_TRUE(B->IsGenerated());
    EXPECT_TRUE(B->GetGeneratedGraphOutput().TaggedData.IsEmpty());
}

TEST_F(FPCGWorldFixture, NodesBelowACancelledBranchDoNotRunAndOtherBranchesDo)
{
    // Grid feeds two branches: Cancel, Below and Further in a row, and Beside alone. Bounds of 0
    // let points through, so a missing result can only come from the cancellation. Further is
    // disabled to check that passing input through does not get around the cancel.
    UPCGGraph* Graph = LoadGraph(TEXT(R"({"Nodes": [
        {"Name": "Grid", "Class": "UPCGCreatePointsGridSettings", "Settings": {"CellSize": 100}},
        {"Name": "Cancel", "Class": "UPCGTestCancelBranchSettings"},
        {"Name": "Below", "Class": "UPCGDensityFilterSettings", "Settings": {"LowerBound": 0}},
        {"Name": "Further", "Class": "UPCGDensityFilterSettings", "Settings": {"LowerBound": 0, "bEnabled": false}},
        {"Name": "Beside", "Class": "UPCGDensityFilterSettings", "Settings": {"LowerBound": 0}}],
        "Edges": [{"From": "Grid", "To": "Cancel"}, {"From": "Cancel", "To": "Below"}, {"From": "Below", "To": "Further"},
                  {"From": "Grid", "To": "Beside"}]})"));
    ASSERT_NE(Graph, nullptr);
    UPCGComponent* Component = SpawnVolume(Graph, EPCGComponentGenerationTrigger::GenerateOnDemand)->GetPCGComponent();
    ASSERT_TRUE(Component->Generate());
    FramesUntilGenerated(Component);
    // Only the branch beside the cancelled one reaches the graph's output (a disabled node below the
    // cancel passes nothing on either).
    const TArray<FPCGTaggedData>& Items = Component->GetGeneratedGraphOutput().TaggedData;
    // Further and Beside both end a branch, so a second item here would mean that the cancelled
    // branch still reached the output.
    ASSERT_EQ(Items.Num(), 1);
    const UPCGPointData* Points = Cast<UPCGPointData>(Items[0].Data);
    ASSERT_NE(Points, nullptr);
    EXPECT_EQ(Points->GetNumPoints(), 400);
}

TEST_F(FPCGWorldFixture, OnLoadComponentsGenerateWhenPlayBeginsUnlessDeactivated)
{
    UPCGGraph* Graph = LoadGraph(FiveNodeGraphJson());
    APCGVolume* Active = SpawnVolume(Graph, EPCGComponentGenerationTrigger::GenerateOnLoad);
    // Generation is already queued when spawning returns, before any frame has run.
    EXPECT_TRUE(Active->GetPCGComponent()->IsGenerating());

    // Spawning is deferred because bActivated must be off before FinishSpawning begins play;
    // switched off afterwards, it would come too late to stop the generation on load.
    APCGVolume* Inactive = World->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform());
    Inactive->GetPCGComponent()->Graph = Graph;
    Inactive->GetPCGComponent()->bActivated = false;
    Inactive->FinishSpawning(FTransform());
    EXPECT_FALSE(Inactive->GetPCGComponent()->IsGenerating());
    FramesUntilGenerated(Active->GetPCGComponent());
    EXPECT_TRUE(Active->GetPCGComponent()->IsGenerated());
}

TEST_F(FPCGWorldFixture, RuntimeCellsFollowTheSourceWithinTheLimitAndTheEnableVariable)
{
    UPCGGraph* Graph = LoadGraph(FiveNodeGraphJson(2500.0f));
    // A half size of 30000 gives a box 60000 wide, far more than the radius of 10000 reaches, so
    // only cells near the source are wanted.
    APCGVolume* Volume = SpawnVolume(Graph, EPCGComponentGenerationTrigger::GenerateAtRuntime, FVector::ZeroVector, FVector(30000.0, 30000.0, 100.0));
    UPCGComponent* Runtime = Volume->GetPCGComponent();
    // Setting these after spawning is early enough: cells are made in the scheduler's frames, and
    // none has run yet.
    Runtime->GenerationGridSize = 10000;
    Runtime->RuntimeGenerationRadius = 10000.0f;
    EXPECT_FALSE(Runtime->IsGenerating());  // runtime components do not generate on load

    // This volume has no graph and generates nothing; it is only an actor to carry the source and
    // give it a position.
    APCGVolume* Carrier = SpawnVolume(nullptr, EPCGComponentGenerationTrigger::GenerateOnDemand, FVector(100.0, 100.0, 0.0));
    UPCGGenSourceComponent* Source = NewObject<UPCGGenSourceComponent>(Carrier, FName(TEXT("GenSource")));
    Source->AttachToComponent(Carrier->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
    // Registering the component also enters it in the subsystem's list. It is attached first so
    // that its position follows the carrier.
    Source->RegisterComponent();
    EXPECT_FALSE(Source->ShouldComponentTrackTilesInRange);
    EXPECT_EQ(Subsystem->GetAllGenSources(), TArray<UPCGGenSourceComponent*>({Source}));
    EXPECT_TRUE(Subsystem->GetAllRegisteredComponents().Contains(Runtime));
    ASSERT_TRUE(Source->GetPosition().IsSet());
    EXPECT_EQ(Source->GetPosition().GetValue(), FVector(100.0, 100.0, 0.0));
    EXPECT_EQ(Runtime->GetRuntimeGridSize(), 10000u);
    EXPECT_EQ(Runtime->GetGenerationRadiusFromGrid(10000), 10000.0);
    // Clean-up starts at 1.25 times the generation radius. The gap keeps a cell at the edge from
    // being made and dropped again by small movements of the source.
    EXPECT_EQ(Runtime->GetCleanupRadiusFromGrid(10000), 12500.0);
    // The radius is zero for a grid size the component does not use.
    EXPECT_EQ(Runtime->GetGenerationRadiusFromGrid(20000), 0.0);
    EXPECT_FALSE(Subsystem->IsRuntimeGenerationPending(nullptr));

    SetVariable(TEXT("pcg.RuntimeGeneration.Enable"), TEXT("0"));
    for (int32 Index = 0; Index < 5; ++Index) Frame();
    EXPECT_TRUE(Subsystem->GetRuntimeCells(Runtime).IsEmpty());
    // Pending means that wanted cells are missing, whatever the reason. Code that waits for this
    // to clear would wait as long as the variable is off.
    EXPECT_TRUE(Subsystem->IsRuntimeGenerationPending(Source));

    SetVariable(TEXT("pcg.RuntimeGeneration.Enable"), TEXT("1"));
    // One node step a frame, so cells stay generating over several frames.
    Subsystem->SetClock([this]() { return ClockSeconds += 0.001; });
    SetVariable(TEXT("pcg.FrameTime"), TEXT("0"));
    int32 MostGenerating = 0;
    for (int32 Index = 0; Index < 200 && Subsystem->IsRuntimeGenerationPending(Source); ++Index)
    {
        Frame();
        int32 Generating = 0;
        for (UPCGComponent* Cell : Subsystem->GetRuntimeCells(Runtime)) Generating += Cell->IsGenerating() ? 1 : 0;
        // The peak over all frames is kept, since a single look could miss the moment when the
        // limit is reached.
        MostGenerating = std::max(MostGenerating, Generating);
    }
    EXPECT_FALSE(Subsystem->IsRuntimeGenerationPending(Source));
    // Exactly 2 shows both that the default limit holds and that cells really do generate side by
    // side.
    EXPECT_EQ(MostGenerating, 2);
    const TArray<UPCGComponent*> Cells = Subsystem->GetRuntimeCells(Runtime);
    ASSERT_FALSE(Cells.IsEmpty());
    for (UPCGComponent* Cell : Cells)
    {
        EXPECT_TRUE(Cell->IsLocalComponent());
        EXPECT_EQ(Cell->GetOriginalComponent(), Runtime);
        // Cell, partition actor and original are linked both ways; the checks below follow the
        // links in each direction and compare grid size and coordinates on both ends.
        const APCGPartitionActor* Partition = Cast<APCGPartitionActor>(Cell->GetOwner());
        ASSERT_NE(Partition, nullptr);
        EXPECT_EQ(Partition->GetGridCoord(), Cell->GetCellCoordinates());
        EXPECT_EQ(Partition->GetPCGGridSize(), 10000u);
        EXPECT_EQ(Partition->GetOriginalComponent(Cell), Runtime);
        EXPECT_TRUE(Partition->IsRuntimeGenerated());
        EXPECT_TRUE(Cell->IsRegistered());
        EXPECT_EQ(Cell->GetGenerationGridSize(), 10000u);
        const TSoftObjectPtr<UPCGComponent>* Link = Partition->LocalToOriginal.Find(Cell);
        ASSERT_NE(Link, nullptr);
        // The link is stored as a path, so it can still name the original while that is not
        // loaded.
        EXPECT_EQ(Link->ToSoftObjectPath().ToString(), Runtime->GetPathName());
        // The live helper gives the cell's fixed box; the cell's own bounds are clipped to the original's.
        EXPECT_EQ(PCGHelpers::GetGridBounds(Partition, Cell), Partition->GetFixedBounds());
        EXPECT_EQ(Partition->GetLocalComponent(Runtime), Cell);
        // Only X and Y are compared, because a cell's height range comes from the original's box
        // and not from the grid.
        EXPECT_TRUE(Partition->GetFixedBounds().IsInsideXY(Cell->GetGridBounds().GetCenter()));
        const FBox Bounds = Cell->GetGridBounds();
        const UPCGPointData* Points = FirstPoints(Cell);
        ASSERT_NE(Points, nullptr);
        for (const FPCGPoint& Point : Points->GetPoints())
        {
            // Cells use the same half-open edges as volumes, so neighbouring cells do not place a
            // point on their shared edge twice.
            ASSERT_GE(Point.GetLocation().X, Bounds.Min.X);
            ASSERT_LT(Point.GetLocation().X, Bounds.Max.X);
            ASSERT_GE(Point.GetLocation().Y, Bounds.Min.Y);
            ASSERT_LT(Point.GetLocation().Y, Bounds.Max.Y);
        }
    }

    // Handing the cells back drops them; the ones in range come back and generate again.
    Subsystem->RefreshRuntimeGenComponent(Runtime);
    // The cells are gone when the call returns; new ones appear only in later frames, which is why
    // generation is pending again.
    EXPECT_TRUE(Subsystem->GetRuntimeCells(Runtime).IsEmpty());
    EXPECT_TRUE(Subsystem->IsRuntimeGenerationPending(Source));
    for (int32 Index = 0; Index < 200 && Subsystem->IsRuntimeGenerationPending(Source); ++Index) Frame();
    // The source has not moved, so the same number of cells is in range as before.
    EXPECT_EQ(Subsystem->GetRuntimeCells(Runtime).Num(), Cells.Num());

    // A deactivated runtime component keeps its cells and is not waited for.
    Runtime->bActivated = false;
    // This is 70000 beyond the box's edge at -30000 and so far outside the clean-up radius of
    // 12500 for every cell.
    Carrier->SetActorLocation(FVector(-100000.0, 0.0, 0.0));
    Frame();
    // The source is already out of range here, so the cells remain only because a deactivated
    // component is left out of the update.
    EXPECT_EQ(Subsystem->GetRuntimeCells(Runtime).Num(), Cells.Num());
    Runtime->bActivated = true;
    // Far from every source: the cells are cleaned up with their partition actors, and none is
    // wanted there.
    Frame();
    EXPECT_TRUE(Subsystem->GetRuntimeCells(Runtime).IsEmpty());
    int32 PartitionActors = 0;
    for (TActorIterator<APCGPartitionActor> It(World); It; ++It) ++PartitionActors;
    // A partition actor goes with its last local component, and this world has only one runtime
    // component to hold cells.
    EXPECT_EQ(PartitionActors, 0);
    // No cells exist, yet nothing is pending, because none of the component's cells is near the
    // source.
    EXPECT_FALSE(Subsystem->IsRuntimeGenerationPending(Source));
}

TEST_F(FPCGWorldFixture, VoxelNodesWaitForTheTerrainAndProjectPointsOntoIt)
{
    UPCGGraph* Graph = LoadGraph(TEXT(R"({"Nodes": [
        {"Name": "Grid", "Class": "UPCGCreatePointsGridSettings", "Settings": {"CellSize": 500}},
        {"Name": "Wait", "Class": "UPCGWaitForVoxelWorldSettings"},
        {"Name": "Project", "Class": "UPCGVoxelProjectionSettings", "Settings": {"bUpdateRotation": false}}],
        "Edges": [{"From": "Grid", "To": "Wait"}, {"From": "Wait", "To": "Project"}]})"));
    UPCGComponent* Component = SpawnVolume(Graph, EPCGComponentGenerationTrigger::GenerateOnDemand)->GetPCGComponent();
    ASSERT_TRUE(Component->Generate());
    // There is no voxel world yet, so the Wait node keeps the task in the queue however many
    // frames pass.
    for (int32 Index = 0; Index < 10; ++Index) Frame();
    EXPECT_TRUE(Component->IsGenerating());

    // The seed and phase length are set between the deferred spawn and FinishSpawning so that they
    // are in place before the world begins to build.
    AVoxelWorld* VoxelWorld = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform());
    VoxelWorld->Seed = 1234;
    VoxelWorld->FramesPerStatePhase = 1;
    VoxelWorld->FinishSpawning(FTransform());
    FramesUntilGenerated(Component);
    ASSERT_FALSE(Component->IsGenerating());
    const UPCGPointData* Points = FirstPoints(Component);
    ASSERT_NE(Points, nullptr);
    // The box is 2000 wide and the cell size 500, which gives 4 points per side and 16 in all;
    // projection moves points but drops none here.
    EXPECT_EQ(Points->GetNumPoints(), 16);
    const TSharedPtr<const FVoxelTerrain> Terrain = VoxelWorld->GetTerrain();
    for (const FPCGPoint& Point : Points->GetPoints())
    {
        const FVector Location = Point.GetLocation();
        // The height is looked up at the point's own X and Y, so the check fails if projection
        // used another position.
        EXPECT_DOUBLE_EQ(Location.Z, Terrain->GetHeight(nullptr, Location.X, Location.Y));
    }
}

TEST_F(FPCGWorldFixture, DataInFlightAndGeneratedOutputSurviveGarbageCollection)
{
    // With one step a frame, a collection runs between the nodes. At those moments the finished
    // nodes' output is needed by the nodes still to come, so the subsystem has to report it to the
    // collector.
    Subsystem->SetClock([this]() { return ClockSeconds += 0.001; });
    SetVariable(TEXT("pcg.FrameTime"), TEXT("0"));
    UPCGComponent* Component = SpawnVolume(LoadGraph(FiveNodeGraphJson()), EPCGComponentGenerationTrigger::GenerateOnDemand)->GetPCGComponent();
    ASSERT_TRUE(Component->Generate());
    for (int32 Frames = 0; Frames < 20 && Component->IsGenerating(); ++Frames)
    {
        Frame();
        CollectGarbage();
    }
    ASSERT_TRUE(Component->IsGenerated());
    // By now the task is finished, so this collection checks the other owner: the component must
    // keep its generated output alive.
    CollectGarbage();
    const UPCGPointData* Points = FirstPoints(Component);
    ASSERT_NE(Points, nullptr);
    EXPECT_TRUE(IsValid(Points));
    // Metadata is an object of its own, so the point data has to refer to it for the collector;
    // live points alone do not prove that.
    EXPECT_TRUE(IsValid(Points->ConstMetadata()));
    EXPECT_GT(Points->GetNumPoints(), 0);
    EXPECT_NE(Points->ConstMetadata()->GetConstTypedAttribute<float>(FName(TEXT("Height"))), nullptr);
}

TEST_F(FPCGWorldFixture, GeneratedPointsDoNotHoldOnToTheRoomOfLargerKeptArrays)
{
    PCGPointBuffers::Trim();
    // The default object is made now so that it does not take one of the large arrays counted
    // below.
    GetDefault<UPCGPointData>();
    {
        // Large arrays left over from an earlier, larger pass: one for every node's output.
        std::vector<TSharedPtr<TArray<FPCGPoint>>> Large;
        for (int32 Index = 0; Index < 6; ++Index)
        {
            Large.push_back(PCGPointBuffers::Acquire());
            Large.back()->Reserve(100000);
        }
    }
    // The arrays went back to the pool when the vector was destroyed at the end of the block.
    ASSERT_EQ(PCGPointBuffers::GetNumKept(), 6);
    UPCGComponent* Component = SpawnVolume(LoadGraph(FiveNodeGraphJson()), EPCGComponentGenerationTrigger::GenerateOnDemand)->GetPCGComponent();
    ASSERT_TRUE(Component->Generate());
    FramesUntilGenerated(Component);
    const UPCGPointData* Points = FirstPoints(Component);
    ASSERT_NE(Points, nullptr);
    ASSERT_GT(Points->GetNumPoints(), 0);
    // Some 200 points may keep room for 2 * 200 + 64 = 464, far below the 100000 they could have
    // inherited. The constant leaves small results some slack.
    EXPECT_LE(Points->GetPoints().Max(), 2 * Points->GetNumPoints() + 64);
    PCGPointBuffers::Trim();
}

TEST_F(FPCGWorldFixture, EveryStartedGenerationEndsGeneratedOrCancelled)
{
    UPCGComponent* Component = SpawnVolume(LoadGraph(FiveNodeGraphJson()), EPCGComponentGenerationTrigger::GenerateOnDemand)->GetPCGComponent();
    TArray<FString> Events;
    // An event sent while the component already counts as generating is recorded as "start?". The
    // expected list has plain "start", so the event must come before the state changes.
    Component->OnPCGGraphStartGeneratingExternal.AddLambda([&](UPCGComponent* C) { Events.Add(C->IsGenerating() ? TEXT("start?") : TEXT("start")); });
    Component->OnPCGGraphCancelledExternal.AddLambda([&](UPCGComponent*) { Events.Add(TEXT("cancelled")); });
    Component->OnPCGGraphGeneratedExternal.AddLambda([&](UPCGComponent*) { Events.Add(TEXT("generated")); });
    SetVariable(TEXT("pcg.FrameTime"), TEXT("0"));

    ASSERT_TRUE(Component->Generate());
    Frame();
    // The forced restart must report the first run as cancelled before it announces the second, so
    // listeners can pair every start with one end.
    ASSERT_TRUE(Component->Generate(true));
    FramesUntilGenerated(Component);
    // A finished component may be started again without force; only a running one refuses.
    ASSERT_TRUE(Component->Generate());
    Component->CancelGeneration();
    // Nothing runs: no second cancellation, and a clean-up of an idle component cancels nothing.
    Component->CancelGeneration();
    Component->Cleanup();
    const TArray<FString> Expected = {TEXT("start"), TEXT("cancelled"), TEXT("start"), TEXT("generated"), TEXT("start"), TEXT("cancelled")};
    // Joined into one string, a mismatch shows the whole sequence of events instead of a single
    // differing element.
    EXPECT_EQ(FString::Join(Events, TEXT(",")), FString::Join(Expected, TEXT(",")));
}

TEST_F(FPCGWorldFixture, TheLiveGridBoundsFollowTheOwnerAsItStandsNow)
{
    APCGVolume* Volume = SpawnVolume(nullptr, EPCGComponentGenerationTrigger::GenerateOnDemand, FVector(100.0, 200.0, 0.0), FVector(50.0, 60.0, 70.0));
    // The box is the actor's location plus and minus the half size: 100 and 50 on X, 200 and 60 on
    // Y, 0 and 70 on Z.
    EXPECT_EQ(PCGHelpers::GetGridBounds(Volume, Volume->GetPCGComponent()), FBox(FVector(50.0, 140.0, -70.0), FVector(150.0, 260.0, 70.0)));
    Volume->SetActorLocation(FVector(0.0, 0.0, 0.0));
    // No frame runs between the move and this call, so the bounds must be computed from the
    // current location and not from a value stored earlier.
    EXPECT_EQ(PCGHelpers::GetGridBounds(Volume, Volume->GetPCGComponent()), FBox(FVector(-50.0, -60.0, -70.0), FVector(50.0, 60.0, 70.0)));
    EXPECT_EQ(Volume->GetPCGComponent()->GetGridBounds(), PCGHelpers::GetGridBounds(Volume, Volume->GetPCGComponent()));

    // A brush volume: its brush box, turned with the actor.
    AVolume* Brush = World->SpawnActor<AVolume>();
    Brush->SetActorTransform(FTransform(FRotator(0.0, 90.0, 0.0), FVector(1000.0, 0.0, 0.0)));
    Brush->GetBrushComponent()->BoxExtent = FVector(10.0, 20.0, 30.0);
    const FBox BrushBox = PCGHelpers::GetGridBounds(Brush, nullptr);
    ASSERT_EQ(Brush->GetRootComponent(), Brush->GetBrushComponent());
    EXPECT_NEAR(Brush->GetBrushComponent()->GetComponentLocation().X, 1000.0, 1e-6) << *Brush->GetActorLocation().ToString();
    // A yaw of 90 degrees swaps the half sizes of X and Y: 20 now lies along X, giving 980 to
    // 1020, and 10 along Y. The small tolerance absorbs the rounding of the rotation.
    EXPECT_NEAR(BrushBox.Min.X, 980.0, 1e-6);
    EXPECT_NEAR(BrushBox.Max.X, 1020.0, 1e-6);
    EXPECT_NEAR(BrushBox.Min.Y, -10.0, 1e-6);
    EXPECT_NEAR(BrushBox.Max.Y, 10.0, 1e-6);
    EXPECT_NEAR(BrushBox.Max.Z, 30.0, 1e-6);

    // Without an owner the box is marked invalid. Callers have to test IsValid, as an
    // empty-looking box at the origin would be a different answer.
    EXPECT_FALSE(PCGHelpers::GetGridBounds(nullptr, nullptr).IsValid);
}

TEST_F(FPCGWorldFixture, AnUnregisteredSourceHasNoPositionAndLeavesTheList)
{
    APCGVolume* Carrier = SpawnVolume(nullptr, EPCGComponentGenerationTrigger::GenerateOnDemand, FVector(100.0, 0.0, 0.0));
    UPCGGenSourceComponent* Source = NewObject<UPCGGenSourceComponent>(Carrier, FName(TEXT("GenSource")));
    // The carrier already has a location, so the missing position comes from the source not being
    // registered.
    EXPECT_FALSE(Source->GetPosition().IsSet());
    Source->RegisterComponent();
    EXPECT_EQ(Subsystem->GetAllGenSources().Num(), 1);
    Source->UnregisterComponent();
    EXPECT_FALSE(Source->GetPosition().IsSet());
    EXPECT_TRUE(Subsystem->GetAllGenSources().IsEmpty());
    // A tiny grid is raised to the scheduler's smallest cell.
    Carrier->GetPCGComponent()->GenerationGridSize = 10;
    EXPECT_EQ(Carrier->GetPCGComponent()->GetRuntimeGridSize(), 100u);
}

TEST_F(FPCGWorldFixture, AnySourceObjectIsTickedWhileRuntimeGenerationIsOnAndDrivesCellsAtItsPosition)
{
    UPCGGraph* Graph = LoadGraph(FiveNodeGraphJson(2500.0f));
    APCGVolume* Volume = SpawnVolume(Graph, EPCGComponentGenerationTrigger::GenerateAtRuntime, FVector::ZeroVector, FVector(30000.0, 30000.0, 100.0));
    UPCGComponent* Runtime = Volume->GetPCGComponent();
    Runtime->GenerationGridSize = 10000;
    Runtime->RuntimeGenerationRadius = 5000.0f;

    UPCGTestPlainSource* Source = NewObject<UPCGTestPlainSource>(World);
    Subsystem->RegisterGenSource(Source);
    // A duplicate entry would tick the source twice a frame and spoil the tick counts below.
    Subsystem->RegisterGenSource(Source);
    EXPECT_EQ(Subsystem->GetAllGenSourceInterfaces(), TArray<IPCGGenSourceBase*>({Source})) << "an object registers once";
    EXPECT_TRUE(Subsystem->GetAllGenSources().IsEmpty()) << "the component list holds only components";

    // Without a position the source is ticked, asks for nothing and waits for nothing.
    Frame();
    Frame();
    EXPECT_EQ(Source->Ticks, 2);
    EXPECT_TRUE(Subsystem->GetRuntimeCells(Runtime).IsEmpty());
    EXPECT_FALSE(Subsystem->IsRuntimeGenerationPending(Source));

    // Paused runtime generation ticks no source.
    SetVariable(TEXT("pcg.RuntimeGeneration.Enable"), TEXT("0"));
    Frame();
    EXPECT_EQ(Source->Ticks, 2);
    SetVariable(TEXT("pcg.RuntimeGeneration.Enable"), TEXT("1"));

    Source->Position = FVector(5000.0, 5000.0, 0.0);
    // The answer follows the new position at once, without waiting for a frame to create the
    // cells.
    EXPECT_TRUE(Subsystem->IsRuntimeGenerationPending(Source));
    for (int32 Index = 0; Index < 200 && Subsystem->IsRuntimeGenerationPending(Source); ++Index) Frame();
    EXPECT_FALSE(Subsystem->IsRuntimeGenerationPending(Source));
    const TArray<UPCGComponent*> Cells = Subsystem->GetRuntimeCells(Runtime);
    ASSERT_FALSE(Cells.IsEmpty());
    // No longer pending must mean that the cells have finished, not merely that they exist.
    for (const UPCGComponent* Cell : Cells) EXPECT_TRUE(Cell->IsGenerated());

    const int32 TicksBefore = Source->Ticks;
    Subsystem->UnregisterGenSource(Source);
    EXPECT_TRUE(Subsystem->GetAllGenSourceInterfaces().IsEmpty());
    Frame();
    EXPECT_EQ(Source->Ticks, TicksBefore);
    // Cells stay only while some source is near them, so the first frame without sources removes
    // them all.
    EXPECT_TRUE(Subsystem->GetRuntimeCells(Runtime).IsEmpty()) << "no source left: the cells go";
}
