/*
 * Registers the customization data types for reflection and holds the rules for the names in a
 * descriptor. Descriptors refer to content by name, and their fields are marked for saving; the
 * asset classes hold the meshes, material parameters and morph ranges behind such names. The name
 * checks decide whether a descriptor's names can serve as parts of a content path. FillDeformData
 * turns the ranges of a deform asset into the fixed values a descriptor can keep.
 */
#include "Customization/RZ_CustomizationAssets.h"

#include "Animation/AnimInstance.h"
#include "Components/SkeletalMeshComponent.h"
#include "Materials/MaterialInterface.h"
#include "Misc/Paths.h"
#include "RZ_SaveUtilities.h"
#include "System/TarnwickGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERZ_CustomizationAssetType)
    .Value("Mesh", ERZ_CustomizationAssetType::Mesh)
    .Value("Parameter", ERZ_CustomizationAssetType::Parameter)
    .Value("Deform", ERZ_CustomizationAssetType::Deform);

IMPLEMENT_ENUM(ERZ_CustomizationAssetReleasableState)
    .Value("Data", ERZ_CustomizationAssetReleasableState::Data)
    .Value("Testing", ERZ_CustomizationAssetReleasableState::Testing)
    .Value("Releasable", ERZ_CustomizationAssetReleasableState::Releasable);

IMPLEMENT_STRUCT(FRZ_CustomizationSlotDescriptor)
    .Property("SlotTag", &ThisStruct::SlotTag, CPF_Edit | CPF_SaveGame)
    .Property("SlotMesh", &ThisStruct::SlotMesh, CPF_Edit | CPF_SaveGame)
    .Property("SlotParameters", &ThisStruct::SlotParameters, CPF_Edit | CPF_SaveGame)
    .Property("SlotAttachSocket", &ThisStruct::SlotAttachSocket, CPF_Edit | CPF_SaveGame);

// Holds one settled value, and is marked for saving, whereas FRZ_CustomizationMorphTarget holds
// the range such a value is drawn from.
IMPLEMENT_STRUCT(FRZ_MorphTarget)
    .Property("MorphTargetName", &ThisStruct::MorphTargetName, CPF_Edit | CPF_SaveGame)
    .Property("MorphTargetValue", &ThisStruct::MorphTargetValue, CPF_Edit | CPF_SaveGame);

IMPLEMENT_STRUCT(FRZ_CustomizationDeformData).Property("MorphTargets", &ThisStruct::MorphTargets, CPF_Edit | CPF_SaveGame);

// DeformName says which deform was chosen, while DeformData holds the values drawn for it. Both
// are marked for saving, so a drawn look can be kept instead of being drawn again.
IMPLEMENT_STRUCT(FRZ_CharacterCustomizationDescriptor)
    .Property("CharacterType", &ThisStruct::CharacterType, CPF_Edit | CPF_SaveGame)
    .Property("DeformName", &ThisStruct::DeformName, CPF_Edit | CPF_SaveGame)
    .Property("SkinOverrideParameters", &ThisStruct::SkinOverrideParameters, CPF_Edit | CPF_SaveGame)
    .Property("CharacterScale", &ThisStruct::CharacterScale, CPF_Edit | CPF_SaveGame)
    .Property("CustomizationSlots", &ThisStruct::CustomizationSlots, CPF_Edit | CPF_SaveGame)
    .Property("DeformData", &ThisStruct::DeformData, CPF_Edit | CPF_SaveGame);

// An editable range on an asset. It has no save flag, because only the value drawn from it goes
// into a descriptor.
IMPLEMENT_STRUCT(FRZ_CustomizationMorphTarget)
    .Property("MorphTargetName", &ThisStruct::MorphTargetName, CPF_Edit)
    .Property("MorphTargetMinValue", &ThisStruct::MorphTargetMinValue, CPF_Edit)
    .Property("MorphTargetMaxValue", &ThisStruct::MorphTargetMaxValue, CPF_Edit);

IMPLEMENT_CLASS(URZ_BaseCustomizationAsset)
    .Property("Icon", &ThisClass::Icon, CPF_Edit)
    .Property("ReleasableState", &ThisClass::ReleasableState, CPF_Edit)
    .Property("AllowedCharacterTypes", &ThisClass::AllowedCharacterTypes, CPF_Edit)
    .Property("AllowedSlots", &ThisClass::AllowedSlots, CPF_Edit)
    .Property("BlockedSlots", &ThisClass::BlockedSlots, CPF_Edit)
    .Property("AllowedGender", &ThisClass::AllowedGender, CPF_Edit)
    .Property("bShowInCustomizationScreen", &ThisClass::bShowInCustomizationScreen, CPF_Edit);

IMPLEMENT_CLASS(URZ_SkeletalMeshCustomizationAsset)
    .Property("SkeletalMesh", &ThisClass::SkeletalMesh, CPF_Edit)
    .Property("OverrideMaterials", &ThisClass::OverrideMaterials, CPF_Edit)
    .Property("UseCustomAnimationBlueprint", &ThisClass::UseCustomAnimationBlueprint, CPF_Edit)
    .Property("AttachSocketName", &ThisClass::AttachSocketName, CPF_Edit)
    .Property("AnimationBlueprint", &ThisClass::AnimationBlueprint, CPF_Edit);

IMPLEMENT_CLASS(URZ_CharacterMeshCustomizationAsset).Property("MorphTargetsToApply", &ThisClass::MorphTargetsToApply, CPF_Edit);
IMPLEMENT_CLASS(URZ_ClothingPieceCustomizationAsset);
IMPLEMENT_CLASS(URZ_HairStyleCustomizationAsset);

IMPLEMENT_CLASS(URZ_ParameterCustomizationAsset)
    .Property("ScalarParameters", &ThisClass::ScalarParameters, CPF_Edit)
    .Property("VectorParameters", &ThisClass::VectorParameters, CPF_Edit)
    .Property("TextureParameters", &ThisClass::TextureParameters, CPF_Edit);

IMPLEMENT_CLASS(URZ_DeformCustomizationAsset).Property("MorphTargets", &ThisClass::MorphTargets, CPF_Edit);

// Returns the first slot with exactly this tag, or nullptr. The pointer leads into
// CustomizationSlots, so it must not be kept across changes to that array.
const FRZ_CustomizationSlotDescriptor* FRZ_CharacterCustomizationDescriptor::FindSlot(const FGameplayTag& SlotTag) const
{
    for (const FRZ_CustomizationSlotDescriptor& Slot : CustomizationSlots)
    {
        if (Slot.SlotTag == SlotTag) return &Slot;
    }
    return nullptr;
}

namespace RZ_CustomizationNames
{
// The reserved word for a random pick. Presets compare names with it, so content that really had
// this name couldn't be chosen directly: selecting it would start a draw.
FName RandomName()
{
    static const FName Random(TEXT("Random"));
    return Random;
}

// Tells whether a name can stand as a single part of a content path. OutReason may be null, and it
// is written only when the name is refused.
bool IsAcceptableContentName(FName Name, FString* OutReason)
{
    // None means nothing was chosen, which is a valid state for each name in a descriptor.
    if (Name.IsNone()) return true;
    const FString Text = Name.ToString();
    if (!RZ_SaveUtilities::IsSafePathComponent(Text))
    {
        if (OutReason)
        {
            FString Why;
            // Asked only for the wording of the message, as the decision is already made. If it
            // finds nothing to object to, the length is given as the reason.
            FPaths::IsValidPathComponent(Text, &Why);
            *OutReason = FString::Printf(TEXT("'%s' is no acceptable content name: %s"), *Text,
                                         Why.IsEmpty() ? TEXT("The name is too long.") : *Why);
        }
        return false;
    }
    // A dot would start the object part of a content path.
    if (Text.Contains(TEXT(".")))
    {
        if (OutReason) *OutReason = FString::Printf(TEXT("'%s' is no acceptable content name: The name contains the character '.'."), *Text);
        return false;
    }
    return true;
}

// Checks the deform, the skin override and the three names of each slot, and stops at the first
// one refused, so OutReason describes that name only. A descriptor whose names are all None
// passes.
bool IsAcceptableDescriptor(const FRZ_CharacterCustomizationDescriptor& Descriptor, FString* OutReason)
{
    if (!IsAcceptableContentName(Descriptor.DeformName, OutReason)) return false;
    if (!IsAcceptableContentName(Descriptor.SkinOverrideParameters, OutReason)) return false;
    for (const FRZ_CustomizationSlotDescriptor& Slot : Descriptor.CustomizationSlots)
    {
        if (!IsAcceptableContentName(Slot.SlotMesh, OutReason) || !IsAcceptableContentName(Slot.SlotParameters, OutReason) ||
            !IsAcceptableContentName(Slot.SlotAttachSocket, OutReason))
        {
            return false;
        }
    }
    return true;
}
}

URZ_BaseCustomizationAsset::URZ_BaseCustomizationAsset()
{
    // Subclasses start from these values too, since the base constructor runs before theirs.
    AssetName = FName(TEXT("CustomizationAsset"));
    AllowedGender = TarnwickGameplayTags::Customization_Gender_Any;
}

// Draws one value for each named morph target of the asset and adds it to DeformData.
void URZ_DeformCustomizationAsset::FillDeformData(const URZ_DeformCustomizationAsset* Asset, FRZ_CustomizationDeformData& DeformData)
{
    // Values that are already there are kept, so calling this again doesn't change a look that was
    // drawn or loaded before. To get new values, the caller has to empty MorphTargets first.
    if (!IsValid(Asset) || DeformData.MorphTargets.Num() > 0) return;
    for (const FRZ_CustomizationMorphTarget& Range : Asset->MorphTargets)
    {
        if (Range.MorphTargetName.IsNone()) continue;
        // Drawn anew for each target, so the targets vary independently of each other.
        const float R = FMath::FRand();
        // Moves from the minimum towards the maximum by the share R. With a range of -0.5 to 1.5
        // and R = 0.25 the value is -0.5 + 0.25 * 2 = 0. Equal ends give a fixed value.
        DeformData.MorphTargets.Add({Range.MorphTargetName, Range.MorphTargetMinValue + R * (Range.MorphTargetMaxValue - Range.MorphTargetMinValue)});
    }
}
