#pragma once

// The 19 map layers: one registered definition per layer (label, colour, marker size, flags and
// per-layer callbacks), the lookups every painter, picker, legend and the capture's cell indicators
// use, the marker style and shape options a definition and an observation give, and the small
// vocabularies of state names and colours.

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Math/Vector2D.h"
#include "Model/RZ_WorldDebugRegistry.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Templates/Function.h"

class URZ_WorldDebugViewState;
class URZ_WorldDebugSession;
struct FRZ_WorldDebugPainter;

// The look of one observation's marker.
struct FRZ_WorldDebugMarkerStyle
{
    FLinearColor Fill = FLinearColor(0.28f, 0.84f, 1.0f, 1.0f);
    FLinearColor Outline = FLinearColor(0.28f, 0.84f, 1.0f, 1.0f);
    FLinearColor StateColor = FLinearColor(0.3f, 0.38f, 0.46f, 1.0f);
    // 0 replicated actor, 1 character, 2 plain marker, 3 cell, 9 global PCG grid, 10 local PCG
    // component, 11 PCG of unknown scope, 13 PCG generation source.
    uint8 Shape = 2;
    double Scale = 1.0;
    // Drawn in the second pass, above the others.
    bool bEmphasized = false;
    bool bStackable = false;
    // Stacked as a point marker although the observation has an area.
    bool bMarkerOverArea = false;
};

// Which shapes of one observation are drawn and picked.
struct FRZ_WorldDebugShapeOptions
{
    bool bMarker = false;
    bool bOutline = false;
    bool bFill = false;
    bool bRange = false;
    bool bOuterRange = false;
    double FillOpacity = 0.0;
};

struct FRZ_WorldDebugLayerDefinition
{
    ERZ_WorldDebugLayer Layer = ERZ_WorldDebugLayer::Streaming;
    FString Label;
    double BaseMarkerSize = 7.0;
    // Owns a slot in every cell observation's Indicators.
    bool bIndicatorLayer = false;
    // The capture counts this layer's observations into the cell indicators.
    bool bIndicatorSource = false;
    FLinearColor Color = FLinearColor(0.28f, 0.84f, 1.0f, 1.0f);
    FString Description;
    // Higher first in painting and picking; 1 when absent.
    TFunction<int32(const FRZ_WorldDebugEntry&)> GetPickOrder;
    TFunction<void(const FRZ_WorldDebugEntry&, FRZ_WorldDebugMarkerStyle&)> ApplyMarkerStyle;
    TFunction<void(const FRZ_WorldDebugEntry&, const URZ_WorldDebugViewState&, FRZ_WorldDebugShapeOptions&)> ApplyShapeOptions;
    TFunction<void(FRZ_WorldDebugPainter&, const FRZ_WorldDebugEntry&, FVector2D, double, FLinearColor)> PaintMarker;
    // A view-state opacity of the layer's unselected paths; none: 1.
    double URZ_WorldDebugViewState::* PathOpacitySetting = nullptr;
    // A view-state metres-per-pixel from which the layer's markers become dots; none: never.
    double URZ_WorldDebugViewState::* DotThresholdSetting = nullptr;
    bool bStackMarkers = false;
    bool bAlwaysLabel = false;
    bool bQuickSelectAll = false;
    bool bQuickSelectAlwaysEnabled = false;
    FString QuickSelectTitle;
    FString QuickSelectPrompt = TEXT("Select an observation without a world position");

    int32 PickOrderOf(const FRZ_WorldDebugEntry& Entry) const { return GetPickOrder ? GetPickOrder(Entry) : 1; }
};

TRZ_WorldDebugRegistry<FRZ_WorldDebugLayerDefinition>& GetWorldDebugLayerRegistry();
// All definitions in registry order.
const TArray<FRZ_WorldDebugLayerDefinition>& GetWorldDebugLayerDefinitions();
// The first sorted definition of the layer, or null (Count, or a value outside the enumeration).
const FRZ_WorldDebugLayerDefinition* FindWorldDebugLayerDefinition(ERZ_WorldDebugLayer Layer);
// The definition's label; empty for a layer without one.
FString GetWorldDebugLayerLabel(ERZ_WorldDebugLayer Layer);
// The layers whose definitions own an indicator slot, in registry order; rebuilt when the registry changes.
const TArray<ERZ_WorldDebugLayer>& GetWorldDebugIndicatorLayers();

FRZ_WorldDebugMarkerStyle GetWorldDebugMarkerStyle(const FRZ_WorldDebugLayerDefinition& Definition, const FRZ_WorldDebugEntry& Entry);
FRZ_WorldDebugShapeOptions GetWorldDebugShapeOptions(const FRZ_WorldDebugLayerDefinition& Definition, const FRZ_WorldDebugEntry& Entry,
                                                     const URZ_WorldDebugViewState& View);
// What the observation's map shape stands for (inspector header, hover card).
FString DescribeWorldDebugEntryGeometry(const FRZ_WorldDebugEntry& Entry);
// The Locations layer colour: every location distance threshold is drawn in it.
FLinearColor GetWorldDebugDistanceThresholdColor();
// Desaturates Fill and Outline by half and multiplies their alpha by 0.7.
void DimWorldDebugColor(FRZ_WorldDebugMarkerStyle& Style);

// The engine's case-insensitive hash of string keys (MSB-first CRC-32 table, no inversion).
uint32 WorldDebugCaseInsensitiveHash(const FString& Text);
// The standard CRC-32 of a text, each UTF-16 unit fed as four little-endian bytes.
uint32 WorldDebugTextCrc32(const FString& Text);
// The colour of hue (low 8 bits of Hash) with saturation and value bytes.
FLinearColor MakeWorldDebugHashColor(uint32 Hash, uint8 Saturation, uint8 Value);
// 1.65 for "Character.Troll.Moss", 1.35 for "Character.Troll.Hasl", 0.75 for "Character.Vaettir.Lilvaett", else 1.
double GetCharacterMarkerScale(const FString& PopulationType);
// The PCG colour of an observation; bCellContext treats a non-cell observation as idle.
FLinearColor GetPCGEntryColor(const FRZ_WorldDebugEntry& Entry, bool bCellContext);

// The style callbacks the layer definitions install.
void StylePlayerEntry(const FRZ_WorldDebugEntry& Entry, FRZ_WorldDebugMarkerStyle& Style);
void StyleSpatialSourceEntry(const FRZ_WorldDebugEntry& Entry, FRZ_WorldDebugMarkerStyle& Style);
void StyleLocationSourceEntry(const FRZ_WorldDebugEntry& Entry, FRZ_WorldDebugMarkerStyle& Style);
void StyleLocationEntry(const FRZ_WorldDebugEntry& Entry, FRZ_WorldDebugMarkerStyle& Style);
void StylePCGEntry(const FRZ_WorldDebugEntry& Entry, FRZ_WorldDebugMarkerStyle& Style);
void StylePopulationEntry(const FRZ_WorldDebugEntry& Entry, FRZ_WorldDebugMarkerStyle& Style);
void StylePopulationSourceEntry(const FRZ_WorldDebugEntry& Entry, FRZ_WorldDebugMarkerStyle& Style);
void StyleReplicationEntry(const FRZ_WorldDebugEntry& Entry, FRZ_WorldDebugMarkerStyle& Style);
void StyleIdentityEntry(const FRZ_WorldDebugEntry& Entry, FRZ_WorldDebugMarkerStyle& Style);
int32 OrderIdentityEntry(const FRZ_WorldDebugEntry& Entry);
int32 OrderReplicationEntry(const FRZ_WorldDebugEntry& Entry);

// Orderings of the map.
// Picking: higher pick order first; equal orders by Label, then Key (case ignored, ascending).
bool CompareEntriesByLayerOrder(const FRZ_WorldDebugEntry& A, const FRZ_WorldDebugEntry& B);
bool CompareEntriesByKey(const FRZ_WorldDebugEntry& A, const FRZ_WorldDebugEntry& B);
// A brush-layout record: by the number, then (also for a NaN) by the observation's Key.
bool CompareBrushRecords(const FRZ_WorldDebugEntry& A, double NumberA, const FRZ_WorldDebugEntry& B, double NumberB);

// State names and colours; values above 5 are named "Different" and take the colour of Unknown.
FString GetWorldDebugStateName(ERZ_WorldDebugState State);
FLinearColor GetWorldDebugStateColor(ERZ_WorldDebugState State);
// The observation's one-line state text.
FString DescribeWorldDebugEntryState(const FRZ_WorldDebugEntry& Entry);

struct FRZ_WorldDebugPCGTriggerDescription
{
    ERZ_WorldDebugPCGTrigger Trigger = ERZ_WorldDebugPCGTrigger::Unknown;
    FString Label;
    FString Description;
    FLinearColor Color;
};
FRZ_WorldDebugPCGTriggerDescription DescribePCGTrigger(const FRZ_WorldDebugEntry& Entry);
// Values above 14 are taken as 14 (Effect).
FString GetWorldDebugNetKindLabel(ERZ_WorldDebugNetKind Kind);
FLinearColor GetWorldDebugNetKindColor(ERZ_WorldDebugNetKind Kind);
// The player in focus: the hovered spatial source's Parent or Clients observation's Key, else the
// selected observation's; empty when neither applies.
FString GetWorldDebugFocusKey(const URZ_WorldDebugSession& Session);
