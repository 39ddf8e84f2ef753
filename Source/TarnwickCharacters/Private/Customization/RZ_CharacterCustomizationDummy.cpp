/*
 * Shows a customization preset on a preview actor. RefreshDummy is the central step: it clears the
 * old result, decides which preset is in use, turns it into GeneratedDescriptor and hands that to
 * the customization component together with the main mesh. It runs after component initialization
 * and after duplication. When an identity class is set, the actor and that class's default object
 * share one preset, and bUsesIdentityPreset remembers this between refreshes.
 */
#include "Customization/RZ_CharacterCustomizationDummy.h"

#include "Animation/AnimInstance.h"
#include "Components/SceneComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Customization/RZ_CharacterCustomizationComponent.h"
#include "Customization/RZ_CharacterCustomizationPreset.h"
#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_ENUM(ERZ_PreviewAnimationMode)
    .Value("AnimationBlueprint", ERZ_PreviewAnimationMode::AnimationBlueprint)
    .Value("AnimationSingleNode", ERZ_PreviewAnimationMode::AnimationSingleNode);

IMPLEMENT_CLASS(ARZ_CharacterCustomizationDummy)
    .Property("CustomizationData", &ThisClass::CustomizationData, CPF_Edit)
    .Property("AnimationMode", &ThisClass::AnimationMode, CPF_Edit)
    .Property("AnimationToPlay", &ThisClass::AnimationToPlay, CPF_Edit)
    .Property("ShouldAnimateInEditor", &ThisClass::ShouldAnimateInEditor, CPF_Edit)
    .Property("bLightingChannel0", &ThisClass::bLightingChannel0, CPF_Edit)
    .Property("bLightingChannel1", &ThisClass::bLightingChannel1, CPF_Edit)
    .Property("bLightingChannel2", &ThisClass::bLightingChannel2, CPF_Edit)
    .Property("ForcedLodLevel", &ThisClass::ForcedLodLevel, CPF_Edit)
    .Property("GeneratedDescriptor", &ThisClass::GeneratedDescriptor, CPF_BlueprintReadOnly)
    .Property("DummyRoot", &ThisClass::DummyRoot, CPF_None)
    .Property("MainMeshComponent", &ThisClass::MainMeshComponent, CPF_None)
    .Property("CustomizationComponent", &ThisClass::CustomizationComponent, CPF_None)
    .Property("bUsesIdentityPreset", &ThisClass::bUsesIdentityPreset, CPF_BlueprintReadOnly);

ARZ_CharacterCustomizationDummy::ARZ_CharacterCustomizationDummy()
{
    // The root has to exist before the mesh can attach to it. Default subobjects can only be
    // created while the constructor runs.
    DummyRoot = CreateDefaultSubobject<USceneComponent>(TEXT("RootComponent"));
    RootComponent = DummyRoot.Get();
    MainMeshComponent = CreateDefaultSubobject<USkeletalMeshComponent>(TEXT("MainMeshComponent"));
    MainMeshComponent->SetupAttachment(DummyRoot.Get());
    CustomizationComponent = CreateDefaultSubobject<URZ_CharacterCustomizationComponent>(TEXT("CustomizationComponent"));
}

void ARZ_CharacterCustomizationDummy::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    // An actor without a preset gets its own, with itself as outer, so the refresh below has
    // something to read.
    if (!IsValid(CustomizationData.Get())) CustomizationData = NewObject<URZ_CharacterCustomizationPreset>(this);
    RefreshDummy();
}

// Drops what the component built from the last descriptor. RefreshDummy calls it first as well, so
// old slots don't mix with the new ones.
void ARZ_CharacterCustomizationDummy::PrepareForDuplicate()
{
    if (!CustomizationComponent) return;
    CustomizationComponent->CleanupAllSlots();
    CustomizationComponent->CleanupGeneratedData();
}

void ARZ_CharacterCustomizationDummy::PostDuplicate(bool bDuplicateForPIE)
{
    Super::PostDuplicate(bDuplicateForPIE);
    // Rebuilds the copy's slots and generated data from its preset.
    RefreshDummy();
}

void ARZ_CharacterCustomizationDummy::RefreshDummy()
{
    // Every refresh draws new deform values.
    PrepareForDuplicate();
    // The last state is kept before the flag is cleared. The flag turns true again only if an
    // identity is found below, and comparing the two shows whether the identity was removed since
    // the last refresh.
    const bool bUsedIdentityPreset = bUsesIdentityPreset;
    bUsesIdentityPreset = false;
    if (IdentityToModify && IdentityToModify->IsChildOf(URZ_BaseTovelkIdentityData::StaticClass()))
    {
        // This is the class default object, shared by everything that uses the identity class, so
        // a preset set on it is visible beyond this actor.
        if (URZ_BaseTovelkIdentityData* Identity = IdentityToModify->GetDefaultObject<URZ_BaseTovelkIdentityData>())
        {
            URZ_CharacterCustomizationPreset* IdentityPreset = Identity->GetIdentityCustomizationPreset();
            // An identity without a valid preset takes over the actor's; otherwise the actor drops
            // its own and uses the identity's. Either way both then point at the same object, and
            // edits made here reach the identity.
            if (!IsValid(IdentityPreset))
                Identity->SetIdentityCustomizationPreset(CustomizationData.Get());
            else
                CustomizationData = IdentityPreset;
            bUsesIdentityPreset = true;
        }
    }
    // True only on the first refresh after the identity went away. The next one finds the old flag
    // already false, so the private copy isn't copied again and edits to it stay.
    if (bUsedIdentityPreset && !bUsesIdentityPreset && IsValid(CustomizationData.Get()))
    {
        // Later edits no longer reach the identity's preset.
        CustomizationData = DuplicateObject(CustomizationData.Get(), this);
    }
    // Without a valid preset GeneratedDescriptor keeps its previous contents, and those are
    // applied below.
    if (IsValid(CustomizationData.Get())) CustomizationData->PopulateDescriptor(GeneratedDescriptor);
    if (CustomizationComponent)
    {
        CustomizationComponent->SetLightChannels(bLightingChannel0, bLightingChannel1, bLightingChannel2);
        CustomizationComponent->SetMainCustomizationMesh(MainMeshComponent.Get());
        CustomizationComponent->SetBaseCustomizationDescriptor(GeneratedDescriptor, true);
    }
    // The engine's mesh component models neither single-node animation, lighting channels nor
    // forced LODs; the blueprint mode's anim instance class is set.
    if (IsValid(MainMeshComponent.Get()) && AnimationMode == ERZ_PreviewAnimationMode::AnimationBlueprint)
    {
        // A class that doesn't derive from UAnimInstance is replaced by nullptr. In single-node
        // mode the mesh keeps whatever class it had.
        MainMeshComponent->SetAnimInstanceClass(AnimBlueprintClass && AnimBlueprintClass->IsChildOf(UAnimInstance::StaticClass()) ? AnimBlueprintClass : nullptr);
    }
    if (CustomizationComponent)
    {
        CustomizationComponent->SetLightChannels(bLightingChannel0, bLightingChannel1, bLightingChannel2);
        CustomizationComponent->SetForcedLodLevel(ForcedLodLevel);
    }
}
