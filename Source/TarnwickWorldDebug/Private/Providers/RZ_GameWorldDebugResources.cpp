/*
 * Builds the biome and producer placement statistics of a debug frame, and lists the resource
 * assets an object refers to. CaptureResourceStats drives one FMicrobiomeStatsPass over a group
 * already in the frame and a new placement table. The pass indexes the existing rows, adds catalog
 * assets, counts live stamps, adds the reports kept by the world's observation subsystem, and last
 * looks for rows whose numbers don't fit together. That order matters: the steps share rows
 * through one index, and producer rows copy the position that counting stamps has set.
 */
#include "Providers/RZ_GameWorldDebugResources.h"

#include "Biomes/PCGMicroBiomeAssets.h"
#include "Biomes/ResourcePrimaryDataAsset.h"
#include "Biomes/ResourceSpawnerPrimaryDataAsset.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Engine/AssetManager.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Model/RZ_WorldDebugStatDefinitions.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "PCGComponent.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "Providers/RZ_WorldDebugBiomesView.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"
#include "VoxelAssets.h"
#include "VoxelStamp.h"
#include "VoxelStampComponent.h"

IMPLEMENT_CLASS(URZ_GameWorldDebugResources);

namespace
{
using FPlacementReport = URZ_WorldDebugBiomeObservation::FRZ_WorldDebugPlacementReport;
using FPlacementEntry = URZ_WorldDebugBiomeObservation::FRZ_WorldDebugPlacementEntry;

const FName MicroBiomeObservedColumn(TEXT("Observed"));
const FName TargetColumn(TEXT("Target"));
const FName PassPlacedColumn(TEXT("PassPlaced"));
const FName AvailableColumn(TEXT("Available"));
const FName PlacedColumn(TEXT("Placed"));
const FName ShortfallColumn(TEXT("Shortfall"));
const FName PlacementRule(TEXT("Placement"));
const FName DownstreamRule(TEXT("Downstream"));
constexpr uint8 Unchecked = static_cast<uint8>(ERZ_WorldDebugHealth::Unchecked);
constexpr uint8 Healthy = static_cast<uint8>(ERZ_WorldDebugHealth::Healthy);

// One statistics capture's work on the Micro-biomes table and the placement table.
struct FMicrobiomeStatsPass
{
    // Both tables are held by reference and must outlive the pass. Microbiomes is an element of
    // Frame.Stats, so nothing may be added to that array while the pass runs.
    FRZ_WorldDebugStatGroup& Microbiomes;
    FRZ_WorldDebugStatTable& Placement;
    // Set when the resources of some component could not be read; a missing target then proves
    // nothing.
    bool bLocked = false;
    // Becomes true with the first finished report, even one without entries.
    bool bAnyCompleted = false;
    // Lower-case metadata paths that had an unfinished report, so that they are not also reported
    // as unrecorded.
    TSet<FString> UnfinishedKeys;
    // Maps a lower-case row key to its index in Microbiomes.Rows. This relies on rows being
    // appended and not removed or reordered during the pass.
    TMap<FString, int32> RowIndex;

    FMicrobiomeStatsPass(FRZ_WorldDebugStatGroup& InMicrobiomes, FRZ_WorldDebugStatTable& InPlacement)
        : Microbiomes(InMicrobiomes), Placement(InPlacement)
    {
    }

    // Finds a row whatever the case of its key, or appends one that stays Unchecked until a
    // finished report arrives. The reference points into Microbiomes.Rows, so don't hold it across
    // another call that may add a row.
    FRZ_WorldDebugStatRow& FindOrAddMicrobiomeRow(const FString& Key, const FString& Label)
    {
        const FString Folded = Key.ToLower();
        if (const int32* Index = RowIndex.Find(Folded)) return Microbiomes.Rows[*Index];
        // The index is taken before AddRow, while Num() is still the place of the new row: with 4
        // rows present it is 4.
        RowIndex.Add(Folded, Microbiomes.Rows.Num());
        FRZ_WorldDebugStatRow& Row = Microbiomes.AddRow(Key, Label);
        Row.Severity = Unchecked;
        Row.Note = TEXT("No completed placement report; target unknown.");
        return Row;
    }

    // Must run before the first lookup, or a biome the group already holds would get a second row.
    // Target and placed counts are cleared because AddPlacementResults sums them from the current
    // reports.
    void IndexExistingRows()
    {
        for (int32 Index = 0; Index < Microbiomes.Rows.Num(); ++Index)
        {
            FRZ_WorldDebugStatRow& Row = Microbiomes.Rows[Index];
            RowIndex.Add(Row.Key.ToLower(), Index);
            Row.ClearValue(TargetColumn);
            Row.ClearValue(PassPlacedColumn);
            Row.Severity = Unchecked;
            Row.Note = TEXT("Live stamps observed; intended count unavailable until a placement pass is recorded.");
        }
    }

    // Gives catalogued biomes a row even when no stamp of theirs is in the world. Only assets
    // already loaded can be keyed by their metadata, since nothing is loaded here.
    void AddCatalog()
    {
        UAssetManager* Manager = UAssetManager::GetIfInitialized();
        TArray<FPrimaryAssetId> Ids;
        if (!Manager || !Manager->GetPrimaryAssetIdList(FPrimaryAssetType(TEXT("MicroBiome")), Ids)) return;
        for (const FPrimaryAssetId& Id : Ids)
        {
            UObject* Object = Manager->GetPrimaryAssetObject(Id);
            const UPCGMicroBiomeDataCollection* Collection = Cast<UPCGMicroBiomeDataCollection>(Object);
            if (Collection && Collection->MicroBiomeMetaData)
            {
                // Stamps and reports are matched by the path of the metadata object, so the key
                // comes from there and not from the collection.
                const FString Key = Collection->MicroBiomeMetaData->GetPathName();
                const FString Label = Collection->DisplayName.IsEmpty() ? Collection->GetName() : Collection->DisplayName.ToString();
                // Set again after the lookup, because a row that already existed keeps its old
                // label otherwise.
                FindOrAddMicrobiomeRow(Key, Label).Label = Label;
                continue;
            }
            // Without metadata the row gets a key of its own, apart from the metadata paths. A
            // name Forest of type MicroBiome gives "catalog:MicroBiome:Forest".
            FString Key = TEXT("catalog:");
            if (Id.PrimaryAssetType.IsValid() && !Id.PrimaryAssetName.IsNone())
            {
                Key += Id.PrimaryAssetType.ToString() + TEXT(":") + Id.PrimaryAssetName.ToString();
            }
            FRZ_WorldDebugStatRow& Row = FindOrAddMicrobiomeRow(Key, Id.PrimaryAssetName.ToString());
            // The cell is cleared, not set to zero: no stamp can be matched to this row, so its
            // live count is unknown.
            Row.ClearValue(MicroBiomeObservedColumn);
            Row.ObjectPath = Manager->GetPrimaryAssetPath(Id).ToString();
            Row.Note = Collection ? TEXT("Missing metadata; cannot match stamps or reports.") : TEXT("Asset unloaded; metadata unknown.");
        }
    }

    // Adds one live stamp to its biome's row. The first stamp also gives the row its position and
    // selection key; later ones only raise the count, so the row keeps pointing at one stamp.
    void CountObservedStamp(UVoxelInstancedStampComponent& Component, const FVoxelHeightGraphStamp& Stamp, UObject& Metadata)
    {
        FRZ_WorldDebugStatRow& Row = FindOrAddMicrobiomeRow(Metadata.GetPathName(), Metadata.GetName());
        if (Row.SelectionKey.IsEmpty())
        {
            Row.Position = Stamp.Transform.GetLocation();
            Row.SelectionKey = MakeBiomeStampKey(Metadata, Stamp);
            Row.ObjectPath = Component.GetPathName();
            Row.bHasPosition = true;
        }
        Row.AddCount(MicroBiomeObservedColumn, 1);
    }

    // Adds one node's report to both tables: summed per biome in Microbiomes, and per component
    // and biome in Placement. Entries of an unfinished report become capture issues and their
    // numbers are not used.
    void AddPlacementResults(const UPCGComponent& Component, bool bBusy, const FPlacementReport& Report)
    {
        // The report's own flag is not enough: the component may have lost its output or started
        // generating again since the report was completed.
        const bool bCompleted = Report.bCompleted && Component.bGenerated && !bBusy;
        bAnyCompleted |= bCompleted;
        const FString ComponentPath = Component.GetPathName();
        const AActor* Owner = Component.GetOwner();
        for (const FPlacementEntry& Entry : Report.Entries)
        {
            FRZ_WorldDebugStatRow& Row = FindOrAddMicrobiomeRow(Entry.Path, Entry.Name);
            if (!bCompleted)
            {
                const ERZ_WorldDebugCaptureState State = bBusy ? ERZ_WorldDebugCaptureState::Updating : ERZ_WorldDebugCaptureState::Unavailable;
                Microbiomes.AddCaptureIssue(TEXT("Placement report unfinished."), State, 1, TEXT("placement results"), Entry.Path, ComponentPath);
                Placement.AddCaptureIssue(TEXT("Candidate report unfinished."), State, 1, TEXT("placement results"), Entry.Path, ComponentPath);
                UnfinishedKeys.Add(Entry.Path.ToLower());
                Row.Note = TEXT("Placement result unverified.");
                continue;
            }
            // No target yet means this is the first finished entry for the biome, so the initial
            // Unchecked state and its note are lifted once. Later entries must not do so, or they
            // would wipe what EvaluateRatio recorded.
            if (!Row.HasValue(TargetColumn))
            {
                Row.Severity = Healthy;
                Row.Note.Empty();
            }
            // Several producers can serve one biome, so counts add up: targets 10 and 5 with 8 and
            // 5 placed give 15 and 13. The lower bound of 0 keeps a negative count out of the sum.
            Row.SetCount(TargetColumn, FMath::Max(Row.GetCount(TargetColumn), 0) + Entry.Target);
            Row.SetCount(PassPlacedColumn, FMath::Max(Row.GetCount(PassPlacedColumn), 0) + Entry.Placed);
            // The rule sees each entry by itself, here 8 of 10 and then 5 of 5, so a full producer
            // does not hide a short one.
            Row.EvaluateRatio(PlacementRule, Entry.Placed, Entry.Target);

            // The key joins component and biome, so two spawner nodes of one component that place
            // the same biome share a row and their counts are added.
            FRZ_WorldDebugStatRow& Producer =
                Placement.FindOrAddRow(ComponentPath + TEXT(":") + Entry.Path, Row.Label + TEXT(" / ") + (Owner ? Owner->GetName() : FString()));
            Producer.AddCount(TargetColumn, Entry.Target);
            Producer.AddCount(AvailableColumn, Entry.Available);
            Producer.AddCount(PlacedColumn, Entry.Placed);
            Producer.AddCount(ShortfallColumn, Entry.Shortfall);
            // These come from the biome's first live stamp and stay unset if none was counted,
            // which is why stamps are counted before producers are added.
            Producer.SelectionKey = Row.SelectionKey;
            Producer.Position = Row.Position;
            Producer.bHasPosition = Row.bHasPosition;
            Producer.ObjectPath = ComponentPath;
            Producer.Note = TEXT("Producer: ") + ComponentPath;
            Producer.EvaluateRatio(PlacementRule, Entry.Placed, Entry.Target);
        }
    }

    void AddProducers(FRZ_WorldDebugCaptureContext& Context, UWorld& World)
    {
        URZ_WorldDebugBiomeObservation* Observation = World.GetSubsystem<URZ_WorldDebugBiomeObservation>();
        for (AActor* Actor : Context.GetActors())
        {
            for (UPCGComponent* Component : Context.GetPCGComponents(Actor))
            {
                if (!IsValid(Component)) continue;
                const bool bBusy = Component->IsGenerating();
                // Reports are read only for components whose managed resources can be read now.
                // The others add an issue to both tables, as Updating while they generate and
                // Unavailable otherwise.
                if (Context.CanReadManagedResources(Component))
                {
                    if (Observation)
                    {
                        Observation->ForEachReport(Component, [this, Component, bBusy](const FPlacementReport& Report) {
                            AddPlacementResults(*Component, bBusy, Report);
                        });
                    }
                    continue;
                }
                // One locked component is enough to silence the unrecorded-target check for the
                // whole pass, since its report might hold the missing target.
                bLocked = true;
                const ERZ_WorldDebugCaptureState State = bBusy ? ERZ_WorldDebugCaptureState::Updating : ERZ_WorldDebugCaptureState::Unavailable;
                const FString Path = Component->GetPathName();
                Microbiomes.AddCaptureIssue(TEXT("PCG resource list locked."), State, 1, TEXT("PCG producers"), Path);
                Placement.AddCaptureIssue(TEXT("PCG resource list locked."), State, 1, TEXT("PCG producers"), Path);
            }
        }
    }

    // Runs last, because a missing target or a zero count means something only after all stamps
    // and reports are in.
    void CheckUnrecordedTargets()
    {
        for (FRZ_WorldDebugStatRow& Row : Microbiomes.Rows)
        {
            // Live stamps without a target count as unrecorded only if no component was locked and
            // no unfinished report named this biome.
            if (Row.GetCount(MicroBiomeObservedColumn) > 0 && Row.HasValue(MicroBiomeObservedColumn) && !Row.HasValue(TargetColumn) && !bLocked &&
                !UnfinishedKeys.Contains(Row.Key.ToLower()))
            {
                Row.Note = TEXT("Live stamps counted; target not recorded.");
                Microbiomes.AddCaptureIssue(TEXT("Placement target not recorded."), ERZ_WorldDebugCaptureState::NotRecorded, 1, TEXT("biome types"), Row.Key,
                                            FString(), Row.Label);
                Placement.AddCaptureIssue(TEXT("Candidate report not recorded."), ERZ_WorldDebugCaptureState::NotRecorded, 1, TEXT("biome types"), Row.Key,
                                          FString(), Row.Label);
            }
            // The pass placed stamps, yet none is live now: target 10, placed 8 and observed 0
            // gives a finding, while observed 1 does not.
            if (Row.GetCount(TargetColumn) > 0 && Row.GetCount(PassPlacedColumn) > 0 && Row.GetCount(MicroBiomeObservedColumn) == 0)
            {
                Row.AddFindingForRule(DownstreamRule);
            }
        }
    }
};
}

// Extends the Micro-biomes group that must already be in the frame and appends the placement
// table. Without that group or a world it returns and leaves the frame as it was.
void URZ_GameWorldDebugResources::CaptureResourceStats(FRZ_WorldDebugFrame& Frame)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_CaptureResourceStats");
    UWorld* World = GetWorld();
    const FString& MicrobiomesId = MicroBiomesStatGroup().Id;
    FRZ_WorldDebugStatGroup* Microbiomes =
        Frame.Stats.FindByPredicate([&MicrobiomesId](const FRZ_WorldDebugStatGroup& Table) { return Table.Id.Equals(MicrobiomesId, ESearchCase::IgnoreCase); });
    if (!Microbiomes || !World) return;

    FRZ_WorldDebugStatTable Placement(BiomePlacementStatGroup());
    FMicrobiomeStatsPass Pass(*Microbiomes, Placement);
    Pass.IndexExistingRows();
    Pass.AddCatalog();
    FRZ_WorldDebugCaptureContext& Context = Frame.GetCaptureContext(World);
    ForEachBiomeStamp(Context, [&Pass](UVoxelInstancedStampComponent& Component, const FVoxelHeightGraphStamp& Stamp, UObject& Metadata, const FVector2D&) {
        Pass.CountObservedStamp(Component, Stamp, Metadata);
    });
    Pass.AddProducers(Context, *World);
    Pass.CheckUnrecordedTargets();
    // The general issue is added only if no finished report was seen and the table still counts as
    // complete, so it does not pile onto more specific issues.
    if (!Pass.bAnyCompleted && Placement.bComplete)
    {
        Placement.AddCaptureIssue(TEXT("No candidate reports. Regenerate with capture enabled."), ERZ_WorldDebugCaptureState::NotRecorded, 1,
                                  TEXT("conditions"), World->GetPathName());
    }
    // The placement table is the frame's own, never merged with an older one; Microbiomes points into
    // Stats, so nothing reads it after this.
    Frame.Stats.Add(MoveTemp(static_cast<FRZ_WorldDebugStatGroup&>(Placement)));
}

// Adds the live resource and spawner assets that Object holds in its own or inherited object
// properties. The list is extended, not cleared, and an asset held by two properties appears once.
void URZ_GameWorldDebugResources::CollectReferences(UObject* Object, TArray<UObject*>& References)
{
    if (!Object || Object->IsGarbage()) return;
    UClass* const ResourceClass = UResourcePrimaryDataAsset::StaticClass();
    UClass* const SpawnerClass = UResourceSpawnerPrimaryDataAsset::StaticClass();
    for (TFieldIterator<FObjectProperty> It(Object->GetClass()); It; ++It)
    {
        const FObjectProperty* Property = *It;
        // Fixed-size array properties are skipped, because the read below fetches a single
        // element.
        if (Property->ArrayDim != 1) continue;
        const UClass* Declared = Property->PropertyClass;
        // The declared type decides, not the value: an asset held in a property declared as plain
        // UObject is not listed.
        if (!Declared || !(Declared->IsChildOf(ResourceClass) || Declared->IsChildOf(SpawnerClass))) continue;
        UObject* Value = Property->GetObjectPropertyValue_InContainer(Object);
        if (Value && !Value->IsGarbage()) References.AddUnique(Value);
    }
}
