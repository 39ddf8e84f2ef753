/*
 * Drives an attribute contribution aggregate through a playing world and checks what it holds and
 * what it reports. The fixture spawns an actor that owns the aggregate and attaches one source and
 * one responder. Tests add contributions through the source or directly, advance the world in
 * fixed steps, then read the active list and the responder's recorded sums. A responder gets one
 * sum per frame, so the length and order of the recording matter as much as its values.
 */
#include "AttributeContributionTestWorld.h"
#include "GAS/Contribution/AttributeContributionAggregateComponent.h"
#include "GAS/Contribution/AttributeContributionSource.h"
#include "GameFramework/Actor.h"
#include "Logging/LogCapture.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// An actor with an aggregate.
class ATwContributionActor : public AActor
{
    DECLARE_CLASS(ATwContributionActor, AActor)

public:
    ATwContributionActor() { Aggregate = CreateDefaultSubobject<UAttributeContributionAggregateComponent>(TEXT("Aggregate")); }
    TObjectPtr<UAttributeContributionAggregateComponent> Aggregate;
};

// A source that applies what the test asks of it from its own tick.
class UTwTickingSource : public UAttributeContributionSource
{
    // Initialized and Ticks count the calls the aggregate makes, so a test can tell a source that
    // was refused from one that is merely idle.
    DECLARE_CLASS(UTwTickingSource, UAttributeContributionSource)

public:
    UTwTickingSource() = default;
    void OnInitialized_Implementation() override { ++Initialized; }
    void Tick_Implementation(float) override
    {
        ++Ticks;
        // At 0 the source still ticks but applies nothing, which lets a test end the momentary
        // amount without stopping the tick.
        if (MomentaryOnTick > 0.0) ApplyContributionMomentarily(MomentaryOnTick);
    }
    int32 Initialized = 0;
    int32 Ticks = 0;
    double MomentaryOnTick = 0.0;
};

// Keeps each reported sum in order, one entry per frame, and counts its own initialisation.
class UTwRecordingResponder : public UAttributeContributionResponder
{
    DECLARE_CLASS(UTwRecordingResponder, UAttributeContributionResponder)

public:
    UTwRecordingResponder() = default;
    void Initialize_Implementation(UAttributeContributionAggregateComponent*) override { ++Initialized; }
    void Respond_Implementation(double Value) override { Sums.Add(Value); }
    int32 Initialized = 0;
    TArray<double> Sums;
};

IMPLEMENT_CLASS(ATwContributionActor).Property("Aggregate", &ThisClass::Aggregate, CPF_None);
IMPLEMENT_CLASS(UTwTickingSource);
IMPLEMENT_CLASS(UTwRecordingResponder);

class FAttributeContributionTest : public FAttributeContributionWorldTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it provides World.
        FAttributeContributionWorldTest::SetUp();
        Actor = World->SpawnActor<ATwContributionActor>();
        // A fatal failure here also keeps the test body from running, so no test dereferences a
        // null actor.
        ASSERT_NE(Actor, nullptr);
        Aggregate = Actor->Aggregate;
        Source = NewObject<UTwTickingSource>(Actor);
        // The id is what ApplyContribution files the amount under; a source without one only logs
        // an error.
        Source->ContributionId = TEXT("Threat");
        Aggregate->AddSource(Source);
        Responder = NewObject<UTwRecordingResponder>(Actor);
        Aggregate->AddResponder(Responder);
    }
    // At the default step ten frames make 1 s; a Count of 0 does nothing.
    void Frames(int32 Count, float DeltaTime = 0.1f)
    {
        for (int32 Frame = 0; Frame < Count; ++Frame) World->Tick(LEVELTICK_All, DeltaTime);
    }
    double Amount(const TCHAR* Id) const
    {
        for (const FAttributeContribution& Contribution : Aggregate->GetActiveContributions())
        {
            if (Contribution.Id == Id) return Contribution.Amount;
        }
        // A negative result marks a missing id, so it can't be mistaken for a contribution whose
        // amount is 0.
        return -1.0;
    }

    ATwContributionActor* Actor = nullptr;
    UAttributeContributionAggregateComponent* Aggregate = nullptr;
    UTwTickingSource* Source = nullptr;
    UTwRecordingResponder* Responder = nullptr;
};

TEST_F(FAttributeContributionTest, AddingKeepsTheLargerAmountPerIdWithoutCase)
{
    // Both counts are already 1 before any frame has run: adding to a playing aggregate
    // initialises at once.
    EXPECT_EQ(Source->Initialized, 1);
    EXPECT_EQ(Responder->Initialized, 1);
    Aggregate->AddContribution(UAttributeContributionLibrary::Make(Source, TEXT("Bite"), 10.0, -1.0, 4.0));
    // The smaller amount loses as a whole: neither its 5.0 nor its longer 9 s replaces what is
    // held.
    Aggregate->AddContribution(UAttributeContributionLibrary::Make(Source, TEXT("bite"), 5.0, -1.0, 9.0));
    ASSERT_EQ(Aggregate->GetActiveContributions().Num(), 1);
    EXPECT_EQ(Aggregate->GetActiveContributions()[0].Amount, 10.0);
    EXPECT_EQ(Aggregate->GetActiveContributions()[0].SecondsRemaining, 4.0);
    EXPECT_TRUE(Aggregate->HasContribution(TEXT("BITE")));

    Frames(10);  // 1 s of its 4
    // About 3 s are left at this point, so reading 4.0 afterwards proves the restart.
    Aggregate->AddContribution(UAttributeContributionLibrary::Make(Source, TEXT("BITE"), 10.0, -1.0, 4.0));
    ASSERT_EQ(Aggregate->GetActiveContributions().Num(), 1);
    EXPECT_EQ(Aggregate->GetActiveContributions()[0].SecondsRemaining, 4.0) << "an equal amount restarts the lifetime";
    EXPECT_EQ(Aggregate->GetActiveContributions()[0].Id, TEXT("BITE"));
}

TEST_F(FAttributeContributionTest, DecayAndLifetimesRunOutOnTheTickTheySay)
{
    struct FCase
    {
        // A negative Decay or Seconds means none. FramesAlive is one less than the frame of
        // removal: 50 at 10/s loses 1 per 0.1 s frame, stands at 1 after frame 49 and is gone on
        // frame 50. AfterFirst is -1 where Amount finds nothing.
        const char* Name;
        double Amount, Decay, Seconds;
        // Frames of 0.1 s during which it still counts, and what it counts after the first one.
        int32 FramesAlive;
        double AfterFirst;
    };
    const FCase Cases[] = {
        {"50 at 10/s without a lifetime", 50.0, 10.0, -1.0, 49, 49.0},
        {"30 for 2 s without decay", 30.0, -1.0, 2.0, 19, 30.0},
        {"an amount of 0", 0.0, -1.0, -1.0, 0, -1.0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Cleared for each case so that Last() below can't read a sum left by the case before.
        Responder->Sums.Reset();
        if (Case.Seconds < 0.0) Source->ApplyContribution(Case.Amount, Case.Decay);
        else Source->ApplyContributionWithDuration(Case.Amount, Case.Seconds, Case.Decay);
        Frames(1);
        EXPECT_NEAR(Amount(TEXT("Threat")), Case.AfterFirst, 1e-6);
        // One frame has already run, so this brings the total to FramesAlive; the 0 case must not
        // ask for -1 frames.
        Frames(Case.FramesAlive > 0 ? Case.FramesAlive - 1 : 0);
        EXPECT_EQ(Aggregate->HasContribution(TEXT("Threat")), Case.FramesAlive > 0) << "still there on its last frame";
        Frames(1);
        EXPECT_FALSE(Aggregate->HasContribution(TEXT("Threat")));
        // The responder is still told when nothing is left, with a sum of 0.
        EXPECT_EQ(Responder->Sums.Last(), 0.0);
    }
    // 50 at 10/s: down by exactly decay x delta each frame, gone after 5 s.
    Source->ApplyContribution(50.0, 10.0);
    TArray<double> Seen;
    for (int32 Frame = 0; Frame < 60; ++Frame)
    {
        World->Tick(LEVELTICK_All, 0.25f);
        // Amount gives -1 for a missing id, so absence is recorded as 0 here. With 2.5 lost per
        // 0.25 s frame, index 18 holds 50 - 19 x 2.5 = 2.5 and index 19 is the 20th frame, at 5 s.
        // The remaining frames run well past the end.
        Seen.Add(Aggregate->HasContribution(TEXT("Threat")) ? Amount(TEXT("Threat")) : 0.0);
    }
    EXPECT_DOUBLE_EQ(Seen[0], 47.5);
    EXPECT_DOUBLE_EQ(Seen[1], 45.0);
    EXPECT_DOUBLE_EQ(Seen[18], 2.5);
    EXPECT_EQ(Seen[19], 0.0) << "gone after 5 s";
}

TEST_F(FAttributeContributionTest, MomentaryContributionsCountOnceAndOnlyFromATick)
{
    Source->ApplyContributionMomentarily(40.0);  // outside a tick: never summed
    Frames(1);
    EXPECT_EQ(Responder->Sums, (TArray<double>{0.0}));

    // The source did not tick in the frame above, which is why Ticks ends at 3 after four frames.
    Source->bShouldTick = true;
    Source->MomentaryOnTick = 25.0;
    Frames(1);
    Source->MomentaryOnTick = 0.0;
    Frames(2);
    EXPECT_EQ(Responder->Sums, (TArray<double>{0.0, 25.0, 0.0, 0.0}));
    EXPECT_EQ(Source->Ticks, 3);

    // Sums count positive amounts of every live contribution.
    Source->ApplyContribution(10.0, -1.0);
    // Made with no source and added raw, so it keeps its own id next to the source's "Threat": 10
    // + 5.5 = 15.5.
    FAttributeContribution Other = UAttributeContributionLibrary::Make(nullptr, TEXT("Other"), 5.5, -1.0, -1.0);
    Source->ApplyContributionRaw(Other);
    Frames(1);
    EXPECT_EQ(Responder->Sums.Last(), 15.5);
    Source->ClearContribution();
    // Clearing an id that isn't held leaves the other contributions alone.
    Source->ClearContributionId(TEXT("Missing"));
    Frames(1);
    EXPECT_EQ(Responder->Sums.Last(), 5.5);
    EXPECT_EQ(Aggregate->GetContributionSnapshot().Num(), 1);
}

TEST_F(FAttributeContributionTest, MissingIdsAreLoggedAndChangeNothing)
{
    UTwTickingSource* Nameless = NewObject<UTwTickingSource>(Actor);
    // Attached like any other source, so the missing id is the one thing that can stop it.
    Aggregate->AddSource(Nameless);
    // Created before the calls whose messages it has to catch.
    FLogCapture Capture;
    Nameless->ApplyContribution(10.0, 1.0);
    Nameless->ApplyContributionMomentarily(3.0);
    Nameless->ClearContribution();
    EXPECT_TRUE(Aggregate->GetActiveContributions().IsEmpty());
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogRZAttributeContribution")), ELogVerbosity::Error,
                                 FString::Printf(TEXT("ApplyContribution was called without ContributionId set for %s"), *Nameless->GetName())));
    EXPECT_TRUE(Capture.Contains(TEXT("ClearContribution was called without ContributionId set for ")));

    // A source of no aggregate does nothing.
    UTwTickingSource* Loose = NewObject<UTwTickingSource>(Actor);
    Loose->ContributionId = TEXT("Loose");
    Loose->ApplyContribution(10.0, 1.0);
    EXPECT_TRUE(Aggregate->GetActiveContributions().IsEmpty());
    EXPECT_EQ(Loose->GetOwningActor(), nullptr);
    EXPECT_EQ(Source->GetOwningActor(), Actor);
}

TEST_F(FAttributeContributionTest, DefaultsAndClients)
{
    // Listed in the defaults: sources are initialised at begin play, responders only told the sum.
    FActorSpawnParameters Deferred;
    // Deferring leaves a gap before FinishSpawning in which the lists can be filled as if they
    // were class defaults.
    Deferred.bDeferConstruction = true;
    ATwContributionActor* Listed = World->SpawnActor<ATwContributionActor>(Deferred);
    ASSERT_NE(Listed, nullptr);
    UTwTickingSource* ListedSource = NewObject<UTwTickingSource>(Listed);
    UTwRecordingResponder* ListedResponder = NewObject<UTwRecordingResponder>(Listed);
    Listed->Aggregate->Sources.Add(ListedSource);
    Listed->Aggregate->Responders.Add(ListedResponder);
    Listed->FinishSpawning(FTransform::Identity);
    Frames(2);
    EXPECT_EQ(ListedSource->Initialized, 1);
    EXPECT_EQ(ListedSource->GetAggregateComponent(), Listed->Aggregate.Get());
    // Unlike a responder passed to AddResponder, a listed one gets no Initialize call, yet it
    // receives a sum for both frames.
    EXPECT_EQ(ListedResponder->Initialized, 0);
    EXPECT_EQ(ListedResponder->Sums, (TArray<double>{0.0, 0.0}));

    // On a client nothing ticks and nothing can be added.
    ATwContributionActor* Client = World->SpawnActor<ATwContributionActor>(Deferred);
    ASSERT_NE(Client, nullptr);
    // The role is set before spawning finishes, so the aggregate already sees a client when play
    // begins for it.
    Client->SetRole(ROLE_SimulatedProxy);
    UTwRecordingResponder* ClientResponder = NewObject<UTwRecordingResponder>(Client);
    Client->Aggregate->Responders.Add(ClientResponder);
    Client->FinishSpawning(FTransform::Identity);
    UTwTickingSource* ClientSource = NewObject<UTwTickingSource>(Client);
    Client->Aggregate->AddSource(ClientSource);
    Frames(3);
    // On an authority, three frames would have left three entries.
    EXPECT_TRUE(ClientResponder->Sums.IsEmpty());
    EXPECT_EQ(ClientSource->Initialized, 0);
    EXPECT_FALSE(Client->Aggregate->IsComponentTickEnabled());
}
