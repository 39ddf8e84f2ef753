#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Delegates/DelegateCombinations.h"
#include "Engine/DataAsset.h"
#include "Engine/TimerHandle.h"
#include "GameFramework/Actor.h"
#include "GameplayTagContainer.h"
#include "Math/Color.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/WeakObjectPtrTemplates.h"

class AHUD;
class ARZ_CampsiteAnchorActor;
class URZ_CampsiteOccupantSpec;
struct FStreamableHandle;

// One kind of campsite: the tag it provides, its weight among the kinds of that tag, and what fills
// an anchor that hosts it. Listed by the asset manager under the primary asset type "CampsiteData".
class URZ_CampsiteData : public UPrimaryDataAsset
{
    DECLARE_CLASS(URZ_CampsiteData, UPrimaryDataAsset)

public:
    static const FPrimaryAssetType PrimaryAssetType;

    URZ_CampsiteData() = default;
    FPrimaryAssetId GetPrimaryAssetId() const override;

    FGameplayTag CampsiteTag;
    float SelectionWeight = 1.0f;
    TArray<TObjectPtr<URZ_CampsiteOccupantSpec>> Occupants;
};

// How near players must come for an anchor to be claimed, how far they must go for it to be
// released, and how long a released kind rests before it may be claimed again.
class URZ_CampsiteStreamingSettings : public UDataAsset
{
    DECLARE_CLASS(URZ_CampsiteStreamingSettings, UDataAsset)

public:
    URZ_CampsiteStreamingSettings() = default;

    float ClaimRadius = 15000.0f;
    float ReleaseRadius = 20000.0f;
    // Not editable: released kinds always rest unless the duration is not positive.
    bool CanGoDormant = true;
    float DormancyDuration = 300.0f;
};

// A tagged place on an anchor where occupants go. Never ticks.
class URZ_TaggedSceneComponent : public USceneComponent
{
    DECLARE_CLASS(URZ_TaggedSceneComponent, USceneComponent)

public:
    URZ_TaggedSceneComponent();

    FGameplayTag GetSocketTag() const { return SocketTag; }

    FGameplayTag SocketTag;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnActiveCampsiteDataChanged, ARZ_CampsiteAnchorActor*);

// A hand-placed spot that hosts one campsite at a time while players are near. Registers with the
// world's campsite subsystem on the server; clients only see ActiveCampsiteData.
class ARZ_CampsiteAnchorActor : public AActor
{
    DECLARE_CLASS(ARZ_CampsiteAnchorActor, AActor)

public:
    ARZ_CampsiteAnchorActor();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // Hosts Data: populates it through its occupants and tells the listeners.
    void ActivateCampsite(URZ_CampsiteData* Data);
    // Depopulates the current campsite, destroys what was spawned for it and tells the listeners.
    void ClearCampsite();
    void DestroySpawnedActors();
    // True when one of Locations is within Radius (inclusive, in 3D) of the anchor's root.
    bool IsAnyLocationWithin(float Radius, const TArray<FVector>& Locations) const;
    // The anchor's tagged components whose tag is Tag or below it, in component order.
    void GetTaggedComponents(FGameplayTag Tag, TArray<URZ_TaggedSceneComponent*>& OutComponents) const;
    // Spawns an occupant at Component (the root when null) offset by RelativeTransform, owned by the
    // anchor, never saved, attached when bAttach, and listed in SpawnedActors. Null when the spawn failed.
    AActor* SpawnActorAtComponent(UClass* ActorClass, USceneComponent* Component, const FTransform& RelativeTransform, bool bAttach);

    void OnRep_ActiveCampsiteData();

    TObjectPtr<USceneComponent> SceneRoot;
    FGameplayTagContainer SupportedCampsiteTags;
    TObjectPtr<URZ_CampsiteStreamingSettings> StreamingSettings;
    TObjectPtr<URZ_CampsiteData> ActiveCampsiteData;
    TArray<TObjectPtr<AActor>> SpawnedActors;
    FRZ_OnActiveCampsiteDataChanged OnActiveCampsiteDataChanged;
};

struct FRZ_CampsiteDataList
{
    DECLARE_STRUCT(FRZ_CampsiteDataList)

    TArray<TObjectPtr<URZ_CampsiteData>> Datas;
};

// A claim whose occupant assets are still loading.
struct FPendingCampsiteClaim
{
    DECLARE_STRUCT(FPendingCampsiteClaim)

    TWeakObjectPtr<ARZ_CampsiteAnchorActor> AnchorActor;
    TWeakObjectPtr<URZ_CampsiteData> CampsiteData;
    FGameplayTag Tag;
    TSharedPtr<FStreamableHandle> LoadHandle;
};

// A line of the campsite debug report.
struct FRZ_CampsiteDebugLine
{
    FString Text;
    FColor Color = FColor::White;
};

DECLARE_DELEGATE_OneParam(FRZ_CampsitePlayerLocationsProvider, TArray<FVector>&);

// The server's campsite director: claims anchors that players approach (one anchor per campsite tag,
// chosen by weight), loads their occupants' assets, activates them, releases them when every player
// has gone beyond their release radius, and lets a released tag rest for its dormancy time.
// Game thread only.
class URZ_CampsiteSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_CampsiteSubsystem, UWorldSubsystem)

public:
    using FCandidate = TPair<ARZ_CampsiteAnchorActor*, URZ_CampsiteData*>;

    URZ_CampsiteSubsystem() = default;

    static URZ_CampsiteSubsystem* Get(const UObject* WorldContextObject);

    // Game worlds of a server or a standalone game.
    bool ShouldCreateSubsystem(UObject* Outer) const override;
    void OnWorldBeginPlay(UWorld& InWorld) override;
    void Deinitialize() override;

    void RegisterAnchor(ARZ_CampsiteAnchorActor* Anchor);
    void UnregisterAnchor(ARZ_CampsiteAnchorActor* Anchor);
    void BeginClaimAnchor(ARZ_CampsiteAnchorActor* Anchor, URZ_CampsiteData* Data);
    void ReleaseAnchor(ARZ_CampsiteAnchorActor* Anchor);
    void RebalanceClaims();
    void UpdateStreaming();
    void OnAnchorCampsiteChanged(ARZ_CampsiteAnchorActor* Anchor);
    void StartDormancy(FGameplayTag Tag, const URZ_CampsiteStreamingSettings* Settings);
    void ExpireDormancy();
    void GatherPlayerLocations(TArray<FVector>& OutLocations) const;
    FCandidate PickWeightedCandidate(const TArray<FCandidate>& Candidates, const TSet<ARZ_CampsiteAnchorActor*>& Excluded) const;
    void OnClaimAssetsLoaded(TWeakObjectPtr<ARZ_CampsiteAnchorActor> Anchor);

    // The report shown with the "Campsites" debug display; labels every registered anchor on the HUD.
    void OnShowDebugInfo(AHUD* HUD, TArray<FRZ_CampsiteDebugLine>& OutLines) const;
    // The state line of one anchor in the debug report.
    FString GetAnchorDebugState(const ARZ_CampsiteAnchorActor* Anchor, const TArray<FVector>& Locations) const;

    bool IsTagDormant(FGameplayTag Tag) const;
    bool IsPending(const ARZ_CampsiteAnchorActor* Anchor) const;
    // How many anchors hold (host or load) a claim of Tag.
    int32 GetClaimCount(FGameplayTag Tag) const;

    FRZ_CampsitePlayerLocationsProvider PlayerLocationsProvider;
    TArray<TObjectPtr<ARZ_CampsiteAnchorActor>> RegisteredAnchorActors;
    TArray<FPendingCampsiteClaim> PendingClaims;
    TMap<FGameplayTag, FRZ_CampsiteDataList> CampsiteDatasByTag;
    FGameplayTagContainer ClaimedTags;
    TMap<FGameplayTag, float> DormantTags;
    FTimerHandle StreamingTimerHandle;

private:
    void BuildCampsiteDataIndex();
    void StartStreamingTimer();
    float Now() const;
    // One more or one fewer anchor holds a claim of Tag; the tag is in ClaimedTags while any does.
    void AddClaim(FGameplayTag Tag);
    void RemoveClaim(FGameplayTag Tag);
    void CollectCandidates(const TArray<FVector>& Locations, TMap<FGameplayTag, TArray<FCandidate>>& OutCandidates) const;

    TMap<FGameplayTag, int32> ClaimCounts;
};
