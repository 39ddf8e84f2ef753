/*
 * Reuses foliage actors by keeping the idle ones in lists keyed by static mesh. Setup has to run
 * first, since CreateActor depends on its spawn parameters. DequeueActor pops an idle actor or
 * falls back to CreateActor, and EnqueueActor unbinds a returned actor and files it under the mesh
 * it still carries. Handing out or storing an actor refreshes the on-screen state, while the log
 * output is triggered by a console variable change instead.
 */
#include "RZ_InteractableObjectPool.h"

#include "Components/InstancedStaticMeshComponent.h"
#include "Engine/Engine.h"
#include "InteractionLiveness.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZInteractionLog.h"
#include "RZ_InteractableFoliage.h"
#include "RZ_InteractionConsoleVariables.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>

using RZInteraction::IsAlive;

IMPLEMENT_STRUCT(FPooledFoliageActors).Property("Actors", &ThisStruct::Actors, CPF_None);

IMPLEMENT_CLASS(URZ_InteractableFoliageActorPool)
    .Property("Pool", &ThisClass::Pool, CPF_Transient);

namespace
{
// Room for this many meshes is made when the pool is set up.
constexpr int32 InitialMeshCapacity = 32;
// How long the on-screen pool state stays.
constexpr float PoolStateDisplaySeconds = 30.0f;
}

void URZ_InteractableFoliageActorPool::Setup()
{
    SpawnParameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    // Construction stays open until CreateActor calls FinishSpawning, which leaves room to bind
    // the actor first.
    SpawnParameters.bDeferConstruction = true;
    Pool.Reserve(InitialMeshCapacity);
    // A second call must not register the handler twice.
    if (!LogPoolStateHandle.IsValid())
    {
        LogPoolStateHandle = RZ_InteractionCVars::LogPoolState->OnChangedDelegate().AddUObject(this, &ThisClass::OnLogPoolStateChanged);
    }
}

void URZ_InteractableFoliageActorPool::BeginDestroy()
{
    if (LogPoolStateHandle.IsValid()) RZ_InteractionCVars::LogPoolState->OnChangedDelegate().Remove(LogPoolStateHandle);
    LogPoolStateHandle.Reset();
    Super::BeginDestroy();
}

ARZ_InteractableFoliage* URZ_InteractableFoliageActorPool::DequeueActor(UInstancedStaticMeshComponent* Component, int32 Index, const FTransform& Transform)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_InteractableFoliageActorPool::DequeueActor");
    if (!IsValid(Component) || Component->IsBeingDestroyed()) return nullptr;
    // An actor cannot stand for an instance without a mesh: it would keep the binding it had.
    UStaticMesh* Mesh = Component->GetStaticMesh();
    if (!IsValid(Mesh)) return nullptr;

    FPooledFoliageActors* Entry = Pool.Find(Mesh);
    // With actors A and B in the list, B is popped. If B fails IsAlive it is dropped, and a new
    // actor is made without trying A.
    if (Entry && !Entry->Actors.IsEmpty())
    {
        ARZ_InteractableFoliage* Actor = Entry->Actors.Pop().Get();
        if (IsAlive(Actor))
        {
            Actor->InitializeFrom(Component, Index, Transform);
            LogPoolStateContinuously();
            return Actor;
        }
    }
    return CreateActor(Component, Index, Transform);
}

ARZ_InteractableFoliage* URZ_InteractableFoliageActorPool::CreateActor(UInstancedStaticMeshComponent* Component, int32 Index, const FTransform& Transform)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_InteractableFoliageActorPool::CreateActor");
    UWorld* World = GetOuter() ? GetOuter()->GetWorld() : nullptr;
    if (!World) return nullptr;
    ARZ_InteractableFoliage* Actor =
        Cast<ARZ_InteractableFoliage>(World->SpawnActor(ARZ_InteractableFoliage::StaticClass(), static_cast<const FTransform*>(nullptr), SpawnParameters));
    if (!Actor) return nullptr;
    // Binding before FinishSpawning means that mesh and instance are already set when BeginPlay
    // can run.
    Actor->InitializeFrom(Component, Index, Transform);
    Actor->FinishSpawning(Transform);
    // A running total of actors made; destroying one does not lower it.
    ++CreatedActorCount;
    LogPoolStateContinuously();
    return Actor;
}

// Callers give an actor back once per dequeue: the list does not check for duplicates, and a
// doubled entry would hand one actor to two instances.
void URZ_InteractableFoliageActorPool::EnqueueActor(ARZ_InteractableFoliage* Actor)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_InteractableFoliageActorPool::EnqueueActor");
    if (!IsAlive(Actor)) return;
    // This drops the instance but not the actor's own mesh, which is the key used below.
    Actor->ClearInstance();
    UStaticMesh* Mesh = Actor->GetMeshComponent() ? Actor->GetMeshComponent()->GetStaticMesh() : nullptr;
    if (!IsValid(Mesh))
    {
        Actor->Destroy();
        return;
    }
    Pool.FindOrAdd(Mesh).Actors.Add(Actor);
    LogPoolStateContinuously();
}

// Counts list entries without asking whether the actors in them are still alive.
int32 URZ_InteractableFoliageActorPool::GetPooledCount(const UStaticMesh* Mesh) const
{
    for (const TPair<TObjectPtr<UStaticMesh>, FPooledFoliageActors>& Entry : Pool)
    {
        if (Entry.Key.Get() == Mesh) return Entry.Value.Actors.Num();
    }
    return 0;
}

TArray<URZ_InteractableFoliageActorPool::FStateLine> URZ_InteractableFoliageActorPool::GetStateLines(int32& OutPooled) const
{
    TArray<FStateLine> Lines;
    Lines.Reserve(Pool.Num());
    OutPooled = 0;
    for (const TPair<TObjectPtr<UStaticMesh>, FPooledFoliageActors>& Entry : Pool)
    {
        const UStaticMesh* Mesh = Entry.Key.Get();
        Lines.Add({Entry.Value.Actors.Num(), IsValid(Mesh) ? Mesh->GetPathName() : FString(TEXT("<InvalidMesh>"))});
        OutPooled += Entry.Value.Actors.Num();
    }
    std::sort(Lines.GetData(), Lines.GetData() + Lines.Num(), [](const FStateLine& A, const FStateLine& B) {
        // Meshes b, c and A with counts 5, 7 and 5 come out as c, A, b.
        if (A.Count != B.Count) return A.Count > B.Count;
        return A.Name.Compare(B.Name, ESearchCase::IgnoreCase) < 0;
    });
    return Lines;
}

FString URZ_InteractableFoliageActorPool::GetPoolStateText() const
{
    int32 Pooled = 0;
    const TArray<FStateLine> Lines = GetStateLines(Pooled);
    // A PooledCount of 3/10 means three actors waiting out of ten created so far.
    FString Text = FString::Printf(TEXT("[Pool:] UniqueMeshes=%d PooledCount=%d/%d\n"), Pool.Num(), Pooled, CreatedActorCount);
    for (int32 Line = 0; Line < Lines.Num(); ++Line)
    {
        if (Line > 0) Text += TEXT("\n");
        Text += FString::Printf(TEXT("%6d  %s"), Lines[Line].Count, *Lines[Line].Name);
    }
    return Text;
}

void URZ_InteractableFoliageActorPool::LogPoolStateContinuously()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_InteractableFoliageActorPool::LogPoolStateContinuously");
    if (RZ_InteractionCVars::ShowPoolState.GetValueOnGameThread() == 0 || !GEngine) return;
    // The object's unique id serves as the message key, so a new state replaces the earlier text
    // rather than stacking up beside it.
    GEngine->AddOnScreenDebugMessage(GetUniqueID(), PoolStateDisplaySeconds, FColor::Green, GetPoolStateText(), true);
}

void URZ_InteractableFoliageActorPool::OnLogPoolStateChanged(IConsoleVariable* Variable)
{
    // Runs once per change of the variable and skips zero, so switching it off writes nothing.
    if (!Variable || Variable->GetInt() == 0) return;
    int32 Pooled = 0;
    const TArray<FStateLine> Lines = GetStateLines(Pooled);
    UE_LOG(LogInteractableFoliageActorPool, Display, TEXT("[Pool:] UniqueMeshes=%d"), Pool.Num());
    for (const FStateLine& Line : Lines) UE_LOG(LogInteractableFoliageActorPool, Display, TEXT("  %6d  %s"), Line.Count, *Line.Name);
}
