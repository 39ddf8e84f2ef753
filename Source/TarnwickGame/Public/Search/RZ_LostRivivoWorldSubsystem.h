#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Misc/Guid.h"
#include "RZ_SaveLoadHandler.h"
#include "Search/RZ_SearchAreaSubsystem.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class URZ_LocationPrimaryDataAsset;
class URZ_TovelkAvatarRepresentation;
class URZ_TovelkIdentityRuntimeData;

// A quest's ask to find a lost gnome: one search area around every placed location of the asset.
struct FRZ_LostRivivoSearchRequest
{
    DECLARE_STRUCT(FRZ_LostRivivoSearchRequest)

    TObjectPtr<URZ_LocationPrimaryDataAsset> LocationData;
    FGameplayTag QuestTag;
    // The gnome's identity name (identity type Gnome).
    FName GnomeIdentity;
    float SearchRadius = 0.0f;
    float HintRadius = 0.0f;
};

// Turns lost-gnome requests into search areas; when a player enters one, the request's other areas
// go, and once the gnome's avatar is in the world a persistent found marker is placed where it
// stands. Both request lists are saved: after a load the searches start again (fresh areas, same
// request GUIDs) and owed markers are placed. Exists in game worlds that are not clients.
class URZ_LostRivivoWorldSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_LostRivivoWorldSubsystem, UWorldSubsystem)

public:
    URZ_LostRivivoWorldSubsystem() = default;

    static URZ_LostRivivoWorldSubsystem* Get(const UObject* WorldContextObject);

    bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;
    void OnWorldBeginPlay(UWorld& InWorld) override;

    // Ignored while an active request has the same quest and gnome.
    void RequestLostRivivoSearchArea(const FRZ_LostRivivoSearchRequest& Request);
    // Places the found marker of every resolved request whose gnome's avatar is ready; listens to
    // the others' identities. Nothing while a load of this world is in progress.
    void RefreshPendingMarkers();
    void OnIdentityInitialized(URZ_TovelkIdentityRuntimeData* Identity);
    void OnRepresentationChanged(URZ_TovelkIdentityRuntimeData* Identity, URZ_TovelkAvatarRepresentation* Previous, URZ_TovelkAvatarRepresentation* Current);
    void OnAvatarReady(URZ_TovelkAvatarRepresentation* Representation, AActor* Avatar);

    void StartSearchRequest(const FRZ_LostRivivoSearchRequest& Request, const FGuid& Guid);
    void OnLostGnomeAreaResolved(FGuid Guid);
    bool TryAddFoundMarker(const FGuid& Guid, URZ_TovelkIdentityRuntimeData* Identity);
    void CancelAllSearchAreas();
    void StopObservingIdentities();
    void RestartSearchRequests();
    void OnLoadActivityChanged(UWorld* World, int32 LoadsInProgress);

    TMap<FGuid, FRZ_LostRivivoSearchRequest> ActiveSearchRequests;
    TMultiMap<FGuid, FRZ_SearchAreaHandle> ActiveAreaHandles;
    TMap<FGuid, FRZ_LostRivivoSearchRequest> PendingFoundMarkers;
    TArray<TWeakObjectPtr<URZ_TovelkIdentityRuntimeData>> ObservedIdentities;
    TArray<TWeakObjectPtr<URZ_TovelkAvatarRepresentation>> ObservedRepresentations;

private:
    bool IsLoadInProgress() const;
    void ObserveIdentity(URZ_TovelkIdentityRuntimeData* Identity);
    FText QuestNameOf(const FGameplayTag& QuestTag) const;

    FDelegateHandle IdentityInitializedHandle;
    FDelegateHandle LibraryReadyHandle;
    FDelegateHandle LibraryRestoredHandle;
    FDelegateHandle LoadActivityHandle;
    TWeakObjectPtr<class URZ_TovelkIdentitySubsystem> IdentitySubsystem;
};

// Starts the searches again once the subsystem's saved lists are back.
class URZ_LostRivivoWorldSubsystem_SaveLoadHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(URZ_LostRivivoWorldSubsystem_SaveLoadHandler, URZ_SaveLoadHandler)

public:
    URZ_LostRivivoWorldSubsystem_SaveLoadHandler() = default;

    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override;
};
