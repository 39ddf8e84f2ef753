// A HUD's debug display: with a category on, the end of its drawing tells every listener which
// categories it shows and hands them the canvas; the canvas keeps their lines one under the other.

#include "Engine/Canvas.h"
#include "GameFramework/HUD.h"
#include "UObject/Package.h"
#include "WorldTestTypes.h"

#include <gtest/gtest.h>

namespace
{
class FHUDDebugDisplayTest : public FWorldFixture
{
protected:
    void SetUp() override
    {
        FWorldFixture::SetUp();
        MakeWorld(true);
        HUD = World->SpawnActor<AHUD>(AHUD::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Canvas = NewObject<UCanvas>(GetTransientPackage());
        Handle = AHUD::OnShowDebugInfo.AddLambda([this](AHUD* InHUD, UCanvas* InCanvas, const FDebugDisplayInfo& Info, float& YL, float& YPos) {
            ++Calls;
            EXPECT_EQ(InHUD, HUD);
            if (!Info.IsDisplayOn(FName(TEXT("Gnomes")))) return;
            InCanvas->DisplayDebugManager.SetDrawColor(FColor::Cyan);
            InCanvas->DisplayDebugManager.DrawString(TEXT("gnomes: 3"));
            InCanvas->DisplayDebugManager.DrawString(TEXT("  resting"), 10.0f);
            YPos = InCanvas->DisplayDebugManager.GetYPos();
        });
    }
    void TearDown() override
    {
        AHUD::OnShowDebugInfo.Remove(Handle);
        FWorldFixture::TearDown();
    }
    AHUD* HUD = nullptr;
    UCanvas* Canvas = nullptr;
    FDelegateHandle Handle;
    int32 Calls = 0;
};
}

TEST_F(FHUDDebugDisplayTest, ListenersWriteOnTheCanvasOnlyWhileACategoryIsShown)
{
    HUD->PostRender(Canvas);
    EXPECT_EQ(Calls, 0) << "no category is on";

    HUD->ShowDebug(FName(TEXT("Other")));
    HUD->PostRender(Canvas);
    EXPECT_EQ(Calls, 1);
    EXPECT_TRUE(Canvas->DisplayDebugManager.GetLines().IsEmpty()) << "the listener's category is off";

    HUD->ShowDebug(FName(TEXT("Gnomes")));
    HUD->PostRender(Canvas);
    const TArray<FDisplayDebugLine>& Lines = Canvas->DisplayDebugManager.GetLines();
    ASSERT_EQ(Lines.Num(), 2);
    EXPECT_EQ(Lines[0].Text, FString(TEXT("gnomes: 3")));
    EXPECT_EQ(Lines[1].Color, FColor::Cyan);
    EXPECT_FLOAT_EQ(Lines[1].Y - Lines[0].Y, FDisplayDebugManager::LineHeight);
    EXPECT_FLOAT_EQ(Lines[1].X - Lines[0].X, 10.0f);

    // Each frame's display starts afresh; "showdebug" with no name turns every category off.
    HUD->PostRender(Canvas);
    EXPECT_EQ(Canvas->DisplayDebugManager.GetLines().Num(), 2);
    HUD->ShowDebug(NAME_None);
    const int32 Before = Calls;
    HUD->PostRender(Canvas);
    EXPECT_EQ(Calls, Before);
}

// Texts shown at a place last a frame's drawing when they have no duration, else their duration: each
// drawing shows them again, so a listener that adds its labels every frame keeps one set.
TEST_F(FHUDDebugDisplayTest, DebugTextsWithoutADurationLastOneDrawing)
{
    HUD->AddDebugText(TEXT("for a frame"), nullptr, 0.0f, FVector::ZeroVector, FVector::ZeroVector, FColor::White, true, true, false, 1.0f, false);
    HUD->AddDebugText(TEXT("for a while"), nullptr, 5.0f, FVector::ZeroVector, FVector::ZeroVector, FColor::White, true, true, false, 1.0f, false);
    ASSERT_EQ(HUD->DebugTextList.Num(), 2);
    HUD->PostRender(Canvas);
    ASSERT_EQ(HUD->DebugTextList.Num(), 1);
    EXPECT_EQ(HUD->DebugTextList[0].DebugText, FString(TEXT("for a while")));
    HUD->ExpireDebugTexts(5.0f);
    EXPECT_TRUE(HUD->DebugTextList.IsEmpty());
}
