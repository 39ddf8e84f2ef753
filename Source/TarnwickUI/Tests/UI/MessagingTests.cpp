// Dialogs on the modal layer: what the messaging subsystem shows, the confirmation screen's buttons
// and answers, its tap-to-close zone, and the small UI library for scripts.

#include "CommonGameInstance.h"
#include "CommonGameTags.h"
#include "CommonInputSettings.h"
#include "CommonMessagingSubsystem.h"
#include "CommonUserSubsystem.h"
#include "Engine/DataTable.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameUIManagerSubsystem.h"
#include "GameplayTagsManager.h"
#include "Kismet/BlueprintAsyncActionBase.h"
#include "LocalPlayerGameFixture.h"
#include "Misc/OutputDeviceRedirector.h"
#include "PrimaryGameLayout.h"
#include "UI/TarnwickButtonBase.h"
#include "UI/TarnwickCommonUILibrary.h"
#include "UI/TarnwickConfirmationScreen.h"
#include "UI/TarnwickUIMessaging.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <mutex>

// A button whose content remembers the last text it was handed.
class UTwMessagingTestButton : public UTarnwickButtonBase
{
    DECLARE_CLASS(UTwMessagingTestButton, UTarnwickButtonBase)

public:
    UTwMessagingTestButton() = default;
    // Keeps the text as a plain string, so a test can compare what the button would show with a
    // literal.
    void UpdateButtonText_Implementation(const FText& InText) override { ShownText = InText.ToString(); }
    FString ShownText;
};
IMPLEMENT_CLASS(UTwMessagingTestButton);

// The cancel action the content's dialog class names (the tests' input action table).
static FDataTableRowHandle GTwMessagingTestCancelAction;

// The content's confirmation dialog: its widget tree holds the button box and the tap zone, its
// class names the cancel action, and its set-up event remembers the descriptor.
class UTwMessagingTestDialog : public UTarnwickConfirmationScreen
{
    DECLARE_CLASS(UTwMessagingTestDialog, UTarnwickConfirmationScreen)

public:
    UTwMessagingTestDialog() = default;
    // Stands in for a designed widget tree: the box, the zone and the cancel action are filled in
    // just before the base class sets the dialog up. ResultCallback is moved on to the base, so
    // nothing here may use it afterwards.
    void SetupDialog(UCommonGameDialogDescriptor* Descriptor, FCommonMessagingResultDelegate ResultCallback) override
    {
        // Runs on the first set-up only. A second SetupDialog on the same dialog keeps its box
        // with the entries still in it, which is what the test of kept buttons depends on.
        if (!ButtonsEntryBox)
        {
            ButtonsEntryBox = NewObject<UDynamicEntryBox>(this);
            ButtonsEntryBox->EntryWidgetClass = UTwMessagingTestButton::StaticClass();
            TapToCloseZone = NewObject<UCommonBorder>(this);
            // The handle is copied here once, so the fixture must have filled the global before a
            // dialog is first set up.
            CancelAction = GTwMessagingTestCancelAction;
        }
        // Has to come last: the base set-up adds its buttons to the box, and the zone and the
        // cancel action must be in place by then.
        Super::SetupDialog(Descriptor, MoveTemp(ResultCallback));
    }
    void BP_OnSetupDialog_Implementation(UCommonGameDialogDescriptor* Descriptor) override { SetUpWith = Descriptor; }
    UCommonGameDialogDescriptor* SetUpWith = nullptr;
};
IMPLEMENT_CLASS(UTwMessagingTestDialog);

// Adds no behaviour to its parent. The separate class lets a test tell from GetClass() which of
// the two configured classes was used.
class UTwMessagingTestErrorDialog : public UTwMessagingTestDialog
{
    DECLARE_CLASS(UTwMessagingTestErrorDialog, UTwMessagingTestDialog)

public:
    UTwMessagingTestErrorDialog() = default;
};
IMPLEMENT_CLASS(UTwMessagingTestErrorDialog);

// Counts how often it is activated, so a test can tell an action that was started from one that
// was passed over.
class UTwMessagingTestAsyncAction : public UBlueprintAsyncActionBase
{
    DECLARE_CLASS(UTwMessagingTestAsyncAction, UBlueprintAsyncActionBase)

public:
    UTwMessagingTestAsyncAction() = default;
    void Activate() override { ++Activations; }
    int32 Activations = 0;
};
IMPLEMENT_CLASS(UTwMessagingTestAsyncAction);

namespace
{
FGameplayTag ModalLayer()
{
    // Called afresh wherever the tag is needed. The tests register the layer with one call and
    // look it up with another, so they count on the same name giving an equal tag each time.
    return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("UI.Layer.Modal")));
}

// The defaults describe the common case: an empty text, which leaves the label to the input
// action's name, and an answer that closes the dialog. Pass false last for a button that leaves
// the dialog up.
FConfirmationDialogAction Action(ECommonMessagingResult Result, const TCHAR* Text = TEXT(""), bool bDeactivate = true)
{
    return FConfirmationDialogAction{Result, FText::FromString(Text), bDeactivate};
}

// Keeps the errors logged while it lives.
struct FErrorCapture : FOutputDevice
{
    // Listening starts here, so errors logged before the capture was made are not in Errors.
    FErrorCapture() { FOutputDeviceRedirector::Get()->AddOutputDevice(this); }
    // Must undo the registration, or the redirector would go on writing to an object that is gone.
    ~FErrorCapture() override { FOutputDeviceRedirector::Get()->RemoveOutputDevice(this); }
    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName&) override
    {
        // Lets through exactly the Error level. Warnings, plain log lines and fatal messages are
        // all dropped, so a count of Errors is not disturbed by other logging.
        if (Verbosity != ELogVerbosity::Error) return;
        // Log lines can arrive from several threads, and the lock keeps their additions to the
        // array apart.
        std::lock_guard Lock(Mutex);
        Errors.Add(Text);
    }
    std::mutex Mutex;
    TArray<FString> Errors;
};
}

// A local player whose root layout has the modal layer, messaging configured with the test dialogs
// and an input action table with the default click and back actions.
struct FTwMessagingTest : FLocalPlayerGameFixture
{
    ULocalPlayer* Player = nullptr;
    UPrimaryGameLayout* Layout = nullptr;
    UTarnwickUIMessaging* Messaging = nullptr;
    UDataTable* InputActions = nullptr;
    // Every callback made by Recorder() appends here, in the order the answers arrive. A test that
    // shows several dialogs resets it in between, or earlier answers would be counted again.
    TArray<ECommonMessagingResult> Answers;

    // The order matters. The dialog classes go onto the class defaults before the base fixture
    // brings up the player, because the player's messaging resolves them as it starts. The layout
    // and the input actions follow, since they are needed only once a dialog is shown.
    void SetUp() override
    {
        UTarnwickUIMessaging* Defaults = GetMutableDefault<UTarnwickUIMessaging>();
        Defaults->ConfirmationDialogClass = UTwMessagingTestDialog::StaticClass();
        Defaults->ErrorDialogClass = UTwMessagingTestErrorDialog::StaticClass();
        FLocalPlayerGameFixture::SetUp();
        // The defaults object is shared by the whole process, so it is emptied as soon as the
        // player exists. The messaging keeps its resolved classes in its own pointers, and later
        // tests start with nothing configured.
        Defaults->ConfirmationDialogClass.Reset();
        Defaults->ErrorDialogClass.Reset();
        Player = Controller->GetLocalPlayer();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // Player, Messaging and Layout without checking them again.
        ASSERT_NE(Player, nullptr);
        Messaging = UTarnwickUIMessaging::Get(Player);
        ASSERT_NE(Messaging, nullptr);
        Layout = NewObject<UPrimaryGameLayout>();
        // The layer has to be on the layout before a dialog is shown. A layout without it makes
        // the messaging answer Killed, as a test further down checks.
        Layout->RegisterLayer(ModalLayer());
        Manager()->SetRootLayout(Player, Layout);

        InputActions = NewObject<UDataTable>(GetTransientPackage());
        // Each row's display name equals its row name, so a button with an empty text should show
        // "Accept", "Back" or "Cancel" according to its action.
        InputActions->AddRow(FName("Accept"), FCommonInputActionDataBase{FText::FromString(TEXT("Accept"))});
        InputActions->AddRow(FName("Back"), FCommonInputActionDataBase{FText::FromString(TEXT("Back"))});
        InputActions->AddRow(FName("Cancel"), FCommonInputActionDataBase{FText::FromString(TEXT("Cancel"))});
        UCommonInputSettings::Get().DefaultClickAction = {InputActions, FName("Accept")};
        UCommonInputSettings::Get().DefaultBackAction = {InputActions, FName("Back")};
        // The third action does not come from the input settings but from the dialog itself, which
        // reads this global during its set-up.
        GTwMessagingTestCancelAction = {InputActions, FName("Cancel")};
    }
    void TearDown() override
    {
        // The settings object and the global outlive the fixture, so their handles to this test's
        // table are cleared before the base tears the game down.
        UCommonInputSettings::Get().DefaultClickAction = {};
        UCommonInputSettings::Get().DefaultBackAction = {};
        GTwMessagingTestCancelAction = {};
        FLocalPlayerGameFixture::TearDown();
    }
    UGameUIManagerSubsystem* Manager() { return Loop.GetGameInstance()->GetSubsystem<UGameUIManagerSubsystem>(); }
    FCommonMessagingResultDelegate Recorder()
    {
        // The lambda holds a bare pointer to the fixture, so the delegate must not be run after
        // the test has ended.
        return FCommonMessagingResultDelegate::CreateLambda([this](ECommonMessagingResult Result) { Answers.Add(Result); });
    }
    UCommonGameDialogDescriptor* Descriptor(TArray<FConfirmationDialogAction> Actions)
    {
        // Each call makes a new descriptor, so changing a flag for one dialog cannot leak into
        // another. The tap-to-close and reset-on-close flags stay at their class defaults unless a
        // test sets them.
        UCommonGameDialogDescriptor* Made = NewObject<UCommonGameDialogDescriptor>(GetTransientPackage());
        Made->Header = FText::FromString(TEXT("Leave the world?"));
        Made->ButtonActions = MoveTemp(Actions);
        return Made;
    }
    // Returns null when no dialog came up or when it is of another class, so callers assert on the
    // result first. The answers of the dialog go to Answers.
    UTwMessagingTestDialog* ShowConfirmation(UCommonGameDialogDescriptor* With)
    {
        Messaging->ShowConfirmation(With, Recorder());
        return Cast<UTwMessagingTestDialog>(Messaging->ActiveDialog.Get());
    }
    // Index counts the entries in the box, not the descriptor's actions; the two differ when an
    // action gets no button. An index out of range gives null.
    UTwMessagingTestButton* Button(UTarnwickConfirmationScreen* Dialog, int32 Index)
    {
        const TArray<TObjectPtr<UUserWidget>>& Entries = Dialog->ButtonsEntryBox->GetAllEntries();
        return Entries.IsValidIndex(Index) ? Cast<UTwMessagingTestButton>(Entries[Index].Get()) : nullptr;
    }
};

TEST_F(FTwMessagingTest, AConfirmationGoesOnTheModalLayerWithOneButtonPerHandledAnswer)
{
    // Killed sits in the middle on purpose: it must be skipped without disturbing its neighbours.
    // Actions 0, 2 and 3 become buttons 0, 1 and 2, which is the order the expected rows follow.
    UCommonGameDialogDescriptor* With = Descriptor({Action(ECommonMessagingResult::Confirmed, TEXT("Leave")),
                                                    Action(ECommonMessagingResult::Killed, TEXT("Never shown")),
                                                    Action(ECommonMessagingResult::Declined),
                                                    Action(ECommonMessagingResult::Cancelled, TEXT(""))});
    UTwMessagingTestDialog* Dialog = ShowConfirmation(With);
    ASSERT_NE(Dialog, nullptr);
    // Comparing the whole list also shows that nothing else was put on the layer.
    EXPECT_EQ(Layout->GetLayerWidgets(ModalLayer()), (TArray<UCommonActivatableWidget*>{Dialog}));
    EXPECT_TRUE(Dialog->IsActivated());
    EXPECT_EQ(Dialog->SetUpWith, With) << "the content fills title and body";
    EXPECT_TRUE(Answers.IsEmpty());

    ASSERT_EQ(Dialog->ButtonsEntryBox->GetNumEntries(), 3) << "an answer other than the three handled ones gets no button";
    const struct
    {
        FName Row;
        const TCHAR* Shown;
    } Expected[] = {{FName("Accept"), TEXT("Leave")}, {FName("Back"), TEXT("Back")}, {FName("Cancel"), TEXT("Cancel")}};
    // Button 0 has its own text and shows "Leave" although its row is Accept. Buttons 1 and 2 have
    // empty texts and fall back to "Back" and "Cancel".
    for (int32 Index = 0; Index < 3; ++Index)
    {
        UTwMessagingTestButton* Entry = Button(Dialog, Index);
        ASSERT_NE(Entry, nullptr) << Index;
        EXPECT_EQ(Entry->GetTriggeringInputAction().RowName, Expected[Index].Row) << Index;
        EXPECT_EQ(Entry->ShownText, Expected[Index].Shown) << "an empty text shows the input action's name; " << Index;
    }
}

TEST_F(FTwMessagingTest, ClickingAnAnswerClosesTheDialogAndTellsTheCaller)
{
    const struct
    {
        int32 ButtonIndex;
        ECommonMessagingResult Expected;
    } Cases[] = {{0, ECommonMessagingResult::Confirmed}, {1, ECommonMessagingResult::Declined}, {2, ECommonMessagingResult::Cancelled}};
    // Each pass shows a new dialog on the same layer. The previous one must have left it, which
    // the check for an empty layer confirms before the next pass begins.
    for (const auto& Case : Cases)
    {
        Answers.Reset();
        UTwMessagingTestDialog* Dialog = ShowConfirmation(Descriptor({Action(ECommonMessagingResult::Confirmed),
                                                                      Action(ECommonMessagingResult::Declined),
                                                                      Action(ECommonMessagingResult::Cancelled)}));
        ASSERT_NE(Dialog, nullptr);
        // The pointer is fetched before the click because the box is empty afterwards, and the
        // same button is clicked once more at the end of the pass.
        UTwMessagingTestButton* Clicked = Button(Dialog, Case.ButtonIndex);
        ASSERT_NE(Clicked, nullptr);
        Clicked->HandleButtonClicked();

        EXPECT_EQ(Answers, (TArray<ECommonMessagingResult>{Case.Expected})) << Case.ButtonIndex;
        EXPECT_FALSE(Dialog->IsActivated());
        EXPECT_TRUE(Layout->GetLayerWidgets(ModalLayer()).IsEmpty()) << "the closed dialog leaves the layer";
        EXPECT_EQ(Dialog->ButtonsEntryBox->GetNumEntries(), 0);
        // Both counts are needed: a button merely put back for reuse would give 0 entries but
        // still 1 pooled entry.
        EXPECT_EQ(Dialog->ButtonsEntryBox->GetNumPooledEntries(), 0) << "the buttons are let go";
        Clicked->HandleButtonClicked();
        EXPECT_EQ(Answers.Num(), 1) << "the let-go button no longer answers";
    }
}

TEST_F(FTwMessagingTest, AnAnswerThatKeepsTheWindowRunsOnlyTheCallback)
{
    // The false at the end asks for the dialog to stay up, so the answer and the closing can be
    // seen apart.
    UTwMessagingTestDialog* Dialog = ShowConfirmation(Descriptor({Action(ECommonMessagingResult::Confirmed, TEXT("Apply"), false)}));
    ASSERT_NE(Dialog, nullptr);
    UTwMessagingTestButton* Apply = Button(Dialog, 0);
    ASSERT_NE(Apply, nullptr);
    Apply->HandleButtonClicked();
    // The second click shows that the first one did not use up the binding: two clicks give two
    // Confirmed answers.
    Apply->HandleButtonClicked();
    EXPECT_EQ(Answers, (TArray<ECommonMessagingResult>{ECommonMessagingResult::Confirmed, ECommonMessagingResult::Confirmed}));
    EXPECT_TRUE(Dialog->IsActivated());
    EXPECT_EQ(Dialog->ButtonsEntryBox->GetNumEntries(), 1);
    EXPECT_EQ(Layout->GetLayerWidgets(ModalLayer()).Num(), 1);
}

TEST_F(FTwMessagingTest, ButtonsKeptOnCloseAreReusedAndRewiredByTheNextSetUp)
{
    UCommonGameDialogDescriptor* Keep = Descriptor({Action(ECommonMessagingResult::Confirmed), Action(ECommonMessagingResult::Declined)});
    // Overrides the usual clean-up for this dialog alone, so its two buttons are still in the box
    // after the closing click.
    Keep->bResetButtonsOnClose = false;
    UTwMessagingTestDialog* Dialog = ShowConfirmation(Keep);
    ASSERT_NE(Dialog, nullptr);
    // The Declined button. Its pointer is held across the next set-up to find out what its old
    // binding does then.
    UTwMessagingTestButton* Old = Button(Dialog, 1);
    ASSERT_NE(Old, nullptr);
    Old->HandleButtonClicked();
    EXPECT_EQ(Dialog->ButtonsEntryBox->GetNumEntries(), 2) << "kept on close";

    Answers.Reset();
    // Called on the closed dialog directly, without the messaging. The box from the first set-up
    // is still there and must go from two entries to one.
    Dialog->SetupDialog(Descriptor({Action(ECommonMessagingResult::Cancelled)}), Recorder());
    EXPECT_EQ(Dialog->ButtonsEntryBox->GetNumEntries(), 1);
    // The first callback and the new one both append to Answers, so an empty list shows that the
    // old button reaches neither of them.
    Old->HandleButtonClicked();
    EXPECT_TRUE(Answers.IsEmpty()) << "the old buttons' clicks are cleared";
    UTwMessagingTestButton* Fresh = Button(Dialog, 0);
    ASSERT_NE(Fresh, nullptr);
    Fresh->HandleButtonClicked();
    EXPECT_EQ(Answers, (TArray<ECommonMessagingResult>{ECommonMessagingResult::Cancelled}));
}

// The zone needs permission and a fitting event together: right click fails with permission, and
// left click fails without it.
TEST_F(FTwMessagingTest, TheTapZoneDeclinesOnATouchOrALeftClickWhenAllowed)
{
    const struct
    {
        // Name labels a failure. The touch case carries an empty key, so it can close the dialog
        // only through its touch flag, not by passing for a left click.
        const char* Name;
        bool bAllow;
        FPointerEvent Event;
        bool bCloses;
    } Cases[] = {
        {"allowed, left click", true, FPointerEvent(EKeys::LeftMouseButton, false), true},
        {"allowed, touch", true, FPointerEvent(FKey(), true), true},
        {"allowed, right click", true, FPointerEvent(EKeys::RightMouseButton, false), false},
        {"not allowed, left click", false, FPointerEvent(EKeys::LeftMouseButton, false), false},
    };
    for (const auto& Case : Cases)
    {
        Answers.Reset();
        UCommonGameDialogDescriptor* With = Descriptor({Action(ECommonMessagingResult::Confirmed)});
        With->bAllowTapToClose = Case.bAllow;
        UTwMessagingTestDialog* Dialog = ShowConfirmation(With);
        ASSERT_NE(Dialog, nullptr);
        // The event goes straight to the zone with an empty geometry, so neither layout nor hit
        // testing plays a part in the result.
        const FEventReply Reply = Dialog->TapToCloseZone->HandleMouseButtonDown(FGeometry(), Case.Event);
        // Handled and closed must agree: an event that does not close the dialog is expected to be
        // reported as unhandled.
        EXPECT_EQ(Reply.IsEventHandled(), Case.bCloses) << Case.Name;
        EXPECT_EQ(Dialog->IsActivated(), !Case.bCloses) << Case.Name;
        EXPECT_EQ(Answers, Case.bCloses ? TArray<ECommonMessagingResult>{ECommonMessagingResult::Declined} : TArray<ECommonMessagingResult>{})
            << Case.Name;
        // Closes the dialogs that the last two cases leave up, so the next pass does not start
        // with one still on the layer.
        Dialog->DeactivateWidget();
    }
}

TEST_F(FTwMessagingTest, AnErrorUsesTheErrorDialogClass)
{
    Messaging->ShowError(Descriptor({Action(ECommonMessagingResult::Confirmed, TEXT("OK"))}), Recorder());
    UCommonGameDialog* Dialog = Messaging->ActiveDialog.Get();
    ASSERT_NE(Dialog, nullptr);
    // Compares the exact class. A cast to the confirmation dialog would prove nothing, because the
    // error dialog derives from it and would pass too.
    EXPECT_EQ(Dialog->GetClass(), UTwMessagingTestErrorDialog::StaticClass());
    EXPECT_EQ(Layout->GetLayerWidgets(ModalLayer()), (TArray<UCommonActivatableWidget*>{Dialog}));
    EXPECT_TRUE(Answers.IsEmpty());
}

// Whenever no dialog can come up, the caller hears Killed at once rather than waiting for ever.
TEST_F(FTwMessagingTest, NoDialogShownTellsTheCallerKilled)
{
    // The first row has all three pieces and must show a dialog. Each other row takes away just
    // one, so a Killed answer can be put down to that piece.
    const struct
    {
        const char* Name;
        bool bLayout;
        bool bModalLayer;
        bool bDialogClass;
    } Cases[] = {
        {"every piece there (control)", true, true, true},
        {"no root layout", false, true, true},
        {"a layout without the modal layer", true, false, true},
        {"no dialog class", true, true, false},
    };
    for (const auto& Case : Cases)
    {
        Answers.Reset();
        // Without this the second case would find the dialog of the first still recorded and seem
        // to have shown one.
        Messaging->ActiveDialog = nullptr;
        // The fixture's layout already has the modal layer, so each case builds its own and
        // registers the layer only when asked to.
        UPrimaryGameLayout* Used = NewObject<UPrimaryGameLayout>();
        if (Case.bModalLayer) Used->RegisterLayer(ModalLayer());
        Manager()->SetRootLayout(Player, Case.bLayout ? Used : nullptr);
        // Changes the resolved class on the running subsystem. Changing the configured soft class
        // would come too late, since it was resolved when the player was made.
        Messaging->ConfirmationDialogClassPtr = Case.bDialogClass ? UTwMessagingTestDialog::StaticClass() : nullptr;

        Messaging->ShowConfirmation(Descriptor({Action(ECommonMessagingResult::Confirmed)}), Recorder());

        const bool bShown = Case.bLayout && Case.bModalLayer && Case.bDialogClass;
        EXPECT_EQ(Messaging->ActiveDialog != nullptr, bShown) << Case.Name;
        EXPECT_EQ(Answers, bShown ? TArray<ECommonMessagingResult>{} : TArray<ECommonMessagingResult>{ECommonMessagingResult::Killed})
            << Case.Name;
    }
    // Without a callback nothing is told and nothing fails.
    Manager()->SetRootLayout(Player, nullptr);
    // The error class is still resolved, so the missing root layout is enough to stop the dialog.
    // The delegate is unbound and the action list empty, and the call must cope with both.
    Messaging->ShowError(Descriptor({}), FCommonMessagingResultDelegate());
    EXPECT_EQ(Messaging->ActiveDialog, nullptr);
}

// The flag belongs to the process: this test reads it as the program starts (one run per process).
TEST(TarnwickCommonUILibrary, TheNoticeFlagIsSetOnceForTheRun)
{
    // Holds only while nothing else in the process has set the flag, so the order of these calls
    // matters. The second set shows that repeating it changes nothing.
    EXPECT_FALSE(UTarnwickCommonUILibrary::GetHasSeenNDAPrompt());
    UTarnwickCommonUILibrary::SetHasSeenNDAPrompt();
    EXPECT_TRUE(UTarnwickCommonUILibrary::GetHasSeenNDAPrompt());
    UTarnwickCommonUILibrary::SetHasSeenNDAPrompt();
    EXPECT_TRUE(UTarnwickCommonUILibrary::GetHasSeenNDAPrompt());
}

TEST(TarnwickCommonUILibrary, ActivatesAnActionAndLogsAMissingOne)
{
    UTwMessagingTestAsyncAction* Action = NewObject<UTwMessagingTestAsyncAction>(GetTransientPackage());
    UTwMessagingTestAsyncAction* Dying = NewObject<UTwMessagingTestAsyncAction>(GetTransientPackage());
    // The pointer stays non-null while the object counts as invalid, so a plain null check would
    // not catch this case.
    Dying->MarkAsGarbage();
    // Made after the objects, so only what the activations log is captured.
    FErrorCapture Capture;
    UTarnwickCommonUILibrary::ActivateAsyncAction(Action);
    EXPECT_EQ(Action->Activations, 1);
    EXPECT_TRUE(Capture.Errors.IsEmpty());

    UTarnwickCommonUILibrary::ActivateAsyncAction(nullptr);
    // One error for null and one for the dying action make two, both with the same message, and
    // the dying action must not have been started.
    UTarnwickCommonUILibrary::ActivateAsyncAction(Dying);
    EXPECT_EQ(Dying->Activations, 0);
    ASSERT_EQ(Capture.Errors.Num(), 2);
    for (const FString& Error : Capture.Errors) EXPECT_TRUE(Error.Contains(TEXT("Trying to activate a null async action"))) << *Error;
}

// The game's messaging is the players' messaging: a system message of the common game instance
// (a failed session creation sends one) comes up as the first local player's error dialog.
TEST(TarnwickUIMessagingSystemMessages, AnErrorOfTheGameIsTheFirstPlayersErrorDialog)
{
    // The class must be configured before the first local player is made, just as in the fixture
    // above. This test builds its own loop because it needs a different game instance class.
    UTarnwickUIMessaging* Defaults = GetMutableDefault<UTarnwickUIMessaging>();
    Defaults->ErrorDialogClass = UTwMessagingTestErrorDialog::StaticClass();
    FEngineLoop Loop;
    FEngineLoop::FInitParams Params;
    Params.GameInstanceClass = UCommonGameInstance::StaticClass();
    APlayerController* Controller = nullptr;
    // No assertion stands here, so the defaults are reset even when start-up fails. In that case
    // Controller stays null and the next check ends the test.
    if (Loop.Init(Params)) AddFirstLocalPlayer(Loop, Controller);
    Defaults->ErrorDialogClass.Reset();
    ASSERT_NE(Controller, nullptr);
    ULocalPlayer* Player = Controller->GetLocalPlayer();
    UCommonMessagingSubsystem* Messaging = Player->GetSubsystem<UCommonMessagingSubsystem>();
    ASSERT_NE(Messaging, nullptr);
    // The lookup asks for the base class and must find the game's subclass.
    EXPECT_TRUE(Messaging->IsA(UTarnwickUIMessaging::StaticClass())) << "only the game's messaging is made";
    UPrimaryGameLayout* Layout = NewObject<UPrimaryGameLayout>();
    Layout->RegisterLayer(ModalLayer());
    Loop.GetGameInstance()->GetSubsystem<UGameUIManagerSubsystem>()->SetRootLayout(Player, Layout);

    // Sent only after the layout is in place, since without a modal layer no dialog could come up.
    Loop.GetGameInstance()->GetSubsystem<UCommonUserSubsystem>()->SendSystemMessage(TAG_SystemMessage_Error, FText::FromString(TEXT("Error")),
                                                                                   FText::FromString(TEXT("The session could not be made.")));
    const TArray<UCommonActivatableWidget*> Shown = Layout->GetLayerWidgets(ModalLayer());
    ASSERT_EQ(Shown.Num(), 1);
    const UTwMessagingTestErrorDialog* Dialog = Cast<UTwMessagingTestErrorDialog>(Shown[0]);
    ASSERT_NE(Dialog, nullptr);
    ASSERT_NE(Dialog->SetUpWith, nullptr);
    EXPECT_EQ(Dialog->SetUpWith->Header.ToString(), TEXT("Error"));
    EXPECT_EQ(Dialog->SetUpWith->Body.ToString(), TEXT("The session could not be made."));
    // The message named no buttons, yet the descriptor must hold a single Confirmed action, which
    // gives the player a way to dismiss it.
    ASSERT_EQ(Dialog->SetUpWith->ButtonActions.Num(), 1);
    EXPECT_EQ(Dialog->SetUpWith->ButtonActions[0].Result, ECommonMessagingResult::Confirmed);
    // The messaging also keeps its own record of what it showed, checked here apart from the
    // widget on the layer.
    ASSERT_EQ(Messaging->GetShownMessages().Num(), 1);
    EXPECT_EQ(Messaging->GetShownMessages()[0].Kind, ECommonMessageKind::Error);
    Loop.Exit();
}
