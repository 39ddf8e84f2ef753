#pragma once

// What the marker paint works out once per call (the focus) and once per observation (emphasis,
// colour and alpha), shared by the cell frames and the point markers.

#include "CoreMinimal.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Map/RZ_WorldDebugMapLayout.h"
#include "Math/Color.h"
#include "Math/Vector2D.h"
#include "Model/RZ_WorldDebugTypes.h"

struct FRZ_WorldDebugMarkerFocus
{
    // ---- Per call
    FVector2D MapSize = FVector2D(0.0, 0.0);
    uint8 Pass = 0;
    // The hovered native source, else the selected observation.
    const FRZ_WorldDebugEntry* Focused = nullptr;
    // The player in focus (GetWorldDebugFocusKey).
    FString FocusKey;
    // The focused observation's key when it is a native source.
    FString FocusedSource;

    // ---- Per observation
    const FRZ_WorldDebugEntry* Entry = nullptr;
    const FRZ_WorldDebugLayerDefinition* Definition = nullptr;
    // What the marker paint reads of the observation (its style, positions and flags).
    const FRZ_WorldDebugMarkerRecord* Record = nullptr;
    // The drawn position.
    FVector2D Drawn = FVector2D(0.0, 0.0);
    bool bSelected = false;
    bool bHovered = false;
    bool bRelated = false;
    bool bInFocusLayer = true;
    // Colour and alpha after the colour rules.
    FLinearColor Color;
    double Alpha = 1.0;

    FLinearColor Tint(double A) const { return FLinearColor(Color.R, Color.G, Color.B, static_cast<float>(A)); }
};

namespace RZWorldDebugMarkers
{
inline const FLinearColor Muted(0.3f, 0.38f, 0.46f, 1.f);
inline const FLinearColor Accent(0.28f, 0.84f, 1.f, 1.f);
inline const FLinearColor White(1.f, 1.f, 1.f, 1.f);
inline const FLinearColor Backdrop(0.009f, 0.013f, 0.02f, 0.95f);

inline FLinearColor WithAlpha(const FLinearColor& Color, double Alpha)
{
    return FLinearColor(Color.R, Color.G, Color.B, static_cast<float>(Alpha));
}

// The key colour of the demand frames and source lines; muted for an empty key.
inline FLinearColor KeyColor(const FString& Key)
{
    if (Key.IsEmpty()) return Muted;
    return MakeWorldDebugHashColor(WorldDebugCaseInsensitiveHash(Key), 145, 255);
}

// The dimming of PCG observations outside the focused PCG original.
inline double PCGFocusFactor(const FRZ_WorldDebugScene& Scene, const FRZ_WorldDebugEntry& Entry)
{
    return Scene.GetPCGFocusOpacity(Entry);
}

inline bool IsLocationOrBiome(const FRZ_WorldDebugEntry& Entry)
{
    return Entry.Layer == ERZ_WorldDebugLayer::Locations || Entry.Layer == ERZ_WorldDebugLayer::Biomes;
}

// Lowers the painter's layer for one drawing and raises it back on every exit.
struct FScopedLayerDrop
{
    uint32& LayerId;
    uint32 Saved;
    FScopedLayerDrop(uint32& InLayerId, uint32 Drop) : LayerId(InLayerId), Saved(InLayerId) { LayerId = Drop <= InLayerId ? InLayerId - Drop : 0; }
    ~FScopedLayerDrop() { LayerId = Saved; }
    FScopedLayerDrop(const FScopedLayerDrop&) = delete;
    FScopedLayerDrop& operator=(const FScopedLayerDrop&) = delete;
};
} // namespace RZWorldDebugMarkers
