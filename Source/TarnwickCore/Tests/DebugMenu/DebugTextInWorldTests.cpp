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
}
