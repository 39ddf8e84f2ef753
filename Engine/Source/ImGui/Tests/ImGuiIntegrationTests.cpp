#include "CoreMinimal.h"
#include "ImGuiIntegration.h"
#include "ImGuiWindowHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
TEST(ImGuiIntegration, EngineKeysBecomeTheBackEndsKeyIndices)
{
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
    const FImGuiContextScope Scope;
    EXPECT_FALSE(Scope.HasFrameInProgress());
}

TEST(ImGuiIntegration, AShortcutFiresOnceWhenItsKeyGoesDownWithExactlyItsModifiers)
{
    FImGuiOffscreenContext Context;
    const FImGuiKeyChord CtrlShiftO{18, true, true, false};
    struct FStep
    {
        bool bDown;
        bool bCtrl;
        bool bShift;
        bool bFires;
    };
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

TEST(ImGuiWindowHost, WithoutADisplayTheWindowIsRefusedWithTheReason)
{
    const char* Display = std::getenv("DISPLAY");
    const char* Wayland = std::getenv("WAYLAND_DISPLAY");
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
    EXPECT_TRUE(Host.Finish());
    EXPECT_EQ(Host.GetFrameCount(), 0);
    if (Display) setenv("DISPLAY", SavedDisplay.c_str(), 1);
    if (Wayland) setenv("WAYLAND_DISPLAY", SavedWayland.c_str(), 1);
}
}
