/*
 * Hosts the world-wide components of a match and a collection of game state subsystems, and
 * measures the server's frame rate. The subsystems are created before the components initialize,
 * started in BeginPlay, and stopped and released in EndPlay. The server alone computes ServerFPS;
 * clients receive it by replication.
 */
#include "Game/TarnwickGameState.h"

#include "Engine/World.h"
#include "RZ_SpawnPointRegistryComponent.h"
#include "Compendium/RZ_LoreComponent.h"
#include "Map/GeneratedMap/RZ_GeneratedWorldMapManager.h"
#include "PCG/RZ_PCGSaveComponent.h"
#include "RZ_GameStateSubsystem.h"
#include "RZ_SaveSessionComponent.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ATarnwickGameState)
    .Property("MapManager", &ThisClass::MapManager, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("SaveSessionComponent", &ThisClass::SaveSessionComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("LoreComponent", &ThisClass::LoreComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("PCGSaveComponent", &ThisClass::PCGSaveComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("SpawnPointRegistryComponent", &ThisClass::SpawnPointRegistryComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("ServerFPS", &ThisClass::ServerFPS)
        .Replicated()
    .Function("GetServerFPS", &ThisClass::GetServerFPS, FUNC_Const)
    .Function("GetGlobalMapManager", &ATarnwickGameState::GetGlobalMapManager, FUNC_Static | FUNC_BlueprintCallable, {"WorldContextObject"});

ATarnwickGameState::ATarnwickGameState()
{
    PrimaryActorTick.bCanEverTick = true;
    MapManager = CreateDefaultSubobject<URZ_GeneratedWorldMapManager>(TEXT("MapManager"));
    SaveSessionComponent = CreateDefaultSubobject<URZ_SaveSessionComponent>(TEXT("SaveSessionComponent"));
    LoreComponent = CreateDefaultSubobject<URZ_LoreComponent>(TEXT("LoreComponent"));
    PCGSaveComponent = CreateDefaultSubobject<URZ_PCGSaveComponent>(TEXT("PCGSaveComponent"));
    SpawnPointRegistryComponent = CreateDefaultSubobject<URZ_SpawnPointRegistryComponent>(TEXT("SpawnPointRegistryComponent"));
}

// Usable from any object that can name its world. A bad context object, no world, or a game state
// of another class is logged as an error and gives null, so callers must check the result.
URZ_GeneratedWorldMapManager* ATarnwickGameState::GetGlobalMapManager(const UObject* WorldContextObject)
{
    if (!IsValid(WorldContextObject))
    {
        UE_LOG(LogTarnwick, Error, TEXT("ATarnwickGameState::GetWorldMapManager: WorldContextObject is not valid"));
        return nullptr;
    }
    UWorld* World = WorldContextObject->GetWorld();
    ATarnwickGameState* GameState = World ? World->GetGameState<ATarnwickGameState>() : nullptr;
    if (!IsValid(GameState))
    {
        UE_LOG(LogTarnwick, Error, TEXT("ATarnwickGameState::GetWorldMapManager: GameState is not valid"));
        return nullptr;
    }
    return GameState->MapManager;
}

void ATarnwickGameState::SeamlessTravelTransitionCheckpoint(bool bToTransitionMap)
{
    // Acts only on the way into the transition map; the second checkpoint, with false, leaves the
    // callbacks alone.
    if (bToTransitionMap && IsValid(LoreComponent)) LoreComponent->EmptyRegisteredCallbacks();
}

TArray<URZ_GameStateSubsystem*> ATarnwickGameState::GetGameStateSubsystems() const
{
    TArray<URZ_GameStateSubsystem*> Result;
    for (USubsystem* Subsystem : Subsystems.GetAllSubsystems())
    {
        if (URZ_GameStateSubsystem* GameStateSubsystem = Cast<URZ_GameStateSubsystem>(Subsystem)) Result.Add(GameStateSubsystem);
    }
    return Result;
}

void ATarnwickGameState::PreInitializeComponents()
{
    Super::PreInitializeComponents();
    // Must run before BeginPlay, which walks this collection; subsystems missing by then would be
    // neither replicated nor started.
    Subsystems.Initialize(this);
}

void ATarnwickGameState::BeginPlay()
{
    Super::BeginPlay();
    for (URZ_GameStateSubsystem* Subsystem : GetGameStateSubsystems())
    {
        // The list of replicated subobjects belongs to the server, hence the authority check.
        // Registration comes before the subsystem's own BeginPlay, so what it sets there can
        // already replicate.
        if (HasAuthority()) AddReplicatedSubObject(Subsystem);
        Subsystem->BeginPlay();
    }
}

void ATarnwickGameState::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Mirrors BeginPlay: each subsystem leaves the replication list and ends play while the
    // collection still holds it. Deinitialize has to follow the loop, since it releases the
    // subsystems.
    for (URZ_GameStateSubsystem* Subsystem : GetGameStateSubsystems())
    {
        if (HasAuthority()) RemoveReplicatedSubObject(Subsystem);
        Subsystem->EndPlay(EndPlayReason);
    }
    Subsystems.Deinitialize();
    Super::EndPlay(EndPlayReason);
}

void ATarnwickGameState::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // A frame time of zero is skipped, as it would put a zero average under the division below.
    if (!HasAuthority() || DeltaSeconds <= 0.0f) return;
    const float FrameTimeMs = DeltaSeconds * 1000.0f;
    // Smooths over past frames, with a quarter of the weight on the newest. From an average of 20
    // ms, a 40 ms frame gives 15 + 10 = 25 ms, shown as 40 FPS. The first measured frame is taken
    // whole, so the value does not climb from zero.
    AverageFrameTimeMs = AverageFrameTimeMs > 0.0f ? 0.75f * AverageFrameTimeMs + 0.25f * FrameTimeMs : FrameTimeMs;
    ServerFPS = 1000.0f / AverageFrameTimeMs;
}
