#pragma once

#include "CoreMinimal.h"
#include "GameFramework/DefaultPawn.h"
#include "GameplayTagAssetInterface.h"
#include "GameplayTagContainer.h"

class URZ_LocationGenSource;

// The spectator pawn: locations generate around it, and it reports the tags content gives it.
class ATarnwickSpectatorPawn : public ASpectatorPawn, public IGameplayTagAssetInterface
{
    DECLARE_CLASS(ATarnwickSpectatorPawn, ASpectatorPawn)

public:
    ATarnwickSpectatorPawn();

    // Adds OwnedTags to the container.
    void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const override;

    TObjectPtr<URZ_LocationGenSource> LocationGenSource;
    FGameplayTagContainer OwnedTags;
};
