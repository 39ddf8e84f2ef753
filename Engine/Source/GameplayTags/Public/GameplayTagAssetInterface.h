#pragma once

#include "GameplayTagContainer.h"
#include "UObject/ScriptInterface.h"

class UGameplayTagAssetInterface : public UInterface
{
    DECLARE_CLASS(UGameplayTagAssetInterface, UInterface)
};

// Implemented by objects that own gameplay tags, so that tag queries work on any of them:
//
//     if (const IGameplayTagAssetInterface* Owner = Cast<IGameplayTagAssetInterface>(Object))
//     {
//         bHasIt = Owner->HasMatchingGameplayTag(Tag);
//     }
//
// An implementing class registers it with .Implements<UGameplayTagAssetInterface, IGameplayTagAssetInterface>().
class IGameplayTagAssetInterface
{
    DECLARE_INTERFACE_BODY(IGameplayTagAssetInterface, UGameplayTagAssetInterface)

public:
    // Adds the object's tags to the container.
    virtual void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const = 0;

    // The answers below ask GetOwnedGameplayTags once and test that container (parents included).
    // The owned tags hold TagToCheck explicitly or as a parent; false for the empty tag.
    virtual bool HasMatchingGameplayTag(FGameplayTag TagToCheck) const;
    // Every tag of TagContainer is held; true for an empty TagContainer.
    virtual bool HasAllMatchingGameplayTags(const FGameplayTagContainer& TagContainer) const;
    // Some tag of TagContainer is held; false for an empty TagContainer.
    virtual bool HasAnyMatchingGameplayTags(const FGameplayTagContainer& TagContainer) const;
};
