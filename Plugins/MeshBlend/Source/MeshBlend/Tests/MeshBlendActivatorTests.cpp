// The activator over a world: discovery into its queues, the budget, the stages with a view, the
// refresh and the restart through "r.MeshBlend.Enable".

#include "EngineUtils.h"
#include "GameWorldTestFixture.h"
#include "HAL/PlatformTime.h"
#include "MeshBlendActivatorSubsystem.h"
#include "MeshBlendProcessor.h"
#include "MeshBlendTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Drives the activator by hand in a playing world: a test spawns actors, sets the view and the
// console values, calls Tick itself and then reads the queues and the actors' tags. Nothing here
// ticks between those calls, so a count taken before a Tick is a sound baseline for the one after
// it. The pointers are plain ones, filled anew for each test.
class FMeshBlendActivatorTest : public FPlayingGameWorldTest
{
protected:
    void SetUp() override
    {
        FPlayingGameWorldTest::SetUp();
        Activator = UMeshBlendActivatorSubsystem::GetInstance(World);
        // A fatal failure in SetUp keeps the test body from running, so the tests use Activator
        // and Logic without checking them again.
        ASSERT_NE(Activator, nullptr);
        Logic = Activator->GetLogic();
        ASSERT_NE(Logic, nullptr);
        Mesh = MakeBlendMesh();
    }

    // Replaces the whole list, so the location given is the first one and therefore the one
    // GetViewLocation answers.
    void SetView(const FVector& Location) { World->ViewLocationsRenderedLastFrame = {Location}; }

    // Ticks the subsystem until the actor carries blend data or Ticks ran out.
    bool TickUntilActivated(AActor* Actor, int32 Ticks = 20)
    {
        // The tag is looked at only after a tick, so at least one tick runs even for an actor that
        // carries it already.
        for (int32 Tick = 0; Tick < Ticks; ++Tick)
        {
            Activator->Tick(0.016f);
            // ActivateActor marks the components first and the actor last, so the actor's tag
            // means that the whole actor is done, not just some of its components.
            if (Actor->Tags.Contains(MeshBlendNames::AutoBlendHasPrimitiveData)) return true;
        }
        return false;
    }

    UMeshBlendActivatorSubsystem* Activator = nullptr;
    UMeshBlendActivatorLogic* Logic = nullptr;
    UStaticMesh* Mesh = nullptr;
};
}

TEST_F(FMeshBlendActivatorTest, WithoutAViewSpawnedActorsAndLevelsOnlyQueue)
{
    World->ViewLocationsRenderedLastFrame.Reset();
    AActor* Actor = SpawnBlendActor(World, Mesh, FVector(0, 0, 0));
    EXPECT_TRUE(Logic->QueuedActors.Contains(TWeakObjectPtr<AActor>(Actor)));
    // Kept as a baseline because the world may hold actors besides the one spawned here; the test
    // needs the number to stay the same, not to have a certain value.
    const int32 ToCheck = Logic->ActorsToCheckQueue.Num();
    EXPECT_GE(ToCheck, 1);
    EXPECT_GE(Logic->AddedLevelsQueue.Num(), 1) << "the persistent level waits for its visit";
    for (int32 Tick = 0; Tick < 5; ++Tick) Activator->Tick(0.016f);
    EXPECT_EQ(Logic->ActorsToCheckQueue.Num(), ToCheck) << "nothing is processed";
    EXPECT_FALSE(Actor->Tags.Contains(MeshBlendNames::AutoBlendHasPrimitiveData));
}

TEST_F(FMeshBlendActivatorTest, ABudgetOfZeroOrBelowProcessesNothing)
{
    for (const TCHAR* Budget : {TEXT("0"), TEXT("-2")})
    {
        FScopedConsoleValue Value(TEXT("r.MeshBlend.ProcessBudget"), Budget);
        SetView(FVector(0, 0, 0));
        AActor* Actor = SpawnBlendActor(World, Mesh, FVector(0, 0, 0));
        // Counted afresh in each turn and after the spawn: nothing is processed, so what the first
        // turn queued is still there in the second.
        const int32 Levels = Logic->AddedLevelsQueue.Num();
        const int32 ToCheck = Logic->ActorsToCheckQueue.Num();
        for (int32 Tick = 0; Tick < 5; ++Tick) Activator->Tick(0.016f);
        // A negative budget is stored as zero, so "-2" and "0" must both read back as 0.0f.
        EXPECT_EQ(Logic->ProcessBudget, 0.0f) << Budget;
        EXPECT_EQ(Logic->AddedLevelsQueue.Num(), Levels) << Budget;
        EXPECT_EQ(Logic->ActorsToCheckQueue.Num(), ToCheck) << Budget;
        EXPECT_FALSE(Actor->Tags.Contains(MeshBlendNames::AutoBlendHasPrimitiveData)) << Budget;
    }
}

TEST_F(FMeshBlendActivatorTest, ActorsNearTheViewAreActivatedAndLeaveThePipeline)
{
    FScopedConsoleValue Budget(TEXT("r.MeshBlend.ProcessBudget"), TEXT("1000"));
    SetView(FVector(0, 0, 0));
    AActor* Near = SpawnBlendActor(World, Mesh, FVector(100, 0, 0));
    AActor* Plain = SpawnBlendActor(World, Mesh, FVector(200, 0, 0), NAME_None);
    ASSERT_TRUE(TickUntilActivated(Near));
    const UStaticMeshComponent* Component = Cast<UStaticMeshComponent>(Near->GetRootComponent());
    // Exactly one float means that the id was written at index 0; custom primitive data grows only
    // as far as the index that is set.
    ASSERT_EQ(Component->GetCustomPrimitiveData().Data.Num(), 1);
    // 7 is the first value of the Small counter and nothing has drawn from it before, so the float
    // is 7 / 255, about 0.0275. An id taken by Plain or by an earlier activation could change it.
    EXPECT_EQ(Component->GetCustomPrimitiveData().Data[0], UMeshBlendProcessor::BlendIdToFloat(7));
    EXPECT_FALSE(Logic->QueuedActors.Contains(TWeakObjectPtr<AActor>(Near)));
    EXPECT_FALSE(Logic->IsWaitingForActivation(Near));
    EXPECT_FALSE(Logic->QueuedActors.Contains(TWeakObjectPtr<AActor>(Plain))) << "an actor that does not blend leaves at its check";
    EXPECT_FALSE(Plain->Tags.Contains(MeshBlendNames::AutoBlendHasPrimitiveData));
}

TEST_F(FMeshBlendActivatorTest, AnEmptyQueueAlternatesTheStagesWithAFiniteRadius)
{
    FScopedConsoleValue Budget(TEXT("r.MeshBlend.ProcessBudget"), TEXT("1000"));
    SetView(FVector(0, 0, 0));
    Activator->Tick(0.016f); // levels visited, checks done
    while (Logic->CurrentProcessStage != EMeshBlendProcessStage::FindDistance) Activator->Tick(0.016f);
    // This tick runs the distance stage with no actor to measure. It must still end with a usable
    // radius and hand over to ProcessActors.
    Activator->Tick(0.016f);
    EXPECT_EQ(Logic->CurrentProcessStage, EMeshBlendProcessStage::ProcessActors);
    EXPECT_TRUE(std::isfinite(Logic->CurrentMaxRadius));
    EXPECT_LT(Logic->CurrentMaxRadius, UMeshBlendActivatorLogic::UnmeasuredRadius);
    Activator->Tick(0.016f);
    EXPECT_EQ(Logic->CurrentProcessStage, EMeshBlendProcessStage::FindDistance);
    // The radius goes back to its unmeasured value after the round, so the next distance stage
    // starts from scratch instead of keeping an old reach.
    EXPECT_EQ(Logic->CurrentMaxRadius, UMeshBlendActivatorLogic::UnmeasuredRadius);
}

TEST_F(FMeshBlendActivatorTest, TheFirstNearActorSetsTheSmallestRingAndFarActorsWait)
{
    FScopedConsoleValue Budget(TEXT("r.MeshBlend.ProcessBudget"), TEXT("1000"));
    // Without a view nothing is processed, so both actors are still queued when the view appears
    // and the first round weighs them together.
    World->ViewLocationsRenderedLastFrame.Reset();
    AActor* Near = SpawnBlendActor(World, Mesh, FVector(1000, 0, 0));
    AActor* Far = SpawnBlendActor(World, Mesh, FVector(500000, 0, 0));
    SetView(FVector(0, 0, 0));
    // Checks first, then a radius of one ring.
    while (Logic->CurrentProcessStage != EMeshBlendProcessStage::ProcessActors) Activator->Tick(0.016f);
    // Near, 1000 away, decides the reach: the smallest step that is tried already holds it, and
    // Far at 500000 does not widen it.
    EXPECT_EQ(Logic->CurrentMaxRadius, UMeshBlendActivatorLogic::RadiusStep);
    Activator->Tick(0.016f);
    EXPECT_TRUE(Near->Tags.Contains(MeshBlendNames::AutoBlendHasPrimitiveData));
    EXPECT_FALSE(Far->Tags.Contains(MeshBlendNames::AutoBlendHasPrimitiveData)) << "far beyond this round's reach";
    EXPECT_TRUE(Logic->IsWaitingForActivation(Far));
    // Beyond the reach by more than 40000: left alone for five seconds.
    ASSERT_EQ(Logic->ActorInformationQueue.Num(), 1);
    // Near has left the queue, so its only entry, the first of the first chunk, is Far's. The
    // reference is used again after the ticks below and so relies on the entry staying in its
    // place.
    FMeshBlendActorInformation& Waiting = (*Logic->ActorInformationQueue.GetChunks()[0])[0];
    // The wait is five seconds from the moment it was set; asking for more than four leaves a
    // second for the test itself to get here.
    EXPECT_GT(Waiting.SkipCheckingUntil, FPlatformTime::Seconds() + 4.0);
    // The wait is measured on the platform clock, not on the tick's delta time, so six quick ticks
    // cannot use it up although they cover more than one round of both stages.
    EXPECT_FALSE(TickUntilActivated(Far, 6));
    // Once the time is up, a later round reaches it.
    Waiting.SkipCheckingUntil = 0.0;
    EXPECT_TRUE(TickUntilActivated(Far));
}

TEST_F(FMeshBlendActivatorTest, AnActorReportedTwiceOrRefreshedWhileWaitingIsQueuedOnce)
{
    World->ViewLocationsRenderedLastFrame.Reset();
    AActor* Actor = SpawnBlendActor(World, Mesh, FVector(0, 0, 0));
    const int32 ToCheck = Logic->ActorsToCheckQueue.Num();
    // The same actor now arrives by two more routes, as a spawn and through its level. Membership
    // in QueuedActors is what keeps it from a second place.
    Logic->Level_OnActorSpawned(Actor);
    Logic->World_OnLevelAdded(World->PersistentLevel, World);
    EXPECT_EQ(Logic->ActorsToCheckQueue.Num(), ToCheck) << "an actor in the pipeline is not queued again";

    // Checked, it waits for activation; a refresh checks it again but it keeps its one place.
    FScopedConsoleValue Budget(TEXT("r.MeshBlend.ProcessBudget"), TEXT("1000"));
    // A view is needed for anything to be processed, but this one is 1.0e7 away, so the actor
    // passes its check and then stays waiting instead of being activated.
    SetView(FVector(1.0e7, 0, 0));
    Activator->Tick(0.016f);
    ASSERT_TRUE(Logic->IsWaitingForActivation(Actor));
    const int32 Waiting = Logic->ActorInformationQueue.Num();
    Logic->RefreshActor(Actor, true);
    // A refresh puts the actor among the checks again although it still holds its place in the
    // activation queue, so it is in both for a moment.
    EXPECT_TRUE(Logic->QueuedActors.Contains(TWeakObjectPtr<AActor>(Actor)));
    // Calls the check stage alone, with a deadline that never comes, so it must finish the queue
    // and answer true without a distance or activation stage changing the counts.
    EXPECT_TRUE(Logic->ProcessActorsToCheckQueue(1.0e30));
    EXPECT_EQ(Logic->ActorInformationQueue.Num(), Waiting);
    // Handling the refresh directly, without the check queue, must not add a second entry either.
    Logic->HandleRefreshActor(Actor);
    EXPECT_EQ(Logic->ActorInformationQueue.Num(), Waiting);
}

TEST_F(FMeshBlendActivatorTest, ResettingAnActorTakesItsMarkersOffAndAHardResetItsIds)
{
    UMeshBlendProcessor* Processor = Logic->MeshBlendProcessor;
    AActor* Untagged = SpawnBlendActor(World, Mesh, FVector(0, 0, 0));
    EXPECT_FALSE(Logic->ResetActor(Untagged, false)) << "no marker: nothing changes";

    for (const bool bSoft : {true, false})
    {
        // Each turn takes a new actor, since the reset strips the previous one. They share one
        // spot, so their ids may differ; the test compares with the value read back, not with a
        // fixed id.
        AActor* Actor = SpawnBlendActor(World, Mesh, FVector(0, 0, 0));
        // Goes straight to the processor, with no queue or view involved; the distant deadline
        // lets a single call finish the actor.
        ASSERT_TRUE(Processor->ActivateActor(Actor, 1.0e30));
        UStaticMeshComponent* Component = Cast<UStaticMeshComponent>(Actor->GetRootComponent());
        const float Written = Component->GetCustomPrimitiveData().Data[0];
        // Ids start at 7, so a written float is never zero. Without this check the zero expected
        // after a hard reset would prove nothing.
        ASSERT_NE(Written, 0.0f);
        EXPECT_TRUE(Logic->ResetActor(Actor, bSoft));
        EXPECT_FALSE(Actor->Tags.Contains(MeshBlendNames::AutoBlendHasPrimitiveData));
        EXPECT_FALSE(Component->ComponentHasTag(MeshBlendNames::AutoBlendHasPrimitiveData));
        EXPECT_EQ(Component->GetCustomPrimitiveData().Data[0], bSoft ? Written : 0.0f) << (bSoft ? "soft" : "hard");
    }

    // The actor's marker without one on its components: it goes, and the answer is false.
    AActor* MarkedOnly = SpawnBlendActor(World, Mesh, FVector(0, 0, 0));
    // Only the actor is tagged here. ResetActor's answer tells of markers on components, so it
    // stays false even though the actor's own tag is removed.
    MarkedOnly->Tags.Add(MeshBlendNames::AutoBlendHasPrimitiveData);
    EXPECT_FALSE(Logic->ResetActor(MarkedOnly, false));
    EXPECT_FALSE(MarkedOnly->Tags.Contains(MeshBlendNames::AutoBlendHasPrimitiveData));
}

TEST_F(FMeshBlendActivatorTest, SwitchingBlendingOffEmptiesTheQueuesAndOnRestartsSoftly)
{
    FScopedConsoleValue Budget(TEXT("r.MeshBlend.ProcessBudget"), TEXT("1000"));
    SetView(FVector(0, 0, 0));
    AActor* Actor = SpawnBlendActor(World, Mesh, FVector(0, 0, 0));
    ASSERT_TRUE(TickUntilActivated(Actor));
    const UStaticMeshComponent* Component = Cast<UStaticMeshComponent>(Actor->GetRootComponent());
    const float Written = Component->GetCustomPrimitiveData().Data[0];
    {
        FScopedConsoleValue Off(TEXT("r.MeshBlend.Enable"), TEXT("0"));
        // Spawned while blending is off, to give the next tick something fresh to drop.
        SpawnBlendActor(World, Mesh, FVector(100, 0, 0));
        Activator->Tick(0.016f);
        EXPECT_FALSE(Logic->IsBlendingEnabled);
        EXPECT_TRUE(Logic->ActorInformationQueue.IsEmpty());
        EXPECT_TRUE(Logic->ActorsToCheckQueue.IsEmpty()) << "stopped: everything queued so far is dropped";
    }
    // The variable is on again once the scope above has closed, and this first enabled tick does
    // the restart. The actor is not activated within the same tick, which is why its missing tag
    // can be seen below.
    Activator->Tick(0.016f);
    EXPECT_TRUE(Logic->IsBlendingEnabled);
    EXPECT_FALSE(Actor->Tags.Contains(MeshBlendNames::AutoBlendHasPrimitiveData)) << "the restart took the markers off";
    EXPECT_EQ(Component->GetCustomPrimitiveData().Data[0], Written) << "softly: the ids stay";
    EXPECT_TRUE(TickUntilActivated(Actor)) << "and the actor is activated again";
}

TEST_F(FMeshBlendActivatorTest, ARequestedRestartHappensAtTheNextEnabledTick)
{
    // The request only sets a flag; the restart itself is done by a later Tick, so a tick with
    // blending off has to leave the flag standing.
    Activator->RequestRestart();
    EXPECT_TRUE(Activator->IsRestartPending());
    {
        FScopedConsoleValue Off(TEXT("r.MeshBlend.Enable"), TEXT("0"));
        Activator->Tick(0.016f);
        EXPECT_TRUE(Activator->IsRestartPending()) << "not while blending is off";
    }
    Activator->Tick(0.016f);
    EXPECT_FALSE(Activator->IsRestartPending());
    EXPECT_TRUE(Logic->IsBlendingEnabled);
}

// The count of checked actors is the world's actors checked since the last restart, each once: the
// same whether the budget checked nothing or everything before the restart, and an actor checked
// again by a refresh is not counted twice.
TEST_F(FMeshBlendActivatorTest, ActorsCheckedCountsEachActorOnceSinceTheLastRestart)
{
    SetView(FVector(0, 0, 0));
    const struct
    {
        const char* What;
        const TCHAR* BudgetBeforeRestart;
    } Cases[] = {
        {"nothing checked before the restart", TEXT("0")},
        {"everything checked before the restart", TEXT("1000")},
        {"nothing checked before the restart, again", TEXT("0")},
    };
    // The turns share one world and one activator, so the actors add up: two more each turn. The
    // last case repeats the first after a turn that did check actors, which would show a count
    // carried over a restart.
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        AActor* First = SpawnBlendActor(World, Mesh, FVector(100, 0, 0));
        SpawnBlendActor(World, Mesh, FVector(50000, 0, 0));
        {
            FScopedConsoleValue Budget(TEXT("r.MeshBlend.ProcessBudget"), Case.BudgetBeforeRestart);
            for (int32 Tick = 0; Tick < 5; ++Tick) Activator->Tick(0.016f);
        }
        // Lasts to the end of the turn, so the restart and the refresh below both run with a large
        // budget, whatever the case used before.
        FScopedConsoleValue Budget(TEXT("r.MeshBlend.ProcessBudget"), TEXT("1000"));
        Activator->RequestRestart();
        Activator->Tick(0.016f);
        int32 WorldActors = 0;
        // Counts every actor of the world, blending or not, because each one passes the check.
        for (TActorIterator<AActor> It(World); It; ++It) ++WorldActors;
        ASSERT_TRUE(Logic->ActorsToCheckQueue.IsEmpty()) << "the restart checked every actor at once";
        EXPECT_EQ(Logic->NumActorsChecked, WorldActors);
        Logic->RefreshActor(First, true);
        Activator->Tick(0.016f);
        ASSERT_TRUE(Logic->ActorsToCheckQueue.IsEmpty());
        EXPECT_EQ(Logic->NumActorsChecked, WorldActors) << "a second check of an actor counts it once";
    }
}

// Actors that are gone leave the set behind the count once it has grown enough, and the count stays:
// they were checked, and an actor still there is not counted again when it is checked once more.
TEST_F(FMeshBlendActivatorTest, GoneActorsLeaveTheCheckedSetAndTheCountStays)
{
    SetView(FVector(0, 0, 0));
    FScopedConsoleValue Budget(TEXT("r.MeshBlend.ProcessBudget"), TEXT("1000"));
    // Starts the count and the set behind it afresh, so both hold just the actors checked from
    // here on.
    Activator->RequestRestart();
    Activator->Tick(0.016f);
    AActor* Kept = SpawnBlendActor(World, Mesh, FVector(100, 0, 0));
    // As many actors as the set's smallest pruning size, so the two batches together are sure to
    // carry it past the point where it looks for gone actors.
    constexpr int32 Gone = UMeshBlendActivatorLogic::MinCheckedActorsPruneAt;
    TArray<AActor*> Spawned;
    for (int32 Index = 0; Index < Gone; ++Index) Spawned.Add(SpawnBlendActor(World, Mesh, FVector(1000.0 + Index, 0, 0)));
    Activator->Tick(0.016f);
    ASSERT_TRUE(Logic->ActorsToCheckQueue.IsEmpty());
    const int32 Checked = Logic->NumActorsChecked;
    for (AActor* Actor : Spawned) Actor->Destroy();
    // More actors than the set held before: it looks through itself on the way.
    for (int32 Index = 0; Index < Gone; ++Index) SpawnBlendActor(World, Mesh, FVector(-1000.0 - Index, 0, 0));
    // Sends Kept through a second check. Had the pruning dropped it along with the gone actors, it
    // would be counted as new and the total would be Checked + Gone + 1.
    Logic->RefreshActor(Kept, true);
    Activator->Tick(0.016f);
    ASSERT_TRUE(Logic->ActorsToCheckQueue.IsEmpty());
    EXPECT_EQ(Logic->NumActorsChecked, Checked + Gone) << "the new actors once each, the kept one not again";
    int32 Live = 0;
    for (TActorIterator<AActor> It(World); It; ++It) ++Live;
    // A set that dropped nothing would hold the live actors and all the destroyed ones, Live +
    // Gone entries. Being below that shows that some were dropped, not that all were, since gone
    // actors may stay until the next pruning.
    EXPECT_LT(Logic->CheckedActorsNum(), Live + Gone) << "the gone actors were dropped from the set";
}
