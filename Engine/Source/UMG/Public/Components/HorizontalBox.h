#pragma once

#include "Components/PanelWidget.h"
#include "CoreMinimal.h"

// How much of a box's width a child takes: what it asks for, or a share of what is left.
enum class ESlateSizeRule : uint8
{
    Automatic,
    Fill,
};
DECLARE_ENUM(ESlateSizeRule)

class UHorizontalBoxSlot : public UPanelSlot
{
    DECLARE_CLASS(UHorizontalBoxSlot, UPanelSlot)

public:
    UHorizontalBoxSlot() = default;

    void SetSizeRule(ESlateSizeRule InRule) { SizeRule = InRule; }
    ESlateSizeRule SizeRule = ESlateSizeRule::Automatic;
};

// A panel whose children stand side by side, left to right in the order they were added.
class UHorizontalBox : public UPanelWidget
{
    DECLARE_CLASS(UHorizontalBox, UPanelWidget)

public:
    UHorizontalBox() = default;

    UHorizontalBoxSlot* AddChildToHorizontalBox(UWidget* Content) { return Cast<UHorizontalBoxSlot>(AddChild(Content)); }

protected:
    UClass* GetSlotClass() const override { return UHorizontalBoxSlot::StaticClass(); }
};
