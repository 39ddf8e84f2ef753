#pragma once

#include "Components/SlateWrapperTypes.h"
#include "CoreMinimal.h"
#include "Extensions/UIComponent.h"

// The game's base of components riding on a widget: its hooks raise script events.
class URZ_UIComponentBase : public UUIComponent
{
    DECLARE_CLASS(URZ_UIComponentBase, UUIComponent)

public:
    URZ_UIComponentBase() = default;

    // The base behaviour, then the script event BP_OnPreConstruct with the flag.
    void PreConstruct(bool bIsDesignTime) override;

    virtual void BP_OnPreConstruct_Implementation(bool bIsDesignTime) {}
};

// A component that shows or hides the content of the widget it rides on.
class URZ_WidgetVisibilityComponent : public URZ_UIComponentBase
{
    DECLARE_CLASS(URZ_WidgetVisibilityComponent, URZ_UIComponentBase)

public:
    URZ_WidgetVisibilityComponent() = default;

    ESlateVisibility Visibility = ESlateVisibility::SelfHitTestInvisible;
};
