/*
 * Holds the customization choices for a character and turns them into a descriptor. The lists
 * offered for each choice come from the collections that match CharacterType, with an entry for
 * nothing and, when there is a real choice, one for a random pick. PopulateDescriptor uses the
 * same candidate names to replace a random pick for a slot mesh, slot parameter or deform with a
 * drawn one. The preset itself isn't changed, so each call may give another result.
 */
#include "Customization/RZ_CharacterCustomizationPreset.h"

#include "Customization/RZ_CharacterCustomizationCollection.h"
#include "System/TarnwickGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_CharacterCustomizationPreset)
    .Property("CharacterType", &ThisClass::CharacterType, CPF_Edit)
    .Property("CharacterScale", &ThisClass::CharacterScale, CPF_Edit)
    .Property("CharacterGender", &ThisClass::CharacterGender, CPF_Edit)
    .Property("CharacterMesh", &ThisClass::CharacterMesh, CPF_Edit)
    .Property("CharacterMeshParameters", &ThisClass::CharacterMeshParameters, CPF_Edit)
    .Property("CharacterMeshDeform", &ThisClass::CharacterMeshDeform, CPF_Edit)
    .Property("Head", &ThisClass::Head, CPF_Edit)
    .Property("SkinOverrideParameters", &ThisClass::SkinOverrideParameters, CPF_Edit)
    .Property("ClothingTop", &ThisClass::ClothingTop, CPF_Edit)
    .Property("ClothingTopParameters", &ThisClass::ClothingTopParameters, CPF_Edit)
    .Property("ClothingBottom", &ThisClass::ClothingBottom, CPF_Edit)
    .Property("ClothingBottomParameters", &ThisClass::ClothingBottomParameters, CPF_Edit)
    .Property("UnderwearTop", &ThisClass::UnderwearTop, CPF_Edit)
    .Property("UnderwearTopParameters", &ThisClass::UnderwearTopParameters, CPF_Edit)
    .Property("UnderwearBottom", &ThisClass::UnderwearBottom, CPF_Edit)
    .Property("UnderwearBottomParameters", &ThisClass::UnderwearBottomParameters, CPF_Edit)
    .Property("Accessory", &ThisClass::Accessory, CPF_Edit)
    .Property("AccessoryParameters", &ThisClass::AccessoryParameters, CPF_Edit)
    .Property("Back", &ThisClass::Back, CPF_Edit)
    .Property("BackParameters", &ThisClass::BackParameters, CPF_Edit)
    .Property("Hat", &ThisClass::Hat, CPF_Edit)
    .Property("HatParameters", &ThisClass::HatParameters, CPF_Edit)
    .Property("Hair", &ThisClass::Hair, CPF_Edit)
    .Property("HairParameters", &ThisClass::HairParameters, CPF_Edit)
    .Property("Beard", &ThisClass::Beard, CPF_Edit)
    .Property("BeardParameters", &ThisClass::BeardParameters, CPF_Edit);

namespace Tags = TarnwickGameplayTags;

namespace
{
// Picks one candidate with equal chance per list entry. RandRange includes both ends, hence Num()
// - 1: three candidates give an index from 0 to 2. The empty check is needed because the range
// would otherwise be 0 to -1; nothing to draw from yields NAME_None.
FName Draw(const TArray<FName>& Candidates)
{
    if (Candidates.Num() == 0) return NAME_None;
    return Candidates[FMath::RandRange(0, Candidates.Num() - 1)];
}

// Builds the list a user picks from: nothing first, then the names in their given order, then the
// random entry if it makes sense.
TArray<FName> WithNoneAndRandom(TArray<FName> Names)
{
    TArray<FName> List;
    List.Add(NAME_None);
    List.Append(Names);
    // The count includes the leading None, so random is offered only from two names on. One name
    // gives None and that name, two entries, and no random; two names make three entries, and
    // random becomes the fourth.
    if (List.Num() > 2) List.Add(RZ_CustomizationNames::RandomName());
    return List;
}
}

URZ_CharacterCustomizationPreset::URZ_CharacterCustomizationPreset()
{
    // Starts without a gender choice; the value is passed on as a filter whenever candidate names
    // are gathered.
    CharacterGender = Tags::Customization_Gender_Any;
}

// Joins the mesh or parameter names that all matching collections offer for a slot, filtered by
// the preset's gender. The result depends on CharacterType and CharacterGender at the time of the
// call, so changing either changes both the option lists and the random draws. Names aren't made
// unique here: one supplied by two collections is listed twice and is twice as likely to be drawn.
TArray<FName> URZ_CharacterCustomizationPreset::GetCandidateNames(const FGameplayTag& SlotTag, bool bMesh) const
{
    TArray<FName> Names;
    for (const URZ_CharacterCustomizationCollection* Collection : URZ_CharacterCustomizationCollection::LoadMatchingCollections(CharacterType))
    {
        Names.Append(bMesh ? Collection->GetAllNamesForMeshSlot(SlotTag, CharacterGender)
                           : Collection->GetAllNamesForParameterSlot(SlotTag, CharacterGender));
    }
    return Names;
}

// Deforms belong to no slot, so unlike the mesh and parameter names they are gathered by character
// type alone, with neither slot nor gender as a filter.
TArray<FName> URZ_CharacterCustomizationPreset::DeformCandidates() const
{
    TArray<FName> Names;
    for (const URZ_CharacterCustomizationCollection* Collection : URZ_CharacterCustomizationCollection::LoadMatchingCollections(CharacterType))
    {
        Names.Append(Collection->GetAllNamesForDeforms());
    }
    return Names;
}

TArray<FName> URZ_CharacterCustomizationPreset::OptionList(const FGameplayTag& SlotTag, bool bMesh) const
{
    return WithNoneAndRandom(GetCandidateNames(SlotTag, bMesh));
}

// Overwrites the descriptor's type, scale, skin override, slots and deform name. The body slot
// comes first, then the head, then the others in table order. Random picks are settled here, so
// the descriptor holds the drawn names for its slots and deform.
void URZ_CharacterCustomizationPreset::PopulateDescriptor(FRZ_CharacterCustomizationDescriptor& InDescriptor) const
{
    const FName Random = RZ_CustomizationNames::RandomName();
    // Passes a fixed name through unchanged, without checking that a collection still offers it.
    // Only the random entry leads to a draw, and if there are no candidates that draw gives
    // NAME_None.
    const auto Resolve = [&](FName Name, const FGameplayTag& SlotTag, bool bMesh)
    { return Name == Random ? Draw(GetCandidateNames(SlotTag, bMesh)) : Name; };
    // Mesh and parameters are drawn independently of each other, each from its own candidate list
    // for the slot.
    const auto AddSlot = [&](const FGameplayTag& SlotTag, FName Mesh, FName Parameters)
    {
        FRZ_CustomizationSlotDescriptor Slot;
        Slot.SlotTag = SlotTag;
        Slot.SlotMesh = Resolve(Mesh, SlotTag, true);
        Slot.SlotParameters = Resolve(Parameters, SlotTag, false);
        InDescriptor.CustomizationSlots.Add(Slot);
        // Returned as a copy, because a reference into the array could dangle once a later Add
        // makes it grow.
        return Slot;
    };

    InDescriptor.CharacterType = CharacterType;
    InDescriptor.CharacterScale = CharacterScale;
    InDescriptor.SkinOverrideParameters = SkinOverrideParameters;
    // Slots are added one by one below, so those of an earlier call have to go first.
    InDescriptor.CustomizationSlots.Empty();

    // Added even when CharacterMesh is None, unlike the other slots. The result is kept because
    // the head needs its parameters.
    const FRZ_CustomizationSlotDescriptor Body = AddSlot(Tags::Customization_Slot_Body, CharacterMesh, CharacterMeshParameters);
    if (!Head.IsNone())
    {
        FRZ_CustomizationSlotDescriptor HeadSlot;
        HeadSlot.SlotTag = Tags::Customization_Slot_Head;
        HeadSlot.SlotMesh = Resolve(Head, HeadSlot.SlotTag, true);
        // The head takes the body's settled parameters instead of making its own draw, so the two
        // match. If the body's parameters are random and the draw gives Tan, the head gets Tan
        // too; a second draw could give something else.
        HeadSlot.SlotParameters = Body.SlotParameters;
        InDescriptor.CustomizationSlots.Add(HeadSlot);
    }
    // Pairs each remaining slot tag with its mesh and parameter choice. A new optional slot needs
    // a row here to reach the descriptor.
    const struct
    {
        FGameplayTag Slot;
        FName Mesh;
        FName Parameters;
    } Others[] = {
        {Tags::Customization_Slot_Hair, Hair, HairParameters},
        {Tags::Customization_Slot_FacialHair, Beard, BeardParameters},
        {Tags::Customization_Slot_ClothingTop, ClothingTop, ClothingTopParameters},
        {Tags::Customization_Slot_ClothingBottom, ClothingBottom, ClothingBottomParameters},
        {Tags::Customization_Slot_UnderwearTop, UnderwearTop, UnderwearTopParameters},
        {Tags::Customization_Slot_UnderwearBottom, UnderwearBottom, UnderwearBottomParameters},
        {Tags::Customization_Slot_Accessory, Accessory, AccessoryParameters},
        {Tags::Customization_Slot_Back, Back, BackParameters},
        {Tags::Customization_Slot_Hat, Hat, HatParameters},
    };
    for (const auto& Other : Others)
    {
        // A slot without a mesh is left out, and its parameters with it. The test looks at the
        // choice, not the draw: a random mesh with no candidates still adds a slot, whose mesh is
        // then None.
        if (!Other.Mesh.IsNone()) AddSlot(Other.Slot, Other.Mesh, Other.Parameters);
    }

    if (CharacterMeshDeform.IsNone())
        InDescriptor.DeformName = NAME_None;
    else if (CharacterMeshDeform == Random)
        InDescriptor.DeformName = Draw(DeformCandidates());
    else
        InDescriptor.DeformName = CharacterMeshDeform;
}

// The getters from here on give the option list for one slot, with true asking for meshes and
// false for parameters. They read the current character type and gender, so a list fetched earlier
// may be out of date after either changes.
TArray<FName> URZ_CharacterCustomizationPreset::GetCharacterMeshNames() const { return OptionList(Tags::Customization_Slot_Body, true); }
TArray<FName> URZ_CharacterCustomizationPreset::GetCharacterMeshParameterNames() const { return OptionList(Tags::Customization_Slot_Body, false); }
TArray<FName> URZ_CharacterCustomizationPreset::GetHeadNames() const { return OptionList(Tags::Customization_Slot_Head, true); }
TArray<FName> URZ_CharacterCustomizationPreset::GetHeadParameterNames() const { return OptionList(Tags::Customization_Slot_Head, false); }
TArray<FName> URZ_CharacterCustomizationPreset::GetHairNames() const { return OptionList(Tags::Customization_Slot_Hair, true); }
TArray<FName> URZ_CharacterCustomizationPreset::GetHairParameterNames() const { return OptionList(Tags::Customization_Slot_Hair, false); }
// Beard choices use the facial hair slot, the same tag PopulateDescriptor writes them under; the
// two have to agree or the offered names wouldn't fit the slot.
TArray<FName> URZ_CharacterCustomizationPreset::GetBeardNames() const { return OptionList(Tags::Customization_Slot_FacialHair, true); }
TArray<FName> URZ_CharacterCustomizationPreset::GetBeardParameterNames() const { return OptionList(Tags::Customization_Slot_FacialHair, false); }
TArray<FName> URZ_CharacterCustomizationPreset::GetClothingTopNames() const { return OptionList(Tags::Customization_Slot_ClothingTop, true); }
TArray<FName> URZ_CharacterCustomizationPreset::GetClothingTopParameterNames() const { return OptionList(Tags::Customization_Slot_ClothingTop, false); }
TArray<FName> URZ_CharacterCustomizationPreset::GetClothingBottomNames() const { return OptionList(Tags::Customization_Slot_ClothingBottom, true); }
TArray<FName> URZ_CharacterCustomizationPreset::GetClothingBottomParameterNames() const { return OptionList(Tags::Customization_Slot_ClothingBottom, false); }
TArray<FName> URZ_CharacterCustomizationPreset::GetUnderwearTopNames() const { return OptionList(Tags::Customization_Slot_UnderwearTop, true); }
TArray<FName> URZ_CharacterCustomizationPreset::GetUnderwearTopParameterNames() const { return OptionList(Tags::Customization_Slot_UnderwearTop, false); }
TArray<FName> URZ_CharacterCustomizationPreset::GetUnderwearBottomNames() const { return OptionList(Tags::Customization_Slot_UnderwearBottom, true); }
TArray<FName> URZ_CharacterCustomizationPreset::GetUnderwearBottomParameterNames() const { return OptionList(Tags::Customization_Slot_UnderwearBottom, false); }
TArray<FName> URZ_CharacterCustomizationPreset::GetAccessoryNames() const { return OptionList(Tags::Customization_Slot_Accessory, true); }
TArray<FName> URZ_CharacterCustomizationPreset::GetAccessoryParameterNames() const { return OptionList(Tags::Customization_Slot_Accessory, false); }
TArray<FName> URZ_CharacterCustomizationPreset::GetBackNames() const { return OptionList(Tags::Customization_Slot_Back, true); }
TArray<FName> URZ_CharacterCustomizationPreset::GetBackParameterNames() const { return OptionList(Tags::Customization_Slot_Back, false); }
TArray<FName> URZ_CharacterCustomizationPreset::GetHatNames() const { return OptionList(Tags::Customization_Slot_Hat, true); }
TArray<FName> URZ_CharacterCustomizationPreset::GetHatParameterNames() const { return OptionList(Tags::Customization_Slot_Hat, false); }
TArray<FName> URZ_CharacterCustomizationPreset::GetSkinOverrideParameters() const { return OptionList(Tags::Customization_Slot_Skin, false); }
// Goes round OptionList, since deforms have no slot tag to look up.
TArray<FName> URZ_CharacterCustomizationPreset::GetCharacterMeshDeformNames() const { return WithNoneAndRandom(DeformCandidates()); }
