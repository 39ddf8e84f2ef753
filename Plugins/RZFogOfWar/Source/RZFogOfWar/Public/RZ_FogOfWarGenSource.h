#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "Math/Vector2D.h"

// Makes a view actor explore the fog of war: on the server it records the actor's X and Y each time
// the actor has moved DistanceForUpdate from the last recorded place, and the fog's reveal pass
// reveals a disc around the recorded place. Content adds it to an actor and calls InitializeFrom.
class URZ_FogOfWarGenSource : public UActorComponent
{
    DECLARE_CLASS(URZ_FogOfWarGenSource, UActorComponent)

public:
    // Seconds between two looks at the view actor.
    static constexpr float UpdateInterval = 0.5f;

    URZ_FogOfWarGenSource();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // Starts following the actor (server only); refused while another actor is followed.
    void InitializeFrom(AActor* InGenSourceViewActor);
    // Stops following: no actor, not dirty, position (0, 0), no timer.
    void Invalidate();
    void InvalidateDirty() { bIsPositionDirty = false; }
    FVector2D GetPosition() const { return Position; }
    bool GetIsPositionDirty() const { return bIsPositionDirty; }
    AActor* GetGenSourceViewActor() const { return GenSourceViewActor; }
    FTimerHandle GetUpdateTimerHandle() const { return UpdateTimerHandle; }

    // World units the view actor must move before its new place is recorded.
    float DistanceForUpdate = 500.0f;

private:
    void OnGenSourceViewActorEndPlay(AActor* Actor, EEndPlayReason::Type EndPlayReason);
    FVector2D GetViewActorPosition() const;
    void TryUpdatePosition();

    TObjectPtr<AActor> GenSourceViewActor;
    FVector2D Position = FVector2D(0.0, 0.0);
    bool bIsPositionDirty = false;
    FTimerHandle UpdateTimerHandle;
    FDelegateHandle EndPlayHandle;
};
