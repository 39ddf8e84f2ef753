#pragma once

#include "CommonInputSettings.h"
#include "CommonTextBlock.h"
#include "CommonUserWidget.h"
#include "CommonInputTypeEnum.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

// A button style: among others the text styles of the button's states.
class UCommonButtonStyle : public UObject
{
    DECLARE_CLASS(UCommonButtonStyle, UObject)

public:
    UCommonButtonStyle() = default;

    TSubclassOf<UCommonTextStyle> NormalTextStyle;
    TSubclassOf<UCommonTextStyle> NormalHoveredTextStyle;
    TSubclassOf<UCommonTextStyle> SelectedTextStyle;
    TSubclassOf<UCommonTextStyle> SelectedHoveredTextStyle;

    UCommonTextStyle* GetNormalTextStyle() const;
    UCommonTextStyle* GetNormalHoveredTextStyle() const;
    UCommonTextStyle* GetSelectedTextStyle() const;
    UCommonTextStyle* GetSelectedHoveredTextStyle() const;
};


class UCommonButtonBase;
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FCommonButtonBaseClicked, UCommonButtonBase*, Button);

// A button that may be selected and hovered; its style class says how each state looks.
class UCommonButtonBase : public UCommonUserWidget
{
    DECLARE_CLASS(UCommonButtonBase, UCommonUserWidget)

public:
    DECLARE_MULTICAST_DELEGATE(FCommonButtonClicked);

    UCommonButtonBase() = default;

    // The player clicked the button: NativeOnClicked runs.
    void HandleButtonClicked() { NativeOnClicked(); }
    FCommonButtonClicked& OnClicked() { return OnClickedEvent; }

    void SetStyle(TSubclassOf<UCommonButtonStyle> InStyle) { Style = InStyle; }
    // The style's class default, or null.
    UCommonButtonStyle* GetStyle() const;
    bool GetSelected() const { return bSelected; }
    bool IsHovered() const { return bHovered; }

    // Selecting or deselecting runs the matching hook when the state changes.
    void SetIsSelected(bool bInSelected);
    // The pointer enters or leaves the button.
    void SetHovered(bool bInHovered);

    // The text style class of the current state: selected or not, hovered or not. Null without a
    // style.
    TSubclassOf<UCommonTextStyle> GetCurrentTextStyleClass() const;

    // The input action whose key presses the button; the button's action widget shows it.
    void SetTriggeringInputAction(const FDataTableRowHandle& InInputAction);
    const FDataTableRowHandle& GetTriggeringInputAction() const { return TriggeringInputAction; }
    // The display name of the triggering action's row; empty without an action or row.
    FText GetInputActionDisplayText() const;

    // The player switched to another kind of input.
    void HandleInputMethodChanged(ECommonInputType CurrentInputType) { NativeOnCurrentInputMethodChanged(CurrentInputType); }

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    // Scripts bind to the clicks here.
    FCommonButtonBaseClicked OnButtonBaseClicked;

protected:
    // Broadcasts OnClicked, then OnButtonBaseClicked.
    virtual void NativeOnClicked();
    virtual void NativeOnSelected(bool bBroadcast) {}
    virtual void NativeOnDeselected(bool bBroadcast) {}
    virtual void NativeOnHovered() {}
    virtual void NativeOnUnhovered() {}
    // The action widget took a new input action.
    virtual void UpdateInputActionWidget() {}
    virtual void NativeOnCurrentInputMethodChanged(ECommonInputType CurrentInputType) {}

    TSubclassOf<UCommonButtonStyle> Style;
    FCommonButtonClicked OnClickedEvent;
    FDataTableRowHandle TriggeringInputAction;
    bool bSelected = false;
    bool bHovered = false;
};
