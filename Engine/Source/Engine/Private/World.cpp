/*
 * Builds a world with its persistent level, brings it into play, ticks it and takes it down again.
 * CreateWorld makes the level and its settings actor; InitWorld starts the subsystems,
 * InitializeActorsForPlay readies the actors and BeginPlay starts them. Tick is the frame: it
 * advances the clocks, applies incoming network data, runs tick functions by group, then timers,
 * streaming, life spans and subsystems, and sends last. CleanupWorld ends play, and DestroyWorld
 * marks the objects as garbage. Flags keep the setup and cleanup steps from running twice, and
 * tick intervals and life spans share the TimeSeconds clock.
 */
#include "Engine/World.h"

#include "Engine/NetDriver.h"
#include "Net/ENetTransport.h"

#include "Components/SceneComponent.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/Level.h"
#include "Engine/LevelStreaming.h"
#include "FrameworkBridge.h"
#include "GameFramework/Actor.h"
#include "GameFramework/WorldSettings.h"
#include "MapLoader.h"
#include "Subsystems/SubsystemCollection.h"
#include "Subsystems/WorldSubsystem.h"
#include "Tickable.h"
#include "TimerManager.h"
#include "UObject/GCObject.h"
#include "UObject/Package.h"
#include "WorldLogs.h"

#include <functional>

DEFINE_LOG_CATEGORY(LogWorld);
DEFINE_LOG_CATEGORY(LogSpawn);
DEFINE_LOG_CATEGORY(LogActor);
DEFINE_LOG_CATEGORY(LogLoad);

IMPLEMENT_ENUM(EWorldType::Type)
    .Value("None", EWorldType::None)
    .Value("Game", EWorldType::Game)
    .Value("Editor", EWorldType::Editor)
    .Value("PIE", EWorldType::PIE)
    .Value("EditorPreview", EWorldType::EditorPreview)
    .Value("GamePreview", EWorldType::GamePreview)
    .Value("GameRPC", EWorldType::GameRPC)
    .Value("Inactive", EWorldType::Inactive);

FWorldDelegates::FOnLevelChanged FWorldDelegates::LevelAddedToWorld;
FWorldDelegates::FOnLevelChanged FWorldDelegates::PreLevelRemovedFromWorld;
FWorldDelegates::FOnLevelChanged FWorldDelegates::LevelRemovedFromWorld;
FWorldDelegates::FWorldPostActorTickEvent FWorldDelegates::OnWorldPostActorTick;
FWorldDelegates::FWorldEvent FWorldDelegates::OnWorldBeginTearDown;

IMPLEMENT_CLASS(UWorld)
    .Property("PersistentLevel", &ThisClass::PersistentLevel, CPF_Transient)
    .Property("Levels", &ThisClass::Levels, CPF_Transient)
    .Property("CurrentLevel", &ThisClass::CurrentLevel, CPF_Transient)
    .Property("OwningGameInstance", &ThisClass::OwningGameInstance, CPF_Transient)
    .Property("AuthorityGameMode", &ThisClass::AuthorityGameMode, CPF_Transient)
    .Property("GameState", &ThisClass::GameState, CPF_Transient)
    .Property("StreamingLevels", &ThisClass::StreamingLevels, CPF_Transient);

namespace
{
bool GRunningCommandlet = false;
}

bool IsRunningCommandlet()
{
    return GRunningCommandlet;
}

void SetRunningCommandletForTesting(bool bRunning)
{
    GRunningCommandlet = bRunning;
}

UWorld::UWorld()
    : TimerManager(MakeUnique<FTimerManager>()), SubsystemCollection(MakeUnique<FSubsystemCollection<UWorldSubsystem>>())
{
    TimerManager->SetWorld(this);
}

// Defaulted in this file, where the includes make the timer manager and the subsystem collection
// complete types, as destroying their unique pointers needs.
UWorld::~UWorld() = default;

UWorld* UWorld::CreateWorld(EWorldType::Type InWorldType, bool bInformEngineOfWorld, FName WorldName, UPackage* InWorldPackage, bool bAddToRoot)
{
    const FName Name = WorldName.IsNone() ? FName(TEXT("Untitled")) : WorldName;
    UPackage* Package = InWorldPackage;
    if (!Package)
    {
        // Two worlds of one map (a server and a client in one process) live in packages of their own.
        const FString Base = FString(TEXT("/Temp/")) + Name.ToString();
        FString PackageName = Base;
        // A name is taken only when its package already holds a world called Name. For a second
        // "Arena" the search passes "/Temp/Arena" and settles on "/Temp/Arena_1".
        for (int32 Suffix = 1; FindPackage(nullptr, *PackageName) && StaticFindObjectFast(UWorld::StaticClass(), FindPackage(nullptr, *PackageName), Name); ++Suffix)
        {
            PackageName = Base + FString::Printf(TEXT("_%d"), Suffix);
        }
        Package = CreatePackage(*PackageName);
    }
    UWorld* World = NewObject<UWorld>(Package, Name, RF_Transactional);
    if (!World)
    {
        UE_LOG(LogWorld, Error, TEXT("CreateWorld: could not make world %s"), *Name.ToString());
        return nullptr;
    }
    // A rooted world survives garbage collection until DestroyWorld takes it off the root.
    if (bAddToRoot) World->AddToRoot();
    World->WorldType = InWorldType;

    ULevel* Level = NewObject<ULevel>(World, FName(TEXT("PersistentLevel")), RF_Transactional);
    Level->OwningWorld = World;
    // The level must be in place before the settings actor is spawned into it below.
    World->PersistentLevel = Level;
    World->Levels.Add(Level);

    UClass* SettingsClass = GEngine && GEngine->WorldSettingsClass ? GEngine->WorldSettingsClass : AWorldSettings::StaticClass();
    FActorSpawnParameters Params;
    Params.Name = FName(TEXT("WorldSettings"));
    // The name is fixed, so a clash makes the spawn fail instead of giving the actor another name.
    // Settings is then null, which the lines below allow for.
    Params.NameMode = ESpawnActorNameMode::Required_ErrorAndReturnNull;
    Params.OverrideLevel = Level;
    AWorldSettings* Settings = Cast<AWorldSettings>(World->SpawnActor(SettingsClass, static_cast<const FTransform*>(nullptr), Params));
    Level->SetWorldSettings(Settings);
    // Every world of a map has its settings actor under the same name: it belongs to the map.
    if (Settings) Settings->SetNetStartup(true);

    if (bInformEngineOfWorld && GEngine)
    {
        FWorldContext& Context = GEngine->CreateNewWorldContext(InWorldType);
        Context.SetCurrentWorld(World);
    }
    return World;
}

void UWorld::InitWorld()
{
    if (bIsWorldInitialized) return;
    // Set before the subsystems start, so a call to InitWorld from inside one of them returns at
    // once.
    bIsWorldInitialized = true;
    SubsystemCollection->Initialize(this);
    // CleanupWorld and BeginDestroy read this flag to know whether a Deinitialize is still owed.
    bSubsystemsInitialized = true;
    // A second pass, so that each PostInitialize runs after the whole collection has been through
    // Initialize.
    for (UWorldSubsystem* Subsystem : SubsystemCollection->GetSubsystemArray<UWorldSubsystem>())
    {
        Subsystem->PostInitialize();
    }
}

void UWorld::InitializeActorsForPlay(const FURL& InURL, bool bResetTime)
{
    if (bActorsInitialized) return;
    URL = InURL;
    if (bResetTime)
    {
        TimeSeconds = 0.0;
        UnpausedTimeSeconds = 0.0;
        RealTimeSeconds = 0.0;
    }
    // All levels register their components before the first actor is initialized, so an actor's
    // initialization can rely on the components of actors in other levels. Both passes use indices
    // because the calls may add actors, which could invalidate iterators.
    for (int32 LevelIndex = 0; LevelIndex < Levels.Num(); ++LevelIndex)
    {
        ULevel* Level = Levels[LevelIndex];
        if (!Level) continue;
        for (int32 Index = 0; Index < Level->Actors.Num(); ++Index)
        {
            AActor* Actor = Level->Actors[Index];
            if (!IsValid(Actor) || Actor->IsActorBeingDestroyed()) continue;
            if (!Actor->HasActorRegisteredAllComponents()) Actor->RegisterAllComponents();
        }
    }
    for (int32 LevelIndex = 0; LevelIndex < Levels.Num(); ++LevelIndex)
    {
        ULevel* Level = Levels[LevelIndex];
        if (!Level) continue;
        // Actors spawned meanwhile are appended and initialized by this loop too.
        for (int32 Index = 0; Index < Level->Actors.Num(); ++Index)
        {
            AActor* Actor = Level->Actors[Index];
            if (!IsValid(Actor) || Actor->IsActorBeingDestroyed() || Actor->IsActorInitialized()) continue;
            // An actor whose deferred spawn is still open is left out here.
            if (!Actor->bHasFinishedSpawning) continue;
            Actor->PreInitializeComponents();
            Actor->InitializeComponents();
            Actor->PostInitializeComponents();
        }
    }
    bActorsInitialized = true;
}

void UWorld::BeginPlay()
{
    if (bBegunPlay) return;
    for (UWorldSubsystem* Subsystem : SubsystemCollection->GetSubsystemArray<UWorldSubsystem>())
    {
        // Subsystems hear of the start before the game mode or any actor does.
        Subsystem->OnWorldBeginPlay(*this);
    }
    // With a game mode, StartPlay takes over and nothing is dispatched from here. SetGameMode
    // creates none on a client, which therefore goes on to DispatchWorldBeginPlay.
    if (AGameModeBase* GameMode = GetAuthGameMode())
    {
        GameMode->StartPlay();
        return;
    }
    DispatchWorldBeginPlay();
}

void UWorld::DispatchWorldBeginPlay()
{
    // The settings actor, when there is one, carries the notification. The loop below serves
    // worlds without it, and since it rereads the actor count each time, actors spawned by a
    // BeginPlay are reached too.
    if (AWorldSettings* Settings = GetWorldSettings())
    {
        Settings->NotifyBeginPlay();
    }
    else if (!bBegunPlay)
    {
        for (int32 LevelIndex = 0; LevelIndex < Levels.Num(); ++LevelIndex)
        {
            ULevel* Level = Levels[LevelIndex];
            for (int32 Index = 0; Level && Index < Level->Actors.Num(); ++Index)
            {
                if (AActor* Actor = Level->Actors[Index]) Actor->DispatchBeginPlay();
            }
        }
        bBegunPlay = true;
    }
}

void UWorld::EndPlayOfAllActors(EEndPlayReason::Type Reason)
{
    // Loaded streamed levels that are not shown are not among Levels; their actors end play too.
    for (ULevelStreaming* StreamingLevel : StreamingLevels)
    {
        ULevel* Loaded = StreamingLevel ? StreamingLevel->GetLoadedLevel() : nullptr;
        if (!Loaded || Levels.Contains(Loaded)) continue;
        // Works on a copy because ending play may destroy actors and so change the level's own
        // array. For the same reason validity is tested just before each call.
        const TArray<TObjectPtr<AActor>> Actors = Loaded->Actors;
        for (AActor* Actor : Actors)
        {
            if (IsValid(Actor)) Actor->RouteEndPlay(Reason);
        }
    }
    for (int32 LevelIndex = 0; LevelIndex < Levels.Num(); ++LevelIndex)
    {
        ULevel* Level = Levels[LevelIndex];
        if (!Level) continue;
        const TArray<TObjectPtr<AActor>> Actors = Level->Actors;
        for (AActor* Actor : Actors)
        {
            if (IsValid(Actor)) Actor->RouteEndPlay(Reason);
        }
    }
}

void UWorld::BeginTearingDown(EEndPlayReason::Type Reason)
{
    if (bIsTearingDown) return;
    // Set before the actors end play, so a nested call cannot send them through EndPlay again.
    bIsTearingDown = true;
    UE_LOG(LogWorld, Verbose, TEXT("BeginTearingDown for %s"), *GetName());
    EndPlayOfAllActors(Reason);
}

void UWorld::CleanupWorld(bool bSessionEnded, bool bCleanupResources, UWorld* NewWorld)
{
    ++CleanupWorldTag;
    // The tag moves on with every call, even for a world already cleaned up. Zero is skipped when
    // the counter wraps round, so it never stands for a cleanup.
    if (CleanupWorldTag == 0) ++CleanupWorldTag;
    if (bCleanedUpWorld) return;
    bCleanedUpWorld = true;
    FWorldDelegates::OnWorldBeginTearDown.Broadcast(this);
    if (UNetDriver* Driver = NetDriver)
    {
        // The world goes offline before its actors leave, so nothing is sent about them.
        NetDriver = nullptr;
        Driver->Shutdown();
        Driver->SetWorld(nullptr);
    }
    BeginTearingDown(bSessionEnded ? EEndPlayReason::Quit : EEndPlayReason::LevelTransition);
    // Subsystems outlast the actors' EndPlay, which may still use them. Clearing the flag keeps
    // BeginDestroy from shutting them down a second time.
    if (bSubsystemsInitialized)
    {
        SubsystemCollection->Deinitialize();
        bSubsystemsInitialized = false;
    }
    LifeSpans.Empty();
}

void UWorld::DestroyWorld(bool bInformEngineOfWorld, UWorld* NewWorld)
{
    // Cleanup comes before the marking below, because EndPlayOfAllActors passes over actors that
    // are no longer valid.
    if (!bCleanedUpWorld) CleanupWorld(true, true, NewWorld);
    if (bInformEngineOfWorld && GEngine) GEngine->DestroyWorldContext(this);
    for (ULevel* Level : Levels)
    {
        if (!Level) continue;
        for (AActor* Actor : Level->Actors)
        {
            if (!Actor) continue;
            // Components, actors and levels are each marked on their own; marking an owner does
            // not mark what it holds.
            for (UActorComponent* Component : Actor->GetComponents())
            {
                if (Component) Component->MarkAsGarbage();
            }
            Actor->MarkAsGarbage();
        }
        Level->MarkAsGarbage();
    }
    for (ULevelStreaming* StreamingLevel : StreamingLevels)
    {
        if (StreamingLevel) StreamingLevel->DiscardLoadedLevel(false);
    }
    StreamingLevels.Empty();
    NetDriver = nullptr;
    // Undoes the AddToRoot of CreateWorld; while rooted, the world would not be collected.
    RemoveFromRoot();
    MarkAsGarbage();
}

void UWorld::BeginDestroy()
{
    // Covers a world that is collected without having gone through CleanupWorld.
    if (bSubsystemsInitialized)
    {
        SubsystemCollection->Deinitialize();
        bSubsystemsInitialized = false;
    }
    Super::BeginDestroy();
}

void UWorld::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    Super::AddReferencedObjects(InThis, Collector);
}

// Puts the world online as a server. NetDriver, the net mode and InURL change only after the
// driver is listening, so a failed attempt leaves the world offline and a later call can try
// again.
bool UWorld::Listen(FURL& InURL, INetTransport* Transport)
{
    if (NetDriver)
    {
        UE_LOG(LogWorld, Warning, TEXT("UWorld::Listen: %s is already online"), *GetName());
        return false;
    }
    if (NetMode == NM_Client)
    {
        UE_LOG(LogWorld, Warning, TEXT("UWorld::Listen: a client world cannot listen"));
        return false;
    }
    UNetDriver* Driver = NewObject<UNetDriver>(GetTransientPackage());
    INetTransport* UseTransport = Transport;
    // Without a transport from the caller, the driver gets an ENet transport of its own and keeps
    // ownership of it.
    if (!UseTransport) UseTransport = &Driver->SetOwnedTransport(std::make_unique<FENetTransport>());
    // The range is tested before the cast to 16 bits, which would turn 65536 into 0.
    if (InURL.Port < 0 || InURL.Port > 65535 || !Driver->InitListen(this, static_cast<uint16>(InURL.Port), *UseTransport))
    {
        Driver->Shutdown();
        Driver->MarkAsGarbage();
        return false;
    }
    // Writes back the port in use, which matters when port 0 asked the system to choose one.
    InURL.Port = UseTransport->GetLocalPort();
    if (!InURL.HasOption(TEXT("listen"))) InURL.AddOption(TEXT("listen"));
    NetDriver = Driver;
    // A dedicated server keeps its mode; another world that starts listening becomes a listen
    // server.
    if (NetMode != NM_DedicatedServer) NetMode = NM_ListenServer;
    return true;
}

bool UWorld::IsGameWorld() const
{
    return WorldType == EWorldType::Game || WorldType == EWorldType::PIE || WorldType == EWorldType::GamePreview ||
           WorldType == EWorldType::GameRPC;
}

// A PIE world passes both this test and IsGameWorld, so the two are not opposites. None and
// Inactive pass neither.
bool UWorld::IsEditorWorld() const
{
    return WorldType == EWorldType::Editor || WorldType == EWorldType::EditorPreview || WorldType == EWorldType::PIE;
}

// Falls back to the persistent level until SetCurrentLevel has named another, and again after it
// was given null.
ULevel* UWorld::GetCurrentLevel() const
{
    return CurrentLevel ? CurrentLevel.Get() : PersistentLevel.Get();
}

void UWorld::SetCurrentLevel(ULevel* InLevel)
{
    CurrentLevel = InLevel;
}

AWorldSettings* UWorld::GetWorldSettings(bool, bool) const
{
    return PersistentLevel ? PersistentLevel->GetWorldSettings() : nullptr;
}

FString UWorld::GetMapName() const
{
    return GetName();
}

UGameInstance* UWorld::GetGameInstance() const
{
    return OwningGameInstance;
}

void UWorld::SetGameInstance(UGameInstance* InGameInstance)
{
    OwningGameInstance = InGameInstance;
}

UObject* UWorld::GetAuthGameModeObject() const
{
    return AuthorityGameMode;
}

UObject* UWorld::GetGameStateObject() const
{
    return GameState;
}

AGameModeBase* UWorld::GetAuthGameMode() const
{
    return Cast<AGameModeBase>(AuthorityGameMode.Get());
}

AGameStateBase* UWorld::GetGameState() const
{
    return Cast<AGameStateBase>(GameState.Get());
}

void UWorld::SetGameState(AGameStateBase* NewGameState)
{
    GameState = NewGameState;
    GameStateSetEvent.Broadcast(NewGameState);
}

void UWorld::SetGameStateActor(AActor* NewGameState)
{
    GameState = NewGameState;
    // The actor is stored whatever its class, but listeners get the cast result, which is null
    // when it is not a game state.
    GameStateSetEvent.Broadcast(GetGameState());
}

bool UWorld::SetGameMode(const FURL& InURL)
{
    // A second call leaves the existing game mode alone and reports success. A client gets no new
    // one.
    if (NetMode == NM_Client || AuthorityGameMode) return AuthorityGameMode != nullptr;
    UClass* GameModeClass = nullptr;
    if (AWorldSettings* Settings = GetWorldSettings())
    {
        // The map's own settings come first; the game instance is asked about the URL only when
        // they name no class.
        GameModeClass = Settings->DefaultGameMode;
    }
    if (!GameModeClass && OwningGameInstance)
    {
        GameModeClass = OwningGameInstance->GetGameModeClassForURL(InURL);
    }
    if (!GameModeClass || !GameModeClass->IsChildOf(AGameModeBase::StaticClass()))
    {
        UE_LOG(LogWorld, Warning, TEXT("SetGameMode: no game mode class for %s"), *InURL.Map);
        return false;
    }
    FActorSpawnParameters Params;
    Params.ObjectFlags = Params.ObjectFlags | RF_Transient;
    AGameModeBase* GameMode = Cast<AGameModeBase>(SpawnActor(GameModeClass, static_cast<const FTransform*>(nullptr), Params));
    if (!GameMode) return false;
    // Stored before InitGame, so code called from there already finds the game mode through the
    // world.
    AuthorityGameMode = GameMode;
    FString Error;
    GameMode->InitGame(InURL.Map, InURL.OptionsToString(), Error);
    // An error from InitGame is logged and no more: the game state is still made and the result is
    // true.
    if (!Error.IsEmpty())
    {
        UE_LOG(LogWorld, Warning, TEXT("SetGameMode: InitGame of %s: %s"), *GameMode->GetName(), *Error);
    }
    GameMode->InitGameState();
    return true;
}

TArray<APlayerController*> UWorld::GetPlayerControllers() const
{
    TArray<APlayerController*> Result;
    for (const TWeakObjectPtr<AActor>& Entry : PlayerControllerList)
    {
        // The list holds weak pointers, so entries whose controller is gone, or is not an
        // APlayerController, are passed over.
        if (APlayerController* PC = Cast<APlayerController>(Entry.Get())) Result.Add(PC);
    }
    return Result;
}

// The first in the order of AddController, among those still alive.
APlayerController* UWorld::GetFirstPlayerController() const
{
    const TArray<APlayerController*> Controllers = GetPlayerControllers();
    return Controllers.Num() > 0 ? Controllers[0] : nullptr;
}

void UWorld::AddController(AActor* PlayerController)
{
    if (!PlayerController) return;
    for (const TWeakObjectPtr<AActor>& Entry : PlayerControllerList)
    {
        if (Entry.Get() == PlayerController) return;
    }
    PlayerControllerList.Add(PlayerController);
}

void UWorld::RemoveController(AActor* PlayerController)
{
    for (int32 Index = PlayerControllerList.Num() - 1; Index >= 0; --Index)
    {
        AActor* Existing = PlayerControllerList[Index].Get();
        // Dead entries are dropped along the way, so the list does not grow with controllers that
        // went without a call here.
        if (!Existing || Existing == PlayerController) PlayerControllerList.RemoveAt(Index);
    }
}

FTimerManager& UWorld::GetTimerManager() const
{
    return *TimerManager;
}

USubsystem* UWorld::GetSubsystemBase(UClass* SubsystemClass) const
{
    return SubsystemClass ? SubsystemCollection->GetSubsystemInternal(SubsystemClass) : nullptr;
}

UObject* UWorld::GetSubsystemObject(UClass* SubsystemClass) const
{
    return GetSubsystemBase(SubsystemClass);
}

// ---------------------------------------------------------------------------------------------
// Ticking.

void UWorld::Tick(ELevelTick TickType, float DeltaSeconds)
{
    // A nested tick would advance the clocks twice and reset the candidate arrays while
    // RunTickGroups is walking them.
    if (bInTick)
    {
        UE_LOG(LogWorld, Warning, TEXT("UWorld::Tick of %s called from inside its own tick; ignored"), *GetName());
        return;
    }
    if (DeltaSeconds < 0.0f) DeltaSeconds = 0.0f;
    bInTick = true;
    // A requested players-only mode waits for the start of a frame, so one frame never runs under
    // both modes.
    if (bPlayersOnlyPending)
    {
        bPlayersOnly = true;
        bPlayersOnlyPending = false;
    }
    // RunTickGroups stamps schedules with this number, so it must change on each frame, paused
    // ones included.
    ++FrameCounter;
    DeltaTimeSeconds = DeltaSeconds;
    RealTimeSeconds += DeltaSeconds;
    // A pause stops TimeSeconds, and with it tick intervals and life spans, while RealTimeSeconds
    // runs on.
    if (!bPaused)
    {
        TimeSeconds += DeltaSeconds;
        UnpausedTimeSeconds += DeltaSeconds;
    }
    // What arrived from the network is applied before anything ticks; what changed is sent after.
    if (NetDriver) NetDriver->TickDispatch(DeltaSeconds);
    // Players-only mode ticks the viewports only: the players' pawns, controllers and their components.
    RunTickGroups(bPlayersOnly && TickType == LEVELTICK_All ? LEVELTICK_ViewportsOnly : TickType, DeltaSeconds);
    // Listeners get the tick type as the caller gave it, even when players-only mode narrowed it
    // for the groups.
    FWorldDelegates::OnWorldPostActorTick.Broadcast(this, TickType, DeltaSeconds);
    if (!bPaused) TimerManager->Tick(DeltaSeconds);
    UpdateLevelStreaming();
    TickLifeSpans();
    TickWorldSubsystems(DeltaSeconds);
    // Tested afresh, because something that ticked may have called CleanupWorld, which clears
    // NetDriver.
    if (NetDriver) NetDriver->TickFlush(DeltaSeconds);
    bInTick = false;
}

namespace
{
// The conditions of one frame, copied once before the walk. A tick that pauses the world midway
// therefore does not change which functions this frame runs.
struct FTickFrame
{
    uint64 Frame = 0;
    double Now = 0.0;
    float DeltaSeconds = 0.0f;
    ELevelTick TickType = LEVELTICK_All;
    bool bPaused = false;
    bool bDedicatedServer = false;
};

// Absorbs rounding in the summed clock. An interval due at 0.5 counts as due at 0.4999995, since
// adding the slack gives 0.5000005.
constexpr double IntervalSlack = 1e-6;

// The walk's candidate bits: 2^16, a few candidates a word at the sizes levels have.
constexpr int32 CandidateBitWords = 1024;
uint32 CandidateBit(const FTickFunction* Function)
{
    // The shift by 48 leaves the top 16 bits, a value from 0 to 65535, which exactly covers 1024
    // words of 64 bits. Two addresses can share a bit, so a set bit means "perhaps" and only a
    // clear one settles the question.
    return static_cast<uint32>((reinterpret_cast<uintptr_t>(Function) * 0x9E3779B97F4A7C15ull) >> 48);
}
}

// Everything that can tick this frame is taken before the first group runs: functions registered
// by a tick (a newly spawned actor's) start at the next frame. The walk reads each level's schedules
// and its own candidate list; it touches a function to read its prerequisites (when it has any) and to
// run it, and an interval function that is not due not at all.
void UWorld::RunTickGroups(ELevelTick TickType, float DeltaSeconds)
{
    FTickFrame Frame;
    Frame.Frame = FrameCounter;
    Frame.Now = TimeSeconds;
    Frame.DeltaSeconds = DeltaSeconds;
    Frame.TickType = TickType;
    Frame.bPaused = bPaused;
    Frame.bDedicatedServer = NetMode == NM_DedicatedServer;

    // These arrays are members and keep their contents between frames, which is what lets an
    // unchanged frame reuse them.
    TArray<FTickWalkCandidate>& Candidates = TickWalkCandidates;
    TArray<uint64>& CandidateBits = TickWalkCandidateBits;
    bool bCandidateBits = false;
    // The levels whose walk began end it however the frame leaves.
    struct FWalkedLevels
    {
        TArray<ULevel*> Levels;
        ~FWalkedLevels()
        {
            for (ULevel* Level : Levels) Level->EndTickWalk();
        }
    } Walked;
    // The candidates and their prerequisites found the last time hold as long as no level's enabled
    // list and no function's prerequisites changed since, and the frame takes the same kinds of
    // function (paused, dedicated server): this frame then takes the same candidates in the same order.
    bool bSameAsFound = TickWalkFound.bValid && TickWalkFound.PrerequisiteEdits == FTickFunction::PrerequisiteEdits &&
                        TickWalkFound.bPaused == Frame.bPaused && TickWalkFound.bDedicatedServer == Frame.bDedicatedServer;
    // Counts levels that are not null, matching the recorded list, which leaves null ones out as
    // well.
    int32 LevelIndex = 0;
    for (ULevel* Level : Levels)
    {
        if (!Level) continue;
        Level->BeginTickWalk(Frame.Frame);
        Walked.Levels.Add(Level);
        const TArray<std::pair<ULevel*, uint64>>& Found = TickWalkFound.Levels;
        // The recorded list must match in order, level by level, and each level's version must
        // still be the one seen then.
        bSameAsFound = bSameAsFound && LevelIndex < Found.Num() && Found[LevelIndex].first == Level && Found[LevelIndex].second == Level->EnabledListVersion;
        ++LevelIndex;
    }
    // Catches levels taken off the end: with three recorded and two left, both may match, yet 2 is
    // not 3.
    bSameAsFound = bSameAsFound && LevelIndex == TickWalkFound.Levels.Num();

    TArray<FTickWalkBefore>& Befores = TickWalkBefores;
    if (bSameAsFound)
    {
        // Only the values that belong to one frame are renewed. The group is read again from the
        // schedule because last frame's prerequisites may have raised it; the function, its place
        // and its range in Befores stay as found.
        for (int32 Index = 0; Index < Candidates.Num(); ++Index)
        {
            FTickWalkCandidate& Candidate = Candidates[Index];
            ULevel::FTickSchedule& Schedule = Candidate.Level->EnabledTickSchedules[Candidate.Place];
            Schedule.VisitedFrame = Frame.Frame;
            Schedule.Candidate = Index;
            Candidate.Group = Schedule.TickGroup;
            Candidate.bDone = false;
        }
    }
    else
    {
        Candidates.Reset();
        // Stays false until the new candidates and their prerequisites are complete, so a rebuild
        // that is cut short is not reused next frame.
        TickWalkFound.bValid = false;
        TickWalkFound.Levels.Reset();
        bool bAnyPrerequisites = false;
        for (ULevel* Level : Walked.Levels)
        {
            TickWalkFound.Levels.Add({Level, Level->EnabledListVersion});
            const TArray<FTickFunction*>& Functions = Level->EnabledTickFunctions.Functions;
            // Schedules runs parallel to Functions: the same Place names a function in one and its
            // timing data in the other.
            TArray<ULevel::FTickSchedule>& Schedules = Level->EnabledTickSchedules;
            for (int32 Place = 0; Place < Functions.Num(); ++Place)
            {
                ULevel::FTickSchedule& Schedule = Schedules[Place];
                if (Frame.bPaused && !Schedule.bTickEvenWhenPaused) continue;
                if (Frame.bDedicatedServer && !Schedule.bAllowTickOnDedicatedServer) continue;
                // A level listed twice gives its functions once.
                if (Schedule.VisitedFrame == Frame.Frame) continue;
                Schedule.VisitedFrame = Frame.Frame;
                // The back link that lets a function's address lead to its candidate index later
                // in this frame.
                Schedule.Candidate = Candidates.Num();
                bAnyPrerequisites |= Schedule.bHasPrerequisites;
                FTickWalkCandidate& Candidate = Candidates.AddDefaulted_GetRef();
                Candidate.Function = Functions[Place];
                Candidate.Level = Level;
                Candidate.Place = Place;
                Candidate.Group = Schedule.TickGroup;
            }
        }
        TickWalkFound.bAnyPrerequisites = bAnyPrerequisites;
    }

    // The candidate a prerequisite names, INDEX_NONE when this frame did not take it. Found by its
    // address in the levels' lists: a prerequisite that is not ticking is not read, and one whose
    // object is gone is never read.
    const auto FindCandidate = [this, &Frame, &Candidates, &CandidateBits, &bCandidateBits](const FTickFunction* Function)
    {
        // The bits are made at the frame's first look (a frame without prerequisites makes none).
        if (!bCandidateBits)
        {
            CandidateBits.SetNumZeroed(CandidateBitWords);
            // SetNumZeroed clears only elements it adds, so bits left by an earlier frame have to
            // be wiped here.
            std::fill(CandidateBits.begin(), CandidateBits.end(), 0);
            for (const FTickWalkCandidate& Candidate : Candidates)
            {
                const uint32 Bit = CandidateBit(Candidate.Function);
                CandidateBits[Bit / 64] |= uint64(1) << (Bit % 64);
            }
            bCandidateBits = true;
        }
        const uint32 Bit = CandidateBit(Function);
        // A clear bit proves that the function is no candidate and saves the search through the
        // levels. A set bit still needs that search.
        if (!(CandidateBits[Bit / 64] & (uint64(1) << (Bit % 64)))) return static_cast<int32>(INDEX_NONE);
        for (const ULevel* Level : Levels)
        {
            if (!Level) continue;
            const int32 Candidate = Level->FindTickWalkCandidate(Function, Frame.Frame);
            if (Candidate != INDEX_NONE) return Candidate;
        }
        return static_cast<int32>(INDEX_NONE);
    };
    // The schedule of a candidate: where the level kept it when the frame started, else (it was
    // switched or registered again since) where it is now; null when it is no longer listed.
    const auto ScheduleOf = [](const FTickWalkCandidate& Candidate) -> ULevel::FTickSchedule*
    {
        const TArray<FTickFunction*>& Functions = Candidate.Level->EnabledTickFunctions.Functions;
        // Compares addresses without reading the function. The slot counts only while it still
        // holds this same function, since removals may have put another one there.
        if (Functions.IsValidIndex(Candidate.Place) && Functions[Candidate.Place] == Candidate.Function) return &Candidate.Level->EnabledTickSchedules[Candidate.Place];
        FTickFunction* Function = Candidate.Function;
        if (!Function->IsTickFunctionRegistered() || !Function->IsTickFunctionEnabled()) return nullptr;
        return Function->GetRegisteredLevel()->FindTickSchedule(Function);
    };

    // Each candidate's prerequisites that are candidates too, found once (the others are not read again
    // this frame; a prerequisite's object is asked whether it lives each time it counts).
    const uint64 PrerequisiteEditsAtStart = FTickFunction::PrerequisiteEdits;
    if (!bSameAsFound)
    {
        Befores.Reset();
    }
    if (!bSameAsFound && TickWalkFound.bAnyPrerequisites)
    {
        for (FTickWalkCandidate& Candidate : Candidates)
        {
            if (!Candidate.Level->EnabledTickSchedules[Candidate.Place].bHasPrerequisites) continue;
            // Befores is one flat array in which each candidate owns a run. If the first has two
            // entries and the next three, the next starts at 2 and its count is 5 - 2 = 3.
            Candidate.FirstBefore = Befores.Num();
            for (const FTickPrerequisite& Prerequisite : Candidate.Function->GetPrerequisites())
            {
                const int32 Before = FindCandidate(Prerequisite.PrerequisiteTickFunction);
                // The object is kept along with the index, so its life can be tested each time
                // without touching the prerequisite function.
                if (Before != INDEX_NONE) Befores.Add({Before, Prerequisite.PrerequisiteObject});
            }
            Candidate.NumBefores = Befores.Num() - Candidate.FirstBefore;
        }
    }
    if (!bSameAsFound)
    {
        TickWalkFound.bValid = true;
        // Edits made by this frame's ticks raise the counter past this value, and the next frame
        // then builds its lists anew.
        TickWalkFound.PrerequisiteEdits = PrerequisiteEditsAtStart;
        TickWalkFound.bPaused = Frame.bPaused;
        TickWalkFound.bDedicatedServer = Frame.bDedicatedServer;
    }

    // A prerequisite in a later group moves its dependents there (repeated until nothing moves).
    for (int32 Pass = 0; !Befores.IsEmpty() && Pass < Candidates.Num(); ++Pass)
    {
        // One pass may not be enough. If C waits for B and B for A, listed as C, B, A with A in a
        // later group, the first pass moves B, the second moves C, and the third finds nothing to
        // move. Groups only ever rise, so a circle of prerequisites settles as well.
        bool bMoved = false;
        for (FTickWalkCandidate& Candidate : Candidates)
        {
            for (int32 Entry = Candidate.FirstBefore; Entry < Candidate.FirstBefore + Candidate.NumBefores; ++Entry)
            {
                const FTickWalkBefore& Before = Befores[Entry];
                if (Candidates[Before.Candidate].Group > Candidate.Group && Before.Object.IsValid())
                {
                    Candidate.Group = Candidates[Before.Candidate].Group;
                    bMoved = true;
                }
            }
        }
        if (!bMoved) break;
    }

    const auto Execute = [&Frame, &ScheduleOf](const FTickWalkCandidate& Candidate)
    {
        // Looked up when the turn comes, because an earlier tick may have switched this function
        // off or moved its schedule. Null means it no longer ticks.
        ULevel::FTickSchedule* Schedule = ScheduleOf(Candidate);
        if (!Schedule) return;
        double Delta = Frame.DeltaSeconds;
        if (Schedule->TickInterval > 0.0f)
        {
            // A negative last time means the function has not ticked yet: it runs at once with the
            // frame's delta and is next due one interval later.
            if (Schedule->LastTickGameTimeSeconds >= 0.0)
            {
                if (Frame.Now + IntervalSlack < Schedule->NextDueGameTimeSeconds) return;
                Delta = Frame.Now - Schedule->LastTickGameTimeSeconds;
                // Counts on from the due time rather than from now, so late frames do not shift
                // the rhythm. With an interval of 0.5 due at 1.5, a frame at 1.6 makes the next
                // one due at 2.0. If the following frame comes only at 3.2, 2.5 is already past,
                // so the due time becomes 3.7 and missed ticks are not made up.
                Schedule->NextDueGameTimeSeconds += Schedule->TickInterval;
                if (Schedule->NextDueGameTimeSeconds + IntervalSlack <= Frame.Now) Schedule->NextDueGameTimeSeconds = Frame.Now + Schedule->TickInterval;
            }
            else
            {
                Schedule->NextDueGameTimeSeconds = Frame.Now + Schedule->TickInterval;
            }
        }
        // Both times are written before the call, because the tick may register or remove
        // functions and so change the array Schedule points into.
        Schedule->LastTickGameTimeSeconds = Frame.Now;
        Candidate.Function->LastTickGameTimeSeconds = Frame.Now;
        Candidate.Function->ExecuteTick(static_cast<float>(Delta), Frame.TickType);
    };

    // Runs a candidate after its prerequisites of the same group (earlier groups have already run).
    // Its prerequisites are read as they are when its turn comes.
    const auto Run = [&](auto& Self, int32 Index, ETickingGroup Group) -> void
    {
        if (Candidates[Index].bDone) return;
        // Marked before its prerequisites run, which ends circles: if A and B wait for each other,
        // A is marked, B finds A done and runs, then A runs.
        Candidates[Index].bDone = true;
        const FTickWalkCandidate& Candidate = Candidates[Index];
        if (FTickFunction::PrerequisiteEdits == PrerequisiteEditsAtStart)
        {
            // No prerequisites changed since the frame started: the ones found then.
            for (int32 Entry = Candidate.FirstBefore; Entry < Candidate.FirstBefore + Candidate.NumBefores; ++Entry)
            {
                const FTickWalkBefore& Before = Befores[Entry];
                if (Candidates[Before.Candidate].Group == Group && Before.Object.IsValid()) Self(Self, Before.Candidate, Group);
            }
            Execute(Candidate);
            return;
        }
        // Prerequisites changed during this frame, so the stored runs may be out of date and the
        // function's own list is read. Groups are not worked out again: a new prerequisite only
        // affects order within the same group.
        const ULevel::FTickSchedule* Schedule = ScheduleOf(Candidate);
        const bool bHasPrerequisites = Schedule ? Schedule->bHasPrerequisites : !Candidate.Function->GetPrerequisites().IsEmpty();
        if (bHasPrerequisites)
        {
            const TArray<FTickPrerequisite>& Prerequisites = Candidate.Function->GetPrerequisites();
            // The count is read again on each round, since a prerequisite run from this loop may
            // edit the list.
            for (int32 Entry = 0; Entry < Prerequisites.Num(); ++Entry)
            {
                const FTickPrerequisite& Prerequisite = Prerequisites[Entry];
                const int32 Before = FindCandidate(Prerequisite.PrerequisiteTickFunction);
                if (Before != INDEX_NONE && Candidates[Before].Group == Group && Prerequisite.Get()) Self(Self, Before, Group);
            }
        }
        Execute(Candidate);
    };

    uint32 Groups = 0;
    // One bit for each group in use, taken after the moves above. Candidates in groups 0 and 3
    // give binary 1001, and the loop below skips groups 1 and 2 without a scan.
    for (const FTickWalkCandidate& Candidate : Candidates) Groups |= 1u << Candidate.Group;
    for (int32 Group = TG_PrePhysics; Group <= TG_LastDemotable; ++Group)
    {
        if (!(Groups & (1u << Group))) continue;
        for (int32 Index = 0; Index < Candidates.Num(); ++Index)
        {
            // Within a group the order is that of the levels and their lists, except where a
            // prerequisite is pulled forward. Run ignores those already done.
            if (Candidates[Index].Group == Group) Run(Run, Index, static_cast<ETickingGroup>(Group));
        }
    }
    // Groups past the last one (newly spawned) run at the end.
    if (Groups >> (TG_LastDemotable + 1))
    {
        for (int32 Index = 0; Index < Candidates.Num(); ++Index)
        {
            if (Candidates[Index].Group > TG_LastDemotable) Run(Run, Index, Candidates[Index].Group);
        }
    }
}

// Sets, replaces or cancels an actor's life span. The old entry goes in any case, so zero or a
// negative value just cancels it; entries of vanished actors are cleared in the same sweep.
void UWorld::SetActorLifeSpan(AActor* Actor, float LifeSpan)
{
    if (!Actor) return;
    for (int32 Index = LifeSpans.Num() - 1; Index >= 0; --Index)
    {
        AActor* Existing = LifeSpans[Index].Actor.Get();
        if (!Existing || Existing == Actor) LifeSpans.RemoveAt(Index);
    }
    if (LifeSpan > 0.0f)
    {
        FLifeSpanEntry Entry;
        Entry.Actor = Actor;
        // Stored as a moment on the world clock: 5 seconds set at time 12 expire at 17, and a
        // pause in between puts that off.
        Entry.ExpiresAt = TimeSeconds + LifeSpan;
        LifeSpans.Add(Entry);
    }
}

// Gives the time left, never below zero. An actor without an entry also gets 0, so the result does
// not tell "none set" from "just run out".
float UWorld::GetActorLifeSpan(const AActor* Actor) const
{
    for (const FLifeSpanEntry& Entry : LifeSpans)
    {
        if (Entry.Actor.Get() == Actor) return static_cast<float>(FMath::Max(0.0, Entry.ExpiresAt - TimeSeconds));
    }
    return 0.0f;
}

void UWorld::TickLifeSpans()
{
    // Expired actors are gathered first and told afterwards, because LifeSpanExpired may set or
    // cancel life spans and so change the array being walked.
    TArray<AActor*> Expired;
    for (int32 Index = LifeSpans.Num() - 1; Index >= 0; --Index)
    {
        AActor* Actor = LifeSpans[Index].Actor.Get();
        if (!Actor || Actor->IsActorBeingDestroyed())
        {
            LifeSpans.RemoveAt(Index);
        }
        else if (LifeSpans[Index].ExpiresAt <= TimeSeconds + IntervalSlack)
        {
            // The walk goes backwards, so inserting at the front brings back the order in which
            // the life spans were set.
            Expired.Insert(Actor, 0);
            LifeSpans.RemoveAt(Index);
        }
    }
    for (AActor* Actor : Expired)
    {
        // Tested again because the expiry of one actor may already have destroyed a later one in
        // the list.
        if (IsValid(Actor) && !Actor->IsActorBeingDestroyed()) Actor->LifeSpanExpired();
    }
}

void UWorld::TickWorldSubsystems(float DeltaSeconds)
{
    // The call is made during a pause too and passes the paused state on, so that which objects
    // still tick is decided there.
    FTickableGameObject::TickObjects(this, DeltaSeconds, bPaused);
}
