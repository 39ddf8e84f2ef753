/*
 * Checks on which machine a player is initialised, how input reaches abilities, and what is
 * announced when the pawn or the player's name changes. The first test joins a client to a server
 * and compares the two controllers of that player; the others share one standalone world. There,
 * firing the binder queues ability handles in the pawn's ability system, and they wait until a
 * controller possessing that pawn processes input. The fixture leaves the pawn unpossessed, so
 * each test chooses when that link exists.
 */
#include "TarnwickAbilityTestTypes.h"

#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "Player/TarnwickPlayerController.h"
#include "Player/TarnwickPlayerState.h"

// A player controller that counts the player initialisations it ran, and where.
class ATwInitCountingController : public ATarnwickPlayerController
{
    DECLARE_CLASS(ATwInitCountingController, ATarnwickPlayerController)

public:
    ATwInitCountingController() = default;
    // Does not call the parent's version, so only the counting happens here. The flag keeps the
    // answer of the latest call.
    void K2_GenericPlayerInitialization_Implementation() override
    {
        ++Initializations;
        bInitializedLocally = IsLocalController();
    }
    int32 Initializations = 0;
    bool bInitializedLocally = false;
};
IMPLEMENT_CLASS(ATwInitCountingController);

class ATwInitCountingGameMode : public ATarnwickGameMode
{
    DECLARE_CLASS(ATwInitCountingGameMode, ATarnwickGameMode)

public:
    // Set in the constructor, so the class is already in place when the server spawns a controller
    // for a joining player.
    ATwInitCountingGameMode() { PlayerControllerClass = ATwInitCountingController::StaticClass(); }
};
IMPLEMENT_CLASS(ATwInitCountingGameMode);

// Keeps the names a player state announces.
class UTwNameListener : public UObject
{
    DECLARE_CLASS(UTwNameListener, UObject)

public:
    void OnName(const FString& Name) { Announced.Add(Name); }
    TArray<FString> Announced;
};
// A dynamic delegate finds its handler through reflection, so OnName has to be registered here.
// That is why the listener is an object class and not a lambda.
IMPLEMENT_CLASS(UTwNameListener).Function("OnName", &UTwNameListener::OnName, FUNC_None, {"Name"});

TEST(TwPlayerControllerNet, AJoiningPlayerIsInitialisedOnItsOwnMachineOnly)
{
    FNetTestSession::FParams Params;
    Params.GameModeClass = ATwInitCountingGameMode::StaticClass();
    FNetTestSession Session(Params);
    ASSERT_TRUE(Session.IsReady());
    // Two objects stand for the same player, one on each end, and they count separately.
    ATwInitCountingController* OnServer = Cast<ATwInitCountingController>(Session.ServerControllerOf(0));
    ATwInitCountingController* OnClient = Cast<ATwInitCountingController>(Session.ClientController(0));
    ASSERT_NE(OnServer, nullptr);
    ASSERT_NE(OnClient, nullptr);
    Session.TickUntil([&] { return OnClient->Initializations > 0; }, 60);
    // The wait above stops at the first initialisation. These ticks give a second one, or a late
    // one on the server, time to appear before the counts are compared.
    Session.Tick(10);
    EXPECT_EQ(OnClient->Initializations, 1);
    EXPECT_TRUE(OnClient->bInitializedLocally);
    EXPECT_EQ(OnServer->Initializations, 0);
}

namespace
{
// A standalone world with the game's player controller and a pawn whose ability system has Jump
// and Fire bound on a test input component.
class FTwPlayerControllerTest : public FTwAbilityTest
{
protected:
    void SetUp() override
    {
        FTwAbilityTest::SetUp();
        Controller = World->SpawnActor<ATarnwickPlayerController>();
        ASSERT_NE(Controller, nullptr);
        Pawn = SpawnPawn();
        Component = Pawn->AbilitySystem;
        Jump = NewObject<URZ_AbilityInputAction>(World);
        Jump->InputTag = TwAbilityTest::InputJump();
        UTarnwickInputConfig* Config = NewObject<UTarnwickInputConfig>(World);
        // The same tag marks the action and, in the tests, the granted ability. It is what links a
        // press of Jump to that ability's handle.
        Config->AbilityInputActions.Add(FTarnwickInputAction{Jump, TwAbilityTest::InputJump()});
        UAbilitySystemComponentDataAsset* Data = NewObject<UAbilitySystemComponentDataAsset>(World);
        Data->InputConfigs.Add(Config);
        Component->AbilitySystemComponentDataAsset = Data;
        Binder = NewObject<UTwTestInputBinder>(World);
        // Comes last: SetupInput receives only the binder, so the actions to bind must already be
        // reachable through the component's data asset.
        Component->SetupInput(Binder);
    }
    UTwTestAbility* InstanceOf(FGameplayAbilitySpecHandle Handle) const { return TwAbilityTest::InstanceOf(Component, Handle); }

    ATarnwickPlayerController* Controller = nullptr;
    ATwTestAbilityPawn* Pawn = nullptr;
    UTarnwickAbilitySystemComponent* Component = nullptr;
    URZ_AbilityInputAction* Jump = nullptr;
    UTwTestInputBinder* Binder = nullptr;
};
}

TEST_F(FTwPlayerControllerTest, InputIsProcessedOnlyForThePossessedPawnsGameAbilitySystem)
{
    const FGameplayAbilitySpecHandle Handle = Component->GiveAbility(SpecOf(UTwTestAbility::StaticClass(), TwAbilityTest::InputJump()));
    // Not possessed yet: the controller has no ability system and leaves the queues alone.
    EXPECT_EQ(Controller->GetTarnwickAbilitySystemComponent(), nullptr);
    Binder->Fire(Jump, ETarnwickInputTriggerEvent::Triggered);
    // Called directly, without a world tick. The handle staying in the queue shows that nothing
    // consumed it.
    Controller->PostProcessInput(0.1f, false);
    EXPECT_TRUE(Component->GetInputPressedSpecHandles().Contains(Handle));

    Controller->Possess(Pawn);
    EXPECT_EQ(Controller->GetTarnwickAbilitySystemComponent(), Component);
    // No new press is fired: the one queued before possession is still waiting, and this tick
    // turns it into the single activation expected below.
    World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_TRUE(Component->GetInputPressedSpecHandles().IsEmpty());
    ASSERT_NE(InstanceOf(Handle), nullptr);
    EXPECT_EQ(InstanceOf(Handle)->Activations, 1);

    // A pawn without the game's ability system: nothing to forward to.
    Controller->UnPossess();
    APawn* Plain = World->SpawnActor<APawn>();
    Controller->Possess(Plain);
    EXPECT_EQ(Controller->GetTarnwickAbilitySystemComponent(), nullptr);
    // The binder is still bound to the first pawn's component, so the press lands in that queue
    // and stays there, as the controller now holds another pawn.
    Binder->Fire(Jump, ETarnwickInputTriggerEvent::Triggered);
    World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_TRUE(Component->GetInputPressedSpecHandles().Contains(Handle));
}

TEST_F(FTwPlayerControllerTest, PressAndReleaseInOneFrameCancelAWhileHeldAbilityThatWasActive)
{
    const FGameplayAbilitySpecHandle Handle = Component->GiveAbility(SpecOf(UTwTestHoldAbility::StaticClass(), TwAbilityTest::InputJump()));
    Controller->Possess(Pawn);
    Binder->Fire(Jump, ETarnwickInputTriggerEvent::Triggered);
    // This pass activates the ability, so that there is something active to cancel. Without it the
    // final checks would pass trivially.
    Controller->PostProcessInput(0.1f, false);
    const FGameplayAbilitySpec* Grant = Component->FindAbilitySpecFromHandle(Handle);
    ASSERT_NE(Grant, nullptr);
    ASSERT_TRUE(Grant->IsActive());
    // Release, press and release again before the next pass.
    Binder->Fire(Jump, ETarnwickInputTriggerEvent::Completed);
    // The three events fall between two passes and end in a release. The press in the middle must
    // neither keep the ability running nor leave its handle in the held list.
    Binder->Fire(Jump, ETarnwickInputTriggerEvent::Triggered);
    Binder->Fire(Jump, ETarnwickInputTriggerEvent::Completed);
    Controller->PostProcessInput(0.1f, false);
    // Looked up again by handle instead of trusting that the earlier pointer is still good after a
    // pass.
    Grant = Component->FindAbilitySpecFromHandle(Handle);
    ASSERT_NE(Grant, nullptr);
    EXPECT_FALSE(Grant->InputPressed);
    EXPECT_FALSE(Grant->IsActive());
    EXPECT_TRUE(Component->GetInputHeldSpecHandles().IsEmpty());
}

TEST_F(FTwPlayerControllerTest, PossessedPawnChangesAreAnnouncedWithTheOldAndNewPawn)
{
    TArray<TPair<APawn*, APawn*>> Changes;
    Controller->OnPossessedPawnChanged.AddLambda([&](APawn* Old, APawn* New) { Changes.Add({Old, New}); });
    Controller->Possess(Pawn);
    Controller->UnPossess();
    // Possessing from nothing gives (null, Pawn) and letting go gives (Pawn, null). Exactly two
    // entries also rules out an extra announcement, and the assertion guards the indexing below.
    ASSERT_EQ(Changes.Num(), 2);
    EXPECT_EQ(Changes[0].Key, nullptr);
    EXPECT_EQ(Changes[0].Value, Pawn);
    EXPECT_EQ(Changes[1].Key, Pawn);
    EXPECT_EQ(Changes[1].Value, nullptr);
}

TEST_F(FTwPlayerControllerTest, ThePlayerIsNamedByItsIdentityOnceItHasOne)
{
    ATarnwickPlayerState* State = World->SpawnActor<ATarnwickPlayerState>();
    ASSERT_NE(State, nullptr);
    UTwNameListener* Listener = NewObject<UTwNameListener>(World);
    State->OnPlayerNameUpdated.AddDynamic(Listener, &UTwNameListener::OnName);
    const TArray<FString>& Announced = Listener->Announced;
    State->SetPlayerName(TEXT("Stored"));
    EXPECT_EQ(State->GetPlayerNameCustom(), TEXT("Stored"));

    URZ_TovelkIdentityRuntimeData* First = NewObject<URZ_TovelkIdentityRuntimeData>(World);
    // Set before the identity is handed over, because handing it over announces the name at once.
    First->TovelkDisplayName = FText::FromString(TEXT("Bramble"));
    State->SetCharacterIdentity(First);
    EXPECT_EQ(State->GetPlayerNameCustom(), TEXT("Bramble"));
    // The name has not changed, yet it is announced again: repeats are not filtered out.
    First->OnDisplayNameChanged.Broadcast();

    // A new identity takes the name over; the old one no longer announces anything.
    URZ_TovelkIdentityRuntimeData* Second = NewObject<URZ_TovelkIdentityRuntimeData>(World);
    Second->TovelkDisplayName = FText::FromString(TEXT("Thistle"));
    State->SetCharacterIdentity(Second);
    // Must add nothing. If the first identity were still bound, the list would hold a sixth entry.
    First->OnDisplayNameChanged.Broadcast();
    Second->OnDisplayNameChanged.Broadcast();
    // One entry from SetPlayerName, then two for each identity: one when it is assigned and one
    // from its own broadcast.
    const TArray<FString> Expected = {TEXT("Stored"), TEXT("Bramble"), TEXT("Bramble"), TEXT("Thistle"), TEXT("Thistle")};
    EXPECT_EQ(Announced, Expected);
}
