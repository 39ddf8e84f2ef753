/*
 * Runs a server with one client and checks how the server's identity component ties the pawn a
 * player controls to that player's identity. The fixture hangs a counting subclass of the
 * component on the server's controller and leaves the identity library unfinalized, so a test
 * chooses when to finalize, possess and refresh. An attempt comes from a direct RefreshAttachment
 * call, whose result is compared at once, or from a request that a session tick carries out and
 * that shows in Attempts and LastResult.
 */
#include "IdentityTestTypes.h"

#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_PlayerSpawnComponent.h"
#include "Customization/RZ_CharacterCustomizationComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityCollection.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerState.h"
#include "Player/RZ_PlayerIdentityComponent.h"
#include "Player/TarnwickPlayerController.h"
#include "Player/TarnwickPlayerState.h"
#include "System/TarnwickGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <memory>

// The player's gnome as far as identities care: an identity avatar tagged "Character.Gnome.Player".
class APlayerIdentityTestGnome : public AIdentityTestAvatar
{
    DECLARE_CLASS(APlayerIdentityTestGnome, AIdentityTestAvatar)

public:
    APlayerIdentityTestGnome()
    {
        // Built on the first construction and shared by all gnomes of the class. The garbage
        // collector does not see a static pointer, so the asset is rooted; otherwise it could be
        // collected and later gnomes would get a dangling pointer.
        static UCharacterPrimaryDataAsset* PlayerAsset = [] {
            UCharacterPrimaryDataAsset* Made = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage(), FName("PlayerIdentityTestGnomeData"));
            Made->CharacterTag = URZ_PlayerSpawnComponent::GetPlayerCharacterTag();
            Made->AddToRoot();
            return Made;
        }();
        CharacterDataAsset = PlayerAsset;
    }
};
IMPLEMENT_CLASS(APlayerIdentityTestGnome);

// Counts the attempts that actually run.
class UPlayerIdentityTestCountingComponent : public URZ_PlayerIdentityComponent
{
    DECLARE_CLASS(UPlayerIdentityTestCountingComponent, URZ_PlayerIdentityComponent)

public:
    // Counts before it calls the base, so a call that the base answers with Deferred is counted
    // too. When a refresh starts inside another, the inner call writes LastResult first and the
    // outer one then replaces it.
    ERZ_PlayerAttachmentResult RefreshAttachment() override
    {
        ++Attempts;
        LastResult = Super::RefreshAttachment();
        return LastResult;
    }
    int32 Attempts = 0;
    // Starts at a value that no test expects in this field, so a check of LastResult cannot pass
    // before an attempt has run.
    ERZ_PlayerAttachmentResult LastResult = ERZ_PlayerAttachmentResult::NotAuthority;
};
IMPLEMENT_CLASS(UPlayerIdentityTestCountingComponent);

namespace
{
// Makes equal looks from equal arguments, so a test can compare an identity's look with a freshly
// built one. Without slots the look still has its character type and deform name, and BodyMesh is
// ignored; that is the look the identity refuses in the commit test.
FRZ_CharacterCustomizationDescriptor PlayerIdentityTestLook(const char* BodyMesh, bool bWithSlots = true)
{
    FRZ_CharacterCustomizationDescriptor Look;
    Look.CharacterType = URZ_PlayerSpawnComponent::GetPlayerCharacterTag();
    Look.DeformName = FName("Stout");
    if (bWithSlots)
    {
        FRZ_CustomizationSlotDescriptor Body;
        Body.SlotTag = TarnwickGameplayTags::Customization_Slot_Body;
        Body.SlotMesh = FName(BodyMesh);
        Look.CustomizationSlots.Add(Body);
    }
    return Look;
}
}

// A server with one client; the server's controller of that client carries a counting identity
// component. The identity library is not finalized until a test says so.
class FPlayerIdentityComponentTest : public ::testing::Test
{
protected:
    // The order matters: both worlds get the collection before a test can finalize the library,
    // and the component is registered last, so its begin play finds neither a ready library nor a
    // pawn.
    void SetUp() override
    {
        FNetTestSession::FParams Params;
        Params.GameModeClass = ATarnwickGameMode::StaticClass();
        Session = std::make_unique<FNetTestSession>(Params);
        ASSERT_TRUE(Session->IsReady());
        Collection = NewObject<URZ_TovelkIdentityCollection>();
        Collection->GnomeIdentityList.Add(FName("Fern"), UIdentityTestFernData::StaticClass());
        // The fixture's raw pointer does not keep the collection alive through garbage collection,
        // so it stays rooted until TearDown.
        Collection->AddToRoot();
        Identities = URZ_TovelkIdentitySubsystem::Get(Session->Server());
        ASSERT_NE(Identities, nullptr);
        Identities->SetIdentityCollection(Collection);
        URZ_TovelkIdentitySubsystem::Get(Session->Client(0))->SetIdentityCollection(Collection);
        Controller = Cast<ATarnwickPlayerController>(Session->ServerControllerOf(0));
        ASSERT_NE(Controller, nullptr);
        // The session may have given the controller a pawn already; the tests start without one,
        // since having no pawn is a case of its own.
        if (APawn* Start = Controller->GetPawn())
        {
            Controller->UnPossess();
            Start->Destroy();
        }
        Component = NewObject<UPlayerIdentityTestCountingComponent>(Controller, FName("PlayerIdentity"));
        Controller->AddOwnedComponent(Component);
        Component->RegisterComponent();
        ASSERT_TRUE(Component->HasBegunPlay());
    }
    void TearDown() override
    {
        // The session ends first: its worlds use the collection until they are gone.
        Session.reset();
        Collection->RemoveFromRoot();
    }
    void Finalize() { ASSERT_TRUE(Identities->FinalizeIdentityLibrary()); }
    template <typename T>
    T* SpawnPawn(double X = 0.0)
    {
        return Session->Server()->SpawnActor<T>(T::StaticClass(), FVector(X, 0.0, 0.0), FRotator::ZeroRotator);
    }
    // Null is a normal answer here: the first row of the avatar table expects it while the library
    // is not ready.
    URZ_TovelkIdentityRuntimeData* PlayerIdentity() const
    {
        return Identities->FindPlayerIdentity(Controller->GetPlayerState<APlayerState>());
    }

    std::unique_ptr<FNetTestSession> Session;
    URZ_TovelkIdentityCollection* Collection = nullptr;
    URZ_TovelkIdentitySubsystem* Identities = nullptr;
    ATarnwickPlayerController* Controller = nullptr;
    UPlayerIdentityTestCountingComponent* Component = nullptr;
};

TEST_F(FPlayerIdentityComponentTest, OnlyThePlayersGnomeBecomesTheIdentitysAvatar)
{
    enum class EPawn { None, PlainPawn, OtherCharacter, PlayerGnome };
    struct FCase
    {
        const char* Name;
        bool bLibraryReady;
        EPawn Pawn;
        ERZ_PlayerAttachmentResult Expected;
    };
    // The rows build on each other. The library must still be unready in the first; the second
    // finalizes it and nothing undoes that. The attached row stands last because its pawn is not
    // removed afterwards.
    const FCase Cases[] = {
        {"library not ready", false, EPawn::PlayerGnome, ERZ_PlayerAttachmentResult::WaitingForLibrary},
        {"no pawn", true, EPawn::None, ERZ_PlayerAttachmentResult::WaitingForPlayerPawn},
        {"a plain pawn", true, EPawn::PlainPawn, ERZ_PlayerAttachmentResult::WaitingForPlayerPawn},
        {"a character that is no player gnome", true, EPawn::OtherCharacter, ERZ_PlayerAttachmentResult::WaitingForPlayerPawn},
        {"the player gnome", true, EPawn::PlayerGnome, ERZ_PlayerAttachmentResult::Attached},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        if (Case.bLibraryReady && !Identities->IsReady()) Finalize();
        APawn* Pawn = nullptr;
        if (Case.Pawn == EPawn::PlainPawn) Pawn = SpawnPawn<APawn>();
        if (Case.Pawn == EPawn::OtherCharacter) Pawn = SpawnPawn<AIdentityTestAvatar>();
        if (Case.Pawn == EPawn::PlayerGnome) Pawn = SpawnPawn<APlayerIdentityTestGnome>();
        if (Pawn) Controller->Possess(Pawn);

        EXPECT_EQ(Component->RefreshAttachment(), Case.Expected);
        URZ_TovelkIdentityRuntimeData* Identity = PlayerIdentity();
        EXPECT_EQ(Identity != nullptr, Case.bLibraryReady) << "the identity exists once the library is ready";
        EXPECT_EQ(Component->RuntimeIdentity.Get(), Identity) << "published on the component";
        EXPECT_EQ(Controller->GetPlayerState<ATarnwickPlayerState>()->CharacterIdentity.Get(), Identity) << "and on the player state";
        const bool bAttached = Case.Expected == ERZ_PlayerAttachmentResult::Attached;
        EXPECT_EQ(Component->IsAttached(), bAttached);
        EXPECT_EQ(Component->IsComponentTickEnabled(), bAttached) << "only an attached component records locations";
        EXPECT_EQ(Identity ? Identity->GetCurrentAvatar() : nullptr, bAttached ? Pawn : nullptr);

        // The pawn is released before it is destroyed, so the next row begins with an empty
        // controller.
        if (Pawn && !bAttached)
        {
            Controller->UnPossess();
            Pawn->Destroy();
        }
    }
}

TEST_F(FPlayerIdentityComponentTest, AnAttachedGnomeGivesItsLookOnceAndItsPlaceFourTimesASecond)
{
    Finalize();
    APlayerIdentityTestGnome* Gnome = SpawnPawn<APlayerIdentityTestGnome>(100.0);
    // Set before the first attempt, because that attempt is the one that fills the identity's
    // look.
    Gnome->Customization->SetBaseCustomizationDescriptor(PlayerIdentityTestLook("BaseBody"), false);
    Controller->Possess(Gnome);
    ASSERT_EQ(Component->RefreshAttachment(), ERZ_PlayerAttachmentResult::Attached);
    URZ_TovelkIdentityRuntimeData* Identity = PlayerIdentity();
    ASSERT_NE(Identity, nullptr);
    EXPECT_EQ(Identity->TovelkCustomization, PlayerIdentityTestLook("BaseBody")) << "an identity without a look takes the gnome's";
    // No tick has run since attaching, so this first location comes from the attachment itself.
    ASSERT_TRUE(Identity->GetSavedWorldLocation().IsSet());
    EXPECT_NEAR(Identity->GetSavedWorldLocation()->Transform.GetLocation().X, 100.0, 1e-3);

    // A look the identity has already is kept.
    Gnome->Customization->SetBaseCustomizationDescriptor(PlayerIdentityTestLook("OtherBody"), false);
    EXPECT_EQ(Component->RefreshAttachment(), ERZ_PlayerAttachmentResult::Attached);
    EXPECT_EQ(Identity->TovelkCustomization, PlayerIdentityTestLook("BaseBody"));

    Session->Tick(2); // the pending attempts and the first record after attaching
    Gnome->SetActorLocation(FVector(700.0, 0.0, 0.0));
    Session->Tick(3); // 0.1 s: not yet
    EXPECT_NEAR(Identity->GetSavedWorldLocation()->Transform.GetLocation().X, 100.0, 1e-3);
    // Three ticks make 0.1 s, so one is 1/30 s. With these six, nine ticks or 0.3 s have passed
    // since the move, more than the quarter second between two records.
    Session->Tick(6); // 0.3 s
    EXPECT_NEAR(Identity->GetSavedWorldLocation()->Transform.GetLocation().X, 700.0, 1e-3);
}

// Requests set a schedule that the next tick carries out, so several in one frame collapse into
// one attempt. The counter goes from 1 to 2 for the merged requests, to 3 for the attachment, to 4
// for the announcement it causes, and then stays at 4.
TEST_F(FPlayerIdentityComponentTest, RequestsWithinAFrameGiveOneAttemptAndARefreshInsideARefreshIsDeferred)
{
    Session->Tick(2);
    const int32 Before = Component->Attempts;
    EXPECT_EQ(Before, 1) << "begin play asked for one";
    Component->RequestAttachmentRefresh();
    Component->RequestAttachmentRefresh();
    Component->OnIdentityInitialized(nullptr);
    EXPECT_TRUE(Component->IsRefreshScheduled());
    Session->Tick(1);
    EXPECT_EQ(Component->Attempts, Before + 1);
    EXPECT_FALSE(Component->IsRefreshScheduled());
    EXPECT_EQ(Component->LastResult, ERZ_PlayerAttachmentResult::WaitingForLibrary);

    // The library becoming ready and the pawn being possessed in one frame: one attempt, which attaches.
    APlayerIdentityTestGnome* Gnome = SpawnPawn<APlayerIdentityTestGnome>();
    Finalize();
    Controller->Possess(Gnome);
    Session->Tick(1);
    EXPECT_EQ(Component->Attempts, Before + 2);
    EXPECT_EQ(Component->LastResult, ERZ_PlayerAttachmentResult::Attached);
    // Creating the identity inside that attempt announced it, which asks once more; then it rests.
    Session->Tick(1);
    EXPECT_EQ(Component->Attempts, Before + 3);
    EXPECT_EQ(Component->LastResult, ERZ_PlayerAttachmentResult::Attached);
    Session->Tick(3);
    EXPECT_EQ(Component->Attempts, Before + 3) << "an attached player is not retried";

    // A refresh started from inside a refresh does not run there.
    ERZ_PlayerAttachmentResult Inner = ERZ_PlayerAttachmentResult::Attached;
    // Runs in the middle of an attempt, when the component publishes its identity. Inner starts as
    // Attached, a value the check below refuses, so that check also fails if the handler never
    // ran.
    Component->OnRuntimeIdentityChanged.AddLambda([&](URZ_TovelkIdentityRuntimeData*) { Inner = Component->RefreshAttachment(); });
    Component->RuntimeIdentity = nullptr; // the next attempt publishes the identity again
    EXPECT_EQ(Component->RefreshAttachment(), ERZ_PlayerAttachmentResult::Attached);
    EXPECT_EQ(Inner, ERZ_PlayerAttachmentResult::Deferred);
    // The refused inner call is not lost: it leaves a request for a later tick.
    EXPECT_TRUE(Component->IsRefreshScheduled());
}

// An identity has one avatar at a time, and possession alone does not take it from a gnome that
// still exists. Destroying the first gnome is what frees the identity for the second.
TEST_F(FPlayerIdentityComponentTest, APawnChangeMovesTheIdentityToTheNewGnomeOnceTheOldOneIsGone)
{
    Finalize();
    APlayerIdentityTestGnome* First = SpawnPawn<APlayerIdentityTestGnome>();
    Controller->Possess(First);
    Session->Tick(1);
    ASSERT_EQ(Component->LastResult, ERZ_PlayerAttachmentResult::Attached);
    URZ_TovelkIdentityRuntimeData* Identity = PlayerIdentity();

    APlayerIdentityTestGnome* Second = SpawnPawn<APlayerIdentityTestGnome>(50.0);
    Controller->Possess(Second);
    EXPECT_TRUE(Component->IsRefreshScheduled()) << "the possession asks for an attempt";
    // Recording stops with the possession itself, before any new attempt, so the second gnome's
    // place is not written while the first is still the avatar.
    EXPECT_FALSE(Component->IsComponentTickEnabled());
    Session->Tick(1);
    EXPECT_EQ(Component->LastResult, ERZ_PlayerAttachmentResult::AvatarInUse) << "the first gnome still represents the identity";
    EXPECT_EQ(Identity->GetCurrentAvatar(), First);

    First->Destroy();
    // The release asks for an attempt that a tick has to carry out, so a few ticks are allowed.
    Session->TickUntil([&] { return Component->LastResult == ERZ_PlayerAttachmentResult::Attached; }, 5);
    EXPECT_EQ(Component->LastResult, ERZ_PlayerAttachmentResult::Attached) << "the released representation asks again";
    EXPECT_EQ(Identity->GetCurrentAvatar(), Second);
}

// Follows a commit through three outcomes: refused outright and forgotten, kept until an identity
// exists, and refused by an identity but still kept.
TEST_F(FPlayerIdentityComponentTest, ACommitMadeBeforeTheIdentityExistsAppliesAtTheFirstAttachment)
{
    // An empty look is turned down before it is stored, unlike the look without slots further
    // down, which stays pending.
    EXPECT_FALSE(Component->CommitCustomization(FRZ_CharacterCustomizationDescriptor(), FText::FromString(TEXT("Nobody"))))
        << "an empty look is refused";
    EXPECT_FALSE(Component->HasPendingCustomization());

    EXPECT_TRUE(Component->CommitCustomization(PlayerIdentityTestLook("CommittedBody"), FText::FromString(TEXT("Bramble"))));
    EXPECT_TRUE(Component->HasPendingCustomization()) << "no identity yet: it waits";
    Finalize();
    APlayerIdentityTestGnome* Gnome = SpawnPawn<APlayerIdentityTestGnome>();
    Gnome->Customization->SetBaseCustomizationDescriptor(PlayerIdentityTestLook("BaseBody"), false);
    Controller->Possess(Gnome);
    Session->Tick(1);
    ASSERT_EQ(Component->LastResult, ERZ_PlayerAttachmentResult::Attached);
    URZ_TovelkIdentityRuntimeData* Identity = PlayerIdentity();
    EXPECT_EQ(Identity->TovelkCustomization, PlayerIdentityTestLook("CommittedBody")) << "the commit wins over the gnome's own look";
    EXPECT_EQ(Identity->TovelkDisplayName.ToString(), TEXT("Bramble"));
    EXPECT_FALSE(Component->HasPendingCustomization());

    // A look the identity refuses (no slots) leaves the name alone and stays pending.
    EXPECT_FALSE(Component->CommitCustomization(PlayerIdentityTestLook("Bare", false), FText::FromString(TEXT("Thistle"))));
    EXPECT_EQ(Identity->TovelkDisplayName.ToString(), TEXT("Bramble"));
    EXPECT_TRUE(Component->HasPendingCustomization());

    // The client's copy cannot commit.
    URZ_PlayerIdentityComponent* ClientCopy = NewObject<URZ_PlayerIdentityComponent>(Session->ClientController(0), FName("ClientIdentity"));
    // The server accepted this same look and name above, so authority alone makes the difference.
    EXPECT_FALSE(ClientCopy->CommitCustomization(PlayerIdentityTestLook("CommittedBody"), FText::FromString(TEXT("Bramble"))));
    EXPECT_EQ(ClientCopy->RefreshAttachment(), ERZ_PlayerAttachmentResult::NotAuthority);
}

// Drives the links as player spawning would, around the commit, the finalizing and the possession,
// and watches their answers change.
TEST_F(FPlayerIdentityComponentTest, PlayerSpawningReachesTheIdentitiesThroughTheBoundLinks)
{
    // The links are static and outlive this fixture, so the test binds them at its start and
    // unbinds them at its end.
    URZ_PlayerIdentityComponent::BindPlayerSpawnLinks();
    const auto& Ready = FRZ_PlayerSpawnIdentityLinks::IsIdentityLibraryReady();
    const auto& Pending = FRZ_PlayerSpawnIdentityLinks::HasPendingCustomization();
    const auto& Attach = FRZ_PlayerSpawnIdentityLinks::TryAttachCurrentPawn();
    const auto& Saved = FRZ_PlayerSpawnIdentityLinks::FindPlayerSavedLocation();
    ASSERT_TRUE(Ready && Pending && Attach && Saved);

    EXPECT_FALSE(Ready(*Session->Server()));
    EXPECT_FALSE(Pending(*Controller));
    EXPECT_TRUE(Component->CommitCustomization(PlayerIdentityTestLook("CommittedBody"), FText::FromString(TEXT("Bramble"))));
    EXPECT_TRUE(Pending(*Controller));
    Finalize();
    EXPECT_TRUE(Ready(*Session->Server()));

    APlayerIdentityTestGnome* Gnome = SpawnPawn<APlayerIdentityTestGnome>(250.0);
    Controller->Possess(Gnome);
    // Attaches during the call, with no tick in between, and takes the pending commit with it.
    EXPECT_TRUE(Attach(*Controller));
    EXPECT_FALSE(Pending(*Controller));
    const TOptional<FRZ_IdentityWorldLocation> Location = Saved(*Controller->GetPlayerState<APlayerState>());
    ASSERT_TRUE(Location.IsSet());
    EXPECT_NEAR(Location->Transform.GetLocation().X, 250.0, 1e-3);
    EXPECT_FALSE(Attach(*Session->ClientController(0))) << "a controller without the component attaches nothing";
    URZ_PlayerIdentityComponent::UnbindPlayerSpawnLinks();
}
