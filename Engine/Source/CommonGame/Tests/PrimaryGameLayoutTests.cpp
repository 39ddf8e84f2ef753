#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameUIManagerSubsystem.h"
#include "PrimaryGameLayout.h"
#include "TwoPlayerLayoutGame.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/WeakObjectPtrTemplates.h"

#include <gtest/gtest.h>

// A game's UI manager: the base is abstract, so a game instance makes only a derived one.
class UPrimaryGameLayoutTestUIManager : public UGameUIManagerSubsystem
{
    DECLARE_CLASS(UPrimaryGameLayoutTestUIManager, UGameUIManagerSubsystem)

public:
    UPrimaryGameLayoutTestUIManager() = default;
};
IMPLEMENT_CLASS(UPrimaryGameLayoutTestUIManager);

namespace
{
using FPrimaryGameLayoutGame = TTwoPlayerLayoutGame<UGameUIManagerSubsystem>;

TEST_F(FPrimaryGameLayoutGame, OnlyTheGamesDerivedManagerIsMade)
{
    EXPECT_EQ(UIManager()->GetClass(), UPrimaryGameLayoutTestUIManager::StaticClass());
}

TEST_F(FPrimaryGameLayoutGame, EachLookupFindsItsPlayersRootLayoutAndNullWithoutOne)
{
    ASSERT_NE(Second->PlayerController, nullptr);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(Second), SecondLayout);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(Second->PlayerController), SecondLayout);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(First), nullptr);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(Loop.GetWorld()), nullptr) << "the first player has none yet";

    UPrimaryGameLayout* FirstLayout = NewObject<UPrimaryGameLayout>();
    UIManager()->SetRootLayout(First, FirstLayout);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(Loop.GetWorld()), FirstLayout);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(First->PlayerController), FirstLayout);

    UIManager()->SetRootLayout(First, nullptr);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(First), nullptr) << "null removes the layout";
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(Second), SecondLayout);
}

TEST_F(FPrimaryGameLayoutGame, TheManagerKeepsItsLayoutsAliveUntilTheyAreRemoved)
{
    const TWeakObjectPtr<UPrimaryGameLayout> Weak(SecondLayout);
    CollectGarbage();
    EXPECT_TRUE(Weak.IsValid()) << "held by the manager only";
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(Second), SecondLayout);

    UIManager()->SetRootLayout(Second, nullptr);
    CollectGarbage();
    EXPECT_FALSE(Weak.IsValid());
}

TEST_F(FPrimaryGameLayoutGame, MissingPlayersAnswerNull)
{
    APlayerController* WithoutPlayer = Loop.GetWorld()->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector::ZeroVector,
                                                                                      FRotator::ZeroRotator);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(static_cast<const ULocalPlayer*>(nullptr)), nullptr);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(static_cast<const APlayerController*>(nullptr)), nullptr);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(WithoutPlayer), nullptr) << "a controller of no local player";
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(nullptr), nullptr);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(NewObject<ULocalPlayer>()), nullptr) << "a player of no game instance";
    UIManager()->SetRootLayout(nullptr, NewObject<UPrimaryGameLayout>());
    EXPECT_EQ(UIManager()->GetRootLayout(nullptr), nullptr) << "a layout of no player is not kept";
}
}
