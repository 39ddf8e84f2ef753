/*
 * Loads the game's own character assets and checks that they fit together. The first test follows
 * the names in two gnome presets through the collection to assets that must load, and the second
 * compares the stored identity list with a fresh gathering of its folder. The third spawns a gnome
 * on a server, has a player possess it, and follows its look and identity to the client's copy.
 * Names such as GnomeBody, Bramble and Fern are compared with the content, so renaming those
 * assets breaks the tests.
 */
#include "Player/TarnwickPlayerGnome.h"
#include "Components/SkeletalMeshComponent.h"
#include "Customization/RZ_CharacterCustomizationCollection.h"
#include "Customization/RZ_CharacterCustomizationComponent.h"
#include "Customization/RZ_CharacterCustomizationPreset.h"
#include "Customization/RZ_CharacterCustomizationSubsystem.h"
#include "Customization/RZ_CustomizationAssets.h"
#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "Data/Characters/Identity/RZ_CharacterDeveloperSettings.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityCollection.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "Engine/AssetManager.h"
#include "Engine/NetTestSession.h"
#include "GameFramework/PlayerState.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "GameplayTagContainer.h"
#include "System/TarnwickGameplayTags.h"

#include <gtest/gtest.h>

namespace
{
namespace ContentTags = TarnwickGameplayTags;

// Being a function, it requests the tag when a test runs and not during static initialisation,
// when the tag might not be registered yet.
FGameplayTag GnomeLookType() { return FGameplayTag::RequestGameplayTag(FName("Character.Gnome")); }

// The game's content with its asset manager.
class FCustomizationContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to be read before the install call, after which a manager would be found in any
        // case. TearDown uses it to uninstall only a manager that this fixture brought in and to
        // leave an earlier one in place.
        bInstalled = !UAssetManager::IsInitialized();
        UAssetManager::InstallAssetManager();
    }
    void TearDown() override
    {
        if (bInstalled) UAssetManager::UninstallAssetManager();
    }
    bool bInstalled = false;
};
}

TEST_F(FCustomizationContentTest, TheGnomeCollectionFilesEveryLookItsPresetsName)
{
    URZ_CharacterCustomizationSubsystem* Customization = NewObject<URZ_CharacterCustomizationSubsystem>();
    URZ_CharacterCustomizationCollection* Gnomes = Customization->GetCustomizationCollection(GnomeLookType());
    ASSERT_NE(Gnomes, nullptr);
    for (const char* Preset : {"CP_PlayerGnome", "CP_WanderingGnome"})
    {
        SCOPED_TRACE(Preset);
        // Builds the full object path, in which the asset name appears twice:
        // "/Game/Characters/Gnome/Customization/CP_PlayerGnome.CP_PlayerGnome".
        const URZ_CharacterCustomizationPreset* Look = LoadObject<URZ_CharacterCustomizationPreset>(
            nullptr, *(FString(TEXT("/Game/Characters/Gnome/Customization/")) + Preset + TEXT(".") + Preset));
        ASSERT_NE(Look, nullptr);
        FRZ_CharacterCustomizationDescriptor Descriptor;
        Look->PopulateDescriptor(Descriptor);
        EXPECT_EQ(Descriptor.CharacterType, GnomeLookType());
        // Keeps the loop below from passing merely because the preset has few slots or none to
        // check.
        ASSERT_GE(Descriptor.CustomizationSlots.Num(), 3);
        for (const FRZ_CustomizationSlotDescriptor& Slot : Descriptor.CustomizationSlots)
        {
            // The lookup takes the slot's tag together with the mesh name, so a mesh that cannot
            // be found for that slot fails here.
            EXPECT_FALSE(Gnomes->GetCustomizationMeshAsset(Slot.SlotMesh, Slot.SlotTag).IsNull()) << TCHAR_TO_UTF8(*Slot.SlotMesh.ToString());
            // Parameters are optional: a slot may name none, but a name that is given has to
            // resolve to an asset.
            EXPECT_TRUE(Slot.SlotParameters.IsNone() || !Gnomes->GetCustomizationParameterAsset(Slot.SlotParameters, Slot.SlotTag).IsNull());
            EXPECT_TRUE(RZ_CustomizationNames::IsAcceptableContentName(Slot.SlotMesh));
        }
        TArray<FSoftObjectPath> Paths;
        EXPECT_TRUE(Customization->GatherCustomizationAssetPaths(Descriptor, Paths));
        // A non-null soft pointer only shows that a path is stored. Loading each gathered path
        // shows that the asset exists, and a failure prints the path concerned.
        for (const FSoftObjectPath& Path : Paths) EXPECT_NE(Path.TryLoad(), nullptr) << TCHAR_TO_UTF8(*Path.ToString());
    }
    const URZ_SkeletalMeshCustomizationAsset* Hat =
        Cast<URZ_SkeletalMeshCustomizationAsset>(Gnomes->GetCustomizationMeshAsset(FName("PointyHat"), ContentTags::Customization_Slot_Hat).LoadSynchronous());
    // Null here covers a missing entry, a failed load and an asset of another class, because Cast
    // gives null in each of these cases.
    ASSERT_NE(Hat, nullptr);
    // The exact match needs the hair slot's own tag in the list; a more specific tag below it
    // would not count.
    EXPECT_TRUE(Hat->BlockedSlots.HasTagExact(ContentTags::Customization_Slot_Hair)) << "a hat hides the hair";
    EXPECT_NE(Hat->SkeletalMesh, nullptr);
}

TEST_F(FCustomizationContentTest, TheIdentityCollectionHoldsWhatGatheringItsFolderFinds)
{
    URZ_TovelkIdentityCollection* Collection = URZ_CharacterDeveloperSettings::Get()->TovelkIdentityDataCollection.LoadSynchronous();
    ASSERT_NE(Collection, nullptr);
    const TArray<FName> Authored = Collection->GetAllIdentityNames();
    // Arrays are compared element by element, so the order counts too: Bramble has to come before
    // Fern.
    EXPECT_EQ(Authored, (TArray<FName>{FName("Bramble"), FName("Fern")}));
    // The key is made of the identity type and the name together.
    const URZ_BaseTovelkIdentityData* Fern = Collection->GetIdentityObject({ERZ_TovelkIdentityType::Gnome, FName("Fern")});
    ASSERT_NE(Fern, nullptr);
    EXPECT_EQ(Fern->IdentityName, FName("Fern"));
    URZ_TovelkIdentityCollection* Gathered = NewObject<URZ_TovelkIdentityCollection>();
    // The new collection receives nothing but the folder path, which must be set before gathering.
    // An identity asset added to the folder but not stored in the authored collection makes the
    // final comparison fail.
    Gathered->IdentityDataPath = Collection->IdentityDataPath;
    Gathered->GatherIdentities();
    EXPECT_EQ(Gathered->GetAllIdentityNames(), Authored);
}

TEST_F(FCustomizationContentTest, ThePlayersGnomeWearsItsPresetAndCarriesThePlayersIdentity)
{
    FNetTestSession::FParams Params;
    Params.NumClients = 1;
    FNetTestSession Session(Params);
    ASSERT_TRUE(Session.IsReady());
    APlayerController* Controller = Session.ServerControllerOf(0);
    ATarnwickPlayerGnome* Gnome =
        Session.Server()->SpawnActor<ATarnwickPlayerGnome>(ATarnwickPlayerGnome::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Gnome, nullptr);
    // The look is copied before possession, so the later comparison with the identity uses the
    // gnome's look as it was at spawn.
    const FRZ_CharacterCustomizationDescriptor Look = Gnome->Customization->CopyBaseCustomizationDescriptor();
    // The result is asserted fatally because the next line dereferences the same lookup.
    ASSERT_NE(Look.FindSlot(ContentTags::Customization_Slot_Body), nullptr);
    EXPECT_EQ(Look.FindSlot(ContentTags::Customization_Slot_Body)->SlotMesh, FName("GnomeBody"));
    EXPECT_EQ(Look.FindSlot(ContentTags::Customization_Slot_Hair)->SlotMesh, FName("BraidedHair"));

    // The identity checked below belongs to the player, so possession comes first, and one tick
    // passes before the identity is read.
    Controller->Possess(Gnome);
    Session.Tick(1);
    URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(Session.Server());
    ASSERT_TRUE(Identities->IsReady());
    const URZ_TovelkIdentityRuntimeData* Identity = Gnome->Identity->GetIdentityRuntimeData();
    ASSERT_NE(Identity, nullptr);
    EXPECT_TRUE(Identity->IsPlayerIdentity());
    // Compares pointers: the gnome has to refer to the very object that the subsystem holds for
    // this player, not to an equal copy.
    EXPECT_EQ(Identity, Identities->FindPlayerIdentity(Controller->GetPlayerState<APlayerState>()));
    EXPECT_EQ(Identity->TovelkCustomization, Look) << "the identity keeps the gnome's look";
    EXPECT_EQ(ATarnwickPlayerGnome::DescribeFirstPlayerGnome(Session.Server()),
              TEXT("look GnomeBody, identity ") + Identity->GetIdentityDescription().IdentityName.ToString());
    // Only the prefix is compared, so the rest of the name may differ from run to run.
    EXPECT_TRUE(Identity->GetIdentityDescription().IdentityName.ToString().StartsWith(TEXT("player:NULL:")));
    // These ticks give the customization time to put the body mesh on the component before it is
    // read.
    Session.Tick(6);
    ASSERT_NE(Gnome->Mesh->GetSkeletalMeshAsset(), nullptr);
    EXPECT_EQ(Gnome->Mesh->GetSkeletalMeshAsset()->GetFName(), FName("SK_GnomeBody"));
    const ATarnwickPlayerGnome* Copy = Session.FindClientCopy(0, Gnome);
    ASSERT_NE(Copy, nullptr);
    // The client's gnome can exist before its identity is attached, so finding the copy is not
    // enough and the attachment is awaited separately.
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->Identity->IsIdentityAttached(); }));
    // Descriptions are compared by value here, because the client's copy lives in another world
    // and cannot share the server's runtime object.
    EXPECT_EQ(Copy->Identity->GetIdentityDescription(), Identity->GetIdentityDescription());
}
