#pragma once

#include "Data/TarnwickPrimaryDataAsset.h"
#include "GameplayTag.h"
#include "Templates/SubclassOf.h"
#include "UObject/SoftObjectPtr.h"

class ACharacter;
class AController;

// The base of the per-component data assets a character's data asset lists.
class UCharacterComponentDataAsset : public UTarnwickPrimaryDataAsset
{
    DECLARE_CLASS(UCharacterComponentDataAsset, UTarnwickPrimaryDataAsset)
};

// What configures one kind of character: its class, tag and the data assets of its components.
class UCharacterPrimaryDataAsset : public UTarnwickPrimaryDataAsset
{
    DECLARE_CLASS(UCharacterPrimaryDataAsset, UTarnwickPrimaryDataAsset)

public:
    UCharacterPrimaryDataAsset();

    FGameplayTag GetAssetGameplayTag() const override { return CharacterTag; }
    FPrimaryAssetId GetPrimaryAssetId() const override;

    // The component data assets (a script event; the native list is ComponentDataAssets).
    void GetComponentDataAssets(TArray<UCharacterComponentDataAsset*>& OutArray) const;
    // The first listed asset that is valid and derives from the class (none for a null class).
    UCharacterComponentDataAsset* GetDataAssetForComponent(TSubclassOf<UCharacterComponentDataAsset> InClassType) const;
    template <typename T>
    T* GetDataAssetForComponent() const
    {
        return Cast<T>(GetDataAssetForComponent(T::StaticClass()));
    }

    TSoftClassPtr<ACharacter> Character;
    FGameplayTag CharacterTag;
    FName DuvudeSkinParameterOverrideAsset;
    // The component data assets, by path (content lists them; script subclasses may answer
    // GetComponentDataAssets otherwise).
    TArray<TObjectPtr<UCharacterComponentDataAsset>> ComponentDataAssets;
};

// Which brain drives an AI character.
enum class ERZ_BrainKind : uint8
{
    LegacyStateTree = 0,
    ScriptableBehaviorTree = 1,
};
DECLARE_ENUM(ERZ_BrainKind)

// The AI side of a character: the controller class its default controller is made of.
class UBehaviourComponentDataAsset : public UCharacterComponentDataAsset
{
    DECLARE_CLASS(UBehaviourComponentDataAsset, UCharacterComponentDataAsset)

public:
    ERZ_BrainKind BrainKind = ERZ_BrainKind::LegacyStateTree;
    TSubclassOf<AController> AIController;
};
