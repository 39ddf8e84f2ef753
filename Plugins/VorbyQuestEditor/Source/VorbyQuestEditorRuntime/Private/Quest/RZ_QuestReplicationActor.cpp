/*
 * Holds the quest state shared between server and clients and announces its changes. The quest
 * subsystem edits the arrays directly on the server and then calls an MC_ method, which sends a
 * reliable multicast through the reflected event of the same name. The matching _Implementation
 * runs on the server and on clients, brings the local arrays in line and broadcasts the delegates.
 * Because the arrays also replicate as properties, a change may already be present when the
 * multicast runs, so the implementations add only what is missing.
 */
#include "Quest/RZ_QuestReplicationActor.h"

#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

// AuxState is saved but skipped in replication, so clients do not receive it.
IMPLEMENT_STRUCT(FRZ_ActiveQuestObjective)
    .Property("QuestObjective", &ThisStruct::QuestObjective, CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("RepresentationState", &ThisStruct::RepresentationState, CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("AuxState", &ThisStruct::AuxState, CPF_SaveGame | CPF_RepSkip);

// The event names must match the strings the MC_ methods pass to ProcessEventWithArgs.
// ActiveQuests is the only array with a replication callback, which handles tracking of newly
// arrived quests.
IMPLEMENT_CLASS(ARZ_QuestReplicationActor)
    .Property("CompletedQuests", &ThisClass::CompletedQuests)
        .Replicated(COND_None)
    .Property("CompletedObjectives", &ThisClass::CompletedObjectives)
        .Replicated(COND_None)
    .Property("ActiveQuests", &ThisClass::ActiveQuests)
        .Replicated(COND_None, &ThisClass::OnRep_ActiveQuests)
    .Property("ActiveObjectives", &ThisClass::ActiveObjectives)
        .Replicated(COND_None)
    .Property("QuestsReadyForTurnIn", &ThisClass::QuestsReadyForTurnIn)
        .Replicated(COND_None)
    .Property("OnObjectiveRepresentationChanged", &ThisClass::OnObjectiveRepresentationChanged, CPF_BlueprintAssignable)
    .Property("OnQuestActivated", &ThisClass::OnQuestActivated, CPF_BlueprintAssignable)
    .Property("OnQuestCompleted", &ThisClass::OnQuestCompleted, CPF_BlueprintAssignable)
    .Property("OnObjectiveActivated", &ThisClass::OnObjectiveActivated, CPF_BlueprintAssignable)
    .Property("OnObjectiveCompleted", &ThisClass::OnObjectiveCompleted, CPF_BlueprintAssignable)
    .Function("GetActiveQuests", &ThisClass::GetActiveQuests, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetCompletedQuests", &ThisClass::GetCompletedQuests, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetQuestsReadyForTurnIn", &ThisClass::GetQuestsReadyForTurnIn, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetActiveObjectives", &ThisClass::GetActiveObjectives, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetCompletedObjectives", &ThisClass::GetCompletedObjectives, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetActiveObjectivesForQuest", &ThisClass::GetActiveObjectivesForQuest, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Quest"})
    .Function("GetCompletedObjectivesForQuest", &ThisClass::GetCompletedObjectivesForQuest, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Quest"})
    .Function("GetQuestObjectiveState", &ThisClass::GetQuestObjectiveState, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Objective"})
    .Function("GetQuestObjectiveAuxState", &ThisClass::GetQuestObjectiveAuxState, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Objective"})
    .Function("IsQuestActive", &ThisClass::IsQuestActive, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Quest"})
    .Function("IsQuestCompleted", &ThisClass::IsQuestCompleted, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Quest"})
    .Function("IsQuestReadyForTurnIn", &ThisClass::IsQuestReadyForTurnIn, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Quest"})
    .Function("IsQuestPendingActivation", &ThisClass::IsQuestPendingActivation, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Quest"})
    .Function("IsObjectiveActive", &ThisClass::IsObjectiveActive, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Objective"})
    .Function("IsObjectiveCompleted", &ThisClass::IsObjectiveCompleted, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Objective"})
    .Event("MC_ActivateQuest", &ThisClass::MC_ActivateQuest_Implementation, FUNC_Net | FUNC_NetMulticast | FUNC_NetReliable, {"Quest", "EffectingPlayer"})
    .Event("MC_CompleteQuest", &ThisClass::MC_CompleteQuest_Implementation, FUNC_Net | FUNC_NetMulticast | FUNC_NetReliable, {"Quest", "EffectingPlayer"})
    .Event("MC_ActivateObjective", &ThisClass::MC_ActivateObjective_Implementation, FUNC_Net | FUNC_NetMulticast | FUNC_NetReliable,
           {"Objective", "RepresentationState"})
    .Event("MC_CompleteObjective", &ThisClass::MC_CompleteObjective_Implementation, FUNC_Net | FUNC_NetMulticast | FUNC_NetReliable, {"Objective"})
    .Event("MC_OnRepresentationChanged", &ThisClass::MC_OnRepresentationChanged_Implementation, FUNC_Net | FUNC_NetMulticast | FUNC_NetReliable,
           {"Objective", "RepresentationState"})
    .Event("MC_MarkQuestReadyForTurnIn", &ThisClass::MC_MarkQuestReadyForTurnIn_Implementation,
           FUNC_Net | FUNC_NetMulticast | FUNC_NetReliable | FUNC_BlueprintCallable, {"Quest"});

ARZ_QuestReplicationActor::ARZ_QuestReplicationActor()
{
    PrimaryActorTick.bCanEverTick = false;
    bReplicates = true;
    // Keeps distance to a player from deciding who gets quest state; without it some clients could
    // miss updates and multicasts.
    bAlwaysRelevant = true;
}

void ARZ_QuestReplicationActor::BeginPlay()
{
    Super::BeginPlay();
    // Runs on each machine where the actor begins play, so a client's subsystem also learns when
    // the replicated actor is there.
    if (URZ_QuestStateSubsystem* Subsystem = URZ_QuestStateSubsystem::Get(this)) Subsystem->BroadcastQuestReplicationActorAvailable(this);
}

// Returns copies of the keys only. The states have to be fetched for each objective through
// GetQuestObjectiveState.
TArray<FRZ_QuestObjective> ARZ_QuestReplicationActor::GetActiveObjectivesForQuest(FGameplayTag Quest) const
{
    TArray<FRZ_QuestObjective> Found;
    for (const FRZ_ActiveQuestObjective& Entry : ActiveObjectives)
    {
        if (Entry.QuestObjective.Quest == Quest) Found.Add(Entry.QuestObjective);
    }
    return Found;
}

TArray<FRZ_QuestObjective> ARZ_QuestReplicationActor::GetCompletedObjectivesForQuest(FGameplayTag Quest) const
{
    return CompletedObjectives.FilterByPredicate([Quest](const FRZ_QuestObjective& Objective) { return Objective.Quest == Quest; });
}

// The pointer leads into ActiveObjectives and is valid only until the array is next changed, so
// use it at once and do not store it.
FRZ_ActiveQuestObjective* ARZ_QuestReplicationActor::FindActiveObjective(const FRZ_QuestObjective& Objective)
{
    return ActiveObjectives.FindByPredicate([&](const FRZ_ActiveQuestObjective& Entry) { return Entry.QuestObjective == Objective; });
}

const FRZ_ActiveQuestObjective* ARZ_QuestReplicationActor::FindActiveObjective(const FRZ_QuestObjective& Objective) const
{
    return ActiveObjectives.FindByPredicate([&](const FRZ_ActiveQuestObjective& Entry) { return Entry.QuestObjective == Objective; });
}

// State exists only while an objective is active. A completed or unknown one gives an empty
// struct, which looks the same as an active one whose state was never set.
FInstancedStruct ARZ_QuestReplicationActor::GetQuestObjectiveState(const FRZ_QuestObjective& Objective) const
{
    const FRZ_ActiveQuestObjective* Entry = FindActiveObjective(Objective);
    return Entry ? Entry->RepresentationState : FInstancedStruct();
}

// On clients this is empty even for an active objective, because AuxState is not replicated.
FInstancedStruct ARZ_QuestReplicationActor::GetQuestObjectiveAuxState(const FRZ_QuestObjective& Objective) const
{
    const FRZ_ActiveQuestObjective* Entry = FindActiveObjective(Objective);
    return Entry ? Entry->AuxState : FInstancedStruct();
}

// Goes through the reflected event so that the engine can send it to clients; calling the
// _Implementation directly would only run it locally. The arguments must keep the order and types
// of the implementation's parameters. The other MC_ methods work the same way.
void ARZ_QuestReplicationActor::MC_ActivateQuest(FGameplayTag Quest, APlayerState* EffectingPlayer)
{
    ProcessEventWithArgs(this, TEXT("MC_ActivateQuest"), Quest, EffectingPlayer);
}

void ARZ_QuestReplicationActor::MC_CompleteQuest(FGameplayTag Quest, APlayerState* EffectingPlayer)
{
    ProcessEventWithArgs(this, TEXT("MC_CompleteQuest"), Quest, EffectingPlayer);
}

void ARZ_QuestReplicationActor::MC_ActivateObjective(const FRZ_QuestObjective& Objective, const FInstancedStruct& RepresentationState)
{
    ProcessEventWithArgs(this, TEXT("MC_ActivateObjective"), Objective, RepresentationState);
}

void ARZ_QuestReplicationActor::MC_CompleteObjective(const FRZ_QuestObjective& Objective)
{
    ProcessEventWithArgs(this, TEXT("MC_CompleteObjective"), Objective);
}

void ARZ_QuestReplicationActor::MC_OnRepresentationChanged(const FRZ_QuestObjective& Objective, const FInstancedStruct& RepresentationState)
{
    ProcessEventWithArgs(this, TEXT("MC_OnRepresentationChanged"), Objective, RepresentationState);
}

void ARZ_QuestReplicationActor::MC_MarkQuestReadyForTurnIn(FGameplayTag Quest)
{
    ProcessEventWithArgs(this, TEXT("MC_MarkQuestReadyForTurnIn"), Quest);
}

// Reached from both the activation multicast and OnRep_ActiveQuests, in whichever order they
// arrive. The first call sets the tracked quest and a later one finds it valid, so a quest already
// tracked is not replaced.
void ARZ_QuestReplicationActor::TrackIfNothingTracked(FGameplayTag Quest)
{
    URZ_QuestStateSubsystem* Subsystem = URZ_QuestStateSubsystem::Get(this);
    if (Subsystem && !Subsystem->GetCurrentlyTrackedQuest().IsValid()) Subsystem->TrackQuest(Quest);
}

void ARZ_QuestReplicationActor::MC_ActivateQuest_Implementation(FGameplayTag Quest, APlayerState* EffectingPlayer)
{
    // StartQuest has already added the quest on the server, and a client may have received the
    // array first, hence AddUnique.
    ActiveQuests.AddUnique(Quest);
    TrackIfNothingTracked(Quest);
    OnQuestActivated.Broadcast(Quest, EffectingPlayer);
}

// ActiveQuests is left alone here: CompleteQuest removes the quest on the server, and clients get
// that through property replication.
void ARZ_QuestReplicationActor::MC_CompleteQuest_Implementation(FGameplayTag Quest, APlayerState* EffectingPlayer)
{
    CompletedQuests.AddUnique(Quest);
    // CompleteQuest does not clear this mark itself, so on the server too it goes away here.
    QuestsReadyForTurnIn.Remove(Quest);
    URZ_QuestStateSubsystem* Subsystem = URZ_QuestStateSubsystem::Get(this);
    // Each machine has its own tracked quest. The server's was cleared in CompleteQuest, while a
    // client's is cleared here, and only if it is the quest that finished.
    if (Subsystem && Subsystem->GetCurrentlyTrackedQuest() == Quest) Subsystem->TrackQuest(FGameplayTag());
    OnQuestCompleted.Broadcast(Quest, EffectingPlayer);
}

void ARZ_QuestReplicationActor::MC_ActivateObjective_Implementation(const FRZ_QuestObjective& Objective, const FInstancedStruct& RepresentationState)
{
    // On the server the entry exists with its AuxState and must be kept. A client that has not yet
    // received the array gets a new entry from the multicast's arguments.
    if (!FindActiveObjective(Objective))
    {
        FRZ_ActiveQuestObjective& Entry = ActiveObjectives.AddDefaulted_GetRef();
        Entry.QuestObjective = Objective;
        Entry.RepresentationState = RepresentationState;
    }
    OnObjectiveActivated.Broadcast(Objective);
    // Announcing the representation as well gives listeners the initial state without waiting for
    // its first change.
    OnObjectiveRepresentationChanged.Broadcast(Objective);
}

void ARZ_QuestReplicationActor::MC_CompleteObjective_Implementation(const FRZ_QuestObjective& Objective)
{
    CompletedObjectives.AddUnique(Objective);
    // On the server CompleteObjective has already removed the entry, so not finding it is normal.
    const int32 Index = ActiveObjectives.IndexOfByPredicate([&](const FRZ_ActiveQuestObjective& Entry) { return Entry.QuestObjective == Objective; });
    if (Index != INDEX_NONE) ActiveObjectives.RemoveAt(Index);
    OnObjectiveCompleted.Broadcast(Objective);
}

void ARZ_QuestReplicationActor::MC_OnRepresentationChanged_Implementation(const FRZ_QuestObjective& Objective, const FInstancedStruct& RepresentationState)
{
    if (FRZ_ActiveQuestObjective* Entry = FindActiveObjective(Objective))
    {
        Entry->RepresentationState = RepresentationState;
    }
    else
    {
        // An update for an objective not yet listed creates its entry, so the state is not lost. A
        // later activation finds that entry and adds no second one.
        FRZ_ActiveQuestObjective& Added = ActiveObjectives.AddDefaulted_GetRef();
        Added.QuestObjective = Objective;
        Added.RepresentationState = RepresentationState;
    }
    OnObjectiveRepresentationChanged.Broadcast(Objective);
}

void ARZ_QuestReplicationActor::MC_MarkQuestReadyForTurnIn_Implementation(FGameplayTag Quest)
{
    // Only an active quest can be marked, and marking it twice changes nothing. The mark is
    // removed on completion or by DebugDeactivateQuest.
    if (ActiveQuests.Contains(Quest)) QuestsReadyForTurnIn.AddUnique(Quest);
}

// Gives clients that joined after the activation multicast a tracked quest, since multicasts are
// not repeated for them. Only quests missing from the previous array count: going from {A} to {A,
// B} offers B alone, and a removal offers nothing. If several are new and nothing is tracked, the
// first in the array is taken.
void ARZ_QuestReplicationActor::OnRep_ActiveQuests(const TArray<FGameplayTag>& Previous)
{
    for (const FGameplayTag& Quest : ActiveQuests)
    {
        if (!Previous.Contains(Quest)) TrackIfNothingTracked(Quest);
    }
}
