#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"

// Kinds of customization asset.
enum class ERZ_CustomizationAssetType : uint8
{
    Mesh = 0,
    Parameter = 1,
    Deform = 2,
};
DECLARE_ENUM(ERZ_CustomizationAssetType)

enum class ERZ_CustomizationAssetReleasableState : uint8
{
    Data = 0,
    Testing = 1,
    Releasable = 2,
};
DECLARE_ENUM(ERZ_CustomizationAssetReleasableState)

// One body slot of a look: names of the slot's mesh and parameter assets in its character type's
// collection, and the socket on the main mesh its component attaches to.
struct FRZ_CustomizationSlotDescriptor
{
    DECLARE_STRUCT(FRZ_CustomizationSlotDescriptor)

    FGameplayTag SlotTag;
    FName SlotMesh;
    FName SlotParameters;
    FName SlotAttachSocket;

    bool operator==(const FRZ_CustomizationSlotDescriptor& Other) const = default;
};

struct FRZ_MorphTarget
{
    DECLARE_STRUCT(FRZ_MorphTarget)

    FName MorphTargetName;
    float MorphTargetValue = 0.0f;

    bool operator==(const FRZ_MorphTarget& Other) const = default;
};

// The morph-target values a look actually applies.
struct FRZ_CustomizationDeformData
{
    DECLARE_STRUCT(FRZ_CustomizationDeformData)

    TArray<FRZ_MorphTarget> MorphTargets;

    bool operator==(const FRZ_CustomizationDeformData& Other) const = default;
};

// A character's look. Content is named, never referenced: the names are resolved through the
// collection of CharacterType. Slots apply in array order.
struct FRZ_CharacterCustomizationDescriptor
{
    DECLARE_STRUCT(FRZ_CharacterCustomizationDescriptor)

    FGameplayTag CharacterType;
    FName DeformName;
    FName SkinOverrideParameters;
    // 0 leaves the main mesh's scale alone.
    float CharacterScale = 1.0f;
    TArray<FRZ_CustomizationSlotDescriptor> CustomizationSlots;
    FRZ_CustomizationDeformData DeformData;

    // A character type and at least one slot.
    bool HasAnyCustomization() const { return CharacterType.IsValid() && CustomizationSlots.Num() > 0; }
    // The first slot of the tag, or null.
    const FRZ_CustomizationSlotDescriptor* FindSlot(const FGameplayTag& SlotTag) const;

    bool operator==(const FRZ_CharacterCustomizationDescriptor& Other) const = default;
};

namespace RZ_CustomizationNames
{
// The literal a preset's name field may hold to draw one of its options.
FName RandomName();

// Whether a content name (an asset's object name, a slot's mesh or parameter name, a deform or
// skin name, an identity name) may be used: None, or text that could stand as one file-name
// component and one object name of a content path (no separators, dots, drive colons, control or
// file-system characters, not reserved, at most 200 bytes). Such names become soft paths, class
// paths and keys that peers send, so they follow the same rule as every other name that does.
bool IsAcceptableContentName(FName Name, FString* OutReason = nullptr);
// Every name a descriptor carries is acceptable.
bool IsAcceptableDescriptor(const FRZ_CharacterCustomizationDescriptor& Descriptor, FString* OutReason = nullptr);
}
