#pragma once

#include "CoreMinimal.h"
#include "Customization/RZ_CustomizationTypes.h"
#include "UObject/Object.h"

// An authored look: one name per slot ("Random" draws one of the slot's options), filled into a
// descriptor by PopulateDescriptor.
class URZ_CharacterCustomizationPreset : public UObject
{
    DECLARE_CLASS(URZ_CharacterCustomizationPreset, UObject)

public:
    URZ_CharacterCustomizationPreset();

    // Fills the descriptor from the preset: type, scale and skin, the body slot always, the head
    // (with the body's parameters) and the other slots whose mesh name is set. DeformData stays.
    void PopulateDescriptor(FRZ_CharacterCustomizationDescriptor& InDescriptor) const;

    // Option lists for editing: None, the names of every matching collection, then "Random" when
    // at least two names were found.
    TArray<FName> GetCharacterMeshNames() const;
    TArray<FName> GetCharacterMeshParameterNames() const;
    TArray<FName> GetHeadNames() const;
    TArray<FName> GetHeadParameterNames() const;
    TArray<FName> GetHairNames() const;
    TArray<FName> GetHairParameterNames() const;
    TArray<FName> GetBeardNames() const;
    TArray<FName> GetBeardParameterNames() const;
    TArray<FName> GetClothingTopNames() const;
    TArray<FName> GetClothingTopParameterNames() const;
    TArray<FName> GetClothingBottomNames() const;
    TArray<FName> GetClothingBottomParameterNames() const;
    TArray<FName> GetUnderwearTopNames() const;
    TArray<FName> GetUnderwearTopParameterNames() const;
    TArray<FName> GetUnderwearBottomNames() const;
    TArray<FName> GetUnderwearBottomParameterNames() const;
    TArray<FName> GetAccessoryNames() const;
    TArray<FName> GetAccessoryParameterNames() const;
    TArray<FName> GetBackNames() const;
    TArray<FName> GetBackParameterNames() const;
    TArray<FName> GetHatNames() const;
    TArray<FName> GetHatParameterNames() const;
    TArray<FName> GetSkinOverrideParameters() const;
    TArray<FName> GetCharacterMeshDeformNames() const;

    // Every name the preset may fill into a descriptor for the slot without a draw: its names in
    // the matching collections for the preset's gender (mesh names when bMesh, else parameter names).
    TArray<FName> GetCandidateNames(const FGameplayTag& SlotTag, bool bMesh) const;

    FGameplayTag CharacterType;
    float CharacterScale = 1.0f;
    FGameplayTag CharacterGender;
    FName CharacterMesh;
    FName CharacterMeshParameters;
    FName CharacterMeshDeform;
    FName Head;
    FName SkinOverrideParameters;
    FName ClothingTop;
    FName ClothingTopParameters;
    FName ClothingBottom;
    FName ClothingBottomParameters;
    FName UnderwearTop;
    FName UnderwearTopParameters;
    FName UnderwearBottom;
    FName UnderwearBottomParameters;
    FName Accessory;
    FName AccessoryParameters;
    FName Back;
    FName BackParameters;
    FName Hat;
    FName HatParameters;
    FName Hair;
    FName HairParameters;
    FName Beard;
    FName BeardParameters;

private:
    TArray<FName> OptionList(const FGameplayTag& SlotTag, bool bMesh) const;
    TArray<FName> DeformCandidates() const;
};
