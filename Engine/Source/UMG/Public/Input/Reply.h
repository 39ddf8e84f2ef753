#pragma once

#include "CoreMinimal.h"

// What a widget answers to an input event: handled stops the event at this widget.
class FReply
{
public:
    static FReply Handled() { return FReply(true); }
    static FReply Unhandled() { return FReply(false); }
    bool IsEventHandled() const { return bHandled; }

private:
    explicit FReply(bool bInHandled) : bHandled(bInHandled) {}
    bool bHandled = false;
};
