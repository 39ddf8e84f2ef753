/*
 * Turns grid query items into things gameplay code can act on: an actor array, or a map from
 * instanced mesh component to the instance indices that were hit. The map is filled serially or on
 * the worker pool, depending on a console variable and the item count. Both paths use the same
 * per-item function and the same lock. Once filling has ended, each index list is cleaned by
 * NormalizeArray, so the result doesn't depend on the order in which workers added their items.
 */
#include "FunctionLibraries/RZ_InteractionFunctionLibrary.h"

#include "Async/Async.h"
#include "Async/Future.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "System/TarnwickDebugConsoleVariables.h"
#include "HAL/CriticalSection.h"
#include "Misc/QueuedThreadPool.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_GridQueryFunctionLibrary.h"
#include "RZ_GridQuerySubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace
{
using FInstancedComponentMap = TMap<UInstancedStaticMeshComponent*, TArray<int32>>;

// Adds one item's instance to the map: only items of instanced mesh classes whose manager holds a
// live instanced mesh component. Lookups only read the subsystem; the map changes under the lock.
void AddGridItemToComponentMap(const URZ_GridQuerySubsystem& Subsystem, const FRZ_GridQueryItem& Item, FInstancedComponentMap& Map, FCriticalSection& Lock)
{
    const UClass* ClassType = Item.ClassType.Get();
    if (!ClassType || !ClassType->IsChildOf(UInstancedStaticMeshComponent::StaticClass())) return;
    const URZ_GridQueryManager* Manager = Subsystem.GetManager(Item.ManagerID);
    if (!IsValid(Manager)) return;
    UInstancedStaticMeshComponent* Component = Cast<UInstancedStaticMeshComponent>(Manager->GetOwner());
    if (!IsValid(Component)) return;
    // The lock is taken only after the lookups, so workers wait for each other just for the
    // insertion. It must cover the use of Indices too, since another FindOrAdd can move the map's
    // storage and leave the reference dangling.
    FScopeLock Guard(&Lock);
    TArray<int32>& Indices = Map.FindOrAdd(Component);
    // Reserving on the first hit makes room for each instance once, so the array seldom grows
    // while the lock is held.
    if (Indices.IsEmpty()) Indices.Reserve(Component->GetInstanceCount());
    Indices.Add(Item.InstanceIndex);
}

// One work unit per item on the worker pool; the calling thread waits for all of them.
void AddGridItemsInParallel(const URZ_GridQuerySubsystem& Subsystem, const TArray<FRZ_GridQueryItem>& Items, FInstancedComponentMap& Map, FCriticalSection& Lock)
{
    // Without a worker pool the items are handled on the calling thread, with the same result.
    if (!GThreadPool)
    {
        for (const FRZ_GridQueryItem& Item : Items) AddGridItemToComponentMap(Subsystem, Item, Map, Lock);
        return;
    }
    // No more workers than items are started: 8 threads and 3 items give 3 workers. With no items,
    // one worker starts and ends at once.
    const int32 Workers = FMath::Max(1, FMath::Min(GThreadPool->GetNumThreads(), Items.Num()));
    // Workers draw indices from this shared counter. fetch_add gives each index to exactly one of
    // them, so a slow item doesn't hold up a fixed share of the others.
    std::atomic<int32> Next{0};
    TArray<TFuture<void>> Running;
    Running.Reserve(Workers);
    for (int32 Worker = 0; Worker < Workers; ++Worker)
    {
        Running.Add(AsyncPool(*GThreadPool, [&Subsystem, &Items, &Map, &Lock, &Next] {
            TRACE_CPUPROFILER_EVENT_SCOPE_STR("ParallelFor Task");
            for (int32 Index = Next.fetch_add(1); Index < Items.Num(); Index = Next.fetch_add(1))
            {
                AddGridItemToComponentMap(Subsystem, Items[Index], Map, Lock);
            }
        }));
    }
    // The wait can't be dropped: the tasks hold references to Next on this stack frame and to the
    // caller's items, map and lock.
    for (TFuture<void>& Future : Running) Future.Wait();
}
}

void URZ_InteractionFunctionLibrary::ConvertToActorArray(const UObject* WorldObjectContext, TArray<AActor*>& OutActors, const TArray<FRZ_GridQueryItem>& InQueryItems)
{
    OutActors = URZ_GridQueryFunctionLibrary::ConvertToActorArray(WorldObjectContext, InQueryItems);
}

void URZ_InteractionFunctionLibrary::ConvertToInstancedComponentMapAndNormalize(const UObject* WorldObjectContext, FInstancedComponentMap& OutMap,
                                                                                 const TArray<FRZ_GridQueryItem>& InGridQueryItems)
{
    // The text is kept in a std::string because the buffer behind TCHAR_TO_UTF8 is gone at the end
    // of this statement, while the scope below still needs the name.
    const std::string ScopeName = TCHAR_TO_UTF8(*FString::Printf(TEXT("%s Quantity: %i"),
                                                                  TEXT("URZ_InteractionFunctionLibrary::ConvertToInstancedComponentMapAndNormalize"),
                                                                  InGridQueryItems.Num()));
    FCpuProfilerTrace::FEventScope Scope(ScopeName.c_str());
    // Clearing comes before the subsystem lookup, so a failed lookup leaves an empty map and no
    // stale entries. There can't be more components than items, so the reserved size is enough.
    OutMap.Empty(InGridQueryItems.Num());
    const URZ_GridQuerySubsystem* Subsystem = URZ_GridQuerySubsystem::Get(WorldObjectContext);
    if (!Subsystem) return;

    FCriticalSection Lock(4000);
    // The console variable forces the parallel path for small inputs as well. Its game thread
    // accessor ties this function to the game thread.
    if (TarnwickDebugCVars::FoliageParallelFor.GetValueOnGameThread() || InGridQueryItems.Num() > ParallelItemThreshold)
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_InteractionFunctionLibrary::ConvertToInstancedComponentMap -> ParallelFor");
        AddGridItemsInParallel(*Subsystem, InGridQueryItems, OutMap, Lock);
    }
    else
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_InteractionFunctionLibrary::ConvertToInstancedComponentMap -> !ParallelFor");
        for (const FRZ_GridQueryItem& Item : InGridQueryItems) AddGridItemToComponentMap(*Subsystem, Item, OutMap, Lock);
    }
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_InteractionFunctionLibrary::ConvertToInstancedComponentMap -> NormalizeArray");
    // All workers have finished by now, so the lists can be changed without the lock.
    for (TPair<UInstancedStaticMeshComponent*, TArray<int32>>& Entry : OutMap) NormalizeArray(Entry.Value);
}

// Reduces the array to its distinct non-negative values in ascending order. For example, 5, -1, 3,
// 5, 2 first becomes 5, 2, 3, 5, then 2, 3, 5, 5 after the sort, and ends as 2, 3, 5.
void URZ_InteractionFunctionLibrary::NormalizeArray(TArray<int32>& OutArray)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_InteractionFunctionLibrary::NormalizeArray");
    // Negative entries go first, each replaced by the current last one (order does not matter: a sort follows).
    for (int32 Index = OutArray.Num() - 1; Index >= 0; --Index)
    {
        if (OutArray[Index] >= 0) continue;
        // Walking backwards means the last entry was already checked, or is this one itself, so no
        // negative value is moved into the gap.
        OutArray[Index] = OutArray.Last();
        OutArray.Pop();
    }
    if (OutArray.Num() <= 1) return;
    int32* const First = OutArray.GetData();
    int32* const End = First + OutArray.Num();
    std::sort(First, End);
    // std::unique drops only neighbouring duplicates, which is why the sort must come first.
    const int32 Kept = static_cast<int32>(std::unique(First, End) - First);
    OutArray.RemoveAt(Kept, OutArray.Num() - Kept);
}

IMPLEMENT_CLASS(URZ_InteractionFunctionLibrary)
    .Function("ConvertToActorArray", &URZ_InteractionFunctionLibrary::ConvertToActorArray, FUNC_BlueprintCallable,
              {"WorldObjectContext", "OutActors", "InQueryItems"})
    .Function("ConvertToInstancedComponentMapAndNormalize", &URZ_InteractionFunctionLibrary::ConvertToInstancedComponentMapAndNormalize,
              FUNC_BlueprintCallable, {"WorldObjectContext", "OutMap", "InGridQueryItems"})
    .Function("NormalizeArray", &URZ_InteractionFunctionLibrary::NormalizeArray, FUNC_BlueprintCallable, {"OutArray"});
