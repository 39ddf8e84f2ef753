#pragma once

#include "CoreMinimal.h"
#include "InputCoreTypes.h"

#include <imgui.h>

// The engine's side of Dear ImGui: the one ImGui context of the process (every play instance draws
// into it), whether a frame is being built in it, and engine keys as ImGui key indices. A window
// host (FImGuiWindowHost) or an off-screen context (FImGuiOffscreenContext) sets the context and
// brackets each frame; without one, nothing draws. Game thread only.
class FImGuiIntegration
{
public:
    static ImGuiContext* GetContext();
    static void SetContext(ImGuiContext* Context);
    static bool IsFrameInProgress();
    static void SetFrameInProgress(bool bInProgress);

    // The ImGui key index of an engine key (the key numbering of the SDL back end: USB scan codes),
    // or -1 for a key ImGui is not told about.
    static int32 ToImGuiKey(const FKey& Key);

    // Fonts from TrueType files, loaded into the context before its next frame (a window host and
    // an off-screen context load them as they start each frame; the process's default font stays
    // the first font). RequestFont gives the request's index, the same one again for the same file
    // and size. A file that cannot be read as a TrueType font is not tried again.
    static int32 RequestFont(const FString& File, float SizePixels);
    // The requested font in the current context; null while it is not loaded yet or when its file
    // could not be read.
    static ImFont* FindFont(int32 Request);
    static bool IsFontUnreadable(int32 Request);
    // Adds the requested fonts the current context lacks (never during a frame); true when the font
    // atlas changed, so that a renderer uploads it again.
    static bool LoadRequestedFonts();
};

// A key with the modifiers that must be held with it, exactly.
struct FImGuiKeyChord
{
    int32 Key = -1;
    bool bCtrl = false;
    bool bShift = false;
    bool bAlt = false;
};

enum class EImGuiShortcutRouting : uint8
{
    // Only while the window being drawn (or one of its children) has keyboard focus.
    Focused,
    // Whatever window has focus: the keys are polled directly.
    Always,
};

// True in the frame the chord's key went down with exactly its modifiers held (between NewFrame and
// Render of the current context).
bool ImGuiShortcut(const FImGuiKeyChord& Chord, EImGuiShortcutRouting Routing = EImGuiShortcutRouting::Focused);

// While it lives, the integration's context is ImGui's current one; the one before comes back after.
class FImGuiContextScope
{
public:
    explicit FImGuiContextScope(int32 PlayInstanceId = 0);
    ~FImGuiContextScope();
    FImGuiContextScope(const FImGuiContextScope&) = delete;
    FImGuiContextScope& operator=(const FImGuiContextScope&) = delete;

    bool HasFrameInProgress() const;

private:
    ImGuiContext* Previous = nullptr;
};

// An ImGui context with no window and no renderer: frames are built and thrown away (tests and
// benches). While it lives it is the integration's context.
class FImGuiOffscreenContext
{
public:
    explicit FImGuiOffscreenContext(float Width = 1280.0f, float Height = 720.0f);
    ~FImGuiOffscreenContext();
    FImGuiOffscreenContext(const FImGuiOffscreenContext&) = delete;
    FImGuiOffscreenContext& operator=(const FImGuiOffscreenContext&) = delete;

    void BeginFrame(float DeltaSeconds = 1.0f / 60.0f);
    void EndFrame();
    ImGuiIO& GetIO();
    ImGuiContext* Get() const { return Context; }

    // A key held for one frame with the modifiers, then let go; Frame draws one whole frame.
    template <typename FFrame>
    void PressKey(int32 Key, bool bCtrl, bool bAlt, FFrame&& Frame)
    {
        ImGuiIO& IO = GetIO();
        IO.KeyCtrl = bCtrl;
        IO.KeyAlt = bAlt;
        IO.KeysDown[Key] = true;
        Frame();
        IO.KeysDown[Key] = false;
        IO.KeyCtrl = IO.KeyAlt = false;
        Frame();
    }
    // Characters as a person types them, one a frame, then one frame more.
    template <typename FFrame>
    void TypeText(const char* Text, FFrame&& Frame)
    {
        for (const char* Character = Text; *Character; ++Character)
        {
            GetIO().AddInputCharacter(static_cast<unsigned int>(*Character));
            Frame();
        }
        Frame();
    }

private:
    ImGuiContext* Context = nullptr;
    ImGuiContext* PreviousIntegrationContext = nullptr;
};
