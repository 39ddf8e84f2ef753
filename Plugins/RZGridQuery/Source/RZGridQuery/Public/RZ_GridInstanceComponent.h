#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Math/Box.h"
#include "Math/Transform.h"
#include "RZ_GridQueryTypes.h"

class USceneComponent;
class URZ_GridQueryManager;
class URZ_GridQuerySubsystem;

// Puts its actor into the grid of GridTag: registers one box when play begins, follows the actor
// (or OverrideComponent) when it moves by more than MoveUpdateThreshold on some axis, and removes
// the box when play ends. Each registration makes a manager of its own, so the component's item is
// its manager's id with instance index -1. Game thread only.
class URZ_GridInstanceComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_GridInstanceComponent, UActorComponent)

public:
    URZ_GridInstanceComponent();

    bool AutoRegisterInstance = true;
    bool AutoMove = true;
    FGameplayTag GridTag;
    // When not zero, the box is the instance location plus and minus these half sizes.
    FVector PredefinedExtents = FVector::ZeroVector;
    float MoveUpdateThreshold = 5.0f;
    TObjectPtr<USceneComponent> OverrideComponent;
    FName OverrideSocketName = NAME_None;
    TObjectPtr<URZ_GridQuerySubsystem> GridQuerySubsystem;
    TObjectPtr<URZ_GridQueryManager> GridQueryManager;

    // Registers the instance under a new manager whose owner is OptionalOwner, or the actor.
    void RegisterInstance(UObject* OptionalOwner = nullptr);
    void UnregisterInstance();
    // Brings the stored box to the instance's present state; nothing while no item is stored.
    void MoveInstance();
    void SetOverrideComponentAndReregister(USceneComponent* InOverrideComponent);
    FBox GetBoundingBox() const;
    FTransform GetInstanceTransform() const;

    // The box and item in the grid; an invalid box and the empty item while unregistered.
    const FBox& GetRegisteredBounds() const { return RegisteredBounds; }
    const FRZ_GridQueryItem& GetRegisteredItem() const { return RegisteredItem; }

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
    URZ_GridQuerySubsystem* FindSubsystem();
    bool HasLiveManager() const;
    void ClearRegistration();

    FBox RegisteredBounds;
    FVector RegisteredLocation = FVector::ZeroVector;
    FRZ_GridQueryItem RegisteredItem;
};
