#pragma once

// The builders of the layer tables that fill their rows from the world itself rather than from
// observations: players, locations (with the placement-decisions table), PCG, population and
// client replication. The statistics capture calls each once per rebuild, on the game thread.

#include "Model/RZ_WorldDebugStats.h"

class UPCGManagedResource;
class UPCGComponent;
class URZ_LocationsWorldSubsystem;

void BuildWorldDebugPlayersTable(FRZ_WorldDebugCaptureContext& Context, FRZ_WorldDebugStatGroup& Table, TArray<FRZ_WorldDebugStatGroup>& MoreTables);
// Also appends "placement.locations" to MoreTables.
void BuildWorldDebugLocationsTable(FRZ_WorldDebugCaptureContext& Context, FRZ_WorldDebugStatGroup& Table, TArray<FRZ_WorldDebugStatGroup>& MoreTables);
void BuildWorldDebugPCGTable(FRZ_WorldDebugCaptureContext& Context, FRZ_WorldDebugStatGroup& Table, TArray<FRZ_WorldDebugStatGroup>& MoreTables);
void BuildWorldDebugPopulationTable(FRZ_WorldDebugCaptureContext& Context, FRZ_WorldDebugStatGroup& Table, TArray<FRZ_WorldDebugStatGroup>& MoreTables);
void BuildWorldDebugReplicationTable(FRZ_WorldDebugCaptureContext& Context, FRZ_WorldDebugStatGroup& Table, TArray<FRZ_WorldDebugStatGroup>& MoreTables);

// The state one locations rebuild shares between the managed resources of its PCG components.
struct FRZ_WorldDebugPlacementVisit
{
    bool IncompleteSeen = false;
    bool bGenerating = false;
    FRZ_WorldDebugStatTable* LocationsTable = nullptr;
    FRZ_WorldDebugStatTable* PlacementTable = nullptr;
    bool CompletedSeen = false;
    UPCGComponent* Component = nullptr;
    // Row key (case ignored) to the row's position in LocationsTable.
    TMap<FString, int32>* LocationRows = nullptr;
    URZ_LocationsWorldSubsystem* LocationsSubsystem = nullptr;
    TSet<FString> UnverifiedKeys;
    // Location types whose placement report was seen in this rebuild.
    TSet<FString> ReportedKeys;
    bool bReportSeen = false;
};

// Turns the placement report recorded for one managed resource into rows of both tables.
void CollectLocationPlacementResults(FRZ_WorldDebugPlacementVisit& Visit, UPCGManagedResource* Resource);
// The Locations row of Key: found through LocationRows, else appended and indexed.
FRZ_WorldDebugStatRow& FindOrAddLocationRow(TMap<FString, int32>& LocationRows, FRZ_WorldDebugStatGroup& LocationsTable, const FString& Key,
                                            const FString& Label);
