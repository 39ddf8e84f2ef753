#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Delegates/DelegateCombinations.h"
#include "Framework/Application/SlateUser.h"
#include "Input/PointerEvent.h"
#include "Input/SlateReply.h"
#include "Layout/Geometry.h"
#include "Templates/SharedPointer.h"
#include "Widgets/SWidget.h"

class SToolTip;
class SWidget;

// The pointer events the application routes.
enum class ESlateMouseEventType : uint8
{
    ButtonDown,
    ButtonUp,
    Move,
    Wheel,
};

// A menu pushed on the application's menu stack: the widget that summoned it, its content, where it
// appeared (screen pixels) and whether it took the focus at once.
struct FSlateMenu
{
    TWeakPtr<SWidget> Parent;
    TSharedPtr<SWidget> Content;
    FVector2D SummonLocation = FVector2D(0.0, 0.0);
    bool bFocusImmediately = false;
};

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

    // Back to the start state: not initialised, active, no users, nothing hovered, no tool tip and
    // no menus (for hosts and tests). Bindings stay.
    void ResetUsers();

    // ---- Pointer routing (the first user's mouse)
    // Routes one pointer event into the tree under Root, laid out at RootGeometry: to the mouse
    // captor when there is one (with the geometry it was last arranged with), else to the widgets
    // under the cursor from the deepest up until one handles it. Hover follows the cursor first
    // (OnMouseLeave for widgets it left, OnMouseEnter for those it reached); a handled reply's capture
    // request is applied; without a captor the tool tip of the deepest hovered widget that has one is
    // shown (none while a widget holds the capture). Returns the reply of the widget that handled it.
    FReply RouteMouseEvent(ESlateMouseEventType Type, const TSharedRef<SWidget>& Root, const FGeometry& RootGeometry, const FPointerEvent& Event);
    // The pointer left the host: every hovered widget hears OnMouseLeave, the tool tip closes.
    void RouteMouseLeave(const FPointerEvent& Event);
    // The widgets under the absolute point, from Root down to the deepest (hit-test visibility kept).
    static TArray<FArrangedWidget> FindPathUnderLocation(const TSharedRef<SWidget>& Root, const FGeometry& RootGeometry, const FVector2D& Point);
    TSharedPtr<SWidget> GetMouseCaptor() const;
    // Takes the capture away: the captor hears OnMouseCaptureLost.
    void ReleaseAllPointerCapture();

    // ---- Tool tips
    // Shows ToolTip (null: none): the open one hears OnClosed, the new one OnOpening. An empty tool
    // tip is not opened.
    void UpdateToolTip(const TSharedPtr<SToolTip>& ToolTip);
    void CloseToolTip() { UpdateToolTip(nullptr); }
    const TSharedPtr<SToolTip>& GetActiveToolTip() const { return ActiveToolTip; }

    // ---- Menus
    void PushMenu(const TSharedRef<SWidget>& Parent, const TSharedRef<SWidget>& Content, const FVector2D& SummonLocation, bool bFocusImmediately);
    const TArray<FSlateMenu>& GetMenus() const { return Menus; }
    void DismissAllMenus() { Menus.Empty(); }

private:
    FSlateRenderer Renderer;
    TArray<TUniquePtr<FSlateUser>> Users;
    FOnFocusChanging FocusChangingEvent;
    FOnApplicationActivationStateChanged ActivationStateChangedEvent;
    bool bInitialized = false;
    bool bActive = true;
    TArray<TWeakPtr<SWidget>> HoverPath;
    TSharedPtr<SToolTip> ActiveToolTip;
    TArray<FSlateMenu> Menus;
};
