// Preview providers: the panel's states, its row limit and text cut, the defaults of a provider that
// overrides nothing, the previewing player's world and a script class that builds its own panel.

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameWorldTestFixture.h"
#include "RZ_ConsolePreviewProvider.h"
#include "ScriptHost.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
// The class argument lets the same helper make script-defined providers. Nothing here keeps the
// new object alive, so callers use it only within their own test.
URZ_ConsolePreviewProvider* MakeProvider(UClass* Class = URZ_ConsolePreviewProvider::StaticClass())
{
    return NewObject<URZ_ConsolePreviewProvider>(GetTransientPackage(), Class);
}

TEST(TwConsolePreviewProvider, RowsPastTheLimitAreDroppedAndAResetStartsOver)
{
    URZ_ConsolePreviewProvider* Provider = MakeProvider();
    EXPECT_EQ(Provider->Title, TEXT("ARGUMENT PREVIEW"));
    EXPECT_TRUE(Provider->Status.IsEmpty());
    EXPECT_FALSE(Provider->bComplete);
    // Fills the panel exactly, with rows 0 to 159. Depth cycles through 0, 1 and 2, so row 2 has
    // depth 2 and row 159 has depth 0 (159 = 53 * 3).
    for (int32 Index = 0; Index < 160; ++Index) Provider->Add(FString::Printf(TEXT("Row %d"), Index), TEXT("d"), Index % 3);
    // A full panel is not yet a limited one: the flag is raised by the first row that is turned
    // away.
    EXPECT_FALSE(Provider->bLimited);
    Provider->Add(TEXT("One too many"), TEXT("d"), 0);
    EXPECT_TRUE(Provider->bLimited);
    ASSERT_EQ(Provider->Rows.Num(), 160);
    EXPECT_EQ(Provider->Rows.Last().Label, TEXT("Row 159"));
    EXPECT_EQ(Provider->Rows.Last().Depth, 0);
    EXPECT_EQ(Provider->Rows[2].Depth, 2);

    // Set by hand so that the reset has a finished state to clear.
    Provider->bComplete = true;
    Provider->ResetPreview();
    EXPECT_TRUE(Provider->Rows.IsEmpty());
    EXPECT_EQ(Provider->Status, TEXT("Loading preview..."));
    EXPECT_FALSE(Provider->bComplete);
    EXPECT_FALSE(Provider->bLimited);
}

TEST(TwConsolePreviewProvider, LongTextsAreCutToTheirFirst4096Characters)
{
    URZ_ConsolePreviewProvider* Provider = MakeProvider();
    // 5000 characters in two letters: the cut at 4096 keeps all 4000 of "a" and 96 of "b", so a
    // cut taken from the wrong end would show.
    const FString Long = FString::ChrN(4000, TEXT('a')) + FString::ChrN(1000, TEXT('b'));
    Provider->Add(Long, Long, 1);
    ASSERT_EQ(Provider->Rows.Num(), 1);
    EXPECT_EQ(Provider->Rows[0].Label, Long.Left(4096));
    EXPECT_EQ(Provider->Rows[0].Detail, Long.Left(4096));
    EXPECT_TRUE(Provider->Rows[0].Icon.IsNull());
    // The flag tells of dropped rows only; a shortened text does not raise it.
    EXPECT_FALSE(Provider->bLimited);
}

// Adds nothing to the world fixture but a suite name of its own, since GoogleTest does not allow
// TEST and TEST_F to share one suite.
class FTwConsolePreviewWorldTest : public FGameWorldTest
{
};

// A provider that overrides nothing shows an empty finished panel and compacts to the option's Detail;
// while it builds, its world is the previewing player's, and a reset forgets that player.
TEST_F(FTwConsolePreviewWorldTest, TheBaseShowsAnEmptyFinishedPanelForThePreviewingPlayer)
{
    APlayerController* Player = World->SpawnActor<APlayerController>();
    ASSERT_NE(Player, nullptr);
    URZ_ConsolePreviewProvider* Provider = MakeProvider();
    Provider->ResetPreview();
    // Before any preview has begun there is no player to take a world from, and the lookup has to
    // answer null.
    EXPECT_EQ(Provider->GetWorld(), nullptr);

    FRZ_ConsoleValueContext Context;
    Context.Player = Player;
    FRZ_ConsoleOption Option;
    Option.Value = TEXT("v");
    Option.Detail = TEXT("the detail");
    // The base has nothing to build, so the panel is complete when this call returns, without an
    // Update.
    Provider->BeginPreview(Context, Option, nullptr);
    EXPECT_TRUE(Provider->bComplete);
    EXPECT_TRUE(Provider->Rows.IsEmpty());
    EXPECT_EQ(Provider->GetPreviewPlayer(), Player);
    EXPECT_EQ(Provider->GetWorld(), World);
    EXPECT_EQ(Provider->CompactDetail(Option), TEXT("the detail"));

    Provider->ResetPreview();
    EXPECT_EQ(Provider->GetPreviewPlayer(), nullptr);
    EXPECT_EQ(Provider->GetWorld(), nullptr);
    EXPECT_FALSE(Provider->bComplete);
}

// A script class builds its panel over frames: BuildPreview adds a row, each Update one more until
// the third, Reset is told, and CompactDetail is its own.
TEST(TwConsolePreviewProvider, AScriptProviderBuildsItsPanelOverSeveralFrames)
{
    // Declared first so that it outlives the uses of the class and provider that come from its
    // module.
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Preview"), TEXT("Preview.as"), R"(
class UScriptStepPreview : URZ_ConsolePreviewProvider
{
    default Title = "STEP PREVIEW";
    UPROPERTY() int Resets = 0;
    int Steps = 0;
    void Reset() override { Resets += 1; }
    void BuildPreview(const FRZ_ConsoleValueContext&in Context, const FRZ_ConsoleOption&in Option, UObject@ Asset) override
    {
        Status = "Building " + Option.Value;
        Add(Option.Value, Asset is null ? "no asset" : "asset", 0);
    }
    void Update(float DeltaTime) override
    {
        Steps += 1;
        Add("Step", "" + Steps, 1);
        if (Steps >= 2) bComplete = true;
    }
    FString CompactDetail(const FRZ_ConsoleOption&in Option) const override { return "Step | " + Option.Value; }
}
)"));
    UClass* Class = Host.FindScriptClass(TEXT("UScriptStepPreview"));
    ASSERT_NE(Class, nullptr);
    URZ_ConsolePreviewProvider* Provider = MakeProvider(Class);
    // The script's default statement applies when the object is made, so the title is there before
    // the first reset.
    EXPECT_EQ(Provider->Title, TEXT("STEP PREVIEW"));
    Provider->ResetPreview();
    // Resets is a UPROPERTY so that it can be found by name from here. Steps is not one, and shows
    // only in the text of the rows.
    const FProperty* Resets = Class->FindPropertyByName(TEXT("Resets"));
    ASSERT_NE(Resets, nullptr);
    EXPECT_EQ(*Resets->ContainerPtrToValuePtr<int32>(Provider), 1);

    FRZ_ConsoleOption Option;
    Option.Value = TEXT("stone");
    // The context has no player and the asset is null, which is why the first row's detail reads
    // "no asset".
    Provider->BeginPreview(FRZ_ConsoleValueContext(), Option, nullptr);
    EXPECT_EQ(Provider->Status, TEXT("Building stone"));
    EXPECT_FALSE(Provider->bComplete);
    // The first Update makes Steps 1 and adds a row; the second makes it 2, adds another and
    // completes the panel. With the row from BuildPreview that makes three.
    Provider->Update(0.016f);
    EXPECT_FALSE(Provider->bComplete);
    Provider->Update(0.016f);
    EXPECT_TRUE(Provider->bComplete);
    ASSERT_EQ(Provider->Rows.Num(), 3);
    EXPECT_EQ(Provider->Rows[0].Label, TEXT("stone"));
    EXPECT_EQ(Provider->Rows[0].Detail, TEXT("no asset"));
    EXPECT_EQ(Provider->Rows[2].Detail, TEXT("2"));
    EXPECT_EQ(Provider->Rows[2].Depth, 1);
    EXPECT_EQ(Provider->CompactDetail(Option), TEXT("Step | stone"));
}
}
