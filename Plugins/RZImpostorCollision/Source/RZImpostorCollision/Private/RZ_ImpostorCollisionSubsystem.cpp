/*
 * Lends real collision actors to the mesh instances near a point, so that visibility traces can
 * hit them. A query asks the grid for nearby items, takes an actor from the pool under a new
 * handle, and has a processor chosen by the owner's class place it on the instance. Callers keep
 * the handles and give them back to unlock, which returns the actors to the pool. Two maps, from
 * instance to handle and back, change together so that an instance has at most one actor.
 */
#include "RZ_ImpostorCollisionSubsystem.h"

#include "Components/InstancedStaticMeshComponent.h"
#include "Engine/CollisionProfile.h"
#include "Engine/World.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZImpostorCollisionLog.h"
#include "RZ_GridQuerySubsystem.h"
#include "Subsystems/SubsystemCollection.h"
#include "RZ_PooledActor.h"
#include "UObject/ReflectionBuilder.h"

// The pool size is read when the pool is filled at start, so changing it later does not resize a
// pool that already exists.
IMPLEMENT_CLASS(URZ_ImpostorCollisionSettings)
    .Config("RZ_ImpostorCollision")
    .DefaultConfig()
    .Property("ActorPoolStartCount", &ThisClass::ActorPoolStartCount, CPF_Config | CPF_Edit);

IMPLEMENT_STRUCT(FRZ_ImpostorHandle);
IMPLEMENT_STRUCT(FRZ_PooledObject).Property("PooledActor", &ThisStruct::PooledActor);
IMPLEMENT_STRUCT(FRZ_HitProcessor).Property("ProcessorClass", &ThisStruct::ProcessorClass);
IMPLEMENT_STRUCT(FRZ_ImpostorPool)
    .Property("AvailableActors", &ThisStruct::AvailableActors)
    .Property("ReservedActors", &ThisStruct::ReservedActors);

IMPLEMENT_CLASS(URZ_ImpostorCollisionSubsystem)
    .Property("GridQuerySubsystem", &ThisClass::GridQuerySubsystem, CPF_Transient)
    .Property("Pool", &ThisClass::Pool, CPF_Transient)
    .Function("QueryAndLockImpostorCollision", &ThisClass::QueryAndLockImpostorCollision, FUNC_BlueprintCallable,
              {"TraceLocation", "QueryRadius", "GridsToQuery", "OutImpostorHandles"})
    .Function("UnlockImpostorCollisions", &ThisClass::UnlockImpostorCollisions, FUNC_BlueprintCallable, {"OutImpostorHandles"});

const FName URZ_ImpostorCollisionSubsystem::ImpostorCollisionProfileName(TEXT("IntangibleVisionBlocker"));

namespace
{
// Counts the pooled actors of the whole run, for their names.
int32 GPooledActorCount = 0;

// The impostors' profile unless the project configured one: found by visibility traces only.
void AddImpostorProfileIfMissing()
{
    UCollisionProfile* Profiles = UCollisionProfile::Get();
    FCollisionResponseTemplate Profile;
    if (Profiles->GetProfileTemplate(URZ_ImpostorCollisionSubsystem::ImpostorCollisionProfileName, Profile)) return;
    Profile.Name = URZ_ImpostorCollisionSubsystem::ImpostorCollisionProfileName;
    Profile.CollisionEnabled = ECollisionEnabled::QueryOnly;
    Profile.ObjectType = ECC_WorldDynamic;
    // Everything is ignored first and visibility is then set to block; the other way round the
    // visibility response would be lost.
    Profile.ResponseToChannels = FCollisionResponseContainer(ECR_Ignore);
    Profile.ResponseToChannels.SetResponse(ECC_Visibility, ECR_Block);
    Profiles->AddProfile(Profile);
}

// Places the actor on one instance of an instanced static mesh component, with its mesh.
bool PlaceOnInstancedMesh(const FRZ_ImpostorHit& Hit, FRZ_PooledObject& Pooled)
{
    UInstancedStaticMeshComponent* Component = Cast<UInstancedStaticMeshComponent>(Hit.OwnerObject.Get());
    ARZ_ImpostorCollisionActor* Actor = Pooled.PooledActor.Get();
    FTransform InstanceTransform;
    // The last argument asks for world space, which SetActorTransform expects. A false result
    // tells the query that the instance cannot be used, before anything on the actor has been
    // changed.
    if (!Component || !Actor || !Component->GetInstanceTransform(Hit.Item.InstanceIndex, InstanceTransform, true)) return false;
    Actor->SetActorTransform(InstanceTransform);
    Actor->OwnerObject = Component;
    Actor->InstanceIndex = Hit.Item.InstanceIndex;
    Actor->GetStaticMeshComponent()->SetStaticMesh(Component->GetStaticMesh());
    Actor->SetImpostorCollisionProfile(URZ_ImpostorCollisionSubsystem::ImpostorCollisionProfileName);
    return true;
}
}

// Fills the pool once; a second call while actors are free is refused with a warning. An actor
// that fails to spawn is skipped, so the pool may start smaller than configured, and with a count
// of 0 it starts empty and LockActor spawns on demand.
void FRZ_ImpostorPool::Initialize(URZ_ImpostorCollisionSubsystem& Subsystem)
{
    const int32 StartCount = GetDefault<URZ_ImpostorCollisionSettings>()->ActorPoolStartCount;
    if (Subsystem.IsBeingDestroyed())
    {
        UE_LOG(LogImpostorCollision, Error, TEXT("WorldContextObject is invalid %s"), TEXT("FRZ_ImpostorPool::Initialize"));
        return;
    }
    if (!AvailableActors.IsEmpty())
    {
        UE_LOG(LogImpostorCollision, Warning, TEXT("Pool is already initialized in %s"), TEXT("FRZ_ImpostorPool::Initialize"));
        return;
    }
    AvailableActors.Reserve(StartCount);
    for (int32 Index = 0; Index < StartCount; ++Index)
    {
        ARZ_ImpostorCollisionActor* Actor = SpawnNewPooledActor(Subsystem);
        if (!Actor)
        {
            UE_LOG(LogImpostorCollision, Error, TEXT("InActor is invalid in %s"), TEXT("FRZ_PooledObject::FRZ_PooledObject"));
            continue;
        }
        AvailableActors.Add(Actor);
    }
}

ARZ_ImpostorCollisionActor* FRZ_ImpostorPool::SpawnNewPooledActor(URZ_ImpostorCollisionSubsystem& Subsystem)
{
    UWorld* World = Subsystem.GetWorld();
    if (Subsystem.IsBeingDestroyed() || !World)
    {
        UE_LOG(LogImpostorCollision, Error, TEXT("WorldContextObject is invalid %s"), TEXT("FRZ_ImpostorPool::SpawnNewPooledActor"));
        return nullptr;
    }
    FActorSpawnParameters Parameters;
    // The count runs on across worlds, and the requested mode lets the engine pick another name if
    // this one is taken instead of failing the spawn.
    Parameters.Name = FName(*FString::Printf(TEXT("ImpostorPooledActor_%d"), ++GPooledActorCount));
    Parameters.NameMode = ESpawnActorNameMode::Requested;
    // Pooled actors start at the origin, where they can overlap, so the spawn must not be refused
    // because of collision.
    Parameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    const FTransform Origin = FTransform::Identity;
    ARZ_ImpostorCollisionActor* Actor = Cast<ARZ_ImpostorCollisionActor>(World->SpawnActor(ARZ_ImpostorCollisionActor::StaticClass(), &Origin, Parameters));
    // Keeps an idle actor at the origin from being hit until LockActor turns it on.
    if (Actor) Actor->SetImpostorCollisionEnabled(false);
    return Actor;
}

// Takes the most recently freed actor, or spawns one when none is left, so the pool grows with
// demand and the start count is no upper limit. The returned pointer leads into ReservedActors and
// is good until that map next changes.
FRZ_PooledObject* FRZ_ImpostorPool::LockActor(URZ_ImpostorCollisionSubsystem& Subsystem, const FRZ_ImpostorHandle& Handle)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("FRZ_ImpostorPool::LockActor");
    ARZ_ImpostorCollisionActor* Actor = nullptr;
    // Free actors can be gone when their world's level went away; those are dropped.
    while (!Actor && !AvailableActors.IsEmpty())
    {
        Actor = AvailableActors.Pop().Get();
        if (!IsValid(Actor)) Actor = nullptr;
    }
    if (!Actor) Actor = SpawnNewPooledActor(Subsystem);
    if (!Actor)
    {
        UE_LOG(LogImpostorCollision, Error, TEXT("InActor is invalid in %s"), TEXT("FRZ_PooledObject::FRZ_PooledObject"));
        return nullptr;
    }
    Actor->SetImpostorCollisionEnabled(true);
    FRZ_PooledObject& Reserved = ReservedActors.Add(Handle.Value, FRZ_PooledObject());
    Reserved.PooledActor = Actor;
    return &Reserved;
}

// Returns false for a handle with no reservation, such as one unlocked twice. An actor destroyed
// in the meantime still counts as unlocked, so the caller goes on to clear its maps; it just does
// not go back to the free list.
bool FRZ_ImpostorPool::UnlockActor(const FRZ_ImpostorHandle& Handle)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("FRZ_ImpostorPool::UnlockActor");
    FRZ_PooledObject Reserved;
    if (!ReservedActors.RemoveAndCopyValue(Handle.Value, Reserved))
    {
        UE_LOG(LogImpostorCollision, Warning, TEXT("No reserved actor found for InstanceIndex %d"), Handle.Value);
        return false;
    }
    ARZ_ImpostorCollisionActor* Actor = Reserved.PooledActor.Get();
    if (!IsValid(Actor)) return true;
    Actor->SetImpostorCollisionEnabled(false);
    Actor->OwnerObject = nullptr;
    Actor->InstanceIndex = INDEX_NONE;
    AvailableActors.Add(Actor);
    return true;
}

bool URZ_ImpostorCollisionSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return WorldType == EWorldType::Game || WorldType == EWorldType::PIE || WorldType == EWorldType::GamePreview ||
           WorldType == EWorldType::GameRPC;
}

void URZ_ImpostorCollisionSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    GridQuerySubsystem = Collection.InitializeDependency<URZ_GridQuerySubsystem>();
    AddImpostorProfileIfMissing();
    Pool.Initialize(*this);
    FRZ_HitProcessor Processor;
    Processor.ProcessorClass = UInstancedStaticMeshComponent::StaticClass();
    Processor.Handler = &PlaceOnInstancedMesh;
    Pool.HitProcessors.Add(std::move(Processor));
}

void URZ_ImpostorCollisionSubsystem::Deinitialize()
{
    bDeinitialized = true;
    Super::Deinitialize();
}

// The first match wins and subclasses match too, so a processor for a derived class has to be
// added before one for its base.
const FRZ_HitProcessor* URZ_ImpostorCollisionSubsystem::FindProcessor(const UObject& Owner) const
{
    for (const FRZ_HitProcessor& Processor : Pool.HitProcessors)
    {
        if (Processor.ProcessorClass.Get() && Owner.GetClass()->IsChildOf(Processor.ProcessorClass.Get())) return &Processor;
    }
    return nullptr;
}

void URZ_ImpostorCollisionSubsystem::QueryAndLockImpostorCollision(const FVector& TraceLocation, float QueryRadius,
                                                                   const FGameplayTagContainer& GridsToQuery,
                                                                   TArray<FRZ_ImpostorHandle>& OutImpostorHandles)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_ImpostorCollisionSubsystem::ProcessInvokers");
    if (!IsValid(GridQuerySubsystem.Get())) return;
    const FBox QueryBox(TraceLocation - FVector(QueryRadius), TraceLocation + FVector(QueryRadius));
    // The boxes touching the query cube, then those within the radius of the trace point itself.
    TArray<FRZ_GridQueryItem> Items;
    GridQuerySubsystem->QueryByTags(QueryBox, Items, GridsToQuery, 0.0f, true);
    const double RadiusSquared = static_cast<double>(QueryRadius) * QueryRadius;
    // The cube reaches further than the sphere at its corners. With radius 100, a box whose
    // nearest point lies at offset (80, 80, 0) touches the cube, but 12800 exceeds 10000, so it is
    // dropped. A box around the trace point has distance 0 and stays.
    Items.RemoveAll([&](const FRZ_GridQueryItem& Item) { return Item.BoundingBox.ComputeSquaredDistanceToPoint(TraceLocation) > RadiusSquared; });
    // New handles are appended; what the caller already holds in the array stays.
    OutImpostorHandles.Reserve(OutImpostorHandles.Num() + Items.Num());
    for (const FRZ_GridQueryItem& Item : Items)
    {
        const URZ_GridQueryManager* Manager = GridQuerySubsystem->GetManager(Item.ManagerID);
        if (!IsValid(Manager)) continue;
        UObject* Owner = Manager->GetOwner();
        if (!IsValid(Owner)) continue;
        const FInstanceKey Key{Owner, Item.InstanceIndex};
        // An instance that already has an actor yields no second handle, whether it was locked by
        // an earlier query or appears twice in this one.
        if (HandleOfInstance.Contains(Key)) continue;
        const FRZ_HitProcessor* Processor = FindProcessor(*Owner);
        if (!Processor) continue;
        const FRZ_ImpostorHandle Handle{++LastHandleValue};
        FRZ_PooledObject* Pooled = Pool.LockActor(*this, Handle);
        if (!Pooled) continue;
        if (!Processor->Handler || !Processor->Handler(FRZ_ImpostorHit{Handle, Owner, Item}, *Pooled))
        {
            // The instance cannot be stood on (it is gone from its component): the actor goes back.
            Pool.UnlockActor(Handle);
            continue;
        }
        // Recorded after placement has succeeded, so the failure path above has just the pool to
        // undo.
        HandleOfInstance.Add(Key, Handle.Value);
        InstanceOfHandle.Add(Handle.Value, Key);
        OutImpostorHandles.Add(Handle);
    }
}

void URZ_ImpostorCollisionSubsystem::UnlockImpostorCollisions(const TArray<FRZ_ImpostorHandle>& OutImpostorHandles)
{
    for (const FRZ_ImpostorHandle& Handle : OutImpostorHandles)
    {
        // A stale handle is passed over after the pool's warning, and the rest are still unlocked.
        // The array is const, so the caller is left holding handles that no longer stand for
        // anything.
        if (!Pool.UnlockActor(Handle)) continue;
        FInstanceKey Key;
        if (InstanceOfHandle.RemoveAndCopyValue(Handle.Value, Key)) HandleOfInstance.Remove(Key);
    }
}
