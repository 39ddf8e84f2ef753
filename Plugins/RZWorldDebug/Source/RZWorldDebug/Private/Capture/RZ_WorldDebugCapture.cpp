/*
 * Captures a world into a frame of entries for the world debugger, along with the clock, object
 * keys and per-capture caches this needs. Capture runs hooks and providers that fill the frame,
 * narrows the entries when locations are selected, then adds statistics, applies the budget and
 * builds the cell indicators. The caches live in a context that belongs to the frame and is
 * dropped before the frame is returned. Entries refer to each other by text keys compared without
 * regard to case, which is how parents, selections and locations are matched.
 */
#include "Capture/RZ_WorldDebugCapture.h"

#include "Capture/RZ_WorldDebugServices.h"
#include "Capture/RZ_WorldDebugStatsCapture.h"
#include "Components/ActorComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/Level.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerState.h"
#include "HAL/PlatformTime.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "PCGComponent.h"
#include "PCGManagedResource.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_Location.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "RZ_WorldDeveloperSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
// Returns a reference to one function-local object, so the setter and WorldDebugNow share it. An
// empty function means that the platform clock is used.
std::function<double()>& WorldDebugClockOverride()
{
    static std::function<double()> Clock;
    return Clock;
}
}

double WorldDebugNow()
{
    const std::function<double()>& Clock = WorldDebugClockOverride();
    return Clock ? Clock() : FPlatformTime::Seconds();
}

// Passing an empty function restores the platform clock. The override is global, so it stays in
// force until it is replaced.
void SetWorldDebugClockForTesting(std::function<double()> Clock)
{
    WorldDebugClockOverride() = MoveTemp(Clock);
}

bool IsWorldDebugEnabled()
{
    return !IsRunningCommandlet();
}

// Editor worlds are not game worlds here; Capture admits them by a separate test.
bool IsWorldDebugGameWorld(const UWorld* World)
{
    if (!World) return false;
    switch (World->WorldType)
    {
    case EWorldType::Game:
    case EWorldType::PIE:
    case EWorldType::GamePreview:
    case EWorldType::GameRPC:
        return true;
    default:
        return false;
    }
}

// A pawn whose player state has an id of 0 or more is keyed by player, so id 3 gives "player:3"
// and the key outlives a change of pawn. A pawn without a player state or with a negative id falls
// back to its path name, as other objects do. Null gives an empty key.
FString WorldDebugObjectKey(const UObject* Object)
{
    if (!Object) return FString();
    if (const APawn* Pawn = Cast<APawn>(Object))
    {
        const APlayerState* PlayerState = Pawn->GetPlayerState();
        if (PlayerState && PlayerState->GetPlayerId() >= 0) return FString::Printf(TEXT("player:%d"), PlayerState->GetPlayerId());
    }
    return Object->GetPathName();
}

FRZ_WorldDebugEntry& MakeWorldDebugActorEntry(FRZ_WorldDebugEntry& OutEntry, const UObject* Object, ERZ_WorldDebugLayer Layer,
                                              const FVector& Position)
{
    // Resets the whole entry first, so callers must set further fields after this call, not before
    // it.
    OutEntry = FRZ_WorldDebugEntry();
    OutEntry.Key = WorldDebugObjectKey(Object);
    OutEntry.Label = Object ? Object->GetName() : FString(TEXT("None"));
    OutEntry.Layer = Layer;
    OutEntry.Position = Position;
    OutEntry.Object = const_cast<UObject*>(Object);
    const AActor* Context = nullptr;
    // For a component the context is its owning actor, for an actor the actor itself. Any other
    // object leaves ContextName untouched.
    if (const UActorComponent* Component = Cast<UActorComponent>(Object))
    {
        Context = Component->GetOwner();
    }
    else if (const AActor* Actor = Cast<AActor>(Object))
    {
        Context = Actor;
    }
    if (Context && !Context->IsGarbage()) OutEntry.ContextName = Context->GetName();
    return OutEntry;
}

// Edges count as inside. With Bounds.Max.X at 100, a box centred at X 110 with a half size of 10
// starts at 100 and still passes on that side.
bool IsInWorldDebugCaptureBounds(const FBox2D& Bounds, const FVector2D& Center, const FVector2D& HalfSize)
{
    // Written so that a NaN anywhere makes a comparison fail.
    return Bounds.Min.X <= Center.X + HalfSize.X && Center.X - HalfSize.X <= Bounds.Max.X && Bounds.Min.Y <= Center.Y + HalfSize.Y &&
           Center.Y - HalfSize.Y <= Bounds.Max.Y;
}

const TArray<AActor*>& FRZ_WorldDebugCaptureContext::GetActors()
{
    if (bActorsCollected) return Actors;
    // Set apart from the list itself, so a world without actors is not walked again. The list is a
    // snapshot: actors spawned later in the same capture are not in it.
    bActorsCollected = true;
    for (TActorIterator<AActor> It(World); It; ++It) Actors.Add(*It);
    return Actors;
}

const TArray<UPCGComponent*>& FRZ_WorldDebugCaptureContext::GetPCGComponents(AActor* Actor)
{
    if (TArray<UPCGComponent*>* Found = ActorPCGComponents.Find(Actor)) return *Found;
    // Null gets a cached empty list too. The returned reference points into the map, so use it
    // before asking for another actor, whose insertion may move the stored lists.
    TArray<UPCGComponent*>& Components = ActorPCGComponents.Add(Actor);
    if (Actor) Actor->GetComponents(Components);
    return Components;
}

const TArray<UPCGComponent*>& FRZ_WorldDebugCaptureContext::GetAllPCGComponents()
{
    if (bPCGComponentsCollected) return AllPCGComponents;
    bPCGComponentsCollected = true;
    for (AActor* Actor : GetActors()) AllPCGComponents.Append(GetPCGComponents(Actor));
    return AllPCGComponents;
}

bool FRZ_WorldDebugCaptureContext::CanReadManagedResources(UPCGComponent* Component)
{
    if (!Component) return false;
    // The first call for a component fixes its resource list for the rest of the capture; later
    // calls only return the stored answer.
    if (const FResources* Found = ComponentResources.Find(Component)) return Found->bReadable;
    FResources& Entry = ComponentResources.Add(Component);
    // The stand-in's resource list is never locked while the game thread reads it.
    Entry.bReadable = true;
    for (UPCGManagedResource* Resource : Component->GetManagedResources())
    {
        if (Resource) Entry.Resources.Add(Resource);
    }
    return Entry.bReadable;
}

void FRZ_WorldDebugCaptureContext::ForEachManagedResource(UPCGComponent* Component, const TFunction<void(UPCGManagedResource&)>& Visitor)
{
    // This call also fills the cache entry, which is why FindChecked below cannot fail.
    if (!CanReadManagedResources(Component)) return;
    for (const TWeakObjectPtr<UPCGManagedResource>& Weak : ComponentResources.FindChecked(Component).Resources)
    {
        // Resources are held weakly, so one destroyed since the list was made is skipped.
        if (UPCGManagedResource* Resource = Weak.Get()) Visitor(*Resource);
    }
}

TRZ_WorldDebugRegistry<FRZ_WorldDebugCaptureHook>& GetWorldDebugCaptureHookRegistry()
{
    static TRZ_WorldDebugRegistry<FRZ_WorldDebugCaptureHook> Registry;
    return Registry;
}

void RunWorldDebugCaptureHooks(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame, uint8 Phase, bool bStatsOnly)
{
    // A copy: a hook may not change the registry, but the sorted list must outlive the calls anyway.
    const TArray<FRZ_WorldDebugCaptureHook> Hooks = GetWorldDebugCaptureHookRegistry().GetSorted();
    for (const FRZ_WorldDebugCaptureHook& Hook : Hooks)
    {
        // Phase 0 runs before the providers and phase 1 between their Capture and PostCapture. A
        // stats-only run leaves out hooks that are not marked for statistics.
        if (Hook.Phase != Phase || (bStatsOnly && !Hook.bStats) || !Hook.Capture) continue;
        Hook.Capture(World, Bounds, Frame);
    }
}

namespace
{
bool IsFiniteVector(const FVector& V)
{
    return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

// A location flattened to zero scale on an axis maps to 0 there instead of infinity: 50 over 2
// gives 25, 50 over 0 gives 0.
double GuardedDivide(double Value, double Scale)
{
    return std::abs(Scale) <= 1e-8 ? 0.0 : Value / Scale;
}

// TypePath is the path of the location's asset. It lets Capture keep entries that name the same
// type without being attributed to the location.
struct FFocusedLocation
{
    URZ_Location* Location = nullptr;
    FString Key;
    FString TypePath;
};

// Attributes the frame's observations to one focused location: level-owned objects, XY overlaps of
// the location's bounds, and everything hanging under an owned observation.
void AttributeToLocation(FRZ_WorldDebugFrame& Frame, const FFocusedLocation& Focus)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_LocationContext");
    const URZ_Location& Location = *Focus.Location;
    const ULevelStreamingDynamic* Streaming = Location.GetStreamingDynamic();
    // Without a loaded level nothing can be owned directly, and only the bounds and the location's
    // own key attribute entries.
    const ULevel* LoadedLevel = Streaming ? Streaming->GetLoadedLevel() : nullptr;
    const URZ_LocationPrimaryDataAsset* Asset = Location.GetLocationAsset();
    const bool bHasBounds = Asset && Asset->LevelBounds.IsValid;
    const FTransform Transform = Location.GetTransform();

    TSet<FString> Owned;
    TArray<FString> Queue;
    // Queues each key once, ignoring case. This is what ends the walk below even if entries name
    // each other as parents.
    auto Own = [&Owned, &Queue](const FString& Key) {
        const FString Lowered = Key.ToLower();
        if (Key.IsEmpty() || Owned.Contains(Lowered)) return;
        Owned.Add(Lowered);
        Queue.Add(Key);
    };

    for (FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        bool bOwned = false;
        if (LoadedLevel)
        {
            const UObject* Object = Entry.Object.Get();
            const AActor* Actor = Cast<AActor>(Object);
            if (!Actor)
            {
                if (const UActorComponent* Component = Cast<UActorComponent>(Object)) Actor = Component->GetOwner();
            }
            if (Actor && Actor->GetLevel() == LoadedLevel)
            {
                bOwned = true;
                Entry.Location.bLocationOwned = true;
                Own(Entry.Key);
            }
        }
        bool bOverlaps = false;
        if (Entry.bHasPosition && bHasBounds)
        {
            // Undoes the location's transform in reverse order: translation, rotation, scale. For
            // a location at (1000, 0, 0) with 90 degrees of yaw and a scale of 2, the position
            // (1000, 200, 0) becomes the offset (0, 200, 0), then (200, 0, 0), then (100, 0, 0).
            // Only X and Y are compared with the bounds, but Z must be finite as well.
            const FVector Unrotated = Transform.GetRotation().UnrotateVector(Entry.Position - Transform.GetLocation());
            const FVector Scale = Transform.GetScale3D();
            const FVector Local(GuardedDivide(Unrotated.X, Scale.X), GuardedDivide(Unrotated.Y, Scale.Y), GuardedDivide(Unrotated.Z, Scale.Z));
            bOverlaps = IsFiniteVector(Local) && Local.X >= Asset->LevelBounds.Min.X && Local.X <= Asset->LevelBounds.Max.X &&
                        Local.Y >= Asset->LevelBounds.Min.Y && Local.Y <= Asset->LevelBounds.Max.Y;
        }
        // Ownership replaces a context set by an earlier focused location, while an overlap only
        // fills an empty one. Where bounds overlap, the first focused location therefore keeps the
        // entry unless a later one owns it.
        if (bOwned || RZWorldDebug::KeysEqual(Entry.Key, Focus.Key) || (bOverlaps && Entry.Location.LocationContext.IsEmpty()))
        {
            Entry.Location.LocationContext = Focus.Key;
        }
    }

    // Children and derived observations of owned ones are owned too.
    TMap<FString, TArray<int32>> Children;
    for (int32 Index = 0; Index < Frame.Entries.Num(); ++Index)
    {
        const FRZ_WorldDebugEntry& Entry = Frame.Entries[Index];
        if (!Entry.Parent.IsEmpty()) Children.FindOrAdd(Entry.Parent.ToLower()).Add(Index);
        const FString& Original = Entry.PCG.PCGOriginal;
        // An entry whose original is also its parent is listed once.
        if (!Original.IsEmpty() && !RZWorldDebug::KeysEqual(Original, Entry.Parent)) Children.FindOrAdd(Original.ToLower()).Add(Index);
    }
    // The queue grows during the walk, hence the index and the fresh Num() on each pass. If the
    // level owns A, B has parent A and C has original B, then A leads to B, which is queued and
    // leads to C.
    for (int32 Next = 0; Next < Queue.Num(); ++Next)
    {
        const TArray<int32>* Listed = Children.Find(Queue[Next].ToLower());
        if (!Listed) continue;
        for (const int32 Index : *Listed)
        {
            FRZ_WorldDebugEntry& Child = Frame.Entries[Index];
            // Also skips children owned by an earlier focused location, so they keep that context.
            if (Child.Location.bLocationOwned) continue;
            Child.Location.bLocationOwned = true;
            Child.Location.LocationContext = Focus.Key;
            Own(Child.Key);
        }
    }
}
}

FRZ_WorldDebugFrame FRZ_WorldDebugCapture::Capture(UWorld* World, const FBox2D& Bounds, const FRZ_WorldDebugQuery& Query)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Capture");
    FRZ_WorldDebugFrame Frame;
    Frame.Query = Query;
    Frame.bLocalCapture = true;
    const bool bGameWorld = IsWorldDebugGameWorld(World);
    const bool bEditorWorld = World && World->WorldType == EWorldType::Editor;
    // A refused world still yields a frame, holding just the query and the local capture flag.
    if (!IsWorldDebugEnabled() || !World || World->IsTearingDown() || !(bGameWorld || bEditorWorld)) return Frame;

    Frame.GetCaptureContext(World);
    URZ_WorldDebugObserver::ObserveWorld(World, 6.0);

    Frame.CapturedAt = WorldDebugNow();
    Frame.WorldSize = FMath::Max(0.0, static_cast<double>(GetDefault<URZ_WorldDeveloperSettings>()->WorldSize));
    // Centre and half size: X from 0 to 400 gives a centre of 200 and an extent of 200.
    Frame.CoverageCenter = FVector2D((Bounds.Min.X + Bounds.Max.X) * 0.5, (Bounds.Min.Y + Bounds.Max.Y) * 0.5);
    Frame.CoverageExtent = FVector2D((Bounds.Max.X - Bounds.Min.X) * 0.5, (Bounds.Max.Y - Bounds.Min.Y) * 0.5);
    if (bGameWorld)
    {
        Frame.Observer = World->GetNetMode() == NM_Client ? TEXT("Local client") : TEXT("Authority");
    }
    else
    {
        Frame.Observer = TEXT("Editor world");
        Frame.Availability.Emplace(TEXT("Editor"), TEXT("Loaded objects only"));
        Frame.Availability.Emplace(TEXT("Requires PIE"),
                                   TEXT("Streaming / population\nReplication / identities / foliage replacements\nPersistence / generated map"));
    }

    // Location focus, part one: which locations the selection names.
    TArray<FFocusedLocation> Focused;
    if (!Query.SelectedLocation.IsEmpty() || !Query.SelectedKey.IsEmpty() || !Query.SelectedKeys.IsEmpty())
    {
        if (const URZ_LocationsWorldSubsystem* Locations = URZ_LocationsWorldSubsystem::Get(World))
        {
            TArray<URZ_Location*> All;
            Locations->GetAllLocations(All);
            for (URZ_Location* Location : All)
            {
                // A location without an asset cannot be focused, as its type path comes from the
                // asset.
                if (!IsValid(Location) || !Location->GetLocationAsset()) continue;
                const FString Key = WorldDebugObjectKey(Location);
                if (Query.IsSelected(Key) || (!Query.SelectedLocation.IsEmpty() && RZWorldDebug::KeysEqual(Key, Query.SelectedLocation)))
                {
                    Focused.Add({Location, Key, Location->GetLocationAsset()->GetPathName()});
                }
            }
        }
        if (!Focused.IsEmpty())
        {
            // Widens only the frame's copy of the query, so that objects of the location are
            // recorded even in layers or grids the caller did not ask for. The parameter keeps the
            // real request for the filter below. This must precede the hooks and providers, which
            // receive the frame.
            Frame.Query.LayerMask = RZWorldDebug::AllLayersMask;
            Frame.Query.Grid.Empty();
        }
    }

    RunWorldDebugCaptureHooks(World, Bounds, Frame, 0, false);
    const TArray<URZ_WorldDebugProvider*> Providers = GetWorldDebugProviders(World);
    for (URZ_WorldDebugProvider* Provider : Providers)
    {
        if (!IsValid(Provider)) continue;
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Provider");
        Provider->Capture(Frame, Bounds);
    }
    RunWorldDebugCaptureHooks(World, Bounds, Frame, 1, false);
    // A second loop, so that PostCapture sees the entries of all providers and of the phase 1
    // hooks. Validity is tested again because other code has run since the first loop.
    for (URZ_WorldDebugProvider* Provider : Providers)
    {
        if (IsValid(Provider)) Provider->PostCapture(Frame);
    }

    if (!Focused.IsEmpty())
    {
        for (const FFocusedLocation& Focus : Focused) AttributeToLocation(Frame, Focus);
        TArray<FRZ_WorldDebugEntry> Kept;
        Kept.Reserve(Frame.Entries.Num());
        for (FRZ_WorldDebugEntry& Entry : Frame.Entries)
        {
            // Selected and attributed entries stay whatever their layer.
            bool bKeep = Query.IsSelected(Entry.Key) || !Entry.Location.LocationContext.IsEmpty();
            for (int32 Index = 0; !bKeep && Index < Focused.Num(); ++Index)
            {
                bKeep = !Entry.Location.LocationType.IsEmpty() && RZWorldDebug::KeysEqual(Entry.Location.LocationType, Focused[Index].TypePath);
            }
            if (!bKeep)
            {
                // The rest must pass the caller's own layer mask and grid, which undoes the
                // widening above. An unrelated entry in an unrequested layer is dropped here; an
                // entry without a grid passes any grid.
                bKeep = Query.WantsLayer(Entry.Layer) &&
                        (Query.Grid.IsEmpty() || Entry.Grid.IsEmpty() || RZWorldDebug::KeysEqual(Query.Grid, Entry.Grid));
            }
            if (bKeep) Kept.Add(MoveTemp(Entry));
        }
        Frame.Entries = MoveTemp(Kept);
        // The returned frame reports the query as it was asked, not the widened one.
        Frame.Query = Query;
        Frame.Availability.Emplace(TEXT("Location focus"), TEXT("Level-owned objects and XY overlaps"));
    }

    // Statistics are taken before the budget, so they see the entries as they stand ahead of that
    // step; the indicators below work on what the frame holds after it.
    if (URZ_WorldDebugStatsCapture* Stats = World->GetSubsystem<URZ_WorldDebugStatsCapture>()) Stats->CaptureStats(Frame);
    Frame.ApplyBudget(RZWorldDebug::ClampObservationLimit(Query.ObservationLimit));
    BuildCellIndicators(Frame);
    // The context holds raw actor and component pointers that are meant for this capture only, so
    // the frame must not carry them out.
    Frame.CaptureContext.reset();
    return Frame;
}

// Gives each cell one state per indicator layer, summed up from the entries whose centres lie
// inside the cell. Candidates are grouped by layer and sorted by X once, so each cell searches for
// its left edge instead of scanning the whole frame.
void FRZ_WorldDebugCapture::BuildCellIndicators(FRZ_WorldDebugFrame& Frame)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_CellIndicators");
    const TArray<ERZ_WorldDebugLayer>& IndicatorLayers = GetWorldDebugIndicatorLayers();

    // Candidates per layer, sorted by X.
    struct FCandidate
    {
        double X;
        double Y;
        ERZ_WorldDebugState State;
    };
    std::array<TArray<FCandidate>, RZWorldDebug::LayerCount> Candidates;
    std::array<bool, RZWorldDebug::LayerCount> Counted{};
    for (const FRZ_WorldDebugLayerDefinition& Definition : GetWorldDebugLayerDefinitions())
    {
        const int32 Slot = static_cast<uint8>(Definition.Layer);
        if (Slot < RZWorldDebug::LayerCount && Definition.bIndicatorSource) Counted[Slot] = true;
    }
    bool bAnyCell = false;
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        bAnyCell |= Entry.bCell;
        const int32 Slot = static_cast<uint8>(Entry.Layer);
        if (Slot >= RZWorldDebug::LayerCount || !Counted[Slot]) continue;
        // Besides being useless for placement, a NaN would break the ordering that the sort and
        // the binary search rely on.
        if (!Entry.bHasPosition || !IsFiniteVector(Entry.Position)) continue;
        if (Entry.PCG.bPCGDomain || Entry.PCG.bPCGPartitionBoundsOnly) continue;
        if (Entry.Layer == ERZ_WorldDebugLayer::PCG && Entry.Radius > 0.0) continue;
        Candidates[Slot].Add({Entry.Position.X, Entry.Position.Y, Entry.State});
    }
    // Indicators are written to cells only, so without one the sorting is skipped.
    if (!bAnyCell) return;
    for (TArray<FCandidate>& List : Candidates)
    {
        std::sort(List.GetData(), List.GetData() + List.Num(), [](const FCandidate& A, const FCandidate& B) { return A.X < B.X; });
    }

    for (FRZ_WorldDebugEntry& Cell : Frame.Entries)
    {
        if (!Cell.bCell) continue;
        // Layers without a centre in the cell keep this Unknown. The first slot starts with the
        // cell's own state.
        Cell.Indicators.Init(ERZ_WorldDebugState::Unknown, IndicatorLayers.Num());
        if (!IndicatorLayers.IsEmpty()) Cell.Indicators[0] = Cell.State;
        const bool bSelected = !Cell.Key.IsEmpty() && RZWorldDebug::KeysEqual(Cell.Key, Frame.Query.SelectedKey);
        const double Left = Cell.Position.X - Cell.Extent.X;
        const double Right = Cell.Position.X + Cell.Extent.X;
        const double Bottom = Cell.Position.Y - Cell.Extent.Y;
        const double Top = Cell.Position.Y + Cell.Extent.Y;
        for (const FRZ_WorldDebugLayerDefinition& Definition : GetWorldDebugLayerDefinitions())
        {
            const int32 Slot = static_cast<uint8>(Definition.Layer);
            if (Slot >= RZWorldDebug::LayerCount || !Definition.bIndicatorSource) continue;
            const int32 IndicatorSlot = IndicatorLayers.Find(Definition.Layer);
            if (IndicatorSlot == INDEX_NONE) continue;
            const TArray<FCandidate>& List = Candidates[Slot];
            // Jumps to the first centre at or right of the left edge; the loop then stops at the
            // right edge.
            const FCandidate* First =
                std::lower_bound(List.GetData(), List.GetData() + List.Num(), Left, [](const FCandidate& C, double X) { return C.X < X; });
            int32 Count = 0;
            bool bGenerating = false;
            bool bUnknown = false;
            bool bAllPresent = true;
            bool bAllAbsent = true;
            for (const FCandidate* It = First; It != List.GetData() + List.Num() && It->X < Right; ++It)
            {
                // Edges are exclusive. A cell centred at X 100 with an extent of 50 counts a
                // centre at 60 but not one at 50 or 150, so a centre on a shared border belongs to
                // neither neighbour.
                if (!(It->X > Left) || !(It->Y > Bottom && It->Y < Top)) continue;
                ++Count;
                bGenerating |= It->State == ERZ_WorldDebugState::Generating;
                bUnknown |= It->State == ERZ_WorldDebugState::Unknown;
                bAllPresent &= It->State == ERZ_WorldDebugState::Present;
                bAllAbsent &= It->State == ERZ_WorldDebugState::Absent;
            }
            if (Count == 0) continue;
            // Pending is what remains for a mixture. Generating wins over all else, then Unknown,
            // which also applies when the frame omitted any entry of the layer, since the count
            // may then be incomplete. Two present and one absent give Pending, but Unknown once
            // something was omitted.
            ERZ_WorldDebugState Result = ERZ_WorldDebugState::Pending;
            if (bGenerating) Result = ERZ_WorldDebugState::Generating;
            else if (bUnknown || Frame.GetLayerOmissions(Definition.Layer) >= 1) Result = ERZ_WorldDebugState::Unknown;
            else if (bAllPresent) Result = ERZ_WorldDebugState::Present;
            else if (bAllAbsent) Result = ERZ_WorldDebugState::Absent;
            Cell.Indicators[IndicatorSlot] = Result;
            // Only the cell matching SelectedKey explains its indicators in facts; further keys in
            // SelectedKeys do not count here.
            if (bSelected)
            {
                Cell.AddFact(FString::Printf(TEXT("%s indicator: %d captured centers within cell XY; %s"), *Definition.Label, Count,
                                             *GetWorldDebugStateName(Result)));
            }
        }
        if (bSelected)
        {
            Cell.AddFact(TEXT("Other-system indicators"),
                         TEXT("XY center membership, including overlapping heights. No observations = unknown."));
        }
    }
}
