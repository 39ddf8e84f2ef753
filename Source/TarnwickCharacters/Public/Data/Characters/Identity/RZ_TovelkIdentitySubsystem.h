#pragma once

#include "CoreMinimal.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityTypes.h"
#include "Engine/TimerHandle.h"
#include "Math/Transform.h"
#include "Misc/Optional.h"
#include "RZ_PersistentReferenceTypes.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"

#include <memory>

class AActor;
class APlayerState;
class ARZ_TovelkIdentityLibraryState;
class IRZ_IdentityAvatarSpawner;
class IRZ_IdentityBed;
class UActorComponent;
class URZ_BaseTovelkIdentityData;
class URZ_TovelkAvatarRepresentation;
class URZ_TovelkIdentityCollection;
class URZ_TovelkIdentityRuntimeData;

enum class ERZ_TovelkIdentityLibraryPhase : uint8
{
    Uninitialized = 0,
    Loading = 1,
    Ready = 2,
};
DECLARE_ENUM(ERZ_TovelkIdentityLibraryPhase)

// Where one player stands (real or simulated).
struct FRZ_IdentityPlayerPresence
{
    DECLARE_STRUCT(FRZ_IdentityPlayerPresence)

    TObjectPtr<URZ_TovelkIdentityRuntimeData> Identity;
    FVector Location = FVector::ZeroVector;
    // The level's name.
    FName Map;
    bool bActive = true;
};

// Where and when an identity's avatar may appear.
struct FRZ_IdentitySpawnOfferDescription
{
    DECLARE_STRUCT(FRZ_IdentitySpawnOfferDescription)

    FName SlotName;
    FTransform SpawnTransform;
    // None matches every level.
    FName Map;
    bool bEligible = true;
    float ActivationRadius = 15000.0f;
    float ReleaseRadius = 20000.0f;
    // Another bed offer takes over only when nearer than this one by more than this.
    float SwitchingBuffer = 5000.0f;
    // Weight among the offers without a bed.
    float SelectionWeight = 1.0f;
};

struct FRZ_IdentitySpawnOfferSelection
{
    DECLARE_STRUCT(FRZ_IdentitySpawnOfferSelection)

    TOptional<float> NearestPlayerDistance;
    bool bSelected = false;
    bool bActivated = false;
    int32 SelectionRevision = 0;
};

using FRZ_AvatarSpawnedCallback = TFunction<void(URZ_TovelkAvatarRepresentation*, AActor*)>;

// An offer to place an identity's avatar; its outer is the identity.
class URZ_IdentitySpawnOffer : public UObject
{
    DECLARE_CLASS(URZ_IdentitySpawnOffer, UObject)

public:
    URZ_IdentitySpawnOffer() = default;
    // The world of its outer (the identity).
    UWorld* GetWorld() const override;

    URZ_TovelkIdentityRuntimeData* GetIdentity() const { return Identity; }
    const FRZ_IdentitySpawnOfferDescription& GetDescription() const { return Description; }
    const FRZ_IdentitySpawnOfferSelection& GetSelection() const { return Selection; }
    bool HasBed() const { return BedGeneration.IsSet(); }
    // The bed (an actor component that is an IRZ_IdentityBed) while its reference still resolves to
    // the binding seen at registration.
    UActorComponent* GetBedSpawnPoint() const;
    IRZ_IdentityBed* GetBed() const;
    UObject* GetProvider() const { return Provider.Get(); }

    TObjectPtr<URZ_TovelkIdentityRuntimeData> Identity;
    TWeakObjectPtr<UObject> Provider;
    FRZ_PersistentReference BedReference;
    FRZ_IdentitySpawnOfferDescription Description;
    FRZ_IdentitySpawnOfferSelection Selection;

    TOptional<int64> BedGeneration;
    FRZ_AvatarSpawnedCallback AvatarSpawnedCallback;
    TOptional<float> NextSpawnAttemptTime;
    FTransform SelectedTransform;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);
};

DECLARE_MULTICAST_DELEGATE(FRZ_IdentityLibraryEvent);
DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_IdentityInitializedEvent, URZ_TovelkIdentityRuntimeData*);

// The world's way to identities: loads the identity collection, adopts or spawns the library state,
// finalizes the library, caches runtime identities by description, creates them on demand and, on
// the server, places creature avatars through spawn offers once a second.
class URZ_TovelkIdentitySubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_TovelkIdentitySubsystem, UWorldSubsystem)

public:
    // Seconds between two avatar spawn attempts of one offer.
    static constexpr float SpawnRetrySeconds = 5.0f;
    static constexpr int32 MaxSimulatedPresences = 64;

    URZ_TovelkIdentitySubsystem();
    ~URZ_TovelkIdentitySubsystem() override;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;
    void OnWorldBeginPlay(UWorld& InWorld) override;

    static URZ_TovelkIdentitySubsystem* Get(const UObject* WorldContextObject);

    bool IsReady() const { return LibraryPhase == ERZ_TovelkIdentityLibraryPhase::Ready; }
    ERZ_TovelkIdentityLibraryPhase GetLibraryPhase() const { return LibraryPhase; }
    ARZ_TovelkIdentityLibraryState* GetLibraryState() const { return LibraryState; }
    bool UsesSimulatedPresence() const { return bUsesSimulatedPresence; }
    TArray<FRZ_IdentityPlayerPresence> GetPlayerPresenceInputs() const { return PlayerPresenceInputs; }
    TArray<URZ_IdentitySpawnOffer*> GetSpawnOffers() const;
    URZ_IdentitySpawnOffer* GetSelectedOffer(const URZ_TovelkIdentityRuntimeData* Identity) const;

    // The library state registers itself at begin play, after a restore and from its replication.
    void RegisterLibraryState(ARZ_TovelkIdentityLibraryState* State);
    // The saved library was restored into State, the library in use (server): an identity made before
    // the load (a player's, a campsite's gnome) whose saved record came back takes the saved values
    // and the record's GUID, and the restored copy goes, so that what the world holds of it (avatars,
    // spawn offers) stays; one the save does not hold stays in the library as it is.
    void TakeOverRestoredIdentities(ARZ_TovelkIdentityLibraryState& State);
    bool FinalizeIdentityLibrary();

    URZ_TovelkIdentityRuntimeData* FindTovelkIdentity(const FRZ_TovelkIdentityDescription& InDescription) const;
    URZ_TovelkIdentityRuntimeData* GetTovelkIdentity(const FRZ_TovelkIdentityDescription& InDescription) const { return FindTovelkIdentity(InDescription); }
    URZ_TovelkIdentityRuntimeData* FindPlayerIdentity(const APlayerState* PlayerState) const;
    URZ_TovelkIdentityRuntimeData* GetOrCreate(const FRZ_TovelkIdentityDescription& InDescription);
    URZ_TovelkIdentityRuntimeData* GetOrCreatePlayer(APlayerState* PlayerState, UClass* RuntimeClass);
    // On the server: the player of a player identity left; the identity stays saved, and goes to the
    // clients again when GetOrCreatePlayer finds it for the returning player.
    void PlayerIdentityLeft(URZ_TovelkIdentityRuntimeData* RuntimeIdentity);
    // On the server with a ready library: the identities of players who are not here (set aside),
    // hold no personal flag and whose net id Forget names leave the library, its saves and the
    // cache for good; a player who comes back later starts a new one. Returns how many went.
    int32 ForgetDepartedPlayerIdentities(TFunctionRef<bool(const FString& NetIdString)> Forget);
    bool CachesIdentity(const URZ_TovelkIdentityRuntimeData* Identity) const;

    URZ_BaseTovelkIdentityData* GetIdentityObject(const FRZ_TovelkIdentityDescription& InDescription) const;
    TMap<FName, UClass*> GetAllIdentitiesByType(ERZ_TovelkIdentityType InType) const;
    int32 GetIdentityCountByType(ERZ_TovelkIdentityType InType) const;
    URZ_TovelkIdentityCollection* GetIdentityCollection() const { return IdentityCollection; }
    // For tools and tests: the collection to use in place of the configured one.
    void SetIdentityCollection(URZ_TovelkIdentityCollection* Collection) { IdentityCollection = Collection; }

    static bool IsValidSpawnOfferDescription(const FRZ_IdentitySpawnOfferDescription& Description);
    // BedSpawnPoint, when given, must be an actor component that is an IRZ_IdentityBed.
    URZ_IdentitySpawnOffer* RegisterSpawnOffer(URZ_TovelkIdentityRuntimeData* Identity, UObject* Provider,
                                               const FRZ_IdentitySpawnOfferDescription& Description, UActorComponent* BedSpawnPoint);
    URZ_IdentitySpawnOffer* CreateSpawnOffer(URZ_TovelkIdentityRuntimeData* Identity, UObject* Provider,
                                             const FRZ_IdentitySpawnOfferDescription& Description, UActorComponent* BedSpawnPoint,
                                             FRZ_AvatarSpawnedCallback AvatarSpawnedCallback);
    bool UpdateSpawnOffer(URZ_IdentitySpawnOffer* Offer, UObject* Provider, const FRZ_IdentitySpawnOfferDescription& Description);
    void WithdrawSpawnOffer(URZ_IdentitySpawnOffer* Offer);
    void ReevaluateSpawnOffers();
    bool ConfirmSelectedPresence(URZ_IdentitySpawnOffer* Offer, int32 Revision);
    bool SetSimulatedPlayerPresence(const TArray<FRZ_IdentityPlayerPresence>& Inputs);
    void ResumePhysicalPresenceInputs();
    void CapturePlayerWorldLocations();
    bool IsSpawnOfferUsable(const URZ_IdentitySpawnOffer* Offer) const;

    // Where avatar representations send their spawns (the direct spawner unless replaced; the
    // character spawning subsystem plugs in here). Null restores the direct spawner.
    void SetAvatarSpawner(std::shared_ptr<IRZ_IdentityAvatarSpawner> Spawner);
    IRZ_IdentityAvatarSpawner& GetAvatarSpawner() const { return *AvatarSpawner; }

    FRZ_IdentityLibraryEvent OnIdentityLibraryFinalizing;
    FRZ_IdentityLibraryEvent OnIdentityLibraryReady;
    FRZ_IdentityLibraryEvent OnIdentityLibraryRestoredFromSave;
    FRZ_IdentityInitializedEvent OnIdentityInitialized;
    FRZ_IdentityLibraryEvent OnIdentityLibraryReadyNative;

    TObjectPtr<URZ_TovelkIdentityCollection> IdentityCollection;
    TObjectPtr<ARZ_TovelkIdentityLibraryState> LibraryState;
    ERZ_TovelkIdentityLibraryPhase LibraryPhase = ERZ_TovelkIdentityLibraryPhase::Uninitialized;
    TArray<FRZ_IdentityPlayerPresence> PlayerPresenceInputs;
    TArray<TObjectPtr<URZ_IdentitySpawnOffer>> SpawnOffers;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
    bool IsClient() const;
    bool RebuildCachedIdentities();
    bool ValidateIdentityObject(const URZ_BaseTovelkIdentityData* Data, const FRZ_TovelkIdentityDescription& Description,
                                const URZ_TovelkIdentityRuntimeData* RuntimeIdentity) const;
    void MarkLibraryReady();
    TArray<FRZ_IdentityPlayerPresence> CollectPhysicalPresence() const;
    // The root locations of the players' live avatars (the campsites' tracked players).
    void GatherAvatarLocations(TArray<FVector>& OutLocations) const;
    void UpdateSpawnOfferActivation();
    bool IsSpawnOfferCandidate(const URZ_TovelkIdentityRuntimeData* Identity, const URZ_IdentitySpawnOffer* Offer) const;
    // IdentityOffers: the identity's registered offers in registration order.
    URZ_IdentitySpawnOffer* SelectSpawnOffer(URZ_TovelkIdentityRuntimeData* Identity, const TArray<URZ_IdentitySpawnOffer*>& IdentityOffers) const;
    void SetSelectedOffer(URZ_TovelkIdentityRuntimeData* Identity, URZ_IdentitySpawnOffer* Offer);
    void TrySpawnAvatarForOffer(URZ_TovelkIdentityRuntimeData* Identity, URZ_IdentitySpawnOffer* Offer);
    void OnOfferAvatarSpawned(URZ_TovelkAvatarRepresentation* Representation, AActor* Avatar, TWeakObjectPtr<URZ_IdentitySpawnOffer> WeakOffer,
                              int32 Revision);
    // Releases the identity's representation when the offer provided it, destroying its avatar.
    void ReleaseRepresentationOf(URZ_TovelkIdentityRuntimeData* Identity, const URZ_IdentitySpawnOffer* Offer) const;
    void RenumberSelections(bool bReleaseAvatars);
    bool HasPresenceWithin(const URZ_IdentitySpawnOffer* Offer, float Radius) const;
    void HandleLibraryRestored();

    TMap<FRZ_TovelkIdentityDescription, TObjectPtr<URZ_TovelkIdentityRuntimeData>> CachedIdentities;
    TMap<URZ_TovelkIdentityRuntimeData*, URZ_IdentitySpawnOffer*> SelectedOffers;
    FTimerHandle ReevaluationTimer;
    bool bUsesSimulatedPresence = false;
    int32 SelectionRevisionCounter = 0;
    std::shared_ptr<IRZ_IdentityAvatarSpawner> AvatarSpawner;
};
