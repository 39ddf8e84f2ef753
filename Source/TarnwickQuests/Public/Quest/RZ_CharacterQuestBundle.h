#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Engine/DataAsset.h"
#include "GameplayTagContainer.h"

class ARZ_QuestReplicationActor;
class URZ_Dialogue;
class URZ_QuestAsset;
class URZ_QuestStartCondition;

// One quest of a quest giver with what the giver says before, during and at the end of it.
struct FRZ_CharacterQuestBundleEntry
{
    DECLARE_STRUCT(FRZ_CharacterQuestBundleEntry)

    TObjectPtr<URZ_QuestAsset> QuestAsset;
    // While the quest waits for activation and its start conditions hold.
    TObjectPtr<URZ_Dialogue> QuestStartDialogue;
    TObjectPtr<URZ_Dialogue> QuestActiveDialogue;
    // When the quest is ready to be turned in.
    TObjectPtr<URZ_Dialogue> QuestFinishDialogue;
};

// The quests a quest giver offers, in priority order, with the conditions under which the bundle
// speaks at all. The answers come from the replicated quest state, so every machine that has it
// answers alike.
class URZ_CharacterQuestBundle : public UDataAsset
{
    DECLARE_CLASS(URZ_CharacterQuestBundle, UDataAsset)

public:
    URZ_CharacterQuestBundle() = default;

    // The script override when there is one, else the native answer: the dialogue of the first
    // entry that gives one, once the conditions hold. Null otherwise.
    URZ_Dialogue* GetCurrentDialogue(UObject* WorldContextObject);
    virtual URZ_Dialogue* GetCurrentDialogue_Implementation(UObject* WorldContextObject);

    // The dialogue one entry gives for the quest's state in InQuestReplicationActor: start while
    // pending activation with its start conditions met, else finish when ready for turn-in, else
    // active while active; nothing for a missing or completed quest or a missing actor.
    URZ_Dialogue* GetDialogueFromEntry(const FRZ_CharacterQuestBundleEntry& InEntry, ARZ_QuestReplicationActor* InQuestReplicationActor) const;

    // Every condition is a valid object that holds in the context's world (none: true). False
    // without a world.
    bool AreConditionsMet(UObject* WorldContextObject) const;

    // Every entry whose quest is of QuestType has a tag the replicated state reports completed; other
    // entries are ignored, so a bundle without such a quest answers true. False without a world or,
    // when there are entries, without a replication actor.
    bool AllQuestsOfTypeCompleted(UObject* WorldContextObject, FGameplayTag QuestType) const;

    TArray<FRZ_CharacterQuestBundleEntry> Entries;
    TArray<TObjectPtr<URZ_QuestStartCondition>> Conditions;
};

// The bundles a quest giver currently offers, in the order added, and the fallback rumour bundle.
class URZ_QuestProviderComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_QuestProviderComponent, UActorComponent)

public:
    URZ_QuestProviderComponent() = default;

    // Appends a valid bundle unless it is already offered.
    void AddQuestBundle(URZ_CharacterQuestBundle* QuestBundle);
    void RemoveQuestBundle(URZ_CharacterQuestBundle* QuestBundle);
    // The first answer of the offered bundles (asked with the given context); when none answers,
    // the rumour bundle's answer asked with the owner as context. Null otherwise.
    URZ_Dialogue* GetCurrentQuestDialogue(UObject* WorldContextObject);

    TObjectPtr<URZ_CharacterQuestBundle> RumourBundle;
    TArray<TObjectPtr<URZ_CharacterQuestBundle>> QuestBundles;
};
