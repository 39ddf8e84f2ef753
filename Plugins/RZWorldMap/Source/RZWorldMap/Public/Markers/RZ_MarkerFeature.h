#pragma once

#include "CoreMinimal.h"
#include "Markers/RZ_MapMarker.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtrTemplates.h"

class URZ_MapManager;
class URZ_MarkerWidget;
class UWidget;

// What a marker-phase hook is told: the manager, the marker and the frame's delta time.
struct FRZ_MarkerFeatureContext
{
    URZ_MapManager* Manager = nullptr;
    // Valid only during the call. In TickFeature it is null once the list no longer holds the handle.
    const FRZ_MapMarker* Marker = nullptr;
    float DeltaTime = 0.0f;
};

// What a layout pass of a marker widget tells its features.
struct FRZ_FeatureLayoutContext
{
    DECLARE_STRUCT(FRZ_FeatureLayoutContext)

    FRZ_MapMarker Marker;
    FVector2D CanvasPosition = FVector2D::ZeroVector;
    float CanvasSize = 0.0f;
    // World size the canvas shows: CanvasSize / MapSize turns world lengths into canvas lengths.
    float MapSize = 0.0f;
    float Zoom = 1.0f;
    float ReferenceZoom = 1.0f;
};

// One behaviour of one map marker. Archetypes hold templates; every marker gets its own copy on
// every machine. The marker hooks run from the map manager, the widget hooks from a marker widget
// that shows the marker. Every hook is empty here.
class URZ_MarkerFeature : public UObject
{
    DECLARE_CLASS(URZ_MarkerFeature, UObject)

public:
    URZ_MarkerFeature() = default;

    virtual void OnMarkerAdded(const FRZ_MarkerFeatureContext& Context) {}
    virtual void TickFeature(const FRZ_MarkerFeatureContext& Context) {}
    virtual void OnMarkerRemoved(const FRZ_MarkerFeatureContext& Context) {}
    virtual void CreateWidgets(const FRZ_MapMarker& Marker) {}
    virtual void DestroyWidgets() {}
    virtual void SetHighlighted(bool bHighlighted, const FRZ_MapMarker& Marker) {}
    virtual void OnMarkerChanged(const FRZ_MapMarker& Marker) {}
    virtual void Layout(const FRZ_FeatureLayoutContext& Context) {}

    bool WantsTick() const { return bWantsTick; }

    // The world of the manager that made this copy, so that features find the world's
    // subsystems; none for an archetype's template.
    UWorld* GetWorld() const override;

    // What a marker widget's hover event is bound to: passes the change on to SetHighlighted.
    void ReceiveHoverChanged(bool Hovered, const FRZ_MapMarker& Marker) { SetHighlighted(Hovered, Marker); }

    // The feature's marker; set by the manager before OnMarkerAdded.
    FRZ_MarkerHandle Handle;
    // The marker widget the feature is attached to, and the widgets it put on that widget.
    TWeakObjectPtr<URZ_MarkerWidget> MarkerWidget;
    TArray<TWeakObjectPtr<UWidget>> OwnedWidgets;

protected:
    // Puts the widget on the attached marker widget's features canvas, centred on the marker at
    // its desired size, and remembers it for teardown. Nothing happens when the feature is not
    // attached or the widget is none.
    void AddCenteredWidget(UWidget* Widget);

    // Fixed by a subclass's constructor: the feature gets TickFeature while its marker exists.
    bool bWantsTick = false;
};

// A feature that votes on whether its marker's widget is shown.
class URZ_MarkerFeature_VisibilityBase : public URZ_MarkerFeature
{
    DECLARE_CLASS(URZ_MarkerFeature_VisibilityBase, URZ_MarkerFeature)

public:
    URZ_MarkerFeature_VisibilityBase() = default;

    virtual bool IsVisible(const FRZ_FeatureLayoutContext& Context) const { return true; }
};
