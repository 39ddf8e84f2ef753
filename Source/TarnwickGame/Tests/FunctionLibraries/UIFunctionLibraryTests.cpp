#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "FunctionLibraries/TarnwickUIFunctionLibrary.h"
#include "GameFramework/PlayerController.h"
#include "HUD/TarnwickGameUIManagerSubsystem.h"
#include "TwoPlayerLayoutGame.h"

#include <gtest/gtest.h>

namespace
{
using FUILibraryGame = TTwoPlayerLayoutGame<UTarnwickGameUIManagerSubsystem>;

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
