#pragma once

// The map canvas of the debugger window: the UMG widget URZ_WorldDebugMap, the Slate canvas
// SRZ_WorldDebugMap that paints the session's scene (cached, repainted when invalidated) and turns
// the mouse into panning, zooming, hovering, selection, box selection and the context menu, and
// the live overlay SRZ_WorldDebugLiveMap painted every frame on top. Game thread only.

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "InputCoreTypes.h"
#include "Map/RZ_WorldDebugLivePaint.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Model/RZ_WorldDebugEnums.h"
#include "Templates/Function.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"
#include "Widgets/SWidget.h"

#include <memory>
#include <optional>

class FRZ_WorldDebugScene;
class SRZ_WorldDebugMap;
class UMMWidget;
class URZ_WorldDebugEmmsView;
class URZ_WorldDebugSession;

class URZ_WorldDebugMap : public UWidget
{
    DECLARE_CLASS(URZ_WorldDebugMap, UWidget)

public:
    URZ_WorldDebugMap() = default;

    // An overlay of the cached canvas (in an invalidation panel), the live overlay (volatile, not
    // hit) and the placement inset at the top left (padding 10, 10).
    TSharedRef<SWidget> RebuildWidget() override;
    // The base, then the canvas is let go; the inset's Slate resources are released with the
    // children, and the inset is forgotten either way (the next build makes a new one).
    void ReleaseSlateResources(bool bReleaseChildren) override;

    // The session the map shows and changes: the window's, only while both are set.
    URZ_WorldDebugSession* GetSession() const;

    // The window that owns the map (an immediate-mode widget) and its session.
    TObjectPtr<UMMWidget> Window;
    TObjectPtr<URZ_WorldDebugSession> Session;
    // The placement-rules inset over the map's top-left corner; the window gives its content.
    TObjectPtr<URZ_WorldDebugEmmsView> PlacementInset;
    TFunction<void()> PlacementInsetContent;
    // Called at a right-click: the window makes its context menu and returns the widget to show
    // (null: none). The map pushes it as a menu at the cursor.
    TFunction<UWidget*(URZ_WorldDebugMap&)> MakeContextMenu;
    // Draws the hover card of the hovered observation (and its content item's key, when one is
    // hovered) inside the map's hover tool tip.
    TFunction<void(URZ_WorldDebugSession&, const FString& Key, const FString& ContentKey)> DrawHoverCard;
    TSharedPtr<SRZ_WorldDebugMap> MyMap;
};

// What the canvas's scene was built from; a difference in any makes the scene stale.
struct FRZ_WorldDebugMapSceneStamp
{
    uint64 FrameRevision = 0;
    // The frame's storage, count and capture time: the scene points into the frame.
    const void* FrameEntries = nullptr;
    int32 FrameEntryCount = 0;
    double FrameCapturedAt = 0.0;
    uint64 ViewRevision = 0;
    FVector2D ViewCenter = FVector2D(0.0, 0.0);
    double ViewScale = 0.0;
    FString SelectedKey;
    FString HoveredKey;
    TArray<FString> SelectedKeys;
    std::optional<ERZ_WorldDebugLayer> HoveredLayer;
    std::optional<ERZ_WorldDebugLayer> FocusedLayer;
    uint64 LegendRevision = 0;
    TWeakObjectPtr<URZ_WorldDebugSession> Session;
};

class SRZ_WorldDebugMap : public SLeafWidget
{
public:
    explicit SRZ_WorldDebugMap(URZ_WorldDebugMap* InOwner);
    ~SRZ_WorldDebugMap() override;

    // Left and right presses take the capture; others are not handled.
    FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    // The release of the pressed button: a click selects (Shift toggles, stacked population
    // cells cycle), a left drag box-selects, a right click opens the context menu.
    FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    // With the capture: drag pan (right) or box selection (left); without: hover and its tool tip.
    FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    void OnMouseLeave(const FPointerEvent& MouseEvent) override;
    // Zoom by 0.82 per notch about the cursor, scale kept within 1..20000.
    FReply OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override { return FVector2D(400.0, 400.0); }
    void OnMouseCaptureLost() override;
    // The scene's map paint, then the box selection's rectangle while one is dragged.
    int32 OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const override;

    // The key under the local point (empty: none). With OutContentIndex, the index of a selected
    // observation's generated content item under the point when it belongs to that key, else none.
    // A population cell stack keeps the selected cell when it is among the cells under the point.
    FString HitTestKey(const FVector2D& LocalPosition, const FVector2D& Size, std::optional<int32>* OutContentIndex = nullptr);
    // Removes the hover tool tip when one is attached.
    void ClearHoverTooltip();

    // Owner -> Window -> Session, or null.
    URZ_WorldDebugSession* ResolveSession() const;
    URZ_WorldDebugMap* GetOwner() const { return Owner.Get(); }
    FRZ_WorldDebugScene* GetScene() const { return Scene.get(); }
    const FRZ_WorldDebugMapSceneStamp& GetStamp() const { return Stamp; }
    int32 GetSceneBuildCount() const { return SceneBuilds; }
    const FString& GetHoverTooltipKey() const { return HoverTooltipKey; }
    const FVector2D& GetPressPosition() const { return PressPosition; }
    const FVector2D& GetCurrentPosition() const { return CurrentPosition; }
    const FKey& GetPressedButton() const { return PressedButton; }
    bool HasMoved() const { return bMoved; }
    // A left drag has gone beyond the click distance.
    bool IsBoxSelecting() const { return bMoved && PressedButton == EKeys::LeftMouseButton; }

private:
    friend void RebuildWorldDebugMapScene(const SRZ_WorldDebugMap& Canvas);

    mutable std::unique_ptr<FRZ_WorldDebugScene> Scene;
    mutable FRZ_WorldDebugMapSceneStamp Stamp;
    mutable int32 SceneBuilds = 0;
    FString HoverTooltipKey;
    TWeakObjectPtr<URZ_WorldDebugMap> Owner;
    FVector2D PressPosition = FVector2D(0.0, 0.0);
    FVector2D CurrentPosition = FVector2D(0.0, 0.0);
    FKey PressedButton;
    bool bMoved = false;
};

// The live overlay: the map's live paint on top of the canvas, every frame; which observations
// flash or spin is kept between frames while the scene and what it reads stay
// (FRZ_WorldDebugLivePaintKeep).
class SRZ_WorldDebugLiveMap : public SLeafWidget
{
public:
    explicit SRZ_WorldDebugLiveMap(const TSharedPtr<SRZ_WorldDebugMap>& InMap) : Map(InMap) {}

    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override { return FVector2D(0.0, 0.0); }
    int32 OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const override;
    const FRZ_WorldDebugLivePaintKeep& GetKeep() const { return Keep; }

private:
    TWeakPtr<SRZ_WorldDebugMap> Map;
    mutable FRZ_WorldDebugLivePaintKeep Keep;
};

// The canvas's scene brought up to date (the window's RebuildMapScene): nothing without the
// canvas's owner, window or session. The canvas is volatile while "tw.WorldDebug.CacheMap" is 0.
// The scene is kept while the session, its frame, the view's revision, the view centre and scale,
// the selection (keys case ignored, the multi-selection in order), the hovered key, the focused
// layer and the legend revision equal the stamp; otherwise a new scene is built, the stamp taken
// again and the canvas's paint invalidated.
void RebuildWorldDebugMapScene(const SRZ_WorldDebugMap& Canvas);
