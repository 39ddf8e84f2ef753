// The placement reports the biome observation keeps of the biome stamp spawner's executions while a
// debugger observes the world.

#include "Biomes/BiomesViewTestSupport.h"

// An execution's events make one report per node: an entry per biome type with its target, the
// candidates left and the stamps built; the component's generated event completes it.
TEST_F(FBiomesViewTest, AnObservedExecutionLeavesOneReportPerNodeThatTheGeneratedEventCompletes)
{
    UObject* Meadow = MakeMetadata(TEXT("MB_Meadow"));
    UObject* Marsh = MakeMetadata(TEXT("MB_Marsh"));
    UPCGComponent* Producer = SpawnProducer(TEXT("Biomes"));
    UPCGNode* Node = MakeNode();
    const int32 ListenersBefore = BiomeStampSpawnerDebugEvents::NumListeners;
    Observe();
    ASSERT_TRUE(Observation->IsObserving());
    EXPECT_EQ(BiomeStampSpawnerDebugEvents::NumListeners, ListenersBefore + 1);

    RunSpawner(Producer, Node, {{Meadow, 10, 6, 4}, {Marsh, 3, 2, 2}});
    TArray<URZ_WorldDebugBiomeObservation::FRZ_WorldDebugPlacementReport> Reports = ReportsOf(Producer);
    ASSERT_EQ(Reports.Num(), 1);
    ASSERT_EQ(Reports[0].Entries.Num(), 2);
    const URZ_WorldDebugBiomeObservation::FRZ_WorldDebugPlacementEntry& First = Reports[0].Entries[0];
    EXPECT_EQ(First.Path, Meadow->GetPathName());
    EXPECT_EQ(First.Name, TEXT("MB_Meadow"));
    EXPECT_EQ(First.Target, 10);
    EXPECT_EQ(First.Available, 6);
    EXPECT_EQ(First.Placed, 4);
    EXPECT_EQ(First.Shortfall, 4);
    EXPECT_EQ(Reports[0].Entries[1].Shortfall, 1);
    EXPECT_FALSE(Reports[0].bCompleted);
    EXPECT_EQ(Observation->NumActiveExecutions(), 0) << "the end event closes the execution";

    Producer->OnPCGGraphGeneratedExternal.Broadcast(Producer);
    Reports = ReportsOf(Producer);
    ASSERT_EQ(Reports.Num(), 1);
    EXPECT_TRUE(Reports[0].bCompleted);

    // A second execution of the node replaces the report; another node adds its own.
    RunSpawner(Producer, Node, {{Marsh, 7, 9, 7}});
    RunSpawner(Producer, MakeNode(), {{Meadow, 1, 1, 1}});
    Reports = ReportsOf(Producer);
    ASSERT_EQ(Reports.Num(), 2);
    int32 MarshTargets = 0;
    for (const auto& Report : Reports)
    {
        EXPECT_FALSE(Report.bCompleted);
        ASSERT_EQ(Report.Entries.Num(), 1);
        if (Report.Entries[0].Name == TEXT("MB_Marsh")) MarshTargets += Report.Entries[0].Target;
    }
    EXPECT_EQ(MarshTargets, 7);

    Observation->StopObserving();
    EXPECT_EQ(BiomeStampSpawnerDebugEvents::NumListeners, ListenersBefore);
    EXPECT_TRUE(ReportsOf(Producer).IsEmpty());
    EXPECT_FALSE(BiomeStampSpawnerDebugEvents::OnBegin().IsBoundToObject(Observation));
    EXPECT_FALSE(Producer->OnPCGGraphGeneratedExternal.IsBoundToObject(Observation));
    EXPECT_FALSE(Producer->OnPCGGraphStartGeneratingExternal.IsBoundToObject(Observation));
}

// Regenerating, cancelling or cleaning the component drops its reports until new events come.
TEST_F(FBiomesViewTest, TheComponentsResetEventsDropItsReports)
{
    UObject* Meadow = MakeMetadata(TEXT("MB_Meadow"));
    UPCGComponent* Producer = SpawnProducer(TEXT("Biomes"));
    UPCGNode* Node = MakeNode();
    Observe();
    struct FCase
    {
        const char* Name;
        void (*Fire)(UPCGComponent*);
    };
    const FCase Cases[] = {
        {"start generating", [](UPCGComponent* C) { C->OnPCGGraphStartGeneratingExternal.Broadcast(C); }},
        {"cancelled", [](UPCGComponent* C) { C->OnPCGGraphCancelledExternal.Broadcast(C); }},
        {"cleaned", [](UPCGComponent* C) { C->OnPCGGraphCleanedExternal.Broadcast(C); }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        RunSpawner(Producer, Node, {{Meadow, 4, 4, 4}});
        ASSERT_EQ(ReportsOf(Producer).Num(), 1);
        Case.Fire(Producer);
        EXPECT_TRUE(ReportsOf(Producer).IsEmpty());
    }
    RunSpawner(Producer, Node, {{Meadow, 4, 4, 4}});
    EXPECT_EQ(ReportsOf(Producer).Num(), 1) << "the record and its bindings stay";
}

// Events the observation must not take: executions that began before it listened, biome indices
// outside the report, producers of another world, and a world nobody observes any more.
TEST_F(FBiomesViewTest, EventsOutsideAnObservedExecutionOfItsOwnWorldAreIgnored)
{
    using namespace BiomeStampSpawnerDebugEvents;
    UObject* Meadow = MakeMetadata(TEXT("MB_Meadow"));
    UPCGComponent* Producer = SpawnProducer(TEXT("Biomes"));
    UPCGNode* Node = MakeNode();
    Observe();

    // Begun before anyone listened: its later events find no active execution.
    FPCGContext Early;
    Early.SourceComponent = Producer;
    Early.Node = Node;
    FRZ_BiomeStampRow Row;
    Row.VoxelMetadata = FSoftObjectPath(Meadow);
    OnOriginPoint().Broadcast(&Early, 0, Row, 5);
    OnStampBuilt().Broadcast(&Early, 0, 5);
    EXPECT_TRUE(ReportsOf(Producer).IsEmpty());

    // Indices outside the entries change nothing.
    FPCGContext Context;
    Context.SourceComponent = Producer;
    Context.Node = Node;
    OnBegin().Broadcast(&Context);
    OnOriginPoint().Broadcast(&Context, 0, Row, 5);
    OnStampCandidate().Broadcast(&Context, 1, 99);
    OnStampBuilt().Broadcast(&Context, -1, 99);
    OnEnd().Broadcast(&Context);
    TArray<URZ_WorldDebugBiomeObservation::FRZ_WorldDebugPlacementReport> Reports = ReportsOf(Producer);
    ASSERT_EQ(Reports.Num(), 1);
    ASSERT_EQ(Reports[0].Entries.Num(), 1);
    EXPECT_EQ(Reports[0].Entries[0].Available, 0);
    EXPECT_EQ(Reports[0].Entries[0].Placed, 0);
    EXPECT_EQ(Reports[0].Entries[0].Shortfall, 5) << "the target until candidates are reported";

    // A producer outside any world, and no producer at all.
    UPCGComponent* Stray = Keep(NewObject<UPCGComponent>(GetTransientPackage()));
    RunSpawner(Stray, Node, {{Meadow, 1, 1, 1}});
    EXPECT_TRUE(ReportsOf(Stray).IsEmpty());
    RunSpawner(nullptr, Node, {{Meadow, 1, 1, 1}});

    // Once the keep-alive has passed, a new execution is not recorded.
    Now += 60.0;
    UPCGComponent* Late = SpawnProducer(TEXT("Late"));
    RunSpawner(Late, Node, {{Meadow, 1, 1, 1}});
    EXPECT_TRUE(ReportsOf(Late).IsEmpty());
    EXPECT_EQ(Observation->NumActiveExecutions(), 0);
}
