#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "UObject/DynamicDelegates.h"
#include "GameplayTagContainer.h"
#include "Quest/RZ_QuestAsset.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/SharedPointer.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APlayerState;
class ARZ_QuestReplicationActor;
class URZ_CallbackObjectTriggerBase;
class URZ_QuestBaseNode;
class URZ_QuestSubsystemSaveObject;
struct FStreamableHandle;

// How an objective completes: normally (checked first, then the quest moves on from it), or closed
// because a flow it fed has passed (neither checked nor moved on from).
enum class ERZ_ObjectiveCompletionMode : uint8
{
    Normal,
    Closing,
};

// The subsystem's events: script events (bound by function name) and their native twins, raised together.
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FRZ_OnTrackedQuestChangedDynamic, FGameplayTag, QuestTag);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FRZ_OnQuestDeactivatedDynamic, FGameplayTag, QuestTag, APlayerState*, PlayerState);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FRZ_OnQuestReplicationActorAvailableDynamic, ARZ_QuestReplicationActor*, ReplicationActor);
DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnTrackedQuestChanged, FGameplayTag);
DECLARE_MULTICAST_DELEGATE_TwoParams(FRZ_OnQuestDeactivated, FGameplayTag, APlayerState*);
DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnQuestReplicationActorAvailable, ARZ_QuestReplicationActor*);

// Runs the world's quests. Every machine loads the quest assets and keeps its own tracked quest;
// the server (and standalone play) also spawns the replication actor that holds the state all
// players see, listens for the start triggers of quests not yet started and for the verbs of
// active objectives, and advances quests, writing each step to the actor's lists and announcing it
// with the actor's multicasts. Clients never advance quests. Game thread only.
class URZ_QuestStateSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_QuestStateSubsystem, UWorldSubsystem)

public:
    URZ_QuestStateSubsystem() = default;

    static URZ_QuestStateSubsystem* Get(const UObject* WorldContextObject);

    DECLARE_MULTICAST_DELEGATE_OneParam(FOnLifetimeEvent, URZ_QuestStateSubsystem*);
    // Told when the subsystem of any world has initialized and when it is about to deinitialize
    // (developer tools attach their debug windows by these).
    static FOnLifetimeEvent& OnSubsystemInitialized();
    static FOnLifetimeEvent& OnSubsystemDeinitialized();
    // The server's actor from the subsystem; on a client the first one among the world's actors.
    static ARZ_QuestReplicationActor* GetQuestReplicationActor(const UObject* WorldContextObject);

    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void OnWorldBeginPlay(UWorld& InWorld) override;
    void Deinitialize() override;

    // Adds a loaded quest asset as the asset load does: only a compiled one, with a tag (logged
    // otherwise). Rebuilds the listeners. False when the quest was not added.
    bool RegisterQuest(URZ_QuestAsset* Quest);
    URZ_QuestAsset* GetQuestAssetByTag(FGameplayTag QuestTag) const;
    const TArray<TObjectPtr<URZ_QuestAsset>>& GetLoadedQuests() const { return LoadedQuests; }
    URZ_QuestBaseNode* FindQuestNode(const FRZ_QuestObjective& Objective) const;
    bool AreQuestStartConditionsMet(FGameplayTag QuestTag) const;

    bool TrackQuest(FGameplayTag QuestTag);
    FGameplayTag GetCurrentlyTrackedQuest() const { return CurrentlyTrackedQuest; }

    // Server-side steps of a quest, on behalf of Player.
    void StartQuest(FGameplayTag QuestTag, APlayerState* Player);
    void ActivateObjective(FGameplayTag QuestTag, const FGuid& ObjectiveID, APlayerState* Player);
    void CompleteObjective(FGameplayTag QuestTag, const FGuid& ObjectiveID, APlayerState* Player, ERZ_ObjectiveCompletionMode Mode);
    void CompleteQuest(FGameplayTag QuestTag, APlayerState* Player);
    // Starts the quest for the first player without its start conditions, then its debug actions.
    void DebugActivateQuest(FGameplayTag QuestTag);
    // Debug steps: back to not started (active state dropped, no multicast, the tracked quest and
    // ready mark cleared), and a completed quest made startable again.
    void DebugDeactivateQuest(FGameplayTag QuestTag);
    void DebugDecompleteQuest(FGameplayTag QuestTag);
    // The debug window's "Finish": completes an active quest for the first player when its end
    // node's completion actions can run.
    void DebugFinishQuest(FGameplayTag QuestTag);
    // The debug window's "[+]": completes an objective (normal mode) for the first player.
    void DebugCompleteObjective(FGameplayTag QuestTag, const FGuid& ObjectiveID);

    bool CanExecuteQuestActions(UWorld* World, APlayerState* Player, const TArray<TObjectPtr<URZ_QuestAction>>& Actions) const;

    // Creates the replication actor and the save object once (server and standalone).
    void TryInitializeQuestState();
    // Drops every listener and registers them again from the current state.
    void RebuildQuestListeners();
    bool IsQuestStateInitialized() const { return bInitialized; }
    bool AreQuestsLoaded() const { return bQuestsLoaded; }
    void MarkInitializedFromSave() { bInitializedFromSave = true; }
    URZ_QuestSubsystemSaveObject* GetSaveObject() const { return SaveObject.Get(); }
    int32 NumObjectiveCallbacks() const { return ObjectiveCallbacks.Num(); }
    int32 NumStartTriggerCallbacks() const { return StartTriggerCallbacks.Num(); }

    FRZ_OnTrackedQuestChangedDynamic OnCurrentlyTrackedQuestChanged;
    FRZ_OnQuestDeactivatedDynamic OnQuestDeactivated;
    FRZ_OnQuestReplicationActorAvailableDynamic OnQuestReplicationActorBecameAvailable;
    FRZ_OnTrackedQuestChanged OnCurrentlyTrackedQuestChangedNative;
    FRZ_OnQuestDeactivated OnQuestDeactivatedNative;
    FRZ_OnQuestReplicationActorAvailable OnQuestReplicationActorBecameAvailableNative;
    // Raise both the script event and its native twin.
    void BroadcastQuestReplicationActorAvailable(ARZ_QuestReplicationActor* ReplicationActor);

private:
    void OnQuestAssetsLoaded();
    bool IsRunnableWorld() const;
    void RegisterStartTriggers(URZ_QuestAsset* Quest);
    void UnregisterStartTriggers(URZ_QuestAsset* Quest);
    void OnStartTriggerFired(const FInstancedStruct& Payload, TWeakObjectPtr<URZ_QuestStartNode> StartNode,
                             TWeakObjectPtr<URZ_CallbackObjectTriggerBase> Trigger);
    void RegisterObjectiveCallback(const FRZ_QuestObjective& Key);
    void UnregisterObjectiveCallback(const FRZ_QuestObjective& Key);
    void RemoveObjectiveWorldState(const FRZ_QuestObjective& Key);
    bool CanAdvanceFromNode(URZ_QuestBaseNode* Node, const FGuid& PendingObjective, APlayerState* Player) const;
    bool CanAdvanceFromNodeWithin(URZ_QuestBaseNode* Node, const FGuid& PendingObjective, APlayerState* Player,
                                  TSet<const URZ_QuestBaseNode*>& Checked) const;
    // A quest that may run: its graph compiled and passes its check; otherwise logged and refused.
    bool IsRunnableQuest(const URZ_QuestAsset* Quest) const;
    void AdvanceFromObjective(FGameplayTag QuestTag, URZ_QuestBaseNode* Node, APlayerState* Player);
    void EnterFlowNode(FGameplayTag QuestTag, URZ_QuestFlowNode* Flow, APlayerState* Player);
    bool TryFinishQuestAfterNode(FGameplayTag QuestTag, URZ_QuestBaseNode* Node, APlayerState* Player);
    void ActivateFollowers(FGameplayTag QuestTag, URZ_QuestBaseNode* Node, APlayerState* Player);
    APlayerState* GetFirstPlayerState() const;

    bool bInitialized = false;
    bool bQuestsLoaded = false;
    bool bInitializedFromSave = false;
    bool bInitializing = false;
    bool bLoadDoneDuringInitialize = false;
    TObjectPtr<ARZ_QuestReplicationActor> QuestReplicationActor;
    TObjectPtr<URZ_QuestSubsystemSaveObject> SaveObject;
    TArray<TObjectPtr<URZ_QuestAsset>> LoadedQuests;
    FGameplayTag CurrentlyTrackedQuest;
    TArray<FRZ_QuestObjective> ProcessedCompletionQuests;
    // The flow nodes being entered now (a flow's successors may lead to another flow, not back to it),
    // and those passed since the first of them was entered.
    TArray<const URZ_QuestFlowNode*> FlowsBeingEntered;
    TSet<const URZ_QuestFlowNode*> FlowsPassed;
    TMap<FRZ_QuestObjective, FDelegateHandle> ObjectiveCallbacks;
    TArray<TPair<TWeakObjectPtr<URZ_CallbackObjectTriggerBase>, FDelegateHandle>> StartTriggerCallbacks;
    TSharedPtr<FStreamableHandle> LoadHandle;
};
