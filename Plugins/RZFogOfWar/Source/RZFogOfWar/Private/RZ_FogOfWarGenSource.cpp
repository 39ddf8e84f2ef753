/*
 * Follows one view actor on the server and records its ground position for the fog grid.
 * InitializeFrom binds the actor and starts a looping timer; TryUpdatePosition then stores a new
 * position and raises the dirty flag once the actor has moved far enough. The subsystem reads the
 * position and lowers the flag during its reveal pass. Invalidate drops the binding, and has to
 * run before a different live actor can be bound.
 */
#include "RZ_FogOfWarGenSource.h"

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RZFogOfWarLog.h"
#include "RZ_FogOfWarSubsystem.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

// Reflected without the visual-scripting call flag; scripts call them.
IMPLEMENT_CLASS(URZ_FogOfWarGenSource)
    .Property("DistanceForUpdate", &ThisClass::DistanceForUpdate, CPF_Edit)
    .Function("InitializeFrom", &ThisClass::InitializeFrom, FUNC_None, {"GenSourceViewActor"})
        .Meta(TEXT("ScriptCallable"), TEXT("true"))
    .Function("Invalidate", &ThisClass::Invalidate, FUNC_None)
        .Meta(TEXT("ScriptCallable"), TEXT("true"))
    .Function("InvalidateDirty", &ThisClass::InvalidateDirty, FUNC_None)
        .Meta(TEXT("ScriptCallable"), TEXT("true"))
    .Function("GetPosition", &ThisClass::GetPosition, FUNC_None)
        .Meta(TEXT("ScriptCallable"), TEXT("true"))
    .Function("GetIsPositionDirty", &ThisClass::GetIsPositionDirty, FUNC_None)
        .Meta(TEXT("ScriptCallable"), TEXT("true"));

namespace
{
// Counts an actor as gone as soon as its destruction has begun, even while the pointer still
// resolves.
bool IsGenSourceActorGone(const AActor* Actor)
{
    return !IsValid(Actor) || Actor->IsActorBeingDestroyed();
}
}

URZ_FogOfWarGenSource::URZ_FogOfWarGenSource()
{
    PrimaryComponentTick.bCanEverTick = false;
}

void URZ_FogOfWarGenSource::BeginPlay()
{
    Super::BeginPlay();
    if (URZ_FogOfWarSubsystem* Subsystem = UWorld::GetSubsystem<URZ_FogOfWarSubsystem>(GetWorld()))
    {
        Subsystem->RegisterGenSource(this);
    }
}

void URZ_FogOfWarGenSource::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    Super::EndPlay(EndPlayReason);
    // Drops the timer and the delegate so that neither calls into a component that has ended play.
    Invalidate();
    if (URZ_FogOfWarSubsystem* Subsystem = UWorld::GetSubsystem<URZ_FogOfWarSubsystem>(GetWorld()))
    {
        Subsystem->UnregisterGenSource(this);
    }
}

void URZ_FogOfWarGenSource::InitializeFrom(AActor* InGenSourceViewActor)
{
    UWorld* World = GetWorld();
    if (!World || World->GetNetMode() == NM_Client || GetOwnerRole() != ROLE_Authority) return;
    if (IsGenSourceActorGone(InGenSourceViewActor))
    {
        UE_LOG(LogRZFogOfWar, Warning, TEXT("FogOfWarGenSource: InitializeFrom: GenSourceViewActor is not valid."));
        return;
    }
    if (!IsGenSourceActorGone(GenSourceViewActor))
    {
        UE_LOG(LogRZFogOfWar, Warning, TEXT("FogOfWarGenSource: InitializeFrom: GenSourceViewActor is already valid. Call Invalidate first."));
        return;
    }
    GenSourceViewActor = InGenSourceViewActor;
    // GetViewActorPosition reads the member set just above, so the order matters. Raising the flag
    // here lets the first reveal happen without any movement.
    Position = GetViewActorPosition();
    bIsPositionDirty = true;
    EndPlayHandle = InGenSourceViewActor->OnEndPlay.AddUObject(this, &ThisClass::OnGenSourceViewActorEndPlay);
    World->GetTimerManager().SetTimer(UpdateTimerHandle, this, &ThisClass::TryUpdatePosition, UpdateInterval, true, UpdateInterval);
}

void URZ_FogOfWarGenSource::Invalidate()
{
    // The handle belongs to this actor's delegate, so it must be removed before the pointer is
    // cleared.
    if (IsValid(GenSourceViewActor.Get()) && EndPlayHandle.IsValid()) GenSourceViewActor->OnEndPlay.Remove(EndPlayHandle);
    EndPlayHandle.Reset();
    GenSourceViewActor = nullptr;
    bIsPositionDirty = false;
    Position = FVector2D(0.0, 0.0);
    if (UpdateTimerHandle.IsValid())
    {
        if (UWorld* World = GetWorld()) World->GetTimerManager().ClearTimer(UpdateTimerHandle);
        UpdateTimerHandle.Invalidate();
    }
}

void URZ_FogOfWarGenSource::OnGenSourceViewActorEndPlay(AActor* Actor, EEndPlayReason::Type EndPlayReason)
{
    // Other end-play reasons keep the binding; TryUpdatePosition drops it later if the actor turns
    // out to be gone.
    if (EndPlayReason == EEndPlayReason::Destroyed) Invalidate();
}

FVector2D URZ_FogOfWarGenSource::GetViewActorPosition() const
{
    if (IsGenSourceActorGone(GenSourceViewActor))
    {
        UE_LOG(LogRZFogOfWar, Warning, TEXT("FogOfWarGenSource: GetViewActorPosition: GenSourceViewActor is not valid."));
        return FVector2D(0.0, 0.0);
    }
    if (!GenSourceViewActor->GetRootComponent()) return FVector2D(0.0, 0.0);
    const FVector Location = GenSourceViewActor->GetActorLocation();
    return FVector2D(Location.X, Location.Y);
}

void URZ_FogOfWarGenSource::TryUpdatePosition()
{
    if (IsGenSourceActorGone(GenSourceViewActor))
    {
        UE_LOG(LogRZFogOfWar, Warning, TEXT("FogOfWarGenSource: TryUpdatePosition: GenSourceViewActor is not valid. Invalidating."));
        Invalidate();
        return;
    }
    const FVector2D NewPosition = GetViewActorPosition();
    // Matters when DistanceForUpdate is 0: a distance of 0 would pass the test below and mark a
    // motionless actor dirty on each timer call.
    if (NewPosition.X == Position.X && NewPosition.Y == Position.Y) return;
    // Measured from the last stored position, not the last sample, so slow movement adds up. With
    // a threshold of 100 and steps of 40 in one direction, the third step (120) triggers the
    // update.
    if (FVector2D::Distance(Position, NewPosition) >= DistanceForUpdate)
    {
        Position = NewPosition;
        bIsPositionDirty = true;
    }
}
