#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "FunctionLibraries/TarnwickUIFunctionLibrary.h"
#include "GameFramework/PlayerController.h"
#include "HUD/TarnwickGameUIManagerSubsystem.h"

#include <gtest/gtest.h>

namespace
{
// A game with two local players; only the second one has a root layout until a test gives the first one.
struct FUILibraryGame : ::testing::Test
{
    FEngineLoop Loop;
    ULocalPlayer* First = nullptr;
    ULocalPlayer* Second = nullptr;
    UPrimaryGameLayout* SecondLayout = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        FString Error;
        First = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(First, nullptr) << *Error;
        Second = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 1, Error, true);
        ASSERT_NE(Second, nullptr) << *Error;
        SecondLayout = NewObject<UPrimaryGameLayout>();
        UIManager()->SetRootLayout(Second, SecondLayout);
    }
    void TearDown() override { Loop.Exit(); }
    UTarnwickGameUIManagerSubsystem* UIManager() { return Loop.GetGameInstance()->GetSubsystem<UTarnwickGameUIManagerSubsystem>(); }
};

TEST_F(FUILibraryGame, EachLookupFindsItsPlayersRootLayoutAndNullWithoutOne)
{
    ASSERT_NE(Second->PlayerController, nullptr);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForLocalPlayer(Second), SecondLayout);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPlayerController(Second->PlayerController), SecondLayout);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForLocalPlayer(First), nullptr);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPrimaryPlayer(Loop.GetWorld()), nullptr) << "the first player has none yet";

    UPrimaryGameLayout* FirstLayout = NewObject<UPrimaryGameLayout>();
    UIManager()->SetRootLayout(First, FirstLayout);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPrimaryPlayer(Loop.GetWorld()), FirstLayout);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPlayerController(First->PlayerController), FirstLayout);
}

TEST_F(FUILibraryGame, MissingPlayersAnswerNull)
{
    APlayerController* WithoutPlayer = Loop.GetWorld()->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector::ZeroVector,
                                                                                      FRotator::ZeroRotator);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForLocalPlayer(nullptr), nullptr);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPlayerController(nullptr), nullptr);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPlayerController(WithoutPlayer), nullptr) << "a controller of no local player";
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPrimaryPlayer(nullptr), nullptr);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForLocalPlayer(NewObject<ULocalPlayer>()), nullptr) << "a player of no game instance";
}
}
