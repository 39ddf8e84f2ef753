/*
 * Checks how customization assets become looks: a collection files them by type, slot and gender,
 * a preset turns its choices into a descriptor, and a deform asset draws morph values. The tests
 * build their input through FContent, creating assets first and the collection afterwards, because
 * the collection is expected to list what exists when it is made. Expected lists are compared as
 * arrays, so order counts as much as content. The name checks stand beside these because the same
 * names travel through collections, presets and descriptors.
 */
#include "CustomizationTestTypes.h"
#include "System/TarnwickGameplayTags.h"

#include <gtest/gtest.h>

using namespace CustomizationTest;
namespace Tags = TarnwickGameplayTags;

namespace
{
// A null pointer in the list becomes None, which lets expected option lists begin with the None
// choice: Names({nullptr, "HeadA"}) gives [None, HeadA].
TArray<FName> Names(std::initializer_list<const char*> List)
{
    TArray<FName> Out;
    for (const char* Name : List) Out.Add(Name ? FName(Name) : FName(NAME_None));
    return Out;
}

// Keeps the descriptor's order and any repeats, so comparing the result also checks that no slot
// is doubled or out of place.
TArray<FName> SlotNames(const FRZ_CharacterCustomizationDescriptor& Descriptor)
{
    TArray<FName> Out;
    for (const FRZ_CustomizationSlotDescriptor& Slot : Descriptor.CustomizationSlots) Out.Add(Slot.SlotTag.GetTagName());
    return Out;
}
}

TEST(CustomizationCollection, FilesMeshesAndParametersUnderEverySlotAndDeformsOnce)
{
    FContent Content;
    Content.MakeGnomeSet();
    // One asset with two slots must be findable under both, which is why Scarf is expected in the
    // Accessory list and again in the Back list.
    Content.Make<URZ_ClothingPieceCustomizationAsset>("Scarf", {Tags::Customization_Slot_Accessory, Tags::Customization_Slot_Back});
    // Shares the Back slot with Scarf but is made for another character type. If gathering ignored
    // the type, this name would turn up in the Back list below.
    Content.Make<URZ_ClothingPieceCustomizationAsset>("NotForGnomes", {Tags::Customization_Slot_Back}, FGameplayTag(), {OtherType()});
    URZ_CharacterCustomizationCollection* Collection = Content.MakeCollection("Gnomes", GnomeType());

    EXPECT_EQ(Collection->GetAllNamesForMeshSlot(Tags::Customization_Slot_Accessory, Tags::Customization_Gender_Any), Names({"Scarf"}));
    EXPECT_EQ(Collection->GetAllNamesForMeshSlot(Tags::Customization_Slot_Back, Tags::Customization_Gender_Any), Names({"Scarf"}));
    EXPECT_EQ(Collection->GetAllNamesForParameterSlot(Tags::Customization_Slot_Head, Tags::Customization_Gender_Any),
              Names({"SkinPale", "SkinDark"}));
    EXPECT_EQ(Collection->GetAllNamesForDeforms(), Names({"DeformRound"}));
    // The map is counted by slot, not by asset: Scarf alone accounts for two of the six, while
    // HairMale and HairFemale share one.
    EXPECT_EQ(Collection->CustomizationMeshAssets.Num(), 6) << "Body, Head, Hair, Hat, Accessory, Back";
    // Parameters are not meshes and deforms sit in no slot map.
    EXPECT_TRUE(Collection->GetCustomizationMeshAsset(FName("SkinPale"), Tags::Customization_Slot_Body).IsNull());
    EXPECT_TRUE(Collection->GetCustomizationMeshAsset(FName("DeformRound"), Tags::Customization_Slot_Body).IsNull());

    const FRZ_CharacterCustomizationCollectionEntry* Entry = Collection->FindMeshEntry(FName("HairMale"), Tags::Customization_Slot_Hair);
    // The lookup answers with a pointer, so the test has to stop here on null before the entry's
    // fields are read.
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->EntryId, FName("HairMale"));
    EXPECT_EQ(Entry->EntryGenderTag, Tags::Customization_Gender_Male);
    EXPECT_EQ(Entry->EntryAsset.Get()->GetFName(), FName("HairMale"));
    EXPECT_FALSE(Collection->GetCustomizationDeformAsset(FName("DeformRound")).IsNull());
    // SkinGlow is filed under the Skin slot, apart from SkinPale and SkinDark, which the Head and
    // Body slots offer. The skin override of a preset or descriptor is looked up there.
    EXPECT_FALSE(Collection->GetCustomizationParameterAsset(FName("SkinGlow"), Tags::Customization_Slot_Skin).IsNull());

    // A collection without a type gathers nothing.
    URZ_CharacterCustomizationCollection* Untyped = Content.MakeCollection("Untyped", FGameplayTag());
    // Counts cannot be negative, so a sum of zero proves that the three maps are each empty.
    EXPECT_EQ(Untyped->CustomizationMeshAssets.Num() + Untyped->CustomizationParameterAssets.Num() + Untyped->CustomizationDeformAssets.Num(), 0);
}

TEST(CustomizationCollection, LookupsWithNoneEmptySlotsOrAbsentNamesGiveNothing)
{
    FContent Content;
    Content.MakeGnomeSet();
    const URZ_CharacterCustomizationCollection* Collection = Content.GnomeCollection;
    struct FCase
    {
        const char* Name;
        FGameplayTag Slot;
    };
    // Four ways to miss: no name, no slot, a name filed under a different slot, and a name filed
    // nowhere. BodyA does exist, so its two rows fail on the slot alone.
    const FCase Cases[] = {
        {nullptr, Tags::Customization_Slot_Body},
        {"BodyA", FGameplayTag()},
        {"BodyA", Tags::Customization_Slot_Hat},
        {"Missing", Tags::Customization_Slot_Body},
    };
    for (const FCase& Case : Cases)
    {
        const FName Name = Case.Name ? FName(Case.Name) : FName(NAME_None);
        SCOPED_TRACE(Case.Name ? Case.Name : "None");
        // A miss is a null soft pointer, not an error. Both lookups run for every case, so a mesh
        // name such as BodyA must not be found among the parameters either.
        EXPECT_TRUE(Collection->GetCustomizationMeshAsset(Name, Case.Slot).IsNull());
        EXPECT_TRUE(Collection->GetCustomizationParameterAsset(Name, Case.Slot).IsNull());
    }
    EXPECT_TRUE(Collection->GetCustomizationDeformAsset(NAME_None).IsNull());
    EXPECT_TRUE(Collection->GetCustomizationDeformAsset(FName("Missing")).IsNull());
    EXPECT_TRUE(Collection->GetAllNamesForMeshSlot(FGameplayTag(), Tags::Customization_Gender_Any).IsEmpty());
    // Back is a proper slot tag under which the gnome set files nothing. Asking for it gives an
    // empty list, just as the empty tag does.
    EXPECT_TRUE(Collection->GetAllNamesForMeshSlot(Tags::Customization_Slot_Back, Tags::Customization_Gender_Any).IsEmpty());
}

TEST(CustomizationCollection, GendersSeeTheirOwnAndTheSharedNames)
{
    FContent Content;
    Content.MakeGnomeSet();
    // No gender is passed here, and that is what makes the hair shared: its name appears in the
    // male and the female list alike.
    Content.Make<URZ_HairStyleCustomizationAsset>("HairShared", {Tags::Customization_Slot_Hair});
    // A new collection is made after HairShared, since the one from MakeGnomeSet was made before
    // that asset existed.
    URZ_CharacterCustomizationCollection* Collection = Content.MakeCollection("Gnomes", GnomeType());
    // Any and the empty tag are opposites. Any lists the three hairs whatever their gender, while
    // the empty tag lists only those without one, here HairShared. A given gender gets its own
    // names plus the shared ones, in the order the assets were made.
    const struct
    {
        FGameplayTag Gender;
        TArray<FName> Expected;
    } Cases[] = {
        {Tags::Customization_Gender_Any, Names({"HairMale", "HairFemale", "HairShared"})},
        {Tags::Customization_Gender_Male, Names({"HairMale", "HairShared"})},
        {Tags::Customization_Gender_Female, Names({"HairFemale", "HairShared"})},
        {FGameplayTag(), Names({"HairShared"})},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Gender.ToString()));
        EXPECT_EQ(Collection->GetAllNamesForMeshSlot(Tags::Customization_Slot_Hair, Case.Gender), Case.Expected);
    }
}

TEST(CustomizationCollection, TheLaterOfTwoSameNamedAssetsIsFiledAndUnsafeNamesAreNot)
{
    FContent Content;
    URZ_BaseCustomizationAsset* First = Content.Make<URZ_HairStyleCustomizationAsset>("Braid", {Tags::Customization_Slot_Hair});
    // Same name, class and slot as the first. A slot holds one entry for a name, so one of the two
    // has to give way, and the later one wins.
    URZ_BaseCustomizationAsset* Second = Content.Make<URZ_HairStyleCustomizationAsset>("Braid", {Tags::Customization_Slot_Hair});
    // Loadable objects whose names could not stand as a file or object name.
    Content.Make<URZ_HairStyleCustomizationAsset>("CON", {Tags::Customization_Slot_Hair});
    // The trailing space is the point of this name, so it must not be trimmed. CON is refused for
    // another reason: Windows reserves it as a device name.
    Content.Make<URZ_HairStyleCustomizationAsset>("Tail ", {Tags::Customization_Slot_Hair});
    URZ_CharacterCustomizationCollection* Collection = Content.MakeCollection("Gnomes", GnomeType());
    EXPECT_EQ(Collection->GetAllNamesForMeshSlot(Tags::Customization_Slot_Hair, Tags::Customization_Gender_Any), Names({"Braid"}));
    // Compares the object itself, because both assets are called Braid and a comparison by name
    // could not tell which was filed.
    EXPECT_EQ(Collection->GetCustomizationMeshAsset(FName("Braid"), Tags::Customization_Slot_Hair).Get(), Second);
    // Makes sure Make returned two objects. Had it returned the same one twice, the check above
    // would pass without showing which asset wins.
    EXPECT_NE(First, Second);
}

TEST(CustomizationNames, ContentNamesMayNotLeaveTheirFolderOrObject)
{
    // Refused are parent folders, slashes in both directions, a colon, a dot, a trailing blank, a
    // device name and a control character. Letters outside ASCII are fine, as Bärte shows.
    const struct
    {
        const char* Name;
        bool bAcceptable;
    } Cases[] = {
        {"HairBraid_02", true}, {"Bärte", true},  {"..", false},      {"../Save", false}, {"a/b", false},    {"a\\b", false},
        {"C:", false},          {"Pkg.Obj", false}, {"trailing ", false}, {"CON", false},     {"tab\there", false},
    };
    for (const auto& Case : Cases)
    {
        // Declared inside the loop so that it starts empty for each name; a text left from the
        // previous refusal would spoil the check on Reason below.
        FString Reason;
        EXPECT_EQ(RZ_CustomizationNames::IsAcceptableContentName(FName(Case.Name), &Reason), Case.bAcceptable) << Case.Name;
        // A reason is given exactly when the name is refused: empty for HairBraid_02, filled for
        // "a/b".
        EXPECT_EQ(Reason.IsEmpty(), Case.bAcceptable) << Case.Name;
    }
    // None counts as acceptable because it stands for an unset field. The descriptor below relies
    // on that, with its parameters, socket and deform name left at None. The reason argument may
    // be left out.
    EXPECT_TRUE(RZ_CustomizationNames::IsAcceptableContentName(NAME_None));
    // Length is limited too: these 201 plain letters are refused although each of them would be
    // fine in a shorter name.
    EXPECT_FALSE(RZ_CustomizationNames::IsAcceptableContentName(FName(*FString::ChrN(201, 'a'))));

    FRZ_CharacterCustomizationDescriptor Descriptor;
    Descriptor.CustomizationSlots.Add({Tags::Customization_Slot_Body, FName("BodyA"), NAME_None, NAME_None});
    EXPECT_TRUE(RZ_CustomizationNames::IsAcceptableDescriptor(Descriptor));
    // The pointer to member picks the field to spoil. Each round starts from a fresh copy of the
    // accepted descriptor, so a refusal can only come from that one field.
    for (FName FRZ_CharacterCustomizationDescriptor::*Field : {&FRZ_CharacterCustomizationDescriptor::DeformName,
                                                               &FRZ_CharacterCustomizationDescriptor::SkinOverrideParameters})
    {
        FRZ_CharacterCustomizationDescriptor Bad = Descriptor;
        Bad.*Field = FName("../x");
        EXPECT_FALSE(RZ_CustomizationNames::IsAcceptableDescriptor(Bad));
    }
    // The same for the fields within a slot. The attach socket is held to the same rule as the
    // mesh and parameter names, although it names a socket and not an asset.
    for (FName FRZ_CustomizationSlotDescriptor::*Field : {&FRZ_CustomizationSlotDescriptor::SlotMesh, &FRZ_CustomizationSlotDescriptor::SlotParameters,
                                                          &FRZ_CustomizationSlotDescriptor::SlotAttachSocket})
    {
        FRZ_CharacterCustomizationDescriptor Bad = Descriptor;
        Bad.CustomizationSlots[0].*Field = FName("a/b");
        EXPECT_FALSE(RZ_CustomizationNames::IsAcceptableDescriptor(Bad));
    }
}

TEST(CustomizationPreset, AnAllNonePresetGivesTheBodyOnlyAndKeepsDeformData)
{
    FContent Content;
    Content.MakeGnomeSet();
    URZ_CharacterCustomizationPreset* Preset = Content.MakePreset();
    Preset->CharacterScale = 0.5f;
    Preset->SkinOverrideParameters = FName("SkinGlow");
    FRZ_CharacterCustomizationDescriptor Descriptor;
    // The descriptor starts with leftovers of an earlier look: a deform name, a morph value and a
    // hat. PopulateDescriptor must replace the first and the last but leave the morph value alone.
    Descriptor.DeformName = FName("Old");
    Descriptor.DeformData.MorphTargets.Add({FName("Nose"), 0.3f});
    Descriptor.CustomizationSlots.Add({Tags::Customization_Slot_Hat, FName("HatTall"), NAME_None, NAME_None});
    Preset->PopulateDescriptor(Descriptor);

    ASSERT_EQ(Descriptor.CustomizationSlots.Num(), 1);
    // The body slot is written even when the preset names no body, so a populated descriptor has
    // at least this one slot. The old hat is gone, which shows that the slot list is rebuilt and
    // not added to.
    EXPECT_EQ(Descriptor.CustomizationSlots[0], (FRZ_CustomizationSlotDescriptor{Tags::Customization_Slot_Body, NAME_None, NAME_None, NAME_None}));
    EXPECT_EQ(Descriptor.CharacterType, GnomeType());
    EXPECT_EQ(Descriptor.CharacterScale, 0.5f);
    EXPECT_EQ(Descriptor.SkinOverrideParameters, FName("SkinGlow"));
    // The preset's None overwrites the name "Old", whereas DeformData still holds its Nose target.
    EXPECT_TRUE(Descriptor.DeformName.IsNone());
    ASSERT_EQ(Descriptor.DeformData.MorphTargets.Num(), 1);
}

TEST(CustomizationPreset, SlotsComeInTheirOrderAndTheHeadSharesTheBodysDrawnParameters)
{
    FContent Content;
    Content.MakeGnomeSet();
    URZ_CharacterCustomizationPreset* Preset = Content.MakePreset();
    Preset->CharacterMesh = FName("BodyA");
    // RandomName is a marker, not an asset name. It is resolved when the descriptor is populated,
    // so one preset can give different looks.
    Preset->CharacterMeshParameters = RZ_CustomizationNames::RandomName();
    Preset->Head = FName("HeadA");
    Preset->Hat = FName("HatTall");
    Preset->Hair = RZ_CustomizationNames::RandomName();
    // A fixed name is passed on as it stands, even though the collection has no such asset; only
    // the random marker is resolved against the collection.
    Preset->Back = FName("NotInTheCollection");
    Preset->Accessory = RZ_CustomizationNames::RandomName(); // no accessory exists
    Preset->CharacterMeshDeform = RZ_CustomizationNames::RandomName();
    // The gender narrows the draw for hair: of HairMale and HairFemale only the latter remains, so
    // the random hair has a predictable result.
    Preset->CharacterGender = Tags::Customization_Gender_Female;

    // Repeated because the parameters are drawn again each time. If the head drew separately from
    // the body, a single round could still match by luck.
    for (int32 Round = 0; Round < 20; ++Round)
    {
        FRZ_CharacterCustomizationDescriptor Descriptor;
        Preset->PopulateDescriptor(Descriptor);
        // The indexes used below depend on this order, which is not the order in which the
        // preset's fields were set above.
        EXPECT_EQ(SlotNames(Descriptor), Names({"Customization.Slot.Body", "Customization.Slot.Head", "Customization.Slot.Hair",
                                                "Customization.Slot.Accessory", "Customization.Slot.Back", "Customization.Slot.Hat"}));
        const FName BodyParameters = Descriptor.CustomizationSlots[0].SlotParameters;
        EXPECT_TRUE(BodyParameters == FName("SkinPale") || BodyParameters == FName("SkinDark")) << *BodyParameters.ToString();
        EXPECT_EQ(Descriptor.CustomizationSlots[1].SlotParameters, BodyParameters);
        EXPECT_EQ(Descriptor.CustomizationSlots[2].SlotMesh, FName("HairFemale")) << "the only female or shared hair";
        // A random choice with no candidates keeps its slot and leaves the mesh at None. That
        // differs from a choice of None, which produces no slot at all, as in the test before.
        EXPECT_TRUE(Descriptor.CustomizationSlots[3].SlotMesh.IsNone()) << "Random without candidates";
        EXPECT_EQ(Descriptor.CustomizationSlots[4].SlotMesh, FName("NotInTheCollection"));
        EXPECT_EQ(Descriptor.DeformName, FName("DeformRound"));
    }
}

TEST(CustomizationPreset, OptionListsOfferRandomOnlyWithTwoOrMoreNames)
{
    FContent Content;
    Content.MakeGnomeSet();
    URZ_CharacterCustomizationPreset* Preset = Content.MakePreset();
    // None comes first, then the names, then the random marker if there is something to choose
    // between. Two bodies make four entries, one head makes two, and no accessory leaves None
    // alone.
    EXPECT_EQ(Preset->GetCharacterMeshNames(), Names({nullptr, "BodyA", "BodyB", "Random"}));
    EXPECT_EQ(Preset->GetHeadNames(), Names({nullptr, "HeadA"}));
    EXPECT_EQ(Preset->GetAccessoryNames(), Names({nullptr}));
    EXPECT_EQ(Preset->GetSkinOverrideParameters(), Names({nullptr, "SkinGlow"}));
    EXPECT_EQ(Preset->GetCharacterMeshDeformNames(), Names({nullptr, "DeformRound"}));
    // Collections of other types are not asked; a preset without a type asks all of them.
    Content.Make<URZ_HairStyleCustomizationAsset>("OtherHair", {Tags::Customization_Slot_Hair}, FGameplayTag(), {OtherType()});
    Content.MakeCollection("Others", OtherType());
    EXPECT_EQ(Preset->GetHairNames(), Names({nullptr, "HairMale", "HairFemale", "Random"}));
    // Without a type every collection answers, the game's own content among them.
    Preset->CharacterType = FGameplayTag();
    // With the type cleared, the hair of both collections is merged into one list, so OtherHair
    // now appears beside the gnome hairs.
    const TArray<FName> All = Preset->GetHairNames();
    // Five is None, the three hairs made here and the random marker. The check allows for more,
    // since other collections may add names, and it guards the access to the first and last
    // elements.
    ASSERT_GE(All.Num(), 5);
    EXPECT_EQ(All[0], FName(NAME_None));
    EXPECT_EQ(All.Last(), RZ_CustomizationNames::RandomName());
    for (const char* Name : {"HairMale", "HairFemale", "OtherHair"}) EXPECT_TRUE(All.Contains(FName(Name))) << Name;
    // The marker is added once to the merged list, not once for each collection that answers.
    EXPECT_EQ(All.FilterByPredicate([](FName Name) { return Name == RZ_CustomizationNames::RandomName(); }).Num(), 1);
}

TEST(CustomizationDeform, ValuesAreDrawnInTheirRangesOnceAndRedrawnWhenCleared)
{
    FContent Content;
    URZ_DeformCustomizationAsset* Deform = Content.Make<URZ_DeformCustomizationAsset>("Deform", {});
    // The numbers are the lowest and highest value. Three targets are added but two come out: the
    // one without a name is skipped, and Ears, with equal bounds, must give exactly -1.
    Deform->MorphTargets.Add({FName("Nose"), 0.2f, 0.4f});
    Deform->MorphTargets.Add({NAME_None, 0.0f, 1.0f});
    Deform->MorphTargets.Add({FName("Ears"), -1.0f, -1.0f});
    FRZ_CustomizationDeformData Data;
    // A null asset is allowed and leaves the data as it was.
    URZ_DeformCustomizationAsset::FillDeformData(nullptr, Data);
    EXPECT_TRUE(Data.MorphTargets.IsEmpty());
    URZ_DeformCustomizationAsset::FillDeformData(Deform, Data);
    ASSERT_EQ(Data.MorphTargets.Num(), 2);
    EXPECT_EQ(Data.MorphTargets[0].MorphTargetName, FName("Nose"));
    EXPECT_GE(Data.MorphTargets[0].MorphTargetValue, 0.2f);
    EXPECT_LE(Data.MorphTargets[0].MorphTargetValue, 0.4f);
    EXPECT_EQ(Data.MorphTargets[1], (FRZ_MorphTarget{FName("Ears"), -1.0f}));
    const FRZ_CustomizationDeformData First = Data;
    // The new range lies wholly above the old one, so a redraw could not go unnoticed: the stored
    // value is at most 0.4 and a new one would be 5.
    Deform->MorphTargets[0] = {FName("Nose"), 5.0f, 5.0f};
    URZ_DeformCustomizationAsset::FillDeformData(Deform, Data);
    // Data that already holds targets is left alone, which keeps a drawn face stable when the fill
    // runs again.
    EXPECT_EQ(Data, First);
    // Emptying the targets is how a caller asks for a new draw; the next fill then uses the
    // changed range and gives 5.
    Data.MorphTargets.Empty();
    URZ_DeformCustomizationAsset::FillDeformData(Deform, Data);
    EXPECT_EQ(Data.MorphTargets[0].MorphTargetValue, 5.0f);
}
