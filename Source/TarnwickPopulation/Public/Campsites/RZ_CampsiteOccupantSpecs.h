#pragma once

#include "CoreMinimal.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityTypes.h"
#include "Delegates/DelegateCombinations.h"
#include "GameplayTagContainer.h"
#include "Math/Transform.h"
#include "RZ_CampsiteOccupantSpec.h"
#include "RZ_CampsiteSubsystem.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class URZ_IdentitySpawnOffer;
class URZ_TaggedSceneComponent;
class URZ_TovelkAvatarRepresentation;
class URZ_TovelkIdentityRuntimeData;

// Spawns ActorClass at the anchor's sockets tagged SocketTag (or below it), at most MaxCount of them
// (no limit when negative), each socket used with PerSocketChance.
class URZ_CampsiteOccupantSpec_ActorPerSocket : public URZ_CampsiteOccupantSpec
{
    DECLARE_CLASS(URZ_CampsiteOccupantSpec_ActorPerSocket, URZ_CampsiteOccupantSpec)

public:
    URZ_CampsiteOccupantSpec_ActorPerSocket() = default;

    void Populate(ARZ_CampsiteAnchorActor* Anchor) override;
    void GatherAssetsToLoad(TArray<FSoftObjectPath>& OutAssets) const override;
    // Runs for every visited socket, with the spawned actor or null when the spawn failed.
    virtual void OnActorSpawned(ARZ_CampsiteAnchorActor* Campsite, AActor* SpawnedActor, URZ_TaggedSceneComponent* Socket) {}
    // Script event, after OnActorSpawned.
    void K2_OnActorSpawned(ARZ_CampsiteAnchorActor* Campsite, AActor* SpawnedActor, URZ_TaggedSceneComponent* Socket);
    void K2_OnActorSpawned_Implementation(ARZ_CampsiteAnchorActor* Campsite, AActor* SpawnedActor, URZ_TaggedSceneComponent* Socket) {}

    TSoftClassPtr<AActor> ActorClass;
    FGameplayTag SocketTag;
    int32 MaxCount = -1;
    float PerSocketChance = 1.0f;
    bool ShuffleSockets = true;
    FTransform RelativeTransform = FTransform::Identity;
    bool AttackToSocket = true;
};

// Offers one identity a spawn point at one of the anchor's sockets; the identity subsystem places the
// identity's avatar there when it picks the offer. Waits for the identity library when it is not
// ready yet. One object serves many anchors, so its state is kept per anchor.
class URZ_CampsiteOccupantSpec_SpawnIdentity : public URZ_CampsiteOccupantSpec
{
    DECLARE_CLASS(URZ_CampsiteOccupantSpec_SpawnIdentity, URZ_CampsiteOccupantSpec)

public:
    // Another offer of the same identity takes over only when nearer by more than this.
    static constexpr float OfferSwitchingBuffer = 5000.0f;

    URZ_CampsiteOccupantSpec_SpawnIdentity() = default;

    void Populate(ARZ_CampsiteAnchorActor* Anchor) override;
    void Depopulate(ARZ_CampsiteAnchorActor* Anchor) override;
    // Runs when the identity's avatar arrived at the anchor.
    virtual void OnActorSpawned(ARZ_CampsiteAnchorActor* Campsite, AActor* SpawnedActor, URZ_TaggedSceneComponent* Socket) {}
    void K2_OnActorSpawned(ARZ_CampsiteAnchorActor* Campsite, AActor* SpawnedActor, URZ_TaggedSceneComponent* Socket);
    void K2_OnActorSpawned_Implementation(ARZ_CampsiteAnchorActor* Campsite, AActor* SpawnedActor, URZ_TaggedSceneComponent* Socket) {}

    void WaitForIdentityLibrary(ARZ_CampsiteAnchorActor* Anchor);
    void StopWaitingForIdentityLibrary(ARZ_CampsiteAnchorActor* Anchor);
    bool IsWaitingForIdentityLibrary(const ARZ_CampsiteAnchorActor* Anchor) const;
    URZ_IdentitySpawnOffer* GetSpawnOffer(const ARZ_CampsiteAnchorActor* Anchor) const;

    FRZ_TovelkIdentityDescription Identity;
    FGameplayTag SocketTag;
    // 0 disables the occupant; any other value offers the one identity.
    int32 MaxCount = 1;
    float PerSocketChance = 1.0f;
    bool ShuffleSockets = true;
    FTransform RelativeTransform = FTransform::Identity;
    bool AttackToSocket = true;

private:
    void OnIdentityLibraryReady(TWeakObjectPtr<ARZ_CampsiteAnchorActor> Anchor);
    void OnOfferedAvatarSpawned(URZ_TovelkAvatarRepresentation* Representation, AActor* Avatar, TWeakObjectPtr<ARZ_CampsiteAnchorActor> Anchor,
                                TWeakObjectPtr<URZ_TaggedSceneComponent> Socket);

    TMap<TWeakObjectPtr<ARZ_CampsiteAnchorActor>, FDelegateHandle> PendingLibraryWaits;
    TMap<TWeakObjectPtr<ARZ_CampsiteAnchorActor>, TWeakObjectPtr<URZ_IdentitySpawnOffer>> SpawnOffersByCampsite;
};

class URZ_CampsiteOccupantSpec_SpawnGnome : public URZ_CampsiteOccupantSpec_SpawnIdentity
{
    DECLARE_CLASS(URZ_CampsiteOccupantSpec_SpawnGnome, URZ_CampsiteOccupantSpec_SpawnIdentity)

public:
    URZ_CampsiteOccupantSpec_SpawnGnome() = default;
};

// The Diraz's occupant: when its avatar arrives at a Diraz campsite, the campsite restores its
// campfire state for that identity.
class URZ_CampsiteOccupantSpec_SpawnDiraz : public URZ_CampsiteOccupantSpec_SpawnIdentity
{
    DECLARE_CLASS(URZ_CampsiteOccupantSpec_SpawnDiraz, URZ_CampsiteOccupantSpec_SpawnIdentity)

public:
    URZ_CampsiteOccupantSpec_SpawnDiraz() = default;

    void OnActorSpawned(ARZ_CampsiteAnchorActor* Campsite, AActor* SpawnedActor, URZ_TaggedSceneComponent* Socket) override;
};

// The Diraz's campsite anchor.
class ARZ_CampsiteAnchorActor_Diraz : public ARZ_CampsiteAnchorActor
{
    DECLARE_CLASS(ARZ_CampsiteAnchorActor_Diraz, ARZ_CampsiteAnchorActor)

public:
    ARZ_CampsiteAnchorActor_Diraz() = default;

    // Script event: the campfire as it was for Identity (null when the avatar carries none).
    void RestoreCampfireState(URZ_TovelkIdentityRuntimeData* Identity);
    virtual void RestoreCampfireState_Implementation(URZ_TovelkIdentityRuntimeData* Identity) {}
};
