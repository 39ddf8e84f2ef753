/*
 * Gives buildings gameplay tags from two sources: a blueprint event and an editable container.
 */
#include "Actors/RZ_BuildingBase.h"

#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ARZ_BuildingBase)
    .Implements<UGameplayTagAssetInterface, IGameplayTagAssetInterface>()
    .Property("TagContainer", &ThisClass::TagContainer, CPF_Edit | CPF_BlueprintVisible)
    .Event("ReceiveGetOwnedGameplayTags", &ThisClass::ReceiveGetOwnedGameplayTags_Implementation, FUNC_BlueprintEvent | FUNC_Const);

ARZ_BuildingBase::ARZ_BuildingBase()
{
    // Only the initial state is set here, so ticking can still be switched on later.
    PrimaryActorTick.bStartWithTickEnabled = false;
}

FGameplayTagContainer ARZ_BuildingBase::ReceiveGetOwnedGameplayTags() const
{
    return ProcessEventWithArgs<FGameplayTagContainer>(const_cast<ARZ_BuildingBase*>(this), TEXT("ReceiveGetOwnedGameplayTags")).GetValue();
}

// Appends to OutTags without clearing it, so tags the caller put in stay.
void ARZ_BuildingBase::GetOwnedGameplayTags(FGameplayTagContainer& OutTags) const
{
    OutTags.AppendTags(ReceiveGetOwnedGameplayTags());
    OutTags.AppendTags(TagContainer);
}
