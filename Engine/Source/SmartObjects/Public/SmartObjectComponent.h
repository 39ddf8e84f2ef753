#pragma once

#include "Components/SceneComponent.h"
#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "SmartObjectTypes.h"

// What a slot offers; the game derives its own behaviours (activities) from it.
class USmartObjectBehaviorDefinition : public UDataAsset
{
    DECLARE_CLASS(USmartObjectBehaviorDefinition, UDataAsset)

public:
    USmartObjectBehaviorDefinition() = default;
};

// One slot of a smart object: where it is relative to the smart object's component, its behaviours and
// the entrances a user may take.
struct FSmartObjectSlotDefinition
{
    DECLARE_STRUCT(FSmartObjectSlotDefinition)

    FVector Offset = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    TArray<TObjectPtr<USmartObjectBehaviorDefinition>> BehaviorDefinitions;
    TArray<FSmartObjectSlotEntranceAnnotation> EntranceAnnotations;
};

// What a smart object offers: its slots, in order.
class USmartObjectDefinition : public UDataAsset
{
    DECLARE_CLASS(USmartObjectDefinition, UDataAsset)

public:
    USmartObjectDefinition() = default;

    TArray<FSmartObjectSlotDefinition> Slots;
};

// An object characters use through its slots (a bed, a bench): its definition, the entrances of its slots
// in the world, and its registration with the world's smart-object subsystem, which holds the slots'
// claims. Registration happens at begin play (RegisterToSubsystem) and ends with end of play.
class USmartObjectComponent : public USceneComponent
{
    DECLARE_CLASS(USmartObjectComponent, USceneComponent)

public:
    USmartObjectComponent() = default;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    USmartObjectDefinition* GetDefinition() const { return DefinitionAsset.Get(); }
    void SetDefinition(USmartObjectDefinition* Definition) { DefinitionAsset = Definition; }

    // The world transforms of the definition's slot entrances (scale 1), in slot order; empty
    // without a definition.
    TArray<FTransform> GetSlotEntranceTransforms() const;
    // The world transform of the slot at SlotIndex (scale 1); identity for an index it lacks.
    FTransform GetSlotTransform(int32 SlotIndex) const;

    // Registers with the world's smart-object subsystem when there is one and a definition is set.
    virtual void RegisterToSubsystem();
    FSmartObjectHandle GetRegisteredHandle() const { return RegisteredHandle; }
    void SetRegisteredHandle(FSmartObjectHandle Handle) { RegisteredHandle = Handle; }

    TObjectPtr<USmartObjectDefinition> DefinitionAsset;

private:
    FSmartObjectHandle RegisteredHandle;
};
