#pragma once

#include "CommonButtonBase.h"
#include "CoreMinimal.h"
#include "Input/UIActionBinding.h"

class UCommonTextBlock;

// The button an action bar makes for one of the active screens' actions: it shows the action's
// name and keeps the binding it represents.
class UCommonBoundActionButton : public UCommonButtonBase
{
    DECLARE_CLASS(UCommonBoundActionButton, UCommonButtonBase)

public:
    UCommonBoundActionButton() = default;

    // Takes the binding and updates the action widget and the name.
    void SetRepresentedAction(FUIActionBindingHandle InBindingHandle);
    const FUIActionBindingHandle& GetRepresentedAction() const { return BindingHandle; }

    // The action's name, bound by name.
    TObjectPtr<UCommonTextBlock> Text_ActionName;

protected:
    // The name shown: the binding's display name (empty without a binding).
    virtual FText GetActionDisplayName() const;
    // Shows the represented action's name in Text_ActionName.
    void UpdateInputActionWidget() override;

    FUIActionBindingHandle BindingHandle;
};
