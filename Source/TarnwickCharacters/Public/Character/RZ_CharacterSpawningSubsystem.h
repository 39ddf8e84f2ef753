#pragma once

#include "Character/RZ_CharacterSpawningTypes.h"
#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/Function.h"

class ACharacter;
class USmartObjectComponent;
struct FRZ_CharacterCustomizationDescriptor;

// Creates every character of a world. A request names a character (by tag or class and data asset),
// a place and a look; it gets a handle at once. The data asset, the character class and the look's
// assets are loaded asynchronously, then the request waits in a queue that each tick serves, first
// in first out, for at most SpawnBudgetSeconds (always at least one spawn). The character stands at
// the target lifted by its capsule's half height, or at the first free entrance of a preferred smart
// object. Every request ends with exactly one of its OnSpawned or OnSpawnFailed callbacks.
class URZ_CharacterSpawningSubsystem : public UTickableWorldSubsystem
{
    DECLARE_CLASS(URZ_CharacterSpawningSubsystem, UTickableWorldSubsystem)

public:
    // The time a tick may spend spawning.
    static constexpr double SpawnBudgetSeconds = 0.002;

    URZ_CharacterSpawningSubsystem();

    static URZ_CharacterSpawningSubsystem* Get(const UObject* WorldContextObject);

    FRZ_CharacterSpawnHandle RequestCharacterSpawn(const FCharacterSpawnRequest& InSpawnRequest);
    // The invalid handle when the context's world has no spawning subsystem.
    static FRZ_CharacterSpawnHandle RequestCharacterSpawn(const FCharacterSpawnRequest& InSpawnRequest, const UObject* WorldContextObject);
    // The script form: a bound SpawnCallback becomes the request's OnSpawned, an unbound one clears it.
    static FRZ_CharacterSpawnHandle K2_RequestCharacterSpawn(const FK2_OnCharacterSpawnedSignature& SpawnCallback, const FCharacterSpawnRequest& InSpawnRequest,
                                                             const UObject* WorldContextObject);

    // False for -1 or an id that is not pending; otherwise stops its loads, drops it and calls its
    // OnSpawnFailed.
    bool CancelCharacterSpawnRequest(int32 SpawnHandleId);

    // Loads and spawns everything pending now, without the budget.
    static void FlushCharacterSpawning(const UObject* WorldContextObject);
    void FlushPendingSpawns();

    // Completion of the asynchronous loads; -1 or an id no longer pending is ignored.
    void OnCharacterPrimaryDataAssetLoaded(int32 SpawnHandleId);
    void OnCharacterAssetsLoaded(int32 SpawnHandleId);

    // The first entrance of the smart object where the character's capsule overlaps nothing blocking,
    // as a transform at which to spawn it; unset when there is none.
    TOptional<FTransform> FindFreeSmartObjectSlotTransform(const USmartObjectComponent* SmartObject, const ACharacter* CharacterDefaultObject) const;

    // Serves the queue: everything when bForce, otherwise until the budget is used (at least one).
    void ProcessPendingSpawns(bool bForce);

    // Requests still pending when the world goes away fail (their OnSpawnFailed is called).
    void Deinitialize() override;
    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override { return TStatId(TEXT("UCharacterSpawningSubsystem")); }

    // The clock the budget is measured with, in seconds (the high-resolution clock unless replaced).
    void SetClock(TFunction<double()> InClock);

    // Adds the soft paths a look needs before it can be applied (the customization subsystem binds
    // this; unbound, a look adds no assets).
    static TFunction<void(const FRZ_CharacterCustomizationDescriptor&, TArray<FSoftObjectPath>&)>& CustomizationAssetGatherer();

    int32 GetNumPending() const { return PendingSpawnHandles.Num(); }
    int32 GetNumQueued() const { return SpawnQueue.Num(); }
    bool IsPending(int32 SpawnHandleId) const { return FindPendingIndex(SpawnHandleId) != INDEX_NONE; }
    const FPendingCharacterSpawnHandle* FindPending(int32 SpawnHandleId) const;

    // Raised after every successful spawn whose character was not destroyed by its OnSpawned callback.
    FOnCharacterSpawnedNative OnCharacterSpawnedNative;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
    int32 FindPendingIndex(int32 SpawnHandleId) const;
    FPendingCharacterSpawnHandle* FindPendingMutable(int32 SpawnHandleId);
    bool LoadCharacterPrimaryDataAsset(int32 SpawnHandleId);
    void ContinueWithLoadedDataAsset(int32 SpawnHandleId);
    void LoadCharacterAssets(int32 SpawnHandleId);
    void PrepareAssetsToLoad(FPendingCharacterSpawnHandle& Entry) const;
    void EnqueueSpawn(int32 SpawnHandleId);
    TSharedPtr<FPendingCharacterSpawnHandle> TakePending(int32 Index);
    bool SpawnCharacter(const FPendingCharacterSpawnHandle& Entry);
    double Now() const;

    // Request order; the ids stand beside the entries so the search reads one plain array.
    TArray<TSharedPtr<FPendingCharacterSpawnHandle>> PendingSpawnHandles;
    TArray<int32> PendingIds;
    TArray<int32> SpawnQueue;
    int32 HandleCounter = 0;
    TFunction<double()> Clock;
};

// The script form of the cancel: false when the context's world has no spawning subsystem.
bool URZ_CharacterSpawningSubsystem_CancelCharacterSpawnRequest(int32 SpawnHandleId, const UObject* WorldContextObject);
