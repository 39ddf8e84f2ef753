#pragma once

#include "CoreMinimal.h"
#include "Engine/AssetManagerTypes.h"
#include "Engine/DataAsset.h"
#include "GameplayTagContainer.h"
#include "Subsystems/GameInstanceSubsystem.h"

class UAnimMontage;

// The montages one animation tag may play; one is picked at random.
struct FRZ_DialogueAnimationSet
{
    DECLARE_STRUCT(FRZ_DialogueAnimationSet)

    TArray<TObjectPtr<UAnimMontage>> AnimationSequences;
};

// The dialogue animations of one kind of character, by animation tag.
class URZ_DialogueAnimationCollection : public UPrimaryDataAsset
{
    DECLARE_CLASS(URZ_DialogueAnimationCollection, UPrimaryDataAsset)

public:
    // "DialogueAnimationCollection".
    static FPrimaryAssetType GetCollectionAssetType() { return FPrimaryAssetType(TEXT("DialogueAnimationCollection")); }

    URZ_DialogueAnimationCollection() = default;

    // ("DialogueAnimationCollection", the asset's name).
    FPrimaryAssetId GetPrimaryAssetId() const override;

    FGameplayTag CharacterTag;
    TMap<FGameplayTag, FRZ_DialogueAnimationSet> DialogueAnimations;
};

// Loads every dialogue animation collection when the game instance starts and answers the one of a
// character tag. Until the load completes nothing is found.
class URZ_DialogueAnimationSubsystem : public UGameInstanceSubsystem
{
    DECLARE_CLASS(URZ_DialogueAnimationSubsystem, UGameInstanceSubsystem)

public:
    URZ_DialogueAnimationSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;

    void LoadAllAnimationAssets();
    // Keys every loaded collection of the type by its character tag, in the asset manager's order
    // (a later one with the same tag wins).
    void OnAnimationCollectionsLoaded(FPrimaryAssetType AssetType);
    // The collection of the character tag, or null.
    URZ_DialogueAnimationCollection* FindCollection(FGameplayTag CharacterTag) const;

    TMap<FGameplayTag, TObjectPtr<URZ_DialogueAnimationCollection>> AnimationCollectionMap;
};
