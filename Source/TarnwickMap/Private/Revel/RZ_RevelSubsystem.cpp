/*
 * Chooses the actor class for the revel subsystem and defines the actors that carry its shared
 * components. Initialize takes the class named in the developer settings at once if it is in
 * memory, and otherwise requests a load whose callback stores the class and spawns the actor if
 * none exists. The spawned actor type carries the member list, while a separate replicated state
 * actor owns an object replication manager.
 */
#include "Revel/RZ_RevelSubsystem.h"

#include "Engine/StreamableManager.h"
#include "Engine/World.h"
#include "Data/TarnwickPrimaryAssetFunctionLibrary.h"
#include "Revel/RZ_RevelMemberListComponent.h"
#include "DeveloperSettings/RZ_RevelDeveloperSettings.h"
#include "RZ_ObjectReplicationManager.h"
#include "RZ_ReplicatedObject.h"
#include "System/TarnwickFrameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ARZ_RevelSubsystemActor)
    .Property("RevelMemberListComponent", &ThisClass::RevelMemberListComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly);

IMPLEMENT_CLASS(ARZ_RevelState)
    .Property("ObjectReplicationManager", &ThisClass::ObjectReplicationManager, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Function("GetObjectReplicationManager", &ThisClass::GetObjectReplicationManager, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("TryAdoptLoadedReplicatedObject", &ThisClass::TryAdoptLoadedReplicatedObject, FUNC_BlueprintCallable, {"Object"});

// RevelActor holds a class, not an instance; the spawned actor is reached through GetActor.
IMPLEMENT_CLASS(URZ_RevelSubsystem)
    .Property("RevelActor", &ThisClass::RevelActor, CPF_Transient);


namespace
{
// Gives null for a null object, an asset that is not a class, or a class outside the
// ARZ_RevelSubsystemActor family.
UClass* AsRevelActorClass(UObject* Object)
{
    UClass* Class = Cast<UClass>(Object);
    return Class && Class->IsChildOf(ARZ_RevelSubsystemActor::StaticClass()) ? Class : nullptr;
}
}

ARZ_RevelSubsystemActor::ARZ_RevelSubsystemActor()
{
    PrimaryActorTick.bCanEverTick = false;
    RevelMemberListComponent = CreateDefaultSubobject<URZ_RevelMemberListComponent>(TEXT("RevelMemberListComponent"));
}

ARZ_RevelState::ARZ_RevelState()
{
    SetReplicates(true);
    // Relevant to every connection whatever the distance, so clients do not lose the state actor
    // by moving away.
    bAlwaysRelevant = true;
    PrimaryActorTick.bCanEverTick = false;
    ObjectReplicationManager = CreateDefaultSubobject<URZ_ObjectReplicationManager>(TEXT("ObjectReplicationManager"));
}

bool ARZ_RevelState::TryAdoptLoadedReplicatedObject(URZ_ReplicatedObject* Object)
{
    if (!HasAuthority() || !IsValid(Object) || !IsValid(ObjectReplicationManager)) return false;
    // Taken off this actor's own subobject list before the manager registers it, so the object is
    // not listed for replication in both places.
    RemoveReplicatedSubObject(Object);
    return ObjectReplicationManager->RegisterReplicatedObject(Object);
}

void URZ_RevelSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    // Runs before the base class so that a class already in memory is set by the time the base
    // Initialize executes.
    LoadRevelActorClass();
    Super::Initialize(Collection);
}

void URZ_RevelSubsystem::LoadRevelActorClass()
{
    if (RevelActor.Get()) return;
    const URZ_RevelDeveloperSettings* Settings = URZ_RevelDeveloperSettings::Get();
    const TSoftClassPtr<UObject> Configured(Settings ? Settings->RevelActor.ToSoftObjectPath() : FSoftObjectPath());
    // A loaded asset of the wrong kind also falls through to the load request, and
    // OnRevelActorLoaded then logs the mismatch.
    if (UClass* Loaded = AsRevelActorClass(Configured.Get()))
    {
        RevelActor = Loaded;
        return;
    }
    RevelActorLoadHandle.reset();
    UTarnwickPrimaryAssetFunctionLibrary::LoadSoftObjectPointerAsset(RevelActorLoadHandle, Configured,
                                                                     FStreamableDelegate::CreateUObject(this, &URZ_RevelSubsystem::OnRevelActorLoaded));
}

void URZ_RevelSubsystem::OnRevelActorLoaded()
{
    static const TCHAR* const Where = TEXT("URZ_RevelSubsystem::OnRevelActorLoaded");
    UObject* Loaded = RevelActorLoadHandle ? RevelActorLoadHandle->GetLoadedAsset() : nullptr;
    if (!IsValid(Loaded))
    {
        UE_LOG(TarnwickFrameLog::LogTemp, Warning, TEXT("%s Failed to load asset for : %s"), Where, *GetName());
        return;
    }
    // A failed cast leaves RevelActor null, so a later LoadRevelActorClass call tries again
    // instead of returning early.
    RevelActor = AsRevelActorClass(Loaded);
    if (!RevelActor.Get())
    {
        UE_LOG(TarnwickFrameLog::LogTemp, Warning, TEXT("%s Failed to cast RevelActorClass to UClass: %s"), Where, *GetName());
        return;
    }
    // The load can finish after startup, so the actor is spawned here. The GetActor test prevents
    // a second one.
    if (!GetActor() && RZ_IsGameWorldType(GetWorld())) SpawnSubsystemActor();
}
