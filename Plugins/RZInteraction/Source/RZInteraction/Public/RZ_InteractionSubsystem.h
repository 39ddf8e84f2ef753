#pragma once

#include "CollisionHandling/CollisionSnapshot.h"
#include "CollisionHandling/InteractableCollisionSettings.h"
#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/ObjectPtr.h"

class AActor;

// Makes what gameplay scripts choose interactable: whole actors, whose primitive components are
// given a blocking response on the interaction channel under collision snapshots, restored when the
// actor leaves the chosen set. Every call names the complete set; the subsystem moves to it.
class URZ_InteractionSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_InteractionSubsystem, UWorldSubsystem)

public:
    URZ_InteractionSubsystem() = default;
    ~URZ_InteractionSubsystem() override = default;

    // Actors that left the list get their collision back; listed actors that are not applied yet
    // get the settings on every visible primitive component that does not block the channel.
    void ApplyCollisionToActor(const TArray<AActor*>& InActorsToApplyCollisionTo, const FInteractableCollisionSettings& CollisionSettings);
    // The actors whose collision is applied.
    TArray<AActor*> GetActorsWithEnabledCollision() const;

protected:
    TMap<TObjectPtr<AActor>, FCollisionSnapshots> ActorCollisions;

private:
    void RevertCollision(const TArray<AActor*>& InActorsToApplyCollisionTo);
    void ShouldModifyCollision(const TArray<AActor*>& InActorsToApplyCollisionTo, int32 Index, const FInteractableCollisionSettings& CollisionSettings);
    static bool IsVisibleComponent(const UPrimitiveComponent* Component);
};
