/*
 * Checks the key mapping, context scopes, shortcuts, font requests and the window host's refusal
 * without a display, all without opening a window. Where a frame is needed, input goes into an
 * off-screen context first, BeginFrame makes ImGui take it in, the checks run, and EndFrame closes
 * the frame. The integration has one context for the whole process, so an off-screen context is
 * gone, with its block or test, before the next is made. Font requests outlive the contexts: one
 * index serves two of them in turn.
 */
#include "CoreMinimal.h"
#include "ImGuiIntegration.h"
#include "ImGuiWindowHost.h"
#include "Misc/FileHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
TEST(ImGuiIntegration, EngineKeysBecomeTheBackEndsKeyIndices)
{
    // Letters run on from A at 4, so O is 4 + 14 = 18 and Z is 4 + 25 = 29; F12 is 58 + 11 = 69.
    // Zero comes after Nine, hence 39 and not 29. AA and Fx begin like a letter and a function
    // key, so a mapping that looked at the first character alone would fail here.
    const std::pair<const TCHAR*, int32> Cases[] = {
        {TEXT("A"), 4},  {TEXT("O"), 18},        {TEXT("Z"), 29},           {TEXT("F1"), 58},        {TEXT("F12"), 69},
        {TEXT("One"), 30}, {TEXT("Zero"), 39},   {TEXT("LeftShift"), 225}, {TEXT("SpaceBar"), 44}, {TEXT("F13"), -1},
        {TEXT("Tilde"), 53}, {TEXT("Mouse2D"), -1}, {TEXT("AA"), -1}, {TEXT("Fx"), -1},
    };
    for (const auto& [Name, Index] : Cases) EXPECT_EQ(FImGuiIntegration::ToImGuiKey(FKey(Name)), Index) << Name;
    EXPECT_EQ(FImGuiIntegration::ToImGuiKey(FKey()), -1);
}

TEST(ImGuiIntegration, AScopeHasAFrameOnlyBetweenTheContextsBeginAndEnd)
{
    {
        // No off-screen context lives yet, so a scope must also cope with having no frame to
        // report.
        const FImGuiContextScope Scope;
        EXPECT_FALSE(Scope.HasFrameInProgress());
    }
    FImGuiOffscreenContext Context;
    {
        const FImGuiContextScope Scope;
        EXPECT_FALSE(Scope.HasFrameInProgress());
    }
    Context.BeginFrame();
    {
        const FImGuiContextScope Scope;
        EXPECT_TRUE(Scope.HasFrameInProgress());
        EXPECT_EQ(ImGui::GetCurrentContext(), Context.Get());
    }
    Context.EndFrame();
    // Declared after Context, so it is destroyed first and puts the earlier ImGui context back
    // while Context still exists.
    const FImGuiContextScope Scope;
    EXPECT_FALSE(Scope.HasFrameInProgress());
}

TEST(ImGuiIntegration, AShortcutFiresOnceWhenItsKeyGoesDownWithExactlyItsModifiers)
{
    FImGuiOffscreenContext Context;
    // Key index 18 is O; the flags after it are Ctrl, Shift and Alt in the order of the struct's
    // fields.
    const FImGuiKeyChord CtrlShiftO{18, true, true, false};
    struct FStep
    {
        bool bDown;
        bool bCtrl;
        bool bShift;
        bool bFires;
    };
    // The steps share one context, so each result depends on the key's state in the step before.
    // The rows with the key up make the next row a new press; without them it would count as held
    // and could not fire.
    const FStep Steps[] = {
        {true, true, true, true},    // pressed
        {true, true, true, false},   // held
        {false, true, true, false},  // released
        {true, true, false, false},  // Ctrl only
        {false, false, false, false},
        {true, true, true, true},    // pressed again
        {false, false, false, false},
        {true, true, true, true},
    };
    int32 Index = 0;
    for (const FStep& Step : Steps)
    {
        ImGuiIO& IO = Context.GetIO();
        // Set before BeginFrame, because ImGui compares the key state with the previous frame's
        // when a new frame starts.
        IO.KeysDown[18] = Step.bDown;
        IO.KeyCtrl = Step.bCtrl;
        IO.KeyShift = Step.bShift;
        IO.KeyAlt = Index == 7;
        Context.BeginFrame();
        // The last step holds Alt too: not exactly the chord.
        EXPECT_EQ(ImGuiShortcut(CtrlShiftO, EImGuiShortcutRouting::Always), Step.bFires && Index != 7) << Index;
        Context.EndFrame();
        ++Index;
    }
}

// A requested font is in a context from its next frame, besides the default font that stays first;
// a file that is missing or no TrueType font gives none, for good.
TEST(ImGuiIntegration, RequestedFontsLoadBeforeTheNextFrameAndUnreadableFilesGiveNone)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path Folder = std::filesystem::temp_directory_path() / ("tw_imgui_fonts_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Folder);
    const FString NotAFont = UTF8_TO_TCHAR((Folder / "not-a-font.ttf").string().c_str());
    ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("plain words, no font tables here"), *NotAFont));
    // A TrueType file: the bold face the console's input line uses (scripts/setup.sh installs it).
    const FString Bold = TEXT("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    // Requests are made while no context exists: they are only noted here, and the files are read
    // when a context starts a frame.
    const int32 BoldRequest = FImGuiIntegration::RequestFont(Bold, 16.0f);
    EXPECT_EQ(FImGuiIntegration::RequestFont(Bold, 16.0f), BoldRequest);
    EXPECT_NE(FImGuiIntegration::RequestFont(Bold, 18.0f), BoldRequest);
    const int32 Missing = FImGuiIntegration::RequestFont(UTF8_TO_TCHAR((Folder / "missing.ttf").string().c_str()), 16.0f);
    const int32 Garbage = FImGuiIntegration::RequestFont(NotAFont, 16.0f);
    {
        FImGuiOffscreenContext Context;
        EXPECT_EQ(FImGuiIntegration::FindFont(BoldRequest), nullptr) << "not before the next frame";
        Context.BeginFrame();
        ImFont* Font = FImGuiIntegration::FindFont(BoldRequest);
        // Stops the test on null, since the next check reads through the pointer.
        ASSERT_NE(Font, nullptr);
        EXPECT_EQ(Font->FontSize, 16.0f);
        EXPECT_NE(ImGui::GetIO().Fonts->Fonts[0], Font) << "the default font stays the first";
        EXPECT_FALSE(FImGuiIntegration::LoadRequestedFonts()) << "nothing is loaded during a frame";
        Context.EndFrame();
        // Both kinds of bad file end the same way, and that is known only after BeginFrame has
        // tried them.
        for (const int32 Request : {Missing, Garbage})
        {
            EXPECT_EQ(FImGuiIntegration::FindFont(Request), nullptr);
            EXPECT_TRUE(FImGuiIntegration::IsFontUnreadable(Request));
        }
        EXPECT_FALSE(FImGuiIntegration::IsFontUnreadable(BoldRequest));
    }
    // Another context loads it again for itself.
    {
        // The first context took its loaded fonts with it, so the same request index has to find a
        // font loaded afresh here.
        FImGuiOffscreenContext Context;
        Context.BeginFrame();
        EXPECT_NE(FImGuiIntegration::FindFont(BoldRequest), nullptr);
        Context.EndFrame();
    }
    std::filesystem::remove_all(Folder);
}

TEST(ImGuiWindowHost, WithoutADisplayTheWindowIsRefusedWithTheReason)
{
    const char* Display = std::getenv("DISPLAY");
    const char* Wayland = std::getenv("WAYLAND_DISPLAY");
    // Copied into strings because the pointers from getenv may no longer be valid once the
    // variables are unset.
    const std::string SavedDisplay = Display ? Display : "";
    const std::string SavedWayland = Wayland ? Wayland : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    FImGuiWindowHost Host;
    FString Error;
    bool bNoDisplay = false;
    EXPECT_FALSE(Host.Open(FImGuiWindowHost::FOptions(), Error, bNoDisplay));
    EXPECT_TRUE(bNoDisplay);
    EXPECT_EQ(Error, FString(TEXT("no display: -window needs X11 or Xvfb")));
    // The default options ask for no screenshot, so Finish has nothing to report as missing even
    // though no window opened.
    EXPECT_TRUE(Host.Finish());
    EXPECT_EQ(Host.GetFrameCount(), 0);
    // A variable that was not set before stays unset, rather than coming back as an empty one.
    if (Display) setenv("DISPLAY", SavedDisplay.c_str(), 1);
    if (Wayland) setenv("WAYLAND_DISPLAY", SavedWayland.c_str(), 1);
}
}
