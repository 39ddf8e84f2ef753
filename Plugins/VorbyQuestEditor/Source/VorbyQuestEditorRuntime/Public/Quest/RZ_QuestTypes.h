#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "GameFramework/Actor.h"
#include "GameplayTagContainer.h"
#include "RZ_CommonGraphAsset.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UWorld;

// A condition, instanced inside an asset, that must hold before something may start. The native
// answer is true; script classes override IsConditionMet.
class URZ_QuestStartCondition : public UObject
{
    DECLARE_CLASS(URZ_QuestStartCondition, UObject)

public:
    URZ_QuestStartCondition() = default;

    // Asks the script override when there is one, else the native answer.
    bool IsConditionMet(UWorld* World);
    virtual bool IsConditionMet_Implementation(UWorld* World) { return true; }

    // Every condition is a valid object that holds in World (none: true); asks in order and stops
    // at the first that fails.
    static bool AreAllMet(const TArray<TObjectPtr<URZ_QuestStartCondition>>& Conditions, UWorld* World);
};

// A step that a quest node runs, instanced inside the quest asset. What it does is the script
// class's; the native base does nothing.
class URZ_QuestAction : public UObject
{
    DECLARE_CLASS(URZ_QuestAction, UObject)

public:
    URZ_QuestAction() = default;
};

// The start node of a quest graph: the conditions under which the quest may be started and the
// actions it runs when it starts.
class URZ_QuestStartNode : public UObject
{
    DECLARE_CLASS(URZ_QuestStartNode, UObject)

public:
    URZ_QuestStartNode() = default;

    TArray<TObjectPtr<URZ_QuestStartCondition>> StartConditions;
    TArray<TObjectPtr<URZ_QuestAction>> StartActions;
};

// A quest graph asset: its identity, its group and its start node.
class URZ_QuestAsset : public URZ_CommonGraphAsset
{
    DECLARE_CLASS(URZ_QuestAsset, URZ_CommonGraphAsset)

public:
    URZ_QuestAsset() = default;

    FGameplayTag QuestTag;
    FGameplayTag QuestType;
    TObjectPtr<URZ_QuestStartNode> StartNode;
};

// The replicated state of the world's quests: which are active, which are ready to be turned in and
// which are completed. The server spawns it; every machine answers from its copy.
class ARZ_QuestReplicationActor : public AActor
{
    DECLARE_CLASS(ARZ_QuestReplicationActor, AActor)

public:
    ARZ_QuestReplicationActor();

    bool IsQuestActive(FGameplayTag QuestTag) const { return QuestTag.IsValid() && ActiveQuests.Contains(QuestTag); }
    bool IsQuestCompleted(FGameplayTag QuestTag) const { return QuestTag.IsValid() && CompletedQuests.Contains(QuestTag); }
    bool IsQuestReadyForTurnIn(FGameplayTag QuestTag) const { return QuestTag.IsValid() && ReadyForTurnInQuests.Contains(QuestTag); }
    // Neither active nor completed.
    bool IsQuestPendingActivation(FGameplayTag QuestTag) const { return !IsQuestActive(QuestTag) && !IsQuestCompleted(QuestTag); }

    TArray<FGameplayTag> ActiveQuests;
    TArray<FGameplayTag> ReadyForTurnInQuests;
    TArray<FGameplayTag> CompletedQuests;
};

// The world's quest state: the known quest assets by tag and the replication actor, which the
// server spawns when the world begins play.
class URZ_QuestStateSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_QuestStateSubsystem, UWorldSubsystem)

public:
    URZ_QuestStateSubsystem() = default;

    // The subsystem of the context object's world, or null.
    static URZ_QuestStateSubsystem* Get(const UObject* WorldContextObject);
    // The server's actor from the subsystem; elsewhere the first one among the world's actors. Null
    // when there is none.
    static ARZ_QuestReplicationActor* GetQuestReplicationActor(const UObject* WorldContextObject);

    void OnWorldBeginPlay(UWorld& InWorld) override;

    // Makes the quest known under its tag (replacing an earlier asset of that tag). False for a
    // missing quest or one without a tag.
    bool RegisterQuest(URZ_QuestAsset* Quest);
    URZ_QuestAsset* FindQuest(FGameplayTag QuestTag) const;
    // True when the quest is known and every start condition of its start node holds (a quest
    // without a start node or conditions may start). An invalid condition object fails.
    bool AreQuestStartConditionsMet(FGameplayTag QuestTag) const;

private:
    TMap<FGameplayTag, TObjectPtr<URZ_QuestAsset>> QuestsByTag;
    TWeakObjectPtr<ARZ_QuestReplicationActor> QuestReplicationActor;
};
