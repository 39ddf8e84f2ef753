#pragma once

#include "Components/SlateWrapperTypes.h"
#include "CoreMinimal.h"
#include "Extensions/UIComponent.h"

// The game's base of components riding on a widget: each lifecycle hook raises its script event
// after the base behaviour.
class URZ_UIComponentBase : public UUIComponent
{
    DECLARE_CLASS(URZ_UIComponentBase, UUIComponent)

public:
    URZ_UIComponentBase() = default;

    // The widget the component is attached to.
    UWidget* GetOwningWidget() const { return GetOwner(); }

    void Initialize() override;
    void PreConstruct(bool bIsDesignTime) override;
    void Construct() override;
    void Destruct() override;

    virtual void BP_OnInitialized_Implementation() {}
    virtual void BP_OnPreConstruct_Implementation(bool bIsDesignTime) {}
    virtual void BP_OnConstruct_Implementation() {}
    virtual void BP_OnDestruct_Implementation() {}
};

// A component that shows or hides the content of the widget it rides on. Nothing is drawn here: the
// component keeps the visibility that the wrapped content takes.
class URZ_WidgetVisibilityComponent : public URZ_UIComponentBase
{
    DECLARE_CLASS(URZ_WidgetVisibilityComponent, URZ_UIComponentBase)

public:
    URZ_WidgetVisibilityComponent() = default;

    void SetVisibility(ESlateVisibility NewVisibility) { Visibility = NewVisibility; }
    ESlateVisibility GetVisibility() const { return Visibility; }
    // Visible, hit-test-invisible and self-hit-test-invisible content is shown; collapsed and hidden
    // content is not.
    bool IsVisible() const;

    ESlateVisibility Visibility = ESlateVisibility::SelfHitTestInvisible;
};
