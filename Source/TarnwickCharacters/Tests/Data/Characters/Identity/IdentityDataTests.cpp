/*
 * Checks identities from their names to the look on their avatars. The collection tests write JSON
 * class files into a temporary project and let GatherIdentities sort them into lists by kind. The
 * library tests run a server with one client, where the server creates and changes runtime
 * identities and the client's copies only receive them. Each fixture builds its surroundings
 * afresh, and the collection fixture also puts back the process-wide project folder.
 */
#include "Components/SkeletalMeshComponent.h"
#include "CustomizationTestTypes.h"
#include "IdentityTestTypes.h"
#include "Customization/RZ_CharacterCustomizationComponent.h"
#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityCollection.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityLibraryState.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "HAL/FileManager.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "System/TarnwickGameplayTags.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "UObject/ReflectionBuilder.h"

// A runtime identity whose placement setters tests may call.
class UIdentityTestRuntime : public URZ_TovelkIdentityRuntimeData
{
    DECLARE_CLASS(UIdentityTestRuntime, URZ_TovelkIdentityRuntimeData)

public:
    using URZ_TovelkIdentityRuntimeData::TrySetCampsiteSystemPlacementState;
    using URZ_TovelkIdentityRuntimeData::TrySetNoAvatarPlacementState;
};
IMPLEMENT_CLASS(UIdentityTestRuntime);

namespace
{
// A null name gives None, which makes a description invalid whatever its type.
FRZ_TovelkIdentityDescription Describe(ERZ_TovelkIdentityType Type, const char* Name)
{
    return {Type, Name ? FName(Name) : FName(NAME_None)};
}
}

TEST(IdentityNames, DataClassesAreNamedAfterTheirObjectsWithoutPrefixesAndSuffix)
{
    // The prefix Default__ is removed first, then Identity_, then the suffix _C, without regard to
    // case. Each prefix counts only at the front in that order, so Identity_Default__X keeps its
    // inner Default__. For Default__Identity__C the steps leave Identity__C, then _C, then
    // nothing, and the result is None.
    const struct
    {
        const char* Object;
        const char* Expected;
    } Cases[] = {
        {"Default__Identity_X_C", "X"},       {"default__identity_Mossbeard_c", "Mossbeard"}, {"Identity_Grub", "Grub"},
        {"Default__Grub_C", "Grub"},          {"Plain", "Plain"},                             {"Identity_Default__X", "Default__X"},
        {"Default__Identity__C", nullptr},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(RZ_IdentityNames::MakeIdentityNameFromObjectName(FString(Case.Object)), Case.Expected ? FName(Case.Expected) : FName(NAME_None))
            << Case.Object;
    }
}

TEST(IdentityNames, PlayersAreKnownByTheirNetIdAndDescriptionsKeyOnTypeAndName)
{
    // The name joins a fixed prefix, the service and the id with colons. If either part is empty
    // the result is None, so a half-known player never gets a name that looks usable.
    EXPECT_EQ(RZ_IdentityNames::MakePlayerIdentityName(TEXT("NULL"), TEXT("42")), FName("player:NULL:42"));
    EXPECT_TRUE(RZ_IdentityNames::MakePlayerIdentityName(TEXT(""), TEXT("42")).IsNone());
    EXPECT_TRUE(RZ_IdentityNames::MakePlayerIdentityName(TEXT("NULL"), TEXT("")).IsNone());

    APlayerState* State = NewObject<APlayerState>();
    // A new player state has no unique id yet, so it gives the invalid description until
    // SetUniqueId is called. A null player state is accepted too and gives an invalid description
    // as well.
    EXPECT_EQ(RZ_IdentityNames::GetPlayerIdentityDescription(State), FRZ_TovelkIdentityDescription::MakeInvalid());
    EXPECT_FALSE(RZ_IdentityNames::GetPlayerIdentityDescription(State).IsValid());
    State->SetUniqueId(TEXT("7F"));
    EXPECT_EQ(RZ_IdentityNames::GetPlayerIdentityDescription(State), Describe(ERZ_TovelkIdentityType::Player, "player:NULL:7F"));
    EXPECT_FALSE(RZ_IdentityNames::GetPlayerIdentityDescription(nullptr).IsValid());

    // Validity needs both a name and a type other than Invalid. The default fails on the name
    // alone, since its type is a regular one; the Invalid description below fails on the type
    // alone.
    EXPECT_FALSE(FRZ_TovelkIdentityDescription().IsValid()) << "the default has no name";
    EXPECT_EQ(FRZ_TovelkIdentityDescription().IdentityType, ERZ_TovelkIdentityType::RandomizedTovelk);
    EXPECT_FALSE(Describe(ERZ_TovelkIdentityType::Invalid, "X").IsValid());
    TMap<FRZ_TovelkIdentityDescription, int32> Map;
    Map.Add(Describe(ERZ_TovelkIdentityType::Gnome, "X"), 1);
    Map.Add(Describe(ERZ_TovelkIdentityType::AuthoredTovelk, "X"), 2);
    // Equal to the first key in type and name, so it replaces the value 1 with 3 and adds no
    // entry. The same name under another type is a key of its own, which leaves two entries.
    Map.Add(Describe(ERZ_TovelkIdentityType::Gnome, "X"), 3);
    EXPECT_EQ(Map.Num(), 2);
    EXPECT_EQ(Map[Describe(ERZ_TovelkIdentityType::Gnome, "X")], 3);
}

TEST(IdentityNames, SavingADataObjectAsAnAssetNamesIt)
{
    URZ_BaseTovelkIdentityData* Data = NewObject<URZ_BaseTovelkIdentityData>(GetTransientPackage(), FName("Default__Identity_Fern_C"));
    // The name is derived from the object's name at this point, so it must be called before
    // IdentityName can be relied on.
    Data->PreSaveAsset();
    EXPECT_EQ(Data->IdentityName, FName("Fern"));
}

// A content folder of identity classes in a temporary project.
class FIdentityCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's folders. A
        // folder left over from an earlier run under the same id is deleted before new files are
        // written.
        Root = std::filesystem::temp_directory_path() / ("tw_identities_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root / "Content");
        // Must be read before the next line overwrites it, as TearDown restores the project folder
        // from this copy.
        PreviousProjectDir = FPaths::ProjectDir();
        FPaths::SetProjectDir(FString(Root.string().c_str()) + TEXT("/"));
        const FString Parent = URZ_BaseTovelkIdentityData::StaticClass()->GetPathName();
        // The files cover the ways an identity can be sorted or passed over. Mossbeard and Grub
        // each occur twice under different file names, and one file of each remaining kind
        // follows. CON, the player and the nameless one must not be listed.
        WriteIdentity("Identities/Gnomes/Identity_Mossbeard", Parent, "Mossbeard", "Gnome");
        WriteIdentity("Identities/Gnomes/Identity_Mossbeard2", Parent, "Mossbeard", "Gnome");
        WriteIdentity("Identities/Gnomes/Identity_Fern", Parent, "Fern", "Gnome");
        WriteIdentity("Identities/Tovelks/Identity_Grub", Parent, "Grub", "AuthoredTovelk");
        WriteIdentity("Identities/Tovelks/Identity_Grub2", Parent, "Grub", "AuthoredTovelk");
        WriteIdentity("Identities/Tovelks/Identity_Wild", Parent, "Wild", "RandomizedTovelk");
        WriteIdentity("Identities/Identity_Device", Parent, "CON", "Gnome");
        WriteIdentity("Identities/Identity_Someone", Parent, "Someone", "Player");
        WriteIdentity("Identities/Identity_Nameless", Parent, "", "Gnome");
        // Lies beside the Identities folder, so it shows up only if gathering reaches beyond the
        // folder it was given. One test does so on purpose by asking for the whole content.
        WriteIdentity("Elsewhere/Identity_Outside", Parent, "Outside", "Gnome");
        // A class whose parent is plain UObject. It sits in the searched folder but must be left
        // out, because it is not identity data.
        Write("Identities/NotAnIdentity", FString::Printf(TEXT("{ \"ParentClass\": \"%s\" }"), *UObject::StaticClass()->GetPathName()));
        Collection = NewObject<URZ_TovelkIdentityCollection>();
        // Nothing the garbage collector follows refers to the collection, as the fixture holds a
        // bare pointer. Being in the root set keeps it alive until TearDown takes it out.
        Collection->AddToRoot();
    }
    void TearDown() override
    {
        Collection->RemoveFromRoot();
        FPaths::SetProjectDir(PreviousProjectDir);
        // With an error code the removal reports failure instead of throwing, so a file that
        // cannot be deleted does not disturb the teardown.
        std::error_code Ignored;
        std::filesystem::remove_all(Root, Ignored);
    }
    // Takes a path below Content without its extension and creates the folders on the way. A
    // failed assertion ends only this helper; the calling test goes on with a recorded failure.
    void Write(const std::string& RelativePath, const FString& Json) const
    {
        const std::filesystem::path File = Root / "Content" / (RelativePath + ".json");
        std::filesystem::create_directories(File.parent_path());
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Json, File.string().c_str()));
    }
    // Name and Type go into the JSON text unchanged, so they must not contain quotes or
    // backslashes. An empty Name is allowed and writes a class without a usable identity name.
    void WriteIdentity(const std::string& RelativePath, const FString& Parent, const char* Name, const char* Type) const
    {
        Write(RelativePath, FString::Printf(TEXT("{ \"ParentClass\": \"%s\", \"Properties\": { \"IdentityName\": \"%s\", \"IdentityType\": \"%s\" } }"),
                                            *Parent, Name, Type));
    }
    // Returns the keys in the map's own order, so comparing them also checks the order in which
    // identities were listed.
    TArray<FName> Keys(const TMap<FName, TSubclassOf<URZ_BaseTovelkIdentityData>>& Map) const
    {
        TArray<FName> Out;
        for (const auto& Pair : Map) Out.Add(Pair.Key);
        return Out;
    }

    std::filesystem::path Root;
    FString PreviousProjectDir;
    URZ_TovelkIdentityCollection* Collection = nullptr;
};

TEST_F(FIdentityCollectionTest, GathersEachKindUnderItsNameAndKeepsTheFirstOfADuplicate)
{
    // The capture has to exist before GatherIdentities runs, as the errors checked below are
    // logged during that call.
    FLogCapture Log;
    Collection->IdentityDataPath = TEXT("/Game/Identities");
    Collection->GatherIdentities();
    // Fern comes first although its file was written last of the three gnomes, so the order does
    // not depend on when the files were made.
    EXPECT_EQ(Keys(Collection->GnomeIdentityList), (TArray<FName>{FName("Fern"), FName("Mossbeard")}));
    EXPECT_EQ(Keys(Collection->AuthoredTovelkIdentityList), (TArray<FName>{FName("Grub")}));
    EXPECT_EQ(Keys(Collection->RandomizedTovelkIdentityList), (TArray<FName>{FName("Wild")}));
    // The class is called after its file with _C added, which tells the duplicates apart:
    // Identity_Mossbeard was kept and Identity_Mossbeard2 was reported and dropped.
    EXPECT_EQ(Collection->GnomeIdentityList[FName("Mossbeard")]->GetName(), TEXT("Identity_Mossbeard_C"));
    EXPECT_EQ(Collection->AuthoredTovelkIdentityList[FName("Grub")]->GetName(), TEXT("Identity_Grub_C"));
    EXPECT_TRUE(Log.Contains(TEXT("Duplicate Gnome identity name 'Mossbeard'."), ELogVerbosity::Error));
    EXPECT_TRUE(Log.Contains(TEXT("Duplicate authored Tovelk identity name 'Grub'."), ELogVerbosity::Error));
    EXPECT_TRUE(Log.Contains(TEXT("'CON' is a reserved name"), ELogVerbosity::Error)) << "a name that could not be a file is refused";

    // The names of the three lists are merged and sorted together, which is why Grub, a Tovelk,
    // stands between the gnomes Fern and Mossbeard.
    EXPECT_EQ(Collection->GetAllIdentityNames(), (TArray<FName>{FName("Fern"), FName("Grub"), FName("Mossbeard"), FName("Wild")}));
    const URZ_BaseTovelkIdentityData* Moss = Collection->GetIdentityObject(Describe(ERZ_TovelkIdentityType::Gnome, "Mossbeard"));
    ASSERT_NE(Moss, nullptr);
    // The object handed out is the class's default object, shared by whoever asks for this
    // identity, and not a new instance.
    EXPECT_TRUE(Moss->HasAnyFlags(RF_ClassDefaultObject));
    EXPECT_EQ(Moss->IdentityName, FName("Mossbeard"));
    // Type and name have to match together: Mossbeard exists, but only as a gnome. Player and
    // Invalid have no list to look in, so they give null whatever the name.
    EXPECT_EQ(Collection->GetIdentityObject(Describe(ERZ_TovelkIdentityType::AuthoredTovelk, "Mossbeard")), nullptr);
    EXPECT_EQ(Collection->GetIdentityObject(Describe(ERZ_TovelkIdentityType::Player, "Someone")), nullptr);
    EXPECT_EQ(Collection->GetIdentityObject(Describe(ERZ_TovelkIdentityType::Invalid, "Mossbeard")), nullptr);

    TSet<FName> Drawn;
    // With two gnomes and an even draw, 200 rounds would miss one of them with a chance of 2 in
    // 2^200. A count of exactly two also shows that None is never drawn here.
    for (int32 I = 0; I < 200; ++I) Drawn.Add(Collection->GetRandomGnomeIdentity());
    EXPECT_EQ(Drawn.Num(), 2);
    EXPECT_TRUE(Drawn.Contains(FName("Fern")) && Drawn.Contains(FName("Mossbeard")));
}

TEST_F(FIdentityCollectionTest, AnIdentitysContentClassNamesItsAvatarClass)
{
    // Written before GatherIdentities is called, so it is found along with the files from SetUp.
    // It is spelled out here because WriteIdentity has no place for an avatar class.
    Write("Identities/Gnomes/Identity_Sorrel",
          FString::Printf(TEXT("{ \"ParentClass\": \"%s\", \"Properties\": { \"IdentityName\": \"Sorrel\", \"IdentityType\": \"Gnome\", "
                               "\"AvatarClass\": \"%s\" } }"),
                          *URZ_BaseTovelkIdentityData::StaticClass()->GetPathName(), *AIdentityTestAvatar::StaticClass()->GetPathName()));
    Collection->IdentityDataPath = TEXT("/Game/Identities");
    Collection->GatherIdentities();
    const URZ_BaseTovelkIdentityData* Sorrel = Collection->GetIdentityObject(Describe(ERZ_TovelkIdentityType::Gnome, "Sorrel"));
    ASSERT_NE(Sorrel, nullptr);
    EXPECT_EQ(Sorrel->GetAvatarClass(), AIdentityTestAvatar::StaticClass());
    // One that names none has no avatar, as the base class.
    const URZ_BaseTovelkIdentityData* Fern = Collection->GetIdentityObject(Describe(ERZ_TovelkIdentityType::Gnome, "Fern"));
    ASSERT_NE(Fern, nullptr);
    EXPECT_EQ(Fern->GetAvatarClass(), nullptr);
    EXPECT_EQ(GetDefault<URZ_BaseTovelkIdentityData>()->GetAvatarClass(), nullptr);
}

TEST_F(FIdentityCollectionTest, AFolderThatLeavesTheContentGathersNothing)
{
    // The paths try parent steps in the middle and at the start, another root, no root, a doubled
    // slash, and a name that merely begins like /Game. The last would slip through a plain prefix
    // comparison.
    for (const TCHAR* Path : {TEXT("/Game/Identities/../Elsewhere"), TEXT("/Game/../Content/Identities"), TEXT("/Other/Identities"),
                              TEXT("Identities"), TEXT("/Game//Identities"), TEXT("/GameX/Identities")})
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Path));
        FLogCapture Log;
        // A leftover entry proves that the lists are cleared even when the folder is refused;
        // without it an empty list would say nothing.
        Collection->GnomeIdentityList.Add(FName("Stale"), URZ_BaseTovelkIdentityData::StaticClass());
        Collection->IdentityDataPath = Path;
        Collection->GatherIdentities();
        EXPECT_TRUE(Collection->GnomeIdentityList.IsEmpty());
        EXPECT_TRUE(Collection->AuthoredTovelkIdentityList.IsEmpty());
        EXPECT_TRUE(Log.Contains(TEXT("is no content folder"), ELogVerbosity::Error));
    }
    // The bare root with its closing slash is a valid folder. It takes in Elsewhere as well, so
    // Outside is now listed.
    Collection->IdentityDataPath = TEXT("/Game/");
    Collection->GatherIdentities();
    EXPECT_TRUE(Collection->GnomeIdentityList.Contains(FName("Outside"))) << "the whole content folder";
    EXPECT_TRUE(Collection->GetRandomGnomeIdentity().IsValid());
    Collection->GnomeIdentityList.Empty();
    // Drawing from an empty list is allowed and gives None.
    EXPECT_TRUE(Collection->GetRandomGnomeIdentity().IsNone());
}

// A library state on a server with one client.
class FIdentityLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FNetTestSession::FParams Params;
        Params.NumClients = 1;
        // The session comes first because the library is spawned in its server world. A failed
        // assertion leaves SetUp early, before the pointers below are used.
        Session = std::make_unique<FNetTestSession>(Params);
        ASSERT_TRUE(Session->IsReady());
        Library = Session->Server()->SpawnActor<ARZ_TovelkIdentityLibraryState>(ARZ_TovelkIdentityLibraryState::StaticClass(), FVector::ZeroVector,
                                                                                FRotator::ZeroRotator);
        ASSERT_NE(Library, nullptr);
        // CreateRuntimeIdentity returns the general type, and the cast gives access to the
        // placement setters that the test class opens up.
        Identity = Cast<UIdentityTestRuntime>(Library->CreateRuntimeIdentity(UIdentityTestRuntime::StaticClass()));
        ASSERT_NE(Identity, nullptr);
        Identity->SetIdentityDescription(Describe(ERZ_TovelkIdentityType::Gnome, "Fern"));
    }
    // Library and Identity are bare pointers to objects made through the session, so they must not
    // be used once it is gone.
    void TearDown() override { Session.reset(); }

    // The smallest look an identity accepts: a character type and one slot. The tests empty the
    // slots of such a look to see it refused.
    static FRZ_CharacterCustomizationDescriptor Look(const char* Body)
    {
        FRZ_CharacterCustomizationDescriptor Descriptor;
        Descriptor.CharacterType = CustomizationTest::GnomeType();
        Descriptor.CustomizationSlots.Add({TarnwickGameplayTags::Customization_Slot_Body, FName(Body), NAME_None, NAME_None});
        return Descriptor;
    }

    std::unique_ptr<FNetTestSession> Session;
    ARZ_TovelkIdentityLibraryState* Library = nullptr;
    UIdentityTestRuntime* Identity = nullptr;
};

TEST_F(FIdentityLibraryTest, TheServerWritesIdentitiesAndEveryClientReadsThem)
{
    EXPECT_EQ(Identity->GetWorldPlacementState(), ERZ_TovelkWorldPlacement::CampsiteSystem);
    EXPECT_EQ(Identity->TovelkCustomization.CharacterScale, 1.0f);
    int32 NameChanges = 0;
    Identity->OnDisplayNameChanged.AddLambda([&] { ++NameChanges; });
    EXPECT_TRUE(Identity->TrySetDisplayName(FText::FromString(TEXT("Fern the Brave"))));
    // Setting the same name again succeeds but does not broadcast, so listeners hear of one change
    // after two calls.
    EXPECT_TRUE(Identity->TrySetDisplayName(FText::FromString(TEXT("Fern the Brave"))));
    EXPECT_EQ(NameChanges, 1);
    EXPECT_TRUE(Identity->TrySetCustomization(Look("BodyA")));
    // The character type stays and only the slots go, which shows that a type alone is not enough
    // for a look. Both refused calls must leave the earlier look in place.
    FRZ_CharacterCustomizationDescriptor NoSlots = Look("BodyB");
    NoSlots.CustomizationSlots.Empty();
    EXPECT_FALSE(Identity->TrySetCustomization(NoSlots));
    EXPECT_FALSE(Identity->TrySetCustomization(FRZ_CharacterCustomizationDescriptor()));
    EXPECT_EQ(Identity->TovelkCustomization, Look("BodyA"));
    EXPECT_TRUE(Identity->TryRecordPersonalEvent(FName("MetAGnome")));
    // An event is recorded once. The repeat returns false and adds no second flag, and None is
    // never recorded.
    EXPECT_FALSE(Identity->TryRecordPersonalEvent(FName("MetAGnome")));
    EXPECT_FALSE(Identity->TryRecordPersonalEvent(NAME_None));

    URZ_TovelkIdentityRuntimeData* Copy = nullptr;
    // Waits until the flag and the look have both arrived, as they need not reach the client in
    // the same tick. Until the library and its single identity exist there, Copy is null and the
    // condition stays false.
    ASSERT_TRUE(Session->TickUntil([&] {
        const ARZ_TovelkIdentityLibraryState* Client = Session->FindClientCopy(0, Library);
        Copy = Client && Client->RuntimeIdentities.Num() == 1 ? Client->RuntimeIdentities[0].Get() : nullptr;
        return Copy && Copy->GetPersonalFlags().Num() == 1 && Copy->TovelkCustomization.HasAnyCustomization();
    }));
    EXPECT_EQ(Copy->GetIdentityDescription(), Describe(ERZ_TovelkIdentityType::Gnome, "Fern"));
    EXPECT_TRUE(Copy->TovelkDisplayName.EqualTo(FText::FromString(TEXT("Fern the Brave"))));
    EXPECT_EQ(Copy->TovelkCustomization, Look("BodyA"));
    // A client's copy changes nothing.
    EXPECT_FALSE(Copy->TrySetDisplayName(FText::FromString(TEXT("Imposter"))));
    EXPECT_FALSE(Copy->TrySetCustomization(Look("BodyB")));
    EXPECT_FALSE(Copy->TryRecordPersonalEvent(FName("Other")));
    // The call returns a pointer, so this checks for null: creating identities is refused on the
    // client just like changing them.
    EXPECT_FALSE(Session->FindClientCopy(0, Library)->CreateRuntimeIdentity(URZ_TovelkIdentityRuntimeData::StaticClass()));
    EXPECT_EQ(Copy->GetPersonalFlags(), (TArray<FName>{FName("MetAGnome")}));
}

TEST_F(FIdentityLibraryTest, PlacementsChangeForCreaturesOnlyAndRemovalDestroysTheIdentity)
{
    TArray<ERZ_TovelkWorldPlacement> Changes;
    // Each change adds two elements, the old and the new placement, so one call to the listener
    // can be read as a pair.
    Identity->OnWorldPlacementStateChanged.AddLambda(
        [&](URZ_TovelkIdentityRuntimeData*, ERZ_TovelkWorldPlacement From, ERZ_TovelkWorldPlacement To) { Changes.Append({From, To}); });
    // Asking for the placement already held succeeds without a broadcast, in the same way as
    // setting an unchanged name.
    EXPECT_TRUE(Identity->TrySetCampsiteSystemPlacementState()) << "already there";
    EXPECT_TRUE(Changes.IsEmpty());
    EXPECT_TRUE(Identity->TrySetNoAvatarPlacementState());
    EXPECT_EQ(Changes, (TArray<ERZ_TovelkWorldPlacement>{ERZ_TovelkWorldPlacement::CampsiteSystem, ERZ_TovelkWorldPlacement::NoAvatar}));
    EXPECT_EQ(Identity->GetWorldPlacementState(), ERZ_TovelkWorldPlacement::NoAvatar);

    UIdentityTestRuntime* Player = Cast<UIdentityTestRuntime>(Library->CreateRuntimeIdentity(UIdentityTestRuntime::StaticClass()));
    ASSERT_NE(Player, nullptr);
    Player->SetIdentityDescription(Describe(ERZ_TovelkIdentityType::Player, "player:NULL:1"));
    // A stored placement is written on purpose to show that it does not count for players. Their
    // type decides, so the state reads Player, and moving them to the campsite is refused.
    Player->WorldPlacementState.Placement = ERZ_TovelkInitialWorldPlacement::NoAvatar;
    EXPECT_EQ(Player->GetWorldPlacementState(), ERZ_TovelkWorldPlacement::Player);
    EXPECT_FALSE(Player->TrySetCampsiteSystemPlacementState());

    Library->SetReady();
    // The expected number follows the identities the library holds: the one from SetUp and the
    // player make 2, and removing the player after SetReady brings it down to 1.
    EXPECT_EQ(Library->GetReadiness().ExpectedIdentityCount, 2);
    EXPECT_TRUE(Library->RemoveRuntimeIdentity(Player));
    // A second removal of the same identity is refused and must not lower the count again.
    EXPECT_FALSE(Library->RemoveRuntimeIdentity(Player));
    EXPECT_EQ(Library->GetReadiness().ExpectedIdentityCount, 1);
    TArray<URZ_TovelkIdentityRuntimeData*> All;
    Library->GetAllRuntimeIdentities(All);
    EXPECT_EQ(All, (TArray<URZ_TovelkIdentityRuntimeData*>{Identity}));
    EXPECT_EQ(Library->CreateRuntimeIdentity(AActor::StaticClass()), nullptr) << "only runtime identity classes";
}

TEST_F(FIdentityLibraryTest, RestoredIdentitiesOwnedElsewhereAreNotAdopted)
{
    int32 Restored = 0;
    Library->OnIdentityLibraryRestoredFromSave.AddLambda([&] { ++Restored; });
    // The identity from SetUp was created by the library itself, so this first restore can adopt
    // it.
    Library->OnLoadedFromSave();
    EXPECT_TRUE(Library->AreRuntimesAdopted());
    EXPECT_TRUE(Library->IsLibraryLoaded());
    FLogCapture Log;
    // Created without an outer, so it does not belong to the library. One such identity is enough
    // for the whole adoption to be reported as failed.
    Library->RuntimeIdentities.Add(NewObject<URZ_TovelkIdentityRuntimeData>());
    Library->OnLoadedFromSave();
    EXPECT_FALSE(Library->AreRuntimesAdopted());
    EXPECT_TRUE(Log.Contains(TEXT("Failed to adopt a loaded Tovelk identity runtime for replication."), ELogVerbosity::Error));
    // The restore is announced both times, including after the failed adoption, so a listener has
    // to ask AreRuntimesAdopted to tell the two apart.
    EXPECT_EQ(Restored, 2);
}

TEST_F(FIdentityLibraryTest, AnIdentitysLookIsWornByItsAvatar)
{
    CustomizationTest::FContent Content;
    // The look names BodyB only as text. The gnome set supplies the asset behind it, without which
    // no mesh could appear on the avatar.
    Content.MakeGnomeSet();
    ACustTestGnome* Avatar = Session->Server()->SpawnActor<ACustTestGnome>(ACustTestGnome::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Avatar, nullptr);
    TArray<AActor*> Seen;
    Identity->OnAvatarChanged.AddLambda([&](URZ_TovelkIdentityRuntimeData*, AActor* From, AActor* To) { Seen.Append({From, To}); });
    // The avatar is set before the look, so TrySetCustomization has someone to pass it on to and
    // the component holds it as soon as the call returns.
    Identity->SetCurrentAvatar(Avatar);
    ASSERT_TRUE(Identity->TrySetCustomization(Look("BodyB")));
    EXPECT_EQ(Avatar->Customization->CopyBaseCustomizationDescriptor(), Look("BodyB"));
    // Base and final descriptor agree, as nothing in this test changes the look on its way from
    // one to the other.
    EXPECT_EQ(Avatar->Customization->CopyFinalCustomizationDescriptor(), Look("BodyB"));
    Session->Tick(4);
    ASSERT_NE(Avatar->Mesh->GetSkeletalMeshAsset(), nullptr);
    EXPECT_EQ(Avatar->Mesh->GetSkeletalMeshAsset()->GetFName(), FName("SK_BodyB"));

    // Null does not mean "clear whatever is there": the argument has to be the current avatar,
    // otherwise the call does nothing.
    Identity->ClearCurrentAvatar(nullptr);
    EXPECT_EQ(Identity->GetCurrentAvatar(), Avatar) << "only the current avatar is cleared";
    Identity->ClearCurrentAvatar(Avatar);
    EXPECT_EQ(Identity->GetCurrentAvatar(), nullptr);
    // Two changes make four entries: none to the avatar, then the avatar to none. The ignored call
    // with null in between leaves no trace.
    EXPECT_EQ(Seen, (TArray<AActor*>{nullptr, Avatar, Avatar, nullptr}));
}
