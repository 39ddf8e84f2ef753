#pragma once

#include "Character/RZ_CharacterActorComponent.h"
#include "Customization/RZ_CustomizationTypes.h"
#include "UObject/WeakObjectPtr.h"

#include <memory>

class UMaterialInstanceDynamic;
class URZ_CharacterCustomizationCollection;
class URZ_CharacterCustomizationPreset;
class URZ_ParameterCustomizationAsset;
class URZ_SkeletalMeshCustomizationAsset;
class USkeletalMeshComponent;
struct FStreamableHandle;

DECLARE_MULTICAST_DELEGATE(FOnCustomizationUpdateFinishedDelegate);

// What one slot shows at run time.
struct FRZ_CustomizationSlotEntry
{
    DECLARE_STRUCT(FRZ_CustomizationSlotEntry)

    TObjectPtr<USkeletalMeshComponent> EntryComponent;
    FGameplayTag EntrySlotTag;
    TArray<TWeakObjectPtr<UMaterialInstanceDynamic>> SlotMaterialInstances;
    TObjectPtr<URZ_SkeletalMeshCustomizationAsset> SlotSkeletalMesh;
    TObjectPtr<URZ_ParameterCustomizationAsset> SlotParameters;
    FName SlotAttachSocket;
    bool SlotOwnsComponentLifetime = false;
};

// Turns a customization descriptor into the look of a character. The server merges the base
// descriptor and the slot overrides into the final descriptor, which replicates; every machine
// loads the final descriptor's assets in one request and applies them.
//
// Clients ask for a look through the server calls below; the server applies a request only when
// every name in it is one the collection of the character's type offers for that slot and the
// character's gender (or the preset is a real preset of that type), so nothing else reaches the
// final descriptor and the other players.
class URZ_CharacterCustomizationComponent : public URZ_CharacterActorComponent
{
    DECLARE_CLASS(URZ_CharacterCustomizationComponent, URZ_CharacterActorComponent)

public:
    URZ_CharacterCustomizationComponent();

    void SetBaseCustomizationDescriptor(const FRZ_CharacterCustomizationDescriptor& InDescriptor, bool GenerateNewDescriptor);
    void SetBaseCustomizationDescriptorFromPreset(URZ_CharacterCustomizationPreset* InPreset, bool GenerateNewDescriptor);
    void AddSlotOverride(const FRZ_CustomizationSlotDescriptor& SlotDescriptor, bool GenerateNewDescriptor);
    void RemoveSlotOverride(const FGameplayTag& SlotTag, bool GenerateNewDescriptor);
    void ClearAllSlotOverrides(bool GenerateNewDescriptor);
    FRZ_CharacterCustomizationDescriptor CopyBaseCustomizationDescriptor() const { return BaseCustomizationDescriptor; }
    FRZ_CharacterCustomizationDescriptor CopyFinalCustomizationDescriptor() const { return FinalCustomizationDescriptor; }
    bool HasAnyCustomization() const { return FinalCustomizationDescriptor.HasAnyCustomization(); }
    void SetMainCustomizationMesh(USkeletalMeshComponent* InMainCustomizationMesh) { MainCustomizationMesh = InMainCustomizationMesh; }
    void SetForcedLodLevel(int32 InLodLevel);
    void SetLightChannels(bool bInLightChannel0, bool bInLightChannel1, bool bInLightChannel2);
    void SetSkinOverrideFromName(FName InAssetName);
    void ClearSkinOverride();
    void CleanupAllSlots();
    void CleanupGeneratedData() { FinalCustomizationDescriptor.DeformData.MorphTargets.Empty(); }

    // Client requests, checked on the server (see the class comment). Gender is the character's
    // (CustomizationGender); a preset sets it.
    void Server_RequestSlotChoice(const FRZ_CustomizationSlotDescriptor& SlotDescriptor);
    void Server_RequestPreset(URZ_CharacterCustomizationPreset* Preset);
    void Server_RequestSkinOverride(FName InAssetName);
    // The checks themselves: whether the choice may be applied to this character.
    bool IsAllowedSlotChoice(const FRZ_CustomizationSlotDescriptor& SlotDescriptor, FString* OutReason = nullptr) const;
    bool IsAllowedPreset(const URZ_CharacterCustomizationPreset* Preset, FString* OutReason = nullptr) const;
    bool IsAllowedSkinOverride(FName InAssetName, FString* OutReason = nullptr) const;

    void OnRep_FinalCustomizationDescriptor() { ApplyCustomization(); }
    void OnRep_SkinOverrideName() { ResolveSkinOverride(); }
    void OnCustomizationAssetsLoaded();
    void OnSkinOverrideAssetLoaded(const FSoftObjectPath& AssetPath, UObject* LoadedObject);

    const TMap<FGameplayTag, FRZ_CustomizationSlotEntry>& GetCustomizationSlots() const { return CustomizationSlots; }
    URZ_CharacterCustomizationCollection* GetCustomizationCollection() const { return CustomizationCollection; }
    const TSharedPtr<FStreamableHandle>& GetCustomizationLoadHandle() const { return CustomizationLoadHandle; }

    FRZ_CharacterCustomizationDescriptor FinalCustomizationDescriptor;
    FRZ_CharacterCustomizationDescriptor BaseCustomizationDescriptor;
    TMap<FGameplayTag, FRZ_CustomizationSlotDescriptor> SlotOverrides;
    TObjectPtr<URZ_CharacterCustomizationCollection> CustomizationCollection;
    TObjectPtr<USkeletalMeshComponent> MainCustomizationMesh;
    TArray<TObjectPtr<USkeletalMeshComponent>> GeneratedCustomizationMeshes;
    TMap<FGameplayTag, FRZ_CustomizationSlotEntry> CustomizationSlots;
    FName SkinOverrideName;
    TObjectPtr<URZ_ParameterCustomizationAsset> SkinOverrideParameters;
    TSharedPtr<FStreamableHandle> CustomizationLoadHandle;
    FOnCustomizationUpdateFinishedDelegate OnCustomizationUpdateFinished;
    bool bLightChannel0 = true;
    bool bLightChannel1 = true;
    bool bLightChannel2 = true;
    int32 ForcedLodLevel = 0;
    // The gender whose assets client requests may choose; set on the server (a preset sets it).
    FGameplayTag CustomizationGender;

protected:
    virtual void Server_RequestSlotChoice_Implementation(const FRZ_CustomizationSlotDescriptor& SlotDescriptor);
    virtual void Server_RequestPreset_Implementation(URZ_CharacterCustomizationPreset* Preset);
    virtual void Server_RequestSkinOverride_Implementation(FName InAssetName);

private:
    void GenerateFinalDescriptor();
    void ApplyCustomization();
    void ResolveCustomizationCollection();
    void ResolveSkinOverride();
    void ApplySkinOverride();
    void CreateSlotComponent(FRZ_CustomizationSlotEntry& Entry);
    void ApplySlotMesh(FRZ_CustomizationSlotEntry& Entry);
    static void ApplyParameters(FRZ_CustomizationSlotEntry& Entry, const URZ_ParameterCustomizationAsset* Parameters);
    static void ResetEntry(FRZ_CustomizationSlotEntry& Entry);
    static void ResetMaterials(FRZ_CustomizationSlotEntry& Entry);
    bool IsServer() const;

    TSharedPtr<FStreamableHandle> SkinLoadHandle;
    // The morph targets of the last application, in the order they were set.
    TArray<FRZ_MorphTarget> AppliedMorphTargets;

public:
    const TArray<FRZ_MorphTarget>& GetAppliedMorphTargets() const { return AppliedMorphTargets; }
};
