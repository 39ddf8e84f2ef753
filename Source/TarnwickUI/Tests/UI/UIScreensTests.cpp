/*
 * Checks four parts of the user interface from C++: which configured dialog classes messaging
 * accepts, how a confirmation screen closes with an answer, how the settings screen makes its
 * registry, and how UI components pass lifecycle calls on to script events. Small recording
 * subclasses store the events they receive, and the tests compare those records with the expected
 * order. The messaging test starts an engine loop for each case, because the classes are resolved
 * when a player starts. The confirmation tests need no engine loop: a helper builds the screen
 * with one button and activates it directly.
 */
#include "CommonActivatableWidget.h"
#include "CommonButtonBase.h"
#include "CommonGameDialog.h"
#include "Components/DynamicEntryBox.h"
#include "Components/Widget.h"
#include "Engine/GameInstance.h"
#include "LocalPlayerGameFixture.h"
#include "TimerManager.h"
#include "UI/RZ_GameSettingRegistry.h"
#include "UI/RZ_GameSettingScreen.h"
#include "UI/RZ_UIComponentBase.h"
#include "UI/TarnwickButtonBase.h"
#include "UI/TarnwickConfirmationScreen.h"
#include "UI/TarnwickUIMessaging.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A dialog that adds nothing to its base. It gives the messaging test a valid class already in
// memory, so that case needs no asset.
class UTwUIScreensTestDialog : public UCommonGameDialog
{
    DECLARE_CLASS(UTwUIScreensTestDialog, UCommonGameDialog)

public:
    UTwUIScreensTestDialog() = default;
};
IMPLEMENT_CLASS(UTwUIScreensTestDialog);

// Records the pre-construct script event of the UI components.
class UTwUIScreensTestComponent : public URZ_UIComponentBase
{
    DECLARE_CLASS(UTwUIScreensTestComponent, URZ_UIComponentBase)

public:
    UTwUIScreensTestComponent() = default;
    // The three hooks share one list, so a test sees their order as well as whether each was
    // raised. Pre-construct is kept apart in Flags because its argument is what matters there.
    void BP_OnInitialized_Implementation() override { Events.push_back("initialized"); }
    void BP_OnPreConstruct_Implementation(bool bIsDesignTime) override { Flags.push_back(bIsDesignTime); }
    void BP_OnConstruct_Implementation() override { Events.push_back("construct"); }
    void BP_OnDestruct_Implementation() override { Events.push_back("destruct"); }
    std::vector<bool> Flags;
    std::vector<std::string> Events;
};
IMPLEMENT_CLASS(UTwUIScreensTestComponent);

// The same recorder for the visibility component, which lets one test drive both kinds side by
// side.
class UTwUIScreensTestVisibilityComponent : public URZ_WidgetVisibilityComponent
{
    DECLARE_CLASS(UTwUIScreensTestVisibilityComponent, URZ_WidgetVisibilityComponent)

public:
    UTwUIScreensTestVisibilityComponent() = default;
    void BP_OnPreConstruct_Implementation(bool bIsDesignTime) override { Flags.push_back(bIsDesignTime); }
    std::vector<bool> Flags;
};
IMPLEMENT_CLASS(UTwUIScreensTestVisibilityComponent);

// ---- Messaging: the dialog classes a local player's messaging resolves when it starts.

struct FTwUIMessagingCase
{
    const char* Name;
    // Filled from a class, from null or from a path, and applied to both the confirmation and the
    // error setting. Expected is null wherever the configured value must be refused.
    TSoftClassPtr<UCommonGameDialog> Configured;
    UClass* Expected;
};

TEST(TarnwickUIMessaging, KeepsOnlyDialogClassesThatResolveToGameDialogs)
{
    const FTwUIMessagingCase Cases[] = {
        {"a dialog class in memory", UTwUIScreensTestDialog::StaticClass(), UTwUIScreensTestDialog::StaticClass()},
        {"nothing configured", nullptr, nullptr},
        {"a screen that is no dialog", UCommonActivatableWidget::StaticClass(), nullptr},
        {"a path that loads nothing", FSoftObjectPath(TEXT("/Game/UI/NoSuchDialog.NoSuchDialog_C")), nullptr},
    };
    for (const FTwUIMessagingCase& Case : Cases)
    {
        // The defaults are set before the loop and the player exist. A value set after the player
        // was made would not be resolved for it.
        UTarnwickUIMessaging* Defaults = GetMutableDefault<UTarnwickUIMessaging>();
        Defaults->ConfirmationDialogClass = Case.Configured;
        Defaults->ErrorDialogClass = Case.Configured;
        // Each case gets its own loop and player, so the messaging subsystem resolves the classes
        // afresh instead of keeping those of the case before.
        FEngineLoop Loop;
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        FString Error;
        ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(Player, nullptr) << *Error;
        UTarnwickUIMessaging* Messaging = UTarnwickUIMessaging::Get(Player);
        ASSERT_NE(Messaging, nullptr) << Case.Name;
        EXPECT_EQ(Messaging->ConfirmationDialogClassPtr.Get(), Case.Expected) << Case.Name;
        EXPECT_EQ(Messaging->ErrorDialogClassPtr.Get(), Case.Expected) << Case.Name;
        Loop.Exit();
        // Leaves the shared defaults empty for whatever test runs next in the process.
        Defaults->ConfirmationDialogClass.Reset();
        Defaults->ErrorDialogClass.Reset();
    }
    // A null player must give null rather than fail.
    EXPECT_EQ(UTarnwickUIMessaging::Get(nullptr), nullptr);
}

// ---- Confirmation screen: closing with an answer.

struct FTwConfirmationScreen
{
    UTarnwickConfirmationScreen* Screen = nullptr;
    UCommonButtonBase* Button = nullptr;
    // Counted by the helper's own handler on the button, while Answers is filled through the
    // screen's callback. Together they tell a click that arrived from an answer that was given.
    int32 Clicks = 0;
    TArray<ECommonMessagingResult> Answers;

    // Both lambdas capture this, so the helper must stay where it was built; a copy or a move
    // would leave them writing to the old object.
    explicit FTwConfirmationScreen(bool bWithCallback)
    {
        Screen = NewObject<UTarnwickConfirmationScreen>(GetTransientPackage());
        Screen->ButtonsEntryBox = NewObject<UDynamicEntryBox>(Screen);
        Screen->ButtonsEntryBox->EntryWidgetClass = UTarnwickButtonBase::StaticClass();
        UCommonGameDialogDescriptor* Descriptor = NewObject<UCommonGameDialogDescriptor>(Screen);
        // The false means that clicking this button answers without closing, so only a
        // CloseWithResult call with true takes the screen down.
        Descriptor->ButtonActions.Add(FConfirmationDialogAction{ECommonMessagingResult::Confirmed, FText(), false});
        FCommonMessagingResultDelegate Callback;
        if (bWithCallback) Callback.BindLambda([this](ECommonMessagingResult Result) { Answers.Add(Result); });
        Screen->SetupDialog(Descriptor, Callback);
        // Stays null unless set-up made exactly one entry of the right class; tests that use the
        // button assert on it first.
        Button = Screen->ButtonsEntryBox->GetNumEntries() == 1 ? Cast<UCommonButtonBase>(Screen->ButtonsEntryBox->GetAllEntries()[0].Get()) : nullptr;
        // Added after SetupDialog because the button does not exist before it.
        if (Button) Button->OnClicked().AddLambda([this] { ++Clicks; });
        Screen->ActivateWidget();
    }
};

TEST(TarnwickConfirmationScreen, ClosingLetsTheButtonsGoAndAnswersTheCaller)
{
    FTwConfirmationScreen Dialog(true);
    ASSERT_NE(Dialog.Button, nullptr);
    Dialog.Screen->CloseWithResult(ECommonMessagingResult::Declined, true);

    EXPECT_FALSE(Dialog.Screen->IsActivated());
    EXPECT_EQ(Dialog.Screen->ButtonsEntryBox->GetNumEntries(), 0);
    EXPECT_EQ(Dialog.Screen->ButtonsEntryBox->GetNumPooledEntries(), 0) << "the buttons are let go, not kept";
    // The pointer was taken before closing. The click must reach neither the helper's handler, so
    // Clicks stays 0, nor the screen, so Answers keeps its single Declined.
    Dialog.Button->HandleButtonClicked();
    EXPECT_EQ(Dialog.Clicks, 0) << "the click binding is cleared";
    EXPECT_EQ(Dialog.Answers, (TArray<ECommonMessagingResult>{ECommonMessagingResult::Declined}));
}

TEST(TarnwickConfirmationScreen, AnAnswerThatKeepsTheDialogUpOnlyRunsTheCallback)
{
    FTwConfirmationScreen Dialog(true);
    ASSERT_NE(Dialog.Button, nullptr);
    Dialog.Screen->CloseWithResult(ECommonMessagingResult::Confirmed, false);

    EXPECT_TRUE(Dialog.Screen->IsActivated());
    EXPECT_EQ(Dialog.Screen->ButtonsEntryBox->GetNumEntries(), 1);
    EXPECT_EQ(Dialog.Answers, (TArray<ECommonMessagingResult>{ECommonMessagingResult::Confirmed}));
    // The direct call gave the first Confirmed. The click adds a second through the button's own
    // action, and the screen stays up both times.
    Dialog.Button->HandleButtonClicked();
    EXPECT_EQ(Dialog.Clicks, 1) << "the button stays wired";
    EXPECT_EQ(Dialog.Answers, (TArray<ECommonMessagingResult>{ECommonMessagingResult::Confirmed, ECommonMessagingResult::Confirmed}));
}

TEST(TarnwickConfirmationScreen, ClosesWithoutACallbackOrAButtonBox)
{
    FTwConfirmationScreen Dialog(false);
    // Removed after activation, so closing finds neither a box to empty nor a callback to run and
    // must still deactivate.
    Dialog.Screen->ButtonsEntryBox = nullptr;
    Dialog.Screen->CloseWithResult(ECommonMessagingResult::Cancelled, true);
    EXPECT_FALSE(Dialog.Screen->IsActivated());
    EXPECT_TRUE(Dialog.Answers.IsEmpty());
}

// ---- Settings screen: its registry.

using FTwGameSettingScreenTest = FLocalPlayerGameFixture;

TEST_F(FTwGameSettingScreenTest, TheScreenMakesItsRegistryOnceForItsPlayerWhenItHasOne)
{
    ULocalPlayer* Player = Controller->GetLocalPlayer();
    ASSERT_NE(Player, nullptr);
    URZ_GameSettingScreen* Screen = NewObject<URZ_GameSettingScreen>(GetTransientPackage());
    // The owner is set before the registry is asked for, because the registry is initialized for
    // the player the screen has at that moment.
    Screen->SetOwningLocalPlayer(Player);
    auto* Owned = Cast<URZ_GameSettingRegistry>(Screen->GetOrCreateRegistry());
    ASSERT_NE(Owned, nullptr);
    EXPECT_EQ(Screen->GetOrCreateRegistry(), Owned) << "made once and kept";
    EXPECT_EQ(Owned->GetOuter(), GetTransientPackage());
    EXPECT_TRUE(Owned->IsInitialized());
    EXPECT_EQ(Owned->GetOwningLocalPlayer(), Player);

    // Without an owning player a registry is still made, but it stays uninitialized and has no
    // player. It must also differ from the first, so registries are kept per screen.
    URZ_GameSettingScreen* Unowned = NewObject<URZ_GameSettingScreen>(GetTransientPackage());
    auto* Orphan = Cast<URZ_GameSettingRegistry>(Unowned->GetOrCreateRegistry());
    ASSERT_NE(Orphan, nullptr);
    EXPECT_NE(Orphan, Owned);
    EXPECT_FALSE(Orphan->IsInitialized());
    EXPECT_EQ(Orphan->GetOwningLocalPlayer(), nullptr);
}

// ---- UI components: the pre-construct script event.

TEST(RZ_UIComponentBase, PreConstructRaisesTheScriptEventWithTheFlag)
{
    UWidget* Owner = NewObject<UWidget>(GetTransientPackage());
    UTwUIScreensTestComponent* Base = NewObject<UTwUIScreensTestComponent>(Owner);
    UTwUIScreensTestVisibilityComponent* Visibility = NewObject<UTwUIScreensTestVisibilityComponent>(Owner);
    // Both values are sent, true first, so an implementation that passes on a constant would fail.
    for (const bool bDesignTime : {true, false})
    {
        Base->PreConstruct(bDesignTime);
        Visibility->PreConstruct(bDesignTime);
    }
    EXPECT_EQ(Base->Flags, (std::vector<bool>{true, false}));
    EXPECT_EQ(Visibility->Flags, (std::vector<bool>{true, false}));
    EXPECT_EQ(Base->GetOwner(), Owner);
    // The visibility is at its default here, and two pre-construct calls must not have changed it.
    EXPECT_EQ(Visibility->Visibility, ESlateVisibility::SelfHitTestInvisible);
}

TEST(RZ_UIComponentBase, EachLifecycleHookRaisesItsScriptEvent)
{
    UWidget* Owner = NewObject<UWidget>(GetTransientPackage());
    UTwUIScreensTestComponent* Component = NewObject<UTwUIScreensTestComponent>(Owner);
    Component->Initialize();
    Component->Construct();
    Component->Destruct();
    EXPECT_EQ(Component->Events, (std::vector<std::string>{"initialized", "construct", "destruct"}));
    EXPECT_EQ(Component->GetOwningWidget(), Owner);
}

TEST(RZ_WidgetVisibilityComponent, ShownForTheThreeVisibleKindsOnly)
{
    URZ_WidgetVisibilityComponent* Component = NewObject<URZ_WidgetVisibilityComponent>(NewObject<UWidget>(GetTransientPackage()));
    EXPECT_TRUE(Component->IsVisible()) << "self-hit-test-invisible by default";
    // Hidden and Collapsed both count as not shown. The two hit-test kinds count as shown, because
    // they affect input and not drawing.
    const std::pair<ESlateVisibility, bool> Cases[] = {{ESlateVisibility::Visible, true},
                                                       {ESlateVisibility::HitTestInvisible, true},
                                                       {ESlateVisibility::SelfHitTestInvisible, true},
                                                       {ESlateVisibility::Collapsed, false},
                                                       {ESlateVisibility::Hidden, false}};
    for (const auto& [Visibility, bShown] : Cases)
    {
        Component->SetVisibility(Visibility);
        EXPECT_EQ(Component->GetVisibility(), Visibility);
        EXPECT_EQ(Component->IsVisible(), bShown) << static_cast<int>(Visibility);
    }
}

