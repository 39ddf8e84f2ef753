/*
 * Tests both kinds of subsystem: the world subsystem with its companion actor, and the subsystem
 * held by a game state. The small classes below each vary one input of SpawnSubsystemActor, namely
 * the actor class or the wish to adopt an existing actor. Because they are ordinary registered
 * subsystems, a gameplay world creates the concrete ones by itself while it starts up, so most
 * tests only make a world and look at what happened. The game-state subsystem is created by hand
 * with a chosen outer instead.
 */
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "Kismet/GameplayStatics.h"
#include "Logging/LogCapture.h"
#include "RZCommonMultiplayerLog.h"
#include "RZ_GameStateSubsystem.h"
#include "RZ_SubsystemBackedByRepActor.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <vector>

// Separate from ARZTestExistingActor because the spawned name comes from the class: with a shared
// class, the spawning and the adopting subsystem would collide in the same world.
class ARZTestSpawnedActor : public ARZ_SubsystemActor
{
    DECLARE_CLASS(ARZTestSpawnedActor, ARZ_SubsystemActor)
};
IMPLEMENT_CLASS(ARZTestSpawnedActor);

class ARZTestExistingActor : public ARZ_SubsystemActor
{
    DECLARE_CLASS(ARZTestExistingActor, ARZ_SubsystemActor)
};
IMPLEMENT_CLASS(ARZTestExistingActor);

// An actor class outside the subsystem-actor hierarchy.
class ARZTestPlainActor : public AActor
{
    DECLARE_CLASS(ARZTestPlainActor, AActor)
};
IMPLEMENT_CLASS(ARZTestPlainActor);

// Keeps the base's null actor class, the case of a subsystem that needs no companion.
class URZTestNoActorSubsystem : public URZ_SubsystemBackedByRepActor
{
    DECLARE_CLASS(URZTestNoActorSubsystem, URZ_SubsystemBackedByRepActor)
};
IMPLEMENT_CLASS(URZTestNoActorSubsystem);

class URZTestSpawningSubsystem : public URZ_SubsystemBackedByRepActor
{
    DECLARE_CLASS(URZTestSpawningSubsystem, URZ_SubsystemBackedByRepActor)

public:
    UClass* GetSubsystemActorClass() const override { return ARZTestSpawnedActor::StaticClass(); }
};
IMPLEMENT_CLASS(URZTestSpawningSubsystem);

// Opts in to adopting, so the search for an existing actor comes before any spawn.
class URZTestExistingSubsystem : public URZ_SubsystemBackedByRepActor
{
    DECLARE_CLASS(URZTestExistingSubsystem, URZ_SubsystemBackedByRepActor)

public:
    UClass* GetSubsystemActorClass() const override { return ARZTestExistingActor::StaticClass(); }
    bool ShouldUseExistingActor() const override { return true; }
};
IMPLEMENT_CLASS(URZTestExistingSubsystem);

// Names a real actor class that does not derive from ARZ_SubsystemActor, to reach the hierarchy
// check.
class URZTestWrongClassSubsystem : public URZ_SubsystemBackedByRepActor
{
    DECLARE_CLASS(URZTestWrongClassSubsystem, URZ_SubsystemBackedByRepActor)

public:
    UClass* GetSubsystemActorClass() const override { return ARZTestPlainActor::StaticClass(); }
};
IMPLEMENT_CLASS(URZTestWrongClassSubsystem);

// Has a usable actor class, so its abstract flag is the only reason it can be refused.
class URZTestAbstractSubsystem : public URZ_SubsystemBackedByRepActor
{
    DECLARE_CLASS(URZTestAbstractSubsystem, URZ_SubsystemBackedByRepActor)

public:
    UClass* GetSubsystemActorClass() const override { return ARZTestSpawnedActor::StaticClass(); }
};
IMPLEMENT_CLASS(URZTestAbstractSubsystem).Abstract();

namespace
{
// Shared by all instances of the test subsystem and kept between tests, so a test has to clear it
// before recording.
std::vector<int> GGameStateSubsystemEvents;

// Counts actors in the world itself, which also reveals ones that were spawned without the
// subsystem keeping a pointer to them.
int32 CountActors(UWorld* World, UClass* Class)
{
    TArray<AActor*> Found;
    UGameplayStatics::GetAllActorsOfClass(World, Class, Found);
    return Found.Num();
}

class FRepActorWorldFixture : public ::testing::Test
{
protected:
    UWorld* World = nullptr;

    // The world is not made in SetUp, so a test can start log capture first or set flags between
    // creation and InitWorld.
    void MakeWorld(EWorldType::Type Type = EWorldType::Game)
    {
        World = UWorld::CreateWorld(Type, false, FName(TEXT("RepActorMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
    }

    void TearDown() override
    {
        // The commandlet switch is global; left on, it would stop actors from spawning in later
        // tests.
        SetRunningCommandletForTesting(false);
        if (World && IsValid(World))
        {
            // Takes back the flag a test may have set by hand, so that DestroyWorld starts from a
            // world not yet marked as ending.
            World->bIsTearingDown = false;
            World->DestroyWorld(false);
        }
        // A second TearDown then finds no world and skips the destruction; one test below calls
        // this by hand and relies on it.
        World = nullptr;
        CollectGarbage();
    }
};
}

class URZTestGameStateSubsystem : public URZ_GameStateSubsystem
{
    DECLARE_CLASS(URZTestGameStateSubsystem, URZ_GameStateSubsystem)

public:
    // Begin has no reason to record, so it is stored as -1, which no uint8 end reason can equal.
    void ReceiveBeginPlay_Implementation() override { GGameStateSubsystemEvents.push_back(-1); }
    void ReceiveEndPlay_Implementation(uint8 Reason) override { GGameStateSubsystemEvents.push_back(Reason); }
};
IMPLEMENT_CLASS(URZTestGameStateSubsystem);

TEST_F(FRepActorWorldFixture, SubsystemWithoutActorClassGetsNoActorAndLogsNothing)
{
    // Capture starts before the world exists, because the subsystem is initialized during world
    // startup and a message from then would be missed.
    FLogCapture Capture;
    MakeWorld();
    URZTestNoActorSubsystem* Subsystem = World->GetSubsystem<URZTestNoActorSubsystem>();
    ASSERT_NE(Subsystem, nullptr);
    EXPECT_EQ(Subsystem->GetActor(), nullptr);
    EXPECT_FALSE(Subsystem->GetWeakActor().IsValid());
    EXPECT_EQ(Capture.GetMessages(LogRZSubsystemBackedByRepActor.GetCategoryName()).Num(), 0);
}

// The subsystem itself is still created; only its actor is refused.
TEST_F(FRepActorWorldFixture, ActorClassOutsideTheSubsystemActorHierarchyIsRefused)
{
    MakeWorld();
    URZTestWrongClassSubsystem* Subsystem = World->GetSubsystem<URZTestWrongClassSubsystem>();
    ASSERT_NE(Subsystem, nullptr);
    EXPECT_EQ(Subsystem->GetActor(), nullptr);
    // Zero actors shows that the class was rejected before spawning, not spawned and then dropped
    // by the cast.
    EXPECT_EQ(CountActors(World, ARZTestPlainActor::StaticClass()), 0);
}

// Checks the properties that let the server's and client's copies meet: a name built from the
// class, the persistent level as outer, and stable names for networking.
TEST_F(FRepActorWorldFixture, InitializationSpawnsTransientActorUnderFixedNameInPersistentLevel)
{
    MakeWorld();
    URZTestSpawningSubsystem* Subsystem = World->GetSubsystem<URZTestSpawningSubsystem>();
    ASSERT_NE(Subsystem, nullptr);
    ARZ_SubsystemActor* Actor = Subsystem->GetActor();
    ASSERT_NE(Actor, nullptr);
    EXPECT_TRUE(Actor->IsA(ARZTestSpawnedActor::StaticClass()));
    EXPECT_EQ(Actor->GetName(), ARZTestSpawnedActor::StaticClass()->GetName() + TEXT("_SubsystemActor"));
    EXPECT_EQ(Actor->GetOuter(), World->PersistentLevel.Get());
    // Transient, so the actor is not saved with the level.
    EXPECT_TRUE(Actor->HasAnyFlags(RF_Transient));
    EXPECT_EQ(Actor->GetOwner(), nullptr);
    EXPECT_TRUE(Actor->GetIsReplicated());
    EXPECT_TRUE(Actor->bAlwaysRelevant);
    EXPECT_TRUE(Actor->IsNameStableForNetworking());
    EXPECT_TRUE(Actor->IsFullNameStableForNetworking());
    EXPECT_EQ(Subsystem->GetWeakActor().Get(), Actor);
}

// The first actor came from initialization, so the explicit call is the second attempt and meets
// its name in the persistent level.
TEST_F(FRepActorWorldFixture, SecondSpawnFindsTheNameTakenLogsVerboseAndKeepsTheActor)
{
    MakeWorld();
    URZTestSpawningSubsystem* Subsystem = World->GetSubsystem<URZTestSpawningSubsystem>();
    ASSERT_NE(Subsystem, nullptr);
    ARZ_SubsystemActor* First = Subsystem->GetActor();
    ASSERT_NE(First, nullptr);

    // The category starts at Log, which would suppress the Verbose message this test waits for.
    // The old level is put back straight after the call, before any check can end the test early.
    const ELogVerbosity::Type OldVerbosity = LogRZSubsystemBackedByRepActor.GetVerbosity();
    LogRZSubsystemBackedByRepActor.SetVerbosity(ELogVerbosity::Verbose);
    FLogCapture Capture;
    Subsystem->SpawnSubsystemActor();
    LogRZSubsystemBackedByRepActor.SetVerbosity(OldVerbosity);
    // The early return on a taken name does not touch the pointer, so it still refers to the first
    // actor.
    EXPECT_EQ(Subsystem->GetActor(), First);
    EXPECT_EQ(CountActors(World, ARZTestSpawnedActor::StaticClass()), 1);
    const TArray<FCapturedLogMessage> Messages = Capture.GetMessages(LogRZSubsystemBackedByRepActor.GetCategoryName());
    ASSERT_EQ(Messages.Num(), 1);
    EXPECT_EQ(Messages[0].Verbosity, ELogVerbosity::Verbose);
    EXPECT_TRUE(Messages[0].Message.Equals(
        TEXT("Skipped spawning Subsystem ") + First->GetName() + TEXT(" due to found in StaticFindObject."),
        ESearchCase::CaseSensitive))
        << *Messages[0].Message;
}

// The subsystem holds its actor weakly: it neither keeps it alive nor replaces it once it is gone.
TEST_F(FRepActorWorldFixture, DestroyedActorLeavesGetActorNull)
{
    MakeWorld();
    URZTestSpawningSubsystem* Subsystem = World->GetSubsystem<URZTestSpawningSubsystem>();
    ASSERT_NE(Subsystem, nullptr);
    ARZ_SubsystemActor* Actor = Subsystem->GetActor();
    ASSERT_NE(Actor, nullptr);
    World->DestroyActor(Actor);
    CollectGarbage();
    EXPECT_EQ(Subsystem->GetActor(), nullptr);
}

// Covers both outcomes of adoption: an empty search falls through to spawning, and a later call
// switches to the last actor listed.
TEST_F(FRepActorWorldFixture, ExistingActorIsTakenLastListedOrSpawnedWhenNone)
{
    MakeWorld();
    URZTestExistingSubsystem* Subsystem = World->GetSubsystem<URZTestExistingSubsystem>();
    ASSERT_NE(Subsystem, nullptr);
    // None existed at initialization: one was spawned.
    ARZ_SubsystemActor* Spawned = Subsystem->GetActor();
    ASSERT_NE(Spawned, nullptr);
    EXPECT_EQ(CountActors(World, ARZTestExistingActor::StaticClass()), 1);

    // Spawned without a name of their own choosing, so these two do not clash with the fixed name.
    // With the one from startup that makes three.
    World->SpawnActor<ARZTestExistingActor>();
    World->SpawnActor<ARZTestExistingActor>();
    TArray<AActor*> Listed;
    UGameplayStatics::GetAllActorsOfClass(World, ARZTestExistingActor::StaticClass(), Listed);
    ASSERT_EQ(Listed.Num(), 3);

    FLogCapture Capture;
    Subsystem->SpawnSubsystemActor();
    // Compared with the end of the same kind of listing and not with a particular actor, so the
    // test does not depend on the order in which actors are listed.
    EXPECT_EQ(Subsystem->GetActor(), Listed.Last());
    // Still three: the adopting path returns before it could spawn a fourth.
    EXPECT_EQ(CountActors(World, ARZTestExistingActor::StaticClass()), 3);
    // The fixed name is taken here as well, but adoption returns before the name check, so nothing
    // is logged.
    EXPECT_EQ(Capture.GetMessages(LogRZSubsystemBackedByRepActor.GetCategoryName()).Num(), 0);
}

// Each case sets exactly one of the conditions that stop spawning, so a missing check shows up
// under its own trace number.
TEST_F(FRepActorWorldFixture, NoActorIsSpawnedWhileTheWorldEndsOrInCommandlets)
{
    enum class ECase { TearingDown, CleanedUp, CleanupTag, Commandlet };
    for (ECase Case : {ECase::TearingDown, ECase::CleanedUp, ECase::CleanupTag, ECase::Commandlet})
    {
        SCOPED_TRACE(static_cast<int>(Case));
        // MakeWorld is not used because it would run InitWorld at once; the flag has to be in
        // place before that.
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("EndingMap")));
        ASSERT_NE(World, nullptr);
        switch (Case)
        {
        case ECase::TearingDown: World->bIsTearingDown = true; break;
        case ECase::CleanedUp: World->bCleanedUpWorld = true; break;
        case ECase::CleanupTag: World->CleanupWorldTag = 1; break;
        case ECase::Commandlet: SetRunningCommandletForTesting(true); break;
        }
        // The subsystem tries to spawn during this call and meets the condition set above.
        World->InitWorld();
        URZTestSpawningSubsystem* Subsystem = World->GetSubsystem<URZTestSpawningSubsystem>();
        ASSERT_NE(Subsystem, nullptr);
        EXPECT_EQ(Subsystem->GetActor(), nullptr);
        EXPECT_EQ(CountActors(World, ARZTestSpawnedActor::StaticClass()), 0);
        // Called by hand so that every case starts with a fresh world and the commandlet switch
        // off. The framework's own call afterwards finds World null.
        TearDown();
    }
}

// The gameplay kinds are accepted, while editor and inactive worlds are refused.
TEST_F(FRepActorWorldFixture, ShouldCreateSubsystemFollowsWorldTypeAndAbstractClass)
{
    struct FCase
    {
        EWorldType::Type Type;
        bool bExpected;
    };
    const FCase Cases[] = {
        {EWorldType::Game, true},           {EWorldType::PIE, true},     {EWorldType::GamePreview, true},
        {EWorldType::GameRPC, true},        {EWorldType::Editor, false}, {EWorldType::EditorPreview, false},
        {EWorldType::Inactive, false},
    };
    // ShouldCreateSubsystem is asked of the class default objects, so no subsystem instance is
    // needed, not even for the abstract class.
    const URZ_SubsystemBackedByRepActor* Concrete = URZTestSpawningSubsystem::StaticClass()->GetDefaultObject<URZTestSpawningSubsystem>();
    const URZ_SubsystemBackedByRepActor* Abstract = URZTestAbstractSubsystem::StaticClass()->GetDefaultObject<URZTestAbstractSubsystem>();
    ASSERT_NE(Concrete, nullptr);
    ASSERT_NE(Abstract, nullptr);
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(static_cast<int>(Case.Type));
        // InitWorld is left out, since only the world's type matters to the question.
        UWorld* Probe = UWorld::CreateWorld(Case.Type, false);
        ASSERT_NE(Probe, nullptr);
        EXPECT_EQ(Concrete->ShouldCreateSubsystem(Probe), Case.bExpected);
        // Refused for every type in the table, including those the concrete class accepts.
        EXPECT_FALSE(Abstract->ShouldCreateSubsystem(Probe));
        Probe->DestroyWorld(false);
    }
    // Without an outer there is no world to ask, and the answer is false.
    EXPECT_FALSE(Concrete->ShouldCreateSubsystem(nullptr));
}

TEST_F(FRepActorWorldFixture, GameStateSubsystemAnswersThroughItsGameState)
{
    MakeWorld();
    AGameStateBase* GameState = World->SpawnActor<AGameStateBase>();
    ASSERT_NE(GameState, nullptr);
    // The game state as outer is the whole link; no registration is needed for the queries below.
    URZTestGameStateSubsystem* Subsystem = NewObject<URZTestGameStateSubsystem>(GameState);
    ASSERT_NE(Subsystem, nullptr);

    EXPECT_EQ(Subsystem->K2_GetGameState(), GameState);
    EXPECT_EQ(Subsystem->GetWorld(), World);
    // Creation is tied to the outer being a game state; the next test shows other outers being
    // refused.
    EXPECT_TRUE(Subsystem->ShouldCreateSubsystem(GameState));
    EXPECT_TRUE(Subsystem->IsNameStableForNetworking());
    EXPECT_TRUE(Subsystem->IsFullNameStableForNetworking());
    EXPECT_TRUE(Subsystem->IsSupportedForNetworking());
    // False means that nothing was sent to another machine.
    EXPECT_FALSE(Subsystem->CallRemoteFunction(nullptr, nullptr, nullptr, nullptr));

    // The role is changed on the game state only, and the subsystem's answers follow at once, so
    // it must not keep a copy of the role.
    GameState->SetRole(ROLE_Authority);
    EXPECT_TRUE(Subsystem->HasAuthority());
    EXPECT_EQ(Subsystem->GetLocalRole(), ROLE_Authority);
    GameState->SetRole(ROLE_SimulatedProxy);
    EXPECT_FALSE(Subsystem->HasAuthority());
    EXPECT_EQ(Subsystem->GetLocalRole(), ROLE_SimulatedProxy);
}

// Every query has a defined answer without a game state: null, ROLE_None or false.
TEST_F(FRepActorWorldFixture, GameStateSubsystemOutsideAGameStateHasNoRoleAndNoWorld)
{
    // A package stands in for any outer that is neither a game state nor part of a world.
    UObject* Holder = NewObject<UPackage>(nullptr, FName(TEXT("/Temp/RZGameStateHolder")));
    URZTestGameStateSubsystem* Subsystem = NewObject<URZTestGameStateSubsystem>(Holder);
    ASSERT_NE(Subsystem, nullptr);
    EXPECT_EQ(Subsystem->K2_GetGameState(), nullptr);
    EXPECT_EQ(Subsystem->GetLocalRole(), ROLE_None);
    EXPECT_FALSE(Subsystem->HasAuthority());
    EXPECT_EQ(Subsystem->GetWorld(), nullptr);
    EXPECT_FALSE(Subsystem->ShouldCreateSubsystem(Holder));
    EXPECT_FALSE(Subsystem->ShouldCreateSubsystem(nullptr));
}

TEST_F(FRepActorWorldFixture, GameStateSubsystemPlayEventsReachTheScriptEvents)
{
    MakeWorld();
    AGameStateBase* GameState = World->SpawnActor<AGameStateBase>();
    ASSERT_NE(GameState, nullptr);
    URZTestGameStateSubsystem* Subsystem = NewObject<URZTestGameStateSubsystem>(GameState);
    // Drops events left by earlier use of the shared list, so the final comparison sees only this
    // test's two calls.
    GGameStateSubsystemEvents.clear();
    Subsystem->BeginPlay();
    Subsystem->EndPlay(EEndPlayReason::Quit);
    // Comparing the whole list checks the order, the count and that the end reason passes through
    // unchanged.
    EXPECT_EQ(GGameStateSubsystemEvents, (std::vector<int>{-1, static_cast<int>(EEndPlayReason::Quit)}));
}
