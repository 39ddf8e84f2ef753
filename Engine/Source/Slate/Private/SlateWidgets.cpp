/*
 * Provides two fixed brushes, a bordered tool tip, an overlay that stacks its children, and a
 * panel that replays its child's recorded drawing. The tool tip and the overlay paint by calling
 * their own ArrangeChildren and handing each child the geometry found there. Every paint method
 * returns the highest layer used, so that the caller can draw above it. The invalidation panel
 * paints its child into a private element list and appends that list to the output until something
 * it depends on changes.
 */
#include "Rendering/DrawElements.h"
#include "Styling/AppStyle.h"
#include "Widgets/SInvalidationPanel.h"
#include "Widgets/SOverlay.h"
#include "Widgets/SToolTip.h"

#include <algorithm>

const FSlateBrush* FAppStyle::GetBrush(FName Name)
{
    // Function statics give the brushes stable addresses, so callers may keep the pointer. Any
    // name other than WhiteBrush gets the default brush, never null.
    static const FSlateBrush White = [] {
        FSlateBrush Brush;
        Brush.ResourceName = FName(TEXT("WhiteBrush"));
        return Brush;
    }();
    static const FSlateBrush Default = [] {
        FSlateBrush Brush;
        Brush.ResourceName = FName(TEXT("Default"));
        return Brush;
    }();
    return Name == FName(TEXT("WhiteBrush")) ? &White : &Default;
}

// ---- SToolTip

void SToolTip::SetContentWidget(const TSharedPtr<SWidget>& InContent)
{
    // The old content leaves the child list before the pointer is overwritten; afterwards there
    // would be no handle left to remove it by. Null content just empties the tool tip.
    if (Content) RemoveChild(*Content);
    Content = InContent;
    if (Content) AddChild(ToSharedRef(Content));
    Invalidate(EInvalidateWidgetReason::Layout);
}

FVector2D SToolTip::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    const FVector2D Inner = Content ? Content->ComputeDesiredSize(LayoutScaleMultiplier) : FVector2D(0.0, 0.0);
    return Inner + FVector2D(TextMargin.GetTotalWidth(), TextMargin.GetTotalHeight());
}

void SToolTip::ArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& OutChildren) const
{
    if (!Content) return;
    const FVector2D Inner = AllottedGeometry.GetLocalSize() - FVector2D(TextMargin.GetTotalWidth(), TextMargin.GetTotalHeight());
    // The clamp keeps a tool tip smaller than its margins from giving the content a negative size.
    OutChildren.Add(FArrangedWidget{Content, AllottedGeometry.MakeChild(FVector2D(TextMargin.Left, TextMargin.Top), Inner.ComponentMax(FVector2D(0.0, 0.0)))});
}

int32 SToolTip::OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const
{
    FSlateDrawElement::MakeBox(OutDrawElements, LayerId, AllottedGeometry.ToPaintGeometry(), &BorderImage);
    int32 Layer = LayerId;
    TArray<FArrangedWidget> Arranged;
    ArrangeChildren(AllottedGeometry, Arranged);
    for (const FArrangedWidget& Child : Arranged) Layer = std::max(Layer, Child.Widget->Paint(Child.Geometry, OutDrawElements, LayerId + 1));
    return Layer;
}

// ---- SOverlay

SOverlay::FSlot& SOverlay::AddSlot(const TSharedRef<SWidget>& Widget, EHorizontalAlignment HAlign, EVerticalAlignment VAlign, const FMargin& Padding)
{
    AddChild(Widget);
    // The returned reference points into Slots, so it should not be kept across another AddSlot,
    // which may move the array's storage.
    FSlot& Slot = Slots.AddDefaulted_GetRef();
    Slot.Widget = Widget.ToSharedPtr();
    Slot.HAlign = HAlign;
    Slot.VAlign = VAlign;
    Slot.Padding = Padding;
    return Slot;
}

FVector2D SOverlay::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    FVector2D Size(0.0, 0.0);
    for (const FSlot& Slot : Slots)
    {
        // A collapsed child takes no room at all, its padding included. ArrangeChildren skips the
        // same slots, so measuring and painting agree.
        if (!Slot.Widget || Slot.Widget->GetVisibility() == EVisibility::Collapsed) continue;
        const FVector2D Child = Slot.Widget->ComputeDesiredSize(LayoutScaleMultiplier)
                                + FVector2D(Slot.Padding.GetTotalWidth(), Slot.Padding.GetTotalHeight());
        // Children share the same area, so each axis takes its own maximum: 40 by 10 and 20 by 30
        // give 40 by 30.
        Size = Size.ComponentMax(Child);
    }
    return Size;
}

namespace
{
// One axis of a slot: where the child starts and how long it is.
void Overlay_AlignAxis(double Room, double Before, double After, double Desired, int32 Alignment, double& OutStart, double& OutLength)
{
    // Room 100 with padding 10 and 20 leaves 70. For a desired length of 30, fill gives start 10
    // and length 70; with length 30, start gives 10, centre 10 + 20 = 30 and end 10 + 40 = 50.
    const double Inner = std::max(0.0, Room - Before - After);
    // 0 fill, 1 start, 2 centre, 3 end (the alignments' order).
    OutLength = Alignment == 0 ? Inner : std::min(Desired, Inner);
    OutStart = Before + (Alignment == 2 ? (Inner - OutLength) * 0.5 : Alignment == 3 ? Inner - OutLength : 0.0);
}
}

void SOverlay::ArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& OutChildren) const
{
    const FVector2D Room = AllottedGeometry.GetLocalSize();
    for (const FSlot& Slot : Slots)
    {
        if (!Slot.Widget || Slot.Widget->GetVisibility() == EVisibility::Collapsed) continue;
        const FVector2D Desired = Slot.Widget->GetDesiredSize();
        double X = 0.0, Width = 0.0, Y = 0.0, Height = 0.0;
        Overlay_AlignAxis(Room.X, Slot.Padding.Left, Slot.Padding.Right, Desired.X, static_cast<int32>(Slot.HAlign), X, Width);
        Overlay_AlignAxis(Room.Y, Slot.Padding.Top, Slot.Padding.Bottom, Desired.Y, static_cast<int32>(Slot.VAlign), Y, Height);
        OutChildren.Add(FArrangedWidget{Slot.Widget, AllottedGeometry.MakeChild(FVector2D(X, Y), FVector2D(Width, Height))});
    }
}

int32 SOverlay::OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const
{
    TArray<FArrangedWidget> Arranged;
    ArrangeChildren(AllottedGeometry, Arranged);
    int32 MaxLayer = LayerId;
    // Each child starts above everything the previous one drew, so later slots cover earlier ones.
    // From layer 5 the first child paints at 6; if it returns 8, the next paints at 9.
    for (const FArrangedWidget& Child : Arranged) MaxLayer = std::max(MaxLayer, Child.Widget->Paint(Child.Geometry, OutDrawElements, MaxLayer + 1));
    return MaxLayer;
}

// ---- SInvalidationPanel

namespace
{
bool InvalidationPanel_NeedsRepaint(const SWidget& Widget)
{
    // One dirty or volatile widget anywhere below is enough, since the cache holds the whole
    // subtree; the walk stops at the first one found.
    if (Widget.NeedsRepaint() || Widget.IsVolatile()) return true;
    for (const TSharedRef<SWidget>& Child : Widget.GetChildren())
    {
        if (InvalidationPanel_NeedsRepaint(Child.Get())) return true;
    }
    return false;
}
}

int32 SInvalidationPanel::OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const
{
    const TSharedPtr<SWidget>& Child = GetChildSlot();
    if (!Child) return LayerId;
    // The recorded elements carry absolute positions and layers, so a new geometry or a new
    // LayerId makes them stale even when no widget changed.
    if (!bHasCache || CachedAt != AllottedGeometry || CachedLayer != LayerId || InvalidationPanel_NeedsRepaint(*Child))
    {
        // Without the reset, the new elements would be added to the old ones and both would be
        // drawn.
        Cache.Reset();
        // The cache starts under the clip in force, so its elements keep it when drawn again.
        const FSlateRect* Clip = OutDrawElements.GetCurrentClip();
        const bool bClipped = Clip != nullptr;
        if (bClipped) Cache.PushClip(*Clip);
        CachedResultLayer = Child->Paint(AllottedGeometry, Cache, LayerId);
        if (bClipped) Cache.PopClip();
        CachedAt = AllottedGeometry;
        CachedLayer = LayerId;
        bHasCache = true;
        ++CachePaints;
    }
    // Runs for a fresh and a reused cache alike, and the stored layer is returned, so the caller
    // sees the same result either way.
    OutDrawElements.Append(Cache.GetElements());
    return CachedResultLayer;
}
