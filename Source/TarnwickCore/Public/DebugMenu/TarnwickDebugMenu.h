#pragma once

#include "CoreMinimal.h"
#include "DebugMenu/TarnwickDebugData.h"
#include "UObject/ScriptInterface.h"

// A provider of the in-game debug menu: one page built afresh on every call, and the buttons of that
// page coming back when they are used.
class UTarnwickDebugMenu : public UInterface
{
    DECLARE_CLASS(UTarnwickDebugMenu, UInterface)
};

class ITarnwickDebugMenu
{
    DECLARE_INTERFACE_BODY(ITarnwickDebugMenu, UTarnwickDebugMenu)

public:
    virtual FDebugData GetDebugData() = 0;
    // A button of this provider's page was used; the record carries the entered value.
    virtual void OnDebugButtonPressed(const FDebugButtonData& Button) = 0;
};
