/*
 * Tests the campsite occupant specs, which fill an anchor's tagged sockets with actors or with
 * offers to spawn an identity there. A typical test starts the fixture's world, makes an anchor
 * with sockets, runs Populate directly or through ActivateCampsite, and then reads the recorded
 * visits, the spawned actors or the identity subsystem's offers. Tests that expect an offer need
 * an identity collection that is set and then finalized; one test holds the finalizing back to
 * watch a spec wait for it. The last test covers the other link between the two subsystems, the
 * source of the player locations.
 */
#include "Campsites/RZ_CampsiteOccupantSpecs.h"
#include "CampsiteTestFixture.h"
#include "Data/Characters/Identity/RZ_TovelkAvatarRepresentation.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityCollection.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "GameFramework/PlayerController.h"
#include "IdentityTestTypes.h"
#include "NativeGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

#include <cstdlib>

// Records every socket it was called for, as a script subclass would see it.
class URZCampsiteRecordingActorSpec : public URZ_CampsiteOccupantSpec_ActorPerSocket
{
    DECLARE_CLASS(URZCampsiteRecordingActorSpec, URZ_CampsiteOccupantSpec_ActorPerSocket)

public:
    // The pair is stored even when SpawnedActor is null, so Visits counts the sockets that were
    // tried and not the actors that came of it.
    void OnActorSpawned(ARZ_CampsiteAnchorActor* Campsite, AActor* SpawnedActor, URZ_TaggedSceneComponent* Socket) override
    {
        Visits.Add({SpawnedActor, Socket});
    }
    TArray<TPair<AActor*, URZ_TaggedSceneComponent*>> Visits;
};
IMPLEMENT_CLASS(URZCampsiteRecordingActorSpec);

// A Diraz campsite that remembers the identities its campfire was restored for.
class ARZCampsiteTestDirazAnchor : public ARZ_CampsiteAnchorActor_Diraz
{
    DECLARE_CLASS(ARZCampsiteTestDirazAnchor, ARZ_CampsiteAnchorActor_Diraz)

public:
    // A null identity is recorded too, so a test can tell a restore without an identity from no
    // restore at all.
    void RestoreCampfireState_Implementation(URZ_TovelkIdentityRuntimeData* Identity) override { Restored.Add(Identity); }
    TArray<URZ_TovelkIdentityRuntimeData*> Restored;
};
IMPLEMENT_CLASS(ARZCampsiteTestDirazAnchor);

namespace
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_OccupantTest_Camp, "OccupantTest.Camp");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_OccupantTest_Seat, "OccupantTest.Seat");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_OccupantTest_Seat_Left, "OccupantTest.Seat.Left");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_OccupantTest_Seat_Right, "OccupantTest.Seat.Right");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_OccupantTest_Parent, "OccupantTest");


// A seed whose first draw of the C library's generator gives exactly 0 in 15 bits.
unsigned FindSeedDrawingZero()
{
    // Seed 0 is left out of the search because 0 is the return value for finding nothing; the
    // caller asserts on it.
    for (unsigned Seed = 1; Seed < 50000000u; ++Seed)
    {
        // Reseeding for each candidate makes the next rand() its first draw, the same one a test
        // gets after calling srand with the returned seed.
        std::srand(Seed);
        // The mask keeps the low 15 bits, so a draw of 0x8000 counts as zero just as a draw of 0
        // does.
        if ((std::rand() & 0x7FFF) == 0) return Seed;
    }
    return 0;
}

// The campsite world with identities: the test collection's gnomes Fern and Moss and the authored
// creature Grub, and an anchor far from everybody (claims are made by hand).
class FCampsiteOccupantTest : public FCampsiteTest
{
protected:
    // Starts the world and gives its identity subsystem a filled collection. With bFinalize false
    // the library stays unready, which lets a test watch a spec wait for it.
    void StartWithIdentities(bool bFinalize)
    {
        StartWorld();
        ASSERT_NE(Campsites, nullptr);
        Identities = URZ_TovelkIdentitySubsystem::Get(World);
        ASSERT_NE(Identities, nullptr);
        Collection = NewObject<URZ_TovelkIdentityCollection>();
        Keep(Collection);
        Collection->GnomeIdentityList.Add(FName("Fern"), UIdentityTestFernData::StaticClass());
        Collection->GnomeIdentityList.Add(FName("Moss"), UIdentityTestMossData::StaticClass());
        Collection->AuthoredTovelkIdentityList.Add(FName("Grub"), UIdentityTestGrubData::StaticClass());
        Identities->SetIdentityCollection(Collection);
        if (bFinalize)
        {
            ASSERT_TRUE(Identities->FinalizeIdentityLibrary());
        }
    }

    // Makes a spec that offers the named identity at the Seat socket. MaxCount and PerSocketChance
    // keep their class defaults, so a test that depends on them sets them itself. Shuffling is off
    // to keep the order of sockets fixed.
    template <typename TSpec>
    TSpec* MakeIdentitySpec(const char* Name, ERZ_TovelkIdentityType Type = ERZ_TovelkIdentityType::Gnome)
    {
        TSpec* Spec = NewObject<TSpec>(GetTransientPackage());
        Keep(Spec);
        Spec->Identity = {Type, FName(Name)};
        Spec->SocketTag = TAG_OccupantTest_Seat;
        Spec->ShuffleSockets = false;
        return Spec;
    }

    // Spawns an anchor with one Seat socket but does not activate it; the test decides when Data
    // is populated.
    template <typename TAnchor = ARZ_CampsiteAnchorActor>
    TAnchor* MakeCamp(URZ_CampsiteData* Data)
    {
        FActorSpawnParameters Parameters;
        // Construction is deferred so that the supported tags and the streaming settings are in
        // place before FinishSpawning completes the anchor.
        Parameters.bDeferConstruction = true;
        TAnchor* Anchor = World->SpawnActor<TAnchor>(TAnchor::StaticClass(), FTransform(FVector(1e7, 0, 0)), Parameters);
        Anchor->SupportedCampsiteTags.AddTag(TAG_OccupantTest_Camp);
        Anchor->StreamingSettings = Settings;
        Anchor->FinishSpawning(FTransform(FVector(1e7, 0, 0)));
        Seat = AddCampsiteSocket(Anchor, TAG_OccupantTest_Seat, FVector(100, 0, 0));
        CampData = Data;
        return Anchor;
    }

    URZ_TovelkIdentitySubsystem* Identities = nullptr;
    URZ_TovelkIdentityCollection* Collection = nullptr;
    // The socket of the camp made last: a second MakeCamp call overwrites it, so it must be read
    // before another camp is made.
    URZ_TaggedSceneComponent* Seat = nullptr;
    URZ_CampsiteData* CampData = nullptr;
};
}

// Checks that MaxCount limits the sockets visited, not the actors spawned, and that a spawned
// actor is attached to its socket with the relative transform applied.
TEST_F(FCampsiteOccupantTest, ActorPerSocketFillsMatchingSocketsUpToItsCount)
{
    StartWorld();
    struct FCase
    {
        const char* Name;
        int32 MaxCount;
        bool bClassLoaded;
        int32 Visits;
        int32 Spawned;
    };
    // Three of the four sockets added below match the spec's tag, so both no limit and a limit of
    // 7 end at 3. Visits and Spawned differ in the row whose class cannot be loaded: two sockets
    // are used up and no actor appears.
    const FCase Cases[] = {
        {"no limit fills every matching socket", -1, true, 3, 3},
        {"two stops after two sockets", 2, true, 2, 2},
        {"two stops after two even when spawns fail", 2, false, 2, 0},
        {"zero visits none", 0, true, 0, 0},
        {"more than there are sockets", 7, true, 3, 3},
    };
    for (const FCase& Case : Cases)
    {
        // A new spec for each case starts with an empty Visits array, so counts do not carry over.
        URZCampsiteRecordingActorSpec* Spec = NewObject<URZCampsiteRecordingActorSpec>(GetTransientPackage());
        Keep(Spec);
        Spec->SocketTag = TAG_OccupantTest_Seat;
        Spec->MaxCount = Case.MaxCount;
        Spec->RelativeTransform = FTransform(FVector(0, 0, 5));
        Spec->ActorClass = Case.bClassLoaded ? TSoftClassPtr<AActor>(ARZCampsiteTestActor::StaticClass())
                                             : TSoftClassPtr<AActor>(FSoftObjectPath(TEXT("/Game/CampsiteTest/Missing.Missing_C")));
        ARZ_CampsiteAnchorActor* Anchor = AddAnchor(FVector(1e7, 0, 0), {TAG_OccupantTest_Camp}, Settings);
        AddCampsiteSocket(Anchor, TAG_OccupantTest_Seat, FVector(100, 0, 0));
        // This socket has the parent tag and sits between the matching ones, so a spec that
        // matched in the wrong direction would visit it and fail the tag check below.
        AddCampsiteSocket(Anchor, TAG_OccupantTest_Parent, FVector(0, 0, 100));
        AddCampsiteSocket(Anchor, TAG_OccupantTest_Seat_Left, FVector(0, 100, 0));
        AddCampsiteSocket(Anchor, TAG_OccupantTest_Seat_Right, FVector(0, -100, 0));

        Spec->Populate(Anchor);
        EXPECT_EQ(Spec->Visits.Num(), Case.Visits) << Case.Name;
        EXPECT_EQ(Anchor->SpawnedActors.Num(), Case.Spawned) << Case.Name;
        for (const auto& [Actor, Socket] : Spec->Visits)
        {
            EXPECT_TRUE(Socket->GetSocketTag().MatchesTag(TAG_OccupantTest_Seat)) << Case.Name << ": a parent-tagged socket is never used";
            // Without a class there is no actor to place, so just the tag check above applies to
            // this case.
            if (!Case.bClassLoaded) continue;
            ASSERT_NE(Actor, nullptr) << Case.Name;
            // The relative transform lifts the actor by 5: for the socket 100 along X from the
            // anchor, the expected place is (1e7 + 100, 0, 5).
            EXPECT_TRUE(Actor->GetActorLocation().Equals(Socket->GetComponentLocation() + FVector(0, 0, 5))) << Case.Name;
            EXPECT_EQ(Actor->GetRootComponent()->GetAttachParent(), Socket) << Case.Name;
        }
        Anchor->Destroy();
    }
}

// A spec without a class adds nothing to the load list, and one with a class adds exactly its
// path. The same array is used for both calls, so the second comparison also shows that the first
// left nothing behind. The path is compared and not loaded.
TEST_F(FCampsiteOccupantTest, ActorPerSocketLoadsItsClassFirst)
{
    URZ_CampsiteOccupantSpec_ActorPerSocket* Spec = NewObject<URZ_CampsiteOccupantSpec_ActorPerSocket>(GetTransientPackage());
    Keep(Spec);
    TArray<FSoftObjectPath> Assets;
    Spec->GatherAssetsToLoad(Assets);
    EXPECT_TRUE(Assets.IsEmpty()) << "no class, nothing to load";
    Spec->ActorClass = TSoftClassPtr<AActor>(FSoftObjectPath(TEXT("/Game/Camp/BP_Stool.BP_Stool_C")));
    Spec->GatherAssetsToLoad(Assets);
    EXPECT_EQ(Assets, (TArray<FSoftObjectPath>{FSoftObjectPath(TEXT("/Game/Camp/BP_Stool.BP_Stool_C"))}));
}

// Covers the boundary where the random draw and the chance are both 0: a test of draw <= chance
// would let the socket through, so zero must be refused whatever is drawn.
TEST_F(FCampsiteOccupantTest, AChanceOfZeroNeverPassesEvenOnADrawOfZero)
{
    StartWithIdentities(true);
    const unsigned Seed = FindSeedDrawingZero();
    ASSERT_NE(Seed, 0u);

    URZCampsiteRecordingActorSpec* Actors = NewObject<URZCampsiteRecordingActorSpec>(GetTransientPackage());
    Keep(Actors);
    Actors->SocketTag = TAG_OccupantTest_Seat;
    // With shuffling off, no shuffle can use up the seeded first draw before the chance is rolled.
    Actors->ShuffleSockets = false;
    Actors->PerSocketChance = 0.0f;
    Actors->ActorClass = TSoftClassPtr<AActor>(ARZCampsiteTestActor::StaticClass());
    URZ_CampsiteOccupantSpec_SpawnGnome* Gnome = MakeIdentitySpec<URZ_CampsiteOccupantSpec_SpawnGnome>("Fern");
    Gnome->PerSocketChance = 0.0f;
    URZ_CampsiteData* Data = AddData(TEXT("Camp"), TAG_OccupantTest_Camp, 1.0f, Actors);
    Data->Occupants.Add(Gnome);
    ARZ_CampsiteAnchorActor* Anchor = MakeCamp(Data);
    // The data is set directly because ActivateCampsite would populate the specs at once, before
    // the generator has been seeded.
    Anchor->ActiveCampsiteData = Data;

    std::srand(Seed);
    Actors->Populate(Anchor);
    EXPECT_TRUE(Actors->Visits.IsEmpty());
    // The first Populate may have used the zero draw, so the generator is seeded again for the
    // second spec.
    std::srand(Seed);
    Gnome->Populate(Anchor);
    EXPECT_EQ(Gnome->GetSpawnOffer(Anchor), nullptr);

    // The control: a chance of one always passes.
    Actors->PerSocketChance = 1.0f;
    // The same specs and anchor are used again, which also shows that a refused socket is not
    // remembered as done.
    Gnome->PerSocketChance = 1.0f;
    Actors->Populate(Anchor);
    Gnome->Populate(Anchor);
    EXPECT_EQ(Actors->Visits.Num(), 1);
    EXPECT_NE(Gnome->GetSpawnOffer(Anchor), nullptr);
    // Moves the shared generator off the fixed seed, so tests that run later in the process do not
    // inherit its sequence.
    std::srand(static_cast<unsigned>(FPlatformTime::Cycles()));
}

// Checks what the offer contains, that repeated population does not duplicate it, and that
// clearing the campsite withdraws it.
TEST_F(FCampsiteOccupantTest, SpawnIdentityOffersOneIdentityAtTheSocket)
{
    StartWithIdentities(true);
    struct FCase
    {
        const char* Name;
        const char* Identity;
        ERZ_TovelkIdentityType Type;
        int32 MaxCount;
        bool bOffered;
    };
    // Nobody is not in the test collection, and Fern is refused when asked for as a player even
    // though the name exists as a gnome. A MaxCount above one still gives one offer, while zero
    // gives none.
    const FCase Cases[] = {
        {"one", "Fern", ERZ_TovelkIdentityType::Gnome, 1, true},
        {"five still offers one", "Moss", ERZ_TovelkIdentityType::Gnome, 5, true},
        {"zero disables", "Fern", ERZ_TovelkIdentityType::Gnome, 0, false},
        {"an identity that cannot be made", "Nobody", ERZ_TovelkIdentityType::Gnome, 1, false},
        {"a player's", "Fern", ERZ_TovelkIdentityType::Player, 1, false},
    };
    for (const FCase& Case : Cases)
    {
        URZ_CampsiteOccupantSpec_SpawnGnome* Spec = MakeIdentitySpec<URZ_CampsiteOccupantSpec_SpawnGnome>(Case.Identity, Case.Type);
        Spec->MaxCount = Case.MaxCount;
        Spec->RelativeTransform = FTransform(FVector(0, 0, 30));
        URZ_CampsiteData* Data = AddData(TEXT("Camp"), TAG_OccupantTest_Camp, 2.5f, Spec);
        ARZ_CampsiteAnchorActor* Anchor = MakeCamp(Data);
        // The subsystem lives through all the cases, so each one measures the change in the number
        // of offers and not the total.
        const int32 OffersBefore = Identities->GetSpawnOffers().Num();
        Anchor->ActivateCampsite(Data);
        // ActivateCampsite has already populated the spec; this second call must find the existing
        // offer and add none.
        Spec->Populate(Anchor);
        EXPECT_EQ(Identities->GetSpawnOffers().Num() - OffersBefore, Case.bOffered ? 1 : 0) << Case.Name << ": populating twice offers once";
        URZ_IdentitySpawnOffer* Offer = Spec->GetSpawnOffer(Anchor);
        ASSERT_EQ(Offer != nullptr, Case.bOffered) << Case.Name;
        if (Offer)
        {
            const FRZ_IdentitySpawnOfferDescription& Description = Offer->GetDescription();
            // The anchor's X of 1e7, the socket's offset of 100 and the spec's lift of 30 add up
            // to (1e7 + 100, 0, 30).
            EXPECT_TRUE(Description.SpawnTransform.GetLocation().Equals(FVector(1e7 + 100, 0, 30))) << Case.Name;
            EXPECT_EQ(Description.ActivationRadius, Settings->ClaimRadius) << Case.Name;
            EXPECT_EQ(Description.ReleaseRadius, Settings->ReleaseRadius) << Case.Name;
            EXPECT_EQ(Description.SwitchingBuffer, 5000.0f) << Case.Name;
            // The weight is the 2.5 given to AddData above, so it comes from the campsite data and
            // not from the spec.
            EXPECT_EQ(Description.SelectionWeight, 2.5f) << Case.Name;
            EXPECT_EQ(Description.SlotName, NAME_None) << Case.Name;
            EXPECT_TRUE(Description.bEligible) << Case.Name;
            EXPECT_EQ(Offer->GetProvider(), Anchor) << Case.Name;
        }
        // The campsite is cleared while the anchor still exists, so the checks that follow see the
        // effect of clearing and not of destruction.
        Anchor->ClearCampsite();
        EXPECT_EQ(Spec->GetSpawnOffer(Anchor), nullptr) << Case.Name;
        EXPECT_EQ(Identities->GetSpawnOffers().Num(), OffersBefore) << Case.Name << ": clearing withdraws the offer";
        Anchor->Destroy();
    }
}

// One spec serves two anchors here, so its waiting state has to be kept for each anchor
// separately.
TEST_F(FCampsiteOccupantTest, SpawnIdentityWaitsOnceForTheLibraryAndStopsWaitingWhenCleared)
{
    StartWithIdentities(false);
    ASSERT_FALSE(Identities->IsReady());
    URZ_CampsiteOccupantSpec_SpawnGnome* Spec = MakeIdentitySpec<URZ_CampsiteOccupantSpec_SpawnGnome>("Fern");
    URZ_CampsiteData* Data = AddData(TEXT("Camp"), TAG_OccupantTest_Camp, 1.0f, Spec);
    ARZ_CampsiteAnchorActor* Waiting = MakeCamp(Data);
    ARZ_CampsiteAnchorActor* Cleared = MakeCamp(Data);
    Waiting->ActivateCampsite(Data);
    // A second Populate while already waiting must not queue a second wait; the single offer
    // counted at the end proves it.
    Spec->Populate(Waiting);
    Cleared->ActivateCampsite(Data);
    EXPECT_TRUE(Spec->IsWaitingForIdentityLibrary(Waiting));
    EXPECT_TRUE(Spec->IsWaitingForIdentityLibrary(Cleared));
    EXPECT_TRUE(Identities->GetSpawnOffers().IsEmpty());
    Cleared->ClearCampsite();
    EXPECT_FALSE(Spec->IsWaitingForIdentityLibrary(Cleared));

    // Finalizing completes the waiting population before it returns, since the offer is checked
    // straight afterwards without a tick.
    ASSERT_TRUE(Identities->FinalizeIdentityLibrary());
    EXPECT_FALSE(Spec->IsWaitingForIdentityLibrary(Waiting));
    ASSERT_EQ(Identities->GetSpawnOffers().Num(), 1) << "one offer for the anchor that waited, none for the cleared one";
    EXPECT_EQ(Identities->GetSpawnOffers()[0]->GetProvider(), Waiting);
}

// Calls the offer's arrival callback by hand, first on an active campsite and then on a cleared
// one.
TEST_F(FCampsiteOccupantTest, TheArrivingAvatarIsSeatedOrTakenBackWhenTheCampsiteHasGone)
{
    StartWithIdentities(true);
    URZ_CampsiteOccupantSpec_SpawnDiraz* Spec = MakeIdentitySpec<URZ_CampsiteOccupantSpec_SpawnDiraz>("Grub", ERZ_TovelkIdentityType::AuthoredTovelk);
    URZ_CampsiteData* Data = AddData(TEXT("DirazCamp"), TAG_OccupantTest_Camp, 1.0f, Spec);
    ARZCampsiteTestDirazAnchor* Anchor = MakeCamp<ARZCampsiteTestDirazAnchor>(Data);
    Anchor->ActivateCampsite(Data);
    URZ_IdentitySpawnOffer* Offer = Spec->GetSpawnOffer(Anchor);
    ASSERT_NE(Offer, nullptr);
    // The callback is copied out of the offer because it is called again after ClearCampsite has
    // withdrawn that offer.
    const FRZ_AvatarSpawnedCallback Arrived = Offer->AvatarSpawnedCallback;
    ASSERT_TRUE(static_cast<bool>(Arrived));
    URZ_TovelkIdentityRuntimeData* Grub = Offer->GetIdentity();

    // An avatar with its identity, and one without any identity component.
    AIdentityTestAvatar* Avatar = World->SpawnActor<AIdentityTestAvatar>(AIdentityTestAvatar::StaticClass(), FVector(5, 5, 5), FRotator::ZeroRotator);
    ARZCampsiteTestActor* Bare = World->SpawnActor<ARZCampsiteTestActor>(ARZCampsiteTestActor::StaticClass(), FVector(7, 7, 7), FRotator::ZeroRotator);
    URZ_TovelkAvatarRepresentation* Representation = Grub->CreateAvatarRepresentation(Anchor, ERZ_TovelkWorldPlacement::CampsiteSystem, nullptr);
    ASSERT_NE(Representation, nullptr);
    // The avatar must be attached before the callback runs, as this is what gives its identity
    // component the runtime data that the campsite is expected to restore for.
    ASSERT_TRUE(Representation->AttachAvatar(Avatar));
    ASSERT_EQ(Avatar->Identity->GetIdentityRuntimeData(), Grub);
    Arrived(Representation, Avatar);
    // An actor with neither representation nor identity is still seated, and the campfire is
    // restored with a null identity.
    Arrived(nullptr, Bare);
    EXPECT_EQ(Avatar->GetRootComponent()->GetAttachParent(), Seat);
    // The seat is at (1e7 + 100, 0, 0), yet the avatar stays at (5, 5, 5): attaching keeps the
    // world position and does not snap to the socket.
    EXPECT_TRUE(Avatar->GetActorLocation().Equals(FVector(5, 5, 5))) << "attached where it stands";
    EXPECT_EQ(Bare->GetRootComponent()->GetAttachParent(), Seat);
    EXPECT_EQ(Anchor->Restored, (TArray<URZ_TovelkIdentityRuntimeData*>{Grub, nullptr}));
    EXPECT_FALSE(Representation->IsReleased());

    // After the campsite is cleared a late arrival is released and nothing is restored.
    Anchor->ClearCampsite();
    Representation->Release(false);
    AIdentityTestAvatar* Late = World->SpawnActor<AIdentityTestAvatar>(AIdentityTestAvatar::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    URZ_TovelkAvatarRepresentation* LateRepresentation = Grub->CreateAvatarRepresentation(Anchor, ERZ_TovelkWorldPlacement::CampsiteSystem, nullptr);
    ASSERT_NE(LateRepresentation, nullptr);
    ASSERT_TRUE(LateRepresentation->AttachAvatar(Late));
    Arrived(LateRepresentation, Late);
    EXPECT_TRUE(LateRepresentation->IsReleased());
    EXPECT_EQ(Late->GetRootComponent()->GetAttachParent(), nullptr);
    // The count is still the two from the active campsite, so the late arrival added none.
    EXPECT_EQ(Anchor->Restored.Num(), 2);
}

// Checks which source GatherPlayerLocations uses: the bound identity subsystem first, and the
// controllers' pawns when nothing is bound.
TEST_F(FCampsiteOccupantTest, TheIdentitySubsystemTellsTheCampsitesWherePlayersAvatarsAre)
{
    // This must be set before the world starts; the assertion below needs the provider to be bound
    // to the identity subsystem.
    bFeedPlayers = false;
    StartWithIdentities(true);
    ASSERT_TRUE(Campsites->PlayerLocationsProvider.IsBoundToObject(Identities));
    // A pawn without a player identity is not tracked once the identities answer.
    APlayerController* Controller = World->SpawnActor<APlayerController>();
    ARZCampsiteTestActor* Stand = World->SpawnActor<ARZCampsiteTestActor>(ARZCampsiteTestActor::StaticClass(), FVector(10, 0, 0), FRotator::ZeroRotator);
    ASSERT_NE(Controller, nullptr);
    ASSERT_NE(Stand, nullptr);
    AIdentityTestAvatar* Pawn = World->SpawnActor<AIdentityTestAvatar>(AIdentityTestAvatar::StaticClass(), FVector(10, 0, 0), FRotator::ZeroRotator);
    Controller->Possess(Pawn);
    // A stale entry is put in first, so an empty result shows that the array was reset and not
    // merely left alone.
    TArray<FVector> Locations = {FVector(1, 2, 3)};
    Campsites->GatherPlayerLocations(Locations);
    EXPECT_TRUE(Locations.IsEmpty());

    // Unbound, the campsites fall back to the controllers' pawns.
    Campsites->PlayerLocationsProvider.Unbind();
    Campsites->GatherPlayerLocations(Locations);
    // Stand is at the same point but has no controller, so one location comes back and not two.
    EXPECT_EQ(Locations, (TArray<FVector>{FVector(10, 0, 0)}));
}
