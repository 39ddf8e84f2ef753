#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "GameplayTagAssetInterface.h"
#include "GameplayTagContainer.h"

// The base of buildings placed in the world: reports its tags to tag queries. Its tick starts
// disabled.
class ARZ_BuildingBase : public AActor, public IGameplayTagAssetInterface
{
    DECLARE_CLASS(ARZ_BuildingBase, AActor)

public:
    ARZ_BuildingBase();

    // The script event's tags, then TagContainer.
    void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const override;

    // Script event: the tags the building reports besides TagContainer.
    FGameplayTagContainer ReceiveGetOwnedGameplayTags() const;
    virtual FGameplayTagContainer ReceiveGetOwnedGameplayTags_Implementation() const { return FGameplayTagContainer(); }

    FGameplayTagContainer TagContainer;
};
