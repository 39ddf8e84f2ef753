// The PCG activity provider: the generation events of the PCG components that captures saw, recorded
// while the world is observed and copied into their observations.

#include "Capture/RZ_WorldDebugPCGActivity.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGVolume.h"
#include "UObject/GarbageCollection.h"
#include "WorldDebugTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Returns the first fact with the label. A missing one gives a marker text, so a failed comparison
// shows that the fact was absent and not merely empty.
FString ActivityFact(const FRZ_WorldDebugEntry& Entry, const FString& Label)
{
    for (const FRZ_WorldDebugFact& Fact : Entry.Facts)
    {
        if (Fact.Label == Label) return Fact.Value;
    }
    return TEXT("<missing>");
}
}

class FWorldDebugPCGActivityTest : public FWorldDebugWorldTest
{
protected:
    void SetUp() override
    {
        FWorldDebugWorldTest::SetUp();
        Activity = World->GetSubsystem<URZ_WorldDebugPCGActivity>();
        ASSERT_NE(Activity, nullptr);
        FString Error;
        UPCGGraph* Graph = UPCGGraph::LoadFromJson(
            TEXT(R"({"Nodes": [{"Name": "Grid", "Class": "UPCGCreatePointsGridSettings", "Settings": {"CellSize": 500.0, "PointExtent": 25}}], "Edges": []})"), World,
            FName(TEXT("ActivityGraph")), Error);
        ASSERT_NE(Graph, nullptr) << *Error;
        // Spawning is deferred so that the graph and trigger are in place before the actor
        // finishes spawning. With the on-demand trigger, generation starts only when a test calls
        // for it, which keeps the completion counts exact.
        APCGVolume* Volume = World->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform(FVector::ZeroVector));
        Volume->GetPCGComponent()->Graph = Graph;
        Volume->GetPCGComponent()->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
        Volume->FinishSpawning(FTransform(FVector::ZeroVector));
        Component = Volume->GetPCGComponent();
        Key = Component->GetPathName();
    }
    // Selecting the component makes the capture add its facts. Capturing also renews the world's
    // keep-alive and puts the component on the watch list, so tests call this before the events
    // they want recorded.
    FRZ_WorldDebugFrame Capture()
    {
        FRZ_WorldDebugQuery Query;
        Query.SelectedKey = Key;
        return CaptureAll(Query);
    }
    // Forces a generation even when output exists, then ticks for at most 100 frames. The test
    // clock does not move meanwhile, so the completion is stamped with the time at which the
    // caller left it.
    void GenerateToEnd()
    {
        ASSERT_TRUE(Component->Generate(true));
        for (int32 Index = 0; Index < 100 && Component->IsGenerating(); ++Index) World->Tick(LEVELTICK_All, 1.0f / 30.0f);
        ASSERT_FALSE(Component->IsGenerating());
    }

    FWorldDebugTestClock Clock;
    URZ_WorldDebugPCGActivity* Activity = nullptr;
    UPCGComponent* Component = nullptr;
    FString Key;
};

TEST_F(FWorldDebugPCGActivityTest, AFirstSeenComponentHasNoHistoryAndEventsAfterItAreShown)
{
    const FRZ_WorldDebugFrame First = Capture();
    const FRZ_WorldDebugEntry* Entry = First.FindEntry(Key);
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(ActivityFact(*Entry, TEXT("Last observed PCG event")), TEXT("None observed; history before observation is unknown"));
    EXPECT_EQ(ActivityFact(*Entry, TEXT("Observed completions")), TEXT("0"));
    EXPECT_EQ(ActivityFact(*Entry, TEXT("Spinner meaning")), TEXT("Generation or regeneration pending\nFlash: completion callback\nOutput may be unchanged"));
    EXPECT_FALSE(Entry->PCG.bHasEventAge);
    EXPECT_TRUE(Entry->PCG.PCGLastEvent.IsEmpty());
    EXPECT_EQ(Activity->GetWatchedCount(), 1);
    EXPECT_TRUE(Activity->IsWatching());

    // Two completions, then a cancel, 12.34 s before the next capture.
    GenerateToEnd();
    GenerateToEnd();
    ASSERT_TRUE(Component->Generate(true));
    Component->CancelGeneration();
    // The clock passes the keep-alive without a ticker step, so the watch is still in place and
    // the next capture finds the history. The age of 12.34 s is kept exactly in the entry and
    // rounded to 12.3 in the fact.
    Clock.Now += 12.34;
    const FRZ_WorldDebugFrame Later = Capture();
    Entry = Later.FindEntry(Key);
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->PCG.PCGLastEvent, TEXT("Cancelled"));
    EXPECT_EQ(Entry->PCG.PCGCompletions, 2);
    EXPECT_TRUE(Entry->PCG.bHasEventAge);
    EXPECT_NEAR(Entry->PCG.PCGEventAge, 12.34, 1e-9);
    EXPECT_EQ(ActivityFact(*Entry, TEXT("Last observed PCG event")), TEXT("Cancelled / 12.3 s before capture"));
    EXPECT_EQ(ActivityFact(*Entry, TEXT("Observed completions")), TEXT("2"));

    // An unselected observation carries the history but no facts; an event after the capture time
    // gives age 0.
    Component->Cleanup();
    // The cleanup is stamped 5 s later than the coming capture's time. The age is held at 0
    // instead of turning negative.
    Clock.Now -= 5.0;
    FRZ_WorldDebugQuery Query;
    const FRZ_WorldDebugFrame Unselected = CaptureAll(Query);
    Entry = Unselected.FindEntry(Key);
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->PCG.PCGLastEvent, TEXT("Cleaned"));
    EXPECT_EQ(Entry->PCG.PCGEventAge, 0.0);
    EXPECT_EQ(ActivityFact(*Entry, TEXT("Observed completions")), TEXT("<missing>"));
}

// The component stays on the watch list after the keep-alive has lapsed, because no watch tick has
// run. Its events still arrive but must be ignored, so the history exists with no completions and
// no last event.
TEST_F(FWorldDebugPCGActivityTest, EventsWhileNobodyObservesChangeNothing)
{
    Capture();
    Clock.Now += 60.0;
    ASSERT_FALSE(URZ_WorldDebugObserver::IsWorldObserved(World));
    GenerateToEnd();
    const FRZ_WorldDebugPCGEventHistory* History = Activity->FindHistory(Component);
    ASSERT_NE(History, nullptr);
    EXPECT_EQ(History->Completions, 0);
    EXPECT_TRUE(History->LastEvent.IsEmpty());
}

TEST_F(FWorldDebugPCGActivityTest, TheWatchStopsWhenTheWorldIsNoLongerObserved)
{
    Capture();
    GenerateToEnd();
    ASSERT_EQ(Activity->FindHistory(Component)->Completions, 1);
    // TickWatch returns whether it wants to be called again: true while the world is observed, and
    // false once it has unbound and emptied the watch list. Calling it directly avoids depending
    // on the ticker's interval.
    EXPECT_TRUE(Activity->TickWatch(1.0f));
    Clock.Now += 60.0;
    EXPECT_FALSE(Activity->TickWatch(1.0f));
    EXPECT_FALSE(Activity->IsWatching());
    EXPECT_EQ(Activity->GetWatchedCount(), 0);
    // Unbound: an event in a newly observed world is not recorded until a capture watches again.
    URZ_WorldDebugObserver::ObserveWorld(World, 6.0);
    // Observing the world is not enough to resume recording. The next capture has to watch the
    // component afresh, and its count restarts at 0, without the completion made in between.
    GenerateToEnd();
    EXPECT_EQ(Activity->FindHistory(Component), nullptr);
    const FRZ_WorldDebugFrame Again = Capture();
    EXPECT_EQ(Again.FindEntry(Key)->PCG.PCGCompletions, 0);
    EXPECT_TRUE(Activity->IsWatching());
}

TEST_F(FWorldDebugPCGActivityTest, SourceRingsAreNotWatchedAndDestroyedComponentsAreForgotten)
{
    FRZ_WorldDebugFrame Frame;
    FRZ_WorldDebugEntry Ring;
    Ring.Key = TEXT("ring");
    Ring.Layer = ERZ_WorldDebugLayer::PCG;
    // An entry with a radius is a source's range and not a component, so it is not watched even
    // though its Object points to a real one.
    Ring.Radius = 100.0;
    Ring.Object = Component;
    Frame.Entries.Add(MoveTemp(Ring));
    Activity->PostCapture(Frame);
    EXPECT_EQ(Activity->GetWatchedCount(), 0);
    EXPECT_TRUE(Frame.Entries[0].Facts.IsEmpty());

    Capture();
    ASSERT_EQ(Activity->GetWatchedCount(), 1);
    Component->GetOwner()->Destroy();
    // Destroying the actor alone leaves the objects in memory until the collection. The next
    // PostCapture, even with an empty frame, then drops the dead component.
    CollectGarbage();
    FRZ_WorldDebugFrame Empty;
    Activity->PostCapture(Empty);
    EXPECT_EQ(Activity->GetWatchedCount(), 0);
}
