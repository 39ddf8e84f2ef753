#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

DECLARE_DYNAMIC_DELEGATE_RetVal(UObject*, FRZ_OnGetUserMenuContentEvent);

// The game's menu anchor. Until the widget layer exists it keeps the callback that makes the menu's
// content when the menu opens.
class URZ_MenuAnchor : public UObject
{
    DECLARE_CLASS(URZ_MenuAnchor, UObject)

public:
    URZ_MenuAnchor() = default;

    // Clears the content callback (no object, no function).
    void UnbindFromUserMenuContentEventCallback();

    FRZ_OnGetUserMenuContentEvent OnGetUserMenuContentEvent;
};
