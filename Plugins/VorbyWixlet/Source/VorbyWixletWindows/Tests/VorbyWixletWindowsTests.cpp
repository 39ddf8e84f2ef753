/*
 * Exercises the windows module through its public calls and checks the outcome in three places:
 * the registry, the draw calls gathered in Drawn, and ImGui's own record of its windows. The
 * fixture starts each test with no windows and a settings folder of its own, while the loaded
 * modules live on from one test to the next. Drawing needs an ImGui frame in progress, so tests go
 * through DrawFrame unless the frame itself is the subject. Tests of the saved list empty or spoil
 * the copy in memory before loading, so that what comes back can only be from the file.
 */
#include "CoreMinimal.h"
#include "Framework/Commands/UICommandList.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "Logging/LogCapture.h"
#include "ImGuiIntegration.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "VorbyWixletCommandsModule.h"
#include "VorbyWixletConsoleVariables.h"
#include "VorbyWixletImGuiFlags.h"
#include "VorbyWixletSettings.h"
#include "VorbyWixletWindowsModule.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <vector>

namespace
{
// The framework's modules as the program has them, an ImGui context without a back end, and a
// settings folder of the test's own; every window a test registers is unregistered after it.
class VorbyWixletWindowsTest : public ::testing::Test
{
protected:
    // The folder is set before anything touches the settings, so that a save made by a test lands
    // there. The process id keeps apart test programs running at the same time, and the counter
    // keeps apart the tests within one of them.
    void SetUp() override
    {
        SettingsDir = FPaths::Combine(FPaths::ConvertRelativePathToFull(FPlatformProcess::GetCurrentWorkingDirectory()),
                                      FString::Printf(TEXT("WixletTest_%u_%d"), FPlatformProcess::GetCurrentProcessId(), Counter++));
        FPlatformProcess::SetUserSettingsDir(SettingsDir);
        ResetSettings();
        Windows = &FModuleManager::LoadModuleChecked<FVorbyWixletWindowsModule>(FVorbyWixletWindowsModule::GetModuleName());
        Commands = &FModuleManager::LoadModuleChecked<FVorbyWixletCommandsModule>(FVorbyWixletCommandsModule::GetModuleName());
    }

    // UnregisterWindow undoes one registration per call, so the loop comes back to a window
    // registered twice until it is gone. The cached settings file is unloaded while the test's
    // folder is still set, because its name is asked for at that moment; the folder is deleted
    // last.
    void TearDown() override
    {
        while (Windows->GetWindows().Num() > 0) Windows->UnregisterWindow(Windows->GetWindows()[0].WindowHandle);
        ResetSettings();
        GConfig->UnloadFile(UVorbyWixletSettings::GetUserFilename());
        FPlatformProcess::SetUserSettingsDir(FString());
        IFileManager::Get().DeleteDirectory(*SettingsDir, false, true);
    }

    // The settings object is the class default, shared by the whole program, so values left by one
    // test would reach the next. Reopening is off here, and a test that wants it turns it on.
    static void ResetSettings()
    {
        UVorbyWixletSettings* Settings = GetMutableDefault<UVorbyWixletSettings>();
        Settings->PreviouslyOpenWindows.Empty();
        Settings->bReopenWindows = false;
        Settings->bCloseCommandPaletteAfterCommand = false;
    }

    static FVorbyWixletWindowConfig Config(const TCHAR* Name, const TCHAR* Label = TEXT("Quest System"))
    {
        FVorbyWixletWindowConfig Made;
        Made.WindowName = Name;
        Made.WindowLabel = FText::FromString(Label);
        Made.WindowDescription = FText::FromString(TEXT("Window with debug information"));
        Made.InitialWindowSize = FVector2D(500.0, 300.0);
        return Made;
    }

    // A tab whose delegate records each call's context under its name.
    FVorbyWixletHandle AddTab(FVorbyWixletHandle Window, const TCHAR* Name)
    {
        const FString TabName = Name;
        // The lambda owns a copy of the name, since the delegate is called long after AddTab has
        // returned. It also holds this, which stays valid because TearDown unregisters the windows
        // before the fixture goes.
        return Windows->RegisterWindowTab(Window, FVorbyWixletWindowTabConfig{TabName, 0, false},
                                          FVorbyWixletDrawDelegate::CreateLambda([this, TabName](float, const FVorbyWixletWindowDrawContext& Context) {
                                              Drawn.push_back({TabName, Context});
                                          }));
    }

    // One ImGui frame in which the windows module draws.
    void DrawFrame()
    {
        // TickFrame has to sit between the two context calls, because the module draws nothing
        // outside a frame.
        Context.BeginFrame();
        Windows->TickFrame(1.0f / 60.0f);
        Context.EndFrame();
    }

    ImGuiWindow* ImGuiWindowNamed(const char* Name) const { return ImGui::FindWindowByName(Name); }

    // Whether the ImGui window was drawn in the last frame.
    bool WasDrawn(const char* Name) const
    {
        const ImGuiWindow* Window = ImGuiWindowNamed(Name);
        // ImGui keeps a window's record after it stops being submitted, so finding one by name is
        // not enough; Active tells whether the last frame submitted it.
        return Window && Window->Active;
    }

    int32 CountDrawn(const FString& TabName) const
    {
        int32 Count = 0;
        for (const auto& Each : Drawn) Count += Each.first == TabName ? 1 : 0;
        return Count;
    }

    bool HasOpenCommand(const TCHAR* CommandName) const
    {
        TArray<std::shared_ptr<FUICommandInfo>> Infos;
        FInputBindingManager::Get().GetCommandInfosFromContext(FName(TEXT("WixletWindowCommands")), Infos);
        for (const auto& Info : Infos)
        {
            // Being listed in the context is only half of it: the command must also have an action
            // in the palette's list, so a command that lost its mapping counts as absent.
            if (Info->GetCommandName() == FName(CommandName)) return Commands->GetCommandList()->IsActionMapped(Info);
        }
        return false;
    }

    static inline int32 Counter = 0;
    FString SettingsDir;
    FImGuiOffscreenContext Context;
    FVorbyWixletWindowsModule* Windows = nullptr;
    FVorbyWixletCommandsModule* Commands = nullptr;
    std::vector<std::pair<FString, FVorbyWixletWindowDrawContext>> Drawn;
};

TEST(VorbyWixletHandle, IsInvalidByDefaultAndNewHandlesAreNeverReused)
{
    EXPECT_FALSE(FVorbyWixletHandle().IsValid());
    EXPECT_EQ(FVorbyWixletHandle().Id, -1);
    const FVorbyWixletHandle A = FVorbyWixletHandle::MakeNew();
    const FVorbyWixletHandle B = FVorbyWixletHandle::MakeNew();
    EXPECT_TRUE(A.IsValid());
    EXPECT_NE(A, B);
    // Ids grow with each call, so a stale handle cannot come to match something made later.
    EXPECT_GT(B.Id, A.Id);
}

TEST_F(VorbyWixletWindowsTest, ANameRegisteredTwiceIgnoringCaseIsOneWindowUntilBothRegistrationsAreUndone)
{
    const FVorbyWixletHandle First = Windows->RegisterWindow(Config(TEXT("Quest")));
    // Differs from the first in case and in label, to show that the first configuration is the one
    // kept.
    const FVorbyWixletHandle Second = Windows->RegisterWindow(Config(TEXT("quest"), TEXT("Other Label")));
    ASSERT_TRUE(First.IsValid());
    EXPECT_EQ(First, Second);
    ASSERT_EQ(Windows->GetWindows().Num(), 1);
    EXPECT_EQ(Windows->GetWindows()[0].WindowRegisterCount, 2);
    EXPECT_EQ(Windows->GetWindows()[0].WindowConfig.WindowName, FString(TEXT("Quest")));
    // The comparison above goes through FString equality, which ignores case and would accept
    // "quest" too; only this one proves the spelling.
    EXPECT_TRUE(Windows->GetWindows()[0].WindowConfig.WindowName.Equals(TEXT("Quest"), ESearchCase::CaseSensitive));
    ASSERT_NE(Windows->GetWindows()[0].OpenCommand, nullptr);
    EXPECT_EQ(Windows->GetWindows()[0].OpenCommand->GetLabel().ToString(), FString(TEXT("Open Quest System")));
    EXPECT_TRUE(HasOpenCommand(TEXT("Open_Quest")));

    Windows->UnregisterWindow(First);
    // One of the two registrations is left, so the window and its command must both survive the
    // first call.
    EXPECT_NE(Windows->FindWindow(First), nullptr);
    EXPECT_TRUE(HasOpenCommand(TEXT("Open_Quest")));
    Windows->UnregisterWindow(First);
    EXPECT_EQ(Windows->FindWindow(First), nullptr);
    EXPECT_FALSE(HasOpenCommand(TEXT("Open_Quest")));
}

TEST_F(VorbyWixletWindowsTest, TheOpenCommandOpensAnInstanceAndTellsTheListeners)
{
    std::vector<int32> Opened;
    const FVorbyWixletHandle Window = Windows->RegisterWindow(
        Config(TEXT("Quest")),
        FVorbyWixletInstanceOpenedDelegate::CreateLambda([&Opened](const FVorbyWixletWindowInstance& Instance) { Opened.push_back(Instance.WindowInstanceIndex); }));
    const std::shared_ptr<FUICommandInfo> Open = Windows->FindWindow(Window)->OpenCommand;
    ASSERT_NE(Open, nullptr);
    EXPECT_TRUE(Commands->GetCommandList()->CanExecuteAction(Open));
    // Runs the command as the palette would, twice, and expects slots 0 and 1 in the order the
    // listener was told of them.
    EXPECT_TRUE(Commands->GetCommandList()->ExecuteAction(Open));
    EXPECT_TRUE(Commands->GetCommandList()->ExecuteAction(Open));
    EXPECT_EQ(Windows->FindWindow(Window)->WindowInstances.Num(), 2);
    EXPECT_EQ(Opened, (std::vector<int32>{0, 1}));
}

TEST_F(VorbyWixletWindowsTest, InstancesTakeTheLowestFreeSlotAndAreNamedAfterIt)
{
    const FVorbyWixletHandle Window = Windows->RegisterWindow(Config(TEXT("Quest")));
    AddTab(Window, TEXT("State"));
    const FVorbyWixletHandle First = Windows->OpenWindowInstance(Window);
    const FVorbyWixletHandle Second = Windows->OpenWindowInstance(Window);
    DrawFrame();
    EXPECT_TRUE(WasDrawn("Quest##0"));
    EXPECT_TRUE(WasDrawn("Quest##1"));
    EXPECT_EQ(Windows->FindWindowInstance(Window, Second)->ImGuiWindowName, FString(TEXT("Quest##1")));

    // Slot 0 is freed while slot 1 stays in use, so the next instance has to fill the gap and not
    // take slot 2.
    Windows->CloseWindowInstance(Window, First);
    DrawFrame();
    EXPECT_FALSE(WasDrawn("Quest##0"));
    const FVorbyWixletHandle Third = Windows->OpenWindowInstance(Window);
    EXPECT_EQ(Windows->FindWindowInstance(Window, Third)->WindowInstanceIndex, 0);
    // The slot is used again but the handle is not: a caller still holding First must not reach
    // the new instance.
    EXPECT_NE(Third, First);
    DrawFrame();
    EXPECT_TRUE(WasDrawn("Quest##0"));
    EXPECT_TRUE(WasDrawn("Quest##1"));
}

TEST_F(VorbyWixletWindowsTest, AWindowHasAtMostThirtyTwoInstancesAndThirtyTwoTabs)
{
    const FVorbyWixletHandle Window = Windows->RegisterWindow(Config(TEXT("Quest")));
    for (int32 I = 0; I < 32; ++I) ASSERT_TRUE(Windows->OpenWindowInstance(Window).IsValid()) << I;
    EXPECT_FALSE(Windows->OpenWindowInstance(Window).IsValid());
    // The command still reports success, because its action may always run; the full mask makes
    // OpenWindowInstance return early, and the count stays at 32.
    EXPECT_TRUE(Commands->GetCommandList()->ExecuteAction(Windows->FindWindow(Window)->OpenCommand));
    EXPECT_EQ(Windows->FindWindow(Window)->WindowInstances.Num(), 32);

    for (int32 I = 0; I < 32; ++I) ASSERT_TRUE(AddTab(Window, TEXT("Tab")).IsValid()) << I;
    EXPECT_FALSE(AddTab(Window, TEXT("Tab")).IsValid());
    EXPECT_EQ(Windows->FindWindow(Window)->WindowTabs.Num(), 32);
    // Thirty-two tabs fill slots 0 to 31, so the last one has index 31 although all of them share
    // one name.
    EXPECT_EQ(Windows->FindWindow(Window)->WindowTabs.Last().WindowTabIndex, 31);
}

TEST_F(VorbyWixletWindowsTest, InvalidOrUnknownHandlesChangeNothing)
{
    const FVorbyWixletHandle Window = Windows->RegisterWindow(Config(TEXT("Quest")));
    const FVorbyWixletHandle Tab = AddTab(Window, TEXT("State"));
    // A well-formed handle that belongs to nothing, to be told apart from the default one, which
    // is already invalid by itself.
    const FVorbyWixletHandle Unknown = FVorbyWixletHandle::MakeNew();
    EXPECT_FALSE(AddTab(FVorbyWixletHandle(), TEXT("X")).IsValid());
    EXPECT_FALSE(AddTab(Unknown, TEXT("X")).IsValid());
    EXPECT_FALSE(Windows->OpenWindowInstance(Unknown).IsValid());
    // Each call has one handle wrong and the others right, so a method that checked only one of
    // them would remove the tab or the window.
    Windows->UnregisterWindowTab(FVorbyWixletHandle(), Tab);
    Windows->UnregisterWindowTab(Window, FVorbyWixletHandle());
    Windows->UnregisterWindowTab(Unknown, Tab);
    Windows->UnregisterWindow(Unknown);
    Windows->CloseWindowInstance(Window, Unknown);
    EXPECT_EQ(Windows->FindWindowInstance(Window, FVorbyWixletHandle()), nullptr);
    ASSERT_EQ(Windows->GetWindows().Num(), 1);
    EXPECT_EQ(Windows->FindWindow(Window)->WindowTabs.Num(), 1);

    Windows->UnregisterWindowTab(Window, Tab);
    EXPECT_EQ(Windows->FindWindow(Window)->WindowTabs.Num(), 0);
    // The freed tab slot is taken again.
    EXPECT_EQ(Windows->FindWindow(Window)->WindowTabs.Num(), 0);
    // Removing the only tab cleared bit 0 of the mask, so the new tab gets index 0 again.
    AddTab(Window, TEXT("Again"));
    EXPECT_EQ(Windows->FindWindow(Window)->WindowTabs[0].WindowTabIndex, 0);
}

TEST_F(VorbyWixletWindowsTest, TabsReachTheBarLastRegisteredFirstAndDrawWithTheirHandles)
{
    const FVorbyWixletHandle Window = Windows->RegisterWindow(Config(TEXT("Quest")));
    const FVorbyWixletHandle A = AddTab(Window, TEXT("A"));
    const FVorbyWixletHandle B = AddTab(Window, TEXT("B"));
    const FVorbyWixletHandle Instance = Windows->OpenWindowInstance(Window);
    // Several frames give the tab bar time to settle on a selection before the counts are read.
    for (int32 I = 0; I < 3; ++I) DrawFrame();
    // The first tab the bar receives is the one selected.
    EXPECT_GT(CountDrawn(TEXT("B")), 0);
    // Only the selected tab's delegate runs. B was registered last but handed to the bar first, so
    // A is never called.
    EXPECT_EQ(CountDrawn(TEXT("A")), 0);
    ASSERT_FALSE(Drawn.empty());
    EXPECT_EQ(Drawn.back().second.WindowHandle, Window);
    EXPECT_EQ(Drawn.back().second.WindowInstanceHandle, Instance);
    EXPECT_EQ(Drawn.back().second.WindowInstanceTabHandle, B);
    EXPECT_NE(A, B);
}

TEST_F(VorbyWixletWindowsTest, ASingleTabHasABarOnlyWhenTheWindowAsksForIt)
{
    struct FCase
    {
        bool bDrawSingleTab;
        bool bExpectBar;
    };
    for (const FCase Case : {FCase{false, false}, FCase{true, true}})
    {
        FVorbyWixletWindowConfig Made = Config(Case.bDrawSingleTab ? TEXT("WithBar") : TEXT("NoBar"));
        Made.bDrawSingleTab = Case.bDrawSingleTab;
        const FVorbyWixletHandle Window = Windows->RegisterWindow(Made);
        AddTab(Window, TEXT("Only"));
        // Both windows are open before the first frame, so the same three frames serve both cases.
        Windows->OpenWindowInstance(Window);
    }
    Drawn.clear();
    for (int32 I = 0; I < 3; ++I) DrawFrame();
    for (const char* Name : {"NoBar##0", "WithBar##0"})
    {
        const ImGuiWindow* ImWindow = ImGuiWindowNamed(Name);
        ASSERT_NE(ImWindow, nullptr) << Name;
        // Repeats how ImGui derives the id: the label hashed with the window's own id as seed. The
        // lookup gives null when no bar was ever made under that id, which is what the window
        // without a bar must show.
        const ImGuiID BarId = ImHashStr("##Tabs", 0, ImWindow->ID);
        const bool bHasBar = GImGui->TabBars.GetByKey(BarId) != nullptr;
        EXPECT_EQ(bHasBar, std::string(Name) == "WithBar##0") << Name;
    }
    // Both show the tab's content: directly on the first frame, through the bar once it is selected.
    EXPECT_GE(CountDrawn(TEXT("Only")), 4);
}

TEST_F(VorbyWixletWindowsTest, NamesReachImGuiWithQuestionMarksForCharactersAbove127)
{
    const FVorbyWixletHandle Window = Windows->RegisterWindow(Config(TEXT("Qu\xC3\xA9st\xE2\x82\xAC")));
    AddTab(Window, TEXT("St\xC3\xA4te"));
    Windows->OpenWindowInstance(Window);
    DrawFrame();
    // One question mark stands for one character and not for one byte: the two-byte and the
    // three-byte sequence each become a single mark.
    EXPECT_TRUE(WasDrawn("Qu?st?##0"));
    std::string Out;
    // The literal is split before the "b" because a hex escape takes in every hex digit after it,
    // and b is one. The four bytes are one character, hence "a?b".
    VorbyWixletImGui::ToImGuiText(FString(TEXT("a\xF0\x9F\x98\x80" "b")), Out);
    EXPECT_EQ(Out, "a?b");
}

TEST_F(VorbyWixletWindowsTest, WithoutAFrameInProgressNothingIsDrawn)
{
    const FVorbyWixletHandle Window = Windows->RegisterWindow(Config(TEXT("Quest")));
    AddTab(Window, TEXT("State"));
    Windows->OpenWindowInstance(Window);
    // Calls the module without a surrounding frame. The name is built during a draw, so its being
    // empty shows that the instance was not visited at all.
    Windows->TickFrame(0.016f);
    EXPECT_TRUE(Drawn.empty());
    EXPECT_TRUE(Windows->FindWindow(Window)->WindowInstances[0].ImGuiWindowName.IsEmpty());
    DrawFrame();
    // The skipped tick left nothing behind: the first real frame draws the tab once.
    EXPECT_EQ(CountDrawn(TEXT("State")), 1);
}

TEST_F(VorbyWixletWindowsTest, TheOpenWindowsAreRememberedInTheUserFileAndReopenWhenTheirTabReturns)
{
    const FVorbyWixletHandle Window = Windows->RegisterWindow(Config(TEXT("Quest")));
    AddTab(Window, TEXT("State"));
    const FVorbyWixletHandle First = Windows->OpenWindowInstance(Window);
    const FVorbyWixletHandle Second = Windows->OpenWindowInstance(Window);
    UVorbyWixletSettings* Settings = GetMutableDefault<UVorbyWixletSettings>();
    // Two instances are open but the name is listed once, since only the first of them adds it.
    EXPECT_EQ(Settings->PreviouslyOpenWindows, (TArray<FString>{TEXT("Quest")}));
    EXPECT_TRUE(FPaths::FileExists(UVorbyWixletSettings::GetUserFilename())) << *UVorbyWixletSettings::GetUserFilename();

    // The game stops with the window open: it stays in the list; the next run reads it back.
    Windows->UnregisterWindow(Window);
    // Clears both the list in memory and the cached file, as a new process would find them, so the
    // name can only come back from disk.
    Settings->PreviouslyOpenWindows.Empty();
    GConfig->UnloadFile(UVorbyWixletSettings::GetUserFilename());
    Settings->LoadFromUserFile();
    EXPECT_EQ(Settings->PreviouslyOpenWindows, (TArray<FString>{TEXT("Quest")}));

    // Without bReopenWindows the window stays closed; with it, it opens as its first tab comes.
    FVorbyWixletHandle Again = Windows->RegisterWindow(Config(TEXT("QUEST")));
    AddTab(Again, TEXT("State"));
    // The name is in the list, so it is the setting alone that keeps the window closed here.
    EXPECT_EQ(Windows->FindWindow(Again)->WindowInstances.Num(), 0);
    Windows->UnregisterWindow(Again);
    Settings->bReopenWindows = true;
    // The saved name is "Quest"; registering it in another case shows that the lookup in the list
    // ignores case as well.
    Again = Windows->RegisterWindow(Config(TEXT("quest")));
    AddTab(Again, TEXT("State"));
    ASSERT_EQ(Windows->FindWindow(Again)->WindowInstances.Num(), 1);
    AddTab(Again, TEXT("More"));
    // The second tab finds an instance already open, so it does not open another.
    EXPECT_EQ(Windows->FindWindow(Again)->WindowInstances.Num(), 1);

    // Closing the last instance forgets the window, in the file too.
    Windows->CloseWindowInstance(Again, Windows->FindWindow(Again)->WindowInstances[0].WindowInstanceHandle);
    EXPECT_TRUE(Settings->PreviouslyOpenWindows.IsEmpty());
    // Put in memory only and never saved. If loading left the list as it was, this entry would
    // remain, so an empty list proves that the file holds no names.
    Settings->PreviouslyOpenWindows.Add(TEXT("Stale"));
    GConfig->UnloadFile(UVorbyWixletSettings::GetUserFilename());
    Settings->LoadFromUserFile();
    EXPECT_TRUE(Settings->PreviouslyOpenWindows.IsEmpty());
    EXPECT_NE(First, Second);
}

TEST_F(VorbyWixletWindowsTest, TheDemoWindowShowsOnlyWhileTheVariableIsSet)
{
    IModuleInterface* Core = FModuleManager::Get().LoadModule(FName(TEXT("VorbyWixletCore")));
    ASSERT_NE(Core, nullptr);
    // The closing false matters: by then ImGui has a record of the demo window, and it must have
    // stopped being active, not merely be missing as in the first round.
    for (const bool bShow : {false, true, false})
    {
        VorbyWixletCVars::ShowImGuiDemoWindow->Set(bShow);
        Context.BeginFrame();
        // Only the core module draws the demo window. The windows module overrides DrawsDemoWindow
        // to return false.
        static_cast<FVorbyWixletCoreModule*>(Core)->TickFrame(0.016f);
        // The other modules never draw it.
        Windows->TickFrame(0.016f);
        Commands->TickFrame(0.016f);
        Context.EndFrame();
        const ImGuiWindow* Demo = ImGuiWindowNamed("Dear ImGui Demo");
        EXPECT_EQ(Demo && Demo->Active, bShow);
    }
}
}

// Ctrl+O is reported as a warning in the frame it goes down, whatever window has focus; another
// chord with the O key, or the key held on, is not.
TEST_F(VorbyWixletWindowsTest, CtrlOIsReportedOnceWhenItGoesDown)
{
    const FVorbyWixletHandle Window = Windows->RegisterWindow(Config(TEXT("Quest")));
    AddTab(Window, TEXT("State"));
    Windows->OpenWindowInstance(Window);
    DrawFrame();
    // The index is looked up through the integration's key mapping, and a negative result would
    // make the KeysDown writes below fall outside the array.
    const int32 KeyO = FImGuiIntegration::ToImGuiKey(FKey(TEXT("O")));
    ASSERT_GE(KeyO, 0);
    struct FCase
    {
        const char* What;
        bool bCtrl;
        bool bShift;
        bool bAlt;
        int32 Warnings;
    };
    const FCase Cases[] = {
        {"Ctrl+O", true, false, false, 1},
        {"O alone", false, false, false, 0},
        {"Ctrl+Shift+O", true, true, false, 0},
        {"Ctrl+Alt+O", true, false, true, 0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        // A fresh capture for each case, so the warning from Ctrl+O is not counted against the
        // chords after it.
        FLogCapture Capture;
        ImGuiIO& IO = Context.GetIO();
        IO.KeyCtrl = Case.bCtrl;
        IO.KeyShift = Case.bShift;
        IO.KeyAlt = Case.bAlt;
        IO.KeysDown[KeyO] = true;
        // Down in the first frame, held in the next two.
        for (int32 Frame = 0; Frame < 3; ++Frame) DrawFrame();
        // The key is released and a frame drawn before the next case. Otherwise ImGui would see O
        // as still held and the next case would have no moment of going down.
        IO.KeysDown[KeyO] = false;
        IO.KeyCtrl = IO.KeyShift = IO.KeyAlt = false;
        DrawFrame();
        EXPECT_EQ(Capture.Count(TEXT("Pressing CTRL + O")), Case.Warnings);
        EXPECT_EQ(Capture.Contains(FName(TEXT("LogTemp")), ELogVerbosity::Warning, TEXT("Pressing CTRL + O")), Case.Warnings > 0);
    }
}

// A window comes into view centred on the work area at its initial size. Moved and resized by the
// user, closed and opened again, it comes back where the user left it unless its configuration asks
// to recentre or to reset its size each time it opens.
TEST_F(VorbyWixletWindowsTest, AReopenedWindowIsRecentredAndResizedOnlyWhenItsConfigurationAsks)
{
    struct FCase
    {
        const TCHAR* Name;
        const char* ImGuiName;
        bool bRecenter;
        bool bResetSize;
    };
    // Each case has a window of its own: ImGui keeps a window's placement for the whole run.
    for (const FCase Case : {FCase{TEXT("Kept"), "Kept##0", false, false}, FCase{TEXT("Recentred"), "Recentred##0", true, false},
                             FCase{TEXT("Resized"), "Resized##0", false, true}})
    {
        SCOPED_TRACE(Case.ImGuiName);
        FVorbyWixletWindowConfig Made = Config(Case.Name);
        Made.bRecenterWindowOnOpen = Case.bRecenter;
        Made.bResetWindowSizeOnOpen = Case.bResetSize;
        const FVorbyWixletHandle Window = Windows->RegisterWindow(Made);
        AddTab(Window, TEXT("State"));
        const FVorbyWixletHandle First = Windows->OpenWindowInstance(Window);
        DrawFrame();
        ImGuiWindow* Drawn = ImGuiWindowNamed(Case.ImGuiName);
        ASSERT_NE(Drawn, nullptr);
        const ImGuiViewport* Viewport = ImGui::GetMainViewport();
        // Half of the 500 by 300 size is taken off the centre of the work area. With an area of
        // 1280 by 720 at the origin, the corner would be at 390, 210.
        const ImVec2 Centred(Viewport->WorkPos.x + Viewport->WorkSize.x * 0.5f - 250.0f, Viewport->WorkPos.y + Viewport->WorkSize.y * 0.5f - 150.0f);
        EXPECT_FLOAT_EQ(Drawn->Pos.x, Centred.x);
        EXPECT_FLOAT_EQ(Drawn->Pos.y, Centred.y);
        EXPECT_FLOAT_EQ(Drawn->SizeFull.x, 500.0f);
        EXPECT_FLOAT_EQ(Drawn->SizeFull.y, 300.0f);

        // The user moves and resizes it; it stays so while open.
        Context.BeginFrame();
        // Done within the frame but before the module draws, so a module that forced position or
        // size in every frame would overwrite these values and fail the checks below.
        ImGui::SetWindowPos(Case.ImGuiName, ImVec2(10.0f, 20.0f));
        ImGui::SetWindowSize(Case.ImGuiName, ImVec2(200.0f, 120.0f));
        Windows->TickFrame(1.0f / 60.0f);
        Context.EndFrame();
        EXPECT_FLOAT_EQ(Drawn->Pos.x, 10.0f);
        EXPECT_FLOAT_EQ(Drawn->SizeFull.x, 200.0f);

        Windows->CloseWindowInstance(Window, First);
        // A frame without the instance lets ImGui see the window as gone; without it the next draw
        // would not count as the window appearing again.
        DrawFrame();
        ASSERT_TRUE(Windows->OpenWindowInstance(Window).IsValid());
        DrawFrame();
        // The new instance takes slot 0 again and so the same ImGui name, which brings back the
        // same ImGui window with its remembered placement.
        ASSERT_EQ(ImGuiWindowNamed(Case.ImGuiName), Drawn);
        // Position and size are checked apart: the recentred window keeps its 200 by 120 size, and
        // the resized one stays at 10, 20.
        EXPECT_FLOAT_EQ(Drawn->Pos.x, Case.bRecenter ? Centred.x : 10.0f);
        EXPECT_FLOAT_EQ(Drawn->Pos.y, Case.bRecenter ? Centred.y : 20.0f);
        EXPECT_FLOAT_EQ(Drawn->SizeFull.x, Case.bResetSize ? 500.0f : 200.0f);
        EXPECT_FLOAT_EQ(Drawn->SizeFull.y, Case.bResetSize ? 300.0f : 120.0f);
        Windows->UnregisterWindow(Window);
    }
}

// The remembered list changes only when the first instance opens and the last one closes.
TEST_F(VorbyWixletWindowsTest, AWindowIsForgottenOnlyWhenItsLastInstanceCloses)
{
    const FVorbyWixletHandle Window = Windows->RegisterWindow(Config(TEXT("Quest")));
    const FVorbyWixletHandle First = Windows->OpenWindowInstance(Window);
    const FVorbyWixletHandle Second = Windows->OpenWindowInstance(Window);
    UVorbyWixletSettings* Settings = GetMutableDefault<UVorbyWixletSettings>();
    ASSERT_EQ(Settings->PreviouslyOpenWindows, (TArray<FString>{TEXT("Quest")}));
    // The older instance closes first, leaving the mask at 0b10. The name must stay as long as any
    // bit is set, not just bit 0.
    Windows->CloseWindowInstance(Window, First);
    EXPECT_EQ(Settings->PreviouslyOpenWindows, (TArray<FString>{TEXT("Quest")})) << "another instance is still open";
    Windows->CloseWindowInstance(Window, Second);
    EXPECT_TRUE(Settings->PreviouslyOpenWindows.IsEmpty());
    // Only the instances are gone; the window itself is still registered and can be opened again.
    EXPECT_TRUE(Windows->FindWindow(Window)->WindowInstances.IsEmpty());
}
