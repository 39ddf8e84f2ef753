#pragma once

#include "CoreMinimal.h"
#include "Math/Vector2D.h"
#include "Templates/SharedPointer.h"
#include "UObject/ObjectMacros.h"

class SWidget;

// Why a widget received a user's focus.
enum class EFocusCause : uint8
{
    Mouse,
    Navigation,
    SetDirectly,
    Cleared,
    OtherWidgetLostFocus,
    WindowActivate,
};

// A user's focus arriving at a widget: why, and for which user.
struct FFocusEvent
{
    DECLARE_STRUCT(FFocusEvent)

    FFocusEvent() = default;
    FFocusEvent(EFocusCause InCause, uint32 InUserIndex) : Cause(InCause), UserIndex(InUserIndex) {}

    EFocusCause GetCause() const { return Cause; }
    uint32 GetUser() const { return UserIndex; }

private:
    EFocusCause Cause = EFocusCause::SetDirectly;
    uint32 UserIndex = 0;
};

// One user of the windowing application (a local player's keyboard, mouse and pad): the widget
// that has the user's focus, the cursor, and the widgets the mouse is locked to or captured by.
class FSlateUser
{
public:
    explicit FSlateUser(int32 InUserIndex) : UserIndex(InUserIndex) {}

    int32 GetUserIndex() const { return UserIndex; }

    TSharedPtr<SWidget> GetFocusedWidget() const { return FocusedWidget.lock(); }
    // True when the focused widget is Widget or lies under it.
    bool HasFocusWithin(const SWidget& Widget) const;

    FVector2D GetCursorPosition() const { return CursorPosition; }
    void SetCursorPosition(FVector2D InPosition) { CursorPosition = InPosition; }

    void LockCursorToWidget(const TSharedRef<SWidget>& Widget) { CursorLockWidget = Widget.ToSharedPtr(); }
    void UnlockCursor() { CursorLockWidget.reset(); }
    TSharedPtr<SWidget> GetCursorLockWidget() const { return CursorLockWidget.lock(); }

    void SetMouseCaptor(const TSharedRef<SWidget>& Widget) { MouseCaptor = Widget.ToSharedPtr(); }
    // Letting the capture go also ends high-precision movement.
    void ReleaseMouseCapture()
    {
        MouseCaptor.reset();
        bHighPrecisionMouse = false;
    }
    TSharedPtr<SWidget> GetMouseCaptor() const { return MouseCaptor.lock(); }

    void UseHighPrecisionMouseMovement(const TSharedRef<SWidget>& Widget) { bHighPrecisionMouse = true; }
    bool IsUsingHighPrecisionMouseMovement() const { return bHighPrecisionMouse; }

private:
    friend class FSlateApplication;

    int32 UserIndex = 0;
    TWeakPtr<SWidget> FocusedWidget;
    FVector2D CursorPosition = FVector2D::ZeroVector;
    TWeakPtr<SWidget> CursorLockWidget;
    TWeakPtr<SWidget> MouseCaptor;
    bool bHighPrecisionMouse = false;
};
