#include "CoreMinimal.h"
#include "Debug/TarnwickLoreCheats.h"
#include "GameplayTagsManager.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "UI/RZ_UIVisibilityTags.h"

#include <gtest/gtest.h>

namespace
{
class FNullOutput : public FOutputDevice
{
public:
    void Serialize(const TCHAR*, ELogVerbosity::Type, const FName&) override {}
};

bool RunConsoleLine(const TCHAR* Line, UWorld* World = nullptr)
{
    FNullOutput Output;
    return IConsoleManager::Get().ProcessUserConsoleInput(Line, Output, World);
}

UWorld* FakeWorld()
{
    // Only the pointer's identity is used: the commands hand the world on to their handlers.
    alignas(16) static char Storage[16];
    return reinterpret_cast<UWorld*>(&Storage);
}

// Installs lore handlers for one test and records what they were asked.
struct FLoreFixture
{
    FLoreFixture()
    {
        FTarnwickLoreCheats::OnRevealAllLore().BindLambda([this](UWorld* World) {
            ++RevealAllCalls;
            SeenWorld = World;
        });
        FTarnwickLoreCheats::OnRevealLore().BindLambda([this](UWorld* World, const FName& Type, const FName& Name) {
            ++RevealCalls;
            SeenWorld = World;
            SeenType = Type;
            SeenName = Name;
        });
    }
    ~FLoreFixture()
    {
        FTarnwickLoreCheats::OnRevealAllLore().Unbind();
        FTarnwickLoreCheats::OnRevealLore().Unbind();
    }

    int32 RevealAllCalls = 0;
    int32 RevealCalls = 0;
    UWorld* SeenWorld = nullptr;
    FName SeenType;
    FName SeenName;
};
}

TEST(LoreCheats, RevealAllLoreUnlocksThroughTheLoreHandlerOnlyWithoutArguments)
{
    FLoreFixture Lore;
    FLogCapture Capture;
    EXPECT_TRUE(RunConsoleLine(TEXT("RevealAllLore"), FakeWorld()));
    EXPECT_EQ(Lore.RevealAllCalls, 1);
    EXPECT_EQ(Lore.SeenWorld, FakeWorld());

    EXPECT_TRUE(RunConsoleLine(TEXT("RevealAllLore Everything")));
    EXPECT_EQ(Lore.RevealAllCalls, 1);
    EXPECT_TRUE(Capture.ContainsExact(TEXT("RevealAllLore does not take any arguments")));
}

TEST(LoreCheats, RevealLoreNeedsExactlyTwoArgumentsAndLogsTheCountOtherwise)
{
    FLoreFixture Lore;
    struct FCase
    {
        const TCHAR* Line;
        const TCHAR* Message;
    };
    const FCase Cases[] = {
        {TEXT("RevealLore"), TEXT("RevealLore takes 2 arguments not 0")},
        {TEXT("RevealLore LoreEntry"), TEXT("RevealLore takes 2 arguments not 1")},
        {TEXT("RevealLore LoreEntry Map_Forest Extra"), TEXT("RevealLore takes 2 arguments not 3")},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        RunConsoleLine(Case.Line);
        EXPECT_TRUE(Capture.ContainsExact(Case.Message)) << Case.Line;
    }
    EXPECT_EQ(Lore.RevealCalls, 0);

    RunConsoleLine(TEXT("RevealLore LoreEntry Map_Forest"), FakeWorld());
    EXPECT_EQ(Lore.RevealCalls, 1);
    EXPECT_EQ(Lore.SeenType, FName("LoreEntry"));
    EXPECT_EQ(Lore.SeenName, FName("Map_Forest"));
    EXPECT_EQ(Lore.SeenWorld, FakeWorld());
}

TEST(LoreCheats, WithoutALoreComponentTheCheatsSayNothingWasUnlocked)
{
    FLogCapture Capture;
    RunConsoleLine(TEXT("RevealAllLore"));
    RunConsoleLine(TEXT("RevealLore LoreEntry Map_Forest"));
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 2);
    EXPECT_TRUE(Capture.Contains(TEXT("no lore component")));
}

namespace
{
struct FVisibilityFixture
{
    FVisibilityFixture()
    {
        UGameplayTagsManager::Get().AddNativeGameplayTag(FName("Test.UI.Visibility.Shortcuts"));
        UGameplayTagsManager::Get().AddNativeGameplayTag(FName("Test.UI.Visibility.Compass"));
        FRZ_UIVisibilityCommands::OnResolveVisibilityTags().BindLambda([this](UWorld* World) -> FRZ_UIVisibilityTags* {
            return World == FakeWorld() ? &Tags : nullptr;
        });
        Tags.OnVisibleTagsChanged.AddLambda([this](const FRZ_UIVisibilityTags&) { ++Changes; });
    }
    ~FVisibilityFixture() { FRZ_UIVisibilityCommands::OnResolveVisibilityTags().Unbind(); }

    FRZ_UIVisibilityTags Tags;
    int32 Changes = 0;
};
}

TEST(UIVisibilityCommands, AddAndRemoveChangeThePlayersVisibleTags)
{
    FVisibilityFixture Fixture;
    const FGameplayTag Shortcuts = FGameplayTag::RequestGameplayTag(FName("Test.UI.Visibility.Shortcuts"));
    const FGameplayTag Compass = FGameplayTag::RequestGameplayTag(FName("Test.UI.Visibility.Compass"));

    RunConsoleLine(TEXT("RZ.UI.VisibilitySubsystem.Add Test.UI.Visibility.Shortcuts"), FakeWorld());
    RunConsoleLine(TEXT("RZ.UI.VisibilitySubsystem.Add Test.UI.Visibility.Compass"), FakeWorld());
    RunConsoleLine(TEXT("RZ.UI.VisibilitySubsystem.Add Test.UI.Visibility.Compass"), FakeWorld());
    EXPECT_TRUE(Fixture.Tags.HasTagExact(Shortcuts));
    EXPECT_TRUE(Fixture.Tags.HasTagExact(Compass));
    EXPECT_EQ(Fixture.Tags.GetTags().Num(), 2);
    EXPECT_EQ(Fixture.Changes, 2);

    RunConsoleLine(TEXT("RZ.UI.VisibilitySubsystem.Remove Test.UI.Visibility.Shortcuts"), FakeWorld());
    EXPECT_FALSE(Fixture.Tags.HasTagExact(Shortcuts));
    EXPECT_TRUE(Fixture.Tags.HasTagExact(Compass));
    EXPECT_EQ(Fixture.Changes, 3);
}

TEST(UIVisibilityCommands, WithoutArgumentsOrWithAnUnknownTagNothingChanges)
{
    FVisibilityFixture Fixture;
    RunConsoleLine(TEXT("RZ.UI.VisibilitySubsystem.Add"), FakeWorld());
    RunConsoleLine(TEXT("RZ.UI.VisibilitySubsystem.Remove"), FakeWorld());
    RunConsoleLine(TEXT("RZ.UI.VisibilitySubsystem.Add Test.UI.Visibility.NotATag"), FakeWorld());
    RunConsoleLine(TEXT("RZ.UI.VisibilitySubsystem.Add \"not a tag\""), FakeWorld());
    EXPECT_TRUE(Fixture.Tags.GetTags().IsEmpty());
    EXPECT_EQ(Fixture.Changes, 0);
}

TEST(UIVisibilityCommands, AWorldWithoutPlayerUIIsReportedAndLeftAlone)
{
    FVisibilityFixture Fixture;
    FLogCapture Capture;
    RunConsoleLine(TEXT("RZ.UI.VisibilitySubsystem.Add Test.UI.Visibility.Shortcuts"), nullptr);
    EXPECT_TRUE(Fixture.Tags.GetTags().IsEmpty());
    EXPECT_TRUE(Capture.Contains(TEXT("no player UI visibility"), ELogVerbosity::Warning));
}
