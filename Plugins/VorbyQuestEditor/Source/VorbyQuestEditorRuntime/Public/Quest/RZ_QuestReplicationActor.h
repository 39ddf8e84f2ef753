#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GameFramework/Actor.h"
#include "GameplayTagContainer.h"
#include "Quest/RZ_QuestAsset.h"
#include "StructUtils/InstancedStruct.h"

class APlayerState;

// An active objective with its replicated progress and the verb's server-side bookkeeping.
struct FRZ_ActiveQuestObjective
{
    DECLARE_STRUCT(FRZ_ActiveQuestObjective)

    FRZ_QuestObjective QuestObjective;
    FInstancedStruct RepresentationState;
    // Saved, never replicated: empty on clients.
    FInstancedStruct AuxState;
};

// Script-assignable: scripts and objects bind reflected functions of these signatures.
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FRZ_OnQuestObjectiveEvent, const FRZ_QuestObjective&, Objective);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FRZ_OnQuestEvent, FGameplayTag, QuestTag, APlayerState*, EffectingPlayer);

// The quest state of the world for every player: active, completed and ready-for-turn-in quests,
// active and completed objectives. The server changes the lists and announces each step with a
// reliable multicast that updates the lists on every machine and raises the events; the lists also
// replicate whole, so a late joiner gets the state without the events.
class ARZ_QuestReplicationActor : public AActor
{
    DECLARE_CLASS(ARZ_QuestReplicationActor, AActor)

public:
    ARZ_QuestReplicationActor();

    void BeginPlay() override;

    TArray<FGameplayTag> GetActiveQuests() const { return ActiveQuests; }
    TArray<FGameplayTag> GetCompletedQuests() const { return CompletedQuests; }
    TArray<FGameplayTag> GetQuestsReadyForTurnIn() const { return QuestsReadyForTurnIn; }
    TArray<FRZ_ActiveQuestObjective> GetActiveObjectives() const { return ActiveObjectives; }
    TArray<FRZ_QuestObjective> GetCompletedObjectives() const { return CompletedObjectives; }
    TArray<FRZ_QuestObjective> GetActiveObjectivesForQuest(FGameplayTag Quest) const;
    TArray<FRZ_QuestObjective> GetCompletedObjectivesForQuest(FGameplayTag Quest) const;
    FInstancedStruct GetQuestObjectiveState(const FRZ_QuestObjective& Objective) const;
    FInstancedStruct GetQuestObjectiveAuxState(const FRZ_QuestObjective& Objective) const;
    bool IsQuestActive(FGameplayTag Quest) const { return ActiveQuests.Contains(Quest); }
    bool IsQuestCompleted(FGameplayTag Quest) const { return CompletedQuests.Contains(Quest); }
    bool IsQuestReadyForTurnIn(FGameplayTag Quest) const { return QuestsReadyForTurnIn.Contains(Quest); }
    bool IsQuestPendingActivation(FGameplayTag Quest) const { return !IsQuestActive(Quest) && !IsQuestCompleted(Quest); }
    bool IsObjectiveActive(const FRZ_QuestObjective& Objective) const { return FindActiveObjective(Objective) != nullptr; }
    bool IsObjectiveCompleted(const FRZ_QuestObjective& Objective) const { return CompletedObjectives.Contains(Objective); }

    // Reliable multicasts: called on the server after it changed its lists.
    void MC_ActivateQuest(FGameplayTag Quest, APlayerState* EffectingPlayer);
    void MC_CompleteQuest(FGameplayTag Quest, APlayerState* EffectingPlayer);
    void MC_ActivateObjective(const FRZ_QuestObjective& Objective, const FInstancedStruct& RepresentationState);
    void MC_CompleteObjective(const FRZ_QuestObjective& Objective);
    void MC_OnRepresentationChanged(const FRZ_QuestObjective& Objective, const FInstancedStruct& RepresentationState);
    void MC_MarkQuestReadyForTurnIn(FGameplayTag Quest);

    void MC_ActivateQuest_Implementation(FGameplayTag Quest, APlayerState* EffectingPlayer);
    void MC_CompleteQuest_Implementation(FGameplayTag Quest, APlayerState* EffectingPlayer);
    void MC_ActivateObjective_Implementation(const FRZ_QuestObjective& Objective, const FInstancedStruct& RepresentationState);
    void MC_CompleteObjective_Implementation(const FRZ_QuestObjective& Objective);
    void MC_OnRepresentationChanged_Implementation(const FRZ_QuestObjective& Objective, const FInstancedStruct& RepresentationState);
    void MC_MarkQuestReadyForTurnIn_Implementation(FGameplayTag Quest);
    void OnRep_ActiveQuests(const TArray<FGameplayTag>& Previous);

    // The server's direct access for the quest state subsystem, its save handler and debug tools.
    FRZ_ActiveQuestObjective* FindActiveObjective(const FRZ_QuestObjective& Objective);
    const FRZ_ActiveQuestObjective* FindActiveObjective(const FRZ_QuestObjective& Objective) const;
    TArray<FGameplayTag>& MutableActiveQuests() { return ActiveQuests; }
    TArray<FGameplayTag>& MutableCompletedQuests() { return CompletedQuests; }
    TArray<FGameplayTag>& MutableQuestsReadyForTurnIn() { return QuestsReadyForTurnIn; }
    TArray<FRZ_ActiveQuestObjective>& MutableActiveObjectives() { return ActiveObjectives; }
    TArray<FRZ_QuestObjective>& MutableCompletedObjectives() { return CompletedObjectives; }

    FRZ_OnQuestObjectiveEvent OnObjectiveRepresentationChanged;
    FRZ_OnQuestEvent OnQuestActivated;
    FRZ_OnQuestEvent OnQuestCompleted;
    FRZ_OnQuestObjectiveEvent OnObjectiveActivated;
    FRZ_OnQuestObjectiveEvent OnObjectiveCompleted;

private:
    void TrackIfNothingTracked(FGameplayTag Quest);

    TArray<FGameplayTag> CompletedQuests;
    TArray<FRZ_QuestObjective> CompletedObjectives;
    TArray<FGameplayTag> ActiveQuests;
    TArray<FRZ_ActiveQuestObjective> ActiveObjectives;
    TArray<FGameplayTag> QuestsReadyForTurnIn;
};
