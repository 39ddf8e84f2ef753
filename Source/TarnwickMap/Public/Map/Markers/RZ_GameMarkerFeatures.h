#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture2D.h"
#include "GameplayTagContainer.h"
#include "Map/Markers/RZ_GameMarkerPayloads.h"
#include "Markers/RZ_MarkerFeature.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPtr.h"

class UCommonLazyImage;

// The game's marker features. Per-marker data comes from the payloads (RZ_GameMarkerPayloads.h).

// The marker's icon: local art for the local player's own markers, hovered art while hovered or
// highlighted.
class URZ_MarkerFeature_Icon : public URZ_MarkerFeature
{
    DECLARE_CLASS(URZ_MarkerFeature_Icon, URZ_MarkerFeature)

public:
    URZ_MarkerFeature_Icon() = default;

    TSoftObjectPtr<UTexture2D> GetIcon(bool bFetchForLocalPlayer) const { return bFetchForLocalPlayer ? LocalIcon : RemoteIcon; }
    TSoftObjectPtr<UTexture2D> GetHoverIcon(bool bFetchForLocalPlayer) const { return bFetchForLocalPlayer ? LocalHoveredIcon : RemoteHoveredIcon; }
    void SetIsHighlighted(const FRZ_MapMarker& Marker, bool bInIsHighlighted);

    void CreateWidgets(const FRZ_MapMarker& Marker) override;
    void SetHighlighted(bool bHighlighted, const FRZ_MapMarker& Marker) override;
    void OnMarkerChanged(const FRZ_MapMarker& Marker) override { RefreshIcon(Marker); }

    // The texture the icon shows now for the marker (what RefreshIcon puts on the image).
    TSoftObjectPtr<UTexture2D> SelectIcon(const FRZ_MapMarker& Marker) const;

    TSoftObjectPtr<UTexture2D> RemoteIcon;
    TSoftObjectPtr<UTexture2D> RemoteHoveredIcon;
    TSoftObjectPtr<UTexture2D> LocalIcon;
    TSoftObjectPtr<UTexture2D> LocalHoveredIcon;
    FVector2D IconSize = FVector2D(24.0, 24.0);
    TObjectPtr<UCommonLazyImage> IconImage;
    bool bHoverHighlighted = false;
    bool bIsHighlighted = false;

private:
    void RefreshIcon(const FRZ_MapMarker& Marker);
};

// A circle image sized to a world radius taken from the marker's area payload when it is added.
class URZ_MarkerFeature_Area : public URZ_MarkerFeature
{
    DECLARE_CLASS(URZ_MarkerFeature_Area, URZ_MarkerFeature)

public:
    URZ_MarkerFeature_Area() = default;

    void OnMarkerAdded(const FRZ_MarkerFeatureContext& Context) override;
    void CreateWidgets(const FRZ_MapMarker& Marker) override;
    void Layout(const FRZ_FeatureLayoutContext& Context) override;

    TSoftObjectPtr<UTexture2D> AreaTexture;
    float TextureScaleFactor = 1.0f;
    TObjectPtr<UCommonLazyImage> RadiusWidget;
    float Radius = 1000.0f;
};

// Moves the marker with an actor every tick, and may turn it with the actor's view.
class URZ_MarkerFeature_TrackMovement : public URZ_MarkerFeature
{
    DECLARE_CLASS(URZ_MarkerFeature_TrackMovement, URZ_MarkerFeature)

public:
    URZ_MarkerFeature_TrackMovement() { bWantsTick = true; }

    void TickFeature(const FRZ_MarkerFeatureContext& Context) override;

    bool TrackRotation = false;
    bool OnlyTrackLocalActorRotation = true;
    float RotationYawOffset = 90.0f;
};

// Hides the marker until the fog of war is revealed at its location. A world without a fog of
// war hides nothing.
class URZ_MarkerFeature_HideInFogOfWar : public URZ_MarkerFeature_VisibilityBase
{
    DECLARE_CLASS(URZ_MarkerFeature_HideInFogOfWar, URZ_MarkerFeature_VisibilityBase)

public:
    URZ_MarkerFeature_HideInFogOfWar() = default;

    bool IsVisible(const FRZ_FeatureLayoutContext& Context) const override;
};

// Puts the marker in a legend category the map screen can toggle off.
class URZ_MarkerFeature_AddToUILegend : public URZ_MarkerFeature_VisibilityBase
{
    DECLARE_CLASS(URZ_MarkerFeature_AddToUILegend, URZ_MarkerFeature_VisibilityBase)

public:
    URZ_MarkerFeature_AddToUILegend() = default;

    bool IsVisible(const FRZ_FeatureLayoutContext& Context) const override { return !bIsToggledInLegend; }
    void SetIsToggledInLegend(bool bInIsToggledInLegend) { bIsToggledInLegend = bInIsToggledInLegend; }

    FGameplayTag LegendCategory;
    bool bIsToggledInLegend = false;
};
