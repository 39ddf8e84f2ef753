/*
 * Plays a networked session of one server and two clients and checks how the character
 * customization component turns presets, overrides and client requests into slots, meshes,
 * materials and morph targets. Changes are made on the server's gnome or requested through the
 * owning client's copy. They then have to show up on the server, on the owner or on the other
 * client. Asset loads and replication both need session ticks, so most checks come after a settle
 * or a wait on a condition. The fixture builds the session, the in-memory content and a male
 * preset that each test extends before applying it.
 */
#include "Components/SkeletalMeshComponent.h"
#include "CustomizationTestTypes.h"
#include "Customization/RZ_BaseAnimInstance.h"
#include "Customization/RZ_CharacterCustomizationComponent.h"
#include "Engine/NetTestSession.h"
#include "Engine/StreamableManager.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "System/TarnwickGameplayTags.h"

#include <gtest/gtest.h>

#include <functional>

using namespace CustomizationTest;
namespace Tags = TarnwickGameplayTags;

namespace
{
// A null mesh or parameter string becomes NAME_None, so the result compares equal to a descriptor
// whose name was left unset. The fourth name is none in every result; a case that needs a socket
// sets it afterwards.
FRZ_CustomizationSlotDescriptor Slot(const FGameplayTag& Tag, const char* Mesh, const char* Parameters = nullptr)
{
    return {Tag, Mesh ? FName(Mesh) : FName(NAME_None), Parameters ? FName(Parameters) : FName(NAME_None), NAME_None};
}

// Reads the first material only. The answer is -2 when there is no component or that material is
// not a dynamic instance, so a mesh that never got its parameters cannot pass for an expected tone
// such as 0.2.
float Tone(const USkeletalMeshComponent* Component)
{
    const UMaterialInstanceDynamic* Instance = Component ? Cast<UMaterialInstanceDynamic>(Component->GetMaterial(0)) : nullptr;
    return Instance ? Instance->K2_GetScalarParameterValue(FName("Tone"), -1.0f) : -2.0f;
}
}

// Two players, each with a gnome; the gnome content of the test set is in memory.
class FCustomizationTest : public ::testing::Test
{
protected:
    // A fatal assertion in here makes gtest skip the test body, so the tests can use the pointers
    // set below without checking them again. TearDown still runs in that case.
    void SetUp() override
    {
        FNetTestSession::FParams Params;
        Params.NumClients = 2;
        Session = std::make_unique<FNetTestSession>(Params);
        ASSERT_TRUE(Session->IsReady());
        Content = std::make_unique<FContent>();
        Content->MakeGnomeSet();
        for (int32 I = 0; I < 2; ++I)
        {
            FActorSpawnParameters Spawn;
            Spawn.Owner = Session->ServerControllerOf(I);
            Gnomes[I] = Session->Server()->SpawnActor<ACustTestGnome>(ACustTestGnome::StaticClass(), FVector(100.0 * I, 0.0, 0.0),
                                                                      FRotator::ZeroRotator, Spawn);
            Session->ServerControllerOf(I)->Possess(Gnomes[I]);
        }
        // Spawned actors reach the clients some ticks later. The wait includes the owner on client
        // 0's copy because Unreal carries a server call only from a client that owns the actor.
        ASSERT_TRUE(Session->TickUntil([&] {
            Mine = Session->FindClientCopy(0, Gnomes[0]);
            Seen = Session->FindClientCopy(1, Gnomes[0]);
            return Mine && Seen && Mine->GetOwner();
        }));
        // The shared starting point names a body and a head only, so it yields two slots. Hair,
        // hat, deform and scale are left for the tests that need them.
        Male = Content->MakePreset();
        Male->CharacterGender = Tags::Customization_Gender_Male;
        Male->CharacterMesh = FName("BodyA");
        Male->CharacterMeshParameters = FName("SkinPale");
        Male->Head = FName("HeadA");
    }
    void TearDown() override
    {
        // The session goes first, while the content its gnomes use still exists. Left to the
        // destructor, the order would be the reverse, since Content is declared after Session.
        Session.reset();
        Content.reset();
    }
    // Lets pending loads and replication run.
    void Settle() { Session->Tick(8); }
    URZ_CharacterCustomizationComponent* Server() const { return Gnomes[0]->Customization; }

    std::unique_ptr<FNetTestSession> Session;
    std::unique_ptr<FContent> Content;
    // Plain pointers into the session's worlds, not owned here: the server's gnomes, then client
    // 0's and client 1's copies of gnome 0.
    ACustTestGnome* Gnomes[2] = {nullptr, nullptr};
    ACustTestGnome* Mine = nullptr;
    ACustTestGnome* Seen = nullptr;
    URZ_CharacterCustomizationPreset* Male = nullptr;
};

TEST_F(FCustomizationTest, AnAllNonePresetGivesTheBodyOnly)
{
    URZ_CharacterCustomizationPreset* Empty = Content->MakePreset();
    int32 Finished = 0;
    // Added before the preset is applied, so a finish raised during that call would be counted as
    // well.
    Server()->OnCustomizationUpdateFinished.AddLambda([&] { ++Finished; });
    Server()->SetBaseCustomizationDescriptorFromPreset(Empty, true);
    Settle();
    EXPECT_EQ(Finished, 1);
    // The body slot exists even though the preset names nothing.
    EXPECT_EQ(Server()->GetCustomizationSlots().Num(), 1);
    const FRZ_CustomizationSlotEntry* Body = Server()->GetCustomizationSlots().Find(Tags::Customization_Slot_Body);
    ASSERT_NE(Body, nullptr);
    EXPECT_EQ(Body->EntryComponent.Get(), Gnomes[0]->Mesh.Get());
    // The body entry points at the gnome's own main mesh, so the slot must not claim its lifetime.
    EXPECT_FALSE(Body->SlotOwnsComponentLifetime);
    EXPECT_EQ(Gnomes[0]->Mesh->GetSkeletalMeshAsset(), nullptr) << "no mesh named: the main mesh keeps what it has";
    EXPECT_TRUE(Server()->GeneratedCustomizationMeshes.IsEmpty());
}

TEST_F(FCustomizationTest, APresetDressesTheGnomeOnEveryMachineAndAHatBlocksHair)
{
    Male->Hair = FName("HairMale");
    Male->Hat = FName("HatTall");
    Male->CharacterScale = 0.5f;
    Server()->SetBaseCustomizationDescriptorFromPreset(Male, true);
    // Client 1 is the last link to watch: it needs the replicated descriptor first and then its
    // own load of the mesh.
    ASSERT_TRUE(Session->TickUntil([&] { return Seen->Customization->HasAnyCustomization() && Seen->Mesh->GetSkeletalMeshAsset(); }));
    Settle();
    for (ACustTestGnome* Gnome : {Gnomes[0], Mine, Seen})
    {
        SCOPED_TRACE(Gnome == Gnomes[0] ? "server" : Gnome == Mine ? "owner" : "other client");
        const URZ_CharacterCustomizationComponent* Customization = Gnome->Customization;
        EXPECT_EQ(Customization->CopyFinalCustomizationDescriptor(), Server()->CopyFinalCustomizationDescriptor());
        EXPECT_EQ(Gnome->Mesh->GetSkeletalMeshAsset()->GetFName(), FName("SK_BodyA"));
        EXPECT_EQ(Gnome->Mesh->GetNumMaterials(), 2);
        EXPECT_FLOAT_EQ(Tone(Gnome->Mesh), 0.2f);
        EXPECT_EQ(Gnome->Mesh->GetRelativeScale3D(), FVector(0.5));
        const FRZ_CustomizationSlotEntry* Hair = Customization->GetCustomizationSlots().Find(Tags::Customization_Slot_Hair);
        const FRZ_CustomizationSlotEntry* Hat = Customization->GetCustomizationSlots().Find(Tags::Customization_Slot_Hat);
        const FRZ_CustomizationSlotEntry* Head = Customization->GetCustomizationSlots().Find(Tags::Customization_Slot_Head);
        // Stops before the entries are dereferenced; a missing slot would otherwise crash the run
        // instead of failing the test.
        ASSERT_TRUE(Hair && Hat && Head);
        EXPECT_NE(Hair->SlotSkeletalMesh.Get(), nullptr) << "the hidden hair keeps its asset";
        EXPECT_EQ(Hair->EntryComponent.Get(), nullptr) << "but gets no component";
        ASSERT_NE(Hat->EntryComponent.Get(), nullptr);
        EXPECT_EQ(Hat->EntryComponent->GetAttachParent(), Gnome->Mesh.Get());
        EXPECT_EQ(Hat->EntryComponent->GetSkeletalMeshAsset()->GetFName(), FName("SK_HatTall"));
        ASSERT_NE(Head->EntryComponent.Get(), nullptr);
        EXPECT_FLOAT_EQ(Tone(Head->EntryComponent), 0.2f) << "the head wears the body's parameters";
        // Four slots are in use, but the body uses the main mesh and the hidden hair has no
        // component, which leaves two generated ones.
        EXPECT_EQ(Customization->GeneratedCustomizationMeshes.Num(), 2) << "head and hat";
    }
}

TEST_F(FCustomizationTest, OverridesKeepTheSlotsPlaceOrComeLastAndTheSkinWinsOverBodyAndHead)
{
    // Three edits in a row, of which only the last passes true; the components are looked at after
    // that one has settled.
    Server()->SetBaseCustomizationDescriptorFromPreset(Male, false);
    Server()->AddSlotOverride(Slot(Tags::Customization_Slot_Back, "Missing"), false);
    Server()->AddSlotOverride(Slot(Tags::Customization_Slot_Body, "BodyB", "SkinDark"), true);
    const FRZ_CharacterCustomizationDescriptor Final = Server()->CopyFinalCustomizationDescriptor();
    // The preset gives body, head. The back override finds no such slot and goes to the end, while
    // the body override, though added later, replaces the entry at index 0: body, head, back.
    ASSERT_EQ(Final.CustomizationSlots.Num(), 3);
    EXPECT_EQ(Final.CustomizationSlots[0], Slot(Tags::Customization_Slot_Body, "BodyB", "SkinDark"));
    EXPECT_EQ(Final.CustomizationSlots[1].SlotTag, Tags::Customization_Slot_Head);
    EXPECT_EQ(Final.CustomizationSlots[2], Slot(Tags::Customization_Slot_Back, "Missing"));
    Settle();
    EXPECT_EQ(Gnomes[0]->Mesh->GetSkeletalMeshAsset()->GetFName(), FName("SK_BodyB"));
    const FRZ_CustomizationSlotEntry* Back = Server()->GetCustomizationSlots().Find(Tags::Customization_Slot_Back);
    ASSERT_NE(Back, nullptr);
    EXPECT_NE(Back->EntryComponent.Get(), nullptr) << "a name the collection lacks still gets an (empty) component";
    EXPECT_EQ(Back->EntryComponent->GetSkeletalMeshAsset(), nullptr);

    Server()->SetSkinOverrideFromName(FName("SkinGlow"));
    Settle();
    // The same head component is read again after the skin is cleared, so this also shows that its
    // material goes back without a new component.
    const USkeletalMeshComponent* Head = Server()->GetCustomizationSlots().Find(Tags::Customization_Slot_Head)->EntryComponent;
    EXPECT_FLOAT_EQ(Tone(Gnomes[0]->Mesh), 5.0f);
    EXPECT_FLOAT_EQ(Tone(Head), 5.0f);
    // An exact comparison works here because 5.0 has an exact float value; 0.2 or 0.8 would need a
    // tolerance.
    EXPECT_TRUE(Session->TickUntil([&] { return Tone(Seen->Mesh) == 5.0f; })) << "the skin name replicates";
    Server()->ClearSkinOverride();
    // No settle in between: clearing takes effect within the call. The body returns to the 0.8 of
    // its override's SkinDark, not to the preset's 0.2.
    EXPECT_FLOAT_EQ(Tone(Gnomes[0]->Mesh), 0.8f);
    EXPECT_FLOAT_EQ(Tone(Head), 0.2f) << "the head keeps the parameters the preset gave it";
}

TEST_F(FCustomizationTest, ASecondApplicationCancelsTheFirstLoad)
{
    int32 Finished = 0;
    Server()->OnCustomizationUpdateFinished.AddLambda([&] { ++Finished; });
    Server()->SetBaseCustomizationDescriptorFromPreset(Male, true);
    // Holding the shared handle keeps the first load available for questions after the component
    // has moved on to the second.
    const TSharedPtr<FStreamableHandle> First = Server()->GetCustomizationLoadHandle();
    ASSERT_TRUE(First);
    Server()->AddSlotOverride(Slot(Tags::Customization_Slot_Body, "BodyB"), true);
    // Checked before any tick, so the cancel has to happen inside the second call.
    EXPECT_TRUE(First->WasCanceled());
    Settle();
    // One finish for two applications: the cancelled one must not report.
    EXPECT_EQ(Finished, 1);
    EXPECT_EQ(Gnomes[0]->Mesh->GetSkeletalMeshAsset()->GetFName(), FName("SK_BodyB"));
}

TEST_F(FCustomizationTest, AClientsAllowedChoiceReachesTheOtherClient)
{
    Server()->SetBaseCustomizationDescriptorFromPreset(Male, true);
    ASSERT_TRUE(Session->TickUntil([&] { return Seen->Customization->HasAnyCustomization(); }));
    Mine->Customization->Server_RequestSlotChoice(Slot(Tags::Customization_Slot_Hair, "HairMale"));
    ASSERT_TRUE(Session->TickUntil([&] {
        // Looked up afresh on every tick, since replication may rebuild the slots and leave an
        // older pointer dangling.
        const FRZ_CustomizationSlotDescriptor* Hair = Seen->Customization->FinalCustomizationDescriptor.FindSlot(Tags::Customization_Slot_Hair);
        return Hair && Hair->SlotMesh == FName("HairMale");
    }));
    // The descriptor arrives before the hair mesh is loaded, so the component needs these further
    // ticks.
    Settle();
    const FRZ_CustomizationSlotEntry* Hair = Seen->Customization->GetCustomizationSlots().Find(Tags::Customization_Slot_Hair);
    ASSERT_NE(Hair, nullptr);
    ASSERT_NE(Hair->EntryComponent.Get(), nullptr);
    EXPECT_EQ(Hair->EntryComponent->GetSkeletalMeshAsset()->GetFName(), FName("SK_HairMale"));
    Mine->Customization->Server_RequestSkinOverride(FName("SkinGlow"));
    EXPECT_TRUE(Session->TickUntil([&] { return Seen->Customization->SkinOverrideName == FName("SkinGlow"); }));

    // Another known preset replaces the look and the choices made so far, and sets the gender.
    URZ_CharacterCustomizationPreset* Female = Content->MakeContentPreset("FemalePreset");
    Female->CharacterGender = Tags::Customization_Gender_Female;
    Female->CharacterMesh = FName("BodyB");
    Female->Hair = FName("HairFemale");
    Mine->Customization->Server_RequestPreset(Female);
    ASSERT_TRUE(Session->TickUntil([&] {
        const FRZ_CustomizationSlotDescriptor* Body = Seen->Customization->FinalCustomizationDescriptor.FindSlot(Tags::Customization_Slot_Body);
        return Body && Body->SlotMesh == FName("BodyB");
    }));
    EXPECT_EQ(Server()->CustomizationGender, Tags::Customization_Gender_Female);
    // The HairMale choice made above is an override and would win over the preset's hair if it
    // stayed; with it gone, the final hair is HairFemale.
    EXPECT_TRUE(Server()->SlotOverrides.IsEmpty());
    EXPECT_EQ(Server()->FinalCustomizationDescriptor.FindSlot(Tags::Customization_Slot_Hair)->SlotMesh, FName("HairFemale"));
}

TEST_F(FCustomizationTest, ClientChoicesTheServerDoesNotOfferChangeNothing)
{
    Server()->SetBaseCustomizationDescriptorFromPreset(Male, true);
    // Fixes the gender that the case with the other gender's hair is measured against.
    Server()->CustomizationGender = Tags::Customization_Gender_Male;
    Settle();
    URZ_CharacterCustomizationPreset* Foreign = Content->MakeContentPreset("ForeignPreset");
    Foreign->CharacterType = OtherType();
    URZ_CharacterCustomizationComponent* Client = Mine->Customization;
    // Each entry pairs a label for the failure message with the call to make. The lambdas capture
    // locals by reference, so the table must not outlive this test body.
    const struct
    {
        const char* What;
        std::function<void()> Send;
    } Requests[] = {
        {"a slot that does not exist", [&] { Client->Server_RequestSlotChoice(Slot(Tags::Customization_Gender_Male, "HairMale")); }},
        {"the skin slot as a mesh slot", [&] { Client->Server_RequestSlotChoice(Slot(Tags::Customization_Slot_Skin, "SkinGlow")); }},
        {"a body as hair", [&] { Client->Server_RequestSlotChoice(Slot(Tags::Customization_Slot_Hair, "BodyA")); }},
        {"the other gender's hair", [&] { Client->Server_RequestSlotChoice(Slot(Tags::Customization_Slot_Hair, "HairFemale")); }},
        {"a name that is no asset", [&] { Client->Server_RequestSlotChoice(Slot(Tags::Customization_Slot_Hat, "Crown")); }},
        {"a path as a name", [&] { Client->Server_RequestSlotChoice(Slot(Tags::Customization_Slot_Hat, "../../Saved/HatTall")); }},
        {"parameters of another slot", [&] { Client->Server_RequestSlotChoice(Slot(Tags::Customization_Slot_Hat, "HatTall", "SkinGlow")); }},
        {"a socket of its own", [&] {
             // Slot and mesh are the ones accepted at the end of the test, so the socket alone
             // makes the difference.
             FRZ_CustomizationSlotDescriptor Hat = Slot(Tags::Customization_Slot_Hat, "HatTall");
             Hat.SlotAttachSocket = FName("head_socket");
             Client->Server_RequestSlotChoice(Hat);
         }},
        {"no preset", [&] { Client->Server_RequestPreset(nullptr); }},
        {"a preset of another type", [&] { Client->Server_RequestPreset(Foreign); }},
        {"a skin that is not offered", [&] { Client->Server_RequestSkinOverride(FName("SkinPale")); }},
        {"a skin path", [&] { Client->Server_RequestSkinOverride(FName("../SkinGlow")); }},
        {"a local change", [&] { Client->AddSlotOverride(Slot(Tags::Customization_Slot_Hat, "HatTall"), true); }},
    };
    // One snapshot serves all requests: as each must leave the state untouched, the next one
    // starts from the same place.
    const FRZ_CharacterCustomizationDescriptor Before = Server()->CopyFinalCustomizationDescriptor();
    for (const auto& Request : Requests)
    {
        SCOPED_TRACE(Request.What);
        Request.Send();
        // A change that should not come cannot be waited for, so each request gets a fixed number
        // of ticks to arrive and have an effect.
        Session->Tick(6);
        EXPECT_EQ(Server()->CopyFinalCustomizationDescriptor(), Before);
        EXPECT_TRUE(Server()->SlotOverrides.IsEmpty());
        EXPECT_TRUE(Server()->SkinOverrideName.IsNone());
        EXPECT_EQ(Seen->Customization->CopyFinalCustomizationDescriptor(), Before);
    }
    // The same channel carries a choice the server does offer.
    Client->Server_RequestSlotChoice(Slot(Tags::Customization_Slot_Hat, "HatTall"));
    // Without this, the loop above would also pass if no request ever reached the server.
    EXPECT_TRUE(Session->TickUntil([&] { return Server()->FinalCustomizationDescriptor.FindSlot(Tags::Customization_Slot_Hat) != nullptr; }));
}

TEST_F(FCustomizationTest, MorphTargetsFollowDeformThenMeshesAndTheScaleSetsTheAnimationSpeed)
{
    URZ_DeformCustomizationAsset* Deform = Content->GnomeCollection->GetCustomizationDeformAsset(FName("DeformRound")).Get();
    ASSERT_NE(Deform, nullptr);
    // Both numbers of a target are equal, so the drawn weight is known in advance: 0.5 for Nose
    // and 0.25 for Chin.
    Deform->MorphTargets.Add({FName("Nose"), 0.5f, 0.5f});
    Deform->MorphTargets.Add({FName("Chin"), 0.25f, 0.25f});
    URZ_CharacterMeshCustomizationAsset* Body =
        Cast<URZ_CharacterMeshCustomizationAsset>(Content->GnomeCollection->GetCustomizationMeshAsset(FName("BodyA"), Tags::Customization_Slot_Body).Get());
    ASSERT_NE(Body, nullptr);
    // One target for each way of merging: Nose replaces a drawn weight, Chin cancels one with
    // zero, and Ears is new.
    Body->MorphTargetsToApply.Add(FName("Nose"), 0.9f);
    Body->MorphTargetsToApply.Add(FName("Chin"), 0.0f);
    Body->MorphTargetsToApply.Add(FName("Ears"), 0.3f);
    Gnomes[0]->Mesh->SetAnimInstanceClass(URZ_BaseAnimInstance::StaticClass());
    Male->CharacterMeshDeform = FName("DeformRound");
    Male->CharacterScale = 0.5f;
    Server()->SetBaseCustomizationDescriptorFromPreset(Male, true);
    Settle();
    // The descriptor holds the drawn weights only; the body's own values are merged later, into
    // the applied list.
    EXPECT_EQ(Server()->FinalCustomizationDescriptor.DeformData.MorphTargets,
              (TArray<FRZ_MorphTarget>{{FName("Nose"), 0.5f}, {FName("Chin"), 0.25f}}))
        << "drawn once from the deform";
    // From Nose 0.5 and Chin 0.25, the body makes Nose 0.9, drops Chin and appends Ears 0.3.
    EXPECT_EQ(Server()->GetAppliedMorphTargets(), (TArray<FRZ_MorphTarget>{{FName("Nose"), 0.9f}, {FName("Ears"), 0.3f}}))
        << "the body's values come later and win; a zero weight removes the target";
    const URZ_BaseAnimInstance* Anim = Cast<URZ_BaseAnimInstance>(Gnomes[0]->Mesh->GetAnimInstance());
    ASSERT_NE(Anim, nullptr);
    // The multiplier is the inverse of the scale: 1 / 0.5 = 2, so a gnome of half size plays its
    // steps twice as fast.
    EXPECT_FLOAT_EQ(Anim->ScaleSpeedMultiplier, 2.0f);
    EXPECT_TRUE(Session->TickUntil([&] { return Seen->Customization->FinalCustomizationDescriptor.DeformData.MorphTargets.Num() == 2; }))
        << "the drawn values replicate";

    // Scale 0 leaves the mesh's scale as it is.
    Gnomes[0]->Mesh->SetRelativeScale3D(FVector(3.0));
    // Copying the base keeps everything else the same, so only the scale differs in this
    // application.
    FRZ_CharacterCustomizationDescriptor Unscaled = Server()->CopyBaseCustomizationDescriptor();
    Unscaled.CharacterScale = 0.0f;
    Server()->SetBaseCustomizationDescriptor(Unscaled, true);
    Settle();
    // A scale of 3 matches neither the earlier 0.5 nor the 0 just applied, so it can only be the
    // value set by hand.
    EXPECT_EQ(Gnomes[0]->Mesh->GetRelativeScale3D(), FVector(3.0));
}
