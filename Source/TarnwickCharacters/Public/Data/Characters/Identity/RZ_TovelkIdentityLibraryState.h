#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"

class URZ_ObjectReplicationManager;
class URZ_TovelkIdentityRuntimeData;

struct FRZ_IdentityLibraryReadiness
{
    DECLARE_STRUCT(FRZ_IdentityLibraryReadiness)

    int32 ExpectedIdentityCount = 0;
    bool bReady = false;
};

DECLARE_MULTICAST_DELEGATE(FRZ_OnIdentityLibraryRestoredFromSave);

// The world's runtime identities: owned here on the server, saved with the world, and replicated to
// every client as sub-objects of the replication manager, except the identities of players who
// are not here: those stay saved on the server only, so the host's replication does not grow with
// every player that ever joined.
class ARZ_TovelkIdentityLibraryState : public AActor
{
    DECLARE_CLASS(ARZ_TovelkIdentityLibraryState, AActor)

public:
    ARZ_TovelkIdentityLibraryState();

    // The valid entries of RuntimeIdentities.
    void GetAllRuntimeIdentities(TArray<URZ_TovelkIdentityRuntimeData*>& OutRuntimeIdentities) const;
    // Authority only: a new identity of Class (a runtime data class), registered for replication.
    URZ_TovelkIdentityRuntimeData* CreateRuntimeIdentity(UClass* Class);
    // Authority only: removes and destroys the identity; false when it was not here.
    bool RemoveRuntimeIdentity(URZ_TovelkIdentityRuntimeData* RuntimeIdentity);
    // After the actor was restored from a save: registers the restored identities for replication.
    void OnLoadedFromSave();
    // A freshly spawned state without identities counts as loaded (the identity subsystem).
    void MarkLoaded() { bLibraryLoaded = true; }
    // Marks the library ready with its current count (used by the identity subsystem).
    void SetReady();
    // Authority only: a player identity of this library goes to the clients again (its player is
    // here) or stays on the server only (its player left); false when it is not here.
    bool ReplicatePlayerIdentity(URZ_TovelkIdentityRuntimeData* RuntimeIdentity);
    bool SetPlayerIdentityAside(URZ_TovelkIdentityRuntimeData* RuntimeIdentity);
    // The identities clients get (on a client: the ones that came).
    const TArray<TObjectPtr<URZ_TovelkIdentityRuntimeData>>& GetReplicatedIdentities() const { return ReplicatedIdentities; }

    void BeginPlay() override;
    // Both register the state again with the identity subsystem, which re-checks client readiness.
    void OnRep_RuntimeIdentities();
    void OnRep_IdentityLibraryReady();

    bool AreRuntimesAdopted() const { return bRuntimesAdopted; }
    bool IsLibraryLoaded() const { return bLibraryLoaded; }
    const FRZ_IdentityLibraryReadiness& GetReadiness() const { return ReplicatedReadiness; }

    TObjectPtr<URZ_ObjectReplicationManager> ObjectReplicationManager;
    // Every identity, saved (on a client: the replicated ones).
    TArray<TObjectPtr<URZ_TovelkIdentityRuntimeData>> RuntimeIdentities;
    FRZ_IdentityLibraryReadiness ReplicatedReadiness;
    FRZ_OnIdentityLibraryRestoredFromSave OnIdentityLibraryRestoredFromSave;

private:
    void UpdateExpectedCount();

    // The identities clients get: RuntimeIdentities without the players who are not here.
    TArray<TObjectPtr<URZ_TovelkIdentityRuntimeData>> ReplicatedIdentities;
    bool bRuntimesAdopted = true;
    bool bLibraryLoaded = false;
};
