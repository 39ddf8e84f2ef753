#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"

class UPanelWidget;

// Where one child sits in its panel. Each panel kind has its own slot class with its layout values.
class UPanelSlot : public UObject
{
    DECLARE_CLASS(UPanelSlot, UObject)

public:
    UPanelSlot() = default;

    TObjectPtr<UPanelWidget> Parent;
    TObjectPtr<UWidget> Content;
};

// A widget that holds other widgets, one slot each, in the order they were added.
class UPanelWidget : public UWidget
{
    DECLARE_CLASS(UPanelWidget, UWidget)

public:
    UPanelWidget() = default;

    // Adds the widget at the end and answers its new slot; a widget that has a parent leaves it
    // first. Null for no widget.
    UPanelSlot* AddChild(UWidget* Content);
    // False when the widget is not a child of this panel.
    bool RemoveChild(UWidget* Content);
    int32 GetChildrenCount() const { return Slots.Num(); }
    UWidget* GetChildAt(int32 Index) const;
    bool HasChild(const UWidget* Content) const { return GetChildIndex(Content) != INDEX_NONE; }
    int32 GetChildIndex(const UWidget* Content) const;
    void ClearChildren();

    // A panel keeps its children (through their slots) for as long as it lives.
    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

protected:
    // The slot class of this panel kind.
    virtual UClass* GetSlotClass() const { return UPanelSlot::StaticClass(); }
    // A slot was added (its content set) or is being removed (its content still set); nothing by
    // default.
    virtual void OnSlotAdded(UPanelSlot* InSlot) {}
    virtual void OnSlotRemoved(UPanelSlot* InSlot) {}

private:
    TArray<TObjectPtr<UPanelSlot>> Slots;
};
