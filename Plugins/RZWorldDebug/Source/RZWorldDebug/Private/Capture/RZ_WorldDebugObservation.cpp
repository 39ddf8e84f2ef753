/*
 * Listens to the debug events of location placement, proximity spawning and spatial streaming, and
 * turns them into records for the world each observation belongs to. StartObserving raises a
 * shared listener count and binds the handlers; StopObserving undoes both and clears what was
 * gathered. Placement, population and demand events carry no record of their own: an opening event
 * adds one, and the events after it write to the newest one, so their order matters. Population
 * passes and streaming demand become readable only when their closing event publishes them.
 * Streamed actors need just a label per data object.
 */
#include "Capture/RZ_WorldDebugObservation.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameplayTagContainer.h"
#include "Libraries/RZ_ActorGridBlueprintFunctionLibrary.h"
#include "PCG/RZ_LocationsDebugDelegates.h"
#include "PCG/RZ_LocationsPlacer.h"
#include "PCG/RZ_ManagedLocationComponent.h"
#include "PCGComponent.h"
#include "RZ_ActorRecord.h"
#include "RZ_ActorTypeSettings.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_ProximitySpawnDebugEvents.h"
#include "RZ_ProximitySpawnManager.h"
#include "RZ_SpatialLoadingSubsystem.h"
#include "RZ_SpatialStreamingDebugDelegates.h"
#include "RZ_StreamingData.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>

IMPLEMENT_CLASS(URZ_WorldDebugLocationObservation);
IMPLEMENT_CLASS(URZ_WorldDebugPopulationObservation);
IMPLEMENT_CLASS(URZ_WorldDebugSpatialObservation);
IMPLEMENT_CLASS(URZ_WorldDebugStreamingActorObservation);

namespace
{
// How long a manager stays sampled after its last read. A read at second 100 sets the expiry to
// 106, and the next sweep after that drops the manager.
constexpr double PopulationSampleKeepSeconds = 6.0;

// A managed resource is tied to its component through its outer. The result is null for a null
// resource or an outer of another class.
const UPCGComponent* OwningComponentOf(const UPCGManagedResource* Resource)
{
    return Resource ? Cast<UPCGComponent>(Resource->GetOuter()) : nullptr;
}
}

// ---- Locations

void URZ_WorldDebugLocationObservation::StartObserving()
{
    // Paired with RemoveListener in StopObserving, so starts and stops have to balance.
    FRZ_LocationsDebugDelegates::AddListener();
    Bindings.Add(FRZ_LocationsDebugDelegates::OnManagedComponentCreated().AddUObject(this, &ThisClass::OnManagedComponentCreated));
    Bindings.Add(FRZ_LocationsDebugDelegates::OnManagedComponentReleased().AddUObject(this, &ThisClass::OnManagedComponentReleased));
    Bindings.Add(FRZ_LocationsDebugDelegates::OnPlacementEntry().AddUObject(this, &ThisClass::OnPlacementEntry));
    Bindings.Add(FRZ_LocationsDebugDelegates::OnCandidateRejected().AddUObject(this, &ThisClass::OnCandidateRejected));
    Bindings.Add(FRZ_LocationsDebugDelegates::OnCandidatesGathered().AddUObject(this, &ThisClass::OnCandidatesGathered));
    Bindings.Add(FRZ_LocationsDebugDelegates::OnPlacementResult().AddUObject(this, &ThisClass::OnPlacementResult));
    Bindings.Add(FRZ_LocationsDebugDelegates::OnPlacementDone().AddUObject(this, &ThisClass::OnPlacementDone));
}

void URZ_WorldDebugLocationObservation::StopObserving()
{
    FRZ_LocationsDebugDelegates::RemoveListener();
    // RemoveAll finds the bindings by object, so the handles in Bindings are not needed here and
    // are simply dropped afterwards.
    FRZ_LocationsDebugDelegates::OnManagedComponentCreated().RemoveAll(this);
    FRZ_LocationsDebugDelegates::OnManagedComponentReleased().RemoveAll(this);
    FRZ_LocationsDebugDelegates::OnPlacementEntry().RemoveAll(this);
    FRZ_LocationsDebugDelegates::OnCandidateRejected().RemoveAll(this);
    FRZ_LocationsDebugDelegates::OnCandidatesGathered().RemoveAll(this);
    FRZ_LocationsDebugDelegates::OnPlacementResult().RemoveAll(this);
    FRZ_LocationsDebugDelegates::OnPlacementDone().RemoveAll(this);
    Bindings.Reset();
    // Pointers handed out by FindReport point into this map and end here.
    Reports.Empty();
}

// The events are shared by all worlds of the process, for example an editor world and a play
// world, so the resource is traced to its component's world before it is accepted.
bool URZ_WorldDebugLocationObservation::IsInOwnWorld(const UPCGManagedResource* Resource) const
{
    const UPCGComponent* Component = OwningComponentOf(Resource);
    return Component && Component->GetWorld() == GetWorld();
}

// The pointer leads into the map's own storage. Use it at once: adding or removing a report can
// invalidate it.
const FRZ_WorldDebugPlacementReport* URZ_WorldDebugLocationObservation::FindReport(const UPCGManagedResource* Resource) const
{
    return Resource ? Reports.Find(Resource) : nullptr;
}

FRZ_WorldDebugPlacementReport* URZ_WorldDebugLocationObservation::FindMutableReport(const UPCGManagedResource* Resource)
{
    return Resource ? Reports.Find(Resource) : nullptr;
}

// Opens the report that the later placement events look up. A resource that was turned away here
// has no report, so its later events are ignored without another world check.
void URZ_WorldDebugLocationObservation::OnManagedComponentCreated(URZ_ManagedLocationComponent* Resource, const URZ_LocationsPlacer* Placer)
{
    if (!Resource || !IsInOwnWorld(Resource) || !IsWorldObserved(GetWorld())) return;
    // A resource that was destroyed without a release event leaves a dead key behind. Sweeping
    // just before an add keeps such keys from piling up.
    for (auto It = Reports.CreateIterator(); It; ++It)
    {
        if (!It.Key().IsValid()) It.RemoveCurrent();
    }
    FRZ_WorldDebugPlacementReport Report;
    Report.bObserved = true;
    // Without a placer both flags are false, and eligibility then rests on the location type's own
    // settings.
    Report.bAllEligible = Placer && Placer->ManuallyAddLocations;
    Report.bForced = Placer && Placer->ForcePlaceLocations;
    // Adding under an existing key replaces the old report, so results and tallies start from
    // nothing when a resource is announced again.
    Reports.Add(Resource, MoveTemp(Report));
}

void URZ_WorldDebugLocationObservation::OnManagedComponentReleased(URZ_ManagedLocationComponent* Resource)
{
    if (Resource) Reports.Remove(Resource);
}

// Adds the result that becomes the last one. The gathering, result and done events write to that
// last entry, so this has to come before them for the same type.
void URZ_WorldDebugLocationObservation::OnPlacementEntry(URZ_ManagedLocationComponent* Resource, const URZ_LocationPrimaryDataAsset* Type)
{
    FRZ_WorldDebugPlacementReport* Report = FindMutableReport(Resource);
    if (!Report || !Type) return;
    FRZ_WorldDebugPlacementResult& Result = Report->Results.AddDefaulted_GetRef();
    Result.Key = Type->GetPathName();
    Result.Label = Type->GetName();
    Result.Target = Type->MaxAmount;
    // With bAllEligible set, the type's enabled flag and its levels are not consulted at all.
    Result.bEligible = Report->bAllEligible || (Type->IsEnabled && Type->HasAnyLevel());
    Result.bForced = Report->bForced;
    Result.bHasRejectionCounts = Report->bObserved;
}

// Rejections are tallied per source name, because this event does not say which location type they
// concern. OnCandidatesGathered later moves them into a result.
void URZ_WorldDebugLocationObservation::OnCandidateRejected(URZ_ManagedLocationComponent* Resource, FName Source, bool bMissing, int32 Count)
{
    FRZ_WorldDebugPlacementReport* Report = FindMutableReport(Resource);
    if (!Report || !Report->bObserved) return;
    // Counts add up over calls: 3 low and then 2 missing for one source leave MaskLow at 3 and
    // MaskMissing at 2.
    FRZ_WorldDebugPlacementReport::FTally& Tally = Report->Tallies.FindOrAdd(Source);
    (bMissing ? Tally.MaskMissing : Tally.MaskLow) += Count;
}

void URZ_WorldDebugLocationObservation::OnCandidatesGathered(URZ_ManagedLocationComponent* Resource, const URZ_LocationPrimaryDataAsset*,
                                                             const TArray<const FRZ_BiomeCandidateEntry*>& Gathered)
{
    FRZ_WorldDebugPlacementReport* Report = FindMutableReport(Resource);
    if (!Report || Report->Results.IsEmpty()) return;
    FRZ_WorldDebugPlacementResult& Result = Report->Results.Last();
    if (!Result.bHasRejectionCounts) return;
    for (const FRZ_BiomeCandidateEntry* Source : Gathered)
    {
        if (!Source) continue;
        // Candidates are added for each entry that gathers the source, unlike its rejections. If
        // two entries gather a source with 10 candidates and 4 rejections, both show the 10 but
        // only the first shows the 4.
        Result.Candidates += Source->Candidates.Num();
        // A gathering takes the source's rejections over, so the next entry that gathers the same
        // source does not count them again.
        FRZ_WorldDebugPlacementReport::FTally Tally;
        // The lookup matches BiomeName against the source name given with the rejection. A source
        // without rejections has no tally and adds nothing.
        if (Report->Tallies.RemoveAndCopyValue(Source->BiomeName, Tally))
        {
            Result.MaskLow += Tally.MaskLow;
            Result.MissingMasks += Tally.MaskMissing;
        }
    }
}

void URZ_WorldDebugLocationObservation::OnPlacementResult(URZ_ManagedLocationComponent* Resource, const URZ_LocationPrimaryDataAsset*,
                                                          ERZ_LocationPlacementResult Code)
{
    FRZ_WorldDebugPlacementReport* Report = FindMutableReport(Resource);
    if (!Report || !Report->bObserved || Report->Results.IsEmpty()) return;
    FRZ_WorldDebugPlacementResult& Result = Report->Results.Last();
    if (!Result.bHasRejectionCounts) return;
    // Codes are matched by number, not by enumerator, so reordering ERZ_LocationPlacementResult
    // would shift the counts without a compile error. Each code raises one counter: code 3 adds to
    // MinZ and leaves Attempts alone, and a code above 5 is not counted.
    switch (static_cast<uint8>(Code))
    {
    case 0: ++Result.Attempts; break;
    case 1: ++Result.Center; break;
    case 2: ++Result.Slope; break;
    case 3: ++Result.MinZ; break;
    case 4: ++Result.Similar; break;
    case 5: ++Result.Overlap; break;
    default: break;
    }
}

void URZ_WorldDebugLocationObservation::OnPlacementDone(URZ_ManagedLocationComponent* Resource, const URZ_LocationPrimaryDataAsset*, int32 Placed)
{
    FRZ_WorldDebugPlacementReport* Report = FindMutableReport(Resource);
    // Placed is assigned, not added to, so a repeated event for the same entry replaces the
    // earlier number.
    if (Report && !Report->Results.IsEmpty()) Report->Results.Last().Placed = Placed;
}

// Walks from the resource to its component, its world and that world's observation, and gives null
// as soon as one step is missing. The pointer leads into the observation's map and should not be
// kept.
const FRZ_WorldDebugPlacementReport* GetLocationPlacementReport(const UPCGManagedResource* Resource)
{
    const UPCGComponent* Component = OwningComponentOf(Resource);
    const UWorld* World = Component ? Component->GetWorld() : nullptr;
    const URZ_WorldDebugLocationObservation* Observation = World ? World->GetSubsystem<URZ_WorldDebugLocationObservation>() : nullptr;
    return Observation ? Observation->FindReport(Resource) : nullptr;
}

// ---- Population

void URZ_WorldDebugPopulationObservation::StartObserving()
{
    ++ProximitySpawnDebugEvents::ListenerCount;
    Bindings.Add(ProximitySpawnDebugEvents::OnSampleProximity().AddUObject(this, &ThisClass::OnSampleProximity));
    Bindings.Add(ProximitySpawnDebugEvents::OnBudgetResolutionState().AddUObject(this, &ThisClass::OnBudgetResolutionState));
    Bindings.Add(ProximitySpawnDebugEvents::OnPopulateCells().AddUObject(this, &ThisClass::OnPopulateCells));
    Bindings.Add(ProximitySpawnDebugEvents::OnSpawnCandidate().AddUObject(this, &ThisClass::OnSpawnCandidate));
    Bindings.Add(ProximitySpawnDebugEvents::OnRecordSpawnRequested().AddUObject(this, &ThisClass::OnRecordSpawnRequested));
    Bindings.Add(ProximitySpawnDebugEvents::OnRecordOutOfRange().AddUObject(this, &ThisClass::OnRecordOutOfRange));
    Bindings.Add(ProximitySpawnDebugEvents::OnRecordAlreadyInResolvedCell().AddUObject(this, &ThisClass::OnRecordAlreadyInResolvedCell));
}

void URZ_WorldDebugPopulationObservation::StopObserving()
{
    // Other observations share this count, so it is lowered by one and not cleared. The clamp
    // keeps a stop at zero from making it negative.
    ProximitySpawnDebugEvents::ListenerCount = FMath::Max(0, ProximitySpawnDebugEvents::ListenerCount - 1);
    ProximitySpawnDebugEvents::OnSampleProximity().RemoveAll(this);
    ProximitySpawnDebugEvents::OnBudgetResolutionState().RemoveAll(this);
    ProximitySpawnDebugEvents::OnPopulateCells().RemoveAll(this);
    ProximitySpawnDebugEvents::OnSpawnCandidate().RemoveAll(this);
    ProximitySpawnDebugEvents::OnRecordSpawnRequested().RemoveAll(this);
    ProximitySpawnDebugEvents::OnRecordOutOfRange().RemoveAll(this);
    ProximitySpawnDebugEvents::OnRecordAlreadyInResolvedCell().RemoveAll(this);
    Bindings.Reset();
    // This ends the references that GetSample has handed out.
    Managers.Empty();
}

bool URZ_WorldDebugPopulationObservation::IsInOwnWorld(const UObject* Object) const
{
    return Object && Object->GetWorld() == GetWorld();
}

// Reading is what turns sampling on: the entry added here is the one OnSampleProximity looks for.
// The first read therefore returns a sample with no pass in it, and each further read extends the
// expiry. The reference points into the map and must not be held across changes to it.
const FRZ_WorldDebugPopulationSample& URZ_WorldDebugPopulationObservation::GetSample(const URZ_ProximitySpawnManager* Manager)
{
    FManagerSamples& Samples = Managers.FindOrAdd(Manager);
    Samples.Expiry = WorldDebugNow() + PopulationSampleKeepSeconds;
    return Samples.Published;
}

FRZ_WorldDebugPopulationSample* URZ_WorldDebugPopulationObservation::PassInProgress(const URZ_ProximitySpawnManager* Manager)
{
    FManagerSamples* Samples = Manager ? Managers.Find(Manager) : nullptr;
    // Pending works as a stack: events belong to the pass opened last, and closing that pass makes
    // the one before it current again.
    return Samples && !Samples->Pending.IsEmpty() ? &Samples->Pending.Last() : nullptr;
}

FRZ_WorldDebugPopulationSourceSample* URZ_WorldDebugPopulationObservation::SourceOf(const URZ_ProximitySpawnManager* Manager, int32 SourceIndex)
{
    FRZ_WorldDebugPopulationSample* Pass = PassInProgress(Manager);
    // SourceIndex counts in the order of the positions given to OnSampleProximity. An index
    // outside that pass yields null, and the handlers then ignore the event.
    return Pass && Pass->Sources.IsValidIndex(SourceIndex) ? &Pass->Sources[SourceIndex] : nullptr;
}

// Opens a pass for a manager that someone has read recently; the cell, candidate and record events
// fill it until OnBudgetResolutionState closes it.
void URZ_WorldDebugPopulationObservation::OnSampleProximity(URZ_ProximitySpawnManager* Manager, const TArray<FVector>& Positions,
                                                            const TArray<const APawn*>& Pawns)
{
    if (!IsInOwnWorld(Manager)) return;
    const double Now = WorldDebugNow();
    for (auto It = Managers.CreateIterator(); It; ++It)
    {
        // An expired manager is kept while a pass is pending, so that pass can still receive its
        // events and be closed.
        if (!It.Key().IsValid() || (It.Value().Pending.IsEmpty() && It.Value().Expiry < Now)) It.RemoveCurrent();
    }
    FManagerSamples* Samples = Managers.Find(Manager);
    // Nobody has asked for this manager, or its time ran out, so no pass is opened and its later
    // events find nothing to write to.
    if (!Samples) return;
    FRZ_WorldDebugPopulationSample& Pass = Samples->Pending.AddDefaulted_GetRef();
    const URZ_ActorTypeSettings* Type = Manager->GetActorTypeSettings();
    Pass.PopulationType = Type ? Type->Tag.GetTagName().ToString() : FString();
    Pass.Sources.Reserve(Positions.Num());
    for (int32 Index = 0; Index < Positions.Num(); ++Index)
    {
        FRZ_WorldDebugPopulationSourceSample& Source = Pass.Sources.AddDefaulted_GetRef();
        // Pawns may be shorter than Positions or hold nulls. The source still gets its slot,
        // because skipping it would shift the indexes that later events use.
        const APawn* Pawn = Pawns.IsValidIndex(Index) ? Pawns[Index] : nullptr;
        Source.Pawn = Pawn;
        Source.PawnPath = Pawn ? Pawn->GetPathName() : FString(TEXT("None"));
        Source.Position = Positions[Index];
        const USceneComponent* Root = Pawn ? Pawn->GetRootComponent() : nullptr;
        const FVector& P = Positions[Index];
        // The position counts as a placement only when the pawn is valid and has begun play, its
        // root is registered and the coordinates are finite.
        Source.bHasPlacement = IsValid(Pawn) && Root && Root->IsRegistered() && Pawn->HasActorBegunPlay() && std::isfinite(P.X) &&
                               std::isfinite(P.Y) && std::isfinite(P.Z);
    }
}

void URZ_WorldDebugPopulationObservation::OnPopulateCells(URZ_ProximitySpawnManager* Manager, FIntPoint Cell)
{
    FRZ_WorldDebugPopulationSample* Pass = PassInProgress(Manager);
    if (!Pass) return;
    // Cells past the limit are only counted, which bounds the size of a pass while keeping the
    // total known.
    if (Pass->Cells.Num() >= FRZ_WorldDebugPopulationSample::MaxCells)
    {
        ++Pass->OmittedCells;
        return;
    }
    FRZ_WorldDebugPopulationCellSample& Sample = Pass->Cells.AddDefaulted_GetRef();
    Sample.Coordinates = Cell;
    Sample.Bounds = URZ_ActorGridBlueprintFunctionLibrary::MakeCellBoundsForGridCoordinates(Cell);
    Sample.bValid = Sample.Bounds.bIsValid;
}

void URZ_WorldDebugPopulationObservation::OnSpawnCandidate(URZ_ProximitySpawnManager* Manager, int32 SourceIndex, const FVector& Location)
{
    FRZ_WorldDebugPopulationSourceSample* Source = SourceOf(Manager, SourceIndex);
    if (!Source) return;
    const URZ_ActorTypeSettings* Type = Manager->GetActorTypeSettings();
    const URZ_ActorStreamingSettings* Streaming = Type ? Type->StreamingSettings.Get() : nullptr;
    // CullDistance is used as half the edge, so a distance of 5000 gives a box 10000 wide around
    // the location.
    const double HalfSize = Streaming ? Streaming->CullDistance : 0.0;
    // The setting holds the square, so 250000 is shown as a distance of 500. Without streaming
    // settings the distance is 0.
    Source->SpawnDistance = Streaming ? std::sqrt(static_cast<double>(Streaming->SpawnDistanceSquared)) : 0.0;
    Source->CullMin = Location - FVector(HalfSize, HalfSize, HalfSize);
    Source->CullMax = Location + FVector(HalfSize, HalfSize, HalfSize);
    Source->bHasCull = true;
    const FRZ_CellSpawnState* State = nullptr;
    for (const auto& Pair : Manager->GetCellSpawnStates())
    {
        const FBox2D Bounds = URZ_ActorGridBlueprintFunctionLibrary::MakeCellBoundsForGridCoordinates(Pair.Key);
        // Min belongs to the cell and Max does not, so a point on a shared edge matches one cell
        // only. For cells from 0 to 100 and 100 to 200, X=100 falls in the second.
        if (Location.X >= Bounds.Min.X && Location.X < Bounds.Max.X && Location.Y >= Bounds.Min.Y && Location.Y < Bounds.Max.Y)
        {
            State = &Pair.Value;
            break;
        }
    }
    // A location that lies in no known cell counts as not resolved.
    Source->bCellBudgetResolved = State && State->ResolutionState == ERZ_BudgetResolutionState::Resolved;
}

void URZ_WorldDebugPopulationObservation::OnRecordSpawnRequested(URZ_ProximitySpawnManager* Manager, int32 SourceIndex, FRZ_ActorRecordHandle Record)
{
    FRZ_WorldDebugPopulationSourceSample* Source = SourceOf(Manager, SourceIndex);
    if (!Source) return;
    ++Source->CandidatesReturned;
    // The two checks are independent: one record can raise both counters, so they need not add up
    // to CandidatesReturned.
    if (Manager->GetActiveActors().Contains(Record)) ++Source->AlreadyActiveOrPending;
    if (Manager->RecycledRegistry.IsRecycled(Record)) ++Source->RecyclingCandidates;
}

void URZ_WorldDebugPopulationObservation::OnRecordOutOfRange(URZ_ProximitySpawnManager* Manager, int32 SourceIndex)
{
    if (FRZ_WorldDebugPopulationSourceSample* Source = SourceOf(Manager, SourceIndex)) ++Source->OutsideSpawnDistance;
}

void URZ_WorldDebugPopulationObservation::OnRecordAlreadyInResolvedCell(URZ_ProximitySpawnManager* Manager, int32 SourceIndex, const FRZ_ActorRecord& Record)
{
    FRZ_WorldDebugPopulationSourceSample* Source = SourceOf(Manager, SourceIndex);
    if (!Source) return;
    ++Source->RequestsIssued;
    // Names stop at the limit while RequestsIssued goes on, so the list can be shorter than the
    // count.
    if (Source->RequestedRecords.Num() < FRZ_WorldDebugPopulationSample::MaxRequestedRecords) Source->RequestedRecords.Add(Record.ActorName);
}

// Closes the newest pass: takes it off the stack, completes its cells and publishes it. Without an
// open pass nothing happens and the last published sample stays.
void URZ_WorldDebugPopulationObservation::OnBudgetResolutionState(URZ_ProximitySpawnManager* Manager)
{
    FManagerSamples* Samples = Manager ? Managers.Find(Manager) : nullptr;
    if (!Samples || Samples->Pending.IsEmpty()) return;
    FRZ_WorldDebugPopulationSample Pass = MoveTemp(Samples->Pending.Last());
    Samples->Pending.Pop();
    for (FRZ_WorldDebugPopulationCellSample& Cell : Pass.Cells)
    {
        // The state is read at the end of the pass, so a cell shows how it stands now and not how
        // it stood when it was populated.
        const FRZ_CellSpawnState* State = Manager->GetCellSpawnStates().Find(Cell.Coordinates);
        if (!State)
        {
            Cell.Resolution = TEXT("No cell state");
            Cell.AwaitingTransformRequests = 0;
            continue;
        }
        switch (State->ResolutionState)
        {
        case ERZ_BudgetResolutionState::Resolved: Cell.Resolution = TEXT("Resolved"); break;
        case ERZ_BudgetResolutionState::Resolving: Cell.Resolution = TEXT("Resolving"); break;
        default: Cell.Resolution = TEXT("Unresolved"); break;
        }
        // The spawn manager keeps no count of transform requests per cell: none are awaited here.
        Cell.AwaitingTransformRequests = 0;
    }
    Pass.SampledAt = WorldDebugNow();
    // Tells a published pass from the default sample that a first read returns.
    Pass.bSampled = true;
    // The sample is replaced as a whole, so readers never see a pass that is still being filled.
    Samples->Published = MoveTemp(Pass);
}

const FRZ_WorldDebugPopulationSample& GetPopulationSample(const URZ_ProximitySpawnManager* Manager)
{
    // Gives callers a valid reference when there is no manager, world or observation. It is shared
    // and lives as long as the program.
    static const FRZ_WorldDebugPopulationSample Empty;
    const UWorld* World = Manager ? Manager->GetWorld() : nullptr;
    // The observation is not const because reading a sample also registers the manager and renews
    // its expiry.
    URZ_WorldDebugPopulationObservation* Observation = World ? World->GetSubsystem<URZ_WorldDebugPopulationObservation>() : nullptr;
    return Observation ? Observation->GetSample(Manager) : Empty;
}

// ---- Spatial streaming demand

void URZ_WorldDebugSpatialObservation::StartObserving()
{
    // This count is separate from ComponentListenerCount, which the streamed actor observation
    // raises.
    ++FRZ_SpatialStreamingDebugDelegates::UpdateListenerCount;
    Bindings.Add(FRZ_SpatialStreamingDebugDelegates::OnUpdateElements.AddUObject(this, &ThisClass::OnUpdateElements));
    Bindings.Add(FRZ_SpatialStreamingDebugDelegates::OnElementsUpdated.AddUObject(this, &ThisClass::OnElementsUpdated));
    Bindings.Add(FRZ_SpatialStreamingDebugDelegates::OnGridUpdate.AddUObject(this, &ThisClass::OnGridUpdate));
    Bindings.Add(FRZ_SpatialStreamingDebugDelegates::OnGridCellUpdate.AddUObject(this, &ThisClass::OnGridCellUpdate));
}

void URZ_WorldDebugSpatialObservation::StopObserving()
{
    FRZ_SpatialStreamingDebugDelegates::UpdateListenerCount = FMath::Max(0, FRZ_SpatialStreamingDebugDelegates::UpdateListenerCount - 1);
    FRZ_SpatialStreamingDebugDelegates::OnUpdateElements.RemoveAll(this);
    FRZ_SpatialStreamingDebugDelegates::OnElementsUpdated.RemoveAll(this);
    FRZ_SpatialStreamingDebugDelegates::OnGridUpdate.RemoveAll(this);
    FRZ_SpatialStreamingDebugDelegates::OnGridCellUpdate.RemoveAll(this);
    Bindings.Reset();
    Records.Reset();
    OwnUpdates.Reset();
    // Without this, readers would go on seeing the demand of the last update after observing has
    // stopped.
    Published = FRZ_WorldDebugSpatialDemand();
}

void URZ_WorldDebugSpatialObservation::OnUpdateElements(URZ_SpatialLoadingSubsystem* Streaming)
{
    const bool bOwn = Streaming && Streaming->GetWorld() == GetWorld();
    // Updates of other worlds are noted too, because the closing event pops one flag per update.
    // If a foreign update runs inside an own one, the flags read true, false: grid events are
    // ignored until the foreign update ends, and then count for the own one again.
    OwnUpdates.Add(bOwn);
    if (!bOwn) return;
    FRZ_WorldDebugSpatialDemand& Record = Records.AddDefaulted_GetRef();
    const double Now = WorldDebugNow();
    for (int32 Index = 0; Index < Streaming->StreamingSources.Num(); ++Index)
    {
        Record.Sources.Add(Streaming->StreamingSources[Index].Get());
        FRZ_WorldDebugSpatialSourceSample& Sample = Record.Samples.AddDefaulted_GetRef();
        // A source without a state still gets a sample, which keeps Sources and Samples aligned by
        // index.
        if (Streaming->SourceStates.IsValidIndex(Index))
        {
            const FRZ_StreamingSourceState& State = Streaming->SourceStates[Index];
            Sample.Position = State.GetLocation();
            Sample.bValid = State.bValid;
        }
        Sample.SampledAt = Now;
    }
}

void URZ_WorldDebugSpatialObservation::OnGridUpdate(const FRZ_StreamingGrid& Grid, int32 SourceCount)
{
    if (OwnUpdates.IsEmpty() || !OwnUpdates.Last() || Records.IsEmpty()) return;
    // Makes one cell set per source before the cell events arrive. OnGridCellUpdate does not grow
    // the array, so cells with an index beyond this count are dropped.
    Records.Last().SourceCells.FindOrAdd(Grid.Settings.GridName).SetNum(FMath::Max(0, SourceCount));
}

void URZ_WorldDebugSpatialObservation::OnGridCellUpdate(const FRZ_StreamingGrid& Grid, int32 SourceIndex, const FRZ_CellKey& Cell)
{
    if (OwnUpdates.IsEmpty() || !OwnUpdates.Last() || Records.IsEmpty()) return;
    TArray<TSet<FRZ_CellKey>>* PerSource = Records.Last().SourceCells.Find(Grid.Settings.GridName);
    // The cells are kept in a set, so a cell reported twice for one source counts once.
    if (PerSource && PerSource->IsValidIndex(SourceIndex)) (*PerSource)[SourceIndex].Add(Cell);
}

void URZ_WorldDebugSpatialObservation::OnElementsUpdated(URZ_SpatialLoadingSubsystem*)
{
    if (OwnUpdates.IsEmpty()) return;
    const bool bOwn = OwnUpdates.Last();
    OwnUpdates.Pop();
    // Only own updates pushed a record, so a foreign one must leave Records untouched.
    if (!bOwn || Records.IsEmpty()) return;
    Published = MoveTemp(Records.Last());
    Records.Pop();
    // The time is set after the move, which would otherwise overwrite it.
    Published.DemandTime = WorldDebugNow();
}

// ---- Streamed actors

void URZ_WorldDebugStreamingActorObservation::StartObserving()
{
    ++FRZ_SpatialStreamingDebugDelegates::ComponentListenerCount;
    ElementBinding = FRZ_SpatialStreamingDebugDelegates::OnComponentElement.AddUObject(this, &ThisClass::OnComponentElement);
    // The lambda is not tied to this object's lifetime. The weak pointer turns a collection
    // callback that arrives after the object is gone into a no-op.
    TWeakObjectPtr<URZ_WorldDebugStreamingActorObservation> Weak(this);
    GarbageBinding = FCoreUObjectDelegates::GetPostGarbageCollect().Add([Weak]() {
        if (URZ_WorldDebugStreamingActorObservation* Self = Weak.Get()) Self->OnGarbageCollected();
    });
}

void URZ_WorldDebugStreamingActorObservation::StopObserving()
{
    FRZ_SpatialStreamingDebugDelegates::ComponentListenerCount = FMath::Max(0, FRZ_SpatialStreamingDebugDelegates::ComponentListenerCount - 1);
    FRZ_SpatialStreamingDebugDelegates::OnComponentElement.RemoveAll(this);
    // RemoveAll(this) would not find a plain lambda, so this binding is removed by its handle.
    FCoreUObjectDelegates::GetPostGarbageCollect().Remove(GarbageBinding);
    GarbageBinding = 0;
    ElementBinding.Reset();
    Labels.Empty();
}

// Returns a copy, so the text outlives later changes to the map. Null or unknown data gives an
// empty string.
FString URZ_WorldDebugStreamingActorObservation::GetLabel(const URZ_StreamingData* Data) const
{
    const FString* Found = Data ? Labels.Find(Data) : nullptr;
    return Found ? *Found : FString();
}

void URZ_WorldDebugStreamingActorObservation::OnComponentElement(URZ_StreamingData* Data, AActor* Owner)
{
    // The first owner seen for a data object keeps the label; later events for the same data
    // change nothing.
    if (!Data || !Owner || Owner->GetWorld() != GetWorld() || Labels.Contains(Data)) return;
    // The name is stored as text, so the label can still be read after the owner is destroyed.
    Labels.Add(Data, Owner->GetName());
}

void URZ_WorldDebugStreamingActorObservation::OnGarbageCollected()
{
    // Weak keys go stale when their data is collected. Removing them right after a collection
    // keeps the map from growing with entries nobody can look up.
    for (auto It = Labels.CreateIterator(); It; ++It)
    {
        if (!It.Key().IsValid()) It.RemoveCurrent();
    }
}
