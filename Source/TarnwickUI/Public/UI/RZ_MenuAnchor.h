#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

DECLARE_DYNAMIC_DELEGATE_RetVal(UObject*, FRZ_OnGetUserMenuContentEvent);

// The game's menu anchor: when its menu opens, the anchor asks its content event for the menu's
// widget. The anchor can route that event to the script event GetUserMenuContentWidget.
class URZ_MenuAnchor : public UObject
{
    DECLARE_CLASS(URZ_MenuAnchor, UObject)

public:
    URZ_MenuAnchor() = default;

    // Binds the content event to OnGetUserMenuContentEvent_Response.
    void BindToUserMenuContentEventCallback();
    // Clears the content callback (no object, no function).
    void UnbindFromUserMenuContentEventCallback();
    // What the content's GetUserMenuContentWidget answers.
    UObject* OnGetUserMenuContentEvent_Response();

    // The menu's widget, made by the content (script event); none by default.
    UObject* GetUserMenuContentWidget();
    virtual UObject* GetUserMenuContentWidget_Implementation() { return nullptr; }

    FRZ_OnGetUserMenuContentEvent OnGetUserMenuContentEvent;
};
