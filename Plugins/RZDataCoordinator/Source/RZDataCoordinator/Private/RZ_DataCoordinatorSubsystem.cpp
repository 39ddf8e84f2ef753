/*
 * Keeps one replicated actor per data type, found by tag through the DataCoordinators map. On the
 * server, SetEntityData checks the value, spawns the actor for a type's first record and hands
 * over to StoreEntry, which writes the record, marks it for replication and fires the event. On a
 * client the actor arrives by replication and enters the map from BeginPlay, after which
 * GetEntityData reads as it does on the server. Listeners live in a separate list keyed by data
 * type and entity, so they can register before a record exists and stay after its removal.
 */
#include "DataCoordinator/RZ_DataCoordinatorSubsystem.h"

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "RZDataCoordinatorLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERZ_DataCoordinatorEventType)
    .Value("Added", ERZ_DataCoordinatorEventType::Added)
    .Value("Updated", ERZ_DataCoordinatorEventType::Updated)
    .Value("Removed", ERZ_DataCoordinatorEventType::Removed);

IMPLEMENT_STRUCT(FRZ_DataCoordinatorEntityData)
    .Super<FFastArraySerializerItem>()
    .Property("ID", &ThisStruct::ID)
    .Property("Data", &ThisStruct::Data);

IMPLEMENT_STRUCT(FRZ_DataCoordinatorDataArray).Super<FFastArraySerializer>().Property("Items", &ThisStruct::Items);

// DataType travels once, with the actor's first replication, and Data whenever its records change.
// DataTypeStruct is not listed, so clients do not receive it.
IMPLEMENT_CLASS(ARZ_DataCoordinatorActor)
    .Property("DataType", &ThisClass::DataType, CPF_None)
        .Replicated(COND_InitialOnly)
    .Property("Data", &ThisClass::Data, CPF_None)
        .Replicated(COND_None);

// The parameter names follow the order of each C++ signature. OnEntityEvent is not listed, so it
// is for native callers only.
IMPLEMENT_CLASS(URZ_DataCoordinatorSubsystem)
    .Property("DataCoordinators", &ThisClass::DataCoordinators, CPF_Transient)
    .Function("SetEntityData", &ThisClass::SetEntityData, FUNC_BlueprintCallable, {"DataType", "Entity", "Data"})
    .Function("GetEntityData", &ThisClass::GetEntityData, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"DataType", "Entity"})
    .Function("RemoveEntity", &ThisClass::RemoveEntity, FUNC_BlueprintCallable, {"DataType", "Entity"})
    .Function("RegisterEntityEvent", &ThisClass::RegisterEntityEvent, FUNC_BlueprintCallable, {"DataType", "Entity", "Delegate"})
    .Function("UnregisterEntityEvent", &ThisClass::UnregisterEntityEvent, FUNC_BlueprintCallable, {"DataType", "Entity", "Delegate"});

ARZ_DataCoordinatorActor::ARZ_DataCoordinatorActor()
{
    bReplicates = true;
    // Clients read from their own copy of the actor, so its relevancy must not depend on distance
    // or owner.
    bAlwaysRelevant = true;
    PrimaryActorTick.bCanEverTick = false;
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    Data.CoordinatorActor = this;
}

void ARZ_DataCoordinatorActor::BeginPlay()
{
    Super::BeginPlay();
    Data.CoordinatorActor = this;
    // The server mapped the actor in SetEntityData before finishing the spawn, so only clients map
    // it here. DataType came with the initial replication, so the key is already known.
    if (HasAuthority()) return;
    if (URZ_DataCoordinatorSubsystem* Subsystem = GetWorld() ? GetWorld()->GetSubsystem<URZ_DataCoordinatorSubsystem>() : nullptr)
    {
        Subsystem->MapActor(this);
    }
}

void ARZ_DataCoordinatorActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (!HasAuthority())
    {
        if (URZ_DataCoordinatorSubsystem* Subsystem = GetWorld() ? GetWorld()->GetSubsystem<URZ_DataCoordinatorSubsystem>() : nullptr)
        {
            Subsystem->UnmapActor(this);
        }
    }
    Super::EndPlay(EndPlayReason);
}

// Searches linearly and returns null when the entity has no record. The pointer leads into Items,
// so adding or removing records can invalidate it.
const FRZ_DataCoordinatorEntityData* ARZ_DataCoordinatorActor::FindItem(FGameplayTag Entity) const
{
    for (const FRZ_DataCoordinatorEntityData& Item : Data.Items)
    {
        if (Item.ID == Entity) return &Item;
    }
    return nullptr;
}

bool URZ_DataCoordinatorSubsystem::IsClient() const
{
    const UWorld* World = GetWorld();
    // Standalone games and listen servers may therefore write. Without a world the answer is
    // false, so SetEntityData checks the world itself before spawning.
    return World && World->GetNetMode() == NM_Client;
}

ARZ_DataCoordinatorActor* URZ_DataCoordinatorSubsystem::FindActor(FGameplayTag DataType) const
{
    const TObjectPtr<ARZ_DataCoordinatorActor>* Found = DataCoordinators.Find(DataType);
    return Found ? Found->Get() : nullptr;
}

void URZ_DataCoordinatorSubsystem::MapActor(ARZ_DataCoordinatorActor* Actor)
{
    // The first actor mapped for a type keeps its place; a later one with the same tag is ignored.
    if (Actor && !DataCoordinators.Contains(Actor->DataType)) DataCoordinators.Add(Actor->DataType, Actor);
}

void URZ_DataCoordinatorSubsystem::UnmapActor(ARZ_DataCoordinatorActor* Actor)
{
    if (Actor) DataCoordinators.Remove(Actor->DataType);
}

void URZ_DataCoordinatorSubsystem::SetEntityData(FGameplayTag DataType, FGameplayTag Entity, const FInstancedStruct& Data)
{
    if (IsClient())
    {
        UE_LOG(LogRZDataCoordinatorSubsystem, Error, TEXT("Trying to change entity data from a client, you can only change data from a server/authority."));
        return;
    }
    // Has to come before the type check, whose message reads the name of the value's structure.
    if (!Data.IsValid())
    {
        UE_LOG(LogRZDataCoordinatorSubsystem, Error, TEXT("Trying to set entity data, but the Data passed in is invalid."));
        return;
    }
    if (ARZ_DataCoordinatorActor* Actor = FindActor(DataType))
    {
        const UScriptStruct* Expected = Actor->DataTypeStruct.Get();
        // Compares structures by identity, so a derived structure is refused too. Removing every
        // record does not lift this, because the actor stays with its structure.
        if (Expected != Data.GetScriptStruct())
        {
            UE_LOG(LogRZDataCoordinatorSubsystem, Error, TEXT("Trying to set entity data, but the Data passed in is of the wrong type. We expect %s, but got %s"),
                   Expected ? *Expected->GetName() : TEXT("None"), *Data.GetScriptStruct()->GetName());
            return;
        }
        StoreEntry(*Actor, Entity, Data);
        return;
    }
    UWorld* World = GetWorld();
    if (!World) return;
    // Spawning is deferred so that the tag, the structure and the first record are in place before
    // BeginPlay runs.
    ARZ_DataCoordinatorActor* Actor = World->SpawnActorDeferred<ARZ_DataCoordinatorActor>(ARZ_DataCoordinatorActor::StaticClass(), FTransform());
    if (!Actor) return;
    Actor->DataType = DataType;
    Actor->DataTypeStruct = Data.GetScriptStruct();
    Actor->Data.CoordinatorActor = Actor;
    // Mapped before StoreEntry, which fires Added: a listener that reads or sets this type from
    // its callback must find this actor, not spawn a second one.
    DataCoordinators.Add(DataType, Actor);
    StoreEntry(*Actor, Entity, Data);
    Actor->FinishSpawning(FTransform());
}

void URZ_DataCoordinatorSubsystem::StoreEntry(ARZ_DataCoordinatorActor& Actor, FGameplayTag Entity, const FInstancedStruct& Data)
{
    // Replacing an existing record in place keeps one record per entity. Old and new values are
    // not compared, so setting equal data still fires Updated.
    for (FRZ_DataCoordinatorEntityData& Item : Actor.Data.Items)
    {
        if (Item.ID != Entity) continue;
        Item.Data = Data;
        Actor.Data.MarkItemDirty(Item);
        // Fired after the write, so listeners read the new value. Item is not used afterwards,
        // since a listener that adds records can make the array move it.
        FireEvent(Actor.DataType, Entity, ERZ_DataCoordinatorEventType::Updated);
        return;
    }
    FRZ_DataCoordinatorEntityData& Item = Actor.Data.Items.Emplace_GetRef();
    Item.ID = Entity;
    Item.Data = Data;
    Actor.Data.MarkItemDirty(Item);
    FireEvent(Actor.DataType, Entity, ERZ_DataCoordinatorEventType::Added);
}

FInstancedStruct URZ_DataCoordinatorSubsystem::GetEntityData(FGameplayTag DataType, FGameplayTag Entity) const
{
    const ARZ_DataCoordinatorActor* Actor = FindActor(DataType);
    const FRZ_DataCoordinatorEntityData* Item = Actor ? Actor->FindItem(Entity) : nullptr;
    // Returns a copy, which later changes to the store do not touch; an unknown type or entity
    // gives an empty struct.
    return Item ? Item->Data : FInstancedStruct();
}

void URZ_DataCoordinatorSubsystem::RemoveEntity(FGameplayTag DataType, FGameplayTag Entity)
{
    if (IsClient())
    {
        UE_LOG(LogRZDataCoordinatorSubsystem, Error, TEXT("Trying to remove entity data from a client, you can only remove data from a server/authority."));
        return;
    }
    ARZ_DataCoordinatorActor* Actor = FindActor(DataType);
    // An unknown type or entity ends here, without an event or replication.
    if (!Actor || !Actor->FindItem(Entity)) return;
    // Listeners hear of the removal while the record can still be read.
    FireEvent(DataType, Entity, ERZ_DataCoordinatorEventType::Removed);
    // Looks the record up again by ID, because listeners may have changed the array during the
    // event.
    Actor->Data.Items.RemoveAll([Entity](const FRZ_DataCoordinatorEntityData& Item) { return Item.ID == Entity; });
    // A removed record leaves no item to mark, so the array itself is marked dirty for clients to
    // learn of the removal.
    Actor->Data.MarkArrayDirty();
}

FRZ_DataCoordinatorEntityEvents* URZ_DataCoordinatorSubsystem::FindEvents(FGameplayTag DataType, FGameplayTag Entity)
{
    for (const std::unique_ptr<FRZ_DataCoordinatorEntityEvents>& Record : EventRegistrations)
    {
        if (Record->DataType == DataType && Record->ID == Entity) return Record.get();
    }
    return nullptr;
}

FRZ_OnDataCoordinatorEntityEvent& URZ_DataCoordinatorSubsystem::OnEntityEvent(FGameplayTag DataType, FGameplayTag Entity)
{
    FRZ_DataCoordinatorEntityEvents* Record = FindEvents(DataType, Entity);
    if (!Record)
    {
        // Each record has its own allocation, so growing the vector does not move it. References
        // returned here, and the record FireEvent is broadcasting from, stay valid when a listener
        // registers for another entity.
        EventRegistrations.push_back(std::make_unique<FRZ_DataCoordinatorEntityEvents>());
        Record = EventRegistrations.back().get();
        Record->DataType = DataType;
        Record->ID = Entity;
    }
    return Record->NativeCallback;
}

void URZ_DataCoordinatorSubsystem::FireEvent(FGameplayTag DataType, FGameplayTag Entity, ERZ_DataCoordinatorEventType EventType)
{
    FRZ_DataCoordinatorEntityEvents* Record = FindEvents(DataType, Entity);
    if (!Record) return;
    // Native listeners hear of a change before dynamic ones.
    Record->NativeCallback.Broadcast(DataType, Entity, EventType);
    Record->DynamicCallback.Broadcast(DataType, Entity, EventType);
}

void URZ_DataCoordinatorSubsystem::RegisterEntityEvent(FGameplayTag DataType, FGameplayTag Entity, const K2_OnDataCoordinatorEntityEvent& Delegate)
{
    // Called for its side effect: it creates a missing record, so the lookup on the next line
    // cannot return null.
    OnEntityEvent(DataType, Entity);
    FindEvents(DataType, Entity)->DynamicCallback.Add(Delegate);
}

void URZ_DataCoordinatorSubsystem::UnregisterEntityEvent(FGameplayTag DataType, FGameplayTag Entity, const K2_OnDataCoordinatorEntityEvent& Delegate)
{
    if (!Delegate.IsBound() || !IsValid(Delegate.GetUObject()) || !Entity.IsValid()) return;
    if (FRZ_DataCoordinatorEntityEvents* Record = FindEvents(DataType, Entity))
    {
        // Matches by object and function name, so the caller may pass a newly bound delegate
        // instead of the one it registered.
        Record->DynamicCallback.Remove(Delegate.GetUObject(), Delegate.GetFunctionName());
    }
}
