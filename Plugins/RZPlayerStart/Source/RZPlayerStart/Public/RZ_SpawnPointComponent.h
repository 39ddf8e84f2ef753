#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "GameplayTagContainer.h"
#include "RZ_PersistentReferenceTypes.h"
#include "RZ_SaveLoadHandler.h"
#include "RZ_SpawnPointTypes.h"
#include "Templates/SubclassOf.h"
#include "UObject/DynamicDelegates.h"

class ULevel;
class USceneComponent;
class URZ_SpawnPointComponent;
class URZ_SpawnPointRegistryComponent;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FRZ_OnSpawnPointStateChanged);

// Decides which actor stands for a spawn point. The base answers the spawn point's own actor, or
// what a script subclass's K2_OnGetSpawnPoint returns.
class URZ_SpawnPointProvider : public UObject
{
    DECLARE_CLASS(URZ_SpawnPointProvider, UObject)

public:
    URZ_SpawnPointProvider();

    virtual AActor* GetSpawnPoint() const;
    // Script event; the native body is never run (the provider only calls it when a script
    // implements it).
    AActor* K2_OnGetSpawnPoint() const { return nullptr; }

    TWeakObjectPtr<URZ_SpawnPointComponent> SpawnPointComponent;

protected:
    bool bImplementsOnGetSpawnPoint = false;
};

// A place where a character can appear or reappear, with charges, a name, an owner identity and a
// persistent reference. The server registers it in the game state's spawn-point registry once its
// level's saved state is restored; clients bind the replicated identity locally so their lookups
// resolve it. Game thread only.
class URZ_SpawnPointComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_SpawnPointComponent, UActorComponent)

public:
    URZ_SpawnPointComponent();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // Server side; each does nothing (or answers false) on clients.
    void AddSpawnPoint();
    void RemoveSpawnPoint();
    void ConsumeSpawnPointCharge();
    void SetSpawnPointName(const FText& NewName);
    bool SetSpawnPointOwner(URZ_SpawnPointOwner* NewOwner);
    bool PublishPersistentReference(const FGuid& Reference, FName Map);
    // After the save handler applied the saved state.
    void ReregisterSpawnPoint();

    bool IsAvailableForIdentity(URZ_SpawnPointOwner* Identity) const;
    bool IsRegisteredSpawnPoint() const { return bIsRegisteredSpawnPoint; }
    URZ_SpawnPointOwner* GetSpawnPointOwner() const { return SpawnPointState.Owner; }
    FGameplayTag GetSpawnPointTag() const { return DefaultSpawnPointTag; }
    FGuid GetReferenceIdentity() const { return PersistentReference.Id; }
    AActor* GetSpawnPoint() const;
    // Whether this component's own binding is the one its identity resolves to.
    bool IsReferenceCurrent() const;
    URZ_SpawnPointRegistryComponent* GetSpawnPointRegistry() const;
    const FRZ_ReferenceBinding& GetBinding() const { return Binding; }

    FRZ_OnSpawnPointStateChanged OnStateChanged;
    FGameplayTag DefaultSpawnPointTag;
    TSubclassOf<URZ_SpawnPointProvider> SpawnPointProviderClass;
    TObjectPtr<URZ_SpawnPointProvider> SpawnPointProviderInstance;
    FRZ_SpawnPointState SpawnPointState;
    FRZ_PersistentReference PersistentReference;

private:
    void OnRep_SpawnPointState();
    void OnRep_PersistentReference();
    void InitializeSpawnPointProvider();
    void InitializeState();
    void HandleLevelRestored(ULevel* Level);
    void RefreshClientBinding();
    bool HasAuthority() const;
    // Takes back a registration whose publication was refused.
    void RollBackRegistration();
    // Runs Edit on the registry entry of this spawn point (when listed), marks it changed and
    // tells the registry's listeners.
    template <typename FEdit>
    void UpdateRegistryEntry(FEdit&& Edit);

    FRZ_ReferenceBinding Binding;
    bool bIsRegisteredSpawnPoint = false;
};

// A ready-made actor that carries a spawn point.
class ARZ_SpawnPointProviderActor : public AActor
{
    DECLARE_CLASS(ARZ_SpawnPointProviderActor, AActor)

public:
    ARZ_SpawnPointProviderActor();

    TObjectPtr<USceneComponent> Root;
    TObjectPtr<URZ_SpawnPointComponent> SpawnPointComponent;
};

struct FRZ_SpawnPointEntry;

class URZ_SpawnPointBlueprintFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_SpawnPointBlueprintFunctionLibrary, UObject)

public:
    // The first loaded spawn-point data asset, in the asset manager's order, with exactly this tag.
    static URZ_SpawnPointPrimaryDataAsset* GetSpawnPointDataAsset(FGameplayTag SpawnPointTag);
    // The live spawn point of a registry entry; none when its level is not loaded here.
    static URZ_SpawnPointComponent* ResolveEntry(UObject* WorldContextObject, const FRZ_SpawnPointEntry& Entry);
    static FGuid GetEntryReferenceIdentity(const FRZ_SpawnPointEntry& Entry);
};

// Registers a loaded spawn point again under its restored save GUID.
class URZ_SpawnPointComponent_SaveLoadHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(URZ_SpawnPointComponent_SaveLoadHandler, URZ_SaveLoadHandler)

public:
    URZ_SpawnPointComponent_SaveLoadHandler() = default;

    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override;
};
