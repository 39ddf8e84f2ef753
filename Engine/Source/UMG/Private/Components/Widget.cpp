/*
 * Registers the visibility enum and the base widget class, and implements parent lookup and the
 * cached Slate widget. The parent isn't stored on the widget: it is reached through Slot, which
 * the panel sets and clears. TakeWidget builds the Slate widget on first use and keeps it until
 * ReleaseSlateResources drops it.
 */
#include "Components/Widget.h"

#include "Components/PanelWidget.h"
#include "Widgets/SWidget.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ESlateVisibility)
    .Value("Visible", ESlateVisibility::Visible)
    .Value("Collapsed", ESlateVisibility::Collapsed)
    .Value("Hidden", ESlateVisibility::Hidden)
    .Value("HitTestInvisible", ESlateVisibility::HitTestInvisible)
    .Value("SelfHitTestInvisible", ESlateVisibility::SelfHitTestInvisible);

IMPLEMENT_CLASS(UWidget)
    .Property("Visibility", &ThisClass::Visibility, CPF_Edit)
    .Property("bIsEnabled", &ThisClass::bIsEnabled, CPF_Edit)
    .Function("SetIsEnabled", &ThisClass::SetIsEnabled, FUNC_BlueprintCallable, {"bInIsEnabled"})
    .Function("GetIsEnabled", &ThisClass::GetIsEnabled, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Property("Slot", &ThisClass::Slot, CPF_Transient)
    .Function("SetVisibility", &ThisClass::SetVisibility, FUNC_BlueprintCallable, {"InVisibility"})
    .Function("GetVisibility", &ThisClass::GetVisibility, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetParent", &ThisClass::GetParent, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("RemoveFromParent", &ThisClass::RemoveFromParent, FUNC_BlueprintCallable);

UPanelWidget* UWidget::GetParent() const
{
    return Slot ? Slot->Parent.Get() : nullptr;
}

void UWidget::RemoveFromParent()
{
    // The panel does the unlinking and nulls Slot, so a second call finds no parent and does
    // nothing.
    if (UPanelWidget* Parent = GetParent()) Parent->RemoveChild(this);
}

TSharedRef<SWidget> UWidget::TakeWidget()
{
    // RebuildWidget is virtual, so subclasses supply their own Slate widget here; later calls
    // return the same one.
    if (!MyWidget) MyWidget = RebuildWidget().ToSharedPtr();
    return ToSharedRef(MyWidget);
}

TSharedRef<SWidget> UWidget::RebuildWidget()
{
    return MakeShared<SLeafWidget>();
}

void UWidget::ReleaseSlateResources(bool bReleaseChildren)
{
    // Drops only this reference; the next TakeWidget builds a new widget.
    MyWidget.reset();
}
