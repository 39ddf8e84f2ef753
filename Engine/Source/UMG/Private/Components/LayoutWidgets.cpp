/*
 * Registers the size box, spacer, wrap box and menu anchor and defines their less simple methods.
 * Size box and menu anchor replace their content so that one child remains at most, while the wrap
 * box computes a layout without changing itself. The menu anchor works in two ways: with a Slate
 * anchor in MyMenuAnchor it passes opening and closing on to it, and without one it keeps the menu
 * widget itself. Both ways create the menu in MakeMenuWidget and let it go in ReleaseMenuWidget.
 */
#include "Blueprint/UserWidget.h"
#include "Components/MenuAnchor.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "Components/WrapBox.h"
#include "UObject/ReflectionBuilder.h"

#include "Widgets/SNullWidget.h"

#include <algorithm>

IMPLEMENT_CLASS(USizeBox)
    .Property("WidthOverride", &ThisClass::WidthOverride, CPF_Edit | CPF_BlueprintVisible)
    .Property("HeightOverride", &ThisClass::HeightOverride, CPF_Edit | CPF_BlueprintVisible)
    .Property("bOverride_WidthOverride", &ThisClass::bOverride_WidthOverride, CPF_Edit | CPF_BlueprintVisible)
    .Property("bOverride_HeightOverride", &ThisClass::bOverride_HeightOverride, CPF_Edit | CPF_BlueprintVisible)
    .Property("MaxDesiredHeight", &ThisClass::MaxDesiredHeight, CPF_Edit | CPF_BlueprintVisible)
    .Property("bOverride_MaxDesiredHeight", &ThisClass::bOverride_MaxDesiredHeight, CPF_Edit | CPF_BlueprintVisible)
    .Function("SetContent", &ThisClass::SetContent, FUNC_BlueprintCallable, {"Content"})
    .Function("SetWidthOverride", &ThisClass::SetWidthOverride, FUNC_BlueprintCallable, {"InWidth"})
    .Function("SetHeightOverride", &ThisClass::SetHeightOverride, FUNC_BlueprintCallable, {"InHeight"})
    .Function("SetMaxDesiredHeight", &ThisClass::SetMaxDesiredHeight, FUNC_BlueprintCallable, {"InMaxHeight"})
    .Function("ClearMaxDesiredHeight", &ThisClass::ClearMaxDesiredHeight, FUNC_BlueprintCallable)
    .Function("ClearWidthOverride", &ThisClass::ClearWidthOverride, FUNC_BlueprintCallable)
    .Function("ClearHeightOverride", &ThisClass::ClearHeightOverride, FUNC_BlueprintCallable);
IMPLEMENT_CLASS(USpacer)
    .Property("Size", &ThisClass::Size, CPF_Edit | CPF_BlueprintVisible)
    .Function("SetSize", &ThisClass::SetSize, FUNC_BlueprintCallable, {"InSize"})
    .Function("GetSize", &ThisClass::GetSize, FUNC_BlueprintCallable | FUNC_BlueprintPure);
IMPLEMENT_CLASS(UWrapBox)
    .Property("InnerSlotPadding", &ThisClass::InnerSlotPadding, CPF_Edit | CPF_BlueprintVisible)
    .Property("WrapSize", &ThisClass::WrapSize, CPF_Edit | CPF_BlueprintVisible)
    .Property("bExplicitWrapSize", &ThisClass::bExplicitWrapSize, CPF_Edit | CPF_BlueprintVisible)
    .Function("SetInnerSlotPadding", &ThisClass::SetInnerSlotPadding, FUNC_BlueprintCallable, {"InPadding"})
    .Function("SetWrapSize", &ThisClass::SetWrapSize, FUNC_BlueprintCallable, {"InWrapSize"})
    .Function("SetExplicitWrapSize", &ThisClass::SetExplicitWrapSize, FUNC_BlueprintCallable, {"bInExplicitWrapSize"});
IMPLEMENT_CLASS(UMenuAnchor)
    .Property("MenuClass", &ThisClass::MenuClass, CPF_Edit | CPF_BlueprintVisible)
    .Property("MenuWidget", &ThisClass::MenuWidget, CPF_Transient)
    .Function("SetContent", &ThisClass::SetContent, FUNC_BlueprintCallable, {"Content"})
    .Function("Open", &ThisClass::Open, FUNC_BlueprintCallable, {"bFocusMenu"})
    .Function("Close", &ThisClass::Close, FUNC_BlueprintCallable)
    .Function("ToggleOpen", &ThisClass::ToggleOpen, FUNC_BlueprintCallable, {"bFocusOnOpen"})
    .Function("IsOpen", &ThisClass::IsOpen, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("ShouldOpenDueToClick", &ThisClass::ShouldOpenDueToClick, FUNC_BlueprintCallable | FUNC_BlueprintPure);

void USizeBox::SetContent(UWidget* Content)
{
    // Keeps the current child attached when it is set again; null content falls through and clears
    // the box.
    if (Content && GetChildAt(0) == Content) return;
    ClearChildren();
    if (Content) AddChild(Content);
}

// Places children from left to right and wraps them into lines. With a wrap size of 100, padding
// (10, 5) and children of 40x20, 40x30 and 40x10, the first two go to (0, 0) and (50, 0). The
// third would reach 90 + 10 + 40 = 140, so it starts a line at Y = 30 + 5 = 35. The desired size
// is 90x45.
UWrapBox::FArrangement UWrapBox::Arrange(const TArray<FVector2D>& ChildSizes, float Width) const
{
    FArrangement Result;
    // An explicit wrap size replaces the width passed in. The lower limit of 1 keeps a zero or
    // negative width from being used as the limit.
    const double Wrap = std::max(1.0, double(bExplicitWrapSize ? WrapSize : Width));
    double X = 0.0;
    double Y = 0.0;
    double LineHeight = 0.0;
    bool bLineEmpty = true;
    for (const FVector2D& Size : ChildSizes)
    {
        // A child that would pass the wrap size starts a new line, unless it is the line's first.
        if (!bLineEmpty && X + InnerSlotPadding.X + Size.X > Wrap)
        {
            // The finished line's tallest child decides how far down the next line starts, so this
            // must come before LineHeight is reset.
            Y += LineHeight + InnerSlotPadding.Y;
            X = 0.0;
            LineHeight = 0.0;
            bLineEmpty = true;
        }
        // Padding goes only between children of a line, never before the first or after the last.
        if (!bLineEmpty) X += InnerSlotPadding.X;
        Result.Positions.Add(FVector2D(X, Y));
        X += Size.X;
        LineHeight = std::max(LineHeight, Size.Y);
        // The desired width is that of the widest line, which can exceed the wrap size when a
        // single child is wider.
        Result.DesiredSize.X = std::max(Result.DesiredSize.X, X);
        bLineEmpty = false;
    }
    // Y is still the top of the last line here, so that line's height is added, without padding
    // below it.
    if (!ChildSizes.IsEmpty()) Result.DesiredSize.Y = Y + LineHeight;
    return Result;
}

void UMenuAnchor::SetContent(UWidget* Content)
{
    if (Content && GetChildAt(0) == Content) return;
    ClearChildren();
    if (Content) AddChild(Content);
}

UWidget* UMenuAnchor::MakeMenuWidget()
{
    // The callback takes precedence over MenuClass, even when it returns null; the class is not
    // tried after it.
    if (OnGetUserMenuContent) return OnGetUserMenuContent();
    if (MenuClass) return NewObject<UWidget>(this, MenuClass.Get());
    return nullptr;
}

void UMenuAnchor::Open(bool bFocusMenu)
{
    if (IsOpen()) return;
    if (MyMenuAnchor)
    {
        // No menu widget is made on this path; HandleGetMenuContent makes it when the content is
        // asked for.
        MyMenuAnchor->SetIsOpen(true, bFocusMenu);
        return;
    }
    UWidget* Menu = MakeMenuWidget();
    // With nothing to show, the earlier state is left as it was.
    if (!Menu) return;
    MenuWidget = Menu;
    bMenuFocused = bFocusMenu;
}

void UMenuAnchor::ReleaseMenuWidget()
{
    UWidget* Menu = MenuWidget.Get();
    // Cleared before NativeDestruct runs, so that a handler which closes the menu again finds
    // nothing to release and the menu is not destructed twice.
    MenuWidget = nullptr;
    if (UUserWidget* UserMenu = Cast<UUserWidget>(Menu)) UserMenu->NativeDestruct();
}

void UMenuAnchor::Close()
{
    if (MyMenuAnchor) MyMenuAnchor->SetIsOpen(false);
    // If closing the Slate anchor has already led to HandleMenuOpenChanged, MenuWidget is null by
    // now and this second release does nothing.
    ReleaseMenuWidget();
    bMenuFocused = false;
}

TSharedRef<SWidget> UMenuAnchor::HandleGetMenuContent()
{
    MenuWidget = MakeMenuWidget();
    // A shared reference cannot be null, so an absent menu is stood in for by Slate's null widget.
    if (!MenuWidget) return SNullWidget::NullWidget;
    return MenuWidget->TakeWidget();
}

void UMenuAnchor::HandleMenuOpenChanged(bool bIsOpen)
{
    // Releases the menu when the change arrives as a notification and not through Close. Opening
    // needs no work here.
    if (!bIsOpen) ReleaseMenuWidget();
}

void UMenuAnchor::ReleaseSlateResources(bool bReleaseChildren)
{
    Super::ReleaseSlateResources(bReleaseChildren);
    // Once the Slate anchor is dropped, Open and Close work on MenuWidget directly.
    MyMenuAnchor.reset();
}

void UMenuAnchor::ToggleOpen(bool bFocusOnOpen)
{
    // The focus argument matters only when this call opens the menu.
    if (IsOpen()) Close();
    else Open(bFocusOnOpen);
}
