#pragma once

// The content budget of a PCG capture: which PCG components the selected biomes and components may
// show content of, how a fixed overall budget of references, transforms and markers is shared out
// between the selected keys and, within a key, between its components, and the attribution of the
// sampled content to the selected observations once every component was visited.

#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Containers/UnrealString.h"
#include "Math/Box.h"
#include "Math/Box2D.h"
#include "Capture/RZ_WorldDebugContentScan.h"
#include "Model/RZ_WorldDebugTypes.h"

class UPCGComponent;
class UWorld;

namespace RZWorldDebugPCGBudget
{
inline constexpr int32 References = 512;
inline constexpr int32 Transforms = 32768;
inline constexpr int32 Markers = 4096;
inline constexpr int32 ReferencesPerKey = 64;
inline constexpr int32 TransformsPerKey = 4096;
inline constexpr int32 MarkersPerKey = 512;
inline constexpr int32 OutputsPerObservation = 512;
}

// What one (component, key) pair, or one key, may sample.
using FRZ_WorldDebugPCGAllowance = FRZ_WorldDebugContentAllowance;

// Share Index of Total split over Count: Total / Count, plus one for the first Total mod Count.
int32 SplitWorldDebugPCGAllowance(int32 Total, int32 Count, int32 Index);

class FRZ_WorldDebugPCGSelection
{
public:
    // Collects the selected biomes, maps the components to the selected keys whose content they may
    // show, and works out the allowances of every key and (component, key) pair.
    void Prepare(UWorld& World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame);

    // The selected biome observations (copies, in frame order).
    const TArray<FRZ_WorldDebugEntry>& GetCandidates() const { return Candidates; }
    // The first selected biome whose bounding square overlaps the box, or null.
    const FRZ_WorldDebugEntry* FindCandidateNear(const FBox& Box) const;
    // The allowances of a component per selection key, or null when it has none.
    const TMap<FString, FRZ_WorldDebugPCGAllowance>* FindAllowances(const UPCGComponent* Component) const;
    // The largest reference allowance among the component's keys; 0 without any.
    int32 GetSampleLimit(const UPCGComponent* Component) const;
    const FRZ_WorldDebugPCGAllowance* FindKeyAllowance(const FString& Key) const;

    // Sets the content scan up for one component and its observation (its members of the component
    // start afresh); the provider then hands it the component's managed resources.
    void BeginComponent(const UPCGComponent& Component, FRZ_WorldDebugEntry& Observation, bool bDetails, bool bSample);
    FRZ_WorldDebugContentScan& GetScan() { return Scan; }

    // Appends the content to the selected observations of the frame, with their counters and facts.
    void Attribute(FRZ_WorldDebugFrame& Frame) const;

    // The capture's content: every accepted output once, the unresolved count and whether any
    // in-scope component was sampled.
    FRZ_WorldDebugPCGData Content;
    // Components in content scope.
    int32 SelectionComponents = 0;

private:
    // The scan of the capture: its attribution, overflow and sampling counters run over every component.
    FRZ_WorldDebugContentScan Scan;
    TArray<FRZ_WorldDebugEntry> Candidates;
    TMap<FString, FRZ_WorldDebugPCGAllowance> KeyAllowances;
    TMap<const UPCGComponent*, TMap<FString, FRZ_WorldDebugPCGAllowance>> ComponentAllowances;
};
