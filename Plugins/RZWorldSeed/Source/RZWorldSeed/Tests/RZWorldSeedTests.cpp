/*
 * Tests the seed actor and its lookup inside a single process, without a network session. The
 * fixture builds a world, fetches the seed actor that the subsystem spawned and records callback
 * runs as numbers. Client behaviour is imitated by changing the actor's role and calling the
 * replication notify by name. The process-wide seed is not restored between these tests, so they
 * compare it with a value read beforehand or with one they have just set.
 */
#include "Engine/Level.h"
#include "Engine/World.h"
#include "Logging/LogCapture.h"
#include "RZWorldSeedLog.h"
#include "RZ_WorldSeedSubsystem.h"
#include "RZ_WorldSeedSubsystemActor.h"
#include "UObject/Class.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class FWorldSeedFixture : public ::testing::Test
{
protected:
    UWorld* World = nullptr;
    ARZ_WorldSeedSubsystemActor* Seed = nullptr;
    std::vector<int32> Calls;

    void MakeWorld(EWorldType::Type Type = EWorldType::Game)
    {
        World = UWorld::CreateWorld(Type, false, FName(TEXT("SeedMap")));
        ASSERT_NE(World, nullptr);
        // The actor is looked up after the world is initialised, and the assert below stops the
        // setup if none was spawned.
        World->InitWorld();
        Seed = URZ_WorldSeedSubsystem::GetWorldSeedActor(World);
        ASSERT_NE(Seed, nullptr);
    }

    // May run twice: a test can destroy its world and TearDown calls this again, when the null
    // World skips the destruction. The pointers are cleared before the collection so that none is
    // left dangling.
    void DestroyWorld()
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        World = nullptr;
        Seed = nullptr;
        CollectGarbage();
    }

    void TearDown() override { DestroyWorld(); }

    FRZ_OnWorldSeedReady Recorder(int32 Tag)
    {
        // Packs the tag and the seed into one number: tag 1 with seed 77 records 100077. This
        // stays readable for seeds from 0 to 99999. The lambda captures the fixture, which
        // outlives the world destroyed in TearDown.
        return FRZ_OnWorldSeedReady::CreateLambda([this, Tag](int32 Value) { Calls.push_back(Tag * 100000 + Value); });
    }

    int32 SeedLogCount(const FLogCapture& Capture) const { return Capture.GetMessages(LogRZWorldSeed.GetCategoryName()).Num(); }
};
}

// The process-wide seed as the program found it when it started, before any test ran.
const int32 SeedAtProgramStart = URZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed();

TEST_F(FWorldSeedFixture, ProcessWideSeedStartsAtZeroAndOutlivesItsWorld)
{
    // The static has a constant initialiser, so reading it during program start-up gives 0
    // whatever the order in which source files are initialised.
    EXPECT_EQ(SeedAtProgramStart, 0);
    // Earlier tests in the same process may have set a seed, so the current value is read instead
    // of assuming 0.
    const int32 Before = URZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed();
    MakeWorld();
    EXPECT_EQ(Seed->WorldSeed, -1);
    EXPECT_EQ(URZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed(), Before);
    Seed->SetWorldSeed(4242);
    EXPECT_EQ(URZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed(), 4242);
    DestroyWorld();
    EXPECT_EQ(URZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed(), 4242);

    // A new world starts unset but does not reset the process-wide value.
    MakeWorld();
    EXPECT_EQ(Seed->WorldSeed, -1);
    EXPECT_EQ(URZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed(), 4242);
}

TEST_F(FWorldSeedFixture, SeedActorIsSpawnedInEveryWorldType)
{
    for (EWorldType::Type Type : {EWorldType::Game, EWorldType::PIE, EWorldType::Editor, EWorldType::EditorPreview,
                                  EWorldType::GamePreview, EWorldType::GameRPC})
    {
        // Adds the world type to failure messages, since the same checks run once for each type in
        // the list.
        SCOPED_TRACE(static_cast<int>(Type));
        MakeWorld(Type);
        EXPECT_TRUE(Seed->GetName().Equals(TEXT("RZ_WorldSeedSubsystemActor_SubsystemActor"), ESearchCase::CaseSensitive))
            << *Seed->GetName();
        EXPECT_EQ(Seed->GetOuter(), World->PersistentLevel.Get());
        EXPECT_FALSE(Seed->PrimaryActorTick.bCanEverTick);
        // A stable name lets a client's own actor and the server's be treated as one network
        // object.
        EXPECT_TRUE(Seed->IsNameStableForNetworking());
        DestroyWorld();
    }
}

TEST_F(FWorldSeedFixture, GetWorldSeedActorRefusesMissingContexts)
{
    EXPECT_EQ(URZ_WorldSeedSubsystem::GetWorldSeedActor(nullptr), nullptr);
    MakeWorld();
    // An actor serves as context as well as the world itself, because the lookup goes through
    // GetWorld.
    EXPECT_EQ(URZ_WorldSeedSubsystem::GetWorldSeedActor(Seed), Seed);

    UObject* NoWorld = NewObject<URZ_WorldSeedBlueprintFunctionLibrary>();
    // The object is valid but belongs to no world, so the lookup fails at the subsystem check;
    // once marked as garbage below, it is refused at the first check instead.
    EXPECT_EQ(URZ_WorldSeedSubsystem::GetWorldSeedActor(NoWorld), nullptr);
    NoWorld->MarkAsGarbage();
    EXPECT_EQ(URZ_WorldSeedSubsystem::GetWorldSeedActor(NoWorld), nullptr);

    // World and subsystem remain here while the actor is gone, which covers the last step of the
    // lookup.
    World->DestroyActor(Seed);
    CollectGarbage();
    EXPECT_EQ(URZ_WorldSeedSubsystem::GetWorldSeedActor(World), nullptr);
}

TEST_F(FWorldSeedFixture, WorldSeedIsReplicatedInitialOnlyWithNotify)
{
    FProperty* Property = ARZ_WorldSeedSubsystemActor::StaticClass()->FindPropertyByName(TEXT("WorldSeed"));
    ASSERT_NE(Property, nullptr);
    EXPECT_TRUE(Property->HasAllPropertyFlags(CPF_Net | CPF_RepNotify));
    EXPECT_EQ(Property->RepCondition, COND_InitialOnly);
    // The notify is found by this name, which ClientIgnoresSetAndTakesTheReceivedSeed also uses to
    // call it.
    EXPECT_EQ(Property->RepNotifyFunc, FName(TEXT("OnRep_WorldSeed")));
}

TEST_F(FWorldSeedFixture, QueuedCallbackRunsOnceWhenServerSetsAndLateOneRunsAtOnce)
{
    MakeWorld();
    Seed->CallWhenSeedReady(Recorder(1));
    EXPECT_TRUE(Calls.empty());

    FLogCapture Capture;
    Seed->SetWorldSeed(77);
    EXPECT_EQ(Calls, (std::vector<int32>{100077}));
    const TArray<FCapturedLogMessage> Messages = Capture.GetMessages(LogRZWorldSeed.GetCategoryName());
    ASSERT_EQ(Messages.Num(), 1);
    EXPECT_EQ(Messages[0].Verbosity, ELogVerbosity::Display);
    EXPECT_TRUE(Messages[0].Message.Equals(TEXT("World seed set to 77"), ESearchCase::CaseSensitive)) << *Messages[0].Message;

    Calls.clear();
    // The seed is known by now, so the callback runs inside this call and is not added to
    // OnSeedReady.
    Seed->CallWhenSeedReady(Recorder(2));
    EXPECT_EQ(Calls, (std::vector<int32>{200077}));

    // The same seed again: no log, no broadcast.
    Calls.clear();
    Seed->SetWorldSeed(77);
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(SeedLogCount(Capture), 1);

    // A different seed runs the queued callback again with the new value, not the immediate one.
    Seed->SetWorldSeed(91);
    EXPECT_EQ(Calls, (std::vector<int32>{100091}));
    EXPECT_EQ(SeedLogCount(Capture), 2);
    EXPECT_EQ(URZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed(), 91);
}

TEST_F(FWorldSeedFixture, ClientIgnoresSetAndTakesTheReceivedSeed)
{
    MakeWorld();
    // Dropping the authority role makes SetWorldSeed return early, as it does on a client.
    Seed->SetRole(ROLE_SimulatedProxy);
    Seed->CallWhenSeedReady(Recorder(1));

    FLogCapture Capture;
    const int32 Before = URZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed();
    Seed->SetWorldSeed(555);
    EXPECT_EQ(Seed->WorldSeed, -1);
    EXPECT_EQ(URZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed(), Before);
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(SeedLogCount(Capture), 0);

    // The actor's initial state arrives with the server's seed.
    Seed->WorldSeed = 1234;
    // The field is written first because the notify takes no argument and reads the seed from
    // WorldSeed.
    ProcessEventWithArgs(Seed, FName(TEXT("OnRep_WorldSeed")));
    EXPECT_EQ(URZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed(), 1234);
    // The callback queued before the refused set is still waiting and now runs with 1 * 100000 +
    // 1234.
    EXPECT_EQ(Calls, (std::vector<int32>{101234}));
}

TEST_F(FWorldSeedFixture, UnboundOrDeadCallbackIsNotQueued)
{
    MakeWorld();
    Seed->CallWhenSeedReady(FRZ_OnWorldSeedReady());

    UObject* Target = NewObject<URZ_WorldSeedBlueprintFunctionLibrary>();
    bool bDeadRan = false;
    FRZ_OnWorldSeedReady Dead = FRZ_OnWorldSeedReady::CreateWeakLambda(Target, [&bDeadRan](int32) { bDeadRan = true; });
    // The target is marked before the callback is handed over, so IsBound is already false when
    // CallWhenSeedReady tests it.
    Target->MarkAsGarbage();
    Seed->CallWhenSeedReady(Dead);
    // An empty delegate proves that neither the unbound nor the dead callback was queued, which
    // bDeadRan alone could not show.
    EXPECT_FALSE(Seed->OnSeedReady.IsBound());

    Seed->SetWorldSeed(8);
    EXPECT_FALSE(bDeadRan);
}
