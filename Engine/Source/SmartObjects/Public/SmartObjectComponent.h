#pragma once

#include "Components/SceneComponent.h"
#include "CoreMinimal.h"
#include "Engine/DataAsset.h"

// One slot of a smart object: where a user enters it, relative to the smart object's component.
struct FSmartObjectSlotDefinition
{
    DECLARE_STRUCT(FSmartObjectSlotDefinition)

    FVector Offset = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
};

// What a smart object offers: its slots, in order.
class USmartObjectDefinition : public UDataAsset
{
    DECLARE_CLASS(USmartObjectDefinition, UDataAsset)

public:
    USmartObjectDefinition() = default;

    TArray<FSmartObjectSlotDefinition> Slots;
};

// An object characters use through its slots (a bed, a bench). This carries only what spawning at a
// smart object needs: the definition and the entrances of its slots in the world. Claims, users and
// behaviours come with the smart-object system itself.
class USmartObjectComponent : public USceneComponent
{
    DECLARE_CLASS(USmartObjectComponent, USceneComponent)

public:
    USmartObjectComponent() = default;

    USmartObjectDefinition* GetDefinition() const { return DefinitionAsset.Get(); }
    void SetDefinition(USmartObjectDefinition* Definition) { DefinitionAsset = Definition; }

    // The world transforms of the definition's slot entrances (scale 1), in slot order; empty
    // without a definition.
    TArray<FTransform> GetSlotEntranceTransforms() const;

    TObjectPtr<USmartObjectDefinition> DefinitionAsset;
};
