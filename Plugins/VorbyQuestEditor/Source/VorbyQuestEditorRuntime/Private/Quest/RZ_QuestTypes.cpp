/*
 * Registers the quest types with reflection and keeps a lookup of quests by tag beside one
 * replicated actor that carries quest progress. RegisterQuest fills the lookup, and
 * AreQuestStartConditionsMet reads it and runs the start node's conditions. The actor is spawned
 * when play begins, except on a client, which finds the replicated copy by searching its world.
 */
#include "Quest/RZ_QuestTypes.h"

#include "Engine/World.h"
#include "EngineUtils.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_QuestStartCondition)
    .Event("IsConditionMet", &ThisClass::IsConditionMet_Implementation, FUNC_BlueprintCallable, {"World"});

IMPLEMENT_CLASS(URZ_QuestAction);

IMPLEMENT_CLASS(URZ_QuestStartNode)
    .Property("StartConditions", &ThisClass::StartConditions, CPF_Edit | CPF_InstancedReference)
    .Property("StartActions", &ThisClass::StartActions, CPF_Edit | CPF_InstancedReference);

IMPLEMENT_CLASS(URZ_QuestAsset)
    .Property("QuestTag", &ThisClass::QuestTag, CPF_Edit)
    .Property("QuestType", &ThisClass::QuestType, CPF_Edit)
    .Property("StartNode", &ThisClass::StartNode, CPF_Edit | CPF_InstancedReference);

// The three lists replicate with no condition, so they go to every connection that receives the
// actor.
IMPLEMENT_CLASS(ARZ_QuestReplicationActor)
    .Property("ActiveQuests", &ThisClass::ActiveQuests, CPF_None)
        .Replicated(COND_None)
    .Property("ReadyForTurnInQuests", &ThisClass::ReadyForTurnInQuests, CPF_None)
        .Replicated(COND_None)
    .Property("CompletedQuests", &ThisClass::CompletedQuests, CPF_None)
        .Replicated(COND_None)
    .Function("IsQuestActive", &ThisClass::IsQuestActive, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"QuestTag"})
    .Function("IsQuestCompleted", &ThisClass::IsQuestCompleted, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"QuestTag"})
    .Function("IsQuestReadyForTurnIn", &ThisClass::IsQuestReadyForTurnIn, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"QuestTag"})
    .Function("IsQuestPendingActivation", &ThisClass::IsQuestPendingActivation, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"QuestTag"});

IMPLEMENT_CLASS(URZ_QuestStateSubsystem);

bool URZ_QuestStartCondition::IsConditionMet(UWorld* World)
{
    // The call goes through the reflected event, so this string must match the name registered for
    // the class.
    return ProcessEventWithArgs<bool>(this, TEXT("IsConditionMet"), World);
}

// Stops at the first failure. An empty list passes, but a null or invalid entry counts as not met.
bool URZ_QuestStartCondition::AreAllMet(const TArray<TObjectPtr<URZ_QuestStartCondition>>& Conditions, UWorld* World)
{
    for (const TObjectPtr<URZ_QuestStartCondition>& Condition : Conditions)
    {
        if (!IsValid(Condition.Get()) || !Condition->IsConditionMet(World)) return false;
    }
    return true;
}

ARZ_QuestReplicationActor::ARZ_QuestReplicationActor()
{
    // Replication creates the actor on clients, and constant relevance keeps distance from a
    // player from removing it there. The client search in GetQuestReplicationActor depends on
    // both.
    bReplicates = true;
    bAlwaysRelevant = true;
}

URZ_QuestStateSubsystem* URZ_QuestStateSubsystem::Get(const UObject* WorldContextObject)
{
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? World->GetSubsystem<URZ_QuestStateSubsystem>() : nullptr;
}

ARZ_QuestReplicationActor* URZ_QuestStateSubsystem::GetQuestReplicationActor(const UObject* WorldContextObject)
{
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    if (!World) return nullptr;
    if (World->GetNetMode() != NM_Client)
    {
        const URZ_QuestStateSubsystem* Subsystem = World->GetSubsystem<URZ_QuestStateSubsystem>();
        // If the stored actor is not valid, the search below is used here too, so null means the
        // world holds no valid actor at all.
        if (Subsystem && Subsystem->QuestReplicationActor.IsValid()) return Subsystem->QuestReplicationActor.Get();
    }
    for (TActorIterator<ARZ_QuestReplicationActor> It(World); It; ++It)
    {
        if (IsValid(*It)) return *It;
    }
    return nullptr;
}

void URZ_QuestStateSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    // A client must wait for the replicated actor, and an actor that already exists is kept, so
    // this does not spawn a second one.
    if (InWorld.GetNetMode() == NM_Client || QuestReplicationActor.IsValid()) return;
    QuestReplicationActor = InWorld.SpawnActor<ARZ_QuestReplicationActor>();
}

bool URZ_QuestStateSubsystem::RegisterQuest(URZ_QuestAsset* Quest)
{
    if (!IsValid(Quest) || !Quest->QuestTag.IsValid()) return false;
    // The tag is the key: registering another quest with the same tag replaces the earlier one.
    QuestsByTag.Add(Quest->QuestTag, Quest);
    return true;
}

URZ_QuestAsset* URZ_QuestStateSubsystem::FindQuest(FGameplayTag QuestTag) const
{
    const TObjectPtr<URZ_QuestAsset>* Found = QuestsByTag.Find(QuestTag);
    // An entry can remain after its quest has become invalid. It is then reported as not found.
    return Found && IsValid(Found->Get()) ? Found->Get() : nullptr;
}

bool URZ_QuestStateSubsystem::AreQuestStartConditionsMet(FGameplayTag QuestTag) const
{
    const URZ_QuestAsset* Quest = FindQuest(QuestTag);
    if (!Quest) return false;
    // A registered quest without a valid start node has no conditions to fail, so it may start. An
    // unregistered tag was already answered with false above.
    return !IsValid(Quest->StartNode.Get()) || URZ_QuestStartCondition::AreAllMet(Quest->StartNode->StartConditions, GetWorld());
}
