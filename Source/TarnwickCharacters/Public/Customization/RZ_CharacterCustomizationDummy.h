#pragma once

#include "CoreMinimal.h"
#include "Customization/RZ_CustomizationTypes.h"
#include "GameFramework/Actor.h"

class URZ_CharacterCustomizationComponent;
class URZ_CharacterCustomizationPreset;
class USceneComponent;
class USkeletalMeshComponent;

// How the preview's main mesh animates (the engine's two modes a preview uses).
enum class ERZ_PreviewAnimationMode : uint8
{
    AnimationBlueprint = 0,
    AnimationSingleNode = 1,
};
DECLARE_ENUM(ERZ_PreviewAnimationMode)

// A preview actor: a main mesh and a customization component dressed from a preset. With
// IdentityToModify set it edits that identity data class's own preset in place.
class ARZ_CharacterCustomizationDummy : public AActor
{
    DECLARE_CLASS(ARZ_CharacterCustomizationDummy, AActor)

public:
    ARZ_CharacterCustomizationDummy();

    // After the components are registered: makes a preset when there is none, then refreshes.
    void PostInitializeComponents() override;
    void PostDuplicate(bool bDuplicateForPIE) override;
    // Before the dummy is duplicated: the generated look is let go.
    void PrepareForDuplicate();
    // Takes the identity's preset (or gives it the dummy's), draws a new descriptor from the preset
    // and dresses the preview.
    void RefreshDummy();

    UClass* IdentityToModify = nullptr;
    TObjectPtr<URZ_CharacterCustomizationPreset> CustomizationData;
    ERZ_PreviewAnimationMode AnimationMode = ERZ_PreviewAnimationMode::AnimationBlueprint;
    TObjectPtr<UObject> AnimationToPlay;
    UClass* AnimBlueprintClass = nullptr;
    bool ShouldAnimateInEditor = true;
    bool bLightingChannel0 = true;
    bool bLightingChannel1 = true;
    bool bLightingChannel2 = true;
    int32 ForcedLodLevel = 0;
    FRZ_CharacterCustomizationDescriptor GeneratedDescriptor;
    TObjectPtr<USceneComponent> DummyRoot;
    TObjectPtr<USkeletalMeshComponent> MainMeshComponent;
    TObjectPtr<URZ_CharacterCustomizationComponent> CustomizationComponent;
    bool bUsesIdentityPreset = false;
};
