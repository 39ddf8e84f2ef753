// World-space debug texts for one player: one record per holder on that player's HUD, nothing
// without a player controller or a holder.

#include "DebugMenu/RZ_DebugTextInWorldSubsystem.h"

#include "GameFramework/HUD.h"
#include "LocalPlayerGameFixture.h"

#include <gtest/gtest.h>

namespace
{
using FDebugTextInWorld = FLocalPlayerGameFixture;

TEST_F(FDebugTextInWorld, ATextIsARecordOfThePlayersHudHeldByItsHolder)
{
    URZ_DebugTextInWorldSubsystem* Texts = URZ_DebugTextInWorldSubsystem::Get(World);
    ASSERT_NE(Texts, nullptr);
    AHUD* HUD = Controller->GetHUD();
    ASSERT_NE(HUD, nullptr);
    AActor* Holder = World->SpawnActor<AActor>(AActor::StaticClass());
    AActor* Other = World->SpawnActor<AActor>(AActor::StaticClass());
    const FVector At(10, 20, 30);

    Texts->AddDebugTextInLocation(nullptr, Holder, At, TEXT("no player"), FColor::Red);
    Texts->AddDebugTextInLocation(Controller, nullptr, At, TEXT("no holder"), FColor::Red);
    EXPECT_TRUE(HUD->DebugTextList.IsEmpty());

    Texts->AddDebugTextInLocation(Controller, Holder, At, TEXT("first"), FColor::Red);
    Texts->AddDebugTextInLocation(Controller, Other, At, TEXT("other"), FColor::Red);
    Texts->AddDebugTextInLocation(Controller, Holder, At + FVector(1, 0, 0), TEXT("second"), FColor::Yellow);
    ASSERT_EQ(HUD->DebugTextList.Num(), 2) << "one record per holder";
    const FDebugTextInfo& Held = HUD->DebugTextList[0];
    EXPECT_EQ(Held.SrcActor.Get(), Holder);
    EXPECT_EQ(Held.DebugText, TEXT("second")) << "replaced by the later text";
    EXPECT_EQ(Held.TextColor, FColor::Yellow);
    EXPECT_TRUE(Held.bAbsoluteLocation);
    EXPECT_EQ(Held.SrcActorOffset, At + FVector(1, 0, 0));
    HUD->ExpireDebugTexts(0.1f);
    EXPECT_TRUE(HUD->DebugTextList.IsEmpty()) << "shown for one drawing";
}

// A text on top of its holder follows the holder (attached, not at a fixed place); the same holder
// keeps one record whichever way its text was added, and a missing player or holder adds nothing.
TEST_F(FDebugTextInWorld, ATextOnTopOfItsHolderIsAttachedToIt)
{
    URZ_DebugTextInWorldSubsystem* Texts = URZ_DebugTextInWorldSubsystem::Get(World);
    ASSERT_NE(Texts, nullptr);
    AHUD* HUD = Controller->GetHUD();
    ASSERT_NE(HUD, nullptr);
    AActor* Holder = World->SpawnActor<AActor>(AActor::StaticClass());

    Texts->AddDebugTextOnTopOfActor(nullptr, Holder, TEXT("no player"), FColor::Red);
    Texts->AddDebugTextOnTopOfActor(Controller, nullptr, TEXT("no holder"), FColor::Red);
    EXPECT_TRUE(HUD->DebugTextList.IsEmpty());

    Texts->AddDebugTextInLocation(Controller, Holder, FVector(5, 5, 5), TEXT("fixed"), FColor::Red);
    Texts->AddDebugTextOnTopOfActor(Controller, Holder, TEXT("above"), FColor::Green);
    ASSERT_EQ(HUD->DebugTextList.Num(), 1);
    const FDebugTextInfo& Held = HUD->DebugTextList[0];
    EXPECT_EQ(Held.SrcActor.Get(), Holder);
    EXPECT_EQ(Held.DebugText, TEXT("above"));
    EXPECT_EQ(Held.TextColor, FColor::Green);
    EXPECT_FALSE(Held.bAbsoluteLocation);
    EXPECT_TRUE(Held.bKeepAttachedToActor);
}
}
