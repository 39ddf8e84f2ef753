/*
 * A replicated structure that receives its id from the construction subsystem and collects
 * gameplay tags from three sources. The id is set locally by AssignStructureId and on clients by
 * replication, and both ways end in the same blueprint event, so blueprints need a single handler.
 */
#include "Actors/RZ_PlaceableStructureActor.h"

#include "Construction/TarnwickConstructionSubsystem.h"
#include "Engine/World.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

// The Replicated entry belongs to the StructureId property before it. Event names here must match
// the strings passed to ProcessEventWithArgs below.
IMPLEMENT_CLASS(ARZ_PlaceableStructureActor)
    .Implements<UGameplayTagAssetInterface, IGameplayTagAssetInterface>()
    .Property("AbilitySystemComponent", &ThisClass::AbilitySystemComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("MeshSocketTracker", &ThisClass::MeshSocketTracker, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("AssetTags", &ThisClass::AssetTags, CPF_Edit | CPF_BlueprintVisible)
    .Property("StructureId", &ThisClass::StructureId, CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Replicated(COND_None, &ThisClass::OnRep_StructureId, TEXT("OnRep_StructureId"))
    .Property("MeshSocketStates", &ThisClass::MeshSocketStates, CPF_None)
    .Function("AssignStructureId", &ThisClass::AssignStructureId, FUNC_BlueprintCallable | FUNC_Protected)
    .Function("GetStructureId", &ThisClass::GetStructureId, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("TestHasMatchingGameplayTag", &ThisClass::TestHasMatchingGameplayTag, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const,
              {"TagToCheck"})
    .Event("ReceiveStructureIdAssigned", &ThisClass::ReceiveStructureIdAssigned_Implementation, FUNC_BlueprintEvent)
    .Event("K2_GetOwnedGameplayTags", &ThisClass::K2_GetOwnedGameplayTags_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"TagContainer"});

ARZ_PlaceableStructureActor::ARZ_PlaceableStructureActor()
{
    SetReplicates(true);
    AbilitySystemComponent = CreateDefaultSubobject<UTarnwickAbilitySystemComponent>(TEXT("AbilitySystemComponent"));
    MeshSocketTracker = CreateDefaultSubobject<URZ_MeshSocketTrackerComponent>(TEXT("MeshSocketTracker"));
}

// Without a valid world or construction subsystem the old id stays and no event fires. Each
// successful call allocates a new id, even if one was already set.
void ARZ_PlaceableStructureActor::AssignStructureId()
{
    UWorld* World = GetWorld();
    if (!IsValid(World)) return;
    UTarnwickConstructionSubsystem* Construction = UTarnwickConstructionSubsystem::Get(World);
    if (!IsValid(Construction)) return;
    StructureId = Construction->AllocateStructureId();
    // Raised by hand because the replication callback runs on the receiving clients, not where the
    // value is set.
    ReceiveStructureIdAssigned();
}

void ARZ_PlaceableStructureActor::OnRep_StructureId()
{
    ReceiveStructureIdAssigned();
}

void ARZ_PlaceableStructureActor::ReceiveStructureIdAssigned()
{
    ProcessEventWithArgs(this, TEXT("ReceiveStructureIdAssigned"));
}

void ARZ_PlaceableStructureActor::K2_GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const
{
    ProcessEventWithArgs(const_cast<ARZ_PlaceableStructureActor*>(this), TEXT("K2_GetOwnedGameplayTags"), TagContainer);
}

void ARZ_PlaceableStructureActor::GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const
{
    // The component is handed the container first, before this actor's own tags are in it. The
    // blueprint event comes last and so receives the tags gathered so far.
    if (AbilitySystemComponent) AbilitySystemComponent->GetOwnedGameplayTags(TagContainer);
    TagContainer.AppendTags(AssetTags);
    K2_GetOwnedGameplayTags(TagContainer);
}
