/*
 * Draws the debug map and turns mouse input into pan, zoom, hover, selection and context menus.
 * The view, hover and selection live in the session; the canvas holds a scene built from them and
 * a stamp of the inputs it was built from. Input handlers change the session, and
 * RebuildWorldDebugMapScene replaces the scene when the stamp no longer matches, so code that
 * reads the scene calls it first. The canvas sits in an invalidation panel that can reuse its
 * paint, while a volatile live layer above it paints from the same scene each frame.
 */
#include "UI/RZ_WorldDebugMap.h"
#include "UI/RZ_WorldDebugPanelBlocks.h"

#include "Framework/Application/SlateApplication.h"
#include "HAL/IConsoleManager.h"
#include "ImGuiIntegration.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Map/RZ_WorldDebugImGuiReplay.h"
#include "Map/RZ_WorldDebugMapLayout.h"
#include "MM.h"
#include "MMWidget.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "Rendering/DrawElements.h"
#include "Session/RZ_WorldDebugSession.h"
#include "Styling/AppStyle.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UObject/ReflectionBuilder.h"
#include "Widgets/SInvalidationPanel.h"
#include "Widgets/SOverlay.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(URZ_WorldDebugMap)
    .Property("Window", &ThisClass::Window, CPF_Transient)
    .Property("Session", &ThisClass::Session, CPF_Transient)
    .Property("PlacementInset", &ThisClass::PlacementInset, CPF_Transient);

namespace
{
constexpr double MapWidget_ClickDistance = 4.0;
// Factor on world units per pixel for one wheel step: a delta of 1 takes a scale of 1000 to 820,
// and a delta of -1 takes it to about 1220.
constexpr double MapWidget_ZoomStep = 0.82;
constexpr double MapWidget_MinScale = 1.0;
constexpr double MapWidget_MaxScale = 20000.0;
constexpr float MapWidget_HoverTooltipWidth = 380.0f;
const FLinearColor& MapWidget_Accent = FRZ_WorldDebugPalette::Accent;

// Local canvas pixels to world (Z 0).
FVector MapWidget_MapToWorld(const URZ_WorldDebugSession& Session, const FVector2D& Local, const FVector2D& Size)
{
    // On an 800 by 600 canvas at scale 10 centred on (1000, 500), pixel (500, 300) is 100 pixels
    // right of the middle and maps to (2000, 500).
    return FVector((Local.X - Size.X * 0.5) * Session.ViewScale + Session.ViewCenter.X, (Local.Y - Size.Y * 0.5) * Session.ViewScale + Session.ViewCenter.Y,
                   0.0);
}

FVector2D MapWidget_Clamp(const FVector2D& Point, const FVector2D& Size)
{
    // The upper bounds are kept at 0 or more because std::clamp is undefined when the upper bound
    // is below the lower one.
    return FVector2D(std::clamp(Point.X, 0.0, std::max(0.0, Size.X)), std::clamp(Point.Y, 0.0, std::max(0.0, Size.Y)));
}

// Order counts: the same keys in another sequence compare as different, which at worst costs one
// extra scene rebuild.
bool MapWidget_SameKeys(const TArray<FString>& A, const TArray<FString>& B)
{
    if (A.Num() != B.Num()) return false;
    for (int32 Index = 0; Index < A.Num(); ++Index)
    {
        if (!A[Index].Equals(B[Index], ESearchCase::IgnoreCase)) return false;
    }
    return true;
}

// Texts measured in the window's font while a window frame is drawn, else the fixed metric.
const IRZ_WorldDebugTextMetrics* MapWidget_Metrics()
{
    // Static, so the pointer handed to a scene stays valid however long the scene lives.
    static const FRZ_WorldDebugImGuiTextMetrics WindowMetrics;
    return FImGuiIntegration::IsFrameInProgress() && ImGui::GetCurrentContext() ? &WindowMetrics : nullptr;
}

bool MapWidget_CacheMapEnabled()
{
    // Looked up once, on the first call. Without the variable, caching is on.
    static IConsoleVariable* const Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("tw.WorldDebug.CacheMap"));
    return !Variable || Variable->GetInt() != 0;
}
} // namespace

// ---- Scene rebuild

void RebuildWorldDebugMapScene(const SRZ_WorldDebugMap& Canvas)
{
    // Called from const paint code as well as from input handlers, hence the const_cast for
    // invalidation. It is cheap when nothing has changed. A rebuild destroys the old scene, so
    // pointers taken from it must not be kept across a call.
    URZ_WorldDebugSession* Session = Canvas.ResolveSession();
    if (!Session) return;
    SRZ_WorldDebugMap& Mutable = const_cast<SRZ_WorldDebugMap&>(Canvas);
    const bool bVolatile = !MapWidget_CacheMapEnabled();
    // Follows the console variable while running. With caching off the canvas is volatile and the
    // panel around it stops reusing its paint.
    if (Canvas.IsForcedVolatile() != bVolatile)
    {
        Mutable.ForceVolatile(bVolatile);
        Mutable.Invalidate(EInvalidateWidgetReason::Volatility);
    }

    const URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    const FRZ_WorldDebugFrame& Frame = Session->CurrentFrame;
    const FRZ_WorldDebugMapSceneStamp& Stamp = Canvas.Stamp;
    // Every input that should refresh the map has to be compared here and copied into the stamp
    // below; one that is only compared would force a rebuild on every call, and one left out would
    // leave a stale map. The entries' address, count and capture time also catch a frame that was
    // swapped under an unchanged revision.
    const bool bSame = Canvas.Scene && Stamp.Session.Get() == Session && Stamp.FrameRevision == Session->Revision
                       && Stamp.FrameEntries == Frame.Entries.GetData() && Stamp.FrameEntryCount == Frame.Entries.Num()
                       && Stamp.FrameCapturedAt == Frame.CapturedAt && Stamp.ViewRevision == Preferences.Revision
                       && Stamp.ViewCenter == Session->ViewCenter && Stamp.ViewScale == Session->ViewScale
                       && Stamp.SelectedKey.Equals(Session->SelectedKey, ESearchCase::IgnoreCase)
                       && MapWidget_SameKeys(Stamp.SelectedKeys, Session->SelectedKeys)
                       && Stamp.HoveredKey.Equals(Session->HoveredKey, ESearchCase::IgnoreCase) && Stamp.HoveredLayer == Session->HoveredLayer
                       && Stamp.FocusedLayer == Session->FocusedLayer && Stamp.LegendRevision == Session->LegendRevision;
    if (bSame) return;

    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_MapSceneRebuild");
    FRZ_WorldDebugMapSceneStamp& NewStamp = Canvas.Stamp;
    NewStamp.FrameRevision = Session->Revision;
    NewStamp.FrameEntries = Frame.Entries.GetData();
    NewStamp.FrameEntryCount = Frame.Entries.Num();
    NewStamp.FrameCapturedAt = Frame.CapturedAt;
    NewStamp.ViewRevision = Preferences.Revision;
    NewStamp.ViewCenter = Session->ViewCenter;
    NewStamp.ViewScale = Session->ViewScale;
    NewStamp.SelectedKey = Session->SelectedKey;
    NewStamp.SelectedKeys = Session->SelectedKeys;
    NewStamp.HoveredKey = Session->HoveredKey;
    NewStamp.HoveredLayer = Session->HoveredLayer;
    NewStamp.FocusedLayer = Session->FocusedLayer;
    NewStamp.LegendRevision = Session->LegendRevision;
    NewStamp.Session = Session;
    std::unique_ptr<FRZ_WorldDebugScene> Scene = std::make_unique<FRZ_WorldDebugScene>(*Session);
    if (const IRZ_WorldDebugTextMetrics* Metrics = MapWidget_Metrics()) Scene->SetTextMetrics(Metrics);
    Canvas.Scene = MoveTemp(Scene);
    ++Canvas.SceneBuilds;
    // The live layer can be the first to notice a change, while the panel would still replay the
    // canvas's old paint. This makes the canvas paint again with the new scene.
    Mutable.Invalidate(EInvalidateWidgetReason::Paint);
}

// ---- URZ_WorldDebugMap

URZ_WorldDebugSession* URZ_WorldDebugMap::GetSession() const
{
    // Without a window there is no session, and the canvas then neither paints nor handles
    // presses, moves or the wheel.
    return Window ? Session.Get() : nullptr;
}

TSharedRef<SWidget> URZ_WorldDebugMap::RebuildWidget()
{
    SetClipping(EWidgetClipping::ClipToBoundsAlways);
    MyMap = std::make_shared<SRZ_WorldDebugMap>(this);
    MyMap->SetClipping(EWidgetClipping::ClipToBoundsAlways);
    MyMap->SetCanTick(false);

    // The inset's view draws what the window gives it.
    const TWeakObjectPtr<URZ_WorldDebugMap> WeakThis(this);
    // The host's callback can run after the map object is gone, so it holds a weak pointer and
    // checks both the map and its content function on each call.
    const TSharedRef<SEmmsHost> InsetHost = MakeShared<SEmmsHost>([WeakThis] {
        if (const URZ_WorldDebugMap* Map = WeakThis.Get(); Map && Map->PlacementInsetContent) Map->PlacementInsetContent();
    });
    PlacementInset = InsetHost->GetView();

    const TSharedRef<SOverlay> Overlay = MakeShared<SOverlay>();
    // The canvas is given to the panel once the panel is shared, so the canvas knows its parent and
    // a capture it holds counts as the map's (the host routes captured input by ancestry).
    const TSharedRef<SInvalidationPanel> Cache = MakeShared<SInvalidationPanel>();
    Cache->SetChildSlot(MyMap);
    Overlay->AddSlot(Cache);
    // Shares the canvas rather than building a scene of its own. Being volatile it repaints each
    // frame, and being invisible to hit tests it lets the mouse through to the canvas beneath.
    const TSharedRef<SRZ_WorldDebugLiveMap> Live = MakeShared<SRZ_WorldDebugLiveMap>(MyMap);
    Live->ForceVolatile(true);
    Live->SetVisibility(EVisibility::HitTestInvisible);
    Live->SetClipping(EWidgetClipping::ClipToBoundsAlways);
    Live->SetCanTick(false);
    Overlay->AddSlot(Live);
    // Slots are stacked in the order they are added: cached map, live layer, then the inset, 10
    // units in from the top left corner.
    Overlay->AddSlot(InsetHost, EHorizontalAlignment::HAlign_Left, EVerticalAlignment::VAlign_Top, FMargin(10.0f, 10.0f, 0.0f, 0.0f));
    return Overlay;
}

void URZ_WorldDebugMap::ReleaseSlateResources(bool bReleaseChildren)
{
    UWidget::ReleaseSlateResources(bReleaseChildren);
    MyMap.reset();
    // The inset's view was taken from the host made in RebuildWidget, so it is released and
    // dropped here; the next RebuildWidget makes a new one.
    if (bReleaseChildren && PlacementInset) PlacementInset->ReleaseSlateResources(true);
    PlacementInset = nullptr;
}

// ---- SRZ_WorldDebugMap

SRZ_WorldDebugMap::SRZ_WorldDebugMap(URZ_WorldDebugMap* InOwner) : Owner(InOwner) {}

SRZ_WorldDebugMap::~SRZ_WorldDebugMap() = default;

URZ_WorldDebugSession* SRZ_WorldDebugMap::ResolveSession() const
{
    const URZ_WorldDebugMap* Map = Owner.Get();
    return Map ? Map->GetSession() : nullptr;
}

void SRZ_WorldDebugMap::ClearHoverTooltip()
{
    // An empty key means no tooltip is set, so the frequent calls from mouse moves cost nothing.
    if (HoverTooltipKey.IsEmpty()) return;
    SetToolTip(nullptr);
    HoverTooltipKey.Empty();
}

FString SRZ_WorldDebugMap::HitTestKey(const FVector2D& LocalPosition, const FVector2D& Size, std::optional<int32>* OutContentIndex)
{
    if (OutContentIndex) OutContentIndex->reset();
    URZ_WorldDebugSession* Session = ResolveSession();
    // The view may have moved since the last paint, so the scene is brought up to date before it
    // is asked what lies at this point.
    RebuildWorldDebugMapScene(*this);
    if (!Session || !Scene) return FString();
    FString Key = Scene->HitTest(LocalPosition, Size);
    if (OutContentIndex)
    {
        FString ContentKey;
        const std::optional<int32> Item = Scene->HitSelectedContent(LocalPosition, Size, ContentKey);
        // The content item is reported only when it belongs to the entry that was hit. Otherwise
        // the caller would apply its index to another entry's content.
        if (Item && ContentKey.Equals(Key, ESearchCase::IgnoreCase)) *OutContentIndex = Item;
    }
    const FRZ_WorldDebugEntry* Entry = Key.IsEmpty() ? nullptr : Session->FindEntry(Key);
    if (Entry && Entry->Population.bPopulationCell && !Session->SelectedKey.IsEmpty())
    {
        const TArray<FString> Cells = Scene->CollectPopulationCellKeysAt(LocalPosition, Size);
        // Where population cells overlap, the selected one wins over the one the hit test found.
        // With A, B and C under the cursor and B selected, the result is B, so hovering and the
        // context menu stay with the selection.
        if (Cells.ContainsByPredicate([Session](const FString& Cell) { return Cell.Equals(Session->SelectedKey, ESearchCase::IgnoreCase); }))
        {
            Key = Session->SelectedKey;
        }
    }
    return Key;
}

FReply SRZ_WorldDebugMap::OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    if (!ResolveSession()) return FReply::Unhandled();
    const FKey Button = MouseEvent.GetEffectingButton();
    if (Button != EKeys::LeftMouseButton && Button != EKeys::RightMouseButton) return FReply::Unhandled();
    // A second button pressed during a drag is swallowed, so the gesture keeps the button and
    // press position it began with.
    if (HasMouseCapture()) return FReply::Handled();
    PressedButton = Button;
    PressPosition = CurrentPosition = MyGeometry.AbsoluteToLocal(MouseEvent.GetScreenSpacePosition());
    bMoved = false;
    ClearHoverTooltip();
    // Capture keeps moves and the release coming to the canvas when the cursor leaves it.
    return FReply::Handled().CaptureMouse(ToSharedRef(shared_from_this()));
}

FReply SRZ_WorldDebugMap::OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    URZ_WorldDebugSession* Session = ResolveSession();
    if (!Session) return FReply::Unhandled();
    const FVector2D Local = MyGeometry.AbsoluteToLocal(MouseEvent.GetScreenSpacePosition());
    const FVector2D Size = MyGeometry.GetLocalSize();
    if (HasMouseCapture())
    {
        // Once set, this holds until the gesture ends, so dragging away and back to the start is
        // still a drag and not a click.
        if (FVector2D::Distance(Local, PressPosition) > MapWidget_ClickDistance) bMoved = true;
        if (bMoved && PressedButton == EKeys::RightMouseButton)
        {
            RebuildWorldDebugMapScene(*this);
            const FVector Now = MapWidget_MapToWorld(*Session, Local, Size);
            const FVector Before = MapWidget_MapToWorld(*Session, CurrentPosition, Size);
            // Both points are mapped with the same centre, so the difference is the pixel step
            // times the scale: 10 pixels right at scale 10 moves the centre 100 units left, and
            // the ground follows the cursor. CurrentPosition still holds the press position on the
            // first step, so the distance used up by the click threshold is not lost.
            Session->ViewCenter -= FVector2D(Now.X - Before.X, Now.Y - Before.Y);
            Session->HoveredKey.Empty();
            CurrentPosition = Local;
        }
        else if (bMoved && PressedButton == EKeys::LeftMouseButton)
        {
            CurrentPosition = Local;
            Session->HoveredKey.Empty();
            // The selection box is not part of the scene stamp, so it needs its own repaint
            // request. Panning changes ViewCenter, which the stamp does cover.
            Invalidate(EInvalidateWidgetReason::Paint);
        }
        ClearHoverTooltip();
        return FReply::Handled();
    }

    std::optional<int32> ContentIndex;
    Session->HoveredKey = HitTestKey(Local, Size, &ContentIndex);
    FString Identity = Session->HoveredKey;
    FString ContentKey;
    const FRZ_WorldDebugEntry* Entry = Identity.IsEmpty() ? nullptr : Session->FindEntry(Identity);
    if (Entry && ContentIndex && *ContentIndex >= 0 && *ContentIndex < Entry->PCG.PCGContent.Num())
    {
        ContentKey = Entry->PCG.PCGContent[*ContentIndex].Key;
        // Adding the content key makes two items inside one entry count as different, so moving
        // between them replaces the tooltip.
        Identity += ContentKey;
    }
    // The tooltip is replaced only when the thing under the cursor changes, not on every move.
    // Over empty ground the identity is empty and the old one is just cleared.
    if (!Identity.Equals(HoverTooltipKey, ESearchCase::IgnoreCase))
    {
        ClearHoverTooltip();
        HoverTooltipKey = Identity;
        if (!Identity.IsEmpty())
        {
            // The card is drawn later, when the session, the map or the entry may be gone. The
            // callback therefore keeps weak pointers and copies of the keys, never the Entry
            // pointer.
            const TWeakObjectPtr<URZ_WorldDebugSession> WeakSession(Session);
            const TWeakObjectPtr<URZ_WorldDebugMap> WeakOwner(Owner);
            const FString Key = Session->HoveredKey;
            SetToolTip(MakeEmmsTooltip(
                [WeakSession, WeakOwner, Key, ContentKey] {
                    URZ_WorldDebugSession* Live = WeakSession.Get();
                    const URZ_WorldDebugMap* Map = WeakOwner.Get();
                    if (Live && Map && Map->DrawHoverCard) Map->DrawHoverCard(*Live, Key, ContentKey);
                },
                MapWidget_HoverTooltipWidth));
        }
    }
    return FReply::Handled();
}

FReply SRZ_WorldDebugMap::OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    URZ_WorldDebugSession* Session = ResolveSession();
    if (!Session) return FReply::Unhandled();
    // Only the release of the button that began the gesture ends it. After a lost capture
    // PressedButton is invalid, so a late release is left unhandled.
    if (!PressedButton.IsValid() || MouseEvent.GetEffectingButton() != PressedButton || !HasMouseCapture()) return FReply::Unhandled();
    const FVector2D Local = MyGeometry.AbsoluteToLocal(MouseEvent.GetScreenSpacePosition());
    const FVector2D Size = MyGeometry.GetLocalSize();
    // The distance is checked again here because the release may land away from the last move that
    // was seen. A release 3 pixels right and 2 down gives 13, within 16, and is a click.
    const bool bClick = !bMoved && FVector2D::DistSquared(PressPosition, Local) <= MapWidget_ClickDistance * MapWidget_ClickDistance;
    const FKey Released = PressedButton;
    PressedButton = FKey();
    bMoved = false;

    if (Released == EKeys::RightMouseButton && bClick)
    {
        const FVector World = MapWidget_MapToWorld(*Session, Local, Size);
        Session->ContextPoint.X = World.X;
        Session->ContextPoint.Y = World.Y;
        Session->bHasContextPoint = true;
        std::optional<int32> ContentIndex;
        const FString Key = HitTestKey(Local, Size, &ContentIndex);
        const FRZ_WorldDebugEntry* Entry = Key.IsEmpty() ? nullptr : Session->FindEntry(Key);
        // The most exact position wins: the content item under the cursor, then the entry's own
        // position if it has one, then the clicked ground point.
        FVector Target = Entry && Entry->bHasPosition ? Entry->Position : World;
        if (Entry && ContentIndex && *ContentIndex >= 0 && *ContentIndex < Entry->PCG.PCGContent.Num()) Target = Entry->PCG.PCGContent[*ContentIndex].Position;
        if (URZ_WorldDebugMap* Map = Owner.Get())
        {
            // Stored before MakeContextMenu runs, so the callback can already read this click's
            // target from the session.
            Session->ContextTarget = Target;
            if (Map->MakeContextMenu)
            {
                if (UWidget* Menu = Map->MakeContextMenu(*Map))
                {
                    FSlateApplication::Get().PushMenu(ToSharedRef(shared_from_this()), Menu->TakeWidget(), MouseEvent.GetScreenSpacePosition(), true);
                }
            }
        }
    }
    else if (Released == EKeys::LeftMouseButton && !bClick)
    {
        // A captured drag can end outside the canvas, so both corners are brought back to its
        // edges. The component minimum and maximum then give a proper box whichever way the drag
        // went.
        const FVector2D A = MapWidget_Clamp(PressPosition, Size);
        const FVector2D B = MapWidget_Clamp(Local, Size);
        RebuildWorldDebugMapScene(*this);
        if (Scene) Session->SetSelection(Scene->CollectHitKeys(FBox2D(A.ComponentMin(B), A.ComponentMax(B)), Size));
        ClearHoverTooltip();
    }
    else if (Released == EKeys::LeftMouseButton)
    {
        FString Key = HitTestKey(Local, Size);
        const bool bShift = MouseEvent.IsShiftDown();
        const FRZ_WorldDebugEntry* Entry = Key.IsEmpty() ? nullptr : Session->FindEntry(Key);
        if (Entry && Entry->Population.bPopulationCell && !bShift && Scene)
        {
            const TArray<FString> Cells = Scene->CollectPopulationCellKeysAt(Local, Size);
            if (!Cells.IsEmpty())
            {
                // Repeated clicks step through overlapping cells. With A, B and C here and B
                // selected, the next click gives (1 + 1) % 3 = 2, which is C, and the one after
                // wraps to A. If the selected cell is not among them, the first is taken.
                // HitTestKey alone would keep returning the selected cell.
                const int32 Current = Cells.IndexOfByPredicate([Session](const FString& Cell) { return Cell.Equals(Session->SelectedKey, ESearchCase::IgnoreCase); });
                Key = Current == INDEX_NONE ? Cells[0] : Cells[(Current + 1) % Cells.Num()];
            }
        }
        if (!bShift)
        {
            // The key may be empty here: a plain click on empty ground is passed on too, while a
            // shift click there leaves the selection alone.
            Session->SelectKey(Key);
        }
        else if (!Key.IsEmpty())
        {
            // Shift toggles one key in a copy of the selection, and the whole list then goes
            // through SetSelection instead of being edited in the session.
            TArray<FString> Keys = Session->SelectedKeys;
            const int32 Existing = Keys.IndexOfByPredicate([&Key](const FString& Selected) { return Selected.Equals(Key, ESearchCase::IgnoreCase); });
            if (Existing != INDEX_NONE) Keys.RemoveAt(Existing);
            else Keys.Add(Key);
            Session->SetSelection(Keys);
        }
        ClearHoverTooltip();
    }
    Invalidate(EInvalidateWidgetReason::Paint);
    return FReply::Handled().ReleaseMouseCapture();
}

FReply SRZ_WorldDebugMap::OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    URZ_WorldDebugSession* Session = ResolveSession();
    if (!Session) return FReply::Unhandled();
    const FVector2D Local = MyGeometry.AbsoluteToLocal(MouseEvent.GetScreenSpacePosition());
    const FVector2D Size = MyGeometry.GetLocalSize();
    RebuildWorldDebugMapScene(*this);
    const FVector Before = MapWidget_MapToWorld(*Session, Local, Size);
    Session->ViewScale = std::clamp(Session->ViewScale * std::pow(MapWidget_ZoomStep, static_cast<double>(MouseEvent.GetWheelDelta())), MapWidget_MinScale,
                                    MapWidget_MaxScale);
    RebuildWorldDebugMapScene(*this);
    const FVector After = MapWidget_MapToWorld(*Session, Local, Size);
    // Shifts the centre so that the point under the cursor stays put. At 100 pixels right of the
    // middle, going from scale 10 to 8.2 brings the point from 1000 to 820 units off centre, so
    // the centre moves by 180. At a scale limit both points are equal and nothing moves.
    Session->ViewCenter += FVector2D(Before.X - After.X, Before.Y - After.Y);
    return FReply::Handled();
}

void SRZ_WorldDebugMap::OnMouseLeave(const FPointerEvent& MouseEvent)
{
    ClearHoverTooltip();
    if (URZ_WorldDebugSession* Session = ResolveSession()) Session->HoveredKey.Empty();
    SLeafWidget::OnMouseLeave(MouseEvent);
}

void SRZ_WorldDebugMap::OnMouseCaptureLost()
{
    // Drops the gesture without applying it, so a half-drawn box selects nothing. The repaint
    // removes the box from the screen.
    PressedButton = FKey();
    bMoved = false;
    Invalidate(EInvalidateWidgetReason::Paint);
}

int32 SRZ_WorldDebugMap::OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const
{
    URZ_WorldDebugSession* Session = ResolveSession();
    if (!Session) return LayerId;
    const FVector2D Size = AllottedGeometry.GetLocalSize();
    // Painting is where the laid-out size is known, so it is written to the session here.
    Session->ViewSize = Size;
    OutDrawElements.PushClip(AllottedGeometry.GetLayoutBoundingRect());
    RebuildWorldDebugMapScene(*this);
    int32 Layer = LayerId;
    if (Scene)
    {
        const FRZ_WorldDebugGeometry Geometry = ToWorldDebugGeometry(AllottedGeometry);
        FRZ_WorldDebugDrawList Elements;
        Layer = static_cast<int32>(Scene->PaintMap(Geometry, Elements, static_cast<uint32>(LayerId)));
        // The invalidation panel draws a cached paint again as it was: its replay is kept with it.
        AddWorldDebugPainterElement(OutDrawElements, LayerId, Geometry, MoveTemp(Elements), !IsForcedVolatile());
    }
    if (IsBoxSelecting())
    {
        const FVector2D A = MapWidget_Clamp(PressPosition, Size);
        const FVector2D B = MapWidget_Clamp(CurrentPosition, Size);
        const FVector2D Min = A.ComponentMin(B);
        const FVector2D Max = A.ComponentMax(B);
        // The fill and outline go one and two layers above what the scene used, and the returned
        // layer counts both so that later widgets draw over them.
        FSlateDrawElement::MakeBox(OutDrawElements, Layer + 1, AllottedGeometry.ToPaintGeometry(Min, Max - Min), FAppStyle::GetBrush(FName(TEXT("WhiteBrush"))),
                                   ESlateDrawEffect::None, FLinearColor(0.28f, 0.84f, 1.0f, 0.12f));
        // The first corner is repeated at the end because MakeLines draws an open strip and would
        // leave the fourth side out.
        const TArray<FVector2D> Outline = {Min, FVector2D(Max.X, Min.Y), Max, FVector2D(Min.X, Max.Y), Min};
        FSlateDrawElement::MakeLines(OutDrawElements, Layer + 2, AllottedGeometry.ToPaintGeometry(), Outline, ESlateDrawEffect::None, MapWidget_Accent, true,
                                     1.0f);
        Layer += 2;
    }
    OutDrawElements.PopClip();
    return Layer;
}

// ---- SRZ_WorldDebugLiveMap

int32 SRZ_WorldDebugLiveMap::OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const
{
    const TSharedPtr<SRZ_WorldDebugMap> Canvas = Map.lock();
    if (!Canvas || !Canvas->ResolveSession()) return LayerId;
    // The canvas's own OnPaint may be skipped while its paint is cached, so this per-frame call is
    // what notices a changed session. The scene is fetched only afterwards, since the call may
    // replace it.
    RebuildWorldDebugMapScene(*Canvas);
    FRZ_WorldDebugScene* Scene = Canvas->GetScene();
    if (!Scene) return LayerId;
    const FRZ_WorldDebugGeometry Geometry = ToWorldDebugGeometry(AllottedGeometry);
    FRZ_WorldDebugDrawList Elements;
    const int32 Layer = static_cast<int32>(Keep.Paint(*Scene, Geometry, Elements, static_cast<uint32>(LayerId), MapWidget_Metrics()));
    AddWorldDebugPainterElement(OutDrawElements, LayerId, Geometry, MoveTemp(Elements));
    return Layer;
}
