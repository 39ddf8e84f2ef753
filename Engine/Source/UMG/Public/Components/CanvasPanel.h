#pragma once

#include "Components/PanelWidget.h"
#include "CoreMinimal.h"
#include "Math/Vector2D.h"

// A rectangle of a parent in fractions of its size: (0, 0) is its top left corner, (1, 1) its
// bottom right one.
struct FAnchors
{
    FVector2D Minimum = FVector2D(0.0, 0.0);
    FVector2D Maximum = FVector2D(0.0, 0.0);

    FAnchors() = default;
    FAnchors(double MinX, double MinY, double MaxX, double MaxY) : Minimum(MinX, MinY), Maximum(MaxX, MaxY) {}
    bool operator==(const FAnchors& Other) const = default;
};

// A child's place on a canvas: anchored to the canvas, offset by Position, its own pivot at
// Alignment (fractions of its size), at its desired size when bAutoSize is set and at Size otherwise.
class UCanvasPanelSlot : public UPanelSlot
{
    DECLARE_CLASS(UCanvasPanelSlot, UPanelSlot)

public:
    UCanvasPanelSlot() = default;

    void SetAnchors(const FAnchors& InAnchors) { Anchors = InAnchors; }
    FAnchors GetAnchors() const { return Anchors; }
    void SetAlignment(const FVector2D& InAlignment) { Alignment = InAlignment; }
    FVector2D GetAlignment() const { return Alignment; }
    void SetPosition(const FVector2D& InPosition) { Position = InPosition; }
    FVector2D GetPosition() const { return Position; }
    void SetAutoSize(bool bInAutoSize) { bAutoSize = bInAutoSize; }
    bool GetAutoSize() const { return bAutoSize; }
    void SetSize(const FVector2D& InSize) { Size = InSize; }
    FVector2D GetSize() const { return Size; }

private:
    FAnchors Anchors;
    FVector2D Alignment = FVector2D(0.0, 0.0);
    FVector2D Position = FVector2D(0.0, 0.0);
    bool bAutoSize = false;
    FVector2D Size = FVector2D(100.0, 30.0);
};

// A panel whose children are placed freely, each by its canvas slot.
class UCanvasPanel : public UPanelWidget
{
    DECLARE_CLASS(UCanvasPanel, UPanelWidget)

public:
    UCanvasPanel() = default;

    UCanvasPanelSlot* AddChildToCanvas(UWidget* Content) { return Cast<UCanvasPanelSlot>(AddChild(Content)); }

protected:
    UClass* GetSlotClass() const override { return UCanvasPanelSlot::StaticClass(); }
};
