/*
 * Runs the game's pawns and HUD in a real engine loop with a local player, and checks what they do
 * as the controller takes a pawn. The fixture answers the saved-location lookup from its Saved
 * member, so a test sets Saved first and then possesses a pawn or broadcasts that the identity
 * library is ready to make the loading pawn look. The HUD is replaced by a recording subclass
 * whose lists show the order of its calls. The viewer pawn's test starts a loop of its own and
 * needs no player.
 */
#include "Character/RZ_PlayerSpawnComponent.h"
#include "CharacterTestTypes.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "GameFramework/PlayerState.h"
#include "Player/RZ_LoadingPawn.h"
#include "Player/TarnwickPlayerController.h"
#include "Player/TarnwickViewerPawn.h"
#include "HUD/TarnwickUIManagerSubsystem.h"
#include "HUD/TarnwickHUD.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelStampComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records the script events in order.
class ATwRecordingHUD : public ATarnwickHUD
{
    DECLARE_CLASS(ATwRecordingHUD, ATarnwickHUD)

public:
    ATwRecordingHUD() = default;
    // Neither override calls the parent's version, so the list tells when the HUD asks for each
    // step without doing the step's work.
    void InitializeHUD_Implementation() override { Events.push_back("Initialize"); }
    void ResetHUD_Implementation() override { Events.push_back("Reset"); }
    // Bound to the HUD's own pawn announcement by the tests that want it.
    void RecordPawnSet(APawn* NewPawn, APawn* OldPawn) { PawnSets.push_back({NewPawn, OldPawn}); }
    std::vector<std::string> Events;
    // Each pair holds the new pawn first and the old one second, in the order of the delegate's
    // parameters.
    std::vector<std::pair<APawn*, APawn*>> PawnSets;
};
// AddDynamic binds by function name, so RecordPawnSet has to be known to reflection.
IMPLEMENT_CLASS(ATwRecordingHUD).Function("RecordPawnSet", &ThisClass::RecordPawnSet, FUNC_None, {"NewPawn", "OldPawn"});

namespace
{
// A standalone game with one local player of the game's controller; the player's saved location
// is the test's (Saved: none when unset).
struct FPawnsTestGame : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    ULocalPlayer* Player = nullptr;
    ATarnwickPlayerController* Controller = nullptr;
    TOptional<FRZ_IdentityWorldLocation> Saved;

    void SetUp() override
    {
        FEngineLoop::FInitParams Params;
        Params.GameModeClass = ATarnwickGameMode::StaticClass();
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        FString Error;
        Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(Player, nullptr) << *Error;
        Controller = Cast<ATarnwickPlayerController>(Player->PlayerController);
        ASSERT_NE(Controller, nullptr);
        // A pawn the controller already has is released and destroyed, so the tests start without
        // one and possess those they spawn.
        if (APawn* Start = Controller->GetPawn())
        {
            Controller->UnPossess();
            Start->Destroy();
        }
        // The lambda returns a copy of Saved as it is at the time of the call, so a test can
        // change Saved later without setting the lookup again.
        FRZ_PlayerSpawnIdentityLinks::FindPlayerSavedLocation() = [this](const APlayerState&) { return Saved; };
    }
    void TearDown() override
    {
        // The lookup holds a pointer to this fixture and would outlive it, so it is cleared, and
        // before Exit so that shutting down can't call it either.
        FRZ_PlayerSpawnIdentityLinks::FindPlayerSavedLocation() = nullptr;
        Loop.Exit();
    }
    void SaveAt(double X, const FString& Map) { Saved = FRZ_IdentityWorldLocation{FTransform(FVector(X, 0.0, 0.0)), FName(*Map)}; }
    void GiveLayout()
    {
        Loop.GetGameInstance()->GetSubsystem<UTarnwickUIManagerSubsystem>()->SetRootLayout(Player, NewObject<UPrimaryGameLayout>());
    }
};
}

TEST_F(FPawnsTestGame, TheLoadingPawnMovesToTheSavedTransformOfThisLevelOnly)
{
    struct FCase
    {
        const char* Name;
        bool bSaved;
        bool bThisLevel;
        double ExpectedX;
    };
    // The pawn spawns at X -50, so a move to 900 is plain to see. In the second case 900 is saved
    // under ElsewhereMap, which is not this world's name, and the pawn keeps -50.
    const FCase Cases[] = {
        {"saved on this level", true, true, 900.0},
        {"saved on another level", true, false, -50.0},
        {"nothing saved", false, false, -50.0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Without the reset the last case would still hold the ElsewhereMap location of the one
        // before and would pass without trying an empty lookup.
        Saved.Reset();
        if (Case.bSaved) SaveAt(900.0, Case.bThisLevel ? World->GetMapName() : FString(TEXT("ElsewhereMap")));
        ARZ_LoadingPawn* Pawn = World->SpawnActor<ARZ_LoadingPawn>(ARZ_LoadingPawn::StaticClass(), FVector(-50.0, 0.0, 0.0), FRotator::ZeroRotator);
        ASSERT_NE(Pawn, nullptr);
        EXPECT_NEAR(Pawn->GetActorLocation().X, -50.0, 1e-3) << "no player yet: it stays";
        Controller->Possess(Pawn);
        EXPECT_NEAR(Pawn->GetActorLocation().X, Case.ExpectedX, 1e-3) << "the player state arrived";
        Controller->UnPossess();
        Pawn->Destroy();
    }
}

TEST_F(FPawnsTestGame, TheLoadingPawnMovesAgainWhenTheIdentityLibraryIsFinalized)
{
    ARZ_LoadingPawn* Pawn = World->SpawnActor<ARZ_LoadingPawn>(ARZ_LoadingPawn::StaticClass(), FVector(-50.0, 0.0, 0.0), FRotator::ZeroRotator);
    ASSERT_NE(Pawn, nullptr);
    EXPECT_NE(Pawn->VoxelCollisionInvokerComponent, nullptr);
    EXPECT_EQ(Pawn->VoxelCollisionInvokerComponent->GetAttachParent(), Pawn->GetRootComponent());
    Controller->Possess(Pawn);
    EXPECT_NEAR(Pawn->GetActorLocation().X, -50.0, 1e-3);
    // Saving a location moves nothing by itself. The broadcast makes the possessed pawn look
    // again, and it goes from -50 to 400.
    SaveAt(400.0, World->GetMapName());
    URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(World);
    ASSERT_NE(Identities, nullptr);
    Identities->OnIdentityLibraryReadyNative.Broadcast();
    EXPECT_NEAR(Pawn->GetActorLocation().X, 400.0, 1e-3);
    Pawn->Destroy();
    SaveAt(800.0, World->GetMapName());
    Identities->OnIdentityLibraryReadyNative.Broadcast(); // the ended pawn is no longer subscribed
}

TEST_F(FPawnsTestGame, TheHUDInitializesOncePerPawnWithALayoutAndResetsBeforeARenewedInitialization)
{
    Controller->ClientSetHUD(ATwRecordingHUD::StaticClass());
    ATwRecordingHUD* HUD = Cast<ATwRecordingHUD>(Controller->GetHUD());
    ASSERT_NE(HUD, nullptr);
    ASSERT_TRUE(HUD->HasActorBegunPlay());
    EXPECT_FALSE(FTarnwickNavigationConfig::Current().bTabNavigation) << "Tab does not move the focus";
    EXPECT_TRUE(FTarnwickNavigationConfig::Current().bKeyNavigation);
    EXPECT_TRUE(FTarnwickNavigationConfig::Current().bAnalogNavigation);

    // Bound before the first possession, so that the pawn without a layout is recorded too.
    HUD->OnNewPlayerPawnSetDelegate().AddDynamic(HUD, &ATwRecordingHUD::RecordPawnSet);
    const std::vector<std::pair<APawn*, APawn*>>& PawnSets = HUD->PawnSets;

    APawn* WithoutLayout = World->SpawnActor<APawn>();
    Controller->Possess(WithoutLayout);
    EXPECT_TRUE(HUD->Events.empty()) << "no root layout yet";
    ASSERT_EQ(PawnSets.size(), 1u);
    EXPECT_EQ(PawnSets[0].first, WithoutLayout);

    // The layout comes between the two possessions: the first pawn was announced but started no
    // initialization, the second does both.
    GiveLayout();
    APawn* First = World->SpawnActor<APawn>();
    Controller->Possess(First);
    EXPECT_EQ(HUD->Events, (std::vector<std::string>{"Initialize"}));
    // Changing from one pawn to another may be announced in more than one step, so only the last
    // pair is checked.
    ASSERT_GE(PawnSets.size(), 2u);
    EXPECT_EQ(PawnSets.back().first, First) << "new pawn first";

    // Pawn and layout are the same as before, so the second Initialize comes from this call alone,
    // and the Reset has to stand before it.
    Controller->ClientGenericPlayerInitialization();
    EXPECT_EQ(HUD->Events, (std::vector<std::string>{"Initialize", "Reset", "Initialize"}));
}

TEST(TwViewerPawn, ReportsTheTagsContentGivesIt)
{
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
    ATarnwickViewerPawn* Viewer = Loop.GetWorld()->SpawnActor<ATarnwickViewerPawn>();
    ASSERT_NE(Viewer, nullptr);
    const FGameplayTag Tag = URZ_PlayerSpawnComponent::GetPlayerCharacterTag();
    // The tag goes straight into OwnedTags and is read back through GetOwnedGameplayTags, which
    // has to report that container.
    Viewer->OwnedTags.AddTag(Tag);
    FGameplayTagContainer Tags;
    Viewer->GetOwnedGameplayTags(Tags);
    EXPECT_TRUE(Tags.HasTagExact(Tag));
    EXPECT_NE(Viewer->LocationGenSource, nullptr);
    Loop.Exit();
}
