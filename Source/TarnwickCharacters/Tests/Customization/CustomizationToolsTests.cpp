/*
 * Exercises the tools around a look: a configurator that edits slots and writes them into a
 * descriptor, a subsystem that finds collections and lists the asset paths a look needs, and a
 * dummy actor that previews a preset. The dummy test follows the whole path, from the identity's
 * preset through the generated descriptor and the customization component to the mesh on show. Its
 * identity is a class default object, so its preset has to be reset around the test.
 */
#include "Components/SkeletalMeshComponent.h"
#include "CustomizationTestTypes.h"
#include "Customization/RZ_CharacterCustomizationComponent.h"
#include "Customization/RZ_CharacterCustomizationConfigurator.h"
#include "Customization/RZ_CharacterCustomizationDummy.h"
#include "Customization/RZ_CharacterCustomizationSubsystem.h"
#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "System/TarnwickGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Identity data that keeps a preset of its own, as content identities do.
class UCustToolsIdentityData : public URZ_BaseTovelkIdentityData
{
    DECLARE_CLASS(UCustToolsIdentityData, URZ_BaseTovelkIdentityData)

public:
    // Setter and getter work on the one field below, which the dummy test also reads and resets
    // directly. That is how the test sees what the dummy stored in the identity.
    void SetIdentityCustomizationPreset(URZ_CharacterCustomizationPreset* InPreset) override { Preset = InPreset; }
    URZ_CharacterCustomizationPreset* GetIdentityCustomizationPreset() const override { return Preset; }
    URZ_CharacterCustomizationPreset* Preset = nullptr;
};
IMPLEMENT_CLASS(UCustToolsIdentityData);

namespace
{
namespace ToolTags = TarnwickGameplayTags;

// Null texts become None, so a call spells out only the fields that matter: ToolSlot(Tag, nullptr,
// nullptr, "HeadTop") is a slot with a socket and nothing else.
FRZ_CustomizationSlotDescriptor ToolSlot(const FGameplayTag& Tag, const char* Mesh, const char* Parameters = nullptr, const char* Socket = nullptr)
{
    const auto Name = [](const char* Text) { return Text ? FName(Text) : FName(NAME_None); };
    return {Tag, Name(Mesh), Name(Parameters), Name(Socket)};
}
}

TEST(CustomizationConfigurator, EditsItsNineSlotsInOrderAndKeepsWhatADescriptorHoldsBesides)
{
    URZ_CharacterCustomizationConfigurator* Configurator = NewObject<URZ_CharacterCustomizationConfigurator>();
    EXPECT_EQ(Configurator->CharacterGender, ToolTags::Customization_Gender_Any);
    Configurator->Reset();
    TArray<FString> Lines;
    Configurator->ToStrings(Lines);
    // The configurator's own order, with Hat ahead of Hair. A preset's descriptor puts Hair before
    // Hat, so indexes into one list do not fit the other.
    const TCHAR* Order[] = {TEXT("Body"), TEXT("Head"), TEXT("Hat"), TEXT("Hair"), TEXT("FacialHair"), TEXT("ClothingTop"), TEXT("ClothingBottom"),
                            TEXT("UnderwearTop"), TEXT("UnderwearBottom")};
    // Stops here on any other count, because the loop below indexes nine lines.
    ASSERT_EQ(Lines.Num(), 9);
    for (int32 Index = 0; Index < 9; ++Index)
    {
        EXPECT_EQ(Lines[Index], FString::Printf(TEXT("[Tag:Customization.Slot.%s Mesh:None Param:None Socket:None]"), Order[Index]));
    }

    // This socket stays set for the rest of the test: it must survive LoadFromDescriptor and come
    // out again in PopulateDescriptor.
    EXPECT_TRUE(Configurator->SetSlotDescriptorValue(ToolTags::Customization_Slot_Hat, ECustomizationValueType::AttachSocket, FName("HeadTop")));
    EXPECT_EQ(Configurator->GetSlotDescriptorValue(ToolTags::Customization_Slot_Hat, ECustomizationValueType::AttachSocket), FName("HeadTop"));
    // Both calls are refused, for different reasons: Empty names no field to write, and Accessory
    // is not one of the nine slots. The second must not create the slot.
    EXPECT_FALSE(Configurator->SetSlotDescriptorValue(ToolTags::Customization_Slot_Hat, ECustomizationValueType::Empty, FName("X")));
    EXPECT_FALSE(Configurator->SetSlotDescriptorValue(ToolTags::Customization_Slot_Accessory, ECustomizationValueType::Mesh, FName("X")));
    for (const FName Missing : {Configurator->GetSlotDescriptorValue(ToolTags::Customization_Slot_Hat, ECustomizationValueType::Empty),
                                Configurator->GetSlotDescriptorValue(ToolTags::Customization_Slot_Accessory, ECustomizationValueType::Mesh)})
    {
        // A failed read returns a marker instead of None, because None is a legitimate value of an
        // existing slot. The marker also fails the name check, so it cannot be mistaken for an
        // asset's name.
        EXPECT_NE(Missing, FName(NAME_None));
        EXPECT_FALSE(RZ_CustomizationNames::IsAcceptableContentName(Missing)) << "no valid name reads like a missing slot";
    }

    FRZ_CharacterCustomizationDescriptor Source;
    Source.CharacterType = CustomizationTest::GnomeType();
    Source.DeformName = FName("DeformRound");
    // The slots are listed out of the configurator's order and include one it does not have. Body
    // and Hair must land in their own places, and Accessory must be dropped.
    Source.CustomizationSlots = {ToolSlot(ToolTags::Customization_Slot_Accessory, "Bag"), ToolSlot(ToolTags::Customization_Slot_Body, "BodyA", "SkinPale"),
                                 ToolSlot(ToolTags::Customization_Slot_Hair, "HairMale", nullptr, "Crown")};
    Configurator->LoadFromDescriptor(Source);
    EXPECT_EQ(Configurator->CharacterType, CustomizationTest::GnomeType());
    EXPECT_EQ(Configurator->CharacterMeshDeform, FName("DeformRound"));
    EXPECT_FALSE(Configurator->CustomizationSlots.Contains(ToolTags::Customization_Slot_Accessory));
    EXPECT_EQ(Configurator->GetSlotDescriptorValue(ToolTags::Customization_Slot_Hat, ECustomizationValueType::AttachSocket), FName("HeadTop"))
        << "slots the descriptor lacks keep their values";

    FRZ_CharacterCustomizationDescriptor Out;
    // Out is filled beforehand to show what PopulateDescriptor leaves alone. Skin override and
    // scale stay, while the slot list is replaced as a whole: the Back slot is gone and nine slots
    // remain.
    Out.SkinOverrideParameters = FName("SkinGlow");
    Out.CharacterScale = 1.5f;
    Out.CustomizationSlots = {ToolSlot(ToolTags::Customization_Slot_Back, "Old")};
    Configurator->PopulateDescriptor(Out);
    EXPECT_EQ(Out.SkinOverrideParameters, FName("SkinGlow"));
    EXPECT_EQ(Out.CharacterScale, 1.5f);
    EXPECT_EQ(Out.DeformName, FName("DeformRound"));
    ASSERT_EQ(Out.CustomizationSlots.Num(), 9);
    EXPECT_EQ(Out.CustomizationSlots[0], ToolSlot(ToolTags::Customization_Slot_Body, "BodyA", "SkinPale"));
    // A slot is written even when it has no mesh. The hat carries only its socket, which shows
    // that empty slots are not filtered out on the way to the descriptor.
    EXPECT_EQ(Out.CustomizationSlots[2], ToolSlot(ToolTags::Customization_Slot_Hat, nullptr, nullptr, "HeadTop"));
    EXPECT_EQ(Out.CustomizationSlots[3], ToolSlot(ToolTags::Customization_Slot_Hair, "HairMale", nullptr, "Crown"));
}

TEST(CustomizationSubsystem, FindsCollectionsOnceAndListsEachPathALookNeedsOnce)
{
    CustomizationTest::FContent Content;
    Content.MakeGnomeSet();
    URZ_CharacterCustomizationSubsystem* Customization = NewObject<URZ_CharacterCustomizationSubsystem>();
    EXPECT_EQ(Customization->GetCustomizationCollection(FGameplayTag()), nullptr);
    EXPECT_EQ(Customization->GetCollectionLoads(), 0) << "an empty tag asks nothing";
    EXPECT_EQ(Customization->GetCustomizationCollection(CustomizationTest::OtherType()), nullptr);
    // The same miss is asked for twice on purpose. A type without a collection must not cause a
    // second load, so the counter stays at 1.
    EXPECT_EQ(Customization->GetCustomizationCollection(CustomizationTest::OtherType()), nullptr);
    EXPECT_EQ(Customization->GetCollectionLoads(), 1) << "the collections stay loaded";
    EXPECT_EQ(Customization->GetCustomizationCollection(CustomizationTest::GnomeType()), Content.GnomeCollection);

    FRZ_CharacterCustomizationDescriptor Look;
    Look.CharacterType = CustomizationTest::GnomeType();
    Look.DeformName = FName("DeformRound");
    Look.SkinOverrideParameters = FName("SkinGlow");
    // Each slot tests one rule: Body and Head share SkinPale, Hair has parameters but no mesh, and
    // Hat names a mesh that is not filed. SkinDark hangs only on the last two, so it must not be
    // listed.
    Look.CustomizationSlots = {ToolSlot(ToolTags::Customization_Slot_Body, "BodyA", "SkinPale"), ToolSlot(ToolTags::Customization_Slot_Head, "HeadA", "SkinPale"),
                               ToolSlot(ToolTags::Customization_Slot_Hair, nullptr, "SkinDark"), ToolSlot(ToolTags::Customization_Slot_Hat, "NoSuchHat", "SkinDark")};
    const URZ_CharacterCustomizationCollection& Gnomes = *Content.GnomeCollection;
    const FSoftObjectPath Body = Gnomes.GetCustomizationMeshAsset(FName("BodyA"), ToolTags::Customization_Slot_Body).ToSoftObjectPath();
    // The array already holds the body's path. Gathering has to append to it and must not add that
    // path a second time.
    TArray<FSoftObjectPath> Paths = {Body};
    ASSERT_TRUE(Customization->GatherCustomizationAssetPaths(Look, Paths));
    // The order is part of the expectation: mesh and parameters slot by slot, then the deform,
    // then the skin override. SkinPale is found through Body and through Head but leads to the
    // same path, so it appears once.
    const TArray<FSoftObjectPath> Expected = {
        Body,
        Gnomes.GetCustomizationParameterAsset(FName("SkinPale"), ToolTags::Customization_Slot_Body).ToSoftObjectPath(),
        Gnomes.GetCustomizationMeshAsset(FName("HeadA"), ToolTags::Customization_Slot_Head).ToSoftObjectPath(),
        Gnomes.GetCustomizationDeformAsset(FName("DeformRound")).ToSoftObjectPath(),
        Gnomes.GetCustomizationParameterAsset(FName("SkinGlow"), ToolTags::Customization_Slot_Skin).ToSoftObjectPath(),
    };
    EXPECT_EQ(Paths, Expected) << "no parameters without a mesh, each path once";

    TArray<FSoftObjectPath> Untouched = {Body};
    FRZ_CharacterCustomizationDescriptor Other = Look;
    Other.CharacterType = CustomizationTest::OtherType();
    // Without a collection for the type the answer is false even though the array holds a path,
    // and the array is left as it was. The empty tag further down behaves the same.
    EXPECT_FALSE(Customization->GatherCustomizationAssetPaths(Other, Untouched));
    Other.CharacterType = FGameplayTag();
    EXPECT_FALSE(Customization->GatherCustomizationAssetPaths(Other, Untouched));
    EXPECT_EQ(Untouched, (TArray<FSoftObjectPath>{Body}));
    FRZ_CharacterCustomizationDescriptor NothingFiled;
    NothingFiled.CharacterType = CustomizationTest::GnomeType();
    NothingFiled.CustomizationSlots = {ToolSlot(ToolTags::Customization_Slot_Hat, "NoSuchHat")};
    TArray<FSoftObjectPath> None;
    EXPECT_FALSE(Customization->GatherCustomizationAssetPaths(NothingFiled, None));
    // The result tells whether the array holds any path at the end, not whether this call added
    // one. The same look therefore fails with an empty array and succeeds with one already filled.
    EXPECT_TRUE(Customization->GatherCustomizationAssetPaths(NothingFiled, Untouched)) << "paths already there count";
}

TEST(CustomizationDummy, EditsTheIdentitysOwnPresetUntilTheIdentityIsCleared)
{
    FNetTestSession::FParams Params;
    Params.NumClients = 0;
    FNetTestSession Session(Params);
    ASSERT_TRUE(Session.IsReady());
    CustomizationTest::FContent Content;
    Content.MakeGnomeSet();
    // The dummy is given an identity class, not an object, so the preset it edits sits on that
    // class's default object. The test clears the field so as to start from an identity without a
    // preset.
    UCustToolsIdentityData* Identity = UCustToolsIdentityData::StaticClass()->GetDefaultObject<UCustToolsIdentityData>();
    Identity->Preset = nullptr;

    FActorSpawnParameters Deferred;
    // Construction is held back so that IdentityToModify can be set first; FinishSpawning then
    // runs with the identity already in place.
    Deferred.bDeferConstruction = true;
    const FTransform Origin;
    ARZ_CharacterCustomizationDummy* Dummy =
        Session.Server()->SpawnActor<ARZ_CharacterCustomizationDummy>(ARZ_CharacterCustomizationDummy::StaticClass(), Origin, Deferred);
    ASSERT_NE(Dummy, nullptr);
    Dummy->IdentityToModify = UCustToolsIdentityData::StaticClass();
    Dummy->FinishSpawning(Origin);
    ASSERT_NE(Dummy->CustomizationData, nullptr);
    EXPECT_TRUE(Dummy->bUsesIdentityPreset);
    EXPECT_EQ(Identity->Preset, Dummy->CustomizationData.Get()) << "an identity without a preset takes the dummy's";

    // Kept aside because CustomizationData points to another object once the identity is cleared,
    // and the two are compared at the end.
    URZ_CharacterCustomizationPreset* Shared = Dummy->CustomizationData.Get();
    Shared->CharacterType = CustomizationTest::GnomeType();
    Shared->CharacterMesh = FName("BodyB");
    // Edits to the preset show only after a refresh, which builds the descriptor anew and passes
    // it to the customization component.
    Dummy->RefreshDummy();
    EXPECT_EQ(Dummy->GeneratedDescriptor.CharacterType, CustomizationTest::GnomeType());
    ASSERT_NE(Dummy->GeneratedDescriptor.FindSlot(ToolTags::Customization_Slot_Body), nullptr);
    EXPECT_EQ(Dummy->GeneratedDescriptor.FindSlot(ToolTags::Customization_Slot_Body)->SlotMesh, FName("BodyB"));
    EXPECT_EQ(Dummy->CustomizationComponent->CopyBaseCustomizationDescriptor(), Dummy->GeneratedDescriptor);
    // The mesh is checked only after a few ticks, whereas the descriptor is there as soon as the
    // refresh returns.
    Session.Tick(4);
    ASSERT_NE(Dummy->MainMeshComponent->GetSkeletalMeshAsset(), nullptr);
    EXPECT_EQ(Dummy->MainMeshComponent->GetSkeletalMeshAsset()->GetFName(), FName("SK_BodyB"));

    Dummy->IdentityToModify = nullptr;
    Dummy->RefreshDummy();
    EXPECT_FALSE(Dummy->bUsesIdentityPreset);
    ASSERT_NE(Dummy->CustomizationData, nullptr);
    EXPECT_NE(Dummy->CustomizationData.Get(), Shared) << "a private copy";
    EXPECT_EQ(Dummy->CustomizationData->GetOuter(), Dummy);
    // The copy starts with the values edited so far, so clearing the identity does not change the
    // look on show.
    EXPECT_EQ(Dummy->CustomizationData->CharacterMesh, FName("BodyB"));
    Dummy->CustomizationData->CharacterMesh = FName("BodyA");
    EXPECT_EQ(Shared->CharacterMesh, FName("BodyB")) << "edits no longer reach the identity";
    // The default object outlives this test, so its pointer to the preset is dropped here.
    Identity->Preset = nullptr;
}
