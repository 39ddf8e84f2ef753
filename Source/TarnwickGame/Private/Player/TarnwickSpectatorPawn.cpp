/*
 * Gives the spectator pawn a location generation source and exposes its editable tags through the
 * gameplay tag interface.
 */
#include "Player/TarnwickSpectatorPawn.h"

#include "RZ_LocationGenSource.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ATarnwickSpectatorPawn)
    .Implements<UGameplayTagAssetInterface, IGameplayTagAssetInterface>()
    .Property("LocationGenSource", &ThisClass::LocationGenSource, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("OwnedTags", &ThisClass::OwnedTags, CPF_Edit | CPF_BlueprintVisible);

ATarnwickSpectatorPawn::ATarnwickSpectatorPawn()
{
    LocationGenSource = CreateDefaultSubobject<URZ_LocationGenSource>(TEXT("LocationGenSource"));
}

void ATarnwickSpectatorPawn::GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const
{
    // Tags are added to the caller's container, not swapped in: one that already holds A ends up
    // with A and the owned tags.
    TagContainer.AppendTags(OwnedTags);
}
