/*
 * Checks two stores of debug text: the engine's on-screen messages, which carry a number as key
 * and run out as the engine ticks, and a HUD's debug texts, which belong to an actor. The two
 * message tests make an engine of their own, so neither sees messages left by the other, and they
 * compare the whole list of texts in order. The HUD test needs actors, so it runs on the shared
 * world fixture and reads the HUD's list directly.
 */
#include "Engine/Engine.h"
#include "GameFramework/HUD.h"
#include "WorldTestTypes.h"

#include <gtest/gtest.h>

namespace
{
// An engine of its own, kept through the collections its ticks may run.
struct FRootedEngine
{
    // The member is a raw pointer that the garbage collector does not see, so the root set is what
    // holds the engine.
    FRootedEngine() : Engine(NewObject<UEngine>()) { Engine->AddToRoot(); }
    ~FRootedEngine() { Engine->RemoveFromRoot(); }
    UEngine* operator->() const { return Engine; }
    UEngine& operator*() const { return *Engine; }
    UEngine* Engine;
};

// Keeps the list's order, so one comparison checks order, count and text together.
TArray<FString> ScreenTexts(const UEngine& Engine)
{
    TArray<FString> Texts;
    for (const FScreenMessageString& Message : Engine.GetOnScreenDebugMessages()) Texts.Add(Message.ScreenMessage);
    return Texts;
}
}

TEST(OnScreenDebugMessages, KeyedMessagesReplaceInPlaceAndUnkeyedOnesStack)
{
    FRootedEngine Engine;
    Engine->AddOnScreenDebugMessage(7, 5.0f, FColor::Yellow, TEXT("first"));
    Engine->AddOnScreenDebugMessage(uint64(-1), 5.0f, FColor::White, TEXT("loose"));
    Engine->AddOnScreenDebugMessage(uint64(-1), 5.0f, FColor::White, TEXT("loose"));
    // By default a new message goes to the front, so the two unkeyed ones have pushed key 7 to
    // index 2, where this call replaces its text, colour and time. The next message passes false
    // and goes to the back instead.
    Engine->AddOnScreenDebugMessage(7, 9.0f, FColor::Red, TEXT("second"));
    Engine->AddOnScreenDebugMessage(8, 5.0f, FColor::White, TEXT("at the end"), false);
    EXPECT_EQ(ScreenTexts(*Engine), (TArray<FString>{TEXT("loose"), TEXT("loose"), TEXT("second"), TEXT("at the end")}));
    const FScreenMessageString& Replaced = Engine->GetOnScreenDebugMessages()[2];
    EXPECT_EQ(Replaced.DisplayColor, FColor::Red);
    EXPECT_EQ(Replaced.TimeToDisplay, 9.0f);
}

TEST(OnScreenDebugMessages, MessagesLeaveOnceTheirTimeIsUp)
{
    FRootedEngine Engine;
    Engine->AddOnScreenDebugMessage(1, 1.0f, FColor::White, TEXT("short"));
    Engine->AddOnScreenDebugMessage(2, 3.0f, FColor::White, TEXT("long"));
    Engine->Tick(0.5f);
    EXPECT_EQ(ScreenTexts(*Engine).Num(), 2);
    // 0.5 + 0.6 = 1.1 seconds, past the first message's 1.0; the second has 1.9 left.
    Engine->Tick(0.6f);
    EXPECT_EQ(ScreenTexts(*Engine), (TArray<FString>{TEXT("long")}));
    // A replaced message starts its time again.
    Engine->AddOnScreenDebugMessage(2, 3.0f, FColor::White, TEXT("long again"));
    // Lasting 2.5 seconds is more than the 1.9 the old message had left, so the new 3.0 counts in
    // full. The next 0.6 makes 3.1 and ends it.
    Engine->Tick(2.5f);
    EXPECT_EQ(ScreenTexts(*Engine), (TArray<FString>{TEXT("long again")}));
    Engine->Tick(0.6f);
    EXPECT_TRUE(ScreenTexts(*Engine).IsEmpty());
}

using FHUDDebugTextTest = FWorldFixture;

TEST_F(FHUDDebugTextTest, TextsOfOneActorReplaceEachOtherUnlessTheCheckIsSkipped)
{
    MakeWorld(true);
    AHUD* HUD = World->SpawnActor<AHUD>(AHUD::StaticClass());
    AWorldTestActor* Holder = Spawn<AWorldTestActor>(TEXT("Holder"));
    AWorldTestActor* Other = Spawn<AWorldTestActor>(TEXT("Other"));
    const FVector Offset(1.0, 2.0, 3.0);
    // The seventh argument skips the check for an earlier text of the same actor. It is false for
    // the first three calls, so "b" replaces "a" and "c" is the first for Other; it is true for
    // "d", which stacks beside "c". That makes three entries from four calls.
    HUD->AddDebugText(TEXT("a"), Holder, 2.0f, Offset, Offset, FColor::Red, false, true, true, 1.5f, true);
    HUD->AddDebugText(TEXT("b"), Holder, 4.0f, Offset, Offset, FColor::Red, false, true, true, 1.5f, true);
    HUD->AddDebugText(TEXT("c"), Other, 4.0f, Offset, Offset, FColor::Red, false, true, true, 1.0f, false);
    HUD->AddDebugText(TEXT("d"), Other, 4.0f, Offset, Offset, FColor::Red, true, true, true, 1.0f, false);
    ASSERT_EQ(HUD->DebugTextList.Num(), 3);
    EXPECT_EQ(HUD->DebugTextList[0].DebugText, TEXT("b"));
    EXPECT_EQ(HUD->DebugTextList[0].Duration, 4.0f);
    EXPECT_EQ(HUD->DebugTextList[0].SrcActor.Get(), Holder);
    EXPECT_EQ(HUD->DebugTextList[0].SrcActorOffset, Offset);
    EXPECT_EQ(HUD->DebugTextList[0].FontScale, 1.5f);
    EXPECT_TRUE(HUD->DebugTextList[0].bDrawShadow);
    EXPECT_EQ(HUD->DebugTextList[1].DebugText, TEXT("c"));
    EXPECT_EQ(HUD->DebugTextList[2].DebugText, TEXT("d"));
    HUD->RemoveAllDebugStrings();
    EXPECT_TRUE(HUD->DebugTextList.IsEmpty());
}
