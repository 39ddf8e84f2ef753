/*
 * Drives the character spawning subsystem and the character registry in a real game world, from a
 * request through loading, queueing and spawning to its callbacks. The fixture starts the engine
 * loop, registers one character data asset and replaces the subsystem's clock with a number that
 * the spawn callbacks move, so the time limit per tick can be tested without real time. Tag
 * requests have to load their data asset first, while explicit requests are queued at once, and
 * many tests rest on that difference. Callbacks append to the fixture's vectors, which the tests
 * then compare by id and order. The last tests cover the registry's events and a request made from
 * a script.
 */
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterSpawningSubsystem.h"
#include "Character/RZ_CharacterSubsystem.h"
#include "CharacterTestTypes.h"
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "Logging/LogCapture.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "SmartObjectComponent.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelStampComponent.h"

#include <gtest/gtest.h>

#include <vector>

// A plain character for the spawning tests.
class ASpawnTestCharacter : public ACharacter
{
    // Derives straight from ACharacter and not from ARZ_CharacterBase, so the spawning tests show
    // that the subsystem asks for no more than an ACharacter.
    DECLARE_CLASS(ASpawnTestCharacter, ACharacter)

public:
    ASpawnTestCharacter() = default;
};
IMPLEMENT_CLASS(ASpawnTestCharacter);

// A box that blocks characters' capsules.
class ASpawnTestBlocker : public AActor
{
    DECLARE_CLASS(ASpawnTestBlocker, AActor)

public:
    ASpawnTestBlocker()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        // The extent is half the size, so the box is 120 wide and 400 high, centred on the actor.
        // Placed at (1000, 0, 0) it covers Y from -60 to 60, which blocks a capsule standing there
        // and leaves the smart object slot at Y 500 free.
        Box->SetBoxExtent(FVector(60.0, 60.0, 200.0));
        // As the root, the box takes the actor's own transform. The target test relies on this:
        // aiming at the actor and aiming at its Box must give the same place and yaw.
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(ASpawnTestBlocker)
    .Property("Box", &ThisClass::Box);

// An actor with a smart object, for spawning at its slots.
class ASpawnTestBench : public AActor
{
    DECLARE_CLASS(ASpawnTestBench, AActor)

public:
    ASpawnTestBench()
    {
        SmartObject = CreateDefaultSubobject<USmartObjectComponent>(TEXT("SmartObject"));
        // With the smart object as root, its slots are offset from where the bench is spawned. A
        // slot at (0, 500, 0) on a bench at (1000, 0, 0) is an entrance at (1000, 500, 0).
        RootComponent = SmartObject.Get();
    }
    TObjectPtr<USmartObjectComponent> SmartObject;
};
IMPLEMENT_CLASS(ASpawnTestBench)
    .Property("SmartObject", &ThisClass::SmartObject);

// A character carrying a voxel collision invoker, which the registry sets up on the authority.
class ASpawnTestInvokerCharacter : public ARZ_CharacterBase
{
    DECLARE_CLASS(ASpawnTestInvokerCharacter, ARZ_CharacterBase)

public:
    ASpawnTestInvokerCharacter()
    {
        Invoker = CreateDefaultSubobject<UVoxelCollisionInvokerComponent>(TEXT("VoxelInvokerComponent"));
        // The base class constructor has already run at this point, so the root component to
        // attach to exists.
        Invoker->SetupAttachment(GetRootComponent());
    }
    TObjectPtr<UVoxelCollisionInvokerComponent> Invoker;
};
IMPLEMENT_CLASS(ASpawnTestInvokerCharacter)
    .Property("Invoker", &ThisClass::Invoker);

// Hears the character registry's events; asks at each despawn whether the character was still registered.
class USpawnTestRegistryListener : public UObject
{
    DECLARE_CLASS(USpawnTestRegistryListener, UObject)

public:
    USpawnTestRegistryListener() = default;
    void OnSpawn(ACharacter* InCharacter) { SpawnEvents.push_back(InCharacter); }
    void OnDespawn(ACharacter* InCharacter)
    {
        DespawnEvents.push_back(InCharacter);
        // Asked inside the handler because the answer changes once the broadcast is over. Without
        // a Registry the answer is false, so a test that checks this vector has to set Registry
        // first.
        RegisteredAtDespawn.push_back(Registry && Registry->IsRegistered(InCharacter));
    }
    URZ_CharacterSubsystem* Registry = nullptr;
    std::vector<ACharacter*> SpawnEvents;
    std::vector<ACharacter*> DespawnEvents;
    std::vector<bool> RegisteredAtDespawn;
};
// Both handlers are registered by name because dynamic delegates find their target through
// reflection. AddDynamic on an unregistered function would have nothing to call.
IMPLEMENT_CLASS(USpawnTestRegistryListener)
    .Function("OnSpawn", &ThisClass::OnSpawn, FUNC_None, {"InCharacter"})
    .Function("OnDespawn", &ThisClass::OnDespawn, FUNC_None, {"InCharacter"});

// What a script's spawn request is handed: the tag to ask for, a world context, and a listener whose
// reflected function of the callback's parameters records what spawned.
class USpawnTestScriptHooks : public UObject
{
    DECLARE_CLASS(USpawnTestScriptHooks, UObject)

public:
    // The three getters are static so that a script can call them through the class, as in
    // SpawnTestScriptHooks::GetListener(), with no object in hand.
    static FGameplayTag GetTag() { return Tag; }
    static UObject* GetContext() { return Context; }
    static UObject* GetListener() { return Listener; }
    // The parameters must keep the types and order of the spawn callback (tag, character, id),
    // since the script binds this function by name and the arguments are passed on through
    // reflection.
    void OnRequestSpawned(FGameplayTag InTag, ACharacter* Character, int32 HandleId)
    {
        SpawnedTags.push_back(InTag);
        SpawnedIds.push_back(HandleId);
        Characters.push_back(Character);
    }
    // These statics carry values from the test into the script. They belong to the process and not
    // to a test, so they have to be set before the script runs, and the object pointers cleared
    // afterwards.
    static inline FGameplayTag Tag;
    static inline UObject* Context = nullptr;
    static inline UObject* Listener = nullptr;
    std::vector<FGameplayTag> SpawnedTags;
    std::vector<int32> SpawnedIds;
    std::vector<ACharacter*> Characters;
};
// The getters are marked callable so that scripts see them. OnRequestSpawned needs no such flag:
// the script gives its name to BindUFunction and does not call it.
IMPLEMENT_CLASS(USpawnTestScriptHooks)
    .Function("GetTag", &USpawnTestScriptHooks::GetTag, FUNC_BlueprintCallable)
    .Function("GetContext", &USpawnTestScriptHooks::GetContext, FUNC_BlueprintCallable)
    .Function("GetListener", &USpawnTestScriptHooks::GetListener, FUNC_BlueprintCallable)
    .Function("OnRequestSpawned", &USpawnTestScriptHooks::OnRequestSpawned, FUNC_None, {"InTag", "Character", "HandleId"});

namespace
{
// A game world with a character data asset known to the asset manager under a test tag, and a clock
// the test moves.
struct FSpawningFixture : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    URZ_CharacterSpawningSubsystem* Spawning = nullptr;
    UCharacterPrimaryDataAsset* Walker = nullptr;
    FPrimaryAssetId WalkerId;
    // Stands still unless a spawn callback adds its cost, so the time a tick believes it has spent
    // is exactly the sum of the costs the test chose.
    double ClockSeconds = 100.0;

    // What the callbacks saw, in order.
    std::vector<int32> Spawned;
    // Holds the ids given to OnSpawnFailed. A request that fails puts its id here and not in
    // Spawned, so the two vectors together show how each recorded request ended.
    std::vector<int32> Failed;
    std::vector<ACharacter*> Characters;

    void SetUp() override
    {
        FEngineLoop::FInitParams Params;
        Params.Map = TEXT("SpawningTestMap");
        // A failed assertion here skips the test body, but TearDown still runs, possibly before
        // Walker was made.
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        Spawning = World->GetSubsystem<URZ_CharacterSpawningSubsystem>();
        ASSERT_NE(Spawning, nullptr);
        // The lambda holds a pointer to the fixture. TearDown exits the loop while the fixture is
        // still alive, so the subsystem does not outlast the clock it reads.
        Spawning->SetClock([this] { return ClockSeconds; });
        ASSERT_TRUE(UAssetManager::IsInitialized());

        Walker = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage());
        // Nothing else in the fixture holds the asset against garbage collection. TearDown undoes
        // this with RemoveFromRoot.
        Walker->AddToRoot();
        Walker->CharacterTag = CharacterTestTag("SpawnTest.Kind.Walker");
        Walker->Character = TSoftClassPtr<ACharacter>(ASpawnTestCharacter::StaticClass());
        // The id has to match the tag: SpawnTest.Kind.Walker becomes the type SpawnTest.Kind and
        // the name Walker. Changing one without the other leaves tag requests with no asset to
        // find.
        WalkerId = FPrimaryAssetId(FPrimaryAssetType(TEXT("SpawnTest.Kind")), FName(TEXT("Walker")));
        // The path is that of the object just made, so loading by tag needs no asset on disk.
        ASSERT_TRUE(UAssetManager::Get().AddPrimaryAsset(WalkerId, FSoftObjectPath(Walker->GetPathName())));
    }
    void TearDown() override
    {
        // The loop goes down first, while the data asset that requests may still refer to is
        // rooted.
        Loop.Exit();
        // Walker is still null when SetUp stopped early.
        if (Walker) Walker->RemoveFromRoot();
    }
    void Frame() { Loop.Tick(1.0f / 30.0f); }

    // A request by tag at a location, recording its callbacks; each spawn takes SpawnCost of the clock.
    FCharacterSpawnRequest TagRequest(const FVector& Location = FVector(100.0, 200.0, 0.0), double SpawnCost = 0.0)
    {
        FCharacterSpawnRequest Request;
        // ExplicitCharacter stays unset, as a request may name its character in just one of the
        // two ways.
        Request.CharacterTag = Walker->CharacterTag;
        Request.CharacterSpawnTarget.TargetType = ECharacterSpawnTargetType::Location;
        Request.CharacterSpawnTarget.TargetLocation = Location;
        Record(Request, SpawnCost);
        return Request;
    }
    // A request with the class and data asset given, whose assets are resident: queued at once.
    FCharacterSpawnRequest ExplicitRequest(double SpawnCost = 0.0)
    {
        FCharacterSpawnRequest Request;
        // The class and the data asset are both in memory, so there is nothing to wait for, and
        // the request counts as queued as soon as it is made.
        Request.ExplicitCharacter = FRZ_ExplicitCharacterSpawn{ASpawnTestCharacter::StaticClass(), Walker};
        Request.CharacterSpawnTarget.TargetType = ECharacterSpawnTargetType::Location;
        Record(Request, SpawnCost);
        return Request;
    }
    void Record(FCharacterSpawnRequest& Request, double SpawnCost)
    {
        // SpawnCost is captured by value because the callback runs long after this function has
        // returned, often on a later frame.
        Request.OnSpawned = FOnCharacterSpawned::CreateLambda([this, SpawnCost](FGameplayTag, ACharacter* Character, int32 Id) {
            // Moving the clock inside the callback makes the spawn look slow to the subsystem,
            // which reads the same clock to decide whether another spawn fits in the tick.
            ClockSeconds += SpawnCost;
            Spawned.push_back(Id);
            Characters.push_back(Character);
        });
        Request.OnSpawnFailed = FOnCharacterSpawnFailed::CreateLambda([this](int32 Id) { Failed.push_back(Id); });
    }
    float CapsuleHalfHeight() const
    {
        // Read from the class default object, so the expected height is known without spawning a
        // character. Spawned characters should stand this far above their target, since an actor's
        // location is the middle of its capsule.
        return GetDefault<ASpawnTestCharacter>()->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight();
    }
};
}

TEST_F(FSpawningFixture, ARequestNeedsExactlyOneOfTagAndExplicitCharacter)
{
    // Starts as a valid explicit request and gains a tag. The other case starts as a valid tag
    // request and loses its tag, so the count of named characters, two or none, is all that is
    // wrong with either.
    FCharacterSpawnRequest Both = ExplicitRequest();
    Both.CharacterTag = Walker->CharacterTag;
    FCharacterSpawnRequest Neither = TagRequest();
    Neither.CharacterTag = FGameplayTag();
    for (const FCharacterSpawnRequest* Request : {&Both, &Neither})
    {
        EXPECT_EQ(Spawning->RequestCharacterSpawn(*Request).Id, -1);
    }
    EXPECT_EQ(Spawning->GetNumPending(), 0);
    EXPECT_TRUE(Failed.empty()) << "a malformed request never became pending";

    // Ids start at 1 and are never reused, not even after a cancel.
    const int32 First = Spawning->RequestCharacterSpawn(TagRequest()).Id;
    // The first accepted request gets 1 although two were refused before it, so a malformed
    // request uses up no id.
    EXPECT_EQ(First, 1);
    EXPECT_TRUE(Spawning->CancelCharacterSpawnRequest(First));
    EXPECT_EQ(Spawning->RequestCharacterSpawn(TagRequest()).Id, 2);
}

TEST_F(FSpawningFixture, RejectedCharactersFailAndGiveTheInvalidHandle)
{
    struct FCase
    {
        const char* Name;
        FCharacterSpawnRequest Request;
    };
    FCharacterSpawnRequest NotACharacter = ExplicitRequest();
    // The wrapper accepts the class at compile time although a blocker is no character, which
    // leaves the refusal to the subsystem at run time.
    NotACharacter.ExplicitCharacter->ActorClass = TSubclassOf<ACharacter>(ASpawnTestBlocker::StaticClass());
    FCharacterSpawnRequest NoDataAsset = ExplicitRequest();
    NoDataAsset.ExplicitCharacter->CharacterData = nullptr;
    FCharacterSpawnRequest TagWithoutAssetId = TagRequest();
    // This is just the root of the walker's tag. With no second part, it cannot be split into an
    // asset type and a name.
    TagWithoutAssetId.CharacterTag = CharacterTestTag("SpawnTest");
    const FCase Cases[] = {{"explicit class that is no character", NotACharacter},
                           {"explicit character without data asset", NoDataAsset},
                           {"tag naming no primary asset", TagWithoutAssetId}};
    for (const FCase& Case : Cases)
    {
        // The vector belongs to the fixture, so failures of the previous case would otherwise be
        // counted again.
        Failed.clear();
        const int32 Id = Spawning->RequestCharacterSpawn(Case.Request).Id;
        EXPECT_EQ(Id, -1) << Case.Name;
        ASSERT_EQ(Failed.size(), 1u) << Case.Name;
        // Unlike a malformed request, these got an id and fired the failure callback before the
        // call returned. The caller still receives -1, so the id reaches it through the callback
        // alone.
        EXPECT_GT(Failed[0], 0) << Case.Name << ": the request was briefly pending under its own id";
        EXPECT_EQ(Spawning->GetNumPending(), 0) << Case.Name;
    }
}

TEST_F(FSpawningFixture, ATagRequestLoadsItsDataAssetThenSpawnsLiftedByTheCapsule)
{
    std::vector<int32> Broadcast;
    Spawning->OnCharacterSpawnedNative.AddLambda([&](FGameplayTag Tag, ACharacter* Character, int32 Id) {
        EXPECT_EQ(Tag, Walker->CharacterTag);
        Broadcast.push_back(Id);
    });
    const FVector Target(100.0, 200.0, 30.0);
    const int32 Id = Spawning->RequestCharacterSpawn(TagRequest(Target)).Id;
    ASSERT_GT(Id, 0);
    EXPECT_TRUE(Spawning->IsPending(Id));
    EXPECT_TRUE(Spawned.empty()) << "the data asset loads on a later frame";

    // Stops at the first spawn and allows up to three frames, so the test does not fix how many
    // ticks the load takes.
    for (int32 Frame = 0; Frame < 3 && Spawned.empty(); ++Frame) this->Frame();
    ASSERT_EQ(Spawned, std::vector<int32>{Id});
    // The request's own callback and the subsystem-wide event must each report the same id once.
    EXPECT_EQ(Broadcast, std::vector<int32>{Id});
    EXPECT_FALSE(Spawning->IsPending(Id));
    ASSERT_TRUE(IsValid(Characters[0]));
    EXPECT_TRUE(Characters[0]->IsA<ASpawnTestCharacter>());
    EXPECT_TRUE(Characters[0]->HasActorBegunPlay());
    const FVector Location = Characters[0]->GetActorLocation();
    EXPECT_NEAR(Location.X, Target.X, 1e-3);
    EXPECT_NEAR(Location.Y, Target.Y, 1e-3);
    // For a target at height 30 the character's centre is expected at 30 plus the capsule's half
    // height, which puts its feet on the target.
    EXPECT_NEAR(Location.Z, Target.Z + CapsuleHalfHeight(), 1e-3);
    EXPECT_TRUE(Failed.empty());
}

TEST_F(FSpawningFixture, TenOneMillisecondSpawnsRunTwoOrThreeATickAndAFlushRunsTheRest)
{
    for (int32 Index = 0; Index < 10; ++Index)
    {
        // Explicit requests are used so that all ten are queued before the first tick and loading
        // plays no part in the count.
        ASSERT_GT(Spawning->RequestCharacterSpawn(ExplicitRequest(0.001)).Id, 0);
    }
    EXPECT_EQ(Spawning->GetNumQueued(), 10);
    EXPECT_TRUE(Spawned.empty()) << "nothing spawns before the tick";

    Frame();
    const size_t FirstTick = Spawned.size();
    // Each spawn moves the clock from 100.000 by one millisecond, so stopping after two or three
    // means the tick gave up 2 or 3 ms in. The second tick must show the same, which proves the
    // allowance starts afresh each time.
    EXPECT_GE(FirstTick, 2u);
    EXPECT_LE(FirstTick, 3u);
    Frame();
    const size_t SecondTick = Spawned.size() - FirstTick;
    EXPECT_GE(SecondTick, 2u);
    EXPECT_LE(SecondTick, 3u);

    // Two ticks leave four to six requests, and the flush runs them all in one call although their
    // cost is well past what a tick allows.
    URZ_CharacterSpawningSubsystem::FlushCharacterSpawning(World);
    EXPECT_EQ(Spawned.size(), 10u);
    EXPECT_EQ(Spawning->GetNumPending(), 0);
    for (size_t Index = 1; Index < Spawned.size(); ++Index) EXPECT_LT(Spawned[Index - 1], Spawned[Index]) << "first in, first out";
}

TEST_F(FSpawningFixture, ASlowSpawnStillLetsOneThroughEachTick)
{
    // At 10 ms, one spawn costs more than a whole tick's allowance. A limit checked before the
    // first spawn, or against its expected cost, could leave such a queue stuck for good.
    for (int32 Index = 0; Index < 3; ++Index) Spawning->RequestCharacterSpawn(ExplicitRequest(0.010));
    Frame();
    EXPECT_EQ(Spawned.size(), 1u);
    Frame();
    EXPECT_EQ(Spawned.size(), 2u);
}

TEST_F(FSpawningFixture, AFlushLoadsWhatIsStillLoadingAndSpawnsIt)
{
    const int32 ByTag = Spawning->RequestCharacterSpawn(TagRequest()).Id;
    const int32 Explicit = Spawning->RequestCharacterSpawn(ExplicitRequest()).Id;
    URZ_CharacterSpawningSubsystem::FlushCharacterSpawning(World);
    // The tag request has the lower id, 1 against 2, but comes out last. Order follows when a
    // request became ready to spawn, not when it was made.
    EXPECT_EQ(Spawned, (std::vector<int32>{Explicit, ByTag})) << "queued first, loaded by the flush after";
    EXPECT_EQ(Spawning->GetNumPending(), 0);
    // Gives the loads that were started before the flush a frame in which to report back.
    Frame();
    EXPECT_EQ(Spawned.size(), 2u) << "the abandoned loads complete nothing twice";
}

TEST_F(FSpawningFixture, CancellingTwiceFailsTheRequestOnce)
{
    // One request is cancelled while its asset loads and the other while it waits in the queue, as
    // the two sit in different stages and both must be cleared.
    const int32 Id = Spawning->RequestCharacterSpawn(TagRequest()).Id;
    const int32 Queued = Spawning->RequestCharacterSpawn(ExplicitRequest()).Id;
    EXPECT_TRUE(Spawning->CancelCharacterSpawnRequest(Id));
    EXPECT_FALSE(Spawning->CancelCharacterSpawnRequest(Id));
    EXPECT_TRUE(URZ_CharacterSpawningSubsystem_CancelCharacterSpawnRequest(Queued, World));
    EXPECT_FALSE(URZ_CharacterSpawningSubsystem_CancelCharacterSpawnRequest(Queued, World));
    EXPECT_FALSE(URZ_CharacterSpawningSubsystem_CancelCharacterSpawnRequest(Id, nullptr)) << "no world, no subsystem";
    EXPECT_FALSE(Spawning->CancelCharacterSpawnRequest(-1));
    // Five further cancels, by repeated id, missing world or the invalid -1, add nothing: each
    // request appears once, in the order of cancelling.
    EXPECT_EQ(Failed, (std::vector<int32>{Id, Queued}));
    EXPECT_EQ(Spawning->GetNumQueued(), 0);

    for (int32 Frame = 0; Frame < 3; ++Frame) this->Frame();
    EXPECT_TRUE(Spawned.empty()) << "neither the late data-asset load nor the queue spawns a cancelled request";
    EXPECT_EQ(Failed.size(), 2u);
}

TEST_F(FSpawningFixture, ATargetDestroyedWhileLoadingFailsTheSpawn)
{
    ASpawnTestBlocker* Target = World->SpawnActor<ASpawnTestBlocker>();
    ASSERT_NE(Target, nullptr);
    // A tag request is needed here, because its load leaves a gap between the request and the
    // spawn in which the target can disappear.
    FCharacterSpawnRequest Request = TagRequest();
    Request.CharacterSpawnTarget.TargetType = ECharacterSpawnTargetType::Actor;
    Request.CharacterSpawnTarget.TargetActor = Target;
    const int32 Id = Spawning->RequestCharacterSpawn(Request).Id;
    ASSERT_GT(Id, 0);
    // Destroyed before the first frame, so the request was accepted with a valid target and finds
    // it gone when it comes to spawn.
    Target->Destroy();

    for (int32 Frame = 0; Frame < 3; ++Frame) this->Frame();
    EXPECT_EQ(Failed, std::vector<int32>{Id});
    EXPECT_TRUE(Spawned.empty());
    EXPECT_FALSE(Spawning->IsPending(Id)) << "not retried";
}

TEST_F(FSpawningFixture, TheTargetGivesPlaceAndRotationOnlyWhenAskedTo)
{
    ASpawnTestBlocker* Target = World->SpawnActor<ASpawnTestBlocker>(ASpawnTestBlocker::StaticClass(), FVector(300.0, 0.0, 50.0),
                                                                     FRotator(0.0, 90.0, 0.0));
    ASSERT_NE(Target, nullptr);
    struct FCase
    {
        ECharacterSpawnTargetType Type;
        bool bUseRotation;
        FVector Location;
        double Yaw;
    };
    // The yaws differ by source, 90 for the actor and its box and 45 for the location, while 0
    // means that no rotation was taken over.
    const FCase Cases[] = {
        {ECharacterSpawnTargetType::Actor, true, FVector(300.0, 0.0, 50.0), 90.0},
        {ECharacterSpawnTargetType::Actor, false, FVector(300.0, 0.0, 50.0), 0.0},
        {ECharacterSpawnTargetType::Component, true, FVector(300.0, 0.0, 50.0), 90.0},
        {ECharacterSpawnTargetType::Location, true, FVector(-40.0, 10.0, 5.0), 45.0},
        {ECharacterSpawnTargetType::Location, false, FVector(-40.0, 10.0, 5.0), 0.0},
    };
    for (const FCase& Case : Cases)
    {
        // Characters from earlier cases stay in the world. Clearing the vector makes index 0 the
        // one spawned by this case.
        Characters.clear();
        FCharacterSpawnRequest Request = ExplicitRequest();
        Request.CharacterSpawnTarget.TargetType = Case.Type;
        // All target fields are filled in every case, so reading the wrong one for the given type
        // shows up as a wrong place or yaw.
        Request.CharacterSpawnTarget.TargetActor = Target;
        Request.CharacterSpawnTarget.TargetComponent = Target->Box.Get();
        Request.CharacterSpawnTarget.TargetLocation = FVector(-40.0, 10.0, 5.0);
        Request.CharacterSpawnTarget.TargetRotation = FRotator(0.0, 45.0, 0.0);
        Request.UseRotationForSpawning = Case.bUseRotation;
        Request.SpawnSameFrame = true;
        Spawning->RequestCharacterSpawn(Request);
        ASSERT_EQ(Characters.size(), 1u) << "resident assets spawn within the call";
        const FVector Location = Characters[0]->GetActorLocation();
        // The first three cases spawn inside the target's blocking box and on top of each other,
        // and still have to land exactly on X 300. A spawn at a plain target is therefore neither
        // refused nor pushed aside by what stands there.
        EXPECT_NEAR(Location.X, Case.Location.X, 1e-3);
        EXPECT_NEAR(Location.Z, Case.Location.Z + CapsuleHalfHeight(), 1e-3);
        EXPECT_NEAR(Characters[0]->GetActorRotation().Yaw, Case.Yaw, 1e-3);
    }
}

TEST_F(FSpawningFixture, DeferredSpawningLeavesTheCharacterToTheCallback)
{
    FCharacterSpawnRequest Request = ExplicitRequest();
    Request.DeferredSpawning = true;
    // Starts as true, so the later check for false also proves that the callback ran and wrote it.
    bool bBegunPlayInCallback = true;
    Request.OnSpawned = FOnCharacterSpawned::CreateLambda([&](FGameplayTag, ACharacter* Character, int32) {
        bBegunPlayInCallback = Character->HasActorBegunPlay();
        Characters.push_back(Character);
    });
    Spawning->RequestCharacterSpawn(Request);
    Frame();
    ASSERT_EQ(Characters.size(), 1u);
    EXPECT_FALSE(bBegunPlayInCallback);
    EXPECT_FALSE(Characters[0]->HasActorBegunPlay()) << "nobody finished it";
    // Completing the spawn is what starts play. With DeferredSpawning this duty passes to whoever
    // receives the character.
    Characters[0]->FinishSpawning(Characters[0]->GetActorTransform());
    EXPECT_TRUE(Characters[0]->HasActorBegunPlay());
}

TEST_F(FSpawningFixture, ACharacterTheValidationRejectsIsDestroyedAndTheRequestFails)
{
    FCharacterSpawnRequest Request = ExplicitRequest();
    ACharacter* Rejected = nullptr;
    // The validator sees the finished character before anyone is told of it. Returning false must
    // silence both OnSpawned and the subsystem-wide event, leaving just the failure callback.
    Request.ValidateSpawnedCharacter = FValidateSpawnedCharacter::CreateLambda([&](ACharacter* Character) {
        Rejected = Character;
        return false;
    });
    bool bBroadcast = false;
    Spawning->OnCharacterSpawnedNative.AddLambda([&](FGameplayTag, ACharacter*, int32) { bBroadcast = true; });
    const int32 Id = Spawning->RequestCharacterSpawn(Request).Id;
    Frame();
    ASSERT_NE(Rejected, nullptr);
    EXPECT_TRUE(Rejected->IsActorBeingDestroyed() || !IsValid(Rejected));
    EXPECT_EQ(Failed, std::vector<int32>{Id});
    EXPECT_TRUE(Spawned.empty());
    EXPECT_FALSE(bBroadcast);
}

TEST_F(FSpawningFixture, ASmartObjectGivesItsFirstFreeEntranceElseTheTargetHolds)
{
    USmartObjectDefinition* Definition = NewObject<USmartObjectDefinition>(Loop.GetGameInstance());
    // Slots are tried in this order. The first lies on the bench itself, where the blocker goes,
    // and the second 500 units away, turned by 180 degrees so that the yaw tells which slot was
    // used.
    Definition->Slots.Add(FSmartObjectSlotDefinition{FVector(0.0, 0.0, 0.0), FRotator::ZeroRotator});
    Definition->Slots.Add(FSmartObjectSlotDefinition{FVector(0.0, 500.0, 0.0), FRotator(0.0, 180.0, 0.0)});
    ASpawnTestBench* Bench = World->SpawnActor<ASpawnTestBench>(ASpawnTestBench::StaticClass(), FVector(1000.0, 0.0, 0.0), FRotator::ZeroRotator);
    ASSERT_NE(Bench, nullptr);
    Bench->SmartObject->SetDefinition(Definition);
    // The first entrance is taken.
    World->SpawnActor<ASpawnTestBlocker>(ASpawnTestBlocker::StaticClass(), FVector(1000.0, 0.0, 0.0), FRotator::ZeroRotator);

    // A character at an entrance stands 1.9 units higher than one at a plain target, which gets
    // the half height alone. The two height checks in this test therefore also tell which path
    // placed the character.
    const double Lift = CapsuleHalfHeight() + 1.9;
    FCharacterSpawnRequest Request = ExplicitRequest();
    // The request carries both a target and a smart object. The target lies far off at X -500, so
    // falling back to it cannot be mistaken for an entrance at X 1000.
    Request.CharacterSpawnTarget.TargetLocation = FVector(-500.0, 0.0, 0.0);
    Request.PreferredSpawnSmartObject = Bench->SmartObject.Get();
    Request.SpawnSameFrame = true;
    Spawning->RequestCharacterSpawn(Request);
    ASSERT_EQ(Characters.size(), 1u);
    EXPECT_NEAR(Characters[0]->GetActorLocation().X, 1000.0, 1e-3);
    EXPECT_NEAR(Characters[0]->GetActorLocation().Y, 500.0, 1e-3);
    EXPECT_NEAR(Characters[0]->GetActorLocation().Z, Lift, 1e-3);
    EXPECT_NEAR(Characters[0]->GetActorRotation().Yaw, 180.0, 1e-3) << "the entrance's rotation";

    // Every entrance blocked (the second by the character that now stands there and a box).
    World->SpawnActor<ASpawnTestBlocker>(ASpawnTestBlocker::StaticClass(), FVector(1000.0, 500.0, 0.0), FRotator::ZeroRotator);
    // Asks the search directly before requesting again, so the second spawn at the target is known
    // to come from a lack of free entrances.
    EXPECT_FALSE(Spawning->FindFreeSmartObjectSlotTransform(Bench->SmartObject.Get(), GetDefault<ASpawnTestCharacter>()).IsSet());
    Spawning->RequestCharacterSpawn(Request);
    ASSERT_EQ(Characters.size(), 2u);
    EXPECT_NEAR(Characters[1]->GetActorLocation().X, -500.0, 1e-3);
    EXPECT_NEAR(Characters[1]->GetActorLocation().Z, CapsuleHalfHeight(), 1e-3);
}

TEST_F(FSpawningFixture, RequestsStillPendingWhenTheWorldGoesFail)
{
    const int32 ByTag = Spawning->RequestCharacterSpawn(TagRequest()).Id;
    const int32 Queued = Spawning->RequestCharacterSpawn(ExplicitRequest()).Id;
    World->CleanupWorld();
    // Failures are reported in the order the requests were made, although the first was still
    // loading and the second already queued. A flush would have taken them the other way round.
    EXPECT_EQ(Failed, (std::vector<int32>{ByTag, Queued}));
    EXPECT_TRUE(Spawned.empty());
}

TEST_F(FSpawningFixture, TheLooksAssetsAreLoadedBeforeTheSpawn)
{
    // A look whose one asset is the walker's data asset path in another object: it must resolve
    // before the character spawns.
    UCharacterPrimaryDataAsset* LookAsset = NewObject<UCharacterPrimaryDataAsset>(Loop.GetGameInstance(), FName(TEXT("DA_SpawnTestLook")));
    const FSoftObjectPath LookPath(LookAsset->GetPathName());
    int32 Gathered = 0;
    // The gatherer is shared by the whole class and replaced through the reference this call
    // returns. The lambda captures locals of this test by reference.
    URZ_CharacterSpawningSubsystem::CustomizationAssetGatherer() = [&](const FRZ_CharacterCustomizationDescriptor&, TArray<FSoftObjectPath>& Paths) {
        ++Gathered;
        Paths.Add(LookPath);
    };
    FCharacterSpawnRequest Request = ExplicitRequest();
    // An empty descriptor is enough, since the optional has to be set for there to be a look to
    // gather for.
    Request.CharacterCustomization = FRZ_CharacterCustomizationDescriptor();
    const int32 Id = Spawning->RequestCharacterSpawn(Request).Id;
    // Cleared right after the request, so no later request can call a lambda whose captured locals
    // are gone. This works because gathering has already happened within the request, as the count
    // of 1 confirms.
    URZ_CharacterSpawningSubsystem::CustomizationAssetGatherer() = nullptr;
    EXPECT_EQ(Gathered, 1);
    // Looked up before the frame, while the request still waits. Once it has spawned there is no
    // pending entry to inspect.
    const FPendingCharacterSpawnHandle* Pending = Spawning->FindPending(Id);
    ASSERT_NE(Pending, nullptr);
    EXPECT_TRUE(Pending->LoadedCharacterAssets.Contains(LookAsset)) << "a resident asset is kept without a load";
    Frame();
    EXPECT_EQ(Spawned, std::vector<int32>{Id});
}

// ---- The character registry.

TEST_F(FSpawningFixture, CharactersRegisterAtBeginPlayAndLeaveAtEndPlay)
{
    URZ_CharacterSubsystem* Registry = World->GetSubsystem<URZ_CharacterSubsystem>();
    ASSERT_NE(Registry, nullptr);
    USpawnTestRegistryListener* Listener = NewObject<USpawnTestRegistryListener>(World);
    Listener->Registry = Registry;
    Registry->OnCharacterSpawned.AddDynamic(Listener, &USpawnTestRegistryListener::OnSpawn);
    Registry->OnCharacterDespawned.AddDynamic(Listener, &USpawnTestRegistryListener::OnDespawn);

    // Spawned straight from the world, without a spawn request, which shows that registration
    // hangs on the character beginning play and not on the spawning subsystem.
    ACharacterTestGnome* Gnome = World->SpawnActor<ACharacterTestGnome>();
    ASSERT_NE(Gnome, nullptr);
    EXPECT_EQ(Listener->SpawnEvents, std::vector<ACharacter*>{Gnome});
    EXPECT_EQ(Registry->GetCharactersOfClass(ACharacterTestGnome::StaticClass()), TArray<ACharacter*>{Gnome});

    Gnome->Destroy();
    EXPECT_EQ(Listener->DespawnEvents, std::vector<ACharacter*>{Gnome});
    EXPECT_EQ(Listener->RegisteredAtDespawn, std::vector<bool>{true}) << "the despawn event comes before the removal";
    EXPECT_TRUE(Registry->GetCharactersOfClass(ACharacterTestGnome::StaticClass()).IsEmpty());
}

TEST_F(FSpawningFixture, DespawningAnUnknownCharacterLogsAndChangesNothing)
{
    URZ_CharacterSubsystem* Registry = World->GetSubsystem<URZ_CharacterSubsystem>();
    ASSERT_NE(Registry, nullptr);
    USpawnTestRegistryListener* Listener = NewObject<USpawnTestRegistryListener>(World);
    Registry->OnCharacterDespawned.AddDynamic(Listener, &USpawnTestRegistryListener::OnDespawn);
    // Made as a bare object in the level, not through SpawnActor, so it does not begin play and
    // the registry has not heard of it.
    ASpawnTestCharacter* Stranger = NewObject<ASpawnTestCharacter>(World->PersistentLevel.Get(), FName(TEXT("Stranger")));
    // The capture has to exist before the broadcast, or the message would be missed.
    FLogCapture Capture;
    Registry->BroadcastCharacterDespawn(Stranger);
    EXPECT_TRUE(Capture.Contains(TEXT("URZ_CharacterSubsystem::BroadcastCharacterDespawn When despawning character Stranger, no matching Set was found")));
    // Listeners are told even though no matching set was found, so the event alone does not prove
    // that the character had been registered. A null character raises no event, and the count
    // stays at 1.
    EXPECT_EQ(Listener->DespawnEvents.size(), 1u);
    Registry->BroadcastCharacterDespawn(nullptr);
    EXPECT_EQ(Listener->DespawnEvents.size(), 1u);
}

TEST_F(FSpawningFixture, TheRegistrySetsTheVoxelCollisionInvokerOnTheAuthority)
{
    const UTarnwickNavigationDeveloperSettings* Settings = UTarnwickNavigationDeveloperSettings::Get();
    ASSERT_NE(Settings, nullptr);
    const float Default = GetDefault<ASpawnTestInvokerCharacter>()->Invoker->Radius;
    // If the class already had the radius from the settings, the final check would pass without
    // the registry doing anything.
    ASSERT_NE(Default, Settings->VoxelLandscapeCollisionInvokerRadius) << "the test needs a radius to change";
    ASpawnTestInvokerCharacter* Character = World->SpawnActor<ASpawnTestInvokerCharacter>();
    ASSERT_NE(Character, nullptr);
    ASSERT_TRUE(Character->HasAuthority());
    EXPECT_EQ(Character->Invoker->Radius, Settings->VoxelLandscapeCollisionInvokerRadius);
}

// A script hands a spawn request a callback bound to a function of the callback's parameters; the
// character spawns and the callback hears its tag, the character and the request's id.
TEST_F(FSpawningFixture, AScriptsSpawnRequestCallsItsCallbackWithTheCharacter)
{
    USpawnTestScriptHooks* Hooks = NewObject<USpawnTestScriptHooks>(GetTransientPackage());
    // The static pointers do not hold the object for the garbage collector, and the request
    // outlives the function that made it, so the listener is rooted until the test is done with
    // it.
    Hooks->AddToRoot();
    USpawnTestScriptHooks::Tag = Walker->CharacterTag;
    USpawnTestScriptHooks::Context = World;
    USpawnTestScriptHooks::Listener = Hooks;
    int32 Id = -1;
    {
        // The host lives just for this block, so the script is gone before the frames run. The
        // callback has to work without it, which it can because it is bound to the Hooks object
        // and a function name.
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Spawn"), TEXT("Spawn.as"), R"(
            int Request()
            {
                FK2_OnCharacterSpawnedSignature OnSpawned;
                OnSpawned.BindUFunction(SpawnTestScriptHooks::GetListener(), FName("OnRequestSpawned"));
                // A struct member is read and written whole: the target is filled, then set.
                FCharacterSpawnTarget Target;
                Target.TargetType = ECharacterSpawnTargetType::Location;
                FCharacterSpawnRequest R;
                R.CharacterTag = SpawnTestScriptHooks::GetTag();
                R.CharacterSpawnTarget = Target;
                return RZ_CharacterSpawningSubsystem::K2_RequestCharacterSpawn(OnSpawned, R, SpawnTestScriptHooks::GetContext()).Id;
            }
        )"));
        // The result is an optional, so a script that failed to run is told apart from one that
        // ran and returned the invalid id -1.
        const TOptional<int32> Requested = RunScriptIntFunction(Host, TEXT("Spawn"), "int Request()");
        ASSERT_TRUE(Requested.IsSet());
        Id = Requested.GetValue();
    }
    EXPECT_GT(Id, 0);
    // The script asks by tag, so the data asset has to load first. Five frames are the limit, and
    // the loop ends as soon as the callback has been heard.
    for (int32 Frame = 0; Frame < 5 && Hooks->SpawnedIds.empty(); ++Frame) this->Frame();
    EXPECT_EQ(Hooks->SpawnedIds, std::vector<int32>({Id}));
    ASSERT_EQ(Hooks->Characters.size(), 1u);
    EXPECT_TRUE(IsValid(Hooks->Characters[0]));
    EXPECT_EQ(Hooks->SpawnedTags, std::vector<FGameplayTag>({Walker->CharacterTag}));
    // Cleared before the root is dropped, so no static is left pointing at an object that may then
    // be collected.
    USpawnTestScriptHooks::Listener = nullptr;
    USpawnTestScriptHooks::Context = nullptr;
    Hooks->RemoveFromRoot();
}
