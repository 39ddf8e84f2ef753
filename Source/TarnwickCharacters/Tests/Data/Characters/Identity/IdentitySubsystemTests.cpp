/*
 * Runs a server and a client in one session and checks how identities are created, replicated,
 * offered for spawning and bound to avatars. Most tests share a fixture whose setup has already
 * finalized the server's library. The usual path starts with a registered offer, which is weighed
 * against the players' presence. A selected offer begins an avatar representation, which gets the
 * actor and attaches the identity to it. Tests therefore change offers or presence first,
 * reevaluate, and only then read selections and avatars, while replicated results are awaited by
 * ticking the session.
 */
#include "IdentityTestTypes.h"

#include "Data/Characters/Identity/RZ_TovelkAvatarRepresentation.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityCollection.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityLibraryState.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "Engine/NetTestSession.h"
#include "RZ_ObjectReplicationManager.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
FRZ_TovelkIdentityDescription IdentityOf(ERZ_TovelkIdentityType Type, const char* Name) { return {Type, FName(Name)}; }

// Nothing owns the new collection, so callers add it to the root set and take it out again at the
// end. The names are the whole test vocabulary: Fern and Moss are gnomes and Grub is an authored
// one. Any other name, such as Nobody, has no data behind it, which the tests use to provoke
// refusals.
URZ_TovelkIdentityCollection* MakeIdentityTestCollection()
{
    URZ_TovelkIdentityCollection* Collection = NewObject<URZ_TovelkIdentityCollection>();
    Collection->GnomeIdentityList.Add(FName("Fern"), UIdentityTestFernData::StaticClass());
    Collection->GnomeIdentityList.Add(FName("Moss"), UIdentityTestMossData::StaticClass());
    Collection->AuthoredTovelkIdentityList.Add(FName("Grub"), UIdentityTestGrubData::StaticClass());
    return Collection;
}
}

// A server with one client, both using the test identity collection; the server's library is
// finalized, the gnome Fern and the client's player identity exist.
class FIdentitySubsystemTest : public ::testing::Test
{
protected:
    // A fatal failure in here keeps googletest from running the test body, so the bodies use these
    // members without checking them again. Both subsystems get their collection before the library
    // is finalized, and identities are requested only after that.
    void SetUp() override
    {
        FNetTestSession::FParams Params;
        Params.NumClients = 1;
        Session = std::make_unique<FNetTestSession>(Params);
        ASSERT_TRUE(Session->IsReady());
        Collection = MakeIdentityTestCollection();
        // The fixture is no UObject, so its raw pointer does not keep the collection alive.
        // Without the root set a garbage collection during a test could free it.
        Collection->AddToRoot();
        Identities = URZ_TovelkIdentitySubsystem::Get(Session->Server());
        ClientIdentities = URZ_TovelkIdentitySubsystem::Get(Session->Client(0));
        ASSERT_NE(Identities, nullptr);
        ASSERT_NE(ClientIdentities, nullptr);
        Identities->SetIdentityCollection(Collection);
        ClientIdentities->SetIdentityCollection(Collection);
        // Bound before finalizing, because the event is expected during that call; a later binding
        // would miss it and ReadyEvents would stay 0.
        Identities->OnIdentityLibraryReady.AddLambda([this] { ++ReadyEvents; });
        ASSERT_TRUE(Identities->FinalizeIdentityLibrary());
        Fern = Identities->GetOrCreate(IdentityOf(ERZ_TovelkIdentityType::Gnome, "Fern"));
        ASSERT_NE(Fern, nullptr);
        Controller = Session->ServerControllerOf(0);
        ASSERT_NE(Controller, nullptr);
        Player = Identities->GetOrCreatePlayer(Controller->GetPlayerState<APlayerState>(), URZ_TovelkIdentityRuntimeData::StaticClass());
        ASSERT_NE(Player, nullptr);
        // A plain actor is enough to act as the provider of offers and representations. It matters
        // by its identity: an update that comes from another actor is refused.
        Provider = Session->Server()->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        ASSERT_NE(Provider, nullptr);
    }
    void TearDown() override
    {
        // The session goes first, while the collection its subsystems were given is still rooted.
        Session.reset();
        Collection->RemoveFromRoot();
    }

    // The default radii are wide, so offers placed a few hundred units from the player count as
    // near and a test can look at distance, weight or beds alone. With the player at 0, an offer
    // at 300 is well within 1000. Tests of the limits pass their own radii, and the release radius
    // may not be smaller than the activation radius.
    static FRZ_IdentitySpawnOfferDescription OfferAt(double X, const char* Slot, float Activation = 1000.0f, float Release = 2000.0f)
    {
        FRZ_IdentitySpawnOfferDescription Description;
        Description.SlotName = FName(Slot);
        Description.SpawnTransform = FTransform(FVector(X, 0.0, 0.0));
        Description.ActivationRadius = Activation;
        Description.ReleaseRadius = Release;
        return Description;
    }
    // The player stands at X (simulated, so no avatars spawn), and the offers are reevaluated.
    bool PlayerAt(double X) { return Identities->SetSimulatedPlayerPresence({{Player, FVector(X, 0.0, 0.0), NAME_None, true}}); }
    // The bed is registered and published before it gets its owner. Passing null makes a bed that
    // belongs to nobody, which the buffer test uses for an offer that must be withdrawn.
    // Publishing is checked with EXPECT because googletest's ASSERT macros cannot be used in a
    // function that returns a value.
    UIdentityTestBed* MakeBed(URZ_TovelkIdentityRuntimeData* Owner)
    {
        AActor* Holder = Session->Server()->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        UIdentityTestBed* Bed = NewObject<UIdentityTestBed>(Holder);
        Bed->RegisterComponent();
        EXPECT_TRUE(Bed->PublishBed());
        Bed->BedOwner = Owner;
        return Bed;
    }

    std::unique_ptr<FNetTestSession> Session;
    URZ_TovelkIdentityCollection* Collection = nullptr;
    URZ_TovelkIdentitySubsystem* Identities = nullptr;
    URZ_TovelkIdentitySubsystem* ClientIdentities = nullptr;
    URZ_TovelkIdentityRuntimeData* Fern = nullptr;
    URZ_TovelkIdentityRuntimeData* Player = nullptr;
    APlayerController* Controller = nullptr;
    AActor* Provider = nullptr;
    // Counts ready events on the server, so that a second finalization can be shown to send none.
    int32 ReadyEvents = 0;
};

// Goes through the server's side first and then waits for the client. The refused requests in the
// middle matter for the count at the end: each must return null and leave no identity behind.
TEST_F(FIdentitySubsystemTest, TheLibraryIsFinalizedOnceAndClientsFollowTheReplicatedIdentities)
{
    EXPECT_TRUE(Identities->IsReady());
    // Finalizing again still reports success, but the event count stays at 1, so listeners are not
    // told twice.
    EXPECT_TRUE(Identities->FinalizeIdentityLibrary());
    EXPECT_EQ(ReadyEvents, 1);
    ASSERT_NE(Identities->GetLibraryState(), nullptr);
    EXPECT_TRUE(Identities->GetLibraryState()->GetReadiness().bReady);

    EXPECT_EQ(Identities->GetOrCreate(IdentityOf(ERZ_TovelkIdentityType::Gnome, "Fern")), Fern) << "cached";
    // The name Fern exists, but only as a gnome. Type and name are looked up together, so the same
    // name under another type finds nothing. A player identity is not made from a description here
    // either; it comes from a player state.
    EXPECT_EQ(Identities->GetOrCreate(IdentityOf(ERZ_TovelkIdentityType::RandomizedTovelk, "Fern")), nullptr);
    EXPECT_EQ(Identities->GetOrCreate(IdentityOf(ERZ_TovelkIdentityType::Player, "Fern")), nullptr);
    EXPECT_EQ(Identities->GetOrCreate(IdentityOf(ERZ_TovelkIdentityType::Gnome, "Nobody")), nullptr);
    URZ_TovelkIdentityRuntimeData* Grub = Identities->GetOrCreate(IdentityOf(ERZ_TovelkIdentityType::AuthoredTovelk, "Grub"));
    ASSERT_NE(Grub, nullptr);
    EXPECT_EQ(Grub->GetBaseTovelkIdentityData(), UIdentityTestGrubData::StaticClass()->GetDefaultObject());
    EXPECT_EQ(Identities->FindPlayerIdentity(Controller->GetPlayerState<APlayerState>()), Player);
    EXPECT_TRUE(Player->TovelkDisplayName.EqualTo(FText::FromString(Controller->GetPlayerState<APlayerState>()->GetPlayerName())));
    // Counts what the collection offers and not what has been created: Moss is included although
    // no Moss identity exists yet. For the same reason the player type counts 0 although Player
    // exists.
    EXPECT_EQ(Identities->GetIdentityCountByType(ERZ_TovelkIdentityType::Gnome), 2);
    EXPECT_EQ(Identities->GetIdentityCountByType(ERZ_TovelkIdentityType::Player), 0);
    // Fern, Player and Grub make 3. A higher number would mean that one of the refused requests
    // above had left an identity in the library.
    EXPECT_EQ(Identities->GetLibraryState()->RuntimeIdentities.Num(), 3);

    EXPECT_FALSE(ClientIdentities->FinalizeIdentityLibrary()) << "only the server finalizes";
    // Readiness alone is not enough to wait for, since Grub was created after the library had been
    // finalized and may arrive later.
    ASSERT_TRUE(Session->TickUntil([&] {
        return ClientIdentities->IsReady() && ClientIdentities->FindTovelkIdentity(IdentityOf(ERZ_TovelkIdentityType::AuthoredTovelk, "Grub"));
    }));
    // The client's identity is an object of its own, so it is looked up by description; the
    // server's pointer means nothing there. Both worlds run in one process, which is why the
    // static data can be compared directly with the class default object.
    const URZ_TovelkIdentityRuntimeData* ClientFern = ClientIdentities->FindTovelkIdentity(Fern->GetIdentityDescription());
    ASSERT_NE(ClientFern, nullptr);
    EXPECT_NE(ClientFern, Fern);
    EXPECT_EQ(ClientFern->GetBaseTovelkIdentityData(), UIdentityTestFernData::StaticClass()->GetDefaultObject());
    EXPECT_EQ(ClientIdentities->GetOrCreate(IdentityOf(ERZ_TovelkIdentityType::Gnome, "Moss")), nullptr) << "clients create nothing";
}

// Builds its own session, because the fixture has already finalized its library when a test body
// starts, and this test needs to see the library before that.
TEST(IdentityLibrary, AnIdentityItsDataDoesNotAcceptKeepsTheLibraryFromBecomingReady)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    URZ_TovelkIdentityCollection* Collection = MakeIdentityTestCollection();
    Collection->AddToRoot();
    URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(Session.Server());
    ASSERT_NE(Identities, nullptr);
    Identities->SetIdentityCollection(Collection);
    // The test spawns the library state itself and puts an identity into it, as a loaded save
    // would, before the subsystem takes it over.
    ARZ_TovelkIdentityLibraryState* State =
        Session.Server()->SpawnActor<ARZ_TovelkIdentityLibraryState>(ARZ_TovelkIdentityLibraryState::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(State, nullptr);
    URZ_TovelkIdentityRuntimeData* Stranger = State->CreateRuntimeIdentity(URZ_TovelkIdentityRuntimeData::StaticClass());
    ASSERT_NE(Stranger, nullptr);
    Stranger->SetIdentityDescription(IdentityOf(ERZ_TovelkIdentityType::Gnome, "Nobody"));
    EXPECT_FALSE(Identities->FinalizeIdentityLibrary()) << "not loaded yet";
    // Until this call finalizing is refused whatever the identities are. Afterwards the state is
    // the subsystem's library, and the next refusal comes from the identity alone.
    State->OnLoadedFromSave();
    EXPECT_EQ(Identities->GetLibraryState(), State);
    EXPECT_FALSE(Identities->FinalizeIdentityLibrary()) << "no data for the identity";
    // The refusal is not final: the phase stays at Loading, so finalizing can be tried again once
    // the identity has data.
    EXPECT_EQ(Identities->GetLibraryPhase(), ERZ_TovelkIdentityLibraryPhase::Loading);
    Stranger->SetIdentityDescription(IdentityOf(ERZ_TovelkIdentityType::Gnome, "Moss"));
    EXPECT_TRUE(Identities->FinalizeIdentityLibrary());
    // The identity that was already in the state is the one found, not a fresh one made from the
    // collection. Otherwise saved values would be lost behind a new object.
    EXPECT_EQ(Identities->FindTovelkIdentity(IdentityOf(ERZ_TovelkIdentityType::Gnome, "Moss")), Stranger);
    EXPECT_EQ(Stranger->GetBaseTovelkIdentityData(), UIdentityTestMossData::StaticClass()->GetDefaultObject());
    Collection->RemoveFromRoot();
}

// The steps form one sequence and their order matters, because the result at 15 depends on what
// came before. At first 15 is outside the activation radius of 10, so nothing happens; 5
// activates. Then 15 and 20 keep the offer, as the release radius of 20 is included. 25 releases
// it, after which 15 is again too far, and 10 activates because that limit is included as well.
TEST_F(FIdentitySubsystemTest, AnOfferActivatesWithinItsActivationRadiusAndStaysSelectedWithinItsReleaseRadius)
{
    URZ_IdentitySpawnOffer* Offer = Identities->RegisterSpawnOffer(Fern, Provider, OfferAt(0.0, "Camp", 10.0f, 20.0f), nullptr);
    ASSERT_NE(Offer, nullptr);
    const struct
    {
        double Distance;
        bool bActivated;
    } Steps[] = {{15.0, false}, {5.0, true}, {15.0, true}, {20.0, true}, {25.0, false}, {15.0, false}, {10.0, true}};
    for (const auto& Step : Steps)
    {
        SCOPED_TRACE(Step.Distance);
        ASSERT_TRUE(PlayerAt(Step.Distance));
        EXPECT_EQ(Offer->GetSelection().bActivated, Step.bActivated);
        EXPECT_EQ(Offer->GetSelection().bSelected, Step.bActivated);
        EXPECT_EQ(Identities->GetSelectedOffer(Fern), Step.bActivated ? Offer : nullptr);
        // The distance is reported even while the offer is inactive, so it is set at 25 as well as
        // at 5. Only an empty presence clears it, as the check after the loop shows.
        ASSERT_TRUE(Offer->GetSelection().NearestPlayerDistance.IsSet());
        EXPECT_FLOAT_EQ(Offer->GetSelection().NearestPlayerDistance.GetValue(), static_cast<float>(Step.Distance));
    }
    // An empty list is a valid simulation in which nobody is there. It is accepted and releases
    // the offer that the last step activated.
    EXPECT_TRUE(Identities->SetSimulatedPlayerPresence({}));
    EXPECT_FALSE(Offer->GetSelection().NearestPlayerDistance.IsSet()) << "nobody near";
    EXPECT_FALSE(Offer->GetSelection().bActivated);
}

// The player stays at 0, so each offer's X is also its distance. Both beds belong to Fern, which
// leaves distance and the buffer to decide between them.
TEST_F(FIdentitySubsystemTest, ABedOfferKeepsItsSelectionUntilAnotherIsNearerByMoreThanItsBuffer)
{
    FRZ_IdentitySpawnOfferDescription Near = OfferAt(100.0, "Near");
    // The buffer is set on the offer that is selected first, as it is the holder's buffer that a
    // rival has to overcome.
    Near.SwitchingBuffer = 10.0f;
    URZ_IdentitySpawnOffer* First = Identities->RegisterSpawnOffer(Fern, Provider, Near, MakeBed(Fern));
    URZ_IdentitySpawnOffer* Second = Identities->RegisterSpawnOffer(Fern, Provider, OfferAt(300.0, "Far"), MakeBed(Fern));
    ASSERT_NE(First, nullptr);
    ASSERT_NE(Second, nullptr);
    ASSERT_TRUE(First->HasBed());
    ASSERT_TRUE(PlayerAt(0.0));
    ASSERT_EQ(Identities->GetSelectedOffer(Fern), First);
    // Kept to show two things later: that the failed challenge does not renumber the selection,
    // and that an old number cannot confirm the new one.
    const int32 FirstRevision = First->GetSelection().SelectionRevision;

    ASSERT_TRUE(Identities->UpdateSpawnOffer(Second, Provider, OfferAt(95.0, "Far")));
    // Updating an offer only stores the new description here; the selection is read after an
    // explicit reevaluation.
    Identities->ReevaluateSpawnOffers();
    EXPECT_EQ(Identities->GetSelectedOffer(Fern), First) << "95 + 10 is not nearer than 100";
    EXPECT_EQ(First->GetSelection().SelectionRevision, FirstRevision);

    // Now 85 + 10 = 95 is less than 100, so the selection moves to the second offer.
    ASSERT_TRUE(Identities->UpdateSpawnOffer(Second, Provider, OfferAt(85.0, "Far")));
    Identities->ReevaluateSpawnOffers();
    EXPECT_EQ(Identities->GetSelectedOffer(Fern), Second);
    EXPECT_FALSE(First->GetSelection().bSelected);
    // Revisions can be compared across the offers of an identity: the newly selected one is
    // numbered above the one it replaced.
    EXPECT_GT(Second->GetSelection().SelectionRevision, FirstRevision);

    // A confirmed selection makes its bed the identity's; an older revision confirms nothing.
    EXPECT_FALSE(Identities->ConfirmSelectedPresence(Second, FirstRevision));
    // Being selected does not yet give Fern the bed. The reference stays empty until a
    // confirmation with the current revision succeeds.
    EXPECT_TRUE(Fern->GetCurrentBedReference().IsEmpty());
    EXPECT_TRUE(Identities->ConfirmSelectedPresence(Second, Second->GetSelection().SelectionRevision));
    EXPECT_EQ(Fern->GetCurrentBedReference(), Second->BedReference);
    EXPECT_EQ(Fern->GetCurrentBedSpawnPoint(), Second->GetBedSpawnPoint());

    // A bed that is not the identity's withdraws its offer.
    URZ_IdentitySpawnOffer* Foreign = Identities->RegisterSpawnOffer(Fern, Provider, OfferAt(1.0, "Foreign"), MakeBed(nullptr));
    // Registration accepts the offer; it is the reevaluation that drops it. At distance 1 it is
    // far nearer than the second offer at 85, so distance cannot be the reason that it loses.
    ASSERT_NE(Foreign, nullptr);
    Identities->ReevaluateSpawnOffers();
    EXPECT_FALSE(Identities->GetSpawnOffers().Contains(Foreign));
    EXPECT_EQ(Identities->GetSelectedOffer(Fern), Second);
}

// Both offers lie at the same distance and have no bed, so only the weight tells them apart. One
// round could pass by luck, hence the repetition: if the zero offer were picked half the time, 64
// rounds would pass with a chance of 1 in 2 to the power of 64.
TEST_F(FIdentitySubsystemTest, AnOfferOfWeightZeroIsNeverPicked)
{
    ASSERT_TRUE(PlayerAt(0.0));
    for (int32 Round = 0; Round < 64; ++Round)
    {
        FRZ_IdentitySpawnOfferDescription Zero = OfferAt(1.0, "Zero");
        Zero.SelectionWeight = 0.0f;
        // The zero offer is registered first, so picking simply the first candidate would fail the
        // test.
        URZ_IdentitySpawnOffer* ZeroOffer = Identities->RegisterSpawnOffer(Fern, Provider, Zero, nullptr);
        URZ_IdentitySpawnOffer* OneOffer = Identities->RegisterSpawnOffer(Fern, Provider, OfferAt(1.0, "One"), nullptr);
        ASSERT_NE(ZeroOffer, nullptr);
        ASSERT_NE(OneOffer, nullptr);
        Identities->ReevaluateSpawnOffers();
        ASSERT_EQ(Identities->GetSelectedOffer(Fern), OneOffer) << "round " << Round;
        // With the other offer gone, the zero offer is the only candidate left. It must still lose
        // to no selection at all.
        Identities->WithdrawSpawnOffer(OneOffer);
        Identities->ReevaluateSpawnOffers();
        ASSERT_EQ(Identities->GetSelectedOffer(Fern), nullptr) << "the zero-weight offer alone is not picked either";
        // Clears the round, so that the next one registers new offers instead of updating a
        // leftover with the same slot.
        Identities->WithdrawSpawnOffer(ZeroOffer);
    }
    EXPECT_TRUE(Identities->GetSpawnOffers().IsEmpty());
}

// Each refusal is followed by a look at the state where there is one to look at, because a refused
// call must leave the earlier offers or presences as they were.
TEST_F(FIdentitySubsystemTest, OffersAndPresencesAreCheckedBeforeAnythingChanges)
{
    const float Inf = std::numeric_limits<float>::infinity();
    // Each entry breaks one rule. A releases at 5 although it activates at 10, and B has a
    // negative activation radius. C gets a negative weight, D an infinite buffer and E a rotation
    // that is not of unit length.
    FRZ_IdentitySpawnOfferDescription Bad[5] = {OfferAt(0, "A", 10, 5), OfferAt(0, "B", -1, 5), OfferAt(0, "C"), OfferAt(0, "D"), OfferAt(0, "E")};
    Bad[2].SelectionWeight = -1.0f;
    Bad[3].SwitchingBuffer = Inf;
    Bad[4].SpawnTransform.SetRotation(FQuat(0.0, 0.0, 0.0, 2.0));
    for (const FRZ_IdentitySpawnOfferDescription& Description : Bad)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(*Description.SlotName.ToString()));
        EXPECT_FALSE(URZ_TovelkIdentitySubsystem::IsValidSpawnOfferDescription(Description));
        EXPECT_EQ(Identities->RegisterSpawnOffer(Fern, Provider, Description, nullptr), nullptr);
    }
    EXPECT_EQ(Identities->RegisterSpawnOffer(Player, Provider, OfferAt(0, "P"), nullptr), nullptr) << "players place themselves";
    URZ_IdentitySpawnOffer* Offer = Identities->RegisterSpawnOffer(Fern, Provider, OfferAt(0, "Camp"), nullptr);
    ASSERT_NE(Offer, nullptr);
    // Identity, provider and slot together are the key of an offer. Registering the same key again
    // updates the existing object and returns it, so holders of the pointer see the new X of 7.
    EXPECT_EQ(Identities->RegisterSpawnOffer(Fern, Provider, OfferAt(7, "Camp"), nullptr), Offer) << "same identity, provider and slot";
    EXPECT_EQ(Offer->GetDescription().SpawnTransform.GetLocation().X, 7.0);
    // The description itself is fine; the update fails because a newly spawned actor, and not
    // Provider, asks for it.
    EXPECT_FALSE(Identities->UpdateSpawnOffer(Offer, Session->Server()->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator),
                                              OfferAt(8, "Camp")))
        << "only its provider updates an offer";

    // Simulated presences: at most 64 distinct player identities with finite locations.
    TArray<FRZ_IdentityPlayerPresence> Many;
    // Makes 65 players, one more than is allowed. Each gets a unique id of its own, so that the
    // count is the only thing wrong with the list.
    for (int32 Index = 0; Index < 65; ++Index)
    {
        APlayerState* State = Session->Server()->SpawnActor<APlayerState>(APlayerState::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        State->SetUniqueId(FString::Printf(TEXT("sim%d"), Index));
        URZ_TovelkIdentityRuntimeData* Someone = Identities->GetOrCreatePlayer(State, URZ_TovelkIdentityRuntimeData::StaticClass());
        ASSERT_NE(Someone, nullptr);
        Many.Add({Someone, FVector(1000.0 + Index, 0.0, 0.0), NAME_None, true});
    }
    EXPECT_FALSE(Identities->SetSimulatedPlayerPresence(Many));
    // The refused list must not switch simulation on either.
    EXPECT_FALSE(Identities->UsesSimulatedPresence());
    // One fewer gives exactly 64, which is accepted, so the limit itself is included.
    Many.Pop();
    EXPECT_TRUE(Identities->SetSimulatedPlayerPresence(Many));
    const TArray<FRZ_IdentityPlayerPresence> Accepted = Identities->GetPlayerPresenceInputs();
    ASSERT_EQ(Accepted.Num(), 64);
    // In order: the same player twice, a gnome instead of a player, a location that is not a
    // number, and no identity at all. Each list is otherwise well formed.
    const TArray<FRZ_IdentityPlayerPresence> Refused[] = {
        {{Player, FVector::ZeroVector, NAME_None, true}, {Player, FVector::OneVector, NAME_None, true}},
        {{Fern, FVector::ZeroVector, NAME_None, true}},
        {{Player, FVector(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0), NAME_None, true}},
        {{nullptr, FVector::ZeroVector, NAME_None, true}},
    };
    for (const TArray<FRZ_IdentityPlayerPresence>& Inputs : Refused)
    {
        EXPECT_FALSE(Identities->SetSimulatedPlayerPresence(Inputs));
        // The 64 accepted before are still in use. A check that cleared the list before validating
        // the new one would show here as a different number.
        EXPECT_EQ(Identities->GetPlayerPresenceInputs().Num(), 64) << "nothing changed";
    }
}

// Follows one offer through spawn, release, delayed respawn, move and withdrawal. The steps build
// on each other, and Told counts how often the offer's callback has reported an avatar.
TEST_F(FIdentitySubsystemTest, ASelectedOfferNearAPlayerSpawnsTheAvatarOnceInFiveSeconds)
{
    AIdentityTestAvatar* Pawn = Session->Server()->SpawnActor<AIdentityTestAvatar>(AIdentityTestAvatar::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Pawn, nullptr);
    Controller->Possess(Pawn);
    // The player needs an avatar of its own first: this test uses real presence, and without a
    // player in the world no offer would be near anyone.
    URZ_TovelkAvatarRepresentation* PlayerRepresentation = Player->TryBeginExistingAvatarRepresentation(Controller, ERZ_TovelkWorldPlacement::Player, Pawn);
    ASSERT_NE(PlayerRepresentation, nullptr);
    ASSERT_EQ(Player->GetCurrentAvatar(), Pawn);

    // Nothing stands on ground here, so the player's pawn falls: the radii reach far.
    constexpr float Far = 1.0e8f;
    int32 Told = 0;
    // Activation and release radius are equal, which is allowed. The callback captures Told by
    // reference and runs within the session, so the counter has to outlive the offer's use.
    URZ_IdentitySpawnOffer* Offer = Identities->CreateSpawnOffer(Fern, Provider, OfferAt(50.0, "Camp", Far, Far), nullptr,
                                                                 [&](URZ_TovelkAvatarRepresentation*, AActor*) { ++Told; });
    ASSERT_NE(Offer, nullptr);
    Identities->ReevaluateSpawnOffers();
    AIdentityTestAvatar* Avatar = Cast<AIdentityTestAvatar>(Fern->GetCurrentAvatar());
    ASSERT_NE(Avatar, nullptr);
    EXPECT_NE(Avatar, Pawn);
    EXPECT_EQ(Told, 1);
    ASSERT_NE(Fern->GetAvatarRepresentation(), nullptr);
    EXPECT_TRUE(Fern->GetAvatarRepresentation()->IsActive());
    EXPECT_TRUE(Avatar->Identity->IsIdentityAttached());
    EXPECT_EQ(Avatar->Identity->GetIdentityDescription(), Fern->GetIdentityDescription());
    ASSERT_TRUE(Fern->GetSavedWorldLocation().IsSet());
    // The saved location is that of the offer, X = 50, so the spawn has also recorded where the
    // identity now is.
    EXPECT_EQ(Fern->GetSavedWorldLocation()->Transform.GetLocation().X, 50.0);

    // The client attaches the replicated identity to its copy of the avatar.
    ASSERT_TRUE(Session->TickUntil([&] {
        const AIdentityTestAvatar* Copy = Session->FindClientCopy(0, Avatar);
        return Copy && Copy->Identity->IsIdentityAttached();
    }));

    // Released, the avatar is not spawned again within five seconds.
    Fern->GetAvatarRepresentation()->Release(true);
    // A destroyed actor may be invalid at once or still be marked as being destroyed; either
    // counts. The validity test comes first, so that the second question is put only to a valid
    // actor.
    EXPECT_TRUE(!IsValid(Avatar) || Avatar->IsActorBeingDestroyed());
    // Offer and player are unchanged, so only the delay after the last spawn can hold the new
    // avatar back.
    Identities->ReevaluateSpawnOffers();
    EXPECT_EQ(Fern->GetCurrentAvatar(), nullptr);
    // Allows 6.5 seconds of session time, a margin over the five-second delay. The division turns
    // it into ticks: with a step of 0.25 seconds it would be 26.
    EXPECT_TRUE(Session->TickUntil([&] { return Fern->GetCurrentAvatar() != nullptr; }, static_cast<int32>(6.5f / Session->GetDeltaSeconds())))
        << "the timer spawns it again later";
    // The first spawn cannot have happened before time 0, so the second must lie at 5 or later. An
    // earlier time would mean that the delay had been skipped.
    EXPECT_GE(Session->Server()->GetTimeSeconds(), 5.0);
    EXPECT_EQ(Told, 2);

    // Moving the selected offer renumbers the selection and takes back the avatar spawned there.
    AActor* Second = Fern->GetCurrentAvatar();
    // Read before the update, as the number has to change with the move from 50 to 60. The old one
    // must then fail to confirm, even though the offer is the same object.
    const int32 Revision = Offer->GetSelection().SelectionRevision;
    ASSERT_TRUE(Identities->UpdateSpawnOffer(Offer, Provider, OfferAt(60.0, "Camp", Far, Far)));
    Identities->ReevaluateSpawnOffers();
    EXPECT_GT(Offer->GetSelection().SelectionRevision, Revision);
    EXPECT_TRUE(!IsValid(Second) || Second->IsActorBeingDestroyed());
    EXPECT_FALSE(Identities->ConfirmSelectedPresence(Offer, Revision));

    // Withdrawn, a selected offer takes its avatar with it.
    ASSERT_TRUE(Session->TickUntil([&] { return Fern->GetCurrentAvatar() != nullptr; }, static_cast<int32>(6.5f / Session->GetDeltaSeconds())));
    AActor* Third = Fern->GetCurrentAvatar();
    Identities->WithdrawSpawnOffer(Offer);
    EXPECT_TRUE(!IsValid(Third) || Third->IsActorBeingDestroyed());
    EXPECT_EQ(Identities->GetSelectedOffer(Fern), nullptr);
    // The test still holds the withdrawn offer and can read it. It must no longer call itself
    // selected, although it was when it was withdrawn.
    EXPECT_FALSE(Offer->GetSelection().bSelected);
    EXPECT_TRUE(Identities->GetSpawnOffers().IsEmpty());
}

// Switches from real presence to a simulated one and back. Each switch must renumber the selection
// even though the same offer stays selected, so that a confirmation begun under one kind of
// presence does not count under the other.
TEST_F(FIdentitySubsystemTest, SimulatedPresenceStopsSpawnsUntilThePlayersCountAgain)
{
    AIdentityTestAvatar* Pawn = Session->Server()->SpawnActor<AIdentityTestAvatar>(AIdentityTestAvatar::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    Controller->Possess(Pawn);
    ASSERT_NE(Player->TryBeginExistingAvatarRepresentation(Controller, ERZ_TovelkWorldPlacement::Player, Pawn), nullptr);
    URZ_IdentitySpawnOffer* Offer = Identities->RegisterSpawnOffer(Fern, Provider, OfferAt(50.0, "Camp", 1.0e8f, 1.0e8f), nullptr);
    ASSERT_NE(Offer, nullptr);
    Identities->ReevaluateSpawnOffers();
    AActor* Avatar = Fern->GetCurrentAvatar();
    ASSERT_NE(Avatar, nullptr);
    const int32 Revision = Offer->GetSelection().SelectionRevision;

    ASSERT_TRUE(Identities->SetSimulatedPlayerPresence({{Player, FVector(10.0, 0.0, 0.0), NAME_None, true}}));
    EXPECT_TRUE(!IsValid(Avatar) || Avatar->IsActorBeingDestroyed()) << "simulation takes the spawned avatars back";
    EXPECT_EQ(Identities->GetSelectedOffer(Fern), Offer);
    EXPECT_GT(Offer->GetSelection().SelectionRevision, Revision);
    // Clears the retry delay. Otherwise the next check would also pass because the five seconds
    // are not over yet, and would say nothing about simulation.
    Offer->NextSpawnAttemptTime.Reset();
    Identities->ReevaluateSpawnOffers();
    EXPECT_EQ(Fern->GetCurrentAvatar(), nullptr) << "no spawns while simulating";

    const int32 SimulatedRevision = Offer->GetSelection().SelectionRevision;
    Identities->ResumePhysicalPresenceInputs();
    EXPECT_FALSE(Identities->UsesSimulatedPresence());
    EXPECT_GT(Offer->GetSelection().SelectionRevision, SimulatedRevision);
    // The simulated entry is gone and the list is built from the world again: one player with an
    // avatar gives one entry.
    ASSERT_EQ(Identities->GetPlayerPresenceInputs().Num(), 1);
    EXPECT_EQ(Identities->GetPlayerPresenceInputs()[0].Identity, Player);
    // Expected straight after the resume, with no tick in between. This works because the retry
    // time was cleared above and the refused attempt during simulation did not set it again.
    EXPECT_NE(Fern->GetCurrentAvatar(), nullptr) << "the players' own presence spawns again";
}

// --- Avatar representations and the identity component --------------------------------------

namespace
{
// Skips actors that are already being destroyed, so a count taken right after a failed spawn does
// not depend on when the world finally removes them. The iterator also finds subclasses of the
// avatar class.
int32 CountLiveIdentityAvatars(UWorld* World)
{
    int32 Count = 0;
    for (TActorIterator<AIdentityTestAvatar> It(World); It; ++It)
    {
        if (IsValid(*It) && !It->IsActorBeingDestroyed()) ++Count;
    }
    return Count;
}
}

// Replaces the spawner with one that only records requests. The representation therefore stays
// pending, and the test decides when a spawn fails, including after its release.
TEST_F(FIdentitySubsystemTest, ARepresentationIsOnePerIdentityAndReleasingItCancelsItsSpawn)
{
    auto Spawner = std::make_shared<FIdentityTestRecordingSpawner>();
    Identities->SetAvatarSpawner(Spawner);
    const FTransform Spot(FRotator(0.0, 90.0, 0.0), FVector(10.0, 20.0, 30.0));
    URZ_TovelkAvatarRepresentation* First = Fern->TryBeginAvatarRepresentation(Provider, ERZ_TovelkWorldPlacement::CampsiteSystem, Spot);
    ASSERT_NE(First, nullptr);
    EXPECT_TRUE(First->IsPending());
    EXPECT_EQ(Fern->GetAvatarRepresentation(), First);
    ASSERT_EQ(Spawner->Requests.Num(), 1);
    // The handle matters for the release below, where the same 1 must turn up in the list of
    // cancelled spawns.
    EXPECT_EQ(First->GetSpawnHandle(), 1);
    EXPECT_EQ(Spawner->Requests[0].CharacterClass, AIdentityTestAvatar::StaticClass());
    EXPECT_TRUE(Spawner->Requests[0].SpawnTransform.GetLocation().Equals(Spot.GetLocation()));
    EXPECT_TRUE(Spawner->Requests[0].SpawnTransform.GetRotation().Equals(Spot.GetRotation()));

    EXPECT_EQ(Fern->TryBeginAvatarRepresentation(Provider, ERZ_TovelkWorldPlacement::CampsiteSystem, Spot), nullptr) << "one is live";
    EXPECT_EQ(Spawner->Requests.Num(), 1);

    int32 Released = 0;
    First->OnReleased.AddLambda([&](URZ_TovelkAvatarRepresentation*) { ++Released; });
    First->Release(false);
    EXPECT_EQ(Spawner->Cancelled, (TArray<int32>{1}));
    EXPECT_EQ(Fern->GetAvatarRepresentation(), nullptr);
    // A spawner may report back after the representation has let go of it. That callback must find
    // a released representation and must not send the event a second time.
    Spawner->Requests[0].OnSpawnFailed();
    First->Release(true);
    EXPECT_EQ(Released, 1) << "a late failure and a second release do nothing";
    EXPECT_TRUE(First->IsReleased());

    // Both refusals come while Fern is free, so the placement is the only reason for them.
    EXPECT_EQ(Fern->TryBeginAvatarRepresentation(Provider, ERZ_TovelkWorldPlacement::NoAvatar, Spot), nullptr);
    EXPECT_EQ(Fern->TryBeginAvatarRepresentation(Provider, ERZ_TovelkWorldPlacement::Player, Spot), nullptr) << "creatures are not players";
    URZ_TovelkAvatarRepresentation* Second = Fern->TryBeginAvatarRepresentation(Provider, ERZ_TovelkWorldPlacement::CampsiteSystem, Spot);
    ASSERT_NE(Second, nullptr) << "the identity is free again";
    // The first request is still in the list, so the second representation's callback is the last
    // entry. A failure while pending releases the representation and frees the identity.
    Spawner->Requests.Last().OnSpawnFailed();
    EXPECT_TRUE(Second->IsReleased());
    EXPECT_EQ(Fern->GetAvatarRepresentation(), nullptr);

    // Here the spawner turns the request down during the call itself. The caller gets null, and
    // the identity must not be left holding a representation that can never become active.
    Spawner->bRefuse = true;
    EXPECT_EQ(Fern->TryBeginAvatarRepresentation(Provider, ERZ_TovelkWorldPlacement::CampsiteSystem, Spot), nullptr);
    EXPECT_EQ(Fern->GetAvatarRepresentation(), nullptr) << "a refused spawn releases its representation";
}

// Gives Fern an avatar without a representation. Beginning one is then possible up to the spawn,
// but the new character cannot become Fern's avatar, so it has to be removed again.
TEST_F(FIdentitySubsystemTest, ASpawnedCharacterThatCannotTakeTheIdentityIsDestroyed)
{
    AIdentityTestAvatar* Holder = Session->Server()->SpawnActor<AIdentityTestAvatar>(AIdentityTestAvatar::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Holder, nullptr);
    Fern->SetCurrentAvatar(Holder);
    // Taken after Holder exists, so equal counts mean that the extra character is gone and Holder
    // is still there.
    const int32 Before = CountLiveIdentityAvatars(Session->Server());
    EXPECT_EQ(Fern->TryBeginAvatarRepresentation(Provider, ERZ_TovelkWorldPlacement::CampsiteSystem, FTransform()), nullptr);
    EXPECT_EQ(CountLiveIdentityAvatars(Session->Server()), Before) << "the spawned character went again";
    EXPECT_EQ(Fern->GetCurrentAvatar(), Holder);
    EXPECT_EQ(Fern->GetAvatarRepresentation(), nullptr);

    // Without a representation, a character that requires an identity does not live on the server.
    AIdentityTestStrictAvatar* Strict =
        Session->Server()->SpawnActor<AIdentityTestStrictAvatar>(AIdentityTestStrictAvatar::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    // Checked right after the spawn without a tick, so the character must already be on its way
    // out when SpawnActor returns.
    EXPECT_TRUE(!IsValid(Strict) || Strict->IsActorBeingDestroyed());
}

// Uses two gnomes side by side, one released with false and one with true, so that the argument is
// the only difference between them.
TEST_F(FIdentitySubsystemTest, ReleasingDestroysTheAvatarOnlyWhenAsked)
{
    URZ_TovelkIdentityRuntimeData* Moss = Identities->GetOrCreate(IdentityOf(ERZ_TovelkIdentityType::Gnome, "Moss"));
    ASSERT_NE(Moss, nullptr);
    // The counter sits on the class default object, which outlives a single test. Only the
    // difference is meaningful: 3 before must give 4 after, not 1.
    const int32 InitializedBefore = UIdentityTestFernData::StaticClass()->GetDefaultObject<UIdentityTestFernData>()->InitializedAvatars;
    URZ_TovelkAvatarRepresentation* Kept = Fern->TryBeginAvatarRepresentation(Provider, ERZ_TovelkWorldPlacement::CampsiteSystem, FTransform());
    URZ_TovelkAvatarRepresentation* Destroyed = Moss->TryBeginAvatarRepresentation(Provider, ERZ_TovelkWorldPlacement::CampsiteSystem, FTransform());
    ASSERT_NE(Kept, nullptr);
    ASSERT_NE(Destroyed, nullptr);
    ASSERT_TRUE(Kept->IsActive());
    AIdentityTestAvatar* FernAvatar = Cast<AIdentityTestAvatar>(Kept->GetAvatar());
    AActor* MossAvatar = Destroyed->GetAvatar();
    ASSERT_NE(FernAvatar, nullptr);
    ASSERT_NE(MossAvatar, nullptr);
    EXPECT_EQ(Fern->GetCurrentAvatar(), FernAvatar);
    EXPECT_EQ(FernAvatar->Identity->GetIdentityRuntimeData(), Fern);
    EXPECT_EQ(Cast<UIdentityTestFernData>(Fern->GetBaseTovelkIdentityData())->InitializedAvatars, InitializedBefore + 1)
        << "initialized once, at its begin play, which a direct spawn runs after attaching";

    TArray<AActor*> Changes;
    // Records both ends of each change in one flat list. Comparing it with exactly one pair also
    // shows that the release sends a single event, from the avatar to null.
    Fern->OnAvatarChanged.AddLambda([&](URZ_TovelkIdentityRuntimeData*, AActor* From, AActor* To) { Changes.Append({From, To}); });
    Kept->Release(false);
    EXPECT_TRUE(IsValid(FernAvatar) && !FernAvatar->IsActorBeingDestroyed());
    EXPECT_EQ(Fern->GetCurrentAvatar(), nullptr);
    // The actor lives on, but its component must let go of Fern. Otherwise the actor would still
    // claim an identity that may get a new avatar.
    EXPECT_EQ(FernAvatar->Identity->GetIdentityRuntimeData(), nullptr) << "no longer the identity's avatar";
    EXPECT_EQ(Changes, (TArray<AActor*>{FernAvatar, nullptr}));

    Destroyed->Release(true);
    EXPECT_TRUE(!IsValid(MossAvatar) || MossAvatar->IsActorBeingDestroyed());
    EXPECT_EQ(Moss->GetCurrentAvatar(), nullptr);

    // A creature's placement change takes its avatar away.
    URZ_TovelkAvatarRepresentation* Again = Moss->TryBeginAvatarRepresentation(Provider, ERZ_TovelkWorldPlacement::CampsiteSystem, FTransform());
    ASSERT_NE(Again, nullptr);
    AActor* Third = Again->GetAvatar();
    Moss->WorldPlacementState.Placement = ERZ_TovelkInitialWorldPlacement::NoAvatar;
    EXPECT_EQ(Moss->TryBeginAvatarRepresentation(Provider, ERZ_TovelkWorldPlacement::CampsiteSystem, FTransform()), nullptr);
    EXPECT_TRUE(IsValid(Third));
}

// Tries the wrong combinations first, each with one condition missing, and then the right one.
// Adopting does not spawn anything: the representation takes over a pawn that exists already.
TEST_F(FIdentitySubsystemTest, APlayersPawnIsAdoptedOnceByItsOwnController)
{
    AIdentityTestAvatar* Pawn = Session->Server()->SpawnActor<AIdentityTestAvatar>(AIdentityTestAvatar::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    AIdentityTestAvatar* Other = Session->Server()->SpawnActor<AIdentityTestAvatar>(AIdentityTestAvatar::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Pawn, nullptr);
    EXPECT_EQ(Player->TryBeginExistingAvatarRepresentation(Controller, ERZ_TovelkWorldPlacement::Player, Pawn), nullptr) << "not possessed yet";
    Controller->Possess(Pawn);
    EXPECT_EQ(Fern->TryBeginExistingAvatarRepresentation(Controller, ERZ_TovelkWorldPlacement::Player, Pawn), nullptr) << "creatures spawn";
    EXPECT_EQ(Player->TryBeginExistingAvatarRepresentation(Provider, ERZ_TovelkWorldPlacement::Player, Pawn), nullptr) << "a controller provides";
    URZ_TovelkAvatarRepresentation* Representation = Player->TryBeginExistingAvatarRepresentation(Controller, ERZ_TovelkWorldPlacement::Player, Pawn);
    ASSERT_NE(Representation, nullptr);
    EXPECT_TRUE(Representation->IsActive());
    // Asking again for the same pawn returns the live representation instead of null, so the call
    // can be repeated without harm to the first result.
    EXPECT_EQ(Player->TryBeginExistingAvatarRepresentation(Controller, ERZ_TovelkWorldPlacement::Player, Pawn), Representation);
    EXPECT_EQ(Player->GetCurrentAvatar(), Pawn);
    EXPECT_TRUE(Pawn->Identity->IsIdentityAttached());
    EXPECT_EQ(Pawn->Identity->GetIdentityDescription(), Player->GetIdentityDescription());

    // Possessing another pawn does not move the representation. The identity stays bound to the
    // first pawn until that pawn ends.
    Controller->Possess(Other);
    EXPECT_EQ(Player->TryBeginExistingAvatarRepresentation(Controller, ERZ_TovelkWorldPlacement::Player, Other), nullptr)
        << "the live representation stays as it is";
    EXPECT_EQ(Player->GetAvatarRepresentation(), Representation);
    Pawn->Destroy();
    EXPECT_TRUE(Representation->IsReleased()) << "the pawn's end released it";
    // The same call that was refused for Other a moment ago now succeeds, because the destroyed
    // pawn has freed the identity.
    URZ_TovelkAvatarRepresentation* Next = Player->TryBeginExistingAvatarRepresentation(Controller, ERZ_TovelkWorldPlacement::Player, Other);
    ASSERT_NE(Next, nullptr);
    EXPECT_EQ(Player->GetCurrentAvatar(), Other);
}

// Takes the identity data away from the client only. The server can spawn and attach as usual,
// while the client receives the actor and its identity but cannot finish attaching them until it
// gets the collection back.
TEST_F(FIdentitySubsystemTest, AClientsCopyThatRequiresAnIdentityStaysHiddenUntilItsIdentityIsAttached)
{
    ClientIdentities->SetIdentityCollection(nullptr);
    URZ_TovelkAvatarRepresentation* Representation = Fern->TryBeginAvatarRepresentation(Provider, ERZ_TovelkWorldPlacement::CampsiteSystem, FTransform());
    ASSERT_NE(Representation, nullptr);
    // The gnome's avatar class is swapped for one that must carry its identity.
    Representation->Release(true);
    UIdentityTestMossData* MossData = UIdentityTestMossData::StaticClass()->GetDefaultObject<UIdentityTestMossData>();
    ASSERT_NE(MossData, nullptr);
    URZ_TovelkIdentityRuntimeData* Moss = Identities->GetOrCreate(IdentityOf(ERZ_TovelkIdentityType::Gnome, "Moss"));
    ASSERT_NE(Moss, nullptr);
    // The flag lives on the class default object and so affects every user of Moss's data. It is
    // set just for this call, in which the character is spawned, and is reset before the
    // assertion, so that an early return cannot leave it on for later tests.
    MossData->bStrictAvatar = true;
    URZ_TovelkAvatarRepresentation* Strict = Moss->TryBeginAvatarRepresentation(Provider, ERZ_TovelkWorldPlacement::CampsiteSystem, FTransform());
    MossData->bStrictAvatar = false;
    ASSERT_NE(Strict, nullptr);
    AIdentityTestStrictAvatar* Avatar = Cast<AIdentityTestStrictAvatar>(Strict->GetAvatar());
    ASSERT_NE(Avatar, nullptr);
    EXPECT_FALSE(Avatar->IsHidden());

    // Captured by reference, so that the copy found in the waiting loop remains available below.
    // The wait also asks for the identity pointer: a copy without it would be hidden for lack of
    // replication and not for lack of data.
    AIdentityTestStrictAvatar* Copy = nullptr;
    ASSERT_TRUE(Session->TickUntil([&] {
        Copy = Session->FindClientCopy(0, Avatar);
        return Copy && Copy->Identity->IdentityRuntime;
    }));
    // A few more ticks give the client the chance to attach too early, which would make the next
    // checks fail.
    Session->Tick(3);
    EXPECT_FALSE(ClientIdentities->IsReady()) << "the client has no identity data";
    EXPECT_TRUE(Copy->IsHidden());
    EXPECT_TRUE(Copy->Identity->IsWaitingForIdentity());
    EXPECT_FALSE(Copy->Identity->IsIdentityAttached());

    ClientIdentities->SetIdentityCollection(Collection);
    // The collection has to be there before the state is registered again. The client must then
    // become ready and attach the waiting copy within these calls, as no tick follows before the
    // checks.
    ClientIdentities->RegisterLibraryState(Session->FindClientCopy(0, Identities->GetLibraryState()));
    ASSERT_TRUE(ClientIdentities->IsReady());
    EXPECT_TRUE(Copy->Identity->IsIdentityAttached());
    EXPECT_FALSE(Copy->IsHidden()) << "its former state is back";
    EXPECT_FALSE(Copy->Identity->IsWaitingForIdentity());
    EXPECT_EQ(Copy->Identity->GetIdentityDescription(), Moss->GetIdentityDescription());
}

// Compares counts before and after many visits. The library keeps every visitor for the save,
// while the replicated set, the sub-object list and the client's list must return to where they
// were.
TEST_F(FIdentitySubsystemTest, PlayersWhoLeftStaySavedOnTheServerAndLeaveTheReplicatedSetAsItWas)
{
    ARZ_TovelkIdentityLibraryState* State = Identities->GetLibraryState();
    ASSERT_NE(State, nullptr);
    ASSERT_TRUE(Session->TickUntil([&] { return ClientIdentities->IsReady() && ClientIdentities->GetLibraryState(); }));
    // Lets replication settle, so that the starting numbers do not include something still on its
    // way.
    Session->Tick(5);
    const int32 Replicated = State->GetReplicatedIdentities().Num();
    const int32 SubObjects = State->ObjectReplicationManager->GetReplicatedSubObjects().Num();
    const int32 Saved = State->RuntimeIdentities.Num();
    ASSERT_EQ(ClientIdentities->GetLibraryState()->RuntimeIdentities.Num(), Replicated);

    // Players with new keys come and go.
    constexpr int32 Cycles = 40;
    FRZ_TovelkIdentityDescription FirstVisitor;
    for (int32 Cycle = 0; Cycle < Cycles; ++Cycle)
    {
        APlayerState* Visitor = Session->Server()->SpawnActor<APlayerState>(APlayerState::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Visitor->SetUniqueId(FString::Printf(TEXT("visitor%d"), Cycle));
        URZ_TovelkIdentityRuntimeData* Identity = Identities->GetOrCreatePlayer(Visitor, URZ_TovelkIdentityRuntimeData::StaticClass());
        ASSERT_NE(Identity, nullptr);
        if (Cycle == 0) FirstVisitor = Identity->GetIdentityDescription();
        // Exactly one more in each round. If a visitor of an earlier round were still replicated,
        // the second round would already show two more.
        ASSERT_EQ(State->GetReplicatedIdentities().Num(), Replicated + 1);
        Session->Tick(2);
        // Called while the player state still exists; the actor is destroyed only afterwards. The
        // ticks on both sides let the client see the arrival and the departure as separate steps.
        Identities->PlayerIdentityLeft(Identity);
        Visitor->Destroy();
        Session->Tick(2);
    }
    Session->Tick(10);
    EXPECT_EQ(State->RuntimeIdentities.Num(), Saved + Cycles) << "what they left is kept for the save";
    EXPECT_EQ(State->GetReplicatedIdentities().Num(), Replicated);
    EXPECT_EQ(State->ObjectReplicationManager->GetReplicatedSubObjects().Num(), SubObjects);
    // The expected count must shrink with the set. A client that waited for 40 identities it no
    // longer receives could not count as ready.
    EXPECT_EQ(State->GetReadiness().ExpectedIdentityCount, Replicated);
    EXPECT_EQ(ClientIdentities->GetLibraryState()->RuntimeIdentities.Num(), Replicated);
    EXPECT_TRUE(ClientIdentities->IsReady());
    EXPECT_EQ(ClientIdentities->FindTovelkIdentity(FirstVisitor), nullptr);
    // Non-player identities and present players are not set aside.
    Identities->PlayerIdentityLeft(Fern);
    EXPECT_EQ(State->GetReplicatedIdentities().Num(), Replicated);

    // A player who comes back finds its identity, and the clients get it again.
    APlayerState* Returning = Session->Server()->SpawnActor<APlayerState>(APlayerState::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    Returning->SetUniqueId(TEXT("visitor0"));
    URZ_TovelkIdentityRuntimeData* Back = Identities->GetOrCreatePlayer(Returning, URZ_TovelkIdentityRuntimeData::StaticClass());
    ASSERT_NE(Back, nullptr);
    EXPECT_EQ(Back->GetIdentityDescription(), FirstVisitor);
    // Unchanged, so the returning player got the saved identity back: the same unique id leads to
    // the existing entry instead of a forty-first one.
    EXPECT_EQ(State->RuntimeIdentities.Num(), Saved + Cycles);
    EXPECT_EQ(State->GetReplicatedIdentities().Num(), Replicated + 1);
    EXPECT_TRUE(Session->TickUntil([&] { return ClientIdentities->FindTovelkIdentity(FirstVisitor) != nullptr; }));
}

// Strangers who left are forgotten when asked by net id: only players who are not here and carry no
// personal flag; what is forgotten leaves the library, the cache and the host's memory, and a
// stranger coming back starts anew.
TEST_F(FIdentitySubsystemTest, DepartedPlayersNamedAreForgottenForGood)
{
    ARZ_TovelkIdentityLibraryState* State = Identities->GetLibraryState();
    ASSERT_NE(State, nullptr);
    const int32 Saved = State->RuntimeIdentities.Num();
    const int32 Replicated = State->GetReplicatedIdentities().Num();
    TArray<FRZ_TovelkIdentityDescription> Left;
    // Weak pointers, so that the test can later see whether an identity has really been freed.
    TArray<TWeakObjectPtr<URZ_TovelkIdentityRuntimeData>> LeftObjects;
    for (int32 Index = 0; Index < 4; ++Index)
    {
        APlayerState* Visitor = Session->Server()->SpawnActor<APlayerState>(APlayerState::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Visitor->SetUniqueId(FString::Printf(TEXT("stranger%d"), Index));
        URZ_TovelkIdentityRuntimeData* Identity = Identities->GetOrCreatePlayer(Visitor, URZ_TovelkIdentityRuntimeData::StaticClass());
        ASSERT_NE(Identity, nullptr);
        Left.Add(Identity->GetIdentityDescription());
        LeftObjects.Add(Identity);
        // stranger3 stays in the game; stranger2 carries a flag of its own.
        if (Index == 2) { ASSERT_TRUE(Identity->TryRecordPersonalEvent(FName("MetTheElder"))); }
        // Leaving is what makes a player a candidate. The four cover each case: 0 and 1 have left
        // without a flag, 2 has left with one, and 3 has not left.
        if (Index != 3) Identities->PlayerIdentityLeft(Identity);
        Session->Tick(2);
    }
    ASSERT_EQ(State->RuntimeIdentities.Num(), Saved + 4);

    TArray<FString> Asked;
    // The callback notes each id it is asked about and agrees to all but stranger1. Had it been
    // asked about 2 or 3, they would have been accepted too, so their survival shows that they
    // were filtered out before.
    const int32 Forgotten = Identities->ForgetDepartedPlayerIdentities([&](const FString& NetId) {
        Asked.Add(NetId);
        return NetId != TEXT("stranger1");
    });
    EXPECT_EQ(Forgotten, 1) << "stranger0 only: stranger1 was not named, stranger2 has a flag, stranger3 is here";
    // Sorted because the order of the questions is not part of what is tested.
    Asked.Sort();
    EXPECT_EQ(Asked, (TArray<FString>{TEXT("stranger0"), TEXT("stranger1")})) << "only departed players without flags are asked about, by net id";
    EXPECT_EQ(State->RuntimeIdentities.Num(), Saved + 3);
    // Has to come before the garbage collection: afterwards the weak pointer would yield null and
    // this check would no longer ask about the forgotten identity.
    EXPECT_FALSE(State->RuntimeIdentities.Contains(LeftObjects[0].Get()));
    EXPECT_EQ(Identities->FindTovelkIdentity(Left[0]), nullptr);
    for (int32 Index = 1; Index < 4; ++Index) EXPECT_EQ(Identities->FindTovelkIdentity(Left[Index]), LeftObjects[Index].Get()) << Index;
    // The one extra is stranger3, who is still in the game. The others left the replicated set
    // when they went, whether forgotten or not.
    EXPECT_EQ(State->GetReplicatedIdentities().Num(), Replicated + 1);
    EXPECT_EQ(Identities->FindTovelkIdentity(Player->GetIdentityDescription()), Player);
    EXPECT_EQ(Identities->FindTovelkIdentity(Fern->GetIdentityDescription()), Fern);
    // Asks for a full purge, so that an unreachable identity is gone when the call returns. If the
    // library or the cache still referred to it, the weak pointer would stay valid.
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, true);
    EXPECT_FALSE(LeftObjects[0].IsValid()) << "the forgotten identity is released";
    EXPECT_TRUE(LeftObjects[1].IsValid());

    // A forgotten stranger who comes back gets a new identity.
    APlayerState* Returning = Session->Server()->SpawnActor<APlayerState>(APlayerState::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    Returning->SetUniqueId(TEXT("stranger0"));
    URZ_TovelkIdentityRuntimeData* Back = Identities->GetOrCreatePlayer(Returning, URZ_TovelkIdentityRuntimeData::StaticClass());
    ASSERT_NE(Back, nullptr);
    // The description is the same as before, since it follows from the unique id, but the entry is
    // new: 3 remained after the forgetting and this makes 4 again.
    EXPECT_EQ(Back->GetIdentityDescription(), Left[0]);
    EXPECT_EQ(State->RuntimeIdentities.Num(), Saved + 4);

    // A client forgets nothing.
    EXPECT_EQ(ClientIdentities->ForgetDepartedPlayerIdentities([](const FString&) { return true; }), 0);
}
