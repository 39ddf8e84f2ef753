#include "Game/TarnwickGameState.h"

#include "RZ_GameStateSubsystem.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ATarnwickGameState)
    .Property("ServerFPS", &ThisClass::ServerFPS)
        .Replicated()
    .Function("GetServerFPS", &ThisClass::GetServerFPS, FUNC_Const);

ATarnwickGameState::ATarnwickGameState()
{
    PrimaryActorTick.bCanEverTick = true;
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
    Subsystems.Initialize(this);
}

void ATarnwickGameState::BeginPlay()
{
    Super::BeginPlay();
    for (URZ_GameStateSubsystem* Subsystem : GetGameStateSubsystems())
    {
        if (HasAuthority()) AddReplicatedSubObject(Subsystem);
        Subsystem->BeginPlay();
    }
}

void ATarnwickGameState::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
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
    if (!HasAuthority() || DeltaSeconds <= 0.0f) return;
    const float FrameTimeMs = DeltaSeconds * 1000.0f;
    AverageFrameTimeMs = AverageFrameTimeMs > 0.0f ? 0.75f * AverageFrameTimeMs + 0.25f * FrameTimeMs : FrameTimeMs;
    ServerFPS = 1000.0f / AverageFrameTimeMs;
}
