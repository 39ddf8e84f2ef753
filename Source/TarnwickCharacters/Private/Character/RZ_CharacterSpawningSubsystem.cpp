/*
 * Turns spawn requests into characters in stages: a request becomes a pending entry with an id,
 * its data asset is loaded, then its class and customization assets, and finally the id is queued
 * for spawning. The queue is worked off in Tick within a time budget, or at once by a flush or a
 * same-frame request. Stages pass the id on and look the entry up again, because a callback may
 * have ended the request in between. PendingSpawnHandles and PendingIds are parallel arrays, so an
 * index found in one is valid in the other. An entry leaves both before its spawn or failure
 * callbacks run.
 */
#include "Character/RZ_CharacterSpawningSubsystem.h"

#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterBase.h"
#include "SmartObjectComponent.h"
#include "Components/CapsuleComponent.h"
#include "Customization/RZ_CustomizationTypes.h"
#include "Engine/AssetManager.h"
#include "Engine/CollisionQueryParams.h"
#include "Engine/StreamableManager.h"
#include "Engine/World.h"
#include "Data/TarnwickPrimaryAssetFunctionLibrary.h"
#include "GameFramework/Character.h"
#include "HAL/PlatformTime.h"
#include "Physics/CollisionShape.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_CharacterSpawnHandle)
    .Property("Id", &ThisStruct::Id);

IMPLEMENT_ENUM(ECharacterSpawnTargetType)
    .Value("Actor", ECharacterSpawnTargetType::Actor)
    .Value("Component", ECharacterSpawnTargetType::Component)
    .Value("Location", ECharacterSpawnTargetType::Location);

IMPLEMENT_STRUCT(FCharacterSpawnTarget)
    .Property("TargetType", &ThisStruct::TargetType)
    .Property("TargetActor", &ThisStruct::TargetActor)
    .Property("TargetComponent", &ThisStruct::TargetComponent)
    .Property("TargetLocation", &ThisStruct::TargetLocation)
    .Property("TargetRotation", &ThisStruct::TargetRotation);

IMPLEMENT_STRUCT(FRZ_ExplicitCharacterSpawn)
    .Property("ActorClass", &ThisStruct::ActorClass)
    .Property("CharacterData", &ThisStruct::CharacterData);

// The callbacks are native delegates and stay out of the reflection. The two optional members are
// reflected, but scripts have no optional values and do not see them.
IMPLEMENT_STRUCT(FCharacterSpawnRequest)
    .Property("CharacterTag", &ThisStruct::CharacterTag)
    .Property("ExplicitCharacter", &ThisStruct::ExplicitCharacter)
    .Property("CharacterCustomization", &ThisStruct::CharacterCustomization)
    .Property("CharacterSpawnTarget", &ThisStruct::CharacterSpawnTarget)
    .Property("PreferredSpawnSmartObject", &ThisStruct::PreferredSpawnSmartObject)
    .Property("UseRotationForSpawning", &ThisStruct::UseRotationForSpawning)
    .Property("SpawnSameFrame", &ThisStruct::SpawnSameFrame)
    .Property("DeferredSpawning", &ThisStruct::DeferredSpawning);

IMPLEMENT_STRUCT(FPendingCharacterSpawnHandle)
    .Property("HandleId", &ThisStruct::HandleId)
    .Property("SpawnRequest", &ThisStruct::SpawnRequest)
    .Property("AssetsToLoad", &ThisStruct::AssetsToLoad)
    .Property("LoadedCharacterAssets", &ThisStruct::LoadedCharacterAssets)
    .Property("CharacterDataAsset", &ThisStruct::CharacterDataAsset)
    .Property("ResolvedCharacterClass", &ThisStruct::ResolvedCharacterClass);

IMPLEMENT_CLASS(URZ_CharacterSpawningSubsystem)
    .Function("FlushCharacterSpawning", &ThisClass::FlushCharacterSpawning, FUNC_BlueprintCallable | FUNC_Static, {"WorldContextObject"})
    .Function("K2_RequestCharacterSpawn", &ThisClass::K2_RequestCharacterSpawn, FUNC_BlueprintCallable | FUNC_Static,
              {"SpawnCallback", "InSpawnRequest", "WorldContextObject"});

namespace
{
// Every invalid handle handed out is a copy of this one.
const FRZ_CharacterSpawnHandle& InvalidSpawnHandle()
{
    // The id -1 is the value FindPendingIndex refuses, so looking up or cancelling an invalid
    // handle does nothing.
    static const FRZ_CharacterSpawnHandle Invalid{-1};
    return Invalid;
}

// The primary asset a character tag names (the last two steps of the tag are the asset's type).
bool CharacterTagToAssetId(const FGameplayTag& Tag, FPrimaryAssetId& OutId)
{
    return UTarnwickPrimaryAssetFunctionLibrary::ConvertGameplayTagToPrimaryAssetId(OutId, Tag, 2);
}

bool IsCharacterClass(const UClass* Class)
{
    // Null gives false, so callers can pass a class that is not resolved yet.
    return Class && Class->IsChildOf(ACharacter::StaticClass());
}

// The capsule of a character class's default object with the scale it carries.
struct FSpawnCapsule
{
    // Points into the class's default object and is not owned. Null when there is no default
    // object or it has no capsule; both sizes below are then 0.
    const UCapsuleComponent* Capsule = nullptr;
    FVector Scale = FVector::OneVector;

    explicit FSpawnCapsule(const ACharacter* CharacterDefaultObject)
    {
        Capsule = CharacterDefaultObject ? CharacterDefaultObject->GetCapsuleComponent() : nullptr;
        if (Capsule) Scale = Capsule->GetRelativeScale3D();
    }
    // A half height of 88 with a Z scale of 1.5 gives 132.
    float ScaledHalfHeight() const { return Capsule ? Capsule->GetUnscaledCapsuleHalfHeight() * Scale.Z : 0.0f; }
    // The capsule stays round, so the smaller horizontal scale counts: a radius of 34 with scales
    // X 1 and Y 2 stays 34.
    float ScaledRadius() const { return Capsule ? Capsule->GetUnscaledCapsuleRadius() * FMath::Min(Scale.X, Scale.Y) : 0.0f; }
};
}

URZ_CharacterSpawningSubsystem::URZ_CharacterSpawningSubsystem() : Clock([] { return FPlatformTime::Seconds(); })
{
}

URZ_CharacterSpawningSubsystem* URZ_CharacterSpawningSubsystem::Get(const UObject* WorldContextObject)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? World->GetSubsystem<URZ_CharacterSpawningSubsystem>() : nullptr;
}

void URZ_CharacterSpawningSubsystem::SetClock(TFunction<double()> InClock)
{
    // An empty function brings the platform clock back instead of clearing Clock, so Now can call
    // it without a check.
    Clock = InClock ? std::move(InClock) : TFunction<double()>([] { return FPlatformTime::Seconds(); });
}

double URZ_CharacterSpawningSubsystem::Now() const
{
    return Clock();
}

TFunction<void(const FRZ_CharacterCustomizationDescriptor&, TArray<FSoftObjectPath>&)>& URZ_CharacterSpawningSubsystem::CustomizationAssetGatherer()
{
    // One hook for the whole process, shared by all worlds' subsystems. It is handed out by
    // reference so that other code can assign it, and it is empty until then.
    static TFunction<void(const FRZ_CharacterCustomizationDescriptor&, TArray<FSoftObjectPath>&)> Gatherer;
    return Gatherer;
}

// The result indexes both PendingSpawnHandles and PendingIds, and holds only until an entry is
// removed.
int32 URZ_CharacterSpawningSubsystem::FindPendingIndex(int32 SpawnHandleId) const
{
    if (SpawnHandleId == -1) return INDEX_NONE;
    return PendingIds.Find(SpawnHandleId);
}

// The pointer leads to the shared entry, not into the array, so adding requests does not move it.
// Removing the entry can destroy it, which is why callers look it up again after anything that may
// call back.
const FPendingCharacterSpawnHandle* URZ_CharacterSpawningSubsystem::FindPending(int32 SpawnHandleId) const
{
    const int32 Index = FindPendingIndex(SpawnHandleId);
    return Index != INDEX_NONE ? PendingSpawnHandles[Index].get() : nullptr;
}

FPendingCharacterSpawnHandle* URZ_CharacterSpawningSubsystem::FindPendingMutable(int32 SpawnHandleId)
{
    const int32 Index = FindPendingIndex(SpawnHandleId);
    return Index != INDEX_NONE ? PendingSpawnHandles[Index].get() : nullptr;
}

// Registers the request and starts its first stage. Loading and spawning may both run inside this
// call, so OnSpawned can fire before the handle is returned, and a returned id may already be
// finished.
FRZ_CharacterSpawnHandle URZ_CharacterSpawningSubsystem::RequestCharacterSpawn(const FCharacterSpawnRequest& InSpawnRequest)
{
    // Exactly one of the tag and the explicit character.
    if (InSpawnRequest.ExplicitCharacter.IsSet() == InSpawnRequest.CharacterTag.IsValid()) return InvalidSpawnHandle();

    // Each request takes the next number, so a late load callback of an ended request finds no
    // entry instead of somebody else's.
    const int32 Id = ++HandleCounter;
    TSharedPtr<FPendingCharacterSpawnHandle> Entry = std::make_shared<FPendingCharacterSpawnHandle>();
    Entry->HandleId.Id = Id;
    Entry->SpawnRequest = InSpawnRequest;
    // Both arrays are appended together to keep their indices aligned, and before loading starts,
    // because the loading stages find the request by its id.
    PendingSpawnHandles.Add(std::move(Entry));
    PendingIds.Add(Id);

    if (!LoadCharacterPrimaryDataAsset(Id))
    {
        // Takes the entry out again and raises OnSpawnFailed with the id, so the requester hears
        // of the failure before the invalid handle is returned.
        CancelCharacterSpawnRequest(Id);
        return InvalidSpawnHandle();
    }
    return FRZ_CharacterSpawnHandle{Id};
}

FRZ_CharacterSpawnHandle URZ_CharacterSpawningSubsystem::RequestCharacterSpawn(const FCharacterSpawnRequest& InSpawnRequest,
                                                                               const UObject* WorldContextObject)
{
    URZ_CharacterSpawningSubsystem* Subsystem = Get(WorldContextObject);
    // Without a world or subsystem nothing is registered and no callback is raised; the invalid
    // handle is the one sign of failure.
    return Subsystem ? Subsystem->RequestCharacterSpawn(InSpawnRequest) : InvalidSpawnHandle();
}

FRZ_CharacterSpawnHandle URZ_CharacterSpawningSubsystem::K2_RequestCharacterSpawn(const FK2_OnCharacterSpawnedSignature& SpawnCallback,
                                                                                  const FCharacterSpawnRequest& InSpawnRequest,
                                                                                  const UObject* WorldContextObject)
{
    FCharacterSpawnRequest Request = InSpawnRequest;
    // A native OnSpawned in the incoming request is dropped, even when SpawnCallback is unbound.
    // The work is done on a copy because the caller's request is const.
    Request.OnSpawned = FOnCharacterSpawned();
    if (SpawnCallback.IsBound())
    {
        // The callback names its object weakly: a listener gone by then is simply not called.
        Request.OnSpawned.BindLambda([SpawnCallback](FGameplayTag CharacterTag, ACharacter* Character, int32 HandleId) {
            SpawnCallback.ExecuteIfBound(CharacterTag, Character, HandleId);
        });
    }
    return RequestCharacterSpawn(Request, WorldContextObject);
}

// First stage. An explicit request goes straight to its assets; a tag is turned into an asset id
// whose data asset is resident, already loaded, or loaded asynchronously. False means the request
// could not start, and RequestCharacterSpawn then cancels it.
bool URZ_CharacterSpawningSubsystem::LoadCharacterPrimaryDataAsset(int32 SpawnHandleId)
{
    FPendingCharacterSpawnHandle* Entry = FindPendingMutable(SpawnHandleId);
    if (!Entry) return false;
    // Read now, because the stages below may remove the entry and leave Entry dangling by the time
    // the flag is needed.
    const bool bSpawnSameFrame = Entry->SpawnRequest.SpawnSameFrame;

    if (Entry->SpawnRequest.ExplicitCharacter.IsSet())
    {
        const FRZ_ExplicitCharacterSpawn& Explicit = Entry->SpawnRequest.ExplicitCharacter.GetValue();
        UClass* Class = Explicit.ActorClass.Get();
        // Refused before any loading starts: an explicit request needs both an ACharacter class
        // and a valid data asset.
        if (!IsCharacterClass(Class) || !IsValid(Explicit.CharacterData.Get())) return false;
        // Set before the assets are prepared, so that PrepareAssetsToLoad takes this class and not
        // the one named by the data asset.
        Entry->ResolvedCharacterClass = Class;
        Entry->CharacterDataAsset = Explicit.CharacterData;
        LoadCharacterAssets(SpawnHandleId);
    }
    else
    {
        FPrimaryAssetId AssetId;
        if (!CharacterTagToAssetId(Entry->SpawnRequest.CharacterTag, AssetId)) return false;
        UAssetManager* Manager = UAssetManager::GetIfInitialized();
        if (!Manager) return false;
        // Picks up a load of the same asset that is already known to the asset manager; if it has
        // completed, no new load is started below.
        Entry->DataAssetLoadHandle = Manager->GetPrimaryAssetHandle(AssetId);

        if (bSpawnSameFrame)
        {
            if (UObject* Resident = Manager->GetPrimaryAssetObject(AssetId))
            {
                // A resident object of another class leaves the data asset unset, which cancels the request.
                Entry->CharacterDataAsset = Cast<UCharacterPrimaryDataAsset>(Resident);
                LoadCharacterAssets(SpawnHandleId);
                // Forced, so the whole queue is spawned now, including requests queued earlier. If
                // this request still waits for assets it is not in the queue yet, and spawns after
                // they arrive.
                ProcessPendingSpawns(true);
                return true;
            }
        }

        if (Entry->DataAssetLoadHandle && Entry->DataAssetLoadHandle->HasLoadCompleted())
        {
            ContinueWithLoadedDataAsset(SpawnHandleId);
        }
        else
        {
            // The load can outlive the subsystem, so the callback holds it weakly and carries the
            // id rather than a pointer to the entry.
            TWeakObjectPtr<URZ_CharacterSpawningSubsystem> WeakThis(this);
            TSharedPtr<FStreamableHandle> Handle = Manager->LoadPrimaryAsset(
                AssetId, TArray<FName>(), FStreamableDelegate::CreateLambda([WeakThis, SpawnHandleId] {
                    if (URZ_CharacterSpawningSubsystem* Self = WeakThis.Get()) Self->OnCharacterPrimaryDataAssetLoaded(SpawnHandleId);
                }));
            // The entry may not have moved: nothing was called back yet.
            Entry = FindPendingMutable(SpawnHandleId);
            // The entry keeps the handle so that the callback can check for completion and a
            // cancel or flush can reach the load.
            if (Entry) Entry->DataAssetLoadHandle = Handle;
            // Leaves before the same-frame processing below, as there is nothing to spawn until
            // the asset arrives. A null handle counts as a failed start.
            return Handle != nullptr;
        }
    }

    if (bSpawnSameFrame) ProcessPendingSpawns(true);
    return true;
}

void URZ_CharacterSpawningSubsystem::OnCharacterPrimaryDataAssetLoaded(int32 SpawnHandleId)
{
    const FPendingCharacterSpawnHandle* Entry = FindPending(SpawnHandleId);
    // FlushPendingSpawns also calls this directly, so the load may still be unfinished; the
    // request then simply goes on waiting.
    if (!Entry || !Entry->DataAssetLoadHandle || !Entry->DataAssetLoadHandle->HasLoadCompleted()) return;
    ContinueWithLoadedDataAsset(SpawnHandleId);
}

void URZ_CharacterSpawningSubsystem::ContinueWithLoadedDataAsset(int32 SpawnHandleId)
{
    FPendingCharacterSpawnHandle* Entry = FindPendingMutable(SpawnHandleId);
    if (!Entry) return;
    // The handle may have loaded several primary assets: the one of this tag is asked for by id.
    FPrimaryAssetId AssetId;
    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    UCharacterPrimaryDataAsset* DataAsset = nullptr;
    if (Manager && CharacterTagToAssetId(Entry->SpawnRequest.CharacterTag, AssetId))
    {
        DataAsset = Cast<UCharacterPrimaryDataAsset>(Manager->GetPrimaryAssetObject(AssetId));
    }
    // Null covers three cases: no asset manager, a tag that names no asset, and a loaded object of
    // another class. Each ends the request.
    if (!IsValid(DataAsset))
    {
        CancelCharacterSpawnRequest(SpawnHandleId);
        return;
    }
    Entry->CharacterDataAsset = DataAsset;
    LoadCharacterAssets(SpawnHandleId);
}

// Finds the class in one of three ways: already resolved, named by the data asset and resident, or
// named by it and still to be loaded. An unloaded class and two paths appended by the gatherer
// make three entries in AssetsToLoad.
void URZ_CharacterSpawningSubsystem::PrepareAssetsToLoad(FPendingCharacterSpawnHandle& Entry) const
{
    Entry.AssetsToLoad.Reset();
    const UCharacterPrimaryDataAsset* DataAsset = Entry.CharacterDataAsset.Get();
    // With nothing collected, LoadCharacterAssets finds both lists empty and cancels the request.
    if (!IsValid(DataAsset)) return;

    if (IsCharacterClass(Entry.ResolvedCharacterClass.Get()))
    {
        // Listing the class as loaded lets a request that needs nothing else pass the emptiness
        // check in LoadCharacterAssets.
        Entry.LoadedCharacterAssets.AddUnique(Entry.ResolvedCharacterClass.Get());
    }
    else if (UClass* Loaded = DataAsset->Character.Get(); IsCharacterClass(Loaded))
    {
        Entry.ResolvedCharacterClass = Loaded;
        Entry.LoadedCharacterAssets.AddUnique(Loaded);
    }
    else if (!DataAsset->Character.IsNull())
    {
        Entry.AssetsToLoad.Add(DataAsset->Character.ToSoftObjectPath());
    }

    const auto& Gatherer = CustomizationAssetGatherer();
    if (Entry.SpawnRequest.CharacterCustomization.IsSet() && Gatherer)
    {
        Gatherer(Entry.SpawnRequest.CharacterCustomization.GetValue(), Entry.AssetsToLoad);
    }
}

// Second stage. Splits the wanted assets into resident ones and ones to stream, then either goes
// straight on or waits for the streaming callback.
void URZ_CharacterSpawningSubsystem::LoadCharacterAssets(int32 SpawnHandleId)
{
    FPendingCharacterSpawnHandle* Entry = FindPendingMutable(SpawnHandleId);
    if (!Entry) return;
    PrepareAssetsToLoad(*Entry);

    // Kept apart from AssetsToLoad, whose full list is needed again when OnCharacterAssetsLoaded
    // rebuilds the loaded assets.
    TArray<FSoftObjectPath> ToLoad;
    for (const FSoftObjectPath& Path : Entry->AssetsToLoad)
    {
        if (UObject* Resident = Path.ResolveObject())
        {
            // Held in the entry, and so reported by AddReferencedObjects, a resident asset cannot
            // be garbage collected while the others stream in.
            Entry->LoadedCharacterAssets.AddUnique(Resident);
        }
        else
        {
            ToLoad.Add(Path);
        }
    }

    if (!ToLoad.IsEmpty())
    {
        UAssetManager* Manager = UAssetManager::GetIfInitialized();
        TWeakObjectPtr<URZ_CharacterSpawningSubsystem> WeakThis(this);
        TSharedPtr<FStreamableHandle> Handle =
            Manager ? Manager->GetStreamableManager().RequestAsyncLoad(std::move(ToLoad), FStreamableDelegate::CreateLambda([WeakThis, SpawnHandleId] {
                if (URZ_CharacterSpawningSubsystem* Self = WeakThis.Get()) Self->OnCharacterAssetsLoaded(SpawnHandleId);
            }))
                    : nullptr;
        // Reached without an asset manager or when the streaming request was not accepted.
        if (!Handle)
        {
            CancelCharacterSpawnRequest(SpawnHandleId);
            return;
        }
        Entry = FindPendingMutable(SpawnHandleId);
        if (Entry) Entry->AssetsLoadHandle = Handle;
        return;
    }

    if (!Entry->LoadedCharacterAssets.IsEmpty())
    {
        OnCharacterAssetsLoaded(SpawnHandleId);
    }
    else
    {
        // Nothing loaded and nothing to load means there is not even a class to spawn.
        CancelCharacterSpawnRequest(SpawnHandleId);
    }
}

// Last loading stage, reached from the streaming callback, directly from LoadCharacterAssets, and
// from a flush.
void URZ_CharacterSpawningSubsystem::OnCharacterAssetsLoaded(int32 SpawnHandleId)
{
    FPendingCharacterSpawnHandle* Entry = FindPendingMutable(SpawnHandleId);
    if (!Entry) return;

    if (!Entry->AssetsToLoad.IsEmpty())
    {
        // Rebuilt from the full path list. A path that still does not resolve is left out without
        // ending the request, and a class resolved earlier is kept by ResolvedCharacterClass.
        Entry->LoadedCharacterAssets.Reset();
        for (const FSoftObjectPath& Path : Entry->AssetsToLoad)
        {
            if (UObject* Loaded = Path.ResolveObject()) Entry->LoadedCharacterAssets.Add(Loaded);
        }
    }
    else if (Entry->LoadedCharacterAssets.IsEmpty())
    {
        CancelCharacterSpawnRequest(SpawnHandleId);
        return;
    }

    if (!IsCharacterClass(Entry->ResolvedCharacterClass.Get()) && IsValid(Entry->CharacterDataAsset.Get()))
    {
        // A class that had to be streamed is resolved now. If it is missing or no character, the
        // id is queued all the same and SpawnCharacter reports the failure.
        UClass* Loaded = Entry->CharacterDataAsset->Character.Get();
        if (IsCharacterClass(Loaded)) Entry->ResolvedCharacterClass = Loaded;
    }
    EnqueueSpawn(SpawnHandleId);
}

// Index must be valid. Removes from both arrays together, and hands over ownership so that the
// entry outlives callbacks which add or cancel requests.
TSharedPtr<FPendingCharacterSpawnHandle> URZ_CharacterSpawningSubsystem::TakePending(int32 Index)
{
    TSharedPtr<FPendingCharacterSpawnHandle> Entry = std::move(PendingSpawnHandles[Index]);
    PendingSpawnHandles.RemoveAt(Index);
    PendingIds.RemoveAt(Index);
    return Entry;
}

void URZ_CharacterSpawningSubsystem::EnqueueSpawn(int32 SpawnHandleId)
{
    // A flush can finish the assets of a request that is already queued, so duplicates are refused
    // here.
    SpawnQueue.AddUnique(SpawnHandleId);
}

// False when the id is not pending: already spawned, already cancelled, or invalid.
bool URZ_CharacterSpawningSubsystem::CancelCharacterSpawnRequest(int32 SpawnHandleId)
{
    const int32 Index = FindPendingIndex(SpawnHandleId);
    if (Index == INDEX_NONE) return false;

    // Taken out before the callback below, so that a listener cancelling the same id again gets
    // false instead of a second failure event.
    const TSharedPtr<FPendingCharacterSpawnHandle> Entry = TakePending(Index);
    SpawnQueue.Remove(SpawnHandleId);
    if (Entry->DataAssetLoadHandle) Entry->DataAssetLoadHandle->CancelHandle();
    if (Entry->AssetsLoadHandle) Entry->AssetsLoadHandle->CancelHandle();
    Entry->SpawnRequest.OnSpawnFailed.ExecuteIfBound(SpawnHandleId);
    return true;
}

bool URZ_CharacterSpawningSubsystem_CancelCharacterSpawnRequest(int32 SpawnHandleId, const UObject* WorldContextObject)
{
    URZ_CharacterSpawningSubsystem* Subsystem = URZ_CharacterSpawningSubsystem::Get(WorldContextObject);
    return Subsystem && Subsystem->CancelCharacterSpawnRequest(SpawnHandleId);
}

void URZ_CharacterSpawningSubsystem::FlushCharacterSpawning(const UObject* WorldContextObject)
{
    if (URZ_CharacterSpawningSubsystem* Subsystem = Get(WorldContextObject)) Subsystem->FlushPendingSpawns();
}

// Completes the outstanding loads of the pending requests on the spot and then spawns the whole
// queue.
void URZ_CharacterSpawningSubsystem::FlushPendingSpawns()
{
    // A copy, since requests can end during the loop and shift PendingIds. Ids that have ended
    // meanwhile are skipped by the lookups.
    const TArray<int32> Ids = PendingIds;

    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    for (const int32 Id : Ids)
    {
        const FPendingCharacterSpawnHandle* Entry = FindPending(Id);
        if (!Entry) continue;
        // The data asset: waiting raises the load's completion, which continues the request.
        if (TSharedPtr<FStreamableHandle> DataLoad = Entry->DataAssetLoadHandle; DataLoad && DataLoad->IsLoadingInProgress())
        {
            // Zero means no time limit. The local handle keeps the load alive even if its callback
            // ends the request and destroys the entry.
            DataLoad->WaitUntilComplete(0.0f, true);
        }
        Entry = FindPending(Id);
        if (!Entry) continue;
        if (!IsValid(Entry->CharacterDataAsset.Get()))
        {
            // Covers a completed load whose callback has not continued the request; the method
            // itself returns if the load is unfinished.
            OnCharacterPrimaryDataAssetLoaded(Id);
            Entry = FindPending(Id);
            if (!Entry) continue;
        }
        // With a data asset and nothing to stream, the request was queued by LoadCharacterAssets.
        if (Entry->AssetsToLoad.IsEmpty()) continue;

        // The assets, now: the asynchronous request is no longer needed.
        TSharedPtr<FStreamableHandle> AssetsLoad = Entry->AssetsLoadHandle;
        // Copied so that the loop does not depend on the entry surviving the loads.
        const TArray<FSoftObjectPath> Paths = Entry->AssetsToLoad;
        if (AssetsLoad) AssetsLoad->CancelHandle();
        for (const FSoftObjectPath& Path : Paths)
        {
            if (!Path.ResolveObject() && Manager) Manager->GetStreamableManager().LoadSynchronous(Path);
        }
        OnCharacterAssetsLoaded(Id);
    }
    // Loads here finish synchronously, so there is no asynchronous loading left to flush.
    ProcessPendingSpawns(true);
}

// Spawns in queue order, at least one request per call. With a budget of 0.005 s and spawns of
// 0.003 s each, the second still starts at 0.003 and the third waits for the next call.
void URZ_CharacterSpawningSubsystem::ProcessPendingSpawns(bool bForce)
{
    if (SpawnQueue.IsEmpty()) return;
    const double Start = Now();
    do
    {
        const int32 Id = SpawnQueue[0];
        // Removed before spawning, because a callback can request a same-frame spawn and run this
        // method again from inside.
        SpawnQueue.RemoveAt(0);
        const int32 Index = FindPendingIndex(Id);
        if (Index == INDEX_NONE) continue;
        const TSharedPtr<FPendingCharacterSpawnHandle> Entry = TakePending(Index);
        if (!SpawnCharacter(*Entry)) Entry->SpawnRequest.OnSpawnFailed.ExecuteIfBound(Id);
    } while (!SpawnQueue.IsEmpty() && (bForce || Now() - Start < SpawnBudgetSeconds));
}

void URZ_CharacterSpawningSubsystem::Deinitialize()
{
    // The condition is tested afresh each time, since a failure callback may add another request
    // while this loop runs.
    while (!PendingSpawnHandles.IsEmpty())
    {
        CancelCharacterSpawnRequest(PendingIds[0]);
    }
    SpawnQueue.Reset();
    Super::Deinitialize();
}

void URZ_CharacterSpawningSubsystem::Tick(float DeltaTime)
{
    ProcessPendingSpawns(false);
}

// Works out the transform, spawns deferred, lets the requester validate, finishes the spawn and
// notifies. False makes ProcessPendingSpawns raise OnSpawnFailed.
bool URZ_CharacterSpawningSubsystem::SpawnCharacter(const FPendingCharacterSpawnHandle& Entry)
{
    UCharacterPrimaryDataAsset* DataAsset = Entry.CharacterDataAsset.Get();
    UClass* Class = Entry.ResolvedCharacterClass.Get();
    if (!IsValid(DataAsset) || !IsCharacterClass(Class)) return false;

    const FCharacterSpawnRequest& Request = Entry.SpawnRequest;
    const FCharacterSpawnTarget& Target = Request.CharacterSpawnTarget;
    const AActor* TargetActor = Target.TargetActor.Get();
    const USceneComponent* TargetComponent = Target.TargetComponent.Get();
    // The target may have gone while assets were loading. That fails the spawn; there is no
    // fallback to TargetLocation.
    if (Target.TargetType == ECharacterSpawnTargetType::Actor && !IsValid(TargetActor)) return false;
    if (Target.TargetType == ECharacterSpawnTargetType::Component && !IsValid(TargetComponent)) return false;

    FVector Location = Target.TargetLocation;
    FRotator Rotation = FRotator::ZeroRotator;
    switch (Target.TargetType)
    {
    case ECharacterSpawnTargetType::Actor:
    {
        const USceneComponent* Root = TargetActor->GetRootComponent();
        // An actor without a root component has no position, so the world origin and a zero
        // rotation are used.
        Location = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
        if (Request.UseRotationForSpawning && Root) Rotation = Root->GetComponentRotation();
        break;
    }
    case ECharacterSpawnTargetType::Component:
        Location = TargetComponent->GetComponentLocation();
        if (Request.UseRotationForSpawning) Rotation = TargetComponent->GetComponentRotation();
        break;
    case ECharacterSpawnTargetType::Location:
        if (Request.UseRotationForSpawning) Rotation = Target.TargetRotation;
        break;
    }

    const ACharacter* DefaultCharacter = Class->GetDefaultObject<ACharacter>();
    const FSpawnCapsule Capsule(DefaultCharacter);
    // Targets are taken as floor points, so the centre is raised by half the capsule: a target at
    // Z 100 with a half height of 88 spawns at Z 188.
    FTransform SpawnTransform(Rotation.Quaternion(), Location + FVector(0.0, 0.0, Capsule.ScaledHalfHeight()), FVector::OneVector);

    if (const USmartObjectComponent* SmartObject = Request.PreferredSpawnSmartObject.Get())
    {
        if (TOptional<FTransform> Slot = FindFreeSmartObjectSlotTransform(SmartObject, DefaultCharacter); Slot.IsSet())
        {
            // A free slot replaces the whole transform, rotation included, even without
            // UseRotationForSpawning. If no slot is free the target's transform stays.
            SpawnTransform = Slot.GetValue();
        }
    }

    UWorld* World = GetWorld();
    if (!World) return false;
    const USceneComponent* DefaultRoot = DefaultCharacter ? DefaultCharacter->GetRootComponent() : nullptr;
    // The transform has a scale of one up to here, so the result is the default root's own scale.
    if (DefaultRoot) SpawnTransform.SetScale3D(SpawnTransform.GetScale3D() * DefaultRoot->GetRelativeScale3D());

    // Deferred, so that the data asset is set and the validation has run before FinishSpawning.
    // AlwaysSpawn means an occupied spot does not stop the spawn.
    ACharacter* Character = World->SpawnActorDeferred<ACharacter>(Class, SpawnTransform, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Character) return false;

    // A character base without a data asset of its own takes the one it was spawned from, so that
    // it carries its character tag.
    if (ARZ_CharacterBase* CharacterBase = Cast<ARZ_CharacterBase>(Character); CharacterBase && !CharacterBase->CharacterDataAsset)
    {
        CharacterBase->CharacterDataAsset = DataAsset;
    }

    if (Request.ValidateSpawnedCharacter.IsBound() && !Request.ValidateSpawnedCharacter.Execute(Character))
    {
        Character->Destroy();
        return false;
    }
    // With DeferredSpawning the character is handed out unfinished, and its receiver has to call
    // FinishSpawning.
    if (!Request.DeferredSpawning) Character->FinishSpawning(SpawnTransform);

    const FGameplayTag CharacterTag = DataAsset->CharacterTag;
    const int32 Id = Entry.HandleId.Id;
    Request.OnSpawned.ExecuteIfBound(CharacterTag, Character, Id);
    // OnSpawned may have destroyed the character. The broadcast is then left out, but the request
    // still counts as spawned.
    if (IsValid(Character) && !Character->IsActorBeingDestroyed())
    {
        OnCharacterSpawnedNative.Broadcast(CharacterTag, Character, Id);
    }
    return true;
}

// Tries the slot entrances in order and returns the first where the character's capsule meets
// nothing that blocks it. Empty when there is no usable smart object, capsule or free entrance.
TOptional<FTransform> URZ_CharacterSpawningSubsystem::FindFreeSmartObjectSlotTransform(const USmartObjectComponent* SmartObject,
                                                                                       const ACharacter* CharacterDefaultObject) const
{
    const UWorld* World = GetWorld();
    if (!IsValid(SmartObject) || !World || SmartObject->GetWorld() != World || !IsValid(SmartObject->GetDefinition())) return {};
    const FSpawnCapsule Capsule(CharacterDefaultObject);
    if (!Capsule.Capsule) return {};

    const float HalfHeight = Capsule.ScaledHalfHeight();
    const FCollisionShape Shape = FCollisionShape::MakeCapsule(Capsule.ScaledRadius(), HalfHeight);
    // Channel and responses come from the class's own capsule, so the test blocks on what would
    // block that character.
    const ECollisionChannel Channel = Capsule.Capsule->GetCollisionObjectType();
    const FCollisionResponseParams Responses(Capsule.Capsule->GetCollisionResponseToChannels());
    const FCollisionQueryParams Params(FName(TEXT("CharacterSpawnPlacement")), false);

    for (const FTransform& Entrance : SmartObject->GetSlotEntranceTransforms())
    {
        // The capsule's bottom sits 1.9 above the entrance: at Z 0 with a half height of 88 the
        // centre is at 89.9.
        const FVector Raised = Entrance.GetLocation() + FVector(0.0, 0.0, HalfHeight + 1.9);
        if (!World->OverlapBlockingTestByChannel(Raised, Entrance.GetRotation(), Channel, Shape, Params, Responses))
        {
            return FTransform(Entrance.GetRotation(), Raised, FVector::OneVector);
        }
    }
    return {};
}

// The entries are native objects behind shared pointers, which the garbage collector does not look
// into, so the objects they hold are reported here while the request is pending.
void URZ_CharacterSpawningSubsystem::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    URZ_CharacterSpawningSubsystem* This = static_cast<URZ_CharacterSpawningSubsystem*>(InThis);
    for (const TSharedPtr<FPendingCharacterSpawnHandle>& Pending : This->PendingSpawnHandles)
    {
        FPendingCharacterSpawnHandle& Entry = *Pending;
        Collector.AddReferencedObjects(Entry.LoadedCharacterAssets, This);
        Collector.AddReferencedObject(Entry.CharacterDataAsset, This);
        Collector.AddReferencedObject(Entry.ResolvedCharacterClass, This);
        if (Entry.SpawnRequest.ExplicitCharacter.IsSet()) Collector.AddReferencedObject(Entry.SpawnRequest.ExplicitCharacter->CharacterData, This);
    }
    Super::AddReferencedObjects(InThis, Collector);
}
