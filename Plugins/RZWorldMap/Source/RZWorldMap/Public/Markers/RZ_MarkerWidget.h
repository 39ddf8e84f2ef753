#pragma once

#include "Blueprint/UserWidget.h"
#include "CoreMinimal.h"
#include "Markers/RZ_MapMarker.h"
#include "Markers/RZ_MarkerFeature.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UCanvasPanel;
class URZ_MapManager;

DECLARE_MULTICAST_DELEGATE_TwoParams(FRZ_OnMarkerHoverChanged, bool, const FRZ_MapMarker&);
DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnMarkerClicked, const FRZ_MapMarker&);

// Shows one map marker on a map screen. It draws nothing itself: the marker's features put their
// widgets on FeaturesCanvas, and the widget passes hover, changes and layout passes on to them and
// shows itself only while every visibility feature votes for it.
class URZ_MarkerWidget : public UUserWidget
{
    DECLARE_CLASS(URZ_MarkerWidget, UUserWidget)

public:
    URZ_MarkerWidget() = default;

    // Remembers the marker's handle and manager and attaches the marker's features. Call it once,
    // or again after Teardown.
    void InitializeFromMarker(const FRZ_MapMarker& Marker, URZ_MapManager* InManager);
    // A marker with another number of features is attached afresh; otherwise every feature hears
    // of the change.
    void ApplyMarkerChange(const FRZ_MapMarker& Marker);
    // Lays every feature out and sets the widget's visibility from the visibility votes.
    void DispatchLayout(const FRZ_FeatureLayoutContext& Context);
    // Detaches every feature: their widgets leave the canvas and their hover bindings are undone.
    void Teardown();

    // The live marker of MarkerHandle, or a default marker once the manager or the marker is gone.
    FRZ_MapMarker GetMarker() const;
    TArray<URZ_MarkerFeature*> GetAttachedFeatures() const;
    void SetOverrideShowing(bool bInOverrideShowing) { bOverrideShowing = bInOverrideShowing; }

    FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
    void NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
    void NativeOnMouseLeave(const FPointerEvent& InMouseEvent) override;

    // The panel of the widget's layout that receives the features' widgets.
    TObjectPtr<UCanvasPanel> FeaturesCanvas;
    TWeakObjectPtr<URZ_MapManager> Manager;
    TArray<TObjectPtr<URZ_MarkerFeature>> AttachedFeatures;
    // Named panels of the layout; nothing here fills it.
    TMap<FName, TObjectPtr<UCanvasPanel>> Slots;
    FRZ_OnMarkerHoverChanged OnHoverChanged;
    FRZ_OnMarkerClicked OnMarkerClicked;
    FRZ_MarkerHandle MarkerHandle;
    bool bOverrideShowing = false;

private:
    void AttachFeatures(const FRZ_MapMarker& Marker);
    void LogVote(const FRZ_MapMarker& LiveMarker, const URZ_MarkerFeature_VisibilityBase& Feature, const FRZ_FeatureLayoutContext& Context) const;
};
