#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Delegates/DelegateCombinations.h"
#include "Framework/Application/SlateUser.h"
#include "Templates/SharedPointer.h"

class SWidget;

// The colour-vision deficiency the renderer simulates or corrects for.
enum class EColorVisionDeficiency : uint8
{
    NormalVision,
    Deuteranope,
    Protanope,
    Tritanope,
};

// What the windowing renderer is told to draw with. Nothing is drawn here: the renderer keeps the
// settings it was given.
class FSlateRenderer
{
public:
    // Severity is kept between 0 and 10.
    void SetColorVisionDeficiencyType(EColorVisionDeficiency Type, int32 Severity, bool bCorrectDeficiency,
                                      bool bShowCorrectionWithDeficiency);

    EColorVisionDeficiency GetColorVisionDeficiencyType() const { return DeficiencyType; }
    int32 GetColorVisionDeficiencySeverity() const { return DeficiencySeverity; }
    bool GetCorrectDeficiency() const { return bCorrectDeficiency; }
    bool GetShowCorrectionWithDeficiency() const { return bShowCorrectionWithDeficiency; }
    // How many times the type was set (so callers can tell a push from none).
    int32 GetNumColorVisionDeficiencyChanges() const { return NumChanges; }
    // Back to normal vision, as at start (for hosts and tests).
    void ResetColorVisionDeficiency();

private:
    EColorVisionDeficiency DeficiencyType = EColorVisionDeficiency::NormalVision;
    int32 DeficiencySeverity = 0;
    bool bCorrectDeficiency = false;
    bool bShowCorrectionWithDeficiency = false;
    int32 NumChanges = 0;
};

// A user's focus is about to move: the user index, the widget that had it, the one that gets it
// (either may be null) and why.
using FOnFocusChanging = TMulticastDelegate<void(int32, const TSharedPtr<SWidget>&, const TSharedPtr<SWidget>&, EFocusCause)>;
// The application became active (true) or inactive (false).
DECLARE_MULTICAST_DELEGATE_OneParam(FOnApplicationActivationStateChanged, bool);

// The process's windowing application: the renderer, the users with their focus, and whether the
// application is up and is the active one. A program with a window starts it (Create) and stops it
// (Shutdown) around the window's life; a headless run never does; tests do the same. Game thread only.
class FSlateApplication
{
public:
    static FSlateApplication& Get();
    static void Create() { Get().bInitialized = true; }
    static void Shutdown() { Get().bInitialized = false; }
    // False until a host has a window to show (headless runs never do).
    static bool IsInitialized() { return Get().bInitialized; }

    FSlateRenderer* GetRenderer() { return &Renderer; }

    // The user of that index, made on first use; null for a negative index.
    FSlateUser* GetUser(int32 UserIndex);
    // Gives the user's focus to Widget (null clears it), after telling OnFocusChanging(); a widget
    // that did not have it then hears OnFocusReceived with the cause.
    void SetUserFocus(int32 UserIndex, const TSharedPtr<SWidget>& Widget, EFocusCause Cause);
    FOnFocusChanging& OnFocusChanging() { return FocusChangingEvent; }

    bool IsActive() const { return bActive; }
    // Broadcasts OnApplicationActivationStateChanged() when the state changes.
    void SetActive(bool bInActive);
    FOnApplicationActivationStateChanged& OnApplicationActivationStateChanged() { return ActivationStateChangedEvent; }

    // Back to the start state: not initialised, active, no users (for hosts and tests). Bindings
    // stay.
    void ResetUsers();

private:
    FSlateRenderer Renderer;
    TArray<TUniquePtr<FSlateUser>> Users;
    FOnFocusChanging FocusChangingEvent;
    FOnApplicationActivationStateChanged ActivationStateChangedEvent;
    bool bInitialized = false;
    bool bActive = true;
};
