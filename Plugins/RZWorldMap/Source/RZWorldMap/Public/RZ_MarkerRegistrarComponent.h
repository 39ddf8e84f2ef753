#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Markers/RZ_MapMarker.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class URZ_MapManager;

// What a script asks the registrar to put on the map.
struct FRZ_RequestNewMarkerData
{
    DECLARE_STRUCT(FRZ_RequestNewMarkerData)

    // Null: the game state's map manager.
    TObjectPtr<URZ_MapManager> Manager;
    // Empty: the registrar's MarkerCategory.
    FGameplayTag MarkerArchetypeTag;
    // Empty: the archetype's name.
    FText DisplayName;
    // Within 0.0001 of zero on every axis: the owner's location.
    FVector Location = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    bool IsPersistent = false;
    TArray<FInstancedStruct> Payloads;
    // A live marker to adopt instead of making one.
    FRZ_MarkerHandle ExistingHandle;
};

// Puts its owner on the world map: on the server it registers a marker when the owner begins play
// and removes it when the owner ends play (destroyed or streamed out, so a streamed-in copy does not
// find its old marker still there beside its own).
class URZ_MarkerRegistrarComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_MarkerRegistrarComponent, UActorComponent)

public:
    URZ_MarkerRegistrarComponent();

    // Handle 0 without authority, manager or archetype.
    FRZ_MarkerHandle Register(const FRZ_RequestNewMarkerData& RequestData);
    FRZ_MarkerHandle RegisterFromDefaults();
    // Takes a live marker of the manager as this component's own.
    bool TryReconnect(FRZ_MarkerHandle ExistingHandle);
    void Unregister();
    FRZ_MarkerHandle GetActiveHandle() const { return ActiveHandle; }
    bool HasActiveHandle() const { return ActiveHandle.IsValid(); }

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    FGameplayTag MarkerCategory;
    bool RemoveOnEndPlay = true;
    bool AutoRegisterMarker = true;
    TWeakObjectPtr<URZ_MapManager> CachedManager;

private:
    // The map manager of the world's game state.
    URZ_MapManager* FindMapManager() const;
    bool OwnerHasAuthority() const;
    FVector OwnerLocation() const;
    FString OwnerName() const;

    FRZ_MarkerHandle ActiveHandle;
};
