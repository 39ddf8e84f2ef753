/*
 * Exercises how a gen source follows an actor in a ticking test world: recording places by
 * distance, losing the actor, refusing a second one and leaving the subsystem. MakeGenSource
 * returns a source that already follows an actor, with the first place recorded and dirty. Tests
 * therefore clear the flag before they move the actor, and tick by the update interval so that the
 * timer runs.
 */
#include "FogOfWarTestSupport.h"
#include "Logging/LogCapture.h"
#include "TimerManager.h"

namespace
{
using FFogGenSourceTest = FFogOfWarWorldTest;

// Must equal the logged text, since the capture counts lines by it.
const TCHAR* const GFogGoneWarning = TEXT("FogOfWarGenSource: TryUpdatePosition: GenSourceViewActor is not valid. Invalidating.");
}

TEST_F(FFogGenSourceTest, SmallMovesAddUpUntilTheActorIsFarEnoughFromTheLastRecordedPlace)
{
    ATwFogViewActor* ViewActor = nullptr;
    URZ_FogOfWarGenSource* Source = MakeGenSource(100.0, 200.0, &ViewActor);
    EXPECT_EQ(Source->GetPosition(), FVector2D(100.0, 200.0));
    EXPECT_TRUE(Source->GetIsPositionDirty());
    EXPECT_TRUE(Fog->GetRegisteredGenSources().Contains(Source));
    // Cleared so that a dirty flag seen later can only come from a tick.
    Source->InvalidateDirty();

    // 499 units from the recorded place, just short of the 500 needed.
    ViewActor->SetActorLocation(FVector(599.0, 200.0, 50.0));
    Tick(0.5f);
    EXPECT_EQ(Source->GetPosition(), FVector2D(100.0, 200.0));
    EXPECT_FALSE(Source->GetIsPositionDirty());

    // Only 2 units from the last look but 501 from the recorded place. Measuring from the last
    // look instead would let a slow actor walk on without ever being recorded.
    ViewActor->SetActorLocation(FVector(601.0, 200.0, 50.0));
    Tick(0.5f);
    EXPECT_EQ(Source->GetPosition(), FVector2D(601.0, 200.0));
    EXPECT_TRUE(Source->GetIsPositionDirty());
}

TEST_F(FFogGenSourceTest, AMoveOfExactlyTheUpdateDistanceIsRecordedAtTheNextHalfSecond)
{
    ATwFogViewActor* ViewActor = nullptr;
    URZ_FogOfWarGenSource* Source = MakeGenSource(0.0, 0.0, &ViewActor);
    ASSERT_EQ(Source->DistanceForUpdate, 500.0f);
    Source->InvalidateDirty();
    ViewActor->SetActorLocation(FVector(300.0, 400.0, 0.0)); // 500 units away
    // Half an interval: the actor is already far enough, but the timer has not fired.
    Tick(0.25f);
    EXPECT_EQ(Source->GetPosition(), FVector2D(0.0, 0.0)) << "the position is read every half second";
    Tick(0.25f);
    // The threshold is inclusive: sqrt(300² + 400²) is exactly 500.
    EXPECT_EQ(Source->GetPosition(), FVector2D(300.0, 400.0));
    EXPECT_TRUE(Source->GetIsPositionDirty());
}

TEST_F(FFogGenSourceTest, AStreamedOutViewActorIsDroppedOnceByTheNextUpdate)
{
    ATwFogViewActor* ViewActor = nullptr;
    URZ_FogOfWarGenSource* Source = MakeGenSource(0.0, 0.0, &ViewActor, true);
    ViewActor->RouteEndPlay(EEndPlayReason::RemovedFromWorld);
    // Being removed from the world does not end the tracking by itself; the next timer call finds
    // the actor no longer valid and drops it.
    EXPECT_EQ(Source->GetGenSourceViewActor(), ViewActor);
    ViewActor->MarkAsGarbage();

    FLogCapture Capture;
    Tick(0.5f);
    EXPECT_EQ(Capture.Count(GFogGoneWarning), 1);
    EXPECT_EQ(Source->GetGenSourceViewActor(), nullptr);
    EXPECT_FALSE(World->GetTimerManager().TimerExists(Source->GetUpdateTimerHandle()));
    // The timer is gone after the drop, so further ticks cannot repeat the warning.
    Tick(0.5f, 4);
    EXPECT_EQ(Capture.Count(GFogGoneWarning), 1);
    EXPECT_EQ(Source->GetPosition(), FVector2D(0.0, 0.0));
}

TEST_F(FFogGenSourceTest, ADestroyedViewActorEndsTrackingAtOnceAndANewOneIsThenAccepted)
{
    ATwFogViewActor* ViewActor = nullptr;
    URZ_FogOfWarGenSource* Source = MakeGenSource(700.0, 0.0, &ViewActor, true);
    FLogCapture Capture;
    // Destruction, unlike streaming out, is handled in the actor's end-play callback, so the
    // source lets go before any tick and logs nothing.
    ViewActor->Destroy();
    EXPECT_EQ(Source->GetGenSourceViewActor(), nullptr);
    EXPECT_FALSE(Source->GetIsPositionDirty());
    Tick(0.5f, 2);
    EXPECT_EQ(Capture.Num(), 0);

    ATwFogViewActor* Next = World->SpawnActor<ATwFogViewActor>();
    Next->SetActorLocation(FVector(-40.0, 30.0, 0.0));
    // Accepted without a call to Invalidate, because the destruction has already reset the source.
    Source->InitializeFrom(Next);
    EXPECT_EQ(Source->GetGenSourceViewActor(), Next);
    EXPECT_EQ(Source->GetPosition(), FVector2D(-40.0, 30.0));
}

TEST_F(FFogGenSourceTest, InitializeFromRefusesAMissingActorAndASecondActor)
{
    ATwFogViewActor* First = nullptr;
    URZ_FogOfWarGenSource* Source = MakeGenSource(0.0, 0.0, &First);
    ATwFogViewActor* Second = World->SpawnActor<ATwFogViewActor>();
    FLogCapture Capture;
    Source->InitializeFrom(Second);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogRZFogOfWar")), ELogVerbosity::Warning,
                                 TEXT("FogOfWarGenSource: InitializeFrom: GenSourceViewActor is already valid. Call Invalidate first.")));
    EXPECT_EQ(Source->GetGenSourceViewActor(), First);
    // A missing actor gets its own warning even while First is followed, and First stays.
    Source->InitializeFrom(nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("FogOfWarGenSource: InitializeFrom: GenSourceViewActor is not valid."), ELogVerbosity::Warning));
    EXPECT_EQ(Source->GetGenSourceViewActor(), First);

    Source->Invalidate();
    EXPECT_EQ(Source->GetGenSourceViewActor(), nullptr);
    Source->InitializeFrom(Second);
    EXPECT_EQ(Source->GetGenSourceViewActor(), Second);
}

TEST_F(FFogGenSourceTest, OnAClientInitializeFromDoesNothingAndSaysNothing)
{
    // The fixture has already made its world, so that one is taken down before the client world
    // replaces it.
    TearDown();
    MakeWorld(NM_Client);
    FLogCapture Capture;
    URZ_FogOfWarGenSource* Source = MakeGenSource(300.0, 0.0);
    EXPECT_EQ(Source->GetGenSourceViewActor(), nullptr);
    EXPECT_FALSE(Source->GetIsPositionDirty());
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
}

TEST_F(FFogGenSourceTest, AnEndedSourceLeavesTheSubsystemAndKeepsTheOthersInOrder)
{
    URZ_FogOfWarGenSource* A = MakeGenSource(0.0, 0.0);
    URZ_FogOfWarGenSource* B = MakeGenSource(0.0, 0.0);
    URZ_FogOfWarGenSource* C = MakeGenSource(0.0, 0.0);
    // A second registration of the same source must not add a second entry.
    Fog->RegisterGenSource(A);
    EXPECT_EQ(Fog->GetRegisteredGenSources().Num(), 3);
    B->EndPlay(EEndPlayReason::Destroyed);
    // Order counts here: moving the last entry into the gap would also give A, C, but removal must
    // keep the order for longer lists too.
    EXPECT_EQ(Fog->GetRegisteredGenSources(), TArray<TObjectPtr<URZ_FogOfWarGenSource>>({A, C}));
    EXPECT_EQ(B->GetGenSourceViewActor(), nullptr);
}
