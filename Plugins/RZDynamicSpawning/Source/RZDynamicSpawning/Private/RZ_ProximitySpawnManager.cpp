/*
 * Keeps the world around players stocked with actors of one type. Each update finds the grid cells
 * near players, requests budgets for new cells and asks resolvers for spawn points where a
 * provider has room. The answers become actor records, which gain an actor when a player is near
 * and lose it when all players are far. Budget and resolver answers may arrive inside the
 * requesting call, so state is written before a request and looked up again after it. In the
 * budget entries RemainingBudget counts the records held: it rises with each new record and falls
 * when one is dropped.
 */
#include "RZ_ProximitySpawnManager.h"

#include "Budget/RZ_SpatialBudgetSubsystem.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerState.h"
#include "Libraries/RZ_ActorGridBlueprintFunctionLibrary.h"
#include "Logging/StructuredLog.h"
#include "Misc/App.h"
#include "Misc/Crc.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZDynamicSpawningLog.h"
#include "RZ_ActorArchetypeSettings.h"
#include "RZ_ActorTypeSettings.h"
#include "RZ_DynamicSpawningConsoleVariables.h"
#include "RZ_ProximitySpawnDebugEvents.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_SaveUtilities.h"
#include "RZ_SpawnRegistries.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

// The records, the recycled registry and the type settings are marked for saving, while
// ActiveActors is transient because it describes actors of the running session.
IMPLEMENT_CLASS(URZ_ProximitySpawnManager)
    .Property("ActorRecords", &ThisClass::ActorRecords, CPF_SaveGame)
    .Property("RecycledRegistry", &ThisClass::RecycledRegistry, CPF_SaveGame)
    .Property("ActorTypeSettings", &ThisClass::ActorTypeSettings, CPF_SaveGame)
    .Property("ActiveActors", &ThisClass::ActiveActors, CPF_Transient)
    .Function("GetActorRecord", &ThisClass::GetActorRecord, FUNC_BlueprintCallable | FUNC_Const, {"RecordKey", "OutRecord"})
    .Function("GetAllActorRecords", &ThisClass::GetAllActorRecords, FUNC_BlueprintCallable | FUNC_Const)
    // Appends: the caller's handles go in and come back out.
    .Function("QueryActorsWithinBounds", &ThisClass::QueryActorsWithinBounds, FUNC_BlueprintCallable | FUNC_Const,
              {"QueryBounds", "OutActorRecords"})
        .Meta(TEXT("ScriptInOut"), TEXT("OutActorRecords"))
    .Function("TeardownActorRecord", &ThisClass::TeardownActorRecord, FUNC_BlueprintCallable, {"RecordKey"});

namespace
{
// The save object that actor saves lie below: the running save game's.
URZ_SaveLoadObject* OutermostSaveObject()
{
    const URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get();
    return Saves ? Saves->GetOutermostSaveObject() : nullptr;
}

// A null actor or one without a root component yields the world origin, so callers that care must
// check the actor first.
FVector RootLocationOf(const AActor* Actor)
{
    const USceneComponent* Root = Actor ? Actor->GetRootComponent() : nullptr;
    return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}

// All conditions must hold, and an empty list passes. Each is evaluated on its class default
// object, so no instance is made per attempt and a condition must not keep per-candidate state.
bool PassesConditions(const URZ_ActorArchetypeSettings& Archetype, const FRZ_SpawnConditionEvaluationContext& Context)
{
    for (const TSubclassOf<URZ_SpawnCondition>& ConditionClass : Archetype.SpawnConditions)
    {
        const UClass* Class = ConditionClass.Get();
        const URZ_SpawnCondition* Condition = Class ? Class->GetDefaultObject<URZ_SpawnCondition>() : nullptr;
        if (Condition && !Condition->EvaluateCondition(Context)) return false;
    }
    return true;
}

// The candidates of a group by location (X, then Y, then Z; a NaN coordinate after every number),
// equal locations in their given order: the draws do not depend on the order a resolver found them in.
void OrderByLocation(const TArray<FTransform>& Transforms, TArray<int32>& OutOrder)
{
    OutOrder.SetNum(Transforms.Num());
    for (int32 Index = 0; Index < Transforms.Num(); ++Index) OutOrder[Index] = Index;
    // NaN compares false with everything, which would break the strict ordering std::stable_sort
    // requires. The leading flag settles it: (false, 7.0) sorts before (true, 0.0), and two NaN
    // values count as equal.
    const auto Key = [](double Value) { return std::isnan(Value) ? std::pair(true, 0.0) : std::pair(false, Value); };
    std::stable_sort(OutOrder.begin(), OutOrder.end(), [&Transforms, &Key](int32 A, int32 B) {
        const FVector L = Transforms[A].GetLocation();
        const FVector R = Transforms[B].GetLocation();
        return std::tuple(Key(L.X), Key(L.Y), Key(L.Z)) < std::tuple(Key(R.X), Key(R.Y), Key(R.Z));
    });
}

// Hashes the tag's text and not its FName, whose hash depends on the name table of the running
// process; the seed built from it is then the same from one run to the next.
uint32 TagNameHash(const FGameplayTag& Tag)
{
    return FCrc::StrCrc32(*Tag.ToString());
}
}

// The same cell, type, provider and held count give the same seed, so a fill can be repeated.
// Holding three records instead of none starts another sequence, which keeps a partly filled cell
// from simply replaying the draws of an empty one.
int32 URZ_ProximitySpawnManager::MakeCandidateDrawSeed(FIntPoint Cell, const FGameplayTag& ActorTypeTag, const FGameplayTag& ProviderTag, int32 HeldRecords)
{
    uint32 Seed = HashCombine(GetTypeHash(Cell.X), GetTypeHash(Cell.Y));
    Seed = HashCombine(Seed, TagNameHash(ActorTypeTag));
    Seed = HashCombine(Seed, TagNameHash(ProviderTag));
    return static_cast<int32>(HashCombine(Seed, static_cast<uint32>(HeldRecords)));
}

// Must run before the manager is sampled: the streaming distances and the budget requests both
// come from these settings.
void URZ_ProximitySpawnManager::InitializeForActorType(URZ_ActorTypeSettings* InActorTypeSettings)
{
    ActorTypeSettings = InActorTypeSettings;
    RecordGrid.Reset(static_cast<float>(RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSize));
}

// The order matters. Populating first lets budgets that answer at once create records that the
// same update can spawn. The spawn pass then collects the records in range, and the despawn pass
// treats every active record outside that set as too far away. With no players the set is empty,
// so all delivered actors are saved and despawned.
void URZ_ProximitySpawnManager::SampleProximityForSpawning()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_ProximitySpawnManager::SampleProximityForSpawning");
    TArray<FVector> PlayerLocations;
    TArray<const APawn*> PlayerPawns;
    GetPlayerLocations(GetWorld(), PlayerLocations, PlayerPawns);
    if (ProximitySpawnDebugEvents::ListenerCount > 0) ProximitySpawnDebugEvents::OnSampleProximity().Broadcast(this, PlayerLocations, PlayerPawns);
    PopulateCellsNearPlayers(PlayerLocations);
    TSet<FRZ_ActorRecordHandle> RecordsInRange;
    SpawnActorsInRange(PlayerLocations, RecordsInRange);
    DespawnActorsOutOfRange(RecordsInRange);
    if (ProximitySpawnDebugEvents::ListenerCount > 0) ProximitySpawnDebugEvents::OnBudgetResolutionState().Broadcast(this);
}

void URZ_ProximitySpawnManager::GetPlayerLocations(const UWorld* World, TArray<FVector>& OutPlayerLocations)
{
    TArray<const APawn*> Pawns;
    GetPlayerLocations(World, OutPlayerLocations, Pawns);
}

void URZ_ProximitySpawnManager::GetPlayerLocations(const UWorld* World, TArray<FVector>& OutPlayerLocations, TArray<const APawn*>& OutPawns)
{
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    // Leaves before the resets, so without a usable game state the arrays keep what the caller
    // passed in; callers here pass empty ones.
    if (!IsValid(GameState) || GameState->IsActorBeingDestroyed()) return;
    OutPlayerLocations.Reset();
    OutPlayerLocations.Reserve(GameState->PlayerArray.Num());
    OutPawns.Reset();
    for (const APlayerState* Player : GameState->PlayerArray)
    {
        const APawn* Pawn = Player ? Player->GetPawn() : nullptr;
        if (!IsValid(Pawn) || Pawn->IsActorBeingDestroyed()) continue;
        // Both arrays grow together, so index N is the same player in each; players without a
        // valid pawn are left out of both.
        OutPlayerLocations.Add(RootLocationOf(Pawn));
        OutPawns.Add(Pawn);
    }
}

// Two distances are used so that actors do not flicker at a border. Records in a box reaching
// CullDistance along each axis stay in range, but a new actor needs the player within
// SpawnDistance. With 12000 and 10000, a record 11000 away along X keeps its actor if it has one
// and gets none otherwise.
void URZ_ProximitySpawnManager::SpawnActorsInRange(const TArray<FVector>& PlayerLocations, TSet<FRZ_ActorRecordHandle>& OutRecordsInRange)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_ProximitySpawnManager::SpawnActorsInRange");
    const URZ_ActorStreamingSettings* Streaming = ActorTypeSettings ? ActorTypeSettings->StreamingSettings.Get() : nullptr;
    // Without streaming settings the set stays empty, and the despawn pass that follows regards
    // all active records as out of range.
    if (!Streaming) return;
    const double HalfExtent = Streaming->CullDistance;
    const double SpawnDistanceSquared = Streaming->SpawnDistanceSquared;
    const bool bDebug = ProximitySpawnDebugEvents::ListenerCount > 0;
    TArray<FIntPoint> PendingCells;
    TArray<FRZ_ActorRecordHandle> Found;
    for (int32 PlayerIndex = 0; PlayerIndex < PlayerLocations.Num(); ++PlayerIndex)
    {
        const FVector& Player = PlayerLocations[PlayerIndex];
        if (bDebug) ProximitySpawnDebugEvents::OnSpawnCandidate().Broadcast(this, PlayerIndex, Player);
        Found.Reset();
        QueryActorsWithinBounds(FBox(Player - FVector(HalfExtent), Player + FVector(HalfExtent)), Found);
        for (const FRZ_ActorRecordHandle& Handle : Found)
        {
            // Added ahead of the checks below, since records that are already active must also be
            // in the set or DespawnActorsOutOfRange would remove their actors.
            OutRecordsInRange.Add(Handle);
            if (bDebug) ProximitySpawnDebugEvents::OnRecordSpawnRequested().Broadcast(this, PlayerIndex, Handle);
            if (ActiveActors.Contains(Handle) || RecycledRegistry.IsRecycled(Handle)) continue;
            const FRZ_ActorRecord* Record = ActorRecords.Find(Handle);
            if (!Record) continue;
            const FVector Centre = Record->LastKnownBounds.GetCenter();
            // Height is left out of this distance, though the query box does limit it: a record
            // straight above the player counts as distance 0 here.
            const double DistanceSquared = FMath::Square(Centre.X - Player.X) + FMath::Square(Centre.Y - Player.Y);
            if (DistanceSquared >= SpawnDistanceSquared)
            {
                if (bDebug) ProximitySpawnDebugEvents::OnRecordOutOfRange().Broadcast(this, PlayerIndex);
                continue;
            }
            const FIntPoint Cell = Record->BudgetEntryHandle.CellCoordinates;
            const FRZ_CellSpawnState* State = CellSpawnStates.Find(Cell);
            if (State && State->ResolutionState == ERZ_BudgetResolutionState::Resolved)
            {
                if (bDebug) ProximitySpawnDebugEvents::OnRecordAlreadyInResolvedCell().Broadcast(this, PlayerIndex, *Record);
                SpawnRecordActor(Handle, *Record);
            }
            else
            {
                // The actor waits until its cell's budget is resolved, because a record can still
                // be deleted then if its budget entry no longer exists.
                PendingCells.AddUnique(Cell);
            }
        }
    }
    // Requests wait until the walk over players and records is over, because an answer may arrive
    // inside the call and add or remove records and cell states.
    for (const FIntPoint& Cell : PendingCells)
    {
        const FRZ_CellSpawnState* State = CellSpawnStates.Find(Cell);
        // The state is read again, as an earlier request in this loop may have changed it. A cell
        // that is Resolving already has its request under way and is left alone.
        if (!State || State->ResolutionState == ERZ_BudgetResolutionState::Unresolved) RequestCellBudgetForCell(Cell);
    }
}

void URZ_ProximitySpawnManager::DespawnActorsOutOfRange(const TSet<FRZ_ActorRecordHandle>& RecordsInRange)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_ProximitySpawnManager::DespawnActorsOutOfRange");
    URZ_SaveLoadObject* Parent = OutermostSaveObject();
    TArray<FRZ_ActorRecordHandle> Despawned;
    // Destroying an actor runs gameplay (its end of play may tear records down), so the walk is over a copy.
    const TArray<FRZ_ActorRecordHandle> Active = ActiveActors.Array();
    for (const FRZ_ActorRecordHandle& Handle : Active)
    {
        if (RecordsInRange.Contains(Handle)) continue;
        FRZ_ActorRecord* Record = ActorRecords.Find(Handle);
        if (!Record)
        {
            // The record is already gone, so there is nothing to save or destroy and just the
            // leftover handle is cleared.
            Despawned.Add(Handle);
            continue;
        }
        // Not delivered yet, or gone without a teardown: the record stays active (and keeps its
        // slot) until gameplay tears it down.
        if (!Record->SpawnedActor.IsValid()) continue;
        // Saving comes before Destroy, while the actor can still supply its state.
        Record->SaveRecord(this, Parent);
        // The weak pointer is read after the save, so an actor that went away during it is not
        // destroyed a second time.
        AActor* Actor = Record->SpawnedActor.Get();
        if (IsValid(Actor) && !Actor->IsActorBeingDestroyed())
        {
            // Listeners come off first, so that this despawn does not reach them as if gameplay
            // had destroyed the actor.
            UnbindActorListeners(Actor);
            Actor->Destroy(false, true);
        }
        // Looked up again because end of play may have removed the record, which would leave the
        // earlier pointer dangling.
        if (FRZ_ActorRecord* Kept = ActorRecords.Find(Handle)) Kept->SpawnedActor.Reset();
        Despawned.Add(Handle);
    }
    for (const FRZ_ActorRecordHandle& Handle : Despawned) ActiveActors.Remove(Handle);
}

// Gives the slot back and forgets the record, so that a later fill can create a new one. An
// unknown handle is ignored, which makes a repeated call harmless.
void URZ_ProximitySpawnManager::DropRecordAndFreeBudget(const FRZ_ActorRecordHandle& Handle)
{
    const FRZ_ActorRecord* Record = ActorRecords.Find(Handle);
    if (!Record) return;
    if (FRZ_CellSpawnState* State = CellSpawnStates.Find(Record->BudgetEntryHandle.CellCoordinates))
    {
        // RemainingBudget counts held records, so -1 frees a slot. This must come before
        // RemoveActorRecord, because the entry handle is read from the record itself.
        State->CellBudget->AdjustRemainingBudget(Record->BudgetEntryHandle, -1);
    }
    ActiveActors.Remove(Handle);
    PendingSpawnHandles.Remove(Handle);
    RemoveActorRecord(Handle);
}

// ---- Cell population ----

void URZ_ProximitySpawnManager::PopulateCellsNearPlayers(const TArray<FVector>& PlayerLocations)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_ProximitySpawnManager::PopulateCellsNearPlayers");
    const int32 Radius = FMath::Max(0, RZ_DynamicSpawningCVars::ProximitySpawnManagerCellSampleRadius);
    // First-insertion order: cells shared by players are handled once, for the first that reached them.
    // A radius of thousands of cells makes millions of them: the walk looks at the process's stop
    // request as it goes and gives the update up when a stop is asked for, and the cells' coordinates
    // stop at the ends of the grid instead of wrapping.
    constexpr int32 CellsPerStopCheck = 4096;
    // The counter is shared by both loops below and the stop request is looked at on every 4096th
    // call, which keeps the test cheap for large radii.
    auto StopRequested = [Checked = int32(0)]() mutable { return ++Checked % CellsPerStopCheck == 0 && FApp::IsStopRequested(); };
    TArray<FIntPoint> Cells;
    TSet<FIntPoint> Known;
    for (const FVector& Player : PlayerLocations)
    {
        const FIntPoint Centre = URZ_ActorGridBlueprintFunctionLibrary::GetGridCoordinatesForLocation(Player);
        // The sums are made in 64 bits and then clamped. For a middle of 2147483647 and a radius
        // of 1 the span is 2147483646 to 2147483647, where 32-bit arithmetic would overflow.
        const auto Span = [Radius](int32 Middle, int32& OutFirst, int32& OutLast) {
            OutFirst = static_cast<int32>(std::max<int64>(static_cast<int64>(Middle) - Radius, std::numeric_limits<int32>::min()));
            OutLast = static_cast<int32>(std::min<int64>(static_cast<int64>(Middle) + Radius, std::numeric_limits<int32>::max()));
        };
        int32 FirstX, LastX, FirstY, LastY;
        Span(Centre.X, FirstX, LastX);
        Span(Centre.Y, FirstY, LastY);
        // The counter is 64 bits wide because LastX may be the largest int32; a 32-bit counter
        // could not step past it to end the loop.
        for (int64 X = FirstX; X <= LastX; ++X)
        {
            for (int64 Y = FirstY; Y <= LastY; ++Y)
            {
                if (StopRequested()) return;
                const FIntPoint Cell(static_cast<int32>(X), static_cast<int32>(Y));
                bool bKnown = false;
                Known.Add(Cell, &bKnown);
                // Two players in neighbouring cells along one axis share six of their nine cells
                // at radius 1, so the list holds twelve cells and not eighteen.
                if (!bKnown) Cells.Add(Cell);
            }
        }
    }
    // Budgets and resolver answers may arrive inside the calls below, so the cells are walked from
    // this list and never from the state map.
    for (const FIntPoint& Cell : Cells)
    {
        if (StopRequested()) return;
        if (ProximitySpawnDebugEvents::ListenerCount > 0) ProximitySpawnDebugEvents::OnPopulateCells().Broadcast(this, Cell);
        // Looked up afresh for each cell, since handling the previous one may have added to the
        // map and moved its elements.
        FRZ_CellSpawnState* State = CellSpawnStates.Find(Cell);
        if (!State)
        {
            RequestCellBudgetForCell(Cell);
        }
        else if (State->ResolutionState != ERZ_BudgetResolutionState::Resolving)
        {
            // Cells still resolving are skipped, as OnCellBudgetResolved fills them when the
            // budget arrives. Resolved cells come through here on each update, which is how slots
            // freed since the last one get refilled.
            FillCellWithActors(Cell, *State, PlayerLocations);
        }
    }
}

void URZ_ProximitySpawnManager::RequestCellBudgetForCell(FIntPoint Cell)
{
    FRZ_CellSpawnState State;
    State.ResolutionState = ERZ_BudgetResolutionState::Resolving;
    // Stored before the request goes out. If the budget is answered inside the call,
    // OnCellBudgetResolved marks the cell Resolved, and adding the state afterwards would
    // overwrite that and lose the budget. Adding also replaces any earlier state of the cell.
    CellSpawnStates.Add(Cell, std::move(State));
    UWorld* World = GetWorld();
    URZ_SpatialBudgetSubsystem* Budgets = World ? World->GetSubsystem<URZ_SpatialBudgetSubsystem>() : nullptr;
    if (!Budgets) return;
    Budgets->RequestCellBudget(Cell, ActorTypeSettings, FOnCellBudgetResolved::CreateUObject(this, &ThisClass::OnCellBudgetResolved));
}

// Takes in the cell's budget, counts the loaded records waiting for it against their entries, and
// then fills what room is left. Counting must come first, or the fill would see free slots that
// loaded records already occupy.
void URZ_ProximitySpawnManager::OnCellBudgetResolved(FIntPoint Cell, const FRZ_CellBudget& Budget)
{
    FRZ_CellSpawnState& State = CellSpawnStates.FindOrAdd(Cell);
    *State.CellBudget = Budget;
    State.ResolutionState = ERZ_BudgetResolutionState::Resolved;
    // Holding a shared reference keeps the budget alive even if removing records below changes the
    // state map.
    const TSharedPtr<FRZ_CellBudget> CellBudget = State.CellBudget;
    TArray<FRZ_ActorRecordHandle> Loaded;
    // Taking the list out of the map ensures that these records are counted once, even if a budget
    // for the cell arrives again.
    LoadedRecordsByCell.RemoveAndCopyValue(Cell, Loaded);
    for (const FRZ_ActorRecordHandle& Handle : Loaded)
    {
        const FRZ_ActorRecord* Record = ActorRecords.Find(Handle);
        if (!Record) continue;
        // A record whose budget entry is gone is deleted with its actor and file.
        if (!CellBudget->AdjustRemainingBudget(Record->BudgetEntryHandle, 1)) RemoveActorRecord(Handle);
    }
    TArray<FVector> PlayerLocations;
    GetPlayerLocations(GetWorld(), PlayerLocations);
    // The reference taken at the top may be stale after the removals, so the state is found again,
    // and a cell that has disappeared is not filled.
    if (FRZ_CellSpawnState* Current = CellSpawnStates.Find(Cell)) FillCellWithActors(Cell, *Current, PlayerLocations);
}

// Leaves ArchetypeSettings to GetScaledMaxBudget, which sets it for each entry, so one context can
// serve a whole list of entries.
FRZ_BudgetScaleContext URZ_ProximitySpawnManager::MakeBudgetScaleContext(FIntPoint Cell, const TArray<FVector>& PlayerLocations) const
{
    FRZ_BudgetScaleContext Context;
    Context.Cell = Cell;
    Context.ActorTypeSettings = ActorTypeSettings.Get();
    Context.World = GetWorld();
    Context.PlayersInCell = URZ_ActorGridBlueprintFunctionLibrary::GetLocationCountInCell(Cell, PlayerLocations);
    Context.TotalPlayers = PlayerLocations.Num();
    return Context;
}

int32 URZ_ProximitySpawnManager::GetScaledMaxBudget(const FRZ_CellBudgetListEntry& Entry, FRZ_BudgetScaleContext& Context)
{
    // At least one: an entry with MaxBudget 0, or scaled down to nothing, still admits one record.
    const URZ_ActorArchetypeSettings* Archetype = Entry.ActorArchetypeSettings.Get();
    Context.ArchetypeSettings = const_cast<URZ_ActorArchetypeSettings*>(Archetype);
    const float Scale = Archetype ? Archetype->GetBudgetScale(Context) : 1.0f;
    // Adding 0.5 before the floor rounds to nearest: 5 scaled by 0.5 is 2.5 and gives 3, while 3
    // scaled by 0.1 is 0.3, floors to 0 and is raised to 1.
    return FMath::Max(1, FMath::FloorToInt32(static_cast<float>(Entry.MaxBudget) * Scale + 0.5f));
}

// Asks the resolver of each provider that has room for spawn points; records are created later in
// OnActorSpawnTransformsResolved. A resolver may answer inside its call and change the state map,
// so State is used just once, to take the shared budget, and the cell is looked up again for each
// provider.
void URZ_ProximitySpawnManager::FillCellWithActors(FIntPoint Cell, FRZ_CellSpawnState& State, const TArray<FVector>& PlayerLocations)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_ProximitySpawnManager::FillCellWithActors");
    UWorld* World = GetWorld();
    const URZ_SpatialBudgetSubsystem* Budgets = World ? World->GetSubsystem<URZ_SpatialBudgetSubsystem>() : nullptr;
    const URZ_SpatialSpawnResolverSubsystem* Resolvers = World ? World->GetSubsystem<URZ_SpatialSpawnResolverSubsystem>() : nullptr;
    if (!Budgets || !Resolvers) return;
    FRZ_BudgetScaleContext Context = MakeBudgetScaleContext(Cell, PlayerLocations);
    const TSharedPtr<FRZ_CellBudget> CellBudget = State.CellBudget;
    // Walked as a copy, so providers added or removed during a resolver call do not disturb the
    // loop.
    const TArray<TObjectPtr<URZ_ActorBudgetProvider>> Providers = Budgets->GetBudgetProviders();
    for (const URZ_ActorBudgetProvider* Provider : Providers)
    {
        if (!Provider) continue;
        const FGameplayTag Tag = Provider->ProviderTag;
        FRZ_CellSpawnState* Current = CellSpawnStates.Find(Cell);
        URZ_SpawnPointResolver* Resolver = Resolvers->FindResolver(Tag);
        // A pending tag means an answer is still due; asking again would let two answers compete
        // for the same free slots.
        if (!Current || Current->PendingProviderTags.Contains(Tag) || !Resolver) continue;
        const FRZ_CellBudgetList* List = CellBudget->ProviderLists.Find(Tag);
        if (!List) continue;
        bool bUnderBudget = false;
        for (const auto& Pair : List->Entries)
        {
            if (!Pair.Value.ActorArchetypeSettings.IsValid()) continue;
            // One entry with room is enough, because the request carries the whole budget and the
            // allowance is worked out per archetype when the answer arrives.
            if (Pair.Value.RemainingBudget < GetScaledMaxBudget(Pair.Value, Context))
            {
                bUnderBudget = true;
                break;
            }
        }
        if (!bUnderBudget) continue;
        // Marked before the call, since an answer inside it removes the tag; marking afterwards
        // would leave the provider pending with no answer to come.
        Current->PendingProviderTags.Add(Tag);
        FRZ_SpawnTransformRequest Request;
        Request.Cell = Cell;
        Request.ProviderTag = Tag;
        Request.Budget = CellBudget;
        Request.ActorTypeSettings = ActorTypeSettings.Get();
        Request.OnResolved = FOnSpawnTransformsResolved::CreateUObject(this, &ThisClass::OnActorSpawnTransformsResolved);
        Resolver->ResolveSpawnTransforms(Request);
    }
}

// Turns a resolver's candidates into records. Each group is ordered by location and drawn from at
// random until its free slots, its attempts or its candidates run out. Ordering first makes a
// given seed pick the same places whatever order the resolver delivered them in.
void URZ_ProximitySpawnManager::OnActorSpawnTransformsResolved(FIntPoint Cell, FGameplayTag ProviderTag,
                                                               const TArray<FRZ_ArchetypeSpawnTransforms>& Groups)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_ProximitySpawnManager::OnActorSpawnTransformsResolved");
    FRZ_CellSpawnState* State = CellSpawnStates.Find(Cell);
    if (!State) return;
    // Cleared ahead of the other exits, so the provider can be asked again even if this answer
    // turns out to be unusable.
    State->PendingProviderTags.Remove(ProviderTag);
    const TSharedPtr<FRZ_CellBudget> CellBudget = State->CellBudget;
    FRZ_CellBudgetList* List = CellBudget->ProviderLists.Find(ProviderTag);
    if (!List) return;
    TArray<FVector> PlayerLocations;
    GetPlayerLocations(GetWorld(), PlayerLocations);
    FRZ_BudgetScaleContext Context = MakeBudgetScaleContext(Cell, PlayerLocations);
    FRZ_SpawnConditionEvaluationContext Evaluation;
    Evaluation.ActorController = this;
    const int32 AttemptLimit = RZ_DynamicSpawningCVars::ProximitySpawnManagerMaxSpawnAttemptsPerCell;
    // The cell's stream for this provider goes on from one fill to the next; it starts with the
    // first answer, from the records the provider's entries hold then.
    FRandomStream* Draws = State->CandidateDraws.Find(ProviderTag);
    if (!Draws)
    {
        const int32 Held = FMath::Max(0, List->GetTotalRemainingBudget());
        const FGameplayTag TypeTag = ActorTypeSettings ? ActorTypeSettings->Tag : FGameplayTag();
        Draws = &State->CandidateDraws.Add(ProviderTag, FRandomStream(MakeCandidateDrawSeed(Cell, TypeTag, ProviderTag, Held)));
    }
    // A condition may change the cell's state (and the map holding it): the stream is used as a copy
    // and written back at the end.
    FRandomStream Stream = *Draws;
    TArray<int32> Order;
    for (const FRZ_ArchetypeSpawnTransforms& Group : Groups)
    {
        const int32 Count = Group.Transforms.Num();
        FRZ_CellBudgetListEntry* Entry = Count > 0 ? List->Entries.Find(Group.ArchetypeHandle) : nullptr;
        URZ_ActorArchetypeSettings* Archetype = Entry ? Entry->ActorArchetypeSettings.Get() : nullptr;
        if (!Archetype) continue;
        // Slots still free for this archetype: a scaled maximum of 3 with 1 record held allows 2
        // more. A maximum that has shrunk below the held count gives 0 and removes nothing.
        int32 Allowance = FMath::Max(0, GetScaledMaxBudget(*Entry, Context) - Entry->RemainingBudget);
        // With 10 candidates a limit of 4 gives 4 attempts, 0 gives none, and -1 or 25 gives all
        // 10.
        const int32 Attempts = (AttemptLimit >= 0 && AttemptLimit < Count) ? AttemptLimit : Count;
        OrderByLocation(Group.Transforms, Order);
        Evaluation.ArchetypeSettings = Archetype;
        FRZ_BudgetEntryHandle EntryHandle;
        EntryHandle.CellCoordinates = Cell;
        EntryHandle.ProviderTag = ProviderTag;
        EntryHandle.ArchetypeHandle = Group.ArchetypeHandle;
        for (int32 Attempt = 0; Attempt < Attempts && Allowance > 0; ++Attempt)
        {
            // A partial Fisher-Yates shuffle: no transform is tried twice.
            const int32 Left = Count - Attempt;
            // With 4 candidates left, a fraction of 0.7 gives 2.8 and so offset 2. The Min covers
            // a float product that rounds up to Left, which would index past the end.
            const int32 Pick = FMath::Min(FMath::TruncToInt32(Stream.GetFraction() * static_cast<float>(Left)), Left - 1);
            // Places before Attempt hold candidates already tried, and the swap moves the chosen
            // one to their end, out of reach of later picks.
            Swap(Order[Attempt], Order[Attempt + Pick]);
            Evaluation.SpawnLocation = Group.Transforms[Order[Attempt]].GetLocation();
            // A refused candidate uses up an attempt and a random draw but no allowance, so the
            // loop goes on to another location.
            if (!PassesConditions(*Archetype, Evaluation)) continue;
            CreateActorRecord(EntryHandle, Evaluation.SpawnLocation);
            // The entry may have moved if a condition changed the budget; find it again.
            Entry = List->Entries.Find(Group.ArchetypeHandle);
            // Without an entry there is nothing left to count against, so the rest of this group
            // is given up.
            if (!Entry) break;
            // Counts the new record as held, so that later fills and the despawn bookkeeping see
            // the slot as taken.
            Entry->RemainingBudget = FMath::Max(0, Entry->RemainingBudget + 1);
            --Allowance;
        }
    }
    // The advanced stream is stored so that the next fill continues the sequence instead of
    // repeating it; if the cell vanished meanwhile, the stream is dropped with it.
    if (FRZ_CellSpawnState* Current = CellSpawnStates.Find(Cell)) Current->CandidateDraws.Add(ProviderTag, Stream);
}
