#pragma once

#include "Containers/Map.h"
#include "CoreMinimal.h"
#include "Customization/RZ_CustomizationTypes.h"
#include "GameplayTagContainer.h"
#include "UObject/Object.h"

enum class ECustomizationValueType : uint8
{
    Empty = 0,
    Mesh = 1,
    Parameter = 2,
    AttachSocket = 3,
};
DECLARE_ENUM(ECustomizationValueType)

// A look edited slot by slot (scripts and tools): a character type, a deform name and one slot
// descriptor for each editable slot, in slot order.
class URZ_CharacterCustomizationConfigurator : public UObject
{
    DECLARE_CLASS(URZ_CharacterCustomizationConfigurator, UObject)

public:
    URZ_CharacterCustomizationConfigurator();

    // The nine editable slots (Body, Head, Hat, Hair, FacialHair, ClothingTop, ClothingBottom,
    // UnderwearTop, UnderwearBottom), each empty; type, gender and deform stay.
    void Reset();
    // The field of the slot; InvalidValue() for Empty or a slot the configurator does not edit.
    FName GetSlotDescriptorValue(const FGameplayTag& Tag, ECustomizationValueType CustomizationValueType) const;
    bool SetSlotDescriptorValue(const FGameplayTag& Tag, ECustomizationValueType CustomizationValueType, FName Value);
    // Type, deform and the descriptor's slots the configurator edits; other slots are ignored.
    void LoadFromDescriptor(const FRZ_CharacterCustomizationDescriptor& InDescriptor);
    // Type, deform and the slots in slot order; skin, scale and deform data of the descriptor stay.
    void PopulateDescriptor(FRZ_CharacterCustomizationDescriptor& InDescriptor) const;
    // "[Tag:%s Mesh:%s Param:%s Socket:%s]" per slot, appended in slot order.
    void ToStrings(TArray<FString>& Tags) const;

    // A name that equals None and no valid name (what a missing slot reads as).
    static FName InvalidValue();

    FGameplayTag CharacterType;
    FGameplayTag CharacterGender;
    FName CharacterMeshDeform;
    // Insertion order is slot order.
    TMap<FGameplayTag, FRZ_CustomizationSlotDescriptor> CustomizationSlots;
};
