/*
 * Turns the last recorded population sample of one spawn manager into debug entries, one for each
 * source near the captured area and one for each usable budget cell that overlaps it. It reads the
 * stored sample and does not repeat the spawn query, so counts and positions are those of that
 * moment, and each entry carries the sample's age. Detailed facts are built for the selected entry
 * alone. The facts of a cell also read the manager's live budgets, which can be newer than the
 * sample.
 */
#include "Providers/RZ_WorldDebugPopulationSourcesProvider.h"

#include "Budget/RZ_CellBudget.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugObservation.h"
#include "GameFramework/Pawn.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_ActorArchetypeSettings.h"
#include "RZ_ProximitySpawnManager.h"

namespace
{
// Position, spawn distance and cull box must all be usable, since they are drawn together. A spawn
// distance of zero is accepted; a NaN or infinite one is not.
bool IsValidPlacement(const FRZ_WorldDebugPopulationSourceSample& Source)
{
    return Source.bHasPlacement && !Source.Position.ContainsNaN() && FMath::IsFinite(Source.SpawnDistance) && Source.SpawnDistance >= 0.0 &&
           Source.bHasCull && !Source.CullMin.ContainsNaN() && !Source.CullMax.ContainsNaN();
}

// Part of the cell's key as well as its label, so a new format also changes which entry a stored
// selection matches. Coordinates (3, -2) give "X=3 Y=-2".
FString CellText(FIntPoint Coordinates)
{
    return FString::Printf(TEXT("X=%d Y=%d"), Coordinates.X, Coordinates.Y);
}

// The counters are shown with or without a placement; without one the cull extent is left out and
// a note explains the missing map position.
void AddSourceDetails(FRZ_WorldDebugEntry& Entry, const FRZ_WorldDebugPopulationSample& Sample, const FRZ_WorldDebugPopulationSourceSample& Source,
                      bool bPlacement)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
    Entry.AddFact(TEXT("Population type"), Sample.PopulationType);
    Entry.AddFact(TEXT("Consumed pawn"), Source.PawnPath);
    Entry.AddFact(TEXT("Input source"), TEXT("Exact GameState.PlayerArray pawn sample consumed by proximity spawning; not a spatial streaming source"));
    Entry.AddFact(TEXT("Pawn cell budget"),
                  Source.bCellBudgetResolved ? TEXT("Resolved at evaluation") : TEXT("Not resolved; candidate query still runs, checking each record budget"));
    Entry.AddFact(TEXT("Spawn threshold"), FString::Printf(TEXT("%.1f m / XY distance, strict less-than"), Source.SpawnDistance * 0.01));
    Entry.AddFact(TEXT("Cull query"), TEXT("Axis-aligned box query; drawn as a square, not a second circle"));
    if (bPlacement)
    {
        // One factor does two things: it halves the size and turns centimetres into metres. A cull
        // box from -6000 to 6000 on X gives 12000 * 0.005 = 60 m.
        const FVector Half = (Source.CullMax - Source.CullMin) * 0.005;
        Entry.AddFact(TEXT("Sampled cull extent (m)"), FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Half.X, Half.Y, Half.Z));
    }
    Entry.AddFact(TEXT("Candidates returned"), FString::FromInt(Source.CandidatesReturned));
    Entry.AddFact(TEXT("Already active / pending"), FString::FromInt(Source.AlreadyActiveOrPending));
    Entry.AddFact(TEXT("Recycling candidates"), FString::FromInt(Source.RecyclingCandidates));
    Entry.AddFact(TEXT("Outside spawn distance"), FString::FromInt(Source.OutsideSpawnDistance));
    Entry.AddFact(TEXT("Requests issued"), FString::FromInt(Source.RequestsIssued));
    Entry.AddFact(TEXT("Request meaning"), TEXT("Requests issued in this sample\nShared records; active/recycling counts may overlap"));
    // The sample may hold fewer names than requests. With 40 requests issued and 32 names
    // recorded, this shows 8.
    Entry.AddFact(TEXT("Omitted request names"), FString::FromInt(Source.RequestsIssued - Source.RequestedRecords.Num()));
    if (!bPlacement)
    {
        Entry.AddFact(TEXT("Placement"), TEXT("Consumed input lacked initialized placement or valid distances/bounds; no map position shown"));
    }
    for (const FString& Name : Source.RequestedRecords) Entry.AddFact(TEXT("Requested record"), Name);
}

// Mixes sampled and live values: the resolution text and the transform count are from the sample,
// the budgets from the manager as it is now.
void AddCellDetails(FRZ_WorldDebugEntry& Entry, const FRZ_WorldDebugPopulationSample& Sample, const FRZ_WorldDebugPopulationCellSample& Cell,
                    const URZ_ProximitySpawnManager& Manager)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
    Entry.AddFact(TEXT("Population type"), Sample.PopulationType);
    Entry.AddFact(TEXT("Budget resolution at sample end"), Cell.Resolution);
    const FRZ_CellSpawnState* State = Manager.GetCellSpawnStates().Find(Cell.Coordinates);
    // Tests the live state and not the sampled text, so a cell that has been resolved since the
    // sample lists its budgets while the fact above still shows the older state.
    if (State && State->ResolutionState == ERZ_BudgetResolutionState::Resolved && State->CellBudget)
    {
        Entry.AddFact(TEXT("Budget meaning"), TEXT("Live resolved base budget by provider/archetype, before dynamic scaling. Occupied slots are reserved "
                                                   "records, not currently spawned actors."));
        // Budgets are nested by provider tag and then by archetype, and each pair becomes one
        // fact. An archetype whose settings cannot be reached still gets its line, under a
        // substitute name.
        for (const TPair<FGameplayTag, FRZ_CellBudgetList>& Provider : State->CellBudget->ProviderLists)
        {
            for (const TPair<FRZ_ArchetypeHandle, FRZ_CellBudgetListEntry>& Budget : Provider.Value.Entries)
            {
                const URZ_ActorArchetypeSettings* Archetype = Budget.Value.ActorArchetypeSettings.Get();
                Entry.AddFact(Provider.Key.GetTagName().ToString() + TEXT(" / ") + (Archetype ? Archetype->GetClass()->GetName() : FString(TEXT("Unresolved archetype"))),
                              FString::Printf(TEXT("Resolved %d / occupied %d"), Budget.Value.MaxBudget, Budget.Value.RemainingBudget));
            }
        }
    }
    else
    {
        Entry.AddFact(TEXT("Resolved archetype budgets"), TEXT("Unavailable: cell not resolved"));
    }
    Entry.AddFact(TEXT("Awaiting transform requests"), FString::FromInt(Cell.AwaitingTransformRequests));
    Entry.AddFact(TEXT("Meaning"), TEXT("Visited in last population sample\nXY budget region; actor presence independent"));
}
}

// The manager is dereferenced without a check, so the caller must pass a valid one; the population
// hook tests it first.
void CaptureWorldDebugPopulationSources(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame, URZ_ProximitySpawnManager& Manager)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_PopulationSources");
    const FRZ_WorldDebugPopulationSample& Sample = GetPopulationSample(&Manager);
    // A manager that was never sampled ends here. One that was sampled without any player pawns
    // only gets a note below, and its cells are still listed.
    if (!Sample.bSampled)
    {
        Frame.Availability.Emplace(Manager.GetName(), TEXT("No recorded population sample"));
        return;
    }
    if (Sample.Sources.IsEmpty()) Frame.Availability.Emplace(Sample.PopulationType, TEXT("No player pawns in last sample"));
    const FString ManagerKey = WorldDebugObjectKey(&Manager);
    // Clamped at zero, so a sample stamped after the frame does not show a negative age.
    const double Age = FMath::Max(0.0, Frame.CapturedAt - Sample.SampledAt);

    for (const FRZ_WorldDebugPopulationSourceSample& Source : Sample.Sources)
    {
        const bool bPlacement = IsValidPlacement(Source);
        const FVector Half = (Source.CullMax - Source.CullMin) * 0.5;
        // Only a source with a usable placement can be culled by area. The others stay listed
        // without a position, so their counters remain reachable.
        if (bPlacement)
        {
            // Half size of a square that holds both the spawn circle and the cull box. Half
            // extents of 8000, 8000 and 2000 with a spawn distance of 6000 give 8000. Height is
            // included too, which can only keep more sources, never fewer.
            const double R = FMath::Max(FMath::Max(FMath::Abs(Half.X), FMath::Abs(Half.Y)), FMath::Max(FMath::Abs(Half.Z), Source.SpawnDistance));
            const FVector& P = Source.Position;
            if (P.X + R < Bounds.Min.X || P.X - R > Bounds.Max.X || P.Y + R < Bounds.Min.Y || P.Y - R > Bounds.Max.Y) continue;
        }
        const APawn* Pawn = Source.Pawn.Get();
        FRZ_WorldDebugEntry Entry;
        // Uses the path recorded with the sample, so the key survives the pawn. When the pawn is
        // gone, the label ends in None and the parent stays empty.
        Entry.Key = ManagerKey + TEXT(":population-source:") + Source.PawnPath;
        Entry.Label = TEXT("Population source / ") + Sample.PopulationType + TEXT(" / ") + (Pawn ? Pawn->GetName() : FString(TEXT("None")));
        Entry.Layer = ERZ_WorldDebugLayer::PopulationSources;
        Entry.Position = bPlacement ? Source.Position : FVector::ZeroVector;
        // Tells a real position from the zero vector that fills in for a missing one.
        Entry.bHasPosition = bPlacement;
        Entry.Radius = bPlacement ? Source.SpawnDistance : 0.0;
        Entry.Extent = bPlacement ? FVector2D(FMath::Abs(Half.X), FMath::Abs(Half.Y)) : FVector2D(0.0, 0.0);
        Entry.Object = &Manager;
        Entry.Parent = Pawn ? WorldDebugObjectKey(Pawn) : FString();
        Entry.State = ERZ_WorldDebugState::Present;
        Entry.Population.PopulationType = Sample.PopulationType;
        Entry.Population.bPopulationSource = true;
        Entry.Population.PopulationRequests = Source.RequestsIssued;
        Entry.Population.bHasSampleAge = true;
        Entry.Population.PopulationSampleAge = Age;
        if (RZWorldDebug::KeysEqual(Entry.Key, Frame.Query.SelectedKey)) AddSourceDetails(Entry, Sample, Source, bPlacement);
        Frame.AddEntry(MoveTemp(Entry));
    }

    for (const FRZ_WorldDebugPopulationCellSample& Cell : Sample.Cells)
    {
        const FBox2D& Region = Cell.Bounds;
        // Has to come before the overlap test, whose comparisons are all false for NaN and would
        // let such a region through.
        if (!Cell.bValid || !FMath::IsFinite(Region.Min.X) || !FMath::IsFinite(Region.Min.Y) || !FMath::IsFinite(Region.Max.X) ||
            !FMath::IsFinite(Region.Max.Y))
        {
            continue;
        }
        if (Region.Max.X < Bounds.Min.X || Region.Min.X > Bounds.Max.X || Region.Max.Y < Bounds.Min.Y || Region.Min.Y > Bounds.Max.Y) continue;
        FRZ_WorldDebugEntry Entry;
        // The entry sits at the centre of the cell at height 0, because the region has no Z. A
        // cell from 0 to 12800 on both axes is placed at (6400, 6400).
        MakeWorldDebugActorEntry(Entry, &Manager, ERZ_WorldDebugLayer::Population,
                                 FVector((Region.Min.X + Region.Max.X) * 0.5, (Region.Min.Y + Region.Max.Y) * 0.5, 0.0));
        // Each cell is made from the same manager object, so the coordinates are what keeps their
        // keys apart. The key must be final before the selection test below.
        Entry.Key = ManagerKey + TEXT(":population-cell:") + CellText(Cell.Coordinates);
        Entry.Label = Sample.PopulationType + TEXT(" / population budget cell / ") + CellText(Cell.Coordinates);
        Entry.Extent = FVector2D((Region.Max.X - Region.Min.X) * 0.5, (Region.Max.Y - Region.Min.Y) * 0.5);
        // Every resolution text other than "Resolved" is shown as pending, whatever the reason.
        Entry.State = Cell.Resolution.Equals(TEXT("Resolved"), ESearchCase::IgnoreCase) ? ERZ_WorldDebugState::Present : ERZ_WorldDebugState::Pending;
        Entry.Population.PopulationType = Sample.PopulationType;
        Entry.Population.bPopulationCell = true;
        Entry.Population.bHasSampleAge = true;
        Entry.Population.PopulationSampleAge = Age;
        if (RZWorldDebug::KeysEqual(Entry.Key, Frame.Query.SelectedKey)) AddCellDetails(Entry, Sample, Cell, Manager);
        Frame.AddEntry(MoveTemp(Entry));
    }
    // Passes on the sample's own count of cells it did not record, separate from those skipped in
    // the loop above.
    if (Sample.OmittedCells > 0) Frame.Availability.Emplace(TEXT("Population capture"), FString::Printf(TEXT("%d budget cells omitted"), Sample.OmittedCells));
}
