/*
 * Gives the viewer pawn a location generation source and answers gameplay tag queries from a tag
 * list set in the editor.
 */
#include "Player/TarnwickViewerPawn.h"

#include "RZ_LocationGenSource.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ATarnwickViewerPawn)
    .Implements<UGameplayTagAssetInterface, IGameplayTagAssetInterface>()
    .Property("LocationGenSource", &ThisClass::LocationGenSource, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("OwnedTags", &ThisClass::OwnedTags, CPF_Edit);

ATarnwickViewerPawn::ATarnwickViewerPawn()
{
    LocationGenSource = CreateDefaultSubobject<URZ_LocationGenSource>(TEXT("LocationGenSource"));
}

void ATarnwickViewerPawn::GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const
{
    // Whatever the caller's container already holds stays; with no owned tags it is left
    // unchanged.
    TagContainer.AppendTags(OwnedTags);
}
