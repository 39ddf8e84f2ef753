// Search areas: handles, hint pins, who resolves an area, an area resolved while it is placed, and
// cancelling.

#include "AIController.h"
#include "Engine/AssetManager.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerController.h"
#include "GameplayTagsManager.h"
#include "Logging/LogCapture.h"
#include "Map/Markers/RZ_GameMarkerPayloads.h"
#include "Markers/RZ_MarkerArchetype.h"
#include "RZ_MapManager.h"
#include "RZ_WorldSeedSubsystemActor.h"
#include "Search/RZ_SearchAreaSubsystem.h"
#include "StructUtils/InstancedStruct.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

// Hears the search area subsystem's events through script bindings.
class URZTestSearchAreaListener : public UObject
{
    DECLARE_CLASS(URZTestSearchAreaListener, UObject)

public:
    // Keeps the bare id next to the actor, so a test can compare it with the handle it was given.
    void OnResolved(FRZ_SearchAreaHandle Handle, AActor* ResolvedBy) { Resolved.Add({Handle.Id, ResolvedBy}); }
    void OnCanceled(FRZ_SearchAreaHandle Handle) { Canceled.Add(Handle.Id); }
    void Listen(URZ_SearchAreaSubsystem* Subsystem)
    {
        // Dynamic delegates bind by function name, so both handlers must also be registered with
        // the class, as is done below. Renaming one means changing it in both places.
        Subsystem->OnSearchAreaResolved.AddDynamic(this, &ThisClass::OnResolved);
        Subsystem->OnSearchAreaCanceled.AddDynamic(this, &ThisClass::OnCanceled);
    }
    TArray<TPair<int32, AActor*>> Resolved;
    TArray<int32> Canceled;
};
IMPLEMENT_CLASS(URZTestSearchAreaListener)
    .Function("OnResolved", &ThisClass::OnResolved, FUNC_None, {"Handle", "ResolvedBy"})
    .Function("OnCanceled", &ThisClass::OnCanceled, FUNC_None, {"Handle"});

namespace
{
// Adds the tag before asking for it, so any caller may be the first. It is called many times in a
// test and has to give the same tag each time.
FGameplayTag PinTag()
{
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("UI.Map.Pin.SearchAreaTest")));
    return FGameplayTag::RequestGameplayTag(FName(TEXT("UI.Map.Pin.SearchAreaTest")));
}

// Takes a world through the steps up to begin play. The net mode is set before InitWorld so that
// the subsystems see it when they are made; the client test at the end depends on this.
UWorld* MakePlayingWorld(const TCHAR* Name, ENetMode NetMode = NM_Standalone)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(Name));
    World->SetNetMode(NetMode);
    World->InitWorld();
    World->InitializeActorsForPlay(FURL(Name));
    World->BeginPlay();
    return World;
}
}

// A playing world whose game state carries a map manager that knows the hint pin's archetype.
class FSearchAreaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
        // The seed is static and shared by all worlds, and one test changes it, so the old value
        // is kept for TearDown.
        SavedSeed = ARZ_WorldSeedSubsystemActor::CurrentWorldSeed;
        // Made once per process, known to every asset manager a test installs.
        URZ_MarkerArchetype* Archetype = FindObject<URZ_MarkerArchetype>(nullptr, TEXT("/Game/SearchAreaTests/SearchPin.SearchPin"));
        // Null only for the first test of a process. The archetype is rooted below, so it survives
        // the collection in each TearDown and the next SetUp finds it by its path.
        if (!Archetype)
        {
            UPackage* Package = CreatePackage(TEXT("/Game/SearchAreaTests/SearchPin"));
            Package->SetFlags(RF_WasLoaded);
            Archetype = NewObject<URZ_MarkerArchetype>(Package, FName(TEXT("SearchPin")), RF_Public | RF_WasLoaded);
            Archetype->CategoryTag = PinTag();
            Archetype->DisplayName = FText::FromString(TEXT("Search"));
            Archetype->AddToRoot();
        }
        // Done for every test, as each one installs a new asset manager that does not know the
        // archetype yet.
        UAssetManager::Get().AddPrimaryAsset(Archetype->GetPrimaryAssetId(), FSoftObjectPath(Archetype));
        World = MakePlayingWorld(TEXT("SearchAreaTestMap"));
        AGameStateBase* GameState = World->SpawnActor<AGameStateBase>(AGameStateBase::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        MapManager = NewObject<URZ_MapManager>(GameState, FName(TEXT("MapManager")));
        GameState->AddOwnedComponent(MapManager);
        MapManager->RegisterComponent();
        // The map manager is already owned and registered when the game state is given to the
        // world, so whoever looks for it there finds it ready for use.
        World->SetGameState(GameState);
        Subsystem = URZ_SearchAreaSubsystem::Get(World);
        ASSERT_NE(Subsystem, nullptr);
        Listener = NewObject<URZTestSearchAreaListener>();
        // Dynamic delegates hold their objects weakly, so binding the listener does not keep it
        // alive. The root does, until TearDown lets it go.
        Listener->AddToRoot();
        Listener->Listen(Subsystem);
    }
    void TearDown() override
    {
        ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = SavedSeed;
        // May be null if SetUp stopped at a failed ASSERT. It is unrooted before CollectGarbage,
        // so that the listener goes with its test.
        if (Listener) Listener->RemoveFromRoot();
        // OtherWorld is null unless a test made a second world. A test only has to store it there
        // to have it destroyed.
        for (UWorld* Each : {World, OtherWorld})
        {
            if (Each && IsValid(Each)) Each->DestroyWorld(false);
        }
        CollectGarbage();
    }

    FRZ_SearchAreaRequest Request(const FVector& Location, float TriggerRadius = 1000.0f, float HintRadius = 5000.0f) const
    {
        FRZ_SearchAreaRequest Made;
        Made.PreciseLocation = Location;
        Made.TriggerRadius = TriggerRadius;
        Made.HintRadius = HintRadius;
        Made.HintPinRequest.MarkerArchetypeTag = PinTag();
        return Made;
    }
    ACharacter* SpawnCharacter(const FVector& Location) const
    {
        return World->SpawnActor<ACharacter>(ACharacter::StaticClass(), Location, FRotator::ZeroRotator);
    }
    // Gives a character that counts as player controlled, which is what an area asks for. The
    // check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    ACharacter* SpawnPlayerCharacter(const FVector& Location) const
    {
        APlayerController* Controller = World->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        ACharacter* Character = SpawnCharacter(Location);
        Controller->Possess(Character);
        EXPECT_TRUE(Character->IsPlayerControlled());
        return Character;
    }
    // Null both for a handle the subsystem does not hold and for one whose actor is gone, since
    // the map keeps weak pointers.
    ARZ_SearchAreaActor* AreaActor(FRZ_SearchAreaHandle Handle) const
    {
        const TWeakObjectPtr<ARZ_SearchAreaActor>* Found = Subsystem->ActiveAreas.Find(Handle);
        return Found ? Found->Get() : nullptr;
    }
    // The map's marker of the hint pin, by its archetype.
    TArray<FRZ_MapMarker> Pins() const
    {
        return MapManager->GetMarkers().FilterByPredicate([](const FRZ_MapMarker& Marker) { return Marker.CategoryTag == PinTag(); });
    }

    UWorld* World = nullptr;
    UWorld* OtherWorld = nullptr;
    URZ_MapManager* MapManager = nullptr;
    URZ_SearchAreaSubsystem* Subsystem = nullptr;
    URZTestSearchAreaListener* Listener = nullptr;
    int32 SavedSeed = 0;
};

TEST_F(FSearchAreaTest, EachRequestTakesTheNextIdInEveryWorld)
{
    OtherWorld = MakePlayingWorld(TEXT("SearchAreaOtherMap"));
    URZ_SearchAreaSubsystem* Other = URZ_SearchAreaSubsystem::Get(OtherWorld);
    ASSERT_NE(Other, nullptr);
    const int32 First = Subsystem->RequestSearchArea(Request(FVector(0.0, 0.0, 0.0))).Id;
    // Asked of the other world between two requests to the first. With a counter for each world
    // the third id would be First + 1; the shared one makes it First + 2.
    const int32 Second = Other->RequestSearchArea(Request(FVector(0.0, 0.0, 0.0))).Id;
    const int32 Third = Subsystem->RequestSearchArea(Request(FVector(90000.0, 0.0, 0.0))).Id;
    // The next test starts this one in a new process and searches its output for this line, so the
    // wording and the line end must match there.
    std::printf("Search area ids: %d %d %d\n", First, Second, Third);
    std::fflush(stdout);
    // Not exactly 1, because other tests in the same process may have taken ids before.
    EXPECT_GE(First, 1);
    EXPECT_EQ(Second, First + 1);
    EXPECT_EQ(Third, First + 2);
    EXPECT_EQ(Subsystem->GetActiveSearchAreaCount(), 2);
    EXPECT_EQ(Other->GetActiveSearchAreaCount(), 1);
    EXPECT_TRUE(Subsystem->IsSearchAreaActive(FRZ_SearchAreaHandle{First}));
    EXPECT_FALSE(Subsystem->IsSearchAreaActive(FRZ_SearchAreaHandle{Second})) << "another world's area";
    // A handle made with no id is never active.
    EXPECT_FALSE(Subsystem->IsSearchAreaActive(FRZ_SearchAreaHandle{}));
}

TEST_F(FSearchAreaTest, AFreshProcessNumbersItsFirstAreasFromOne)
{
    // The link leads to the running test program, so the child is the same build. This needs
    // Linux's /proc.
    const std::string Self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The quotes keep a path with spaces in one piece. The filter runs a single test, so nothing
    // takes an id before it, and error output is dropped to leave only what the test prints.
    const std::string Command = "'" + Self + "' --gtest_filter=FSearchAreaTest.EachRequestTakesTheNextIdInEveryWorld 2>/dev/null";
    FILE* Child = popen(Command.c_str(), "r");
    ASSERT_NE(Child, nullptr);
    std::string Output;
    char Buffer[512];
    while (std::fgets(Buffer, sizeof(Buffer), Child)) Output += Buffer;
    // The child's exit status is 0 only if its own test passed, so a failure there fails here too
    // and shows its output.
    EXPECT_EQ(pclose(Child), 0) << Output;
    // In a new process the counter has not been used, so First is 1 and the other two follow as 2
    // and 3.
    EXPECT_NE(Output.find("Search area ids: 1 2 3\n"), std::string::npos) << Output;
}

TEST_F(FSearchAreaTest, HintPinsSitAtTheGoldenPlacesOfEachLocationAndSeed)
{
    struct FCase
    {
        FVector Precise;
        float HintRadius;
        int32 Seed;
        FVector Expected;
    };
    // Worked out apart from the game's code, from the hash of the rounded location plus the seed
    // and two draws of the engine's stream (halves round up: -678.5 counts as -678).
    const FCase Cases[] = {
        {FVector(0.0, 0.0, 0.0), 5000.0f, 1, FVector(2650.9226, -1738.1876, 0.0)},
        {FVector(12345.4, -678.5, 90.49), 5000.0f, 77, FVector(16772.7755, -1500.1147, 90.49)},
        {FVector(12345.4, -678.5, 90.49), 5000.0f, 78, FVector(15916.8258, -306.8008, 90.49)},
        {FVector(-250000.5, 31000.2, -12.5), 800.0f, 32767, FVector(-249738.8980, 30696.6996, -12.5)},
        {FVector(1000.0, 2000.0, 300.0), 0.0f, 5, FVector(1000.0, 2000.0, 300.0)},
    };
    for (const FCase& Case : Cases)
    {
        // Set before the request, because the hint's place is worked out from the seed as the area
        // is made.
        ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = Case.Seed;
        // The trigger radius plays no part in the hint, so a small one will do; only the hint
        // radius changes between the cases.
        const FRZ_SearchAreaHandle Handle = Subsystem->RequestSearchArea(Request(Case.Precise, 10.0f, Case.HintRadius));
        const ARZ_SearchAreaActor* Actor = AreaActor(Handle);
        ASSERT_NE(Actor, nullptr);
        const FString Label = FString::Printf(TEXT("%s seed %d"), *Case.Precise.ToString(), Case.Seed);
        EXPECT_NEAR(Actor->GetHintLocation().X, Case.Expected.X, 0.01) << *Label;
        EXPECT_NEAR(Actor->GetHintLocation().Y, Case.Expected.Y, 0.01) << *Label;
        // Only X and Y are moved. The height must come through exactly, so there is no tolerance
        // as there is for the other two.
        EXPECT_DOUBLE_EQ(Actor->GetHintLocation().Z, Case.Expected.Z) << *Label;
        // The hint may not lie further off than its radius, or the circle on the map would not
        // hold the real place. In the first case it is about 3170 away with a radius of 5000; in
        // the last the radius is 0 and the hint is the place itself.
        EXPECT_LE(FVector::Dist2D(Actor->GetHintLocation(), Case.Precise), Case.HintRadius + 0.01) << *Label;

        // The pin is the registrar's marker, at the hint, with the circle's radius as a payload.
        FRZ_MapMarker Pin;
        // Goes through the registrar's handle and not through Pins, because the areas of earlier
        // cases are still live and have pins as well.
        ASSERT_TRUE(MapManager->FindMarker(Actor->MarkerRegistrar->GetActiveHandle(), Pin)) << *Label;
        EXPECT_TRUE(Pin.Location.Equals(Actor->GetHintLocation(), 0.01)) << *Label;
        const FRZ_MarkerFeature_Area_Payload* Area = Pin.FindPayload<FRZ_MarkerFeature_Area_Payload>();
        ASSERT_NE(Area, nullptr) << *Label;
        EXPECT_FLOAT_EQ(Area->Radius, Case.HintRadius) << *Label;
    }
    // One pin for each case, even for the second and third, which share a location and differ only
    // in seed.
    EXPECT_EQ(Pins().Num(), 5);
}

TEST_F(FSearchAreaTest, TheHintPinKeepsTheRequestsPayloadsAndAddsItsCircleAfterThem)
{
    FRZ_SearchAreaRequest Asked = Request(FVector(4000.0, 0.0, 0.0), 10.0f, 800.0f);
    // Any payload other than the circle will do here; its type is what tells it apart below.
    Asked.HintPinRequest.Payloads.Add(FInstancedStruct::Make(FRZ_MarkerFeature_Icon_Payload()));
    const FRZ_SearchAreaHandle Handle = Subsystem->RequestSearchArea(Asked);
    const ARZ_SearchAreaActor* Actor = AreaActor(Handle);
    ASSERT_NE(Actor, nullptr);
    FRZ_MapMarker Pin;
    ASSERT_TRUE(MapManager->FindMarker(Actor->MarkerRegistrar->GetActiveHandle(), Pin));
    // An ASSERT, since the lines below read indices 0 and 1. The caller's payload keeps its place
    // and the circle comes after it.
    ASSERT_EQ(Pin.Payloads.Num(), 2);
    EXPECT_EQ(Pin.Payloads[0].GetScriptStruct(), StaticStruct<FRZ_MarkerFeature_Icon_Payload>());
    ASSERT_EQ(Pin.Payloads[1].GetScriptStruct(), StaticStruct<FRZ_MarkerFeature_Area_Payload>());
    EXPECT_FLOAT_EQ(Pin.Payloads[1].Get<FRZ_MarkerFeature_Area_Payload>().Radius, 800.0f);
}

TEST_F(FSearchAreaTest, OnlyAPlayersCharacterResolvesTheAreaAndOnlyOnce)
{
    int32 Callbacks = 0;
    FRZ_SearchAreaRequest Asked = Request(FVector::ZeroVector, 500.0f);
    // Captures the counter by reference, so it shows calls made at any time up to the end of the
    // test.
    Asked.OnResolved.BindLambda([&Callbacks] { ++Callbacks; });
    const FRZ_SearchAreaHandle Handle = Subsystem->RequestSearchArea(Asked);
    ARZ_SearchAreaActor* Actor = AreaActor(Handle);
    ASSERT_NE(Actor, nullptr);
    ASSERT_EQ(Pins().Num(), 1);

    // A character nobody controls and one an AI controls walk in: nothing happens.
    SpawnCharacter(FVector(3000.0, 0.0, 0.0))->SetActorLocation(FVector(100.0, 0.0, 0.0));
    AAIController* Brain = World->SpawnActor<AAIController>(AAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ACharacter* Creature = SpawnCharacter(FVector(3000.0, 100.0, 0.0));
    // Possession by an AI controller gives the creature a controller but no player, which
    // separates being controlled from being controlled by a player.
    Brain->Possess(Creature);
    ASSERT_FALSE(Creature->IsPlayerControlled());
    // Moves from outside the radius of 500 to 100 from the centre, so the area is entered and the
    // refusal is due to who entered.
    Creature->SetActorLocation(FVector(0.0, 100.0, 0.0));
    EXPECT_TRUE(Subsystem->IsSearchAreaActive(Handle));
    EXPECT_TRUE(Listener->Resolved.IsEmpty());
    EXPECT_EQ(Callbacks, 0);

    ACharacter* Player = SpawnPlayerCharacter(FVector(3000.0, -100.0, 0.0));
    // Ends about 224 from the centre, inside the radius of 500. The move itself reports the
    // overlap, so the results are checked without a tick.
    Player->SetActorLocation(FVector(200.0, -100.0, 0.0));
    ASSERT_EQ(Listener->Resolved.Num(), 1);
    EXPECT_EQ(Listener->Resolved[0].Key, Handle.Id);
    EXPECT_EQ(Listener->Resolved[0].Value, Player);
    EXPECT_EQ(Callbacks, 1);
    // The actor is only marked as being destroyed and stays in memory until garbage is collected,
    // so the pointer can still be asked.
    EXPECT_TRUE(Actor->IsActorBeingDestroyed());
    EXPECT_FALSE(Subsystem->IsSearchAreaActive(Handle));
    EXPECT_TRUE(Pins().IsEmpty()) << "the hint pin goes with the area";

    // Out and in again, and a cancel afterwards: nothing more.
    Player->SetActorLocation(FVector(5000.0, 0.0, 0.0));
    Player->SetActorLocation(FVector::ZeroVector);
    // A resolved area is no longer held, so cancelling it gives false and sends no cancel event.
    EXPECT_FALSE(Subsystem->CancelSearchArea(Handle));
    EXPECT_EQ(Listener->Resolved.Num(), 1);
    EXPECT_EQ(Callbacks, 1);
    EXPECT_TRUE(Listener->Canceled.IsEmpty());
}

TEST_F(FSearchAreaTest, APlayerAlreadyInsideResolvesTheAreaAsItIsPlacedAndItIsNotLeftActive)
{
    // Stands 300 from the centre of an area of radius 1000 before the area exists, so the overlap
    // comes while the area is being placed, inside RequestSearchArea.
    ACharacter* Player = SpawnPlayerCharacter(FVector(300.0, 0.0, 0.0));
    int32 Callbacks = 0;
    FRZ_SearchAreaRequest Asked = Request(FVector::ZeroVector, 1000.0f);
    Asked.OnResolved.BindLambda([&Callbacks] { ++Callbacks; });
    FLogCapture Log;
    const FRZ_SearchAreaHandle Handle = Subsystem->RequestSearchArea(Asked);
    // The caller still gets a valid handle, though the area is already over. It carries the id
    // that was announced, so the two can be matched.
    EXPECT_TRUE(Handle.IsValid());
    ASSERT_EQ(Listener->Resolved.Num(), 1) << "announced like any other resolution";
    EXPECT_EQ(Listener->Resolved[0].Key, Handle.Id);
    EXPECT_EQ(Listener->Resolved[0].Value, Player);
    EXPECT_EQ(Callbacks, 1);
    // The area must not be added to the active ones after it has been resolved during placing, or
    // it would stay there with nothing left to end it.
    EXPECT_FALSE(Subsystem->IsSearchAreaActive(Handle));
    EXPECT_EQ(Subsystem->GetActiveSearchAreaCount(), 0);
    // The id has to be known to the subsystem before the actor is placed, as the resolution comes
    // in before the request returns.
    EXPECT_FALSE(Log.Contains(TEXT("HandleResolvedInternal called with invalid Id")));
    EXPECT_TRUE(Pins().IsEmpty()) << "no pin for an area already found";
    EXPECT_FALSE(Subsystem->CancelSearchArea(Handle));
    EXPECT_TRUE(Listener->Canceled.IsEmpty());
}

TEST_F(FSearchAreaTest, CancellingALiveAreaTakesItAndItsPinAwayOnce)
{
    // A second area far away, to show that cancelling takes one area and one pin and leaves the
    // rest.
    const FRZ_SearchAreaHandle Kept = Subsystem->RequestSearchArea(Request(FVector(50000.0, 0.0, 0.0)));
    const FRZ_SearchAreaHandle Handle = Subsystem->RequestSearchArea(Request(FVector::ZeroVector));
    ARZ_SearchAreaActor* Actor = AreaActor(Handle);
    ASSERT_NE(Actor, nullptr);
    ASSERT_EQ(Pins().Num(), 2);

    EXPECT_TRUE(Subsystem->CancelSearchArea(Handle));
    EXPECT_TRUE(Actor->IsActorBeingDestroyed());
    EXPECT_EQ(Pins().Num(), 1);
    // Exactly one event, with the id of the cancelled area. The two refused calls below must not
    // add to it.
    EXPECT_EQ(Listener->Canceled, TArray<int32>{Handle.Id});
    EXPECT_FALSE(Subsystem->CancelSearchArea(Handle));
    EXPECT_FALSE(Subsystem->CancelSearchArea(FRZ_SearchAreaHandle{}));
    EXPECT_EQ(Listener->Canceled.Num(), 1);
    EXPECT_TRUE(Subsystem->IsSearchAreaActive(Kept));

    // A player walking where the cancelled area was resolves nothing.
    SpawnPlayerCharacter(FVector(3000.0, 0.0, 0.0))->SetActorLocation(FVector::ZeroVector);
    // The walk ends at the centre of the cancelled area, and the kept one is 50000 away, so any
    // resolution would have come from the cancelled area.
    EXPECT_TRUE(Listener->Resolved.IsEmpty());
}

TEST_F(FSearchAreaTest, AClientWorldHasNoSearchAreas)
{
    // Stored in OtherWorld so that TearDown destroys it.
    OtherWorld = MakePlayingWorld(TEXT("SearchAreaClientMap"), NM_Client);
    // The subsystem is not made at all on a client, so code that may run there has to allow for
    // null from Get.
    EXPECT_EQ(URZ_SearchAreaSubsystem::Get(OtherWorld), nullptr);
}
