#include "CoreMinimal.h"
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

}

TEST(LoreCheats, ArgumentCountsOtherThanTheCommandsTakeAreRefusedWithAnError)
{
    struct FCase
    {
        const TCHAR* Line;
        const TCHAR* Message;
    };
    const FCase Cases[] = {
        {TEXT("RevealLore"), TEXT("RevealLore takes 2 arguments not 0")},
        {TEXT("RevealLore Creature"), TEXT("RevealLore takes 2 arguments not 1")},
        {TEXT("RevealLore Creature Troll Extra"), TEXT("RevealLore takes 2 arguments not 3")},
        {TEXT("RevealAllLore Everything"), TEXT("RevealAllLore does not take any arguments")},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        EXPECT_TRUE(RunConsoleLine(Case.Line));
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTemp")), ELogVerbosity::Error, Case.Message)) << Case.Line;
        EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 1) << Case.Line;
    }
}

TEST(LoreCheats, WithoutAWorldTheCheatsDoNothingAndSayNothing)
{
    FLogCapture Capture;
    RunConsoleLine(TEXT("RevealLore Creature Troll"));
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error) + Capture.Count(ELogVerbosity::Warning), 0);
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
