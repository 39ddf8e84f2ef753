/*
 * Holds the state behind the basic widgets: owning player, image brush, button style and button
 * flags. A button's setters store a changed flag and then run the matching hook, from which a
 * derived button can ask GetCurrentTextStyleClass for the look of the new state. Styles are
 * classes, read through their default objects.
 */
#include "RZ_WidgetStandIns.h"

#include "Engine/LocalPlayer.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_ENUM(ESlateVisibility)
    .Value("Visible", ESlateVisibility::Visible)
    .Value("Collapsed", ESlateVisibility::Collapsed)
    .Value("Hidden", ESlateVisibility::Hidden)
    .Value("HitTestInvisible", ESlateVisibility::HitTestInvisible)
    .Value("SelfHitTestInvisible", ESlateVisibility::SelfHitTestInvisible);

IMPLEMENT_CLASS(UWidget)
    .Property("Visibility", &ThisClass::Visibility, CPF_Edit)
    .Function("SetVisibility", &ThisClass::SetVisibility, FUNC_BlueprintCallable, {"InVisibility"})
    .Function("GetVisibility", &ThisClass::GetVisibility, FUNC_BlueprintCallable | FUNC_BlueprintPure);
IMPLEMENT_CLASS(UImage);
IMPLEMENT_CLASS(UUserWidget);
IMPLEMENT_CLASS(UCommonUserWidget);
IMPLEMENT_CLASS(UCommonTextStyle);
IMPLEMENT_CLASS(UCommonTextBlock);
IMPLEMENT_CLASS(UCommonButtonStyle)
    .Property("NormalTextStyle", &ThisClass::NormalTextStyle, CPF_Edit)
    .Property("NormalHoveredTextStyle", &ThisClass::NormalHoveredTextStyle, CPF_Edit)
    .Property("SelectedTextStyle", &ThisClass::SelectedTextStyle, CPF_Edit)
    .Property("SelectedHoveredTextStyle", &ThisClass::SelectedHoveredTextStyle, CPF_Edit);
IMPLEMENT_CLASS(UCommonButtonBase);

ULocalPlayer* UUserWidget::GetOwningLocalPlayer() const
{
    // The player is held weakly: the widget doesn't keep it alive, and the result is null once it
    // is gone.
    return OwningLocalPlayer.Get();
}

void UUserWidget::SetOwningLocalPlayer(ULocalPlayer* InLocalPlayer)
{
    OwningLocalPlayer = InLocalPlayer;
}

void UImage::SetBrushFromMaterial(UMaterialInterface* Material)
{
    BrushResource = Material;
}

UMaterialInstanceDynamic* UImage::GetDynamicMaterial()
{
    // A dynamic instance is itself a material interface, so this test must come first; otherwise
    // each call would wrap the previous instance in a new one.
    if (UMaterialInstanceDynamic* Dynamic = Cast<UMaterialInstanceDynamic>(BrushResource.Get())) return Dynamic;
    UMaterialInterface* Material = Cast<UMaterialInterface>(BrushResource.Get());
    if (!Material) return nullptr;
    UMaterialInstanceDynamic* Dynamic = UMaterialInstanceDynamic::Create(Material, this);
    // Putting the instance on the brush makes later calls return the same one, so parameters set
    // on it last until the brush is replaced.
    BrushResource = Dynamic;
    return Dynamic;
}

// Null when no class is set, which is how the text button's style check finds a missing style.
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
    // Setting the same value again runs no hook.
    if (bSelected == bInSelected) return;
    bSelected = bInSelected;
    if (bSelected) NativeOnSelected(true);
    else NativeOnDeselected(true);
}

void UCommonButtonBase::SetHovered(bool bInHovered)
{
    if (bHovered == bInHovered) return;
    // Stored before the hook, since the hook may read the state to choose a style.
    bHovered = bInHovered;
    if (bHovered) NativeOnHovered();
    else NativeOnUnhovered();
}

TSubclassOf<UCommonTextStyle> UCommonButtonBase::GetCurrentTextStyleClass() const
{
    const UCommonButtonStyle* ButtonStyle = GetStyle();
    if (!ButtonStyle) return nullptr;
    // Selection is decided first and hover picks within it: a selected button gets
    // SelectedTextStyle, under the pointer SelectedHoveredTextStyle, and goes back to
    // NormalHoveredTextStyle if deselected while still hovered. An unset class is returned as it
    // is, with no fallback to another state.
    if (bSelected) return bHovered ? ButtonStyle->SelectedHoveredTextStyle : ButtonStyle->SelectedTextStyle;
    return bHovered ? ButtonStyle->NormalHoveredTextStyle : ButtonStyle->NormalTextStyle;
}
