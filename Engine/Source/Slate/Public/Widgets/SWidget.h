#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Input/PointerEvent.h"
#include "Input/SlateReply.h"
#include "Layout/Geometry.h"
#include "Math/Vector2D.h"
#include "Templates/SharedPointer.h"
#include "Types/Visibility.h"

// A node of the windowing layer's widget tree: its children and parent, the screen rectangle its
// host gives it, and what a widget does: it paints into a draw element list with the geometry its
// parent arranged for it, answers pointer events (the application routes them: see
// FSlateApplication::RouteMouseEvent), may hold the mouse capture, shows a tool tip while hovered,
// and is repainted when invalidated (or every frame while volatile).
struct FFocusEvent;
class FSlateWindowElementList;
class SToolTip;

// What an invalidation asks for.
enum class EInvalidateWidgetReason : uint8
{
    Layout,
    Paint,
    Volatility,
};

// How a widget clips what it paints.
enum class EWidgetClipping : uint8
{
    Inherit,
    ClipToBounds,
    ClipToBoundsWithoutIntersecting,
    ClipToBoundsAlways,
    OnDemand,
};

// The cursor shown while the pointer is over a widget.
enum class EMouseCursor : uint8
{
    Default,
    ResizeLeftRight,
    ResizeUpDown,
    Hand,
    Crosshairs,
};

class SWidget;

// Data of any kind that code attaches to a widget (found again by its type).
class ISlateMetaData
{
public:
    virtual ~ISlateMetaData() = default;
};

// A child as its parent arranged it.
struct FArrangedWidget
{
    TSharedPtr<SWidget> Widget;
    FGeometry Geometry;
};

class SWidget : public TSharedFromThis<SWidget>
{
public:
    virtual ~SWidget() = default;

    // The application gave this widget a user's focus (it did not have it before). Nothing by
    // default.
    virtual void OnFocusReceived(const FFocusEvent& InFocusEvent) {}

    // Makes Child one of this widget's children (taking it from a parent it had).
    void AddChild(const TSharedRef<SWidget>& Child);
    void RemoveChild(const SWidget& Child);
    const TArray<TSharedRef<SWidget>>& GetChildren() const { return Children; }
    TSharedPtr<SWidget> GetParentWidget() const { return Parent.lock(); }
    // True when Other is this widget or lies under it.
    bool IsSelfOrAncestorOf(const SWidget& Other) const;

    // The widget's rectangle on the screen, in screen pixels.
    void SetScreenRect(FVector2D InPosition, FVector2D InSize);
    FVector2D GetScreenPosition() const { return ScreenPosition; }
    FVector2D GetScreenSize() const { return ScreenSize; }
    FVector2D GetScreenCenter() const { return ScreenPosition + ScreenSize * 0.5; }

    // ---- Painting
    // Paints the widget (clipped to its geometry when its clipping asks for it) and returns the
    // highest layer it used; keeps the geometry and clears the repaint request. Collapsed and hidden
    // widgets paint nothing.
    int32 Paint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const;
    // The widget's own painting; the base paints nothing.
    virtual int32 OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const { return LayerId; }
    // The size the widget asks its parent for, in layout pixels.
    FVector2D GetDesiredSize() const { return ComputeDesiredSize(1.0f); }
    virtual FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const { return FVector2D(0.0, 0.0); }
    // Where the children go within AllottedGeometry (for hit tests and painting), bottom to top.
    virtual void ArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& OutChildren) const {}
    // The geometry of the last paint or hit test.
    const FGeometry& GetCachedGeometry() const { return CachedGeometry; }
    void SetCachedGeometry(const FGeometry& Geometry) const { CachedGeometry = Geometry; }
    int32 GetPaintCount() const { return PaintCount; }

    // ---- Pointer input (routed by the application; Unhandled by default)
    virtual FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual FReply OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    // The base keeps the hovered state.
    virtual void OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { bIsHovered = true; }
    virtual void OnMouseLeave(const FPointerEvent& MouseEvent) { bIsHovered = false; }
    // The capture was taken away (not released by the widget's own reply).
    virtual void OnMouseCaptureLost() {}
    // The first user's mouse captor is this widget.
    bool HasMouseCapture() const;
    bool IsHovered() const { return bIsHovered; }
    // Can the widget itself be hit (its visibility)?
    bool IsHitTestVisible() const { return Visibility == EVisibility::Visible; }
    bool AreChildrenHitTestVisible() const { return Visibility == EVisibility::Visible || Visibility == EVisibility::SelfHitTestInvisible; }

    // ---- Tool tip: shown by the application while the pointer rests on the widget
    void SetToolTip(const TSharedPtr<SToolTip>& InToolTip) { ToolTip = InToolTip; }
    const TSharedPtr<SToolTip>& GetToolTip() const { return ToolTip; }

    // ---- Invalidation and volatility
    // Paint and Layout ask for a repaint; Volatility for the volatility to be looked at again.
    void Invalidate(EInvalidateWidgetReason Reason);
    bool NeedsRepaint() const { return bNeedsRepaint; }
    int32 GetInvalidationCount() const { return InvalidationCount; }
    // A volatile widget is painted every frame, never from a cache.
    void ForceVolatile(bool bForce) { bForceVolatile = bForce; }
    bool IsVolatile() const { return bForceVolatile || ComputeVolatility(); }
    bool IsForcedVolatile() const { return bForceVolatile; }
    virtual bool ComputeVolatility() const { return false; }

    // ---- Metadata: the first attached of that type, or null
    template <typename MetaDataT>
    TSharedPtr<MetaDataT> GetMetaData() const
    {
        for (const TSharedRef<ISlateMetaData>& Entry : MetaData)
        {
            if (TSharedPtr<MetaDataT> Found = std::dynamic_pointer_cast<MetaDataT>(Entry.ToSharedPtr())) return Found;
        }
        return nullptr;
    }
    void AddMetadata(const TSharedRef<ISlateMetaData>& Entry) { MetaData.Add(Entry); }

    // ---- Settings
    void SetClipping(EWidgetClipping InClipping) { Clipping = InClipping; }
    EWidgetClipping GetClipping() const { return Clipping; }
    void SetCursor(EMouseCursor InCursor) { Cursor = InCursor; }
    EMouseCursor GetCursor() const { return Cursor; }
    void SetCanTick(bool bInCanTick) { bCanTick = bInCanTick; }
    bool GetCanTick() const { return bCanTick; }
    void SetVisibility(EVisibility InVisibility) { Visibility = InVisibility; }
    EVisibility GetVisibility() const { return Visibility; }

private:
    TArray<TSharedRef<SWidget>> Children;
    TWeakPtr<SWidget> Parent;
    FVector2D ScreenPosition = FVector2D::ZeroVector;
    FVector2D ScreenSize = FVector2D::ZeroVector;

    TSharedPtr<SToolTip> ToolTip;
    TArray<TSharedRef<ISlateMetaData>> MetaData;
    mutable FGeometry CachedGeometry;
    mutable int32 PaintCount = 0;
    mutable bool bNeedsRepaint = true;
    int32 InvalidationCount = 0;
    bool bForceVolatile = false;
    bool bIsHovered = false;
    bool bCanTick = true;
    EWidgetClipping Clipping = EWidgetClipping::Inherit;
    EMouseCursor Cursor = EMouseCursor::Default;
    EVisibility Visibility = EVisibility::Visible;
};

// A widget without children.
class SLeafWidget : public SWidget
{
};

// A widget with one child slot.
class SCompoundWidget : public SWidget
{
public:
    // The child; null: the slot is empty.
    void SetChildSlot(const TSharedPtr<SWidget>& Content);
    const TSharedPtr<SWidget>& GetChildSlot() const { return ChildSlot; }

    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& OutChildren) const override;
    int32 OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const override;

private:
    TSharedPtr<SWidget> ChildSlot;
};
