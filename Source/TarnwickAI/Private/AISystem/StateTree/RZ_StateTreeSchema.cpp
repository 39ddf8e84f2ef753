/*
 * Narrows the tree's context actor to ARZ_CharacterBase and declares the Tarnwick ability system
 * component as required external data.
 */
#include "AISystem/StateTree/RZ_StateTreeSchema.h"

#include "Character/RZ_CharacterBase.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_StateTreeSchema);

URZ_StateTreeSchema::URZ_StateTreeSchema()
{
    UClass* CharacterClass = ARZ_CharacterBase::StaticClass();
    ContextActorClass = CharacterClass;
    // This runs before the Add below because, with an empty array, index 0 would otherwise be the
    // ability system entry and have its struct overwritten with the character class.
    if (!ContextDataDescs.IsEmpty() && CharacterClass->IsChildOf(AActor::StaticClass())) ContextDataDescs[0].Struct = CharacterClass;
    ContextDataDescs.Add(FStateTreeExternalDataDesc{FName(TEXT("AbilitySystemComponent")), UTarnwickAbilitySystemComponent::StaticClass(),
                                                    EStateTreeDataRequirement::Required});
}
