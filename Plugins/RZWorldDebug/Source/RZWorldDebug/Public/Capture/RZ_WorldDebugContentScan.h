#pragma once

// The generated-content scan: what a PCG component's managed resources hold (generated actors and
// components, their classes and meshes), how much of it could not be followed, and where it stands.
// The positions become generated outputs attributed to the selected observations whose footprint
// holds them, within the allowances the PCG provider shares out.
//
// The provider owns one scan state per capture. Before each component it resets the members of the
// component (Facts, ContentNames, ResourceKinds, ItemsVisited, ItemsOmitted, ItemOrdinal, OutputsOf)
// and sets Observation, Component, the flags, SampleLimit and Allowances; the rest (Content,
// AttributedTo, Overflow and the capture-wide counters) runs over the whole capture. Game thread only.
//
// Bounds: at most 64 items per component are examined, sampling and mesh instances follow the
// allowances, at most 16 facts are added, and each output is appended once however many keys take it.

#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "Containers/UnrealString.h"
#include "CoreMinimal.h"
#include "Math/Box2D.h"
#include "Math/Vector.h"
#include "Model/RZ_WorldDebugTypes.h"

class UActorComponent;
class UPCGComponent;
class UPCGManagedResource;
class UWorld;

namespace RZWorldDebug
{
// Items of one component examined at most.
inline constexpr int32 ContentScanItemLimit = 64;
// Facts one component's scan adds at most.
inline constexpr int32 ContentScanFactLimit = 16;
}

// What one selection key may take of one component's content.
struct FRZ_WorldDebugContentAllowance
{
    // Items of the component that may contribute to the key.
    int32 References = 0;
    // Mesh-instance samples granted to the key in this component.
    int32 Transforms = 0;
    // Outputs accepted for the key in this component at most.
    int32 Markers = 0;
};

struct FRZ_WorldDebugContentScan
{
    // ---- Set by the provider for each component.
    // The component's observation: its PCG part counts the visited resources; its key and original decide selection.
    FRZ_WorldDebugEntry* Observation = nullptr;
    // The component being scanned (its managed-item count is read from ItemCounts).
    const UPCGComponent* Component = nullptr;
    // The capture's query (which keys are selected); none selects nothing.
    const FRZ_WorldDebugQuery* Query = nullptr;
    // Facts and resource kinds are collected.
    bool bDetails = false;
    // The component is in content scope: allowances apply and generated components become outputs.
    bool bSample = false;
    // Most items examined in sampling mode.
    int32 SampleLimit = 0;
    // Selection key to this component's allowances; null switches attribution off.
    const TMap<FString, FRZ_WorldDebugContentAllowance>* Allowances = nullptr;

    // ---- Of the component, reset by the provider before each.
    TSet<FString> ResourceKinds;
    // Generated actor classes, component classes and meshes, distinct (case ignored), in first-seen order.
    TArray<FString> ContentNames;
    TArray<FRZ_WorldDebugFact> Facts;
    int32 ItemsVisited = 0;
    int32 ItemsOmitted = 0;
    // Items examined in sampling mode so far (1 for the first).
    int32 ItemOrdinal = 0;
    // Observation key to the output keys it accepted in this component (each once: an output goes to a key once).
    TMap<FString, TArray<FString>> OutputsOf;

    // Empties the members above, before the next component.
    void ResetComponentMembers()
    {
        ResourceKinds.Reset();
        ContentNames.Reset();
        Facts.Reset();
        ItemsVisited = 0;
        ItemsOmitted = 0;
        ItemOrdinal = 0;
        OutputsOf.Reset();
    }

    // ---- Of the whole capture.
    UWorld* World = nullptr;
    // The sampled content: outputs go to its PCGContent, what could not be followed to PCGContentUnresolved.
    FRZ_WorldDebugPCGData* Content = nullptr;
    // Managed items per component (CountPCGManagedItems).
    TMap<const UPCGComponent*, int32> ItemCounts;
    // Selected biome observations whose footprint may take outputs.
    TArray<FRZ_WorldDebugEntry> Candidates;
    // Output key to the observation keys it went to, each once (an output usually goes to one or two).
    TMap<FString, TArray<FString>> AttributedTo;
    // Observation key to the outputs refused because its marker allowance was used up.
    TMap<FString, TSet<FString>> Overflow;
    int32 ItemsOmittedWhileSampling = 0;
    int32 ItemsSampledTotal = 0;
    // The mesh instance being sampled; active only inside the instance loop.
    int32 InstanceOrdinal = 0;
    bool bInstanceOrdinalActive = false;
    int32 InstancesSkipped = 0;
    int32 InstancesSampled = 0;
};

// One managed resource of the scanned component: counts it, walks its generated components or actors
// (at most 64 items per component, and SampleLimit in sampling mode) and notes what they are.
void ScanPCGManagedResource(FRZ_WorldDebugContentScan& Scan, UPCGManagedResource* Resource);
// One generated component (null when its reference did not resolve), in sampling mode only: an output
// at its mesh bounds or origin, or for an instanced mesh the granted instances in bit-reversed order.
void ScanPCGGeneratedComponent(FRZ_WorldDebugContentScan& Scan, UActorComponent* Component);
// Hands one output to the keys that may take it: the observation's own key and its original when
// selected, and every candidate whose footprint holds the position, within their allowances.
void AttributePCGOutput(FRZ_WorldDebugContentScan& Scan, const FString& OutputKey, const FString& Label, const FString& Kind,
                        const FString& Resource, const FVector& Position);
// Mesh-instance samples the current item may take for a key: the key's transforms split evenly over
// its first min(References, managed items) items, the first items taking the remainder.
int32 GetPCGContentQuota(const FRZ_WorldDebugContentScan& Scan, const FRZ_WorldDebugContentAllowance& Allowance);
// Adds Name to ContentNames unless there (case ignored); with details and fewer than 16 facts, the fact {Label, Value}.
void NoteContentClass(FRZ_WorldDebugContentScan& Scan, const FString& Label, const FString& Name, const FString& Value);
// Adds the resource's managed items to Counter: 1 for a single component, the size of a component
// list or of an actor list, nothing for other resources.
void CountPCGManagedItems(int32& Counter, const UPCGManagedResource* Resource);
// The first observation whose square of half size |extent XY| around its position overlaps Box, or null.
const FRZ_WorldDebugEntry* FindEntryNearBox(const TArray<FRZ_WorldDebugEntry>& Observations, const FBox2D& Box);
