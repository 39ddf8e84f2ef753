#pragma once

#include "Construction/RZ_StructureRecord.h"
#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "GameplayTagAssetInterface.h"
#include "GameplayTagContainer.h"
#include "MeshSockets/RZ_MeshSocketTrackerComponent.h"

class UTarnwickAbilitySystemComponent;

// A structure piece that is an actor of its own (not a record drawn by a structure grid): concrete
// pieces are script classes. It takes its identifier from the construction subsystem's counter, the
// one records take theirs from, and answers tag queries with its ability system's tags, its asset
// tags and the tags scripts add.
class ARZ_PlaceableStructureActor : public AActor, public IGameplayTagAssetInterface
{
    DECLARE_CLASS(ARZ_PlaceableStructureActor, AActor)

public:
    ARZ_PlaceableStructureActor();

    FStructureId GetStructureId() const { return StructureId; }
    void OnRep_StructureId();
    // The union of the ability system's owned tags, AssetTags and what K2_GetOwnedGameplayTags adds.
    void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const override;
    bool TestHasMatchingGameplayTag(FGameplayTag TagToCheck) const { return HasMatchingGameplayTag(TagToCheck); }

    // Script events.
    void ReceiveStructureIdAssigned();
    virtual void ReceiveStructureIdAssigned_Implementation() {}
    void K2_GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const;
    virtual void K2_GetOwnedGameplayTags_Implementation(FGameplayTagContainer& TagContainer) const {}

    TObjectPtr<UTarnwickAbilitySystemComponent> AbilitySystemComponent;
    TObjectPtr<URZ_MeshSocketTrackerComponent> MeshSocketTracker;
    FGameplayTagContainer AssetTags;
    // -1 until assigned; replicated and saved.
    FStructureId StructureId{-1};
    FMeshSocketStateArray MeshSocketStates;
    // Socket states waiting to be applied to the tracker after a load (the save handler applies them
    // unless the tracker restored states of its own).
    TArray<FMeshSocketStateEntry> PendingMeshSocketStates;

protected:
    // Takes the construction subsystem's next identifier and raises ReceiveStructureIdAssigned;
    // nothing without a live world or construction subsystem.
    void AssignStructureId();
};
