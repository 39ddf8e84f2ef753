/*
 * Drives the spawning of a player's gnome through a running engine loop and checks which pawn the
 * controller ends with, where it stands and how many gnomes exist. The shared fixture starts a
 * listen server, gives the controller a spawn component and puts an in-memory asset behind the
 * player gnome's id. A test then sets the player's pawn or an identity link, calls
 * SpawnPlayerCharacter and reads the controller's pawn back. The links and the asset registration
 * outlive a single world, so teardown has to undo them. The last two spawn tests work without the
 * fixture: one starts from the game mode, one from a network client.
 */
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterSpawningSubsystem.h"
#include "Character/RZ_PlayerSpawnComponent.h"
#include "CharacterTestTypes.h"
#include "Components/CapsuleComponent.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerStart.h"
#include "GameFramework/PlayerState.h"
#include "Game/TarnwickGameMode.h"
#include "Async/TaskGraphInterfaces.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_PlayerSaveComponent.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_ServerPlayerSaveLoadObject.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <unistd.h>
#include "World/RZ_WorldFunctionLibrary.h"

#include "TempSavedFolder.h"

#include <gtest/gtest.h>

// A pawn that is no player gnome: the player starts in it before its gnome is spawned.
class APlayerSpawnTestPlaceholder : public ACharacter
{
    DECLARE_CLASS(APlayerSpawnTestPlaceholder, ACharacter)

public:
    APlayerSpawnTestPlaceholder() = default;
};
IMPLEMENT_CLASS(APlayerSpawnTestPlaceholder);

class APlayerSpawnTestGameMode : public AGameModeBase
{
    DECLARE_CLASS(APlayerSpawnTestGameMode, AGameModeBase)

public:
    // With this default pawn the player never begins as a gnome, so a gnome found on the
    // controller later must have come from the spawn component.
    APlayerSpawnTestGameMode() { DefaultPawnClass = APlayerSpawnTestPlaceholder::StaticClass(); }
};
IMPLEMENT_CLASS(APlayerSpawnTestGameMode);

namespace
{
// Makes the player gnome's primary asset a data asset naming the test gnome, for as long as it lives.
struct FTestPlayerGnomeData
{
    UCharacterPrimaryDataAsset* Data = nullptr;
    FPrimaryAssetId Id = FPrimaryAssetId(FPrimaryAssetType(TEXT("Character.Gnome")), FName(TEXT("Player")));
    FSoftObjectPath PreviousPath;

    FTestPlayerGnomeData()
    {
        Data = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage());
        // A plain struct's pointer is not seen by garbage collection, so the asset is rooted to
        // survive the frames a test ticks.
        Data->AddToRoot();
        Data->CharacterTag = URZ_PlayerSpawnComponent::GetPlayerCharacterTag();
        Data->Character = TSoftClassPtr<ACharacter>(ACharacterTestGnome::StaticClass());
        // Read before the next line replaces it; the destructor needs the old path.
        PreviousPath = UAssetManager::Get().GetPrimaryAssetPath(Id);
        // The path is that of an object already in memory, which is why the spawn can finish
        // inside the call instead of waiting for a load.
        UAssetManager::Get().AddPrimaryAsset(Id, FSoftObjectPath(Data->GetPathName()));
    }
    ~FTestPlayerGnomeData()
    {
        // The fixture and the game mode test exit the loop before this runs, so the asset manager
        // may be gone and there is then nothing to restore. An id that had no path before keeps
        // the test's entry, since there is no old path to write back.
        if (UAssetManager::IsInitialized() && !PreviousPath.IsNull()) UAssetManager::Get().AddPrimaryAsset(Id, PreviousPath);
        Data->RemoveFromRoot();
    }
};

// A listen server whose own player stands in a placeholder pawn at (-300, 40, 0); the player gnome's
// data asset names the test gnome. The identity links are the test's own and are cleared after.
struct FPlayerSpawnFixture : ::testing::Test
{
    // The worlds these tests save go to a saved-data folder of their own, not the project's.
    FTempSavedFolder Saved{"tw-player-spawn"};
    FEngineLoop Loop;
    UWorld* World = nullptr;
    APlayerController* Controller = nullptr;
    URZ_PlayerSpawnComponent* SpawnComponent = nullptr;
    // Optional, because building it needs the asset manager; SetUp fills it once the loop has
    // started.
    TOptional<FTestPlayerGnomeData> GnomeData;
    int32 Attaches = 0;

    // SetUp reads the map name through this, so a derived fixture can run the same setup on
    // another level.
    virtual const TCHAR* MapName() const { return TEXT("PlayerSpawnTestMap"); }

    void SetUp() override
    {
        FEngineLoop::FInitParams Params;
        Params.Map = MapName();
        Params.GameModeClass = APlayerSpawnTestGameMode::StaticClass();
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        // Set before the player is created, so its login already happens on a listen server.
        World->SetNetMode(NM_ListenServer);
        FString Error;
        ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(Player, nullptr) << *Error;
        Controller = Player->PlayerController;
        ASSERT_NE(Controller, nullptr);
        ASSERT_TRUE(IsValid(Controller->GetPawn()));
        Controller->GetPawn()->SetActorLocation(FVector(-300.0, 40.0, 0.0));

        // The plain player controller of this game mode brings no spawn component, so one is
        // attached by hand and registered with the world.
        SpawnComponent = NewObject<URZ_PlayerSpawnComponent>(Controller, FName(TEXT("PlayerSpawn")));
        Controller->AddOwnedComponent(SpawnComponent);
        SpawnComponent->RegisterComponent();

        GnomeData.Emplace();

        // Stands in for the identity code: it checks that the right controller is passed, counts
        // the call and reports success. It captures the fixture, so TearDown must clear it before
        // the fixture is destroyed.
        FRZ_PlayerSpawnIdentityLinks::TryAttachCurrentPawn() = [this](APlayerController& InController) {
            EXPECT_EQ(&InController, Controller);
            ++Attaches;
            return true;
        };
    }
    void TearDown() override
    {
        FRZ_PlayerSpawnIdentityLinks::IsIdentityLibraryReady() = nullptr;
        FRZ_PlayerSpawnIdentityLinks::FindPlayerSavedLocation() = nullptr;
        FRZ_PlayerSpawnIdentityLinks::HasPendingCustomization() = nullptr;
        FRZ_PlayerSpawnIdentityLinks::TryAttachCurrentPawn() = nullptr;
        Loop.Exit();
        GnomeData.Reset();
    }
    void Frame() { Loop.Tick(1.0f / 30.0f); }
    int32 CountGnomes() const
    {
        int32 Count = 0;
        for (TActorIterator<ACharacterTestGnome> It(World); It; ++It)
        {
            // An actor marked for destruction can still turn up in the iteration, so it is left
            // out of the count.
            if (!It->IsActorBeingDestroyed()) ++Count;
        }
        return Count;
    }
    // Spawn places are given at floor level while an actor's location is its capsule's centre, so
    // the expected height is the place's Z plus this. A place at Z 20 gives 20 plus the half
    // height.
    float GnomeHalfHeight() const { return GetDefault<ACharacterTestGnome>()->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(); }
};
}

TEST_F(FPlayerSpawnFixture, ThePlayersGnomeSpawnsAtItsPawnIsPossessedAndGetsItsIdentity)
{
    SpawnComponent->SpawnPlayerCharacter();
    ACharacterTestGnome* Gnome = Cast<ACharacterTestGnome>(Controller->GetPawn());
    ASSERT_NE(Gnome, nullptr) << "the gnome's data asset is resident: it spawns within the call";
    EXPECT_EQ(Gnome->GetCharacterTag(), URZ_PlayerSpawnComponent::GetPlayerCharacterTag());
    EXPECT_TRUE(Gnome->HasActorBegunPlay()) << "finished by the component";
    EXPECT_NEAR(Gnome->GetActorLocation().X, -300.0, 1e-3);
    EXPECT_NEAR(Gnome->GetActorLocation().Y, 40.0, 1e-3);
    EXPECT_NEAR(Gnome->GetActorLocation().Z, GnomeHalfHeight(), 1e-3);
    // The identity is attached once per call to SpawnPlayerCharacter, also when the gnome already
    // exists: one here, two after the repeat below.
    EXPECT_EQ(Attaches, 1);

    // Asking again takes the gnome over instead of making another.
    SpawnComponent->SpawnPlayerCharacter();
    EXPECT_EQ(Controller->GetPawn(), Gnome);
    EXPECT_EQ(CountGnomes(), 1);
    EXPECT_EQ(Attaches, 2);
}

TEST_F(FPlayerSpawnFixture, AGnomeSpawnedForAPlayerWithASaveIsFinishedWhereTheSaveStandsIt)
{
    // The player's character, state and controller are saved classes for the length of the test.
    struct FSavedClasses
    {
        // This initializer runs before the constructor's body, so it copies the set as it was
        // before the three classes are added.
        TSet<FSaveLoadHandlerInfo> Before = GetDefault<URZ_SaveSettings>()->ClassesToSave;
        FSavedClasses()
        {
            URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
            for (UClass* Class : {ACharacterTestGnome::StaticClass(), APlayerState::StaticClass(), APlayerController::StaticClass()})
            {
                FSaveLoadHandlerInfo Info;
                Info.Class = Class;
                Settings->ClassesToSave.Add(Info);
            }
            Settings->RebuildHandlerTable();
        }
        ~FSavedClasses()
        {
            URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
            Settings->ClassesToSave = Before;
            Settings->RebuildHandlerTable();
            // The subsystem would otherwise go on pointing at this test's world save. The struct
            // dies when the test body ends, before TearDown exits the loop, so the subsystem is
            // normally still there; the check covers the case where it is not.
            if (URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get()) Saves->SetOutermostSaveObject(nullptr);
        }
    } SavedClasses;
    URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get();
    ASSERT_NE(Saves, nullptr);
    APlayerState* State = Controller->PlayerState;
    ASSERT_NE(State, nullptr);
    // The process id keeps the player's and the world's save names apart when several test
    // processes run at once.
    State->SetUniqueId(FString::Printf(TEXT("SpawnSavedPlayer%d"), static_cast<int32>(::getpid())));
    URZ_PlayerSaveComponent* PlayerSave = NewObject<URZ_PlayerSaveComponent>(State, TEXT("PlayerSave"));
    PlayerSave->RegisterComponent();
    // The world save is only initialized, not saved; it serves as the save that the player's data
    // belongs to.
    URZ_SaveLoadObject* WorldSave = NewObject<URZ_SaveLoadObject>(Saves);
    WorldSave->Initialize(World, FString::Printf(TEXT("SpawnSavedWorld%d"), static_cast<int32>(::getpid())), nullptr, FString());

    // A first session: the gnome is spawned, walks off and is saved where it stands.
    SpawnComponent->SpawnPlayerCharacter();
    ACharacterTestGnome* First = Cast<ACharacterTestGnome>(Controller->GetPawn());
    ASSERT_NE(First, nullptr);
    // Far from the placeholder's (-300, 40), so a gnome later found at (900, -250) can only have
    // been placed by the save.
    First->SetActorLocation(FVector(900.0, -250.0, 60.0));
    PlayerSave->SaveServerPlayerData(WorldSave);
    // The save finishes on the pool and then on the game thread; both are drained before its
    // result is read.
    GThreadPool->WaitForIdle();
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    ASSERT_NE(PlayerSave->ServerPlayerData, nullptr);
    ASSERT_TRUE(PlayerSave->ServerPlayerData->DidSaveSucceed()) << *PlayerSave->ServerPlayerData->GetOperationError();

    // The next: the player starts in a placeholder again, and its new gnome comes from the save.
    Controller->UnPossess();
    First->Destroy();
    APlayerSpawnTestPlaceholder* Placeholder = World->SpawnActor<APlayerSpawnTestPlaceholder>(APlayerSpawnTestPlaceholder::StaticClass(),
                                                                                              FVector(-300.0, 40.0, 0.0), FRotator::ZeroRotator);
    ASSERT_NE(Placeholder, nullptr);
    Controller->Possess(Placeholder);
    // Cleared so that a non-null value after the spawn proves that the spawn itself started a
    // load, rather than leaving the object of the first save in place.
    PlayerSave->ServerPlayerData = nullptr;
    // Set only now: the first spawn ran without an outermost save, so it had nothing to load from.
    Saves->SetOutermostSaveObject(WorldSave);
    // Nothing is ticked or drained between this call and the checks, so the load and the gnome's
    // BeginPlay both have to be done when it returns.
    SpawnComponent->SpawnPlayerCharacter();
    ACharacterTestGnome* Gnome = Cast<ACharacterTestGnome>(Controller->GetPawn());
    ASSERT_NE(Gnome, nullptr);
    EXPECT_NE(Gnome, First);
    ASSERT_NE(PlayerSave->ServerPlayerData, nullptr);
    ASSERT_TRUE(PlayerSave->ServerPlayerData->DidLoadSucceed()) << *PlayerSave->ServerPlayerData->GetOperationError();
    EXPECT_TRUE(Gnome->HasActorBegunPlay());
    EXPECT_NEAR(Gnome->GetActorLocation().X, 900.0, 1e-3);
    EXPECT_NEAR(Gnome->GetActorLocation().Y, -250.0, 1e-3);
}

TEST_F(FPlayerSpawnFixture, ASavedLocationCountsOnlyOnTheCurrentLevelWithoutAPendingLook)
{
    struct FCase
    {
        const char* Name;
        FName Map;
        bool bPendingLook;
        bool bUsesSavedLocation;
    };
    const FName ThisMap(*World->GetMapName());
    // Only the first row uses the saved place. Each other row changes one condition: another map,
    // no map, or a pending look that overrules a location on the right map.
    const FCase Cases[] = {
        {"saved on this level", ThisMap, false, true},
        {"saved on another map", FName(TEXT("OtherMap")), false, false},
        {"saved without a level", NAME_None, false, false},
        {"a look is pending", ThisMap, true, false},
    };
    for (const FCase& Case : Cases)
    {
        bool bPending = Case.bPendingLook;
        // Both links are replaced on each pass, so the references they capture belong to the case
        // being tested.
        FRZ_PlayerSpawnIdentityLinks::HasPendingCustomization() = [&bPending](const APlayerController&) { return bPending; };
        FRZ_PlayerSpawnIdentityLinks::FindPlayerSavedLocation() = [&Case](const APlayerState&) {
            return TOptional<FRZ_IdentityWorldLocation>(
                FRZ_IdentityWorldLocation{FTransform(FRotator(0.0, 30.0, 0.0).Quaternion(), FVector(500.0, 0.0, 20.0)), Case.Map});
        };
        // The lookup is checked on its own first, so a failure here separates a wrong decision
        // from a wrong placement further down.
        const TOptional<FTransform> Saved = URZ_CharacterFunctionLibrary_GetSavedPlayerTransform(Controller->GetPlayerState<APlayerState>());
        EXPECT_EQ(Saved.IsSet(), Case.bUsesSavedLocation) << Case.Name;

        // The player stands in a placeholder again; its gnome spawns at the saved place or at it.
        APlayerSpawnTestPlaceholder* Placeholder =
            World->SpawnActor<APlayerSpawnTestPlaceholder>(APlayerSpawnTestPlaceholder::StaticClass(), FVector(-300.0, 40.0, 0.0), FRotator::ZeroRotator);
        ASSERT_NE(Placeholder, nullptr);
        // Without this the controller would still hold the gnome of the case before, and the spawn
        // would take that one over instead of choosing a place.
        Controller->Possess(Placeholder);
        SpawnComponent->SpawnPlayerCharacter();
        ACharacterTestGnome* Gnome = Cast<ACharacterTestGnome>(Controller->GetPawn());
        ASSERT_NE(Gnome, nullptr) << Case.Name;
        // The first case expects X 500, Z 20 plus the half height and yaw 30. The others expect X
        // -300, Z 0 plus the half height and yaw 0, which are the placeholder's own.
        const FVector Expected = Case.bUsesSavedLocation ? FVector(500.0, 0.0, 20.0) : FVector(-300.0, 40.0, 0.0);
        EXPECT_NEAR(Gnome->GetActorLocation().X, Expected.X, 1e-3) << Case.Name;
        EXPECT_NEAR(Gnome->GetActorLocation().Z, Expected.Z + GnomeHalfHeight(), 1e-3) << Case.Name;
        EXPECT_NEAR(Gnome->GetActorRotation().Yaw, Case.bUsesSavedLocation ? 30.0 : 0.0, 1e-3) << Case.Name;
    }
}

TEST_F(FPlayerSpawnFixture, AnUnsavableTransformIsIgnored)
{
    const FName ThisMap(*World->GetMapName());
    FRZ_PlayerSpawnIdentityLinks::FindPlayerSavedLocation() = [ThisMap](const APlayerState&) {
        // A quaternion of four zeros has no length and so describes no rotation. The map matches
        // and no look is pending, so the transform alone is the reason for the refusal.
        FTransform Broken(FQuat(0.0, 0.0, 0.0, 0.0), FVector(1.0, 2.0, 3.0));
        return TOptional<FRZ_IdentityWorldLocation>(FRZ_IdentityWorldLocation{Broken, ThisMap});
    };
    EXPECT_FALSE(URZ_CharacterFunctionLibrary_GetSavedPlayerTransform(Controller->GetPlayerState<APlayerState>()).IsSet());
    // A null player state is allowed and gives an unset result.
    EXPECT_FALSE(URZ_CharacterFunctionLibrary_GetSavedPlayerTransform(nullptr).IsSet());
}

TEST_F(FPlayerSpawnFixture, ASecondCallWhileTheGnomeLoadsMakesNoSecondRequest)
{
    // A data asset that is not in memory loads on a later frame (and here is missing).
    UAssetManager::Get().AddPrimaryAsset(GnomeData->Id, FSoftObjectPath(TEXT("/Game/SpawnTest/DA_Missing.DA_Missing")));
    URZ_CharacterSpawningSubsystem* Spawning = World->GetSubsystem<URZ_CharacterSpawningSubsystem>();
    SpawnComponent->SpawnPlayerCharacter();
    // The call returns with the request still open; this flag is what tells a waiting player from
    // one who may ask again.
    EXPECT_TRUE(SpawnComponent->IsSpawnInProgress());
    SpawnComponent->SpawnPlayerCharacter();
    EXPECT_EQ(Spawning->GetNumPending(), 1) << "one request for the player, not two";

    // The failed load ends the request; the player may ask again.
    Frame();
    Frame();
    EXPECT_EQ(Spawning->GetNumPending(), 0);
    EXPECT_FALSE(SpawnComponent->IsSpawnInProgress());
    EXPECT_EQ(CountGnomes(), 0);
}

TEST_F(FPlayerSpawnFixture, WithoutAPawnNothingIsSpawned)
{
    // Fetched before UnPossess, after which the controller no longer returns it.
    APawn* Pawn = Controller->GetPawn();
    Controller->UnPossess();
    Pawn->Destroy();
    // The gnome takes its place from the pawn, so without one the call ends with no gnome and no
    // pawn.
    SpawnComponent->SpawnPlayerCharacter();
    EXPECT_EQ(Controller->GetPawn(), nullptr);
    EXPECT_EQ(CountGnomes(), 0);
}

namespace
{
struct FMainLevelPlayerSpawnFixture : FPlayerSpawnFixture
{
    // The name ends in MainLevel, which is enough for the level to count as the main one and for
    // the spawn to wait for the identity library.
    const TCHAR* MapName() const override { return TEXT("Test_MainLevel"); }
};
}

TEST_F(FMainLevelPlayerSpawnFixture, TheMainLevelWaitsForTheIdentityLibrary)
{
    ASSERT_TRUE(URZ_WorldFunctionLibrary::IsInMainLevel(Controller));
    bool bReady = false;
    // Captured by reference, so setting bReady later changes the answer without installing the
    // link again.
    FRZ_PlayerSpawnIdentityLinks::IsIdentityLibraryReady() = [&bReady](const UWorld&) { return bReady; };
    SpawnComponent->SpawnPlayerCharacter();
    SpawnComponent->SpawnPlayerCharacter();
    // The library is asked again while frames pass; as long as it says no, no gnome may appear,
    // however many calls are waiting.
    Frame();
    Frame();
    EXPECT_EQ(CountGnomes(), 0);
    EXPECT_TRUE(SpawnComponent->IsSpawnInProgress()) << "retrying on the next tick";

    bReady = true;
    Frame();
    EXPECT_EQ(CountGnomes(), 1) << "the two calls waiting made one gnome";
    EXPECT_TRUE(Cast<ACharacterTestGnome>(Controller->GetPawn()) != nullptr);
    // One more frame shows that no retry is left over that would spawn a second gnome.
    Frame();
    EXPECT_EQ(CountGnomes(), 1);
}

TEST(WorldFunctionLibrary, TheMainLevelIsNamedSoInAnyCase)
{
    // Null is accepted and counts as not being in the main level.
    EXPECT_FALSE(URZ_WorldFunctionLibrary::IsInMainLevel(nullptr));
    // The lower-case spelling must match just as Test_MainLevel does, and the text in front of it
    // does not matter.
    UWorld* Main = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("Island_mainlevel")));
    UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("Island_Cave")));
    EXPECT_TRUE(URZ_WorldFunctionLibrary::IsInMainLevel(Main));
    EXPECT_FALSE(URZ_WorldFunctionLibrary::IsInMainLevel(Other));
    // No engine loop owns these worlds, so the test destroys them itself.
    Main->DestroyWorld(false);
    Other->DestroyWorld(false);
}

// The game's rules, spawning players through their spawn component, with a placeholder pawn.
class APlayerSpawnTestTarnwickGameMode : public ATarnwickGameMode
{
    DECLARE_CLASS(APlayerSpawnTestTarnwickGameMode, ATarnwickGameMode)

public:
    APlayerSpawnTestTarnwickGameMode()
    {
        DefaultPawnClass = APlayerSpawnTestPlaceholder::StaticClass();
        // Makes the game mode hand the spawning to the component. This test makes no call to
        // SpawnPlayerCharacter itself.
        SpawnPlayersWithSpawnComponent = true;
    }
};
IMPLEMENT_CLASS(APlayerSpawnTestTarnwickGameMode);

TEST(TarnwickGameModePlayerSpawn, AStartingPlayerGetsItsGnomeFromItsSpawnComponent)
{
    const FTempSavedFolder Saved("tw-player-spawn");
    FEngineLoop Loop;
    FEngineLoop::FInitParams Params;
    Params.Map = TEXT("PlayerSpawnGameModeMap");
    Params.GameModeClass = APlayerSpawnTestTarnwickGameMode::StaticClass();
    ASSERT_TRUE(Loop.Init(Params));
    UWorld* World = Loop.GetWorld();
    World->SetNetMode(NM_ListenServer);

    // Built after Init, because it registers with the asset manager, and before the player is
    // created, because the spawn looks the asset up.
    const FTestPlayerGnomeData GnomeData;

    // Placed before the player logs in, so that the game mode has a start to choose. Its X and Y
    // are what the gnome is checked against.
    World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), FVector(50.0, 60.0, 0.0), FRotator::ZeroRotator);
    FString Error;
    ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
    ASSERT_NE(Player, nullptr) << *Error;
    // The gnome may come with the login or a few frames later. The loop stops as soon as it is
    // there and gives up after three ticks, leaving the failure to the check below.
    for (int32 Frame = 0; Frame < 3 && !Cast<ACharacterTestGnome>(Player->PlayerController->GetPawn()); ++Frame) Loop.Tick(1.0f / 30.0f);

    APlayerController* Controller = Player->PlayerController;
    // The test adds no component to this controller, so finding one shows that starting the player
    // provided it.
    EXPECT_NE(Controller->FindComponentByClass<URZ_PlayerSpawnComponent>(), nullptr);
    ACharacterTestGnome* Gnome = Cast<ACharacterTestGnome>(Controller->GetPawn());
    ASSERT_NE(Gnome, nullptr);
    EXPECT_NEAR(Gnome->GetActorLocation().X, 50.0, 1e-3);
    EXPECT_NEAR(Gnome->GetActorLocation().Y, 60.0, 1e-3);

    Loop.Exit();
}

// A player controller that carries a player spawn component, as the game's controller does.
class APlayerSpawnTestController : public APlayerController
{
    DECLARE_CLASS(APlayerSpawnTestController, APlayerController)

public:
    // Made in the constructor, so the server's controller and the client's copy both carry the
    // component under the same name.
    APlayerSpawnTestController() { PlayerSpawn = CreateDefaultSubobject<URZ_PlayerSpawnComponent>(TEXT("PlayerSpawn")); }
    TObjectPtr<URZ_PlayerSpawnComponent> PlayerSpawn;
};
IMPLEMENT_CLASS(APlayerSpawnTestController)
    .Property("PlayerSpawn", &ThisClass::PlayerSpawn);

class APlayerSpawnTestNetGameMode : public APlayerSpawnTestGameMode
{
    DECLARE_CLASS(APlayerSpawnTestNetGameMode, APlayerSpawnTestGameMode)

public:
    // The pawn class is inherited, so the client's player also starts in a placeholder.
    APlayerSpawnTestNetGameMode() { PlayerControllerClass = APlayerSpawnTestController::StaticClass(); }
};
IMPLEMENT_CLASS(APlayerSpawnTestNetGameMode);

TEST(PlayerSpawnNet, AClientAsksTheServerToSpawnItsGnome)
{
    FNetTestSession Session({.NumClients = 1, .GameModeClass = APlayerSpawnTestNetGameMode::StaticClass()});
    ASSERT_TRUE(Session.IsReady());
    const FTestPlayerGnomeData GnomeData;
    APlayerSpawnTestController* OnClient = Cast<APlayerSpawnTestController>(Session.ClientController(0));
    // The server's own controller for the same client, a different object from OnClient, so both
    // ends can be watched.
    APlayerController* OnServer = Session.ServerControllerOf(0);
    ASSERT_NE(OnClient, nullptr);
    ASSERT_NE(OnServer, nullptr);
    // The test means something only if the call is made on a copy without authority.
    ASSERT_FALSE(OnClient->HasAuthority());

    OnClient->PlayerSpawn->SpawnPlayerCharacter();
    // Checked before any tick, so no answer from the server can have arrived yet.
    EXPECT_EQ(Cast<ACharacterTestGnome>(OnClient->GetPawn()), nullptr) << "the client spawns nothing itself";
    // The server is awaited first, since the client can only receive a gnome that the server has
    // spawned and possessed. Each wait ends early on success and fails after 60 ticks.
    ASSERT_TRUE(Session.TickUntil([&] { return Cast<ACharacterTestGnome>(OnServer->GetPawn()) != nullptr; }, 60));
    EXPECT_TRUE(Session.TickUntil([&] { return Cast<ACharacterTestGnome>(OnClient->GetPawn()) != nullptr; }, 60))
        << "the client's controller gets the server's gnome";
}
