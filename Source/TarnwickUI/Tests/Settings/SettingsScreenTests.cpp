// The settings screen: its Apply and Cancel-changes actions while there are changes, Back on a nested
// page and on the top page, and the ten-second confirmation of a new resolution or window mode on a
// fake clock (Keep, Cancel, the time running out, also with another dialog pushed over the prompt),
// with nothing unconfirmed written to the settings file (not even by a headphone switch applied with it).

#include "CommonGameDialog.h"
#include "Containers/Ticker.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameSettingCollection.h"
#include "GameSettingValueDiscreteDynamic.h"
#include "GameSettingValueScalar.h"
#include "GameUIManagerSubsystem.h"
#include "GameplayTagsManager.h"
#include "HAL/IConsoleManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "PrimaryGameLayout.h"
#include "Settings/TarnwickSettingsLocal.h"
#include "Settings/TarnwickSettingsShared.h"
#include "TempSavedFolder.h"
#include "UI/RZ_GameSettingRegistry.h"
#include "UI/RZ_GameSettingScreen.h"
#include "UI/TarnwickUIMessaging.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include "SettingsTestLocalPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

// A dialog that keeps what it was set up with and answers when told.
class UTwScreenTestDialog : public UCommonGameDialog
{
    DECLARE_CLASS(UTwScreenTestDialog, UCommonGameDialog)

public:
    UTwScreenTestDialog() = default;
    // Shows nothing and keeps both arguments, so a test can inspect the buttons and decide later
    // when, and with which result, the callback runs.
    void SetupDialog(UCommonGameDialogDescriptor* InDescriptor, FCommonMessagingResultDelegate InCallback) override
    {
        Descriptor = InDescriptor;
        Callback = MoveTemp(InCallback);
    }
    // Closes the dialog before reporting, so the callback already finds it inactive. A dialog
    // shown without a callback simply closes.
    void Answer(ECommonMessagingResult Result)
    {
        DeactivateWidget();
        Callback.ExecuteIfBound(Result);
    }
    UCommonGameDialogDescriptor* Descriptor = nullptr;
    FCommonMessagingResultDelegate Callback;
};
// Pairs with DECLARE_CLASS to give the type its class object, which StaticClass and Cast rely on
// in the tests.
IMPLEMENT_CLASS(UTwScreenTestDialog);

namespace TwSettingsScreenTests
{
std::string SavedPrefix()
{
    return "tw-settings-screen-" + std::to_string(getpid());
}

// The two sizes differ in width as well as in height, so checks that look at ResX alone can still
// tell them apart.
const FIntPoint OldResolution(1280, 720);
const FIntPoint NewResolution(1920, 1080);

// A running game in a saved-data folder of its own with one player of the game's kind, a root layout
// with the modal layer, the test dialog as the confirmation dialog, and the settings screen active.
class FSettingsScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GConfig->Flush(true, GGameUserSettingsIni);
        UTarnwickUIMessaging* MessagingDefaults = GetMutableDefault<UTarnwickUIMessaging>();
        // Has to be set before the player exists, because the player's messaging object takes the
        // dialog class while the player is being created. The default is reset right after that,
        // ahead of the assertion, so a failure here does not leave the test class behind for other
        // tests.
        MessagingDefaults->ConfirmationDialogClass = UTwScreenTestDialog::StaticClass();
        Loop = std::make_unique<FEngineLoop>();
        ASSERT_TRUE(Loop->Init(FEngineLoop::FInitParams()));
        FString Error;
        // The game's own player class is passed in, unlike in tests that make do with a plain
        // local player, because the screen's registry also works with the player's shared
        // settings.
        Player = ULocalPlayer::CreateLocalPlayer(Loop->GetGameInstance(), 0, Error, true, USettingsTestLocalPlayer::StaticClass());
        MessagingDefaults->ConfirmationDialogClass.Reset();
        ASSERT_NE(Player, nullptr) << *Error;
        Messaging = UTarnwickUIMessaging::Get(Player);
        ASSERT_NE(Messaging, nullptr);
        Layout = NewObject<UPrimaryGameLayout>();
        // Confirmation dialogs are pushed onto this layer, so it is registered before the layout
        // becomes the player's root.
        Layout->RegisterLayer(ModalLayer());
        Loop->GetGameInstance()->GetSubsystem<UGameUIManagerSubsystem>()->SetRootLayout(Player, Layout);

        Local = UTarnwickSettingsLocal::Get();
        ASSERT_NE(Local, nullptr);
        Local->SetScreenResolution(OldResolution);
        Local->SetFullscreenMode(EWindowMode::Windowed);
        // Puts the old size in force and into the file before the screen is activated, so the
        // screen's first baseline is 1280 x 720 in a window. The false skips the check for
        // resolution overrides on the command line.
        Local->ApplySettings(false);

        Screen = NewObject<URZ_GameSettingScreen>(Player);
        Screen->SetOwningLocalPlayer(Player);
        Screen->ActivateWidget();
        // Taken from the screen and not created separately, so that the tests change the very
        // settings the screen is watching.
        Registry = Cast<URZ_GameSettingRegistry>(Screen->GetOrCreateRegistry());
        ASSERT_NE(Registry, nullptr);
    }
    void TearDown() override
    {
        // A test that stopped early may leave a prompt counting down on the process-wide ticker.
        // It is ended here while the engine and the screen still exist.
        Screen->ResetDisplaySettingsPrompt();
        Loop->Exit();
        Loop.reset();
        GConfig->Flush(true, GGameUserSettingsIni);
    }
    static FGameplayTag ModalLayer() { return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("UI.Layer.Modal"))); }
    // Reads the file from disk and not through the config cache, so it shows what has really been
    // written. If the file does not exist the text is empty and each search in it fails.
    static FString SavedFile()
    {
        FString Text;
        FFileHelper::LoadFileToString(Text, *(FPaths::ProjectSavedDir() + TEXT("Config/GameUserSettings.ini")));
        return Text;
    }
    static bool SavedResolutionIs(FIntPoint Resolution)
    {
        // Line by line: "LastUserConfirmedResolutionSizeX=" must not count.
        const FString Text = TEXT("\n") + SavedFile();
        // The newline put in front of the text lets a key on the very first line match. The
        // newline after the number stops 1280 from matching 12800.
        return Text.Contains(FString::Printf(TEXT("\nResolutionSizeX=%d\n"), Resolution.X)) &&
               Text.Contains(FString::Printf(TEXT("\nResolutionSizeY=%d\n"), Resolution.Y));
    }
    UGameSettingValueScalarDynamic* Volume() const { return Cast<UGameSettingValueScalarDynamic>(Registry->FindSettingByDevName(FName(TEXT("MusicVolume")))); }
    TArray<UCommonActivatableWidget*> Dialogs() const { return Layout->GetLayerWidgets(ModalLayer()); }
    // The fake clock: the core ticker runs only when told.
    static void Advance(float Seconds, int32 Frames)
    {
        // Splits the time evenly over the frames: 9.9 seconds in 99 frames makes 99 ticks of 0.1
        // seconds.
        for (int32 Frame = 0; Frame < Frames; ++Frame) FTSTicker::GetCoreTicker().Tick(Seconds / Frames);
    }
    // Changes the resolution and a volume, then applies: the prompt opens.
    UTwScreenTestDialog* ApplyNewResolution()
    {
        // The size is written straight to the local settings, not through the registry; the screen
        // finds it by comparing with its baseline. The volume goes through the registry and shows
        // later whether the other changes share the fate of the resolution.
        Local->SetScreenResolution(NewResolution);
        Volume()->SetValue(0.4);
        Screen->HandleApplyAction();
        EXPECT_TRUE(Screen->IsDisplaySettingsPromptActive());
        // Null if no dialog opened or if it is not the test dialog, so callers assert on the
        // result before using it.
        return Cast<UTwScreenTestDialog>(Messaging->ActiveDialog.Get());
    }

    const SettingsTest::FKeysAsTexts KeysAsTexts;
    FTempSavedFolder Saved{SavedPrefix().c_str()};
    std::unique_ptr<FEngineLoop> Loop;
    ULocalPlayer* Player = nullptr;
    UTarnwickUIMessaging* Messaging = nullptr;
    UPrimaryGameLayout* Layout = nullptr;
    UTarnwickSettingsLocal* Local = nullptr;
    URZ_GameSettingScreen* Screen = nullptr;
    URZ_GameSettingRegistry* Registry = nullptr;
};

TEST_F(FSettingsScreenTest, TheActionsAppearWithTheFirstChangeAndAVolumeAloneIsSavedWithoutADialog)
{
    EXPECT_TRUE(Screen->GetActiveActionBindings().IsEmpty());
    ASSERT_NE(Volume(), nullptr);
    Volume()->SetValue(0.3);
    // Apply and Cancel-changes are added together by the first change.
    ASSERT_EQ(Screen->GetActiveActionBindings().Num(), 2);
    Volume()->SetValue(0.35);
    EXPECT_EQ(Screen->GetActiveActionBindings().Num(), 2) << "each added only once";
    EXPECT_EQ(Screen->GetActiveActionBindings()[0].FindBinding(), Screen->ApplyBinding.FindBinding());

    // Goes through the binding instead of calling the handler, so it also proves that the action
    // is on offer. The same call returns false further down, once the action has been removed.
    ASSERT_TRUE(Screen->HandleBoundAction(Screen->ApplyBinding));
    EXPECT_FALSE(Screen->IsDisplaySettingsPromptActive());
    EXPECT_TRUE(Dialogs().IsEmpty());
    EXPECT_TRUE(Screen->GetActiveActionBindings().IsEmpty());
    EXPECT_FALSE(Screen->HaveSettingsBeenChanged());
    // The file holds the second value, 0.35, and not the 0.3 that first made the actions appear.
    EXPECT_TRUE(SavedFile().Contains(TEXT("MusicVolume=0.35")));
    EXPECT_FALSE(Screen->HandleBoundAction(Screen->ApplyBinding)) << "not offered while nothing changed";

    // Cancel changes puts the value back and takes the actions away.
    Volume()->SetValue(0.8);
    ASSERT_TRUE(Screen->HandleBoundAction(Screen->CancelBinding));
    // The value goes back to 0.35, the last one applied, and not to the one the screen opened
    // with: an apply also moves the point that a cancel returns to.
    EXPECT_FLOAT_EQ(Local->GetMusicVolume(), 0.35f);
    EXPECT_TRUE(Screen->GetActiveActionBindings().IsEmpty());
}

TEST_F(FSettingsScreenTest, TheNewResolutionIsInForceButUnsavedUntilKeptAndEveryOtherEndRevertsIt)
{
    enum class EEnd
    {
        Keep,
        Cancel,
        TimeOut,
        TimeOutUnderAnotherDialog,
    };
    struct FCase
    {
        const char* Name;
        EEnd End;
        FIntPoint Expected;
    };
    const FCase Cases[] = {
        {"Keep", EEnd::Keep, NewResolution},
        {"Cancel", EEnd::Cancel, OldResolution},
        {"ten seconds without an answer", EEnd::TimeOut, OldResolution},
        {"the time runs out with another dialog pushed over the prompt", EEnd::TimeOutUnderAnotherDialog, OldResolution},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Brings each row back to the same start. After Keep the size is 1920 x 1080 and the
        // volume 0.4, which would otherwise carry into the next row. The values are applied first,
        // then CaptureDisplaySettings takes the old size as the baseline, and ApplyChanges makes
        // volume 1.0 the value to return to.
        Local->SetScreenResolution(OldResolution);
        Local->SetMusicVolume(1.0f);
        Local->ApplySettings(false);
        Screen->CaptureDisplaySettings();
        Screen->ApplyChanges();

        UTwScreenTestDialog* Prompt = ApplyNewResolution();
        ASSERT_NE(Prompt, nullptr);
        ASSERT_NE(Prompt->Descriptor, nullptr);
        // The order of the buttons matters to the next checks: Keep comes first and reports
        // Confirmed, the other reports Cancelled.
        ASSERT_EQ(Prompt->Descriptor->ButtonActions.Num(), 2);
        EXPECT_EQ(Prompt->Descriptor->ButtonActions[0].Result, ECommonMessagingResult::Confirmed);
        EXPECT_EQ(Prompt->Descriptor->ButtonActions[0].OptionalDisplayText.ToString(), TEXT("MENU_Settings_DisplaySettingsPrompt_Btn_Keep"));
        EXPECT_EQ(Prompt->Descriptor->ButtonActions[1].Result, ECommonMessagingResult::Cancelled);
        EXPECT_EQ(Prompt->Descriptor->Header.ToString(), TEXT("MENU_Settings_DisplaySettingsPrompt_Title"));
        EXPECT_EQ(GSystemResolution.ResX, NewResolution.X) << "in force at once";
        EXPECT_TRUE(SavedResolutionIs(OldResolution)) << "not saved before it is kept";
        // The full ten seconds remain, because the fake clock has not ticked since the prompt
        // opened.
        EXPECT_FLOAT_EQ(Screen->GetRemainingConfirmationTime(), 10.0f);

        // A second Apply while the prompt is open is ignored.
        Screen->HandleApplyAction();
        EXPECT_EQ(Messaging->ActiveDialog.Get(), Prompt);

        UTwScreenTestDialog* Other = nullptr;
        switch (Case.End)
        {
        case EEnd::Keep: Prompt->Answer(ECommonMessagingResult::Confirmed); break;
        case EEnd::Cancel: Prompt->Answer(ECommonMessagingResult::Cancelled); break;
        case EEnd::TimeOut:
            // 99 ticks of 0.1 seconds stop just short of ten seconds, and two more bring the total
            // to 10.1. The margin on both sides keeps rounding in the summed floats from deciding
            // the result.
            Advance(9.9f, 99);
            EXPECT_TRUE(Screen->IsDisplaySettingsPromptActive()) << "still counting down";
            Advance(0.2f, 2);
            break;
        case EEnd::TimeOutUnderAnotherDialog:
            // The new dialog takes over ActiveDialog. The timeout therefore has to close the
            // prompt it opened itself, not whichever dialog is active at that moment.
            Messaging->ShowConfirmation(NewObject<UCommonGameDialogDescriptor>(GetTransientPackage()));
            Other = Cast<UTwScreenTestDialog>(Messaging->ActiveDialog.Get());
            ASSERT_NE(Other, nullptr);
            ASSERT_NE(Other, Prompt);
            // 105 ticks of 0.1 seconds, half a second past the limit.
            Advance(10.5f, 105);
            break;
        }

        EXPECT_FALSE(Screen->IsDisplaySettingsPromptActive());
        EXPECT_FALSE(Prompt->IsActivated()) << "the prompt itself is closed";
        // The settings object, the engine, the screen's baseline and the file have to agree after
        // each ending. A baseline left behind would make the next apply ask again or revert to the
        // wrong size.
        EXPECT_EQ(Local->GetScreenResolution(), Case.Expected);
        EXPECT_EQ(GSystemResolution.ResX, Case.Expected.X);
        EXPECT_EQ(Screen->GetBaselineResolution(), Case.Expected);
        EXPECT_TRUE(SavedResolutionIs(Case.Expected));
        EXPECT_FLOAT_EQ(Local->GetMusicVolume(), Case.End == EEnd::Keep ? 0.4f : 1.0f) << "the other changes are kept or cancelled with it";
        EXPECT_TRUE(Screen->GetActiveActionBindings().IsEmpty());
        if (Case.End == EEnd::TimeOutUnderAnotherDialog)
        {
            EXPECT_TRUE(Other->IsActivated()) << "the dialog over the prompt stays open";
            EXPECT_EQ(Messaging->ActiveDialog.Get(), Other);
            // Closes the extra dialog, so that it does not stay open on the modal layer.
            Other->Answer(ECommonMessagingResult::Declined);
        }
    }
}

TEST_F(FSettingsScreenTest, AKeptResolutionIsTheNewBaselineAndAWindowModeAloneAsksToo)
{
    UTwScreenTestDialog* Prompt = ApplyNewResolution();
    ASSERT_NE(Prompt, nullptr);
    Prompt->Answer(ECommonMessagingResult::Confirmed);
    // Cleared by hand, so that a non-null pointer after the next apply could only mean that a new
    // dialog was opened.
    Messaging->ActiveDialog = nullptr;

    Screen->HandleApplyAction();
    EXPECT_FALSE(Screen->IsDisplaySettingsPromptActive()) << "nothing display-related changed since Keep";
    EXPECT_EQ(Messaging->ActiveDialog.Get(), nullptr);

    // The size stays at the baseline, so the window mode by itself has to be enough to open the
    // prompt.
    Local->SetFullscreenMode(EWindowMode::WindowedFullscreen);
    Screen->HandleApplyAction();
    ASSERT_TRUE(Screen->IsDisplaySettingsPromptActive());
    auto* ModePrompt = Cast<UTwScreenTestDialog>(Messaging->ActiveDialog.Get());
    ASSERT_NE(ModePrompt, nullptr);
    // Declined is not one of the prompt's two button results, yet it counts as a refusal just as
    // Cancelled does.
    ModePrompt->Answer(ECommonMessagingResult::Declined);
    EXPECT_EQ(Local->GetFullscreenMode(), EWindowMode::Windowed);
    // The revert goes to the size kept a moment ago, not to the 1280 x 720 the screen started
    // with.
    EXPECT_EQ(Local->GetScreenResolution(), NewResolution);
}

TEST_F(FSettingsScreenTest, BackLeavesANestedPageFirstThenDiscardsTheChangesAndCloses)
{
    Volume()->SetValue(0.2);
    Screen->NavigateToSetting(Registry->AudioSettings);
    // False means that the screen itself did not close. The pending volume of 0.2 survives leaving
    // the page.
    EXPECT_FALSE(Screen->NativeOnHandleBackAction()) << "only the page closes";
    EXPECT_EQ(Screen->GetCurrentPage(), nullptr);
    EXPECT_TRUE(Screen->IsActivated());
    EXPECT_FLOAT_EQ(Local->GetMusicVolume(), 0.2f);

    // With no nested page left, Back now closes the screen and discards the change.
    EXPECT_TRUE(Screen->NativeOnHandleBackAction());
    EXPECT_FALSE(Screen->IsActivated());
    // The test never sets a starting volume, so it checks just that 0.2 is gone.
    EXPECT_NE(Local->GetMusicVolume(), 0.2f);
    EXPECT_FALSE(Screen->HaveSettingsBeenChanged());
}

TEST_F(FSettingsScreenTest, DeactivatingStopsTheCountDownAndRevertsTheDisplayAndAGoneScreenRevertsNothing)
{
    ASSERT_NE(ApplyNewResolution(), nullptr);
    // Counted while the prompt is open, so the number includes its count-down. One less afterwards
    // means that this ticker, and no other, was removed.
    const int32 Tickers = FTSTicker::GetCoreTicker().Num();
    Screen->DeactivateWidget();
    EXPECT_FALSE(Screen->IsDisplaySettingsPromptActive());
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), Tickers - 1);
    // Closing the screen is no Keep: the unkept resolution goes back and is never written.
    EXPECT_EQ(Local->GetScreenResolution(), OldResolution);
    EXPECT_EQ(GSystemResolution.ResX, OldResolution.X);
    // An explicit save after closing would write whatever the settings object holds, so it shows
    // that the unkept size is gone from there too.
    Local->SaveSettings();
    EXPECT_TRUE(SavedResolutionIs(OldResolution));

    // A second screen's prompt whose screen is gone: the ticker lets go without reverting.
    URZ_GameSettingScreen* Other = NewObject<URZ_GameSettingScreen>(Player);
    Other->SetOwningLocalPlayer(Player);
    Other->ActivateWidget();
    Local->SetScreenResolution(NewResolution);
    Other->HandleApplyAction();
    ASSERT_TRUE(Other->IsDisplaySettingsPromptActive());
    // Marks the screen as gone without waiting for a garbage collection; from then on weak
    // pointers to it no longer resolve.
    Other->MarkAsGarbage();
    // Eleven ticks of one second pass the ten-second limit, so a count-down still running would
    // have ended by now.
    Advance(11.0f, 11);
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), Tickers - 1);
    // The new size is still in the settings object, since there is no screen left to put the old
    // one back.
    EXPECT_EQ(Local->GetScreenResolution(), NewResolution);
}

// Headphone mode switched in the same apply as the resolution: the switch puts the mode in force
// but writes nothing before Keep, so the file never holds the unconfirmed resolution; Keep writes
// both, any other end leaves the file as it was.
TEST_F(FSettingsScreenTest, AHeadphoneSwitchAppliedWithANewResolutionWaitsForKeep)
{
    IConsoleVariable* Binaural = IConsoleManager::Get().FindConsoleVariable(TEXT("au.DisableBinauralSpatialization"));
    ASSERT_NE(Binaural, nullptr);
    // The switch writes the variable at game-setting priority; it is put back however the test ends.
    struct FRestoreVariable
    {
        ~FRestoreVariable()
        {
            // Lowering the priority first is what lets the old value be written back over one set
            // at game-setting priority. Being a destructor, this also runs when an assertion
            // leaves the test early.
            Variable->SetFlags((Variable->GetFlags() & ~ECVF_SetByMask) | ECVF_SetByConstructor);
            Variable->Set(*Value, SetBy);
        }
        IConsoleVariable* Variable;
        FString Value;
        EConsoleVariableFlags SetBy;
    } Restore{Binaural, Binaural->GetString(), Binaural->GetSetBy()};
    auto* Headphones = Cast<UGameSettingValueDiscreteDynamic_Bool>(Registry->FindSettingByDevName(FName(TEXT("HeadphoneMode"))));
    ASSERT_NE(Headphones, nullptr);
    // Ignores case, so the check does not depend on how the boolean is spelled in the file.
    const auto SavedHeadphones = [] { return SavedFile().Contains(TEXT("UseHeadphoneMode=True"), ESearchCase::IgnoreCase); };

    enum class EEnd
    {
        Keep,
        Cancel,
        TimeOut,
    };
    struct FCase
    {
        const char* Name;
        EEnd End;
    };
    const FCase Cases[] = {{"Keep", EEnd::Keep}, {"Cancel", EEnd::Cancel}, {"ten seconds without an answer", EEnd::TimeOut}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Local->SetScreenResolution(OldResolution);
        // The wanted mode and the mode in force are separate values, so both are switched off.
        // Otherwise a row following Keep could start with headphones on.
        Local->DesiredHeadphoneMode = false;
        Local->SetHeadphoneModeEnabled(false);
        Local->ApplySettings(false);
        Screen->CaptureDisplaySettings();
        Screen->ApplyChanges();
        // The later checks that nothing was written mean something only if the file starts with
        // the old size and without the headphone mode.
        ASSERT_TRUE(SavedResolutionIs(OldResolution));
        ASSERT_FALSE(SavedHeadphones());

        // Chosen before ApplyNewResolution, so that a single apply carries the headphone switch,
        // the volume and the new size together.
        Headphones->SetValue(true);
        UTwScreenTestDialog* Prompt = ApplyNewResolution();
        ASSERT_NE(Prompt, nullptr);
        EXPECT_TRUE(Local->IsHeadphoneModeEnabled()) << "in force at once";
        // The variable disables the effect, so 0 means that headphone mode is on.
        EXPECT_EQ(Binaural->GetInt(), 0);
        EXPECT_TRUE(SavedResolutionIs(OldResolution)) << "the headphone switch wrote the unkept resolution";
        EXPECT_FALSE(SavedHeadphones());

        switch (Case.End)
        {
        case EEnd::Keep: Prompt->Answer(ECommonMessagingResult::Confirmed); break;
        case EEnd::Cancel: Prompt->Answer(ECommonMessagingResult::Cancelled); break;
        case EEnd::TimeOut: Advance(10.5f, 105); break;
        }
        // Lets go of this row's prompt, so that the next row cannot mistake it for its own.
        Messaging->ActiveDialog = nullptr;

        const bool bKept = Case.End == EEnd::Keep;
        EXPECT_FALSE(Screen->IsDisplaySettingsPromptActive());
        // The size and the headphone mode are expected to reach the file together or not at all.
        EXPECT_TRUE(SavedResolutionIs(bKept ? NewResolution : OldResolution));
        EXPECT_EQ(SavedHeadphones(), bKept);
        EXPECT_EQ(Local->IsHeadphoneModeEnabled(), bKept) << "a revert switches the mode back with the rest";
    }

    // Outside an apply the switch saves at once, as before.
    Local->SetScreenResolution(OldResolution);
    Local->ApplySettings(false);
    Screen->CaptureDisplaySettings();
    Screen->ApplyChanges();
    // Switched off first, so that switching on is a real change. The file is then checked with no
    // apply in between, which shows that the switch does the saving itself.
    Local->SetHeadphoneModeEnabled(false);
    EXPECT_FALSE(SavedHeadphones());
    Local->SetHeadphoneModeEnabled(true);
    EXPECT_TRUE(SavedHeadphones());
}
}
