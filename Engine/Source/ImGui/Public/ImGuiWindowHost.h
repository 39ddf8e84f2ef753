#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

#include <memory>

// One SDL2 window with an OpenGL 3 context that shows the integration's ImGui frame: each engine
// frame it takes the window's events (input reaches ImGui), starts an ImGui frame, lets the frame's
// tickers draw, and renders and presents it. It can write what the window shows to a PNG file.
// Game thread only.
class FImGuiWindowHost
{
public:
    struct FOptions
    {
        FString Title = TEXT("Tarnwick");
        int32 Width = 1280;
        int32 Height = 720;
        // Where the screenshot goes (empty: none), and the frame of the window it shows (1 is the
        // first; 0: the last frame, drawn by Finish).
        FString ScreenshotFile;
        int32 ScreenshotFrame = 0;
    };

    FImGuiWindowHost();
    ~FImGuiWindowHost();
    FImGuiWindowHost(const FImGuiWindowHost&) = delete;
    FImGuiWindowHost& operator=(const FImGuiWindowHost&) = delete;

    // False, with the reason, when there is no display or the window or its context cannot be made.
    // bOutNoDisplay tells the first apart.
    bool Open(const FOptions& Options, FString& OutError, bool& bOutNoDisplay);
    // Draws a last frame when the screenshot waits for it; answers whether the screenshot asked for
    // (if any) was written.
    bool Finish();
    // The user closed the window (once, on the frame it happened).
    TMulticastDelegate<void()>& OnCloseRequested() { return CloseRequested; }
    // The window lost (false) or regained (true) the keyboard focus.
    TMulticastDelegate<void(bool)>& OnFocusChanged() { return FocusChanged; }
    int32 GetFrameCount() const;
    bool WasScreenshotWritten() const;
    const FString& GetScreenshotError() const;

private:
    struct FState;
    void BeginFrame();
    void EndFrame();
    std::unique_ptr<FState> State;
    TMulticastDelegate<void()> CloseRequested;
    TMulticastDelegate<void(bool)> FocusChanged;
};
