/*
 * Decides whether a quest may start and which finished quest can trigger it. Conditions form a
 * tree: the logic classes combine the answers of their children, while the completed-quest leaf
 * asks the replication actor. The script base classes forward each C++ call to a reflected event,
 * so the rule or action itself can live in script. The finished-quest trigger is separate from the
 * conditions: it names a payload type and category to listen for, then filters incoming payloads
 * by quest tag.
 */
#include "Quest/RZ_QuestStartConditions.h"

#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "Quest/RZ_QuestAsset.h"
#include "Quest/RZ_QuestReplicationActor.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "QuestTriggerTags.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_QuestStartCondition).Abstract();
IMPLEMENT_CLASS(URZ_QuestStartConditionAngelscriptBase)
    .Abstract()
    .Event("K2_IsConditionMet", &ThisClass::K2_IsConditionMet_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"WorldContext"})
    .Event("K2_GetDebugConditionContext", &ThisClass::K2_GetDebugConditionContext_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"WorldContextObject"})
    .Event("K2_Validate", &ThisClass::K2_Validate_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"ValidationContext"});
// Conditions are instanced subobjects. GetIndentation relies on a nested condition having its
// parent in its outer chain.
IMPLEMENT_CLASS(URZ_QuestStartCondition_Logic).Abstract().Property("Conditions", &ThisClass::Conditions, CPF_Edit | CPF_InstancedReference);
IMPLEMENT_CLASS(URZ_QuestStartCondition_And);
IMPLEMENT_CLASS(URZ_QuestStartCondition_Or);
IMPLEMENT_CLASS(URZ_QuestStartCondition_CompletedQuest).Property("QuestTag", &ThisClass::QuestTag, CPF_Edit);
IMPLEMENT_CLASS(URZ_QuestAction).Abstract();
IMPLEMENT_CLASS(URZ_QuestActionAngelscriptBase)
    .Abstract()
    .Event("K2_CanExecute", &ThisClass::K2_CanExecute_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"WorldContext", "PlayerContext"})
    .Event("K2_ExecuteAction", &ThisClass::K2_ExecuteAction_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"WorldContext", "PlayerContext"})
    .Event("K2_Validate", &ThisClass::K2_Validate_Implementation, FUNC_BlueprintEvent | FUNC_Const, {"ValidationContext"});
// Declaring the base struct lets OnStartTriggerFired read this payload as
// FRZ_CallbackSubsystemPayloadType and take the player from it.
IMPLEMENT_STRUCT(FRZ_QuestTrigger_FinishedQuest).Super<FRZ_CallbackSubsystemPayloadType>().Property("QuestTag", &ThisStruct::QuestTag);
IMPLEMENT_CLASS(URZ_QuestStartTrigger_FinishedQuest).Property("QuestTag", &ThisClass::QuestTag, CPF_Edit);


// An empty list passes. A null or invalid entry fails the whole list, unlike in the And condition,
// which skips such entries.
bool URZ_QuestStartCondition::AreAllMet(const TArray<TObjectPtr<URZ_QuestStartCondition>>& Conditions, UWorld* World)
{
    for (const TObjectPtr<URZ_QuestStartCondition>& Condition : Conditions)
    {
        if (!IsValid(Condition.Get()) || !Condition->IsConditionMet(World)) return false;
    }
    return true;
}

bool URZ_QuestStartConditionAngelscriptBase::IsConditionMet(UWorld* World) const
{
    // The event is looked up by this string, so it must match the name registered above. The
    // const_cast is needed because events are processed on a non-const object.
    return ProcessEventWithArgs<bool>(const_cast<URZ_QuestStartConditionAngelscriptBase*>(this), TEXT("K2_IsConditionMet"), static_cast<UObject*>(World));
}

FText URZ_QuestStartConditionAngelscriptBase::GetDebugConditionContext(UWorld* World) const
{
    return ProcessEventWithArgs<FText>(const_cast<URZ_QuestStartConditionAngelscriptBase*>(this), TEXT("K2_GetDebugConditionContext"), static_cast<UObject*>(World));
}

// Adds one "----" for this condition and one for each logic condition above it, stopping at the
// quest asset. An Or nested in a top-level And therefore gets "--------".
FString URZ_QuestStartCondition_Logic::GetIndentation() const
{
    FString Indentation;
    for (const UObject* Object = this; Object && !Object->IsA<URZ_QuestAsset>(); Object = Object->GetOuter())
    {
        if (Object->IsA<URZ_QuestStartCondition_Logic>()) Indentation += TEXT("----");
    }
    return Indentation;
}

// Puts each child's text on its own line below the prefix. With prefix "P" at top level and one
// completed-quest child for Quest.A, the result is "P", then "----Requires completed quest:
// Quest.A". Nested logic conditions add their own deeper lines the same way.
FText URZ_QuestStartCondition_Logic::DescribeConditions(UWorld* World, const TCHAR* Prefix) const
{
    FString Text = Prefix;
    const FString Indentation = GetIndentation();
    for (const URZ_QuestStartCondition* Condition : Conditions)
    {
        if (!IsValid(Condition)) continue;
        Text = FString::Printf(TEXT("%s\n%s%s"), *Text, *Indentation, *Condition->GetDebugConditionContext(World).ToString());
    }
    return FText::FromString(Text);
}

// Stops at the first child that is not met. Invalid children are skipped, so an empty list, or one
// with only invalid entries, counts as met.
bool URZ_QuestStartCondition_And::IsConditionMet(UWorld* World) const
{
    for (const URZ_QuestStartCondition* Condition : Conditions)
    {
        if (IsValid(Condition) && !Condition->IsConditionMet(World)) return false;
    }
    return true;
}

// Stops at the first child that is met. With no valid child nothing can be met, so an empty Or
// blocks the quest, the opposite of an empty And.
bool URZ_QuestStartCondition_Or::IsConditionMet(UWorld* World) const
{
    for (const URZ_QuestStartCondition* Condition : Conditions)
    {
        if (IsValid(Condition) && Condition->IsConditionMet(World)) return true;
    }
    return false;
}

bool URZ_QuestStartCondition_CompletedQuest::IsConditionMet(UWorld* World) const
{
    const ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(World);
    // Without a replication actor the quest counts as not completed, so the condition fails until
    // the actor exists.
    return Actor && Actor->IsQuestCompleted(QuestTag);
}

FText URZ_QuestStartCondition_CompletedQuest::GetDebugConditionContext(UWorld* World) const
{
    return FText::FromString(FString::Printf(TEXT("Requires completed quest: %s"), *QuestTag.ToString()));
}

bool URZ_QuestActionAngelscriptBase::CanExecute(UWorld* World, APlayerState* Player) const
{
    // Arguments are passed in the order of the registered parameter names: world first, then
    // player.
    return ProcessEventWithArgs<bool>(const_cast<URZ_QuestActionAngelscriptBase*>(this), TEXT("K2_CanExecute"), static_cast<UObject*>(World), Player);
}

void URZ_QuestActionAngelscriptBase::ExecuteAction(UWorld* World, APlayerState* Player) const
{
    ProcessEventWithArgs(const_cast<URZ_QuestActionAngelscriptBase*>(this), TEXT("K2_ExecuteAction"), static_cast<UObject*>(World), Player);
}

const UScriptStruct* URZ_QuestStartTrigger_FinishedQuest::GetPayloadType() const
{
    return StaticStruct<FRZ_QuestTrigger_FinishedQuest>();
}

// UnregisterStartTriggers asks for the category again to remove the callback, so it must not
// change while the trigger is registered.
FGameplayTag URZ_QuestStartTrigger_FinishedQuest::GetPayloadCategory() const
{
    return QuestTriggerTags::Triggers_FinishedQuest;
}

bool URZ_QuestStartTrigger_FinishedQuest::ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const
{
    const FRZ_QuestTrigger_FinishedQuest* Finished = Payload.GetPtr<FRZ_QuestTrigger_FinishedQuest>();
    // GetPtr gives null for a payload of another type, which then does not fire. The tags must be
    // equal: finishing Quest.A.B does not satisfy a trigger set to Quest.A.
    return Finished && Finished->QuestTag == QuestTag;
}

FText URZ_QuestStartTrigger_FinishedQuest::DescribeCallback(const UObject* WorldContextObject) const
{
    return FText::FromString(FString::Printf(TEXT("Finish quest: %s"), *QuestTag.ToString()));
}
