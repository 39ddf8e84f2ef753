/*
 * Keeps a button's label in the text style of its current state. The construction, selection and
 * hover hooks all lead to RefreshTextStyle, which has the button style checked, takes the class
 * for the present state from the base button, puts it on the label and raises a script event with
 * it. The base button updates its flags before it calls a selection or hover hook, so the refresh
 * reads the new state.
 */
#include "RZ_CommonTextButtonBase.h"

#include "Logging/LogMacros.h"
#include "RZWidgetLibraryLog.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_CommonTextButtonBase)
    .Property("TextContent", &ThisClass::TextContent, CPF_None)
    .Property("Override_ButtonText", &ThisClass::Override_ButtonText, CPF_Edit)
    .Property("ButtonText", &ThisClass::ButtonText, CPF_Edit)
        .Meta(TEXT("EditCondition"), TEXT("Override_ButtonText"))
        .Meta(TEXT("EditConditionHides"), TEXT("false"))
    .Function("SetText", &ThisClass::SetText, FUNC_BlueprintCallable, {"Text"})
    .Function("RefreshTextStyle", &ThisClass::RefreshTextStyle, FUNC_BlueprintCallable)
    .Event("ReceiveApplyTextStyle", &ThisClass::ReceiveApplyTextStyle_Implementation, FUNC_None, {"TextStyle"});

void URZ_CommonTextButtonBase::SetText(const FText& Text)
{
    if (TextContent) TextContent->SetText(Text);
}

namespace
{
// The text styles a button style must give, each with the name its absence is logged under.
struct FRequiredTextStyle
{
    UCommonTextStyle* (UCommonButtonStyle::*Get)() const;
    const TCHAR* What;
};
constexpr FRequiredTextStyle GRequiredTextStyles[] = {
    {&UCommonButtonStyle::GetNormalTextStyle, TEXT("normal")},
    {&UCommonButtonStyle::GetNormalHoveredTextStyle, TEXT("normal hovered")},
    {&UCommonButtonStyle::GetSelectedTextStyle, TEXT("selected")},
    {&UCommonButtonStyle::GetSelectedHoveredTextStyle, TEXT("selected hovered")},
};
}

bool URZ_CommonTextButtonBase::CheckTextStyles() const
{
    const FString Name = GetName();
    const UCommonButtonStyle* ButtonStyle = GetStyle();
    if (!ButtonStyle)
    {
        UE_LOG(LogCommonTextButtonBase, Error, TEXT("[%s] Does not have a button style set!"), *Name);
        return false;
    }
    // The check ends at the first gap: with both hovered styles missing only "normal hovered" is
    // logged, and "selected hovered" shows up once that one is set.
    for (const FRequiredTextStyle& Required : GRequiredTextStyles)
    {
        if ((ButtonStyle->*Required.Get)()) continue;
        UE_LOG(LogCommonTextButtonBase, Error, TEXT("[%s] Button Style does not have a %s text style set!"), *Name, Required.What);
        return false;
    }
    return true;
}

void URZ_CommonTextButtonBase::RefreshTextStyle()
{
    // All four styles are required although one is applied, so a missing selected style also keeps
    // an unselected button from being restyled.
    if (!CheckTextStyles() || !TextContent) return;
    const TSubclassOf<UCommonTextStyle> TextStyle = GetCurrentTextStyleClass();
    TextContent->SetStyle(TextStyle);
    // Raised by name, which must match the event registered above, after the label already has its
    // new style.
    ProcessEventWithArgs(this, TEXT("ReceiveApplyTextStyle"), TextStyle);
}

void URZ_CommonTextButtonBase::NativePreConstruct()
{
    Super::NativePreConstruct();
    // Without the override the label keeps its own text. The text doesn't depend on the style
    // check.
    if (Override_ButtonText) SetText(ButtonText);
    RefreshTextStyle();
}

void URZ_CommonTextButtonBase::NativeConstruct()
{
    Super::NativeConstruct();
    RefreshTextStyle();
}

void URZ_CommonTextButtonBase::NativeOnSelected(bool bBroadcast)
{
    Super::NativeOnSelected(bBroadcast);
    RefreshTextStyle();
}

void URZ_CommonTextButtonBase::NativeOnDeselected(bool bBroadcast)
{
    Super::NativeOnDeselected(bBroadcast);
    RefreshTextStyle();
}

void URZ_CommonTextButtonBase::NativeOnHovered()
{
    Super::NativeOnHovered();
    RefreshTextStyle();
}

void URZ_CommonTextButtonBase::NativeOnUnhovered()
{
    Super::NativeOnUnhovered();
    RefreshTextStyle();
}
