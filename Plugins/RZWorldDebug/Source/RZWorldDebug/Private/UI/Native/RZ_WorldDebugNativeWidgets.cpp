/*
 * Draws the debugger's custom Slate and UMG widgets, most of which come in two halves: a UObject
 * that holds the settings and a Slate widget that reads them back while painting. Painter drawings
 * and immediate-mode content go through two steps. OnPaint appends a custom element to the
 * window's draw list, and that element's DrawImGui does the actual drawing later, in the ImGui
 * pass. Because objects may vanish between those steps, callbacks and elements check their target
 * again before using it. Drags on the resize handle end in the shared preferences, not in the
 * widget itself.
 */
#include "UI/RZ_WorldDebugNativeWidgets.h"

#include "Framework/Application/SlateApplication.h"
#include "ImGuiIntegration.h"
#include "ImGuiSlateRenderer.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Blueprint/WidgetTree.h"
#include "Map/RZ_WorldDebugImGuiReplay.h"
#include "MM.h"
#include "Rendering/DrawElements.h"
#include "UI/RZ_WorldDebugStatsPanel.h"
#include "Styling/AppStyle.h"
#include "UI/RZ_WorldDebugPanelBlocks.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"
#include "Widgets/Input/SComboButton.h"
#include "Widgets/Layout/SBox.h"
#include "Widgets/SNullWidget.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(URZ_WorldDebugEmmsWidget);
IMPLEMENT_CLASS(URZ_WorldDebugEmmsView);
IMPLEMENT_CLASS(URZ_WorldDebugEmmsExtension);
IMPLEMENT_CLASS(URZ_WorldDebugMenuAnchor);
IMPLEMENT_CLASS(URZ_WorldDebugHealthIcon).Property("Level", &ThisClass::Level, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_CLASS(URZ_WorldDebugResizeHandle)
    .Property("bLegend", &ThisClass::bLegend, CPF_Edit | CPF_BlueprintVisible)
    .Property("bStats", &ThisClass::bStats, CPF_Edit | CPF_BlueprintVisible)
    .Property("Width", &ThisClass::Width, CPF_Edit | CPF_BlueprintVisible)
    .Property("MaxWidth", &ThisClass::MaxWidth, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_CLASS(URZ_WorldDebugGlyph)
    .Property("Kind", &ThisClass::Kind, CPF_Edit | CPF_BlueprintVisible)
    .Property("Color", &ThisClass::Color, CPF_Edit | CPF_BlueprintVisible)
    .Property("SecondColor", &ThisClass::SecondColor, CPF_Edit | CPF_BlueprintVisible)
    .Property("Text", &ThisClass::Text, CPF_Edit | CPF_BlueprintVisible);

// ---- Painter elements in a Slate list

class FRZ_WorldDebugSlateElement final : public IImGuiCustomSlateElement
{
public:
    FRZ_WorldDebugSlateElement(const FRZ_WorldDebugGeometry& InGeometry, FRZ_WorldDebugDrawList&& InElements, bool bInKeepReplay)
        : Geometry(InGeometry), Elements(MoveTemp(InElements)), bKeepReplay(bInKeepReplay)
    {
    }
    void DrawImGui(ImDrawList& DrawList, const FSlateDrawElement& Element) const override
    {
        // Both branches draw the same elements with the same geometry. The first goes through
        // Kept, which is mutable because this method is const yet has to record what it appended.
        if (bKeepReplay) Kept.Replay(DrawList, Elements, Geometry);
        else ReplayWorldDebugDrawList(DrawList, Elements, Geometry);
    }

    const FRZ_WorldDebugGeometry Geometry;
    const FRZ_WorldDebugDrawList Elements;
    const bool bKeepReplay = false;
    // What the last replay appended to the window's draw list (only while kept is asked for).
    mutable FRZ_WorldDebugKeptReplay Kept;
};

// Moves the recorded elements into a payload and appends it to the list. The shared reference made
// here ends on return, so the returned payload lives just as long as the draw element keeps it;
// callers must not hold the reference past the list.
const FRZ_WorldDebugSlateElement& AddWorldDebugPainterElement(FSlateWindowElementList& OutDrawElements, int32 Layer,
                                                              const FRZ_WorldDebugGeometry& Geometry, FRZ_WorldDebugDrawList&& Elements, bool bKeepReplay)
{
    const TSharedRef<FRZ_WorldDebugSlateElement> Payload = MakeShared<FRZ_WorldDebugSlateElement>(Geometry, MoveTemp(Elements), bKeepReplay);
    FSlateDrawElement::MakeCustom(OutDrawElements, Layer, Payload.ToSharedPtr());
    // MakeCustom is given no geometry, so position and size are written onto the element it has
    // just appended. Nothing may be appended in between, as Last() would then be another element.
    // A local size of 200 x 100 at scale 1.5 covers 300 x 150.
    FSlateDrawElement& Added = OutDrawElements.GetMutableElements().Last();
    Added.Position = Geometry.Offset;
    Added.Size = Geometry.LocalSize * Geometry.Scale;
    return Payload.Get();
}

// Collects the painter recordings in list order. The pointers lead into payloads owned by the
// list's elements and dangle once those are released.
TArray<const FRZ_WorldDebugDrawList*> FindWorldDebugPainterElements(const FSlateWindowElementList& List)
{
    TArray<const FRZ_WorldDebugDrawList*> Found;
    for (const FSlateDrawElement& Element : List.GetElements())
    {
        // The cast gives null both for elements without a custom payload and for payloads of
        // another type, so boxes, lines and hosted views are skipped.
        if (const auto* Payload = dynamic_cast<const FRZ_WorldDebugSlateElement*>(Element.Custom.get())) Found.Add(&Payload->Elements);
    }
    return Found;
}

TArray<const FRZ_WorldDebugKeptReplay*> FindWorldDebugKeptReplays(const FSlateWindowElementList& List)
{
    TArray<const FRZ_WorldDebugKeptReplay*> Found;
    for (const FSlateDrawElement& Element : List.GetElements())
    {
        // A painter element without a kept replay still adds a null entry, so index N here and
        // index N in FindWorldDebugPainterElements mean the same element.
        if (const auto* Payload = dynamic_cast<const FRZ_WorldDebugSlateElement*>(Element.Custom.get())) Found.Add(Payload->bKeepReplay ? &Payload->Kept : nullptr);
    }
    return Found;
}

// LocalSize stays unscaled while Offset is absolute, so a user has to multiply the size by Scale,
// as AddWorldDebugPainterElement does.
FRZ_WorldDebugGeometry ToWorldDebugGeometry(const FGeometry& Geometry)
{
    FRZ_WorldDebugGeometry Result;
    Result.LocalSize = Geometry.GetLocalSize();
    Result.Offset = Geometry.GetAbsolutePosition();
    Result.Scale = Geometry.GetScale();
    return Result;
}

// ---- Immediate-mode widgets

void URZ_WorldDebugEmmsWidget::ReleaseSlateResources(bool bReleaseChildren)
{
    UMMWidget::ReleaseSlateResources(bReleaseChildren);
    // The layout root the kit builds into and this widget's own Slate widget; the tree's root
    // widget is the tree's to release, and one widget is released once.
    UWidget* LayoutRoot = GetRootWidget();
    // Without a widget tree this is null, and a layout root other than this widget is then
    // released below.
    UWidget* TreeRoot = WidgetTree ? WidgetTree->RootWidget.Get() : nullptr;
    if (LayoutRoot && LayoutRoot != TreeRoot && LayoutRoot != this) LayoutRoot->ReleaseSlateResources(bReleaseChildren);
    // The qualified call runs the base release for this widget's own Slate widget; an unqualified
    // one would enter this override again without end.
    UWidget::ReleaseSlateResources(bReleaseChildren);
}

void URZ_WorldDebugEmmsView::DrawWidget_Implementation()
{
    if (DrawCallback) DrawCallback();
}

// ---- SEmmsHost

namespace
{
// Draws a host's view where the host was painted, in the window's ImGui pass.
class FRZ_WorldDebugEmmsHostElement final : public IImGuiCustomSlateElement
{
public:
    explicit FRZ_WorldDebugEmmsHostElement(URZ_WorldDebugEmmsView* InView) : View(InView) {}
    void DrawImGui(ImDrawList& DrawList, const FSlateDrawElement& Element) const override
    {
        URZ_WorldDebugEmmsView* Live = View.Get();
        // The view may have been collected since the host was painted, and the ImGui cursor calls
        // below need a frame in progress.
        if (!Live || !FImGuiIntegration::IsFrameInProgress()) return;
        // The view lays itself out from the ImGui cursor, so the cursor is moved to where the host
        // was painted and put back afterwards; otherwise later content in the same window would
        // start at the wrong place.
        const ImVec2 Saved = ImGui::GetCursorScreenPos();
        ImGui::SetCursorScreenPos(ImVec2(static_cast<float>(Element.Position.X), static_cast<float>(Element.Position.Y)));
        Live->DrawFrame();
        ImGui::SetCursorScreenPos(Saved);
    }

private:
    TWeakObjectPtr<URZ_WorldDebugEmmsView> View;
};
}

SEmmsHost::SEmmsHost(TFunction<void()> Content)
{
    Construct(MoveTemp(Content));
}

SEmmsHost::~SEmmsHost()
{
    // Balances the AddToRoot in Construct. Without it the garbage collector would keep the view
    // for the rest of the run.
    if (View) View->RemoveFromRoot();
    View = nullptr;
}

void SEmmsHost::Construct(TFunction<void()> Content)
{
    URZ_WorldDebugEmmsView* NewView = NewObject<URZ_WorldDebugEmmsView>(GetTransientPackage());
    // Construct may run more than once: the former view is unrooted so that it can be collected,
    // and just the newest stays pinned by the root set while the host lives.
    if (View && View != NewView) View->RemoveFromRoot();
    NewView->AddToRoot();
    View = NewView;
    View->DrawCallback = MoveTemp(Content);
    SetChildSlot(View->TakeWidget().ToSharedPtr());
}

FVector2D SEmmsHost::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    // The measure comes from the view's root widget, and the layout scale is not applied here. A
    // host without a view takes no room.
    return View ? View->GetDesiredSize(View->GetRootWidget()) : FVector2D(0.0, 0.0);
}

int32 SEmmsHost::OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const
{
    if (!View) return LayerId;
    FSlateDrawElement::MakeCustom(OutDrawElements, LayerId, MakeShared<FRZ_WorldDebugEmmsHostElement>(View).ToSharedPtr());
    // DrawImGui gets no geometry, so the absolute position stored on the element is how it learns
    // where to draw. The absolute size already includes the scale.
    FSlateDrawElement& Added = OutDrawElements.GetMutableElements().Last();
    Added.Position = AllottedGeometry.GetAbsolutePosition();
    Added.Size = AllottedGeometry.GetAbsoluteSize();
    return LayerId;
}

// ---- SEmmsTooltip

namespace
{
// Raised while a tool tip's content callback runs, so that code reached from the callback can ask
// whether it is drawing inside a tool tip.
bool GWorldDebugDrawingTooltipContent = false;
}

bool IsDrawingWorldDebugTooltipContent()
{
    return GWorldDebugDrawingTooltipContent;
}

const FSlateBrush& SEmmsTooltip::GetBorderBrush()
{
    // Built on first use and then shared by the tool tips; being static, it keeps the returned
    // reference valid.
    static const FSlateRoundedBoxBrush Brush(FLinearColor(0.012f, 0.022f, 0.035f, 1.0f), 4.0f, FLinearColor(0.12f, 0.27f, 0.35f, 1.0f), 1.0f);
    return Brush;
}

SEmmsTooltip::SEmmsTooltip(TFunction<void()> InContentCallback, float InWrapWidth) : ContentCallback(MoveTemp(InContentCallback)), WrapWidth(InWrapWidth)
{
    TextMargin = FMargin(10.0f);
    BorderImage = GetBorderBrush();
}

void SEmmsTooltip::DrawContent() const
{
    // The former value is restored instead of writing false: if one tool tip's content draws
    // another's, the flag must still be true when control returns to the outer one.
    const bool bWasDrawing = GWorldDebugDrawingTooltipContent;
    GWorldDebugDrawingTooltipContent = true;
    UMM::BeginSizeBox(WrapWidth, -1.0f);
    UMM::BeginVerticalBox();
    if (ContentCallback) ContentCallback();
    // The two End calls close the vertical box first and then the size box. Each Begin needs its
    // End even when there is no callback, or later widgets would land inside these boxes.
    UMM::End();
    UMM::End();
    GWorldDebugDrawingTooltipContent = bWasDrawing;
}

// Makes a new host each time the tool tip opens, and OnClosed resets it, so the host and its
// rooted view are tied to the time the tool tip is shown.
void SEmmsTooltip::OnOpening()
{
    // A weak pointer: the host lives in this tool tip.
    const TWeakPtr<SWidget> WeakSelf = weak_from_this();
    SetContentWidget(MakeShared<SEmmsHost>([WeakSelf] {
        if (const TSharedPtr<SWidget> Self = WeakSelf.lock()) static_cast<const SEmmsTooltip&>(*Self).DrawContent();
    }).ToSharedPtr());
}

void SEmmsTooltip::OnClosed()
{
    ResetContentWidget();
}

TSharedPtr<SEmmsTooltip> MakeEmmsTooltip(TFunction<void()> ContentCallback, float WrapWidth)
{
    // Shared ownership is required: OnOpening takes a weak pointer to the tool tip itself, which
    // would be empty for an instance not held by a shared pointer, and the content would then stay
    // blank.
    return std::make_shared<SEmmsTooltip>(MoveTemp(ContentCallback), WrapWidth);
}

// ---- Health icon

FLinearColor GetWorldDebugHealthIconTint(uint8 Level)
{
    // Levels 1 to 4 give green, amber, red and blue; 0 and anything above 4 fall to grey.
    // GetWorldDebugHealthIconShapes switches on the same levels, so a new level needs a case in
    // both.
    switch (Level)
    {
    case 1: return FLinearColor(0.28f, 0.90f, 0.53f, 1.0f);
    case 2: return FLinearColor(1.0f, 0.70f, 0.16f, 1.0f);
    case 3: return FLinearColor(1.0f, 0.25f, 0.30f, 1.0f);
    case 4: return FLinearColor(0.25f, 0.72f, 1.0f, 1.0f);
    default: return FLinearColor(0.48f, 0.48f, 0.48f, 1.0f);
    }
}

// Returns one open polyline per inner array, in units around the icon's centre with Y pointing
// down. SHealthIcon::OnPaint multiplies by 6, so the point (0.8, -0.65) lands 4.8 to the right of
// the centre and 3.9 above it.
TArray<TArray<FVector2D>> GetWorldDebugHealthIconShapes(uint8 Level)
{
    auto Circle = [] {
        TArray<FVector2D> Points;
        // Thirteen points at 30 degree steps: the last, at 360 degrees, falls on the first again
        // and closes the ring, since the line drawing does not join the ends itself.
        for (int32 Step = 0; Step <= 12; ++Step)
        {
            const double Angle = Step * 30.0 * UE_PI / 180.0;
            Points.Add(FVector2D(std::cos(Angle), std::sin(Angle)));
        }
        return Points;
    };
    switch (Level)
    {
    case 1: return {{FVector2D(-0.7, 0.0), FVector2D(-0.2, 0.55), FVector2D(0.8, -0.65)}};
    case 2:
        // A triangle, closed by repeating its first point, around the stem and dot of an
        // exclamation mark. The dot is a very short line, because shapes consist of lines alone.
        return {{FVector2D(0.0, -1.0), FVector2D(1.0, 0.85), FVector2D(-1.0, 0.85), FVector2D(0.0, -1.0)},
                {FVector2D(0.0, -0.35), FVector2D(0.0, 0.2)},
                {FVector2D(0.0, 0.45), FVector2D(0.0, 0.55)}};
    case 3: return {Circle(), {FVector2D(-0.4, -0.4), FVector2D(0.4, 0.4)}, {FVector2D(-0.4, 0.4), FVector2D(0.4, -0.4)}};
    // A ring around a letter i: the short upper line is the dot, the longer lower one the stem.
    case 4: return {Circle(), {FVector2D(0.0, -0.5), FVector2D(0.0, -0.4)}, {FVector2D(0.0, -0.1), FVector2D(0.0, 0.5)}};
    default:
        // A question mark without a ring: one bent line for the hook and a short one for the dot.
        return {{FVector2D(-0.45, -0.45), FVector2D(-0.25, -0.75), FVector2D(0.25, -0.75), FVector2D(0.45, -0.4), FVector2D(0.0, 0.05), FVector2D(0.0, 0.2)},
                {FVector2D(0.0, 0.6), FVector2D(0.0, 0.8)}};
    }
}

TSharedRef<SWidget> URZ_WorldDebugHealthIcon::RebuildWidget()
{
    // The widget asks for Level through this callback at each paint, so a changed Level shows
    // without rebuilding. Once the object is gone the answer is 0, the grey question mark.
    const TWeakObjectPtr<URZ_WorldDebugHealthIcon> WeakThis(this);
    return MakeShared<SHealthIcon>([WeakThis]() -> uint8 {
        const URZ_WorldDebugHealthIcon* Icon = WeakThis.Get();
        return Icon ? Icon->Level : 0;
    });
}

int32 SHealthIcon::OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const
{
    // Without a callback the widget keeps the Level it already has.
    if (LevelAttribute) Level = LevelAttribute();
    const FVector2D Centre = AllottedGeometry.GetLocalSize() * 0.5;
    const FLinearColor Tint = GetWorldDebugHealthIconTint(Level);
    for (const TArray<FVector2D>& Shape : GetWorldDebugHealthIconShapes(Level))
    {
        TArray<FVector2D> Points;
        Points.Reserve(Shape.Num());
        // The factor is in local units and does not depend on the widget's size: a larger slot
        // centres the icon but does not enlarge it. Shapes that reach from -1 to 1 come out 12
        // units wide.
        for (const FVector2D& Point : Shape) Points.Add(Centre + Point * 6.0);
        FSlateDrawElement::MakeLines(OutDrawElements, LayerId, AllottedGeometry.ToPaintGeometry(), Points, ESlateDrawEffect::None, Tint, true, 1.4f);
    }
    return LayerId;
}

// ---- Glyph

FRZ_WorldDebugGlyphSettings URZ_WorldDebugGlyph::GetSettings() const
{
    // Copies the fields into a plain struct, so the glyph painting code needs no access to the
    // widget object. Layer, NetKind and Trigger are not among the properties registered at the
    // top.
    FRZ_WorldDebugGlyphSettings Settings;
    Settings.Kind = Kind;
    Settings.Color = Color;
    Settings.SecondColor = SecondColor;
    Settings.Layer = Layer;
    Settings.NetKind = NetKind;
    Settings.Trigger = Trigger;
    Settings.Text = Text;
    return Settings;
}

TSharedRef<SWidget> URZ_WorldDebugGlyph::RebuildWidget()
{
    return MakeShared<SRZ_WorldDebugGlyph>(this);
}

int32 SRZ_WorldDebugGlyph::OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const
{
    const URZ_WorldDebugGlyph* Glyph = Owner.Get();
    if (!Glyph) return LayerId;
    const FRZ_WorldDebugGeometry Geometry = ToWorldDebugGeometry(AllottedGeometry);
    FRZ_WorldDebugDrawList Elements;
    {
        // The inner block ends the painter's life before Elements is moved into the draw list, so
        // no painter is left working on a moved-from list.
        FRZ_WorldDebugPainter Painter(Geometry, Elements, FRZ_WorldDebugFixedTextMetrics::Get(), static_cast<uint32>(LayerId));
        PaintWorldDebugGlyphKind(Painter, Glyph->GetSettings());
    }
    AddWorldDebugPainterElement(OutDrawElements, LayerId, Geometry, MoveTemp(Elements));
    return LayerId;
}

// ---- Resize handle

namespace
{
// The preferences' panel width of the handle's panel, and the change notice.
void ResizeHandle_Store(URZ_WorldDebugPreferences& Preferences, bool bLegend, bool bStats, double Width)
{
    // bStats is tested first and wins if both flags are set; with neither set the width belongs to
    // the inspector.
    if (bStats) Preferences.StatsWidth = Width;
    else if (bLegend) Preferences.LegendWidth = Width;
    else Preferences.InspectorWidth = Width;
    // Comes after the write, so that whoever reacts to the notice reads the new width.
    Preferences.NotifyChanged(false);
}
} // namespace

double ComputeWorldDebugResizedWidth(double StartWidth, double Delta, double MaxWidth, bool bInspector, bool bStats)
{
    // The inspector grows when its handle is dragged left, so its delta is negated: a drag of 30
    // to the right passes -30 for the inspector and +30 for the other panels. The limits are
    // applied in ClampResizeWidth.
    return RZWorldDebugStats::ClampResizeWidth(bStats, StartWidth, bInspector ? -Delta : Delta, MaxWidth);
}

void ApplyWorldDebugPanelWidth(bool bLegend, bool bStats, double Width)
{
    ResizeHandle_Store(GetWorldDebugPreferences(), bLegend, bStats, Width);
}

TSharedRef<SWidget> URZ_WorldDebugResizeHandle::RebuildWidget()
{
    const TSharedRef<SRZ_WorldDebugResizeHandle> Handle = MakeShared<SRZ_WorldDebugResizeHandle>(this);
    Handle->SetCursor(EMouseCursor::ResizeLeftRight);
    Handle->SetCanTick(false);
    return Handle;
}

FReply SRZ_WorldDebugResizeHandle::OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    const URZ_WorldDebugResizeHandle* Handle = Owner.Get();
    if (!Handle || MouseEvent.GetEffectingButton() != EKeys::LeftMouseButton) return FReply::Unhandled();
    // The press position and the width at that moment stay fixed for the whole drag; OnMouseMove
    // works out each new width from these two.
    PressX = MouseEvent.GetScreenSpacePosition().X;
    StartWidth = Handle->Width;
    // With the mouse captured, moves keep arriving after the pointer has left the narrow handle.
    return FReply::Handled().CaptureMouse(ToSharedRef(shared_from_this()));
}

FReply SRZ_WorldDebugResizeHandle::OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    const URZ_WorldDebugResizeHandle* Handle = Owner.Get();
    if (!Handle || !HasMouseCapture()) return FReply::Unhandled();
    // Screen pixels become local units through the scale, with 1 standing in for a scale of zero
    // or less to avoid a division by zero. Pressed at 500 and now at 560 with scale 1.5, the delta
    // is 40.
    const double Scale = MyGeometry.GetScale() > 0.0f ? MyGeometry.GetScale() : 1.0;
    const double Delta = (MouseEvent.GetScreenSpacePosition().X - PressX) / Scale;
    const bool bInspector = !Handle->bStats && !Handle->bLegend;
    // Delta covers the whole drag since the press, so it is added to StartWidth and not to the
    // current width, which already contains the earlier moves. Each move stores the width and
    // sends the change notice.
    ApplyWorldDebugPanelWidth(Handle->bLegend, Handle->bStats, ComputeWorldDebugResizedWidth(StartWidth, Delta, Handle->MaxWidth, bInspector, Handle->bStats));
    return FReply::Handled();
}

FReply SRZ_WorldDebugResizeHandle::OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    // Nothing is stored on release, as the last move has already applied the width. A release
    // without capture does not belong to a drag and is left to other widgets.
    if (MouseEvent.GetEffectingButton() != EKeys::LeftMouseButton || !HasMouseCapture()) return FReply::Unhandled();
    return FReply::Handled().ReleaseMouseCapture();
}

int32 SRZ_WorldDebugResizeHandle::OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const
{
    // Capture counts as active too, so the bar stays lit during a drag when the pointer is no
    // longer over it.
    const bool bActive = IsHovered() || HasMouseCapture();
    const FLinearColor Tint = bActive ? FLinearColor(0.28f, 0.84f, 1.0f, 1.0f) : FLinearColor(0.08f, 0.15f, 0.20f, 1.0f);
    // The visible bar is 2 units wide, starts 2 units in from the left edge and spans the full
    // height.
    FSlateDrawElement::MakeBox(OutDrawElements, LayerId, AllottedGeometry.ToPaintGeometry(FVector2D(2.0, 0.0), FVector2D(2.0, AllottedGeometry.GetLocalSize().Y)),
                               FAppStyle::GetBrush(FName(TEXT("WhiteBrush"))), ESlateDrawEffect::None, Tint);
    return LayerId;
}

// ---- The combo-button menu anchor

FComboButtonStyle URZ_WorldDebugMenuAnchor::GetComboButtonStyle() const
{
    return MakeWorldDebugComboButtonStyle();
}

TSharedRef<SWidget> URZ_WorldDebugMenuAnchor::RebuildWidget()
{
    ComboButtonStyle = GetComboButtonStyle();
    const TSharedRef<SBox> Box = MakeShared<SBox>();
    // Kept so that OnSlotAdded and OnSlotRemoved can swap the button's content later without
    // rebuilding the button. The box goes into the button empty and is filled below.
    ContentBox = Box.ToSharedPtr();
    // Held weakly because the button can outlive the anchor: its menu is then an empty widget and
    // open or close notices are dropped.
    const TWeakObjectPtr<URZ_WorldDebugMenuAnchor> Weak(this);
    const TSharedRef<SComboButton> Combo = MakeShared<SComboButton>(
        ComboButtonStyle, Box,
        [Weak]() -> TSharedRef<SWidget> {
            URZ_WorldDebugMenuAnchor* Self = Weak.Get();
            return Self ? Self->HandleGetMenuContent() : SNullWidget::NullWidget;
        },
        [Weak](bool bIsOpen) {
            if (URZ_WorldDebugMenuAnchor* Self = Weak.Get()) Self->HandleMenuOpenChanged(bIsOpen);
        });
    // GetComboButton casts this pointer back to SComboButton without a check, so nothing of
    // another type may be stored here.
    MyMenuAnchor = Combo.ToSharedPtr();
    UWidget* Content = GetContent();
    Box->SetContent(Content ? Content->TakeWidget() : SNullWidget::NullWidget);
    return Combo;
}

void URZ_WorldDebugMenuAnchor::ReleaseSlateResources(bool bReleaseChildren)
{
    UMenuAnchor::ReleaseSlateResources(bReleaseChildren);
    // The base class does not know this pointer. Left set, it would keep the box alive and let
    // slot changes write into a button that has been released.
    ContentBox.reset();
}

SComboButton* URZ_WorldDebugMenuAnchor::GetComboButton() const
{
    // Null stays null through the cast, so callers must expect null while no button has been
    // built.
    return static_cast<SComboButton*>(MyMenuAnchor.get());
}

void URZ_WorldDebugMenuAnchor::BindMenuContent(UObject* Object, FName FunctionName)
{
    const TWeakObjectPtr<UObject> Weak(Object);
    // The function is looked up by name and called each time the menu asks for content. A target
    // that is gone, or a call that did not take place, gives null and so no menu content.
    OnGetUserMenuContent = [Weak, FunctionName]() -> UWidget* {
        UObject* Target = Weak.Get();
        if (!Target) return nullptr;
        const TReflectedCallResult<UWidget*> Made = ProcessEventWithArgs<UWidget*>(Target, FunctionName);
        return Made.WasCalled() ? Made.GetValue() : nullptr;
    };
}

void URZ_WorldDebugMenuAnchor::OnSlotAdded(UPanelSlot* InSlot)
{
    // Before RebuildWidget has run there is no box and nothing to do: RebuildWidget picks up the
    // slot's content itself through GetContent.
    if (ContentBox && InSlot && InSlot->Content) ContentBox->SetContent(InSlot->Content->TakeWidget());
}

void URZ_WorldDebugMenuAnchor::OnSlotRemoved(UPanelSlot*)
{
    if (ContentBox) ContentBox->SetContent(SNullWidget::NullWidget);
}

URZ_WorldDebugMenuAnchor* BeginWorldDebugMenuAnchor(UClass* AnchorClass, const FString& Key)
{
    UMMWidget* Active = UMMWidget::GetActive();
    // Null is the answer when no immediate-mode widget is active or the class is not a menu
    // anchor, so the caller has to check the result.
    if (!Active || !AnchorClass || !AnchorClass->IsChildOf(URZ_WorldDebugMenuAnchor::StaticClass())) return nullptr;
    URZ_WorldDebugMenuAnchor* Anchor = Cast<URZ_WorldDebugMenuAnchor>(Active->OpenPanel(EMMDeclarationKind::MenuAnchor, AnchorClass, Key));
    // A newly declared anchor has no Slate widget yet. Taking it now runs RebuildWidget, so
    // GetComboButton is usable as soon as this returns.
    if (Anchor && !Anchor->GetCachedWidget()) Anchor->TakeWidget();
    return Anchor;
}
