#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Subsystems/EngineSubsystem.h"
#include "UObject/SoftObjectPath.h"

class URZ_CharacterCustomizationCollection;
struct FRZ_CharacterCustomizationDescriptor;

// Keeps every customization collection in memory once it was first needed, finds the collection of
// a character type and lists the soft paths a look needs before it can be applied.
class URZ_CharacterCustomizationSubsystem : public UEngineSubsystem
{
    DECLARE_CLASS(URZ_CharacterCustomizationSubsystem, UEngineSubsystem)

public:
    URZ_CharacterCustomizationSubsystem() = default;

    // The engine's subsystem; null without an engine.
    static URZ_CharacterCustomizationSubsystem* Get();

    // Null for an empty tag or a type without a collection; loads the collections while none is known.
    URZ_CharacterCustomizationCollection* GetCustomizationCollection(const FGameplayTag& InCharacterType);
    // Appends (each once) the paths of the descriptor's slot meshes with their parameters, its deform
    // and its skin parameters; false when the descriptor has no type or slots or its type no
    // collection, else whether the array holds any path.
    bool GatherCustomizationAssetPaths(const FRZ_CharacterCustomizationDescriptor& Descriptor, TArray<FSoftObjectPath>& InOutPaths);
    // The same rules against one collection.
    static bool AddDescriptorAssetPaths(const URZ_CharacterCustomizationCollection& Collection, const FRZ_CharacterCustomizationDescriptor& Descriptor,
                                        TArray<FSoftObjectPath>& InOutPaths);
    void LoadCustomizationCollections();

    const TArray<TObjectPtr<URZ_CharacterCustomizationCollection>>& GetCollections() const { return CustomizationCollections; }
    // How often the collections were looked up in the asset manager (tools and tests).
    int32 GetCollectionLoads() const { return CollectionLoads; }

    TArray<TObjectPtr<URZ_CharacterCustomizationCollection>> CustomizationCollections;

private:
    URZ_CharacterCustomizationCollection* FindCollection(const FGameplayTag& InCharacterType) const;

    int32 CollectionLoads = 0;
};
