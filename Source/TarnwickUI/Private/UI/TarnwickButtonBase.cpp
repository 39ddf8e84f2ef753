/*
 * Decides which text a button shows and hands text and style to script events that apply them. The
 * text comes from the button itself, from a tab descriptor or from the bound input action, and
 * RefreshButtonText picks between them. Construction and a changed input action refresh both style
 * and text, while a changed input method refreshes only the style.
 */
#include "UI/TarnwickButtonBase.h"

#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickButtonBase)
    .Implements<URZ_TabButtonInterface, IRZ_TabButtonInterface>()
    .Event("SetTabLabelInfo", &ThisClass::SetTabLabelInfo_Implementation, FUNC_BlueprintEvent, {"TabDescriptor"})
    .Property("Override_ButtonText", &ThisClass::Override_ButtonText, CPF_Edit | CPF_BlueprintVisible)
    .Property("ButtonText", &ThisClass::ButtonText, CPF_Edit | CPF_BlueprintVisible)
    .Function("SetButtonText", &ThisClass::SetButtonText, FUNC_BlueprintCallable, {"InText"})
    .Event("UpdateButtonStyle", &ThisClass::UpdateButtonStyle_Implementation, FUNC_BlueprintEvent)
    .Event("UpdateButtonText", &ThisClass::UpdateButtonText_Implementation, FUNC_BlueprintEvent, {"InText"});

void UTarnwickButtonBase::SetButtonText(const FText& InText)
{
    // The flag means that the input action's text is preferred over ButtonText. Setting "Quit"
    // clears it and "Quit" is shown; setting an empty text raises it and the action's text is
    // shown if there is one.
    Override_ButtonText = InText.IsEmpty();
    ButtonText = InText;
    RefreshButtonText();
}

void UTarnwickButtonBase::UpdateButtonStyle()
{
    ProcessEventWithArgs(this, TEXT("UpdateButtonStyle"));
}

void UTarnwickButtonBase::UpdateButtonText(const FText& InText)
{
    ProcessEventWithArgs(this, TEXT("UpdateButtonText"), InText);
}

void UTarnwickButtonBase::NativePreConstruct()
{
    Super::NativePreConstruct();
    UpdateButtonStyle();
    RefreshButtonText();
}

void UTarnwickButtonBase::SetTabLabelInfo_Implementation(const FRZ_TabDescriptor& TabDescriptor)
{
    // The tab text is shown directly here. With the flag raised, a later refresh tries the input
    // action's text first and falls back to the tab text kept in ButtonText.
    Override_ButtonText = true;
    ButtonText = TabDescriptor.TabText;
    UpdateButtonText(TabDescriptor.TabText);
}

void UTarnwickButtonBase::UpdateInputActionWidget()
{
    Super::UpdateInputActionWidget();
    UpdateButtonStyle();
    RefreshButtonText();
}

void UTarnwickButtonBase::NativeOnCurrentInputMethodChanged(ECommonInputType CurrentInputType)
{
    Super::NativeOnCurrentInputMethodChanged(CurrentInputType);
    UpdateButtonStyle();
}

void UTarnwickButtonBase::RefreshButtonText()
{
    if (Override_ButtonText || ButtonText.IsEmpty())
    {
        const FText ActionText = GetInputActionDisplayText();
        if (!ActionText.IsEmpty())
        {
            UpdateButtonText(ActionText);
            return;
        }
    }
    // Also reached when the action has no text, so with an empty ButtonText the label is set to
    // empty.
    UpdateButtonText(ButtonText);
}
