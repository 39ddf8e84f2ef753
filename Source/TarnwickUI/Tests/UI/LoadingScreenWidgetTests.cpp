/*
 * Checks that a loading screen widget puts the manager's current reason into its text block and
 * shows that block only while a debug console variable is on. The reason travels from a test
 * processor, through ULoadingScreenManager when it updates, to the widget when it ticks, so a
 * changed reason needs both steps in that order. The console variable outlives each test, so the
 * fixture turns it off at both ends. A widget with no game instance finds no manager and leaves
 * its text empty.
 */
#include "Components/TextBlock.h"
#include "Engine/GameInstance.h"
#include "HAL/IConsoleManager.h"
#include "LoadingProcessInterface.h"
#include "LoadingScreenManager.h"
#include "LocalPlayerGameFixture.h"
#include "System/TarnwickDebugConsoleVariables.h"
#include "UI/RZ_LoadingScreenWidget.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Holds the loading screen up with a reason of its own.
class UTwLoadingReasonProcessor : public UObject, public ILoadingProcessInterface
{
    DECLARE_CLASS(UTwLoadingReasonProcessor, UObject)

public:
    UTwLoadingReasonProcessor() = default;
    bool ShouldShowLoadingScreen(FString& OutReason) const override
    {
        OutReason = Reason;
        return true;
    }
    FString Reason;
};
IMPLEMENT_CLASS(UTwLoadingReasonProcessor)
    .Implements<ULoadingProcessInterface, ILoadingProcessInterface>();

namespace
{
class FLoadingScreenWidgetTest : public FLocalPlayerGameFixture
{
protected:
    void SetUp() override
    {
        FLocalPlayerGameFixture::SetUp();
        Manager = Loop.GetGameInstance()->GetSubsystem<ULoadingScreenManager>();
        ASSERT_NE(Manager, nullptr);
        Processor = NewObject<UTwLoadingReasonProcessor>(Loop.GetGameInstance());
        Processor->Reason = TEXT("Loading the bog");
        Manager->RegisterLoadingProcessor(Processor);
        Manager->UpdateLoadingScreen();
        // The game instance as outer and the local player as owner tie the widget to the game; the
        // orphan in the last test has neither and finds no manager.
        Widget = NewObject<URZ_LoadingScreenWidget>(Loop.GetGameInstance());
        Widget->SetOwningLocalPlayer(Controller->GetLocalPlayer());
        Widget->LoadingReasonText = NewObject<UTextBlock>(Widget);
        SetShowReason(false);
    }
    void TearDown() override
    {
        SetShowReason(false);
        FLocalPlayerGameFixture::TearDown();
    }
    // Unreal ignores a set of lower priority than the last one, so each switch uses the same
    // priority.
    static void SetShowReason(bool bShow) { TarnwickDebugCVars::ShowLoadingScreenReason->Set(bShow ? TEXT("1") : TEXT("0"), ECVF_SetByConsole); }

    ULoadingScreenManager* Manager = nullptr;
    UTwLoadingReasonProcessor* Processor = nullptr;
    URZ_LoadingScreenWidget* Widget = nullptr;
};
} // namespace

TEST_F(FLoadingScreenWidgetTest, TheReasonShowsOnlyWhileTheVariableIsOnAndFollowsTheManager)
{
    // Made visible first, so the collapse below can only come from NativeConstruct.
    Widget->LoadingReasonText->SetVisibility(ESlateVisibility::Visible);
    Widget->NativeConstruct();
    EXPECT_EQ(Widget->LoadingScreenManager, Manager);
    EXPECT_EQ(Widget->LoadingReasonText->GetVisibility(), ESlateVisibility::Collapsed);

    Widget->NativeTick(0.1f);
    EXPECT_EQ(Widget->LoadingReasonText->GetVisibility(), ESlateVisibility::Collapsed) << "the variable is off";
    EXPECT_EQ(Widget->LoadingReasonText->GetText().ToString(), TEXT("Loading the bog")) << "the text is kept current all the same";

    SetShowReason(true);
    Processor->Reason = TEXT("Try Show Main Screen");
    Manager->UpdateLoadingScreen();
    Widget->NativeTick(0.1f);
    EXPECT_EQ(Widget->LoadingReasonText->GetVisibility(), ESlateVisibility::Visible);
    EXPECT_EQ(Widget->LoadingReasonText->GetText().ToString(), TEXT("Try Show Main Screen"));

    SetShowReason(false);
    Widget->NativeTick(0.1f);
    EXPECT_EQ(Widget->LoadingReasonText->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST_F(FLoadingScreenWidgetTest, AWidgetOfNoGameInstanceLeavesItsTextAlone)
{
    URZ_LoadingScreenWidget* Orphan = NewObject<URZ_LoadingScreenWidget>();
    Orphan->LoadingReasonText = NewObject<UTextBlock>(Orphan);
    Orphan->NativeConstruct();
    // With the variable on, the collapsed block cannot be put down to the switch; the missing
    // manager is the cause.
    SetShowReason(true);
    Orphan->NativeTick(0.1f);
    EXPECT_EQ(Orphan->LoadingScreenManager, nullptr);
    EXPECT_EQ(Orphan->LoadingReasonText->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_TRUE(Orphan->LoadingReasonText->GetText().IsEmpty());
}
