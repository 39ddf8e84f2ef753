/*
 * Spawns one actor component at a time in a test world and checks the values, events and log lines
 * it produces. The fixture pins the world size for each test and gives the old size back
 * afterwards, since the setting belongs to a default object shared by the whole process. Its spawn
 * helper puts a registered root at the wanted place before the component under test registers, so
 * the component starts with its final location. The tests then move the owner, run frames or call
 * the component directly, and read the outcome from getters, event lambdas or a log capture.
 */
#include "Components/SceneComponent.h"
#include "Components/RZ_CinematicSequenceComponent.h"
#include "Components/RZ_CustomizationScreenComponent.h"
#include "Components/RZ_WorldBoundsComponent.h"
#include "Components/TarnwickSignificanceComponent.h"
#include "Logging/LogCapture.h"
#include "Misc/App.h"
#include "RZ_WorldDeveloperSettings.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// The process as a headless program runs it: it can never render, until the scope ends.
struct FNeverRenderingScope
{
    FNeverRenderingScope() { FApp::SetCanEverRender(false); }
    // Rendering is on after the scope whatever it was before, so that the tests that follow see a
    // process that can render.
    ~FNeverRenderingScope() { FApp::SetCanEverRender(true); }
    // A copy would switch rendering back on when it died, while the first scope was still meant to
    // hold.
    FNeverRenderingScope(const FNeverRenderingScope&) = delete;
    FNeverRenderingScope& operator=(const FNeverRenderingScope&) = delete;
};

class FSharedComponents : public FWorldGenerationFixture
{
protected:
    void SetUp() override
    {
        FWorldGenerationFixture::SetUp();
        // GetDefault hands out the class default object as const. The cast lets the fixture change
        // the one instance that code asking for the defaults reads.
        Settings = const_cast<URZ_WorldDeveloperSettings*>(GetDefault<URZ_WorldDeveloperSettings>());
        SavedWorldSize = Settings->WorldSize;
        // The square is centred on the origin, so this size puts its edges at 50000 on X and Y.
        // The distances expected in the bounds tests are worked out from that number.
        Settings->WorldSize = 100000;
    }
    void TearDown() override
    {
        // The default object outlives the test, so a size left at 100000 would leak into later
        // tests of the same process.
        Settings->WorldSize = SavedWorldSize;
        FWorldGenerationFixture::TearDown();
    }

    // Spawns a plain actor at Location, gives it a root, then adds and registers a component of
    // type T. The actor comes back through OutActor because the tests move it or pass it on later.
    // The component is named after its class, so one call makes one component of that name on a
    // new actor.
    template <typename T>
    T* SpawnWith(const FVector& Location, AActor*& OutActor)
    {
        OutActor = World->SpawnActor<AActor>(AActor::StaticClass(), Location, FRotator::ZeroRotator);
        USceneComponent* Root = NewObject<USceneComponent>(OutActor, TEXT("Root"));
        OutActor->SetRootComponent(Root);
        Root->RegisterComponent();
        // A plain actor has no root while it spawns and so nothing to hold the spawn location. It
        // is set again now that there is a root, and before the component registers and may read
        // it.
        OutActor->SetActorLocation(Location);
        T* Component = NewObject<T>(OutActor, T::StaticClass()->GetFName());
        Component->RegisterComponent();
        return Component;
    }

    URZ_WorldDeveloperSettings* Settings = nullptr;
    int32 SavedWorldSize = 0;
};
}

// The edge itself counts as outside, although its distance is 0. Height plays no part: the case at
// Z = 7000000 is still at distance 0. Past a corner both axes count: (60000, 60000) is 10000
// beyond on each, and the square root of 2 * 10000 * 10000 is about 14142.1356. Past one side only
// that axis counts: -70000 is 20000 beyond -50000.
TEST_F(FSharedComponents, WorldBoundsAreStrictAndTheDistanceIsToTheNearestPointOfTheSquare)
{
    struct FCase
    {
        FVector Location;
        bool bOutside;
        double Distance;
    };
    const FCase Cases[] = {
        {FVector(49999.0, 0.0, 0.0), false, 0.0},
        {FVector(50000.0, 0.0, 0.0), true, 0.0},
        {FVector(0.0, -50000.0, 7.0e6), true, 0.0},
        {FVector(60000.0, 60000.0, 0.0), true, 14142.135623730951},
        {FVector(-70000.0, 10.0, 0.0), true, 20000.0},
    };
    for (const FCase& Case : Cases)
    {
        AActor* Owner = nullptr;
        URZ_WorldBoundsComponent* Bounds = SpawnWith<URZ_WorldBoundsComponent>(Case.Location, Owner);
        // The answers below are read without running a frame, so they must come from the
        // component's start of play.
        ASSERT_TRUE(Bounds->HasBegunPlay());
        EXPECT_EQ(Bounds->GetIsOutsideWorldBounds(), Case.bOutside) << *Case.Location.ToString();
        EXPECT_NEAR(Bounds->GetDistanceToWorldBounds(), Case.Distance, 1e-6) << *Case.Location.ToString();
    }
}

// The component starts inside, at the origin, and the move to X = 80000 puts it outside. Moving
// the owner raises nothing by itself within the first second; the event comes once the timer has
// run.
TEST_F(FSharedComponents, WorldBoundsEventFiresOnlyWhenTheAnswerChangesAtTheTimer)
{
    AActor* Owner = nullptr;
    URZ_WorldBoundsComponent* Bounds = SpawnWith<URZ_WorldBoundsComponent>(FVector::ZeroVector, Owner);
    TArray<bool> Events;
    Bounds->OnCurrentlyOutsideWorldBoundsChanged().AddLambda([&](bool bOutside) { Events.Add(bOutside); });
    Owner->SetActorLocation(FVector(80000.0, 0.0, 0.0));
    Frames(30); // one second: the 5 s timer has not run
    EXPECT_TRUE(Events.IsEmpty());
    // With the 30 frames before, 182 frames have passed, about 6.1 seconds at 30 a second. The two
    // extra frames keep the check clear of the exact moment the timer runs.
    Frames(5 * 30 + 2);
    EXPECT_EQ(Events, TArray<bool>({true}));
    Frames(5 * 30 + 2); // still outside: no second event
    Owner->SetActorLocation(FVector::ZeroVector);
    // Called directly, this compares the new location at once, so the event for coming back inside
    // needs no further frames.
    Bounds->OnTransformUpdated();
    EXPECT_EQ(Events, TArray<bool>({true, false}));
}

TEST_F(FSharedComponents, RecordingKeepsAKeyframePerIntervalStampedWithTheTickTime)
{
    AActor* Owner = nullptr;
    URZ_CinematicSequenceComponent* Sequence = SpawnWith<URZ_CinematicSequenceComponent>(FVector::ZeroVector, Owner);
    // The world's own ticks would add time to the recording and shift the timestamps.
    Sequence->SetComponentTickEnabled(false); // ticks are driven by hand below

    // Four keyframes a second make an interval of 0.25 s. The ticks sum to 0.1, 0.2, 0.3 and 0.85
    // s, and the last one passes both 0.5 and 0.75.
    Sequence->RecordingRate = 4.0f;
    Sequence->StartRecording();
    EXPECT_EQ(Sequence->GetSequenceState(), ESequenceState::Recording);
    const float Ticks[] = {0.1f, 0.1f, 0.1f, 0.55f};
    for (float Delta : Ticks) Sequence->TickComponent(Delta, LEVELTICK_All, nullptr);
    Sequence->StopRecording();
    TArray<float> Times;
    for (const FSequenceKeyframe& Key : Sequence->GetKeyframes()) Times.Add(Key.Timestamp);
    // Start, the first tick past 0.25 s (at 0.3), then a tick crossing two boundaries adds two at
    // the same time, then the stop.
    ASSERT_EQ(Times.Num(), 5);
    EXPECT_FLOAT_EQ(Times[0], 0.0f);
    EXPECT_FLOAT_EQ(Times[1], 0.3f);
    EXPECT_FLOAT_EQ(Times[2], 0.85f);
    EXPECT_FLOAT_EQ(Times[3], 0.85f);
    EXPECT_FLOAT_EQ(Times[4], 0.85f);
    EXPECT_EQ(Sequence->GetSequenceState(), ESequenceState::Idle);

    // A rate under 1 is raised to 1 keyframe a second.
    Sequence->RecordingRate = 0.5f;
    // Starting again drops the five keyframes of the first recording, otherwise the count below
    // would be higher.
    Sequence->StartRecording();
    // Thirty ticks make 3 seconds. At the unraised rate of 0.5 the interval would be 2 seconds,
    // which would give only the keyframes at 0 and 2. The recording is not stopped, so no closing
    // keyframe is counted.
    for (int32 I = 0; I < 30; ++I) Sequence->TickComponent(0.1f, LEVELTICK_All, nullptr);
    EXPECT_EQ(Sequence->GetKeyframes().Num(), 4); // 0 s, then about 1, 2 and 3 s
}

// The recording moves the owner from X = 0 to X = 100 over one second. Playback then starts from
// another place, which tells the pose the owner had when playback began apart from the first
// recorded one.
TEST_F(FSharedComponents, PlaybackInterpolatesClampsItsSpeedAndReturnsTheOwnerToTheStart)
{
    AActor* Owner = nullptr;
    URZ_CinematicSequenceComponent* Sequence = SpawnWith<URZ_CinematicSequenceComponent>(FVector::ZeroVector, Owner);
    Sequence->SetComponentTickEnabled(false);
    FLogCapture Capture;
    Sequence->StartPlayback();
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTemp")), ELogVerbosity::Warning, TEXT("CinematicSequence: No recording to play back.")));
    EXPECT_FALSE(Sequence->IsPlaying());

    Sequence->RecordingRate = 1.0f;
    Sequence->StartRecording();
    Owner->SetActorLocation(FVector(100.0, 0.0, 0.0));
    Sequence->TickComponent(1.0f, LEVELTICK_All, nullptr); // keyframe at 1 s, X = 100
    Sequence->StopRecording();                           // keyframe at 1 s again
    EXPECT_FLOAT_EQ(Sequence->GetRecordingDuration(), 1.0f);

    Owner->SetActorLocation(FVector(0.0, 500.0, 0.0));
    Sequence->PlaybackSpeedScale = 5.0f; // clamped to normal speed
    Sequence->StartPlayback();
    // At normal speed this is half of the recording, so X is 50. At a speed of 5 it would be 2.5
    // seconds, past the end, and playback would be over already.
    Sequence->TickComponent(0.5f, LEVELTICK_All, nullptr);
    EXPECT_NEAR(Owner->GetActorLocation().X, 50.0, 1e-3);
    EXPECT_FLOAT_EQ(Sequence->GetPlaybackProgress(), 0.5f);
    // The total of 1.1 seconds passes the end at 1.0. The owner goes back to (0, 500, 0), where it
    // stood at StartPlayback, and not to the recorded origin.
    Sequence->TickComponent(0.6f, LEVELTICK_All, nullptr);
    EXPECT_FALSE(Sequence->IsPlaying());
    EXPECT_EQ(Owner->GetActorLocation(), FVector(0.0, 500.0, 0.0));

    Sequence->PlaybackSpeedScale = 0.0f; // clamped to 0.001
    Sequence->StartPlayback();
    // 100 seconds at a scale of 0.001 move playback by 0.1 seconds, a tenth of the recording. A
    // scale of 0 would leave the progress at 0.
    Sequence->TickComponent(100.0f, LEVELTICK_All, nullptr);
    EXPECT_TRUE(Sequence->IsPlaying());
    EXPECT_NEAR(Sequence->GetPlaybackProgress(), 0.1f, 1e-4);
}

// Bands count upwards, from 0 for the farthest to 2 for the nearest. Rendering matters only
// through the chosen behaviour: PreventLowest lifts 9000 from 0 to 1 but no longer helps at 12000,
// and ForceHighest gives 2. A client's own pawn gets 2 even at 50000.
TEST_F(FSharedComponents, SignificanceBandsByDistanceAndRendering)
{
    AActor* Owner = nullptr;
    UTarnwickSignificanceComponent* Significance = SpawnWith<UTarnwickSignificanceComponent>(FVector::ZeroVector, Owner);
    ASSERT_EQ(Significance->GetNumBands(), 3);
    struct FCase
    {
        double Distance;
        EWasRecentlyRenderedBehaviour Behaviour;
        bool bRendered;
        bool bClientPlayerPawn;
        float Expected;
    };
    const FCase Cases[] = {
        {100.0, EWasRecentlyRenderedBehaviour::None, false, false, 2.0f},
        {2500.0, EWasRecentlyRenderedBehaviour::None, false, false, 2.0f},
        {3000.0, EWasRecentlyRenderedBehaviour::None, false, false, 1.0f},
        {9000.0, EWasRecentlyRenderedBehaviour::None, false, false, 0.0f},
        {9000.0, EWasRecentlyRenderedBehaviour::PreventLowest, true, false, 1.0f},
        {9000.0, EWasRecentlyRenderedBehaviour::PreventLowest, false, false, 0.0f},
        {12000.0, EWasRecentlyRenderedBehaviour::PreventLowest, true, false, 0.0f},
        {9000.0, EWasRecentlyRenderedBehaviour::ForceHighest, true, false, 2.0f},
        {50000.0, EWasRecentlyRenderedBehaviour::None, false, true, 2.0f},
    };
    for (const FCase& Case : Cases)
    {
        Significance->ShouldRecentlyRenderedAlterSignificance = Case.Behaviour;
        EXPECT_EQ(Significance->SignificanceForDistance(Case.Distance, Case.bRendered, Case.bClientPlayerPawn), Case.Expected)
            << Case.Distance << " " << int(Case.Behaviour) << " " << Case.bRendered;
    }
    Significance->ShouldRecentlyRenderedAlterSignificance = EWasRecentlyRenderedBehaviour::None;
    // The owner stands at the origin, so a viewpoint at X = 4000 gives that distance and the
    // middle band. Asked about an object other than its owner, the component answers 0.
    EXPECT_EQ(Significance->CalculateSignificance(Owner, FTransform(FVector(4000.0, 0.0, 0.0))), 1.0f);
    EXPECT_EQ(Significance->CalculateSignificance(Significance, FTransform(FVector(4000.0, 0.0, 0.0))), 0.0f);
}

// The arguments are the object, the old value, the new value and whether this is the final call.
// Only the first, fifth and sixth calls count: -1 to 2 gives H, 2 to 1 gives M and 1 to 0 gives L.
// The ignored calls also leave the stored level alone.
TEST_F(FSharedComponents, SignificanceChangesRaiseTheirBandEventOnce)
{
    AActor* Owner = nullptr;
    UTarnwickSignificanceComponent* Significance = SpawnWith<UTarnwickSignificanceComponent>(FVector::ZeroVector, Owner);
    FString Events;
    Significance->OnEnterLowTreshold.AddLambda([&] { Events += TEXT("L"); });
    Significance->OnEnterMediumTreshold.AddLambda([&] { Events += TEXT("M"); });
    Significance->OnEnterHighTreshold.AddLambda([&] { Events += TEXT("H"); });
    Significance->PostSignificance(Owner, -1.0f, 2.0f, false);
    Significance->PostSignificance(Owner, 2.0f, 2.0f, false); // same value
    Significance->PostSignificance(Owner, 2.0f, 0.0f, true);  // final call of an update
    Significance->PostSignificance(Significance, 2.0f, 0.0f, false); // another object
    Significance->PostSignificance(Owner, 2.0f, 1.0f, false);
    Significance->PostSignificance(Owner, 1.0f, 0.0f, false);
    EXPECT_EQ(Events, TEXT("HML"));
    EXPECT_EQ(Significance->GetSignificanceLevel(), ESignificanceLevel::LowSignificance);
}

TEST_F(FSharedComponents, AProcessThatNeverRendersExpectsNoCustomizationScreenAndSaysSoAtLogLevel)
{
    // Set before the component is spawned, so that its start of play already happens in a process
    // that cannot render.
    const FNeverRenderingScope Headless;
    AActor* Owner = nullptr;
    URZ_CustomizationScreenComponent* Screen = SpawnWith<URZ_CustomizationScreenComponent>(FVector::ZeroVector, Owner);
    FLogCapture Capture;
    Screen->OpenCustomizationScreenForPlayer();
    EXPECT_FALSE(Screen->IsScreenOpen());
    const TCHAR* Expected = TEXT("OpenCustomizationScreenForPlayer: CustomizationWidgetClass or LayerTag is not valid. WidgetClass: , LayerTag: ");
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Log, Expected));
    // The same text must not appear as a warning: a missing screen is expected here, while the
    // next test, which can render, wants the warning.
    EXPECT_FALSE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Warning, Expected));
}

TEST_F(FSharedComponents, CustomizationScreenWarnsWithoutClassOrLayerAndPushesOtherwise)
{
    AActor* Owner = nullptr;
    URZ_CustomizationScreenComponent* Screen = SpawnWith<URZ_CustomizationScreenComponent>(FVector::ZeroVector, Owner);
    int32 Pushes = 0;
    // The hook is static and the lambda holds a reference to the local counter, so it is cleared
    // below before the counter goes out of scope.
    URZ_CustomizationScreenComponent::PushContentToLayerForPlayer = [&](APlayerController*, const TSoftClassPtr<UObject>&, FGameplayTag) { ++Pushes; };
    FLogCapture Capture;
    Screen->OpenCustomizationScreenForPlayer();
    EXPECT_EQ(Pushes, 0);
    EXPECT_FALSE(Screen->IsScreenOpen());
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Warning,
                                 TEXT("OpenCustomizationScreenForPlayer: CustomizationWidgetClass or LayerTag is not valid. WidgetClass: , LayerTag: ")));
    Screen->CustomizationWidgetClass = TSoftClassPtr<UObject>(FSoftObjectPath(TEXT("/Game/UI/W_Customization.W_Customization_C")));
    // Passing false makes an unknown tag come back empty without an error, so the check on the
    // next line is what reports it.
    Screen->LayerTag = FGameplayTag::RequestGameplayTag(TEXT("UI.Layer.Modal"), false);
    ASSERT_TRUE(Screen->LayerTag.IsValid());
    Screen->OpenCustomizationScreenForPlayer();
    URZ_CustomizationScreenComponent::PushContentToLayerForPlayer = nullptr;
    EXPECT_EQ(Pushes, 1);
    EXPECT_TRUE(Screen->IsScreenOpen());
}
