#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

// The widgets a user widget is made of: the ones the tree constructed (it keeps them) and the root
// that the others hang from, through panels and nested user widgets.
class UWidgetTree : public UObject
{
    DECLARE_CLASS(UWidgetTree, UObject)

public:
    UWidgetTree() = default;

    // A new widget of WidgetClass inside the tree, named WidgetName (a unique name when none or
    // taken), initialized when it is a user widget; null for a class that is no widget or is abstract.
    UWidget* ConstructWidget(UClass* WidgetClass, FName WidgetName);
    template <typename T>
    T* ConstructWidget(UClass* WidgetClass = T::StaticClass(), FName WidgetName = NAME_None)
    {
        return Cast<T>(ConstructWidget(WidgetClass, WidgetName));
    }
    // The widget the tree constructed under that name, or null.
    UWidget* FindWidget(FName WidgetName) const;
    // Every widget under the root, parents before their children, in panel order; a nested user
    // widget is visited, not its own tree.
    void ForEachWidget(TFunctionRef<void(UWidget&)> Visit) const;

    TObjectPtr<UWidget> RootWidget;
    // What the tree constructed, in order.
    TArray<TObjectPtr<UWidget>> AllWidgets;
};
