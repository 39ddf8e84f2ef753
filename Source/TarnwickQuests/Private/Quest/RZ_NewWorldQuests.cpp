/*
 * Starts the configured quests of a new world and describes the state of all loaded quests for the
 * summary reports. StartNewWorldQuests runs where the world is not a client and returns the quests
 * it got going. DescribeQuests only reads: it takes the quests from the state subsystem and their
 * progress from the replication actor, and is handed to the summary line as a callback.
 */
#include "Quest/RZ_NewWorldQuests.h"

#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "Quest/RZ_QuestAsset.h"
#include "Quest/RZ_QuestReplicationActor.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "System/TarnwickSummaryLines.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_NewWorldQuestSettings).Property("Quests", &ThisClass::Quests, CPF_Config | CPF_Edit).Config("Game");

namespace
{
DEFINE_LOG_CATEGORY_STATIC(LogNewWorldQuests, Log, All);

// The furthest state is tested first, so a quest that is both active and ready reads as ready to
// turn in. A quest that is still pending activation matches none of the tests and reads as not
// started.
const TCHAR* DescribeQuestState(const ARZ_QuestReplicationActor& Actor, FGameplayTag Quest)
{
    if (Actor.IsQuestCompleted(Quest)) return TEXT("completed");
    if (Actor.IsQuestReadyForTurnIn(Quest)) return TEXT("ready to turn in");
    if (Actor.IsQuestActive(Quest)) return TEXT("active");
    return TEXT("not started");
}

const TCHAR* DescribeObjectiveState(const ARZ_QuestReplicationActor& Actor, const FRZ_QuestObjective& Objective)
{
    if (Actor.IsObjectiveCompleted(Objective)) return TEXT("done");
    if (Actor.IsObjectiveActive(Objective)) return TEXT("active");
    return TEXT("waiting");
}

// The quests end each report of a world: as the world is made, at a host's end and at a client's.
const FTarnwickSummaryLine GQuestsLine(TEXT("Quests.States"),
                                       {{ETarnwickReport::NewWorld, 800}, {ETarnwickReport::HostEnd, 800}, {ETarnwickReport::ClientEnd, 700}},
                                       &RZNewWorldQuests::DescribeQuests);
}

TArray<FGameplayTag> RZNewWorldQuests::StartNewWorldQuests(UWorld* World, APlayerState* Player)
{
    TArray<FGameplayTag> Started;
    URZ_QuestStateSubsystem* QuestState = URZ_QuestStateSubsystem::Get(World);
    if (!QuestState || !World || World->GetNetMode() == NM_Client || !IsValid(Player)) return Started;
    // Runs before the replication actor is fetched and the quests are looked up, since both depend
    // on the quest state being set up.
    QuestState->TryInitializeQuestState();
    const ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(World);
    if (!Actor) return Started;
    for (const FGameplayTag& Quest : GetDefault<URZ_NewWorldQuestSettings>()->Quests)
    {
        if (!QuestState->GetQuestAssetByTag(Quest))
        {
            UE_LOG(LogNewWorldQuests, Warning, TEXT("The new world's quest %s is not loaded"), *Quest.ToString());
            continue;
        }
        // Checked inside the loop, after the earlier quests of the list were started, so the
        // configured order matters when one quest's conditions depend on another.
        if (!QuestState->AreQuestStartConditionsMet(Quest))
        {
            UE_LOG(LogNewWorldQuests, Log, TEXT("The start conditions of the new world's quest %s do not hold"), *Quest.ToString());
            continue;
        }
        QuestState->StartQuest(Quest, Player);
        // A quest that is still pending after StartQuest did not get going and is left out of the
        // result, though the call was made.
        if (!Actor->IsQuestPendingActivation(Quest)) Started.Add(Quest);
    }
    return Started;
}

// Gives one line for each valid loaded quest, and no lines when the subsystem or the replication
// actor is missing. A line may read: Quest Quest.Well 'The Well': active; Find the rope: done;
// Climb down: waiting.
TArray<FString> RZNewWorldQuests::DescribeQuests(const UWorld* World)
{
    TArray<FString> Lines;
    const URZ_QuestStateSubsystem* QuestState = URZ_QuestStateSubsystem::Get(World);
    const ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(World);
    if (!QuestState || !Actor) return Lines;
    for (const URZ_QuestAsset* Quest : QuestState->GetLoadedQuests())
    {
        if (!IsValid(Quest)) continue;
        const FGameplayTag Tag = Quest->GetQuestTag();
        FString Line = FString::Printf(TEXT("Quest %s '%s': %s"), *Tag.ToString(), *Quest->GetQuestName().ToString(), DescribeQuestState(*Actor, Tag));
        for (const URZ_CommonGraphNode* Node : Quest->AllNodes)
        {
            const URZ_QuestVerbNode* Objective = Cast<URZ_QuestVerbNode>(Node);
            // The cast gives null for nodes of other kinds, so only verb nodes are listed as
            // objectives.
            if (!IsValid(Objective)) continue;
            // An objective is identified by its quest's tag together with the node's id.
            Line += FString::Printf(TEXT("; %s: %s"), *Objective->VerbTitle.ToString(),
                                    DescribeObjectiveState(*Actor, FRZ_QuestObjective(Tag, Objective->NodeID)));
        }
        Lines.Add(MoveTemp(Line));
    }
    return Lines;
}
