/*
 * Registers the reflection data of the abort reason, the two structs and the schema class, and
 * builds the list of context data that the schema offers to a tree. The property entries bind a
 * text name to a member pointer, so a renamed member needs its entry changed as well. The schema's
 * constructor fills ContextDataDescs, using a local helper for the entries that describe a struct
 * instead of an object class.
 */
#include "GameplayInteractionTypes.h"

#include "SmartObjectTypes.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(EGameplayInteractionAbortReason)
    .Value("Unset", EGameplayInteractionAbortReason::Unset)
    .Value("ExternalAbort", EGameplayInteractionAbortReason::ExternalAbort)
    .Value("InternalAbort", EGameplayInteractionAbortReason::InternalAbort);

IMPLEMENT_STRUCT(FGameplayInteractionAbortContext).Property("Reason", &ThisStruct::Reason);
IMPLEMENT_STRUCT(FGameplayInteractionSlotUserData).Property("UserActor", &ThisStruct::UserActor);

IMPLEMENT_CLASS(UGameplayInteractionStateTreeSchema)
    .Property("ContextActorClass", &ThisClass::ContextActorClass, CPF_Edit)
    .Property("SmartObjectActorClass", &ThisClass::SmartObjectActorClass, CPF_Edit);

namespace
{
FStateTreeExternalDataDesc StructDesc(const TCHAR* Name, const UScriptStruct* Struct)
{
    // The descriptor is built from the name alone, and the struct type is then set through
    // ScriptStruct.
    FStateTreeExternalDataDesc Desc{FName(Name)};
    Desc.ScriptStruct = Struct;
    return Desc;
}
}

UGameplayInteractionStateTreeSchema::UGameplayInteractionStateTreeSchema()
{
    ContextActorClass = AActor::StaticClass();
    SmartObjectActorClass = AActor::StaticClass();
    // Both actor entries accept any AActor, the same class the two fields above start with.
    ContextDataDescs.Add(FStateTreeExternalDataDesc{FName(TEXT("Actor")), AActor::StaticClass()});
    ContextDataDescs.Add(FStateTreeExternalDataDesc{FName(TEXT("SmartObjectActor")), AActor::StaticClass()});
    ContextDataDescs.Add(StructDesc(TEXT("SmartObjectClaimedHandle"), FSmartObjectClaimHandle::StaticStruct()));
    ContextDataDescs.Add(StructDesc(TEXT("SlotEntranceHandle"), FSmartObjectSlotEntranceHandle::StaticStruct()));
    ContextDataDescs.Add(StructDesc(TEXT("AbortContext"), FGameplayInteractionAbortContext::StaticStruct()));
}
