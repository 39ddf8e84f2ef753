// The persistent actor records of proximity spawning on the Population layer, where their avatar
// stands or where they were last known, each linked to the population sources that requested it in
// the last sample; and, per spawn manager, that sample's sources and cells. Registered as the capture
// hook "native.Population".

#include "Budget/RZ_CellBudget.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugObservation.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "Providers/RZ_WorldDebugPopulationSourcesProvider.h"
#include "RZ_ActorArchetypeSettings.h"
#include "RZ_ActorRecord.h"
#include "RZ_ProximitySpawnManager.h"
#include "RZ_ProximitySpawningSubsystem.h"

namespace
{
// Either layer is enough to run the hook; the record pass asks for the Population layer on its
// own.
constexpr uint32 PopulationMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Population) | RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::PopulationSources);

// Follows the handle from cell state to budget, to list entry, to archetype settings. A missing
// cell state or budget gives the first text, a missing entry or archetype the second, so the
// inspector shows where the chain broke.
FString ArchetypeText(const URZ_ProximitySpawnManager& Manager, const FRZ_BudgetEntryHandle& Handle)
{
    const FRZ_CellSpawnState* State = Manager.GetCellSpawnStates().Find(Handle.CellCoordinates);
    if (!State || !State->CellBudget) return TEXT("Unavailable: cell budget unresolved");
    const FRZ_CellBudgetListEntry* Entry = static_cast<const FRZ_CellBudget&>(*State->CellBudget).FindEntry(Handle);
    const URZ_ActorArchetypeSettings* Archetype = Entry ? Entry->ActorArchetypeSettings.Get() : nullptr;
    return Archetype ? Archetype->GetClass()->GetName() : FString(TEXT("Unavailable: archetype not resolved"));
}

// Combines two moments: records and avatars are read live, while the requesters come from the last
// population sample. A record can therefore have moved or spawned since the request that is linked
// to it.
void CaptureManagerRecords(const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame, URZ_ProximitySpawnManager& Manager)
{
    const FRZ_WorldDebugPopulationSample& Sample = GetPopulationSample(&Manager);
    const FString ManagerKey = WorldDebugObjectKey(&Manager);
    // Record name (lower case) -> the keys of the sources that requested it.
    TMap<FString, TArray<FString>> Requesters;
    for (const FRZ_WorldDebugPopulationSourceSample& Source : Sample.Sources)
    {
        // Must match the entry key that CaptureWorldDebugPopulationSources builds, character for
        // character apart from case; otherwise the links point to no entry.
        const FString SourceKey = ManagerKey + TEXT(":population-source:") + Source.PawnPath;
        for (const FString& Name : Source.RequestedRecords)
        {
            // Names are lowered here and again at the lookup below, so "Guard_7" and "guard_7"
            // meet in the same slot.
            TArray<FString>& Keys = Requesters.FindOrAdd(Name.ToLower());
            // A source that lists the same record twice is linked only once.
            const bool bListed = Keys.ContainsByPredicate([&SourceKey](const FString& Key) { return RZWorldDebug::KeysEqual(Key, SourceKey); });
            if (!bListed) Keys.Add(SourceKey);
        }
    }
    for (const TPair<FRZ_ActorRecordHandle, FRZ_ActorRecord>& Pair : Manager.GetAllActorRecords())
    {
        const FRZ_ActorRecord& Record = Pair.Value;
        AActor* Avatar = Record.SpawnedActor.Get();
        const bool bLive = IsValid(Avatar);
        // Stands as the position only while there is no live avatar.
        FVector Position = Record.LastKnownBounds.GetCenter();
        if (bLive)
        {
            const USceneComponent* Root = Avatar->GetRootComponent();
            Position = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
        }
        // Edges count as inside, and height is not tested.
        if (Position.X < Bounds.Min.X || Position.X > Bounds.Max.X || Position.Y < Bounds.Min.Y || Position.Y > Bounds.Max.Y) continue;
        FRZ_WorldDebugEntry Entry;
        // Built from the manager and the record name, not from the avatar, so a selected entry
        // keeps its key when the actor spawns or goes away.
        Entry.Key = ManagerKey + TEXT(":") + Record.ActorName;
        Entry.Label = Record.ActorName;
        Entry.Layer = ERZ_WorldDebugLayer::Population;
        Entry.Position = Position;
        if (bLive) Entry.Object = Avatar;
        Entry.Population.PopulationType = Sample.PopulationType;
        Entry.State = bLive ? ERZ_WorldDebugState::Present : ERZ_WorldDebugState::Absent;
        Entry.bActive = bLive;
        if (RZWorldDebug::KeysEqual(Entry.Key, Frame.Query.SelectedKey))
        {
            TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
            Entry.AddFact(bLive ? TEXT("Avatar: observed spawned actor") : TEXT("Avatar: absent; position is last known"));
            Entry.AddFact(TEXT("Budget provider: ") + Record.BudgetEntryHandle.ProviderTag.GetTagName().ToString());
            Entry.AddFact(TEXT("Archetype: ") + ArchetypeText(Manager, Record.BudgetEntryHandle));
            Entry.AddFact(FString::Printf(TEXT("Archetype id: %u"), Record.BudgetEntryHandle.ArchetypeHandle.ArchetypeHash));
        }
        // A record that no source asked for in the last sample keeps an empty list. The array is
        // copied, since the map is local to this call.
        if (const TArray<FString>* Keys = Requesters.Find(Record.ActorName.ToLower())) Entry.Requesters = *Keys;
        Frame.AddEntry(MoveTemp(Entry));
    }
}

void CapturePopulation(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
{
    if (!IsWorldDebugGameWorld(World) || (Frame.Query.LayerMask & PopulationMask) == 0) return;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_PopulationProvider");
    const URZ_ProximitySpawningSubsystem* Spawning = World->GetSubsystem<URZ_ProximitySpawningSubsystem>();
    // Reported as unavailable, so that a world without the subsystem is not mistaken for one
    // without population.
    if (!Spawning)
    {
        Frame.Availability.Emplace(TEXT("Population"), TEXT("Authority subsystem unavailable"));
        return;
    }
    for (URZ_ProximitySpawnManager* Manager : Spawning->GetProximitySpawnManagers())
    {
        if (!IsValid(Manager)) continue;
        // Runs before the layer test because it yields entries for both layers: the sources, and
        // the budget cells on the Population layer. With only the sources layer on, the record
        // pass is skipped.
        CaptureWorldDebugPopulationSources(World, Bounds, Frame, *Manager);
        if (!Frame.Query.WantsLayer(ERZ_WorldDebugLayer::Population)) continue;
        CaptureManagerRecords(Bounds, Frame, *Manager);
    }
}

FRZ_WorldDebugCaptureHook PopulationHook()
{
    FRZ_WorldDebugCaptureHook Hook;
    Hook.Capture = &CapturePopulation;
    return Hook;
}

const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> GPopulationHook(GetWorldDebugCaptureHookRegistry(), TEXT("native.Population"), PopulationHook(),
                                                                            6);
}
