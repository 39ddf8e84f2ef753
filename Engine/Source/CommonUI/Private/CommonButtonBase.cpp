/*
 * Tracks a button's selected and hovered state and picks the text style class that fits both.
 * State changes run their native hooks only when the value really changes, and the style is worked
 * out on request instead of being stored. The input action works alike: a new row handle refreshes
 * the action widget, and the display text is looked up in the table at each call.
 */
#include "CommonButtonBase.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonButtonStyle)
    .Property("NormalTextStyle", &ThisClass::NormalTextStyle, CPF_Edit)
    .Property("NormalHoveredTextStyle", &ThisClass::NormalHoveredTextStyle, CPF_Edit)
    .Property("SelectedTextStyle", &ThisClass::SelectedTextStyle, CPF_Edit)
    .Property("SelectedHoveredTextStyle", &ThisClass::SelectedHoveredTextStyle, CPF_Edit);
IMPLEMENT_ENUM(ECommonInputType);
IMPLEMENT_CLASS(UCommonButtonBase)
    .Property("OnButtonBaseClicked", &ThisClass::OnButtonBaseClicked, CPF_BlueprintAssignable);

void UCommonButtonBase::NativeOnClicked()
{
    // Native listeners hear of the click before the Blueprint-assignable delegate, which also
    // passes the button.
    OnClicked().Broadcast();
    OnButtonBaseClicked.Broadcast(this);
}

// Styles are used through their class default objects, so what these return is shared by all users
// of the class and should be treated as read-only.
UCommonTextStyle* UCommonButtonStyle::GetNormalTextStyle() const { return NormalTextStyle.GetDefaultObject(); }
UCommonTextStyle* UCommonButtonStyle::GetNormalHoveredTextStyle() const { return NormalHoveredTextStyle.GetDefaultObject(); }
UCommonTextStyle* UCommonButtonStyle::GetSelectedTextStyle() const { return SelectedTextStyle.GetDefaultObject(); }
UCommonTextStyle* UCommonButtonStyle::GetSelectedHoveredTextStyle() const { return SelectedHoveredTextStyle.GetDefaultObject(); }

UCommonButtonStyle* UCommonButtonBase::GetStyle() const
{
    return Style.GetDefaultObject();
}

void UCommonButtonBase::SetIsSelected(bool bInSelected)
{
    if (bSelected == bInSelected) return;
    // Updated before the hook, so a hook that asks for the current text style gets the new one.
    bSelected = bInSelected;
    if (bSelected) NativeOnSelected(true);
    else NativeOnDeselected(true);
}

void UCommonButtonBase::SetHovered(bool bInHovered)
{
    if (bHovered == bInHovered) return;
    bHovered = bInHovered;
    if (bHovered) NativeOnHovered();
    else NativeOnUnhovered();
}

TSubclassOf<UCommonTextStyle> UCommonButtonBase::GetCurrentTextStyleClass() const
{
    const UCommonButtonStyle* ButtonStyle = GetStyle();
    if (!ButtonStyle) return nullptr;
    // Selection is tested first, then hover: a selected, hovered button gets
    // SelectedHoveredTextStyle. A style left unset comes back as a null class, with no fallback to
    // the normal one.
    if (bSelected) return bHovered ? ButtonStyle->SelectedHoveredTextStyle : ButtonStyle->SelectedTextStyle;
    return bHovered ? ButtonStyle->NormalHoveredTextStyle : ButtonStyle->NormalTextStyle;
}

void UCommonButtonBase::SetTriggeringInputAction(const FDataTableRowHandle& InInputAction)
{
    if (TriggeringInputAction == InInputAction) return;
    TriggeringInputAction = InInputAction;
    UpdateInputActionWidget();
}

FText UCommonButtonBase::GetInputActionDisplayText() const
{
    const FCommonInputActionDataBase* Row = TriggeringInputAction.GetRow<FCommonInputActionDataBase>();
    return Row ? Row->DisplayName : FText::GetEmpty();
}

void UCommonButtonBase::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UCommonButtonBase* This = static_cast<UCommonButtonBase*>(InThis);
    // The table sits inside the row handle, so it is reported here to keep it alive while the
    // button refers to it.
    Collector.AddReferencedObject(This->TriggeringInputAction.DataTable, This);
    Super::AddReferencedObjects(InThis, Collector);
}
