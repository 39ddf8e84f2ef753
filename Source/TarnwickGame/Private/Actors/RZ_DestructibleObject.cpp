/*
 * Registers a replicated destructible object and a resource spawner that reports gameplay tags.
 * The spawner asks its blueprint event first and then fills in its own asset tags.
 */
#include "Actors/RZ_DestructibleObject.h"

#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ARZ_DestructibleObject)
    .Property("OnObjectDestroyed", &ThisClass::OnObjectDestroyed, CPF_BlueprintAssignable)
    .Property("IsDestroyed", &ThisClass::IsDestroyed, CPF_BlueprintVisible)
    .Replicated(COND_None, &ThisClass::OnRep_IsDestroyed, TEXT("OnRep_IsDestroyed"));

IMPLEMENT_CLASS(ATarnwickResourceSpawnerActor)
    .Implements<UGameplayTagAssetInterface, IGameplayTagAssetInterface>()
    .Property("OwnedAssetTags", &ThisClass::OwnedAssetTags, CPF_Edit | CPF_BlueprintVisible)
    .Event("OnGetOwnedGameplayTags", &ThisClass::OnGetOwnedGameplayTags_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"TagContainer"});

ARZ_DestructibleObject::ARZ_DestructibleObject()
{
    SetReplicates(true);
    PrimaryActorTick.bCanEverTick = false;
}

void ATarnwickResourceSpawnerActor::OnGetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const
{
    // The name must match the event registered above, or the call does not find it.
    ProcessEventWithArgs(const_cast<ATarnwickResourceSpawnerActor*>(this), TEXT("OnGetOwnedGameplayTags"), TagContainer);
}

void ATarnwickResourceSpawnerActor::GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const
{
    OnGetOwnedGameplayTags(TagContainer);
    for (const FGameplayTag& Tag : OwnedAssetTags)
    {
        // HasTag also matches parents: if the event supplied A.B, an owned tag A counts as present
        // and is not added on its own.
        if (!TagContainer.HasTag(Tag)) TagContainer.AddTag(Tag);
    }
}
