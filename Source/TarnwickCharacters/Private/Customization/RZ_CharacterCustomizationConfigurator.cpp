/*
 * Keeps one editable entry per customization slot, keyed by gameplay tag, and converts between
 * that map and a character descriptor. Reset fills the map with a fixed set of empty slots; the
 * setter and LoadFromDescriptor change only entries that already exist, so Reset has to run before
 * either has any effect on slots. The getter and setter share one helper that picks the field for
 * a value type, and PopulateDescriptor writes the map back out.
 */
#include "Customization/RZ_CharacterCustomizationConfigurator.h"

#include "System/TarnwickGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ECustomizationValueType)
    .Value("Empty", ECustomizationValueType::Empty)
    .Value("Mesh", ECustomizationValueType::Mesh)
    .Value("Parameter", ECustomizationValueType::Parameter)
    .Value("AttachSocket", ECustomizationValueType::AttachSocket);

IMPLEMENT_CLASS(URZ_CharacterCustomizationConfigurator)
    .Property("CharacterType", &ThisClass::CharacterType, CPF_Edit | CPF_BlueprintVisible)
    .Property("CharacterGender", &ThisClass::CharacterGender, CPF_Edit | CPF_BlueprintVisible)
    .Property("CharacterMeshDeform", &ThisClass::CharacterMeshDeform, CPF_Edit | CPF_BlueprintVisible);

namespace
{
// Maps a value type to the matching field in Slot, so reading and writing use the same choice.
// Empty, or a value outside the enum, gives nullptr, which callers treat the same way as a missing
// slot. The pointer is valid only while the map entry stays in place.
FName* ConfiguratorField(FRZ_CustomizationSlotDescriptor& Slot, ECustomizationValueType Type)
{
    switch (Type)
    {
    case ECustomizationValueType::Mesh: return &Slot.SlotMesh;
    case ECustomizationValueType::Parameter: return &Slot.SlotParameters;
    case ECustomizationValueType::AttachSocket: return &Slot.SlotAttachSocket;
    default: return nullptr;
    }
}
}

URZ_CharacterCustomizationConfigurator::URZ_CharacterCustomizationConfigurator()
    : CharacterGender(TarnwickGameplayTags::Customization_Gender_Any)
{
}

// Marks a failed lookup. NAME_None can't serve for that, because it is the normal value of a slot
// with nothing chosen.
FName URZ_CharacterCustomizationConfigurator::InvalidValue()
{
    // A '/' never stands in a content name, so no valid name equals this one.
    static const FName Invalid(TEXT("/Invalid/"));
    return Invalid;
}

void URZ_CharacterCustomizationConfigurator::Reset()
{
    namespace Tags = TarnwickGameplayTags;
    CustomizationSlots.Empty();
    const FGameplayTag Slots[] = {Tags::Customization_Slot_Body,         Tags::Customization_Slot_Head,        Tags::Customization_Slot_Hat,
                                  Tags::Customization_Slot_Hair,         Tags::Customization_Slot_FacialHair,  Tags::Customization_Slot_ClothingTop,
                                  Tags::Customization_Slot_ClothingBottom, Tags::Customization_Slot_UnderwearTop, Tags::Customization_Slot_UnderwearBottom};
    for (const FGameplayTag& Tag : Slots)
    {
        // The initializer is positional: the tag, then mesh, parameters and attach socket. The tag
        // is stored in the value as well as the key because PopulateDescriptor copies only the
        // values.
        CustomizationSlots.Add(Tag, {Tag, NAME_None, NAME_None, NAME_None});
    }
}

FName URZ_CharacterCustomizationConfigurator::GetSlotDescriptorValue(const FGameplayTag& Tag, ECustomizationValueType CustomizationValueType) const
{
    // The cast gives the mutable entry the shared helper asks for; this method only reads through
    // it.
    FRZ_CustomizationSlotDescriptor* Slot = const_cast<URZ_CharacterCustomizationConfigurator*>(this)->CustomizationSlots.Find(Tag);
    const FName* Field = Slot ? ConfiguratorField(*Slot, CustomizationValueType) : nullptr;
    return Field ? *Field : InvalidValue();
}

bool URZ_CharacterCustomizationConfigurator::SetSlotDescriptorValue(const FGameplayTag& Tag, ECustomizationValueType CustomizationValueType, FName Value)
{
    FRZ_CustomizationSlotDescriptor* Slot = CustomizationSlots.Find(Tag);
    FName* Field = Slot ? ConfiguratorField(*Slot, CustomizationValueType) : nullptr;
    if (!Field) return false;
    *Field = Value;
    return true;
}

void URZ_CharacterCustomizationConfigurator::LoadFromDescriptor(const FRZ_CharacterCustomizationDescriptor& InDescriptor)
{
    CharacterType = InDescriptor.CharacterType;
    CharacterMeshDeform = InDescriptor.DeformName;
    for (const FRZ_CustomizationSlotDescriptor& Slot : InDescriptor.CustomizationSlots)
    {
        // A tag without an entry is skipped rather than added. Entries the descriptor doesn't
        // mention keep their earlier values, and if a tag occurs twice the later one wins.
        if (FRZ_CustomizationSlotDescriptor* Entry = CustomizationSlots.Find(Slot.SlotTag))
        {
            Entry->SlotMesh = Slot.SlotMesh;
            Entry->SlotParameters = Slot.SlotParameters;
            Entry->SlotAttachSocket = Slot.SlotAttachSocket;
        }
    }
}

void URZ_CharacterCustomizationConfigurator::PopulateDescriptor(FRZ_CharacterCustomizationDescriptor& InDescriptor) const
{
    InDescriptor.CharacterType = CharacterType;
    InDescriptor.DeformName = CharacterMeshDeform;
    // Old slots are dropped first, so filling the same descriptor twice doesn't double them. Empty
    // entries are written too: straight after Reset the descriptor gets nine slots.
    InDescriptor.CustomizationSlots.Reset();
    for (const auto& Pair : CustomizationSlots) InDescriptor.CustomizationSlots.Add(Pair.Value);
}

void URZ_CharacterCustomizationConfigurator::ToStrings(TArray<FString>& Tags) const
{
    for (const auto& Pair : CustomizationSlots)
    {
        const FRZ_CustomizationSlotDescriptor& Slot = Pair.Value;
        // Appends one line per slot without clearing Tags. An unset name prints as None, so a slot
        // with only the mesh Cap ends in "Mesh:Cap Param:None Socket:None]".
        Tags.Add(FString::Printf(TEXT("[Tag:%s Mesh:%s Param:%s Socket:%s]"), *Slot.SlotTag.GetTagName().ToString(), *Slot.SlotMesh.ToString(),
                                 *Slot.SlotParameters.ToString(), *Slot.SlotAttachSocket.ToString()));
    }
}
