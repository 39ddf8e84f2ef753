// Debug texts in the world: lines collected per holder and player between two ticks of the
// subsystem's actor, handed to that player's HUD stacked above the holder, gone a frame later.

#include "Camera/PlayerCameraManager.h"
#include "Components/SceneComponent.h"
#include "DebugMenu/RZ_DebugTextInWorldSubsystem.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/HUD.h"
#include "GameFramework/PlayerController.h"

#include <gtest/gtest.h>

namespace
{
struct FDebugTextInWorld : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    URZ_DebugTextInWorldSubsystem* Texts = nullptr;
    UGameViewportClient* Viewport = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        World = Loop.GetWorld();
        Texts = URZ_DebugTextInWorldSubsystem::Get(World);
        ASSERT_NE(Texts, nullptr);
        ASSERT_NE(Cast<ARZ_DebugTextInWorldSubsystemActor>(Texts->GetActor()), nullptr);
        UGameInstance* GameInstance = Loop.GetGameInstance();
        Viewport = NewObject<UGameViewportClient>(GameInstance);
        Viewport->Init(GameInstance);
        Viewport->SetViewportSize(FVector2D(1280.0, 720.0));
    }
    void TearDown() override { Loop.Exit(); }

    // A local player looking from the place along the rotation through the viewport.
    APlayerController* AddPlayer(int32 Index, const FVector& At, const FRotator& Looking = FRotator::ZeroRotator)
    {
        FString Error;
        ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), Index, Error, true);
        EXPECT_NE(Player, nullptr) << *Error;
        if (!Player) return nullptr;
        Viewport->AddLocalPlayer(Player);
        APlayerController* Controller = Player->PlayerController;
        EXPECT_NE(Controller->GetHUD(), nullptr);
        EXPECT_NE(Controller->PlayerCameraManager, nullptr);
        // The camera views from an actor of its own at the place.
        AActor* Viewer = Holder(At);
        Viewer->SetActorRotation(Looking);
        Controller->PlayerCameraManager->SetViewTarget(Viewer);
        Controller->PlayerCameraManager->UpdateCamera(0.0f);
        return Controller;
    }
    static void Look(APlayerController& Controller, const FVector& At, const FRotator& Looking)
    {
        AActor* Viewer = Controller.PlayerCameraManager->GetViewTarget();
        Viewer->SetActorLocationAndRotation(At, Looking);
        Controller.PlayerCameraManager->UpdateCamera(0.0f);
    }
    AActor* Holder(const FVector& At)
    {
        AActor* Actor = World->SpawnActor<AActor>(AActor::StaticClass());
        Actor->SetRootComponent(NewObject<USceneComponent>(Actor, TEXT("Root")));
        Actor->SetActorLocation(At);
        return Actor;
    }
    // The HUD's texts, by their line.
    static TMap<FString, FVector> Shown(const APlayerController& Controller)
    {
        TMap<FString, FVector> Lines;
        for (const FDebugTextInfo& Text : Controller.GetHUD()->DebugTextList) Lines.Add(Text.DebugText, Text.SrcActorOffset);
        return Lines;
    }
};
}

TEST(DebugTextSpacing, LinesAreTheDesiredPixelsApartAtTheHoldersDistanceWithinFiveToAHundred)
{
    struct FCase
    {
        double FOV, Distance, Height, Pixels, Spacing;
    };
    const FCase Cases[] = {
        {90.0, 1000.0, 720.0, 6.0, 2.0 * 1000.0 / 720.0 * 6.0},
        {60.0, 2000.0, 1080.0, 6.0, FMath::Tan(FMath::DegreesToRadians(30.0)) * 2.0 * 2000.0 / 1080.0 * 6.0},
        {90.0, 10.0, 720.0, 6.0, 5.0},      // near: at least 5 cm
        {90.0, 100000.0, 720.0, 6.0, 100.0}, // far: at most 100 cm
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_NEAR(ARZ_DebugTextInWorldSubsystemActor::LineSpacing(Case.FOV, Case.Distance, Case.Height, Case.Pixels), Case.Spacing, 1e-4)
            << Case.FOV << " " << Case.Distance;
    }
}

// Three lines of one holder stack upwards, the first added on top; a line at a place and one above
// the holder share the counter; a frame without new lines shows none.
TEST_F(FDebugTextInWorld, LinesOfAHolderStackWithTheFirstOnTopAndLastOneFrame)
{
    APlayerController* Player = AddPlayer(0, FVector(0.0));
    AActor* Boulder = Holder(FVector(1000.0, 0.0, 0.0));
    Texts->AddDebugTextOnTopOfActor(Player, Boulder, TEXT("first"), FColor::Red);
    Texts->AddDebugTextInLocation(Player, Boulder, FVector(1000.0, 50.0, 10.0), TEXT("second"), FColor::Green);
    Texts->AddDebugTextOnTopOfActor(Player, Boulder, TEXT("third"), FColor::Blue);
    Loop.Tick(1.0f / 30.0f);

    const TMap<FString, FVector> Lines = Shown(*Player);
    ASSERT_EQ(Lines.Num(), 3);
    const double Spacing = ARZ_DebugTextInWorldSubsystemActor::LineSpacing(90.0, 1000.0, 720.0, 6.0);
    // No colliding bounds: the lift is a tenth of the distance.
    const double Lift = 100.0;
    EXPECT_TRUE(Lines[TEXT("third")].Equals(FVector(1000.0, 0.0, Lift), 1e-6)) << *Lines[TEXT("third")].ToString();
    EXPECT_TRUE(Lines[TEXT("second")].Equals(FVector(1000.0, 50.0, 10.0 + Lift + Spacing), 1e-6)) << *Lines[TEXT("second")].ToString();
    EXPECT_TRUE(Lines[TEXT("first")].Equals(FVector(1000.0, 0.0, Lift + 2.0 * Spacing), 1e-6)) << *Lines[TEXT("first")].ToString();
    for (const FDebugTextInfo& Text : Player->GetHUD()->DebugTextList)
    {
        EXPECT_EQ(Text.SrcActor.Get(), Boulder);
        EXPECT_TRUE(Text.bAbsoluteLocation && Text.bKeepAttachedToActor && Text.bDrawShadow);
    }
    EXPECT_EQ(Player->GetHUD()->DebugTextList[0].TextColor, FColor::Blue);

    Loop.Tick(1.0f / 30.0f);
    Loop.Tick(1.0f / 30.0f);
    EXPECT_TRUE(Player->GetHUD()->DebugTextList.IsEmpty());
}

// Two players write about one holder: each sees its own lines, stacked on their own.
TEST_F(FDebugTextInWorld, EachPlayersLinesAboutAHolderGoToThatPlayer)
{
    APlayerController* First = AddPlayer(0, FVector(0.0));
    APlayerController* Second = AddPlayer(1, FVector(0.0, 500.0, 0.0));
    ASSERT_TRUE(First && Second && First != Second);
    AActor* Camp = Holder(FVector(800.0, 0.0, 0.0));
    Texts->AddDebugTextOnTopOfActor(First, Camp, TEXT("first: a"), FColor::White);
    Texts->AddDebugTextOnTopOfActor(Second, Camp, TEXT("second: a"), FColor::White);
    Texts->AddDebugTextOnTopOfActor(First, Camp, TEXT("first: b"), FColor::White);
    Loop.Tick(1.0f / 30.0f);

    TArray<FString> FirstKeys, SecondKeys;
    Shown(*First).GetKeys(FirstKeys);
    Shown(*Second).GetKeys(SecondKeys);
    FirstKeys.Sort();
    EXPECT_EQ(FirstKeys, (TArray<FString>{TEXT("first: a"), TEXT("first: b")}));
    EXPECT_EQ(SecondKeys, TArray<FString>{TEXT("second: a")});
    // The second player's one line sits lowest, at its own distance's lift.
    const double SecondDistance = FVector::Dist(FVector(0.0, 500.0, 0.0), FVector(800.0, 0.0, 0.0));
    EXPECT_NEAR(Shown(*Second)[TEXT("second: a")].Z, SecondDistance * 0.1, 1e-6);
}

// Beyond the threshold (24 m by default) nothing shows; just inside it does. Looking straight down
// stacks along world X; without a player, a holder or a viewport nothing is kept.
TEST_F(FDebugTextInWorld, DistanceViewAndMissingPartsDecideWhatShows)
{
    APlayerController* Player = AddPlayer(0, FVector(0.0));
    AActor* Far = Holder(FVector(2500.0, 0.0, 0.0));
    AActor* Near = Holder(FVector(0.0, 2300.0, 0.0));
    Texts->AddDebugTextOnTopOfActor(Player, Far, TEXT("far"), FColor::White);
    Texts->AddDebugTextOnTopOfActor(Player, Near, TEXT("near"), FColor::White);
    Texts->AddDebugTextOnTopOfActor(nullptr, Near, TEXT("nobody"), FColor::White);
    Texts->AddDebugTextOnTopOfActor(Player, nullptr, TEXT("nothing"), FColor::White);
    Loop.Tick(1.0f / 30.0f);
    TArray<FString> Keys;
    Shown(*Player).GetKeys(Keys);
    EXPECT_EQ(Keys, TArray<FString>{TEXT("near")});
    EXPECT_TRUE(Cast<ARZ_DebugTextInWorldSubsystemActor>(Texts->GetActor())->DebugTextToDisplay.IsEmpty());

    Loop.Tick(1.0f / 30.0f);
    Look(*Player, FVector(0.0, 0.0, 1000.0), FRotator(-90.0, 0.0, 0.0));
    AActor* Below = Holder(FVector(0.0, 0.0, 0.0));
    Texts->AddDebugTextOnTopOfActor(Player, Below, TEXT("added first"), FColor::White);
    Texts->AddDebugTextOnTopOfActor(Player, Below, TEXT("added second"), FColor::White);
    // The camera follows its controller as the world ticks: keep looking down.
    Loop.Tick(1.0f / 30.0f);
    const TMap<FString, FVector> Lines = Shown(*Player);
    ASSERT_EQ(Lines.Num(), 2);
    EXPECT_GT(Lines[TEXT("added first")].X, Lines[TEXT("added second")].X);
    EXPECT_EQ(Lines[TEXT("added first")].Z, Lines[TEXT("added second")].Z);

    // A viewport of no height shows nothing.
    Loop.Tick(1.0f / 30.0f);
    Loop.Tick(1.0f / 30.0f);
    Viewport->SetViewportSize(FVector2D(1280.0, 0.0));
    Texts->AddDebugTextOnTopOfActor(Player, Below, TEXT("unseen"), FColor::White);
    Loop.Tick(1.0f / 30.0f);
    EXPECT_FALSE(Shown(*Player).Contains(TEXT("unseen")));
}
