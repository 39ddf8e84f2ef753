#pragma once

#include "CoreMinimal.h"
#include "GameFramework/DefaultPawn.h"
#include "GameplayTagAssetInterface.h"
#include "GameplayTagContainer.h"

class URZ_LocationGenSource;

// The viewer's pawn: locations generate around it, and it reports the tags content gives it.
class ATarnwickViewerPawn : public ADefaultPawn, public IGameplayTagAssetInterface
{
    DECLARE_CLASS(ATarnwickViewerPawn, ADefaultPawn)

public:
    ATarnwickViewerPawn();

    void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const override;

    TObjectPtr<URZ_LocationGenSource> LocationGenSource;
    FGameplayTagContainer OwnedTags;
};
