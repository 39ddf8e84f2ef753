#pragma once

#include "Data/TarnwickPrimaryDataAsset.h"
#include "GameplayTag.h"
#include "StateTree.h"
#include "Templates/SubclassOf.h"
#include "UObject/SoftObjectPtr.h"

class ACharacter;
class AController;
class UBehaviorTree;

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
    // The customization presets a new character of this kind starts from.
    TArray<TObjectPtr<UObject>> BaseCustomizationPresets;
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

// A per-character override of the brain its behaviour data asset names.
enum class ERZ_InitialBrain : uint8
{
    CharacterDefault = 0,
    LegacyStateTree = 1,
    ScriptableBehaviorTree = 2,
};
DECLARE_ENUM(ERZ_InitialBrain)

// The AI side of a character type: which brain it runs by default, what the behaviour-tree brain
// builds its tree and context from, and the class its default controller is made of. The class
// references are checked where they are used (a definition factory, a context factory, an AI
// controller); anything else counts as none.
class UBehaviourComponentDataAsset : public UCharacterComponentDataAsset
{
    DECLARE_CLASS(UBehaviourComponentDataAsset, UCharacterComponentDataAsset)

public:
    ERZ_BrainKind BrainKind = ERZ_BrainKind::LegacyStateTree;
    TSubclassOf<UObject> ScriptableBehavior;
    TSubclassOf<UObject> BehaviorContextFactory;
    TSubclassOf<AController> AIController;
    // An engine behaviour tree for the character type; native code reads none.
    TObjectPtr<UBehaviorTree> BehaviourTree;
    // The state tree the state-tree brain runs.
    FStateTreeReference BaseStateTree;
};
