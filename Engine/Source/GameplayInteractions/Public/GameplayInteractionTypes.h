#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "StateTree.h"
#include "Templates/SubclassOf.h"
#include "UObject/WeakObjectPtr.h"

// Why an interaction was cut short.
enum class EGameplayInteractionAbortReason : uint8
{
    Unset = 0,
    ExternalAbort = 1,
    InternalAbort = 2,
};
DECLARE_ENUM(EGameplayInteractionAbortReason)

// What an interaction's tree can read of an abort.
struct FGameplayInteractionAbortContext
{
    DECLARE_STRUCT(FGameplayInteractionAbortContext)

    EGameplayInteractionAbortReason Reason = EGameplayInteractionAbortReason::Unset;
};

// Slot data naming the actor interacting with the slot now.
struct FGameplayInteractionSlotUserData
{
    DECLARE_STRUCT(FGameplayInteractionSlotUserData)

    TWeakObjectPtr<AActor> UserActor;
};

// The schema of interaction trees: the interacting "Actor" and "SmartObjectActor" (of the classes
// below), and the structure data "SmartObjectClaimedHandle", "SlotEntranceHandle" and "AbortContext".
class UGameplayInteractionStateTreeSchema : public UStateTreeSchema
{
    DECLARE_CLASS(UGameplayInteractionStateTreeSchema, UStateTreeSchema)

public:
    UGameplayInteractionStateTreeSchema();

    UClass* GetContextActorClass() const { return ContextActorClass.Get(); }
    UClass* GetSmartObjectActorClass() const { return SmartObjectActorClass.Get(); }

    TSubclassOf<AActor> ContextActorClass;
    TSubclassOf<AActor> SmartObjectActorClass;
};
