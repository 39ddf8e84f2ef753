/*
 * Creates the widgets of a tree and looks them up. ConstructWidget records each one in AllWidgets,
 * which FindWidget searches, while ForEachWidget walks down from RootWidget through the panels. A
 * widget that was constructed but never placed under the root is therefore found by name but not
 * visited.
 */
#include "Blueprint/WidgetTree.h"

#include "Blueprint/UserWidget.h"
#include "Components/PanelWidget.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UWidgetTree)
    .Property("RootWidget", &ThisClass::RootWidget, CPF_BlueprintVisible | CPF_Transient)
    .Property("AllWidgets", &ThisClass::AllWidgets, CPF_Transient)
    .Function("ConstructWidget", static_cast<UWidget* (UWidgetTree::*)(UClass*, FName)>(&ThisClass::ConstructWidget), FUNC_BlueprintCallable,
              {"WidgetClass", "WidgetName"})
    .Function("FindWidget", &ThisClass::FindWidget, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"WidgetName"});

UWidget* UWidgetTree::ConstructWidget(UClass* WidgetClass, FName WidgetName)
{
    if (!WidgetClass || !WidgetClass->IsChildOf(UWidget::StaticClass()) || WidgetClass->HasAnyClassFlags(CLASS_Abstract)) return nullptr;
    // A name already taken in this tree is replaced by a unique one: of two requests for "Title",
    // the second widget gets a generated name, and FindWidget("Title") still returns the first.
    const FName Name = WidgetName.IsNone() || FindObject<UObject>(this, *WidgetName.ToString()) ? MakeUniqueObjectName(this, WidgetClass) : WidgetName;
    UWidget* Made = NewObject<UWidget>(this, WidgetClass, Name);
    if (!Made) return nullptr;
    AllWidgets.Add(Made);
    // A user widget is made whole: it gets its own tree at once.
    if (UUserWidget* User = Cast<UUserWidget>(Made)) User->Initialize();
    return Made;
}

UWidget* UWidgetTree::FindWidget(FName WidgetName) const
{
    for (const TObjectPtr<UWidget>& Widget : AllWidgets)
    {
        if (Widget && Widget->GetFName() == WidgetName) return Widget.Get();
    }
    return nullptr;
}

namespace
{
// Visits a widget before its children, which follow in index order. The root has depth 0, so 65
// levels are visited and deeper ones are silently left out.
void VisitFrom(UWidget& Widget, TFunctionRef<void(UWidget&)> Visit, int32 Depth)
{
    // A panel cannot hold itself, but a chain of panels is bounded all the same.
    if (Depth > 64) return;
    Visit(Widget);
    if (const UPanelWidget* Panel = Cast<UPanelWidget>(&Widget))
    {
        for (int32 Index = 0; Index < Panel->GetChildrenCount(); ++Index)
        {
            if (UWidget* Child = Panel->GetChildAt(Index)) VisitFrom(*Child, Visit, Depth + 1);
        }
    }
}
}

void UWidgetTree::ForEachWidget(TFunctionRef<void(UWidget&)> Visit) const
{
    if (RootWidget) VisitFrom(*RootWidget, Visit, 0);
}
