#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"

class SWidget;

// What a widget answers to an input event: handled stops the event at this widget. A handled reply
// may also ask the application to give the mouse capture to a widget or to release it.
class FReply
{
public:
    static FReply Handled() { return FReply(true); }
    static FReply Unhandled() { return FReply(false); }
    bool IsEventHandled() const { return bHandled; }

    // The widget takes the mouse: every pointer event goes to it until the capture is released.
    FReply& CaptureMouse(const TSharedRef<SWidget>& Widget)
    {
        MouseCaptor = Widget.ToSharedPtr();
        bReleaseMouseCapture = false;
        return *this;
    }
    FReply& ReleaseMouseCapture()
    {
        MouseCaptor.reset();
        bReleaseMouseCapture = true;
        return *this;
    }
    TSharedPtr<SWidget> GetMouseCaptor() const { return MouseCaptor; }
    bool ShouldReleaseMouse() const { return bReleaseMouseCapture; }

private:
    explicit FReply(bool bInHandled) : bHandled(bInHandled) {}
    bool bHandled = false;
    bool bReleaseMouseCapture = false;
    TSharedPtr<SWidget> MouseCaptor;
};
