#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"

// A switcher that shows one of its child widgets at a time (nothing is drawn; it keeps its children
// in order and the index it shows).
class UCommonAnimatedSwitcher : public UWidget
{
    DECLARE_CLASS(UCommonAnimatedSwitcher, UWidget)

public:
    UCommonAnimatedSwitcher() = default;

    void AddChild(UWidget* Child)
    {
        if (Child && !Children.Contains(Child)) Children.Add(Child);
    }
    bool RemoveChild(UWidget* Child) { return Children.Remove(Child) > 0; }
    bool HasChild(const UWidget* Child) const { return Children.Contains(Child); }
    const TArray<TObjectPtr<UWidget>>& GetChildren() const { return Children; }

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
    {
        UCommonAnimatedSwitcher* This = static_cast<UCommonAnimatedSwitcher*>(InThis);
        for (TObjectPtr<UWidget>& Child : This->Children) Collector.AddReferencedObject(Child, This);
        Super::AddReferencedObjects(InThis, Collector);
    }

private:
    TArray<TObjectPtr<UWidget>> Children;
};
