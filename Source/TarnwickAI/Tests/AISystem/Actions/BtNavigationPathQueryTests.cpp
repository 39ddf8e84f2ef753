// The behaviour-tree path query: the world's navigation answers on its next tick, the answer decides the
// result and reaches the node as an async-ready event naming the query; stale answers change nothing.

#include "AISystem/Actions/BtGameplayAsyncEvents.h"
#include "AISystem/Actions/BtNavigationPathQuery.h"

#include "AI/NavigationData.h"
#include "AI/NavigationSystem.h"
#include "AIController.h"
#include "BtTestNodes.h"
#include "Engine/World.h"
#include "System/TarnwickGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

// Answers every query with the path the test describes (or none).
class ATwScriptedNavigation : public ANavigationData
{
    // The public fields below are read inside FindPath, so a test can change them between Start
    // and the world tick and the answer follows the values held when the navigation runs.
    DECLARE_CLASS(ATwScriptedNavigation, ANavigationData)

public:
    FNavPathSharedPtr FindPath(const FVector& Start, const FVector& End, UClass*, const AActor*) const override
    {
        // FindPath is const, so the counter is mutable. It goes up before the check for zero
        // points, so a query that ends with no path is counted too.
        ++Queries;
        if (Points == 0) return nullptr;
        TArray<FVector> Made;
        // The points are spread evenly from Start to End: 3 points over 500 units use alphas 0,
        // 0.5 and 1 and lie at 0, 250 and 500. A single point takes alpha 0.0, which avoids
        // dividing by Points - 1 = 0 and leaves only Start.
        for (int32 I = 0; I < Points; ++I) Made.Add(FMath::Lerp(Start, End, Points > 1 ? double(I) / (Points - 1) : 0.0));
        auto Path = MakeShared<FNavigationPath>(Made);
        Path->bIsPartial = bPartial;
        Path->bUpToDate = bUpToDate;
        Path->bIsReady = bReady;
        return Path;
    }
    int32 Points = 3;
    bool bPartial = false;
    bool bUpToDate = true;
    bool bReady = true;
    mutable int32 Queries = 0;
};
IMPLEMENT_CLASS(ATwScriptedNavigation);

namespace
{
class FBtPathQuery : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        World->InitializeActorsForPlay(FURL(TEXT("PathQueryTestMap")));
        World->BeginPlay();
        Navigation = World->SpawnActor<ATwScriptedNavigation>(ATwScriptedNavigation::StaticClass(), FTransform());
        System = UNavigationSystemV1::GetCurrent(World);
        ASSERT_NE(System, nullptr);
        // Makes the scripted data the default, so the queries of these tests end in its FindPath
        // and its Queries counter sees them.
        System->SetDefaultNavDataInstance(Navigation);
        Controller = World->SpawnActor<AAIController>(AAIController::StaticClass(), FTransform());
        Tree = BtTest::StartTree(BtTest::ScriptedTask());
        // The tree is ticked once before its node is fetched, because the tests need a live task
        // node that can receive events.
        Tree.Instance->Tick(0.1);
        Node = Tree.Node(0);
        ASSERT_NE(Node, nullptr);
    }
    // The world answers, then the tree delivers what was sent to it.
    void Answer()
    {
        // The order matters: the world tick produces the answer and sends the event, and the tree
        // tick after it hands the event to the node. With the two swapped, the event would still
        // be waiting when a test reads Node->Events.
        World->Tick(LEVELTICK_All, 0.1f);
        Tree.Instance->Tick(0.1);
    }

    ATwScriptedNavigation* Navigation = nullptr;
    UNavigationSystemV1* System = nullptr;
    AAIController* Controller = nullptr;
    BtTest::FRunningTree Tree;
    UBtTestScriptedTask* Node = nullptr;
};

TEST_F(FBtPathQuery, OnlyAReadyUpToDateWholePathOfMoreThanOnePointSucceeds)
{
    struct FCase
    {
        const char* Name;
        int32 Points;
        bool bPartial;
        bool bUpToDate;
        bool bReady;
        EBtResult Result;
    };
    // The columns after the name are points, partial, up to date and ready. Each failing row
    // differs from the first row in one column only, so a wrong result points at the condition
    // that was missed.
    const FCase Cases[] = {
        {"a whole path", 3, false, true, true, EBtResult::Success},
        {"two points", 2, false, true, true, EBtResult::Success},
        {"partial", 3, true, true, true, EBtResult::Failure},
        {"out of date", 3, false, false, true, EBtResult::Failure},
        {"not ready", 3, false, true, false, EBtResult::Failure},
        {"one point", 1, false, true, true, EBtResult::Failure},
        {"no path", 0, false, true, true, EBtResult::Failure},
    };
    for (const FCase& C : Cases)
    {
        Navigation->Points = C.Points;
        Navigation->bPartial = C.bPartial;
        Navigation->bUpToDate = C.bUpToDate;
        Navigation->bReady = C.bReady;
        // A new query object for each case, so no result or pending id is carried over from the
        // case before.
        UBtNavigationPathQuery* Query = NewObject<UBtNavigationPathQuery>();
        ASSERT_TRUE(Query->Start(Controller, FVector::ZeroVector, FVector(500, 0, 0), Node)) << C.Name;
        EXPECT_NE(Query->GetPendingQueryId(), 0) << C.Name;
        EXPECT_EQ(Query->GetResult(), EBtResult::Running) << C.Name << ": answered on the next tick";
        // All cases share one node and its counter keeps growing, so each case compares with the
        // count taken just before its own answer.
        const int32 EventsBefore = Node->Events;
        Answer();
        EXPECT_EQ(Query->GetResult(), C.Result) << C.Name;
        EXPECT_EQ(Query->GetPendingQueryId(), 0) << C.Name;
        EXPECT_EQ(Node->Events, EventsBefore + 1) << C.Name << ": the node hears of it";
    }
}

TEST_F(FBtPathQuery, AnAnswerToAnotherQueryOrAfterACancelChangesNothing)
{
    UBtNavigationPathQuery* Query = NewObject<UBtNavigationPathQuery>();
    ASSERT_TRUE(Query->Start(Controller, FVector::ZeroVector, FVector(500, 0, 0), Node));
    const int32 First = Query->GetPendingQueryId();
    Navigation->Points = 1;
    ASSERT_TRUE(Query->Start(Controller, FVector::ZeroVector, FVector(900, 0, 0), Node)) << "asked again: the first answer is stale";
    // The id is what tells the two requests of one object apart, so a restart has to hand out a
    // new one.
    EXPECT_NE(Query->GetPendingQueryId(), First);
    const int32 EventsBefore = Node->Events;
    Answer();
    // Both requests reached the navigation, so starting again did not abort the first. Its answer
    // is dropped on arrival, which is why the event count below rises by one and not by two.
    EXPECT_EQ(Navigation->Queries, 2);
    EXPECT_EQ(Query->GetResult(), EBtResult::Failure) << "the second query's one-point answer";
    EXPECT_EQ(Node->Events, EventsBefore + 1) << "one event, for the second";

    UBtNavigationPathQuery* Cancelled = NewObject<UBtNavigationPathQuery>();
    Navigation->Points = 3;
    ASSERT_TRUE(Cancelled->Start(Controller, FVector::ZeroVector, FVector(500, 0, 0), Node));
    Cancelled->Cancel();
    // Cancel settles the result at once, without a tick. The checks after Answer then show that a
    // whole three-point path neither turns it into Success nor sends an event.
    EXPECT_EQ(Cancelled->GetResult(), EBtResult::Failure);
    EXPECT_EQ(System->GetNumPendingPathQueries(), 0) << "the engine query is aborted";
    Answer();
    EXPECT_EQ(Cancelled->GetResult(), EBtResult::Failure);
    EXPECT_EQ(Node->Events, EventsBefore + 1);

    UBtNavigationPathQuery* Orphan = NewObject<UBtNavigationPathQuery>();
    // Without a controller Start returns false and leaves the result at Failure instead of
    // Running, so a caller that only polls the result does not wait for an answer.
    EXPECT_FALSE(Orphan->Start(nullptr, FVector::ZeroVector, FVector(500, 0, 0), Node));
    EXPECT_EQ(Orphan->GetResult(), EBtResult::Failure);
}

TEST_F(FBtPathQuery, TheQueryRecognisesItsOwnEvent)
{
    UBtNavigationPathQuery* Query = NewObject<UBtNavigationPathQuery>();
    UBtNavigationPathQuery* Other = NewObject<UBtNavigationPathQuery>();
    FBtEvent Event;
    Event.Tag = TarnwickGameplayTags::BehaviorTree_Internal_GameplayAsyncReady;
    // The tag is the same for every query, so the query object inside the payload is the only
    // thing that separates Query from Other.
    Event.Payload = FInstancedStruct::Make(FBtGameplayAsyncSource{Query});
    EXPECT_TRUE(Query->MatchesEvent(Event));
    EXPECT_FALSE(Other->MatchesEvent(Event));
}
}
