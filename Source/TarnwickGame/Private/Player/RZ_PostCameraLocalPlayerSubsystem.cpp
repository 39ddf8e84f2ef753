/*
 * Raises a blueprint event for a local player after the world's actors have ticked, when the
 * camera managers have already been updated for the frame.
 */
#include "Player/RZ_PostCameraLocalPlayerSubsystem.h"

#include "Camera/PlayerCameraManager.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_PostCameraLocalPlayerSubsystem)
    .Event("PostCameraTick", &ThisClass::PostCameraTick_Implementation, FUNC_BlueprintEvent, {"DeltaTime"});

void URZ_PostCameraLocalPlayerSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    bDeinitialized = false;
    PostActorTickHandle = FWorldDelegates::OnWorldPostActorTick.AddUObject(this, &ThisClass::HandleWorldPostActorTick);
}

void URZ_PostCameraLocalPlayerSubsystem::Deinitialize()
{
    // Set before unsubscribing, so a handler call that still arrives during shutdown returns at
    // once.
    bDeinitialized = true;
    if (PostActorTickHandle.IsValid())
    {
        FWorldDelegates::OnWorldPostActorTick.Remove(PostActorTickHandle);
        PostActorTickHandle.Reset();
    }
    Super::Deinitialize();
}

void URZ_PostCameraLocalPlayerSubsystem::PostCameraTick(float DeltaTime)
{
    // Calls by name so that a blueprint override runs; the text must match the event name
    // registered above.
    ProcessEventWithArgs(this, TEXT("PostCameraTick"), DeltaTime);
}

void URZ_PostCameraLocalPlayerSubsystem::HandleWorldPostActorTick(UWorld* World, ELevelTick TickType, float DeltaSeconds)
{
    if (bDeinitialized || HasAnyFlags(RF_BeginDestroyed)) return;
    ULocalPlayer* LocalPlayer = GetLocalPlayer();
    // The delegate is global and fires for each ticking world, such as several play sessions in
    // the editor, so other worlds are filtered out. Time-only ticks and worlds being torn down are
    // skipped next.
    if (!IsValid(LocalPlayer) || !IsValid(World) || World != LocalPlayer->GetWorld()) return;
    if (!World->IsGameWorld() || World->IsTearingDown() || TickType == LEVELTICK_TimeOnly) return;
    APlayerController* Controller = LocalPlayer->GetPlayerController(World);
    if (!Controller || !Controller->PlayerCameraManager) return;
    PostCameraTick(DeltaSeconds);
}
