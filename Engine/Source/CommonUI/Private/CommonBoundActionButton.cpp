/*
 * Labels a button with the display name of the UI action it represents, refreshing the text
 * whenever a new handle is set.
 */
#include "Input/CommonBoundActionButton.h"

#include "CommonTextBlock.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonBoundActionButton).Property("Text_ActionName", &ThisClass::Text_ActionName, CPF_None);

void UCommonBoundActionButton::SetRepresentedAction(FUIActionBindingHandle InBindingHandle)
{
    BindingHandle = InBindingHandle;
    UpdateInputActionWidget();
}

FText UCommonBoundActionButton::GetActionDisplayName() const
{
    // A handle without a binding yields empty text, which clears the old label.
    const TSharedPtr<FUIActionBinding> Binding = BindingHandle.FindBinding();
    return Binding ? Binding->ActionDisplayName : FText();
}

void UCommonBoundActionButton::UpdateInputActionWidget()
{
    if (Text_ActionName) Text_ActionName->SetText(GetActionDisplayName());
}
