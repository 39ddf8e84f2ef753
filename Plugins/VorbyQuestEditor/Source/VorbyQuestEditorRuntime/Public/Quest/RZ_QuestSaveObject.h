#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Quest/RZ_QuestReplicationActor.h"
#include "RZ_SaveLoadHandler.h"

// The quest state of a world as the world save writes it: copies of the replication actor's lists
// and the tracked quest, taken by the save handler before each save.
class URZ_QuestSubsystemSaveObject : public UObject
{
    DECLARE_CLASS(URZ_QuestSubsystemSaveObject, UObject)

public:
    URZ_QuestSubsystemSaveObject() = default;

    FGameplayTag CurrentlyTrackedQuest;
    TArray<FGameplayTag> CompletedQuests;
    TArray<FRZ_QuestObjective> CompletedObjectives;
    TArray<FGameplayTag> ActiveQuests;
    TArray<FRZ_ActiveQuestObjective> ActiveObjectives;
    TArray<FGameplayTag> QuestsReadyForTurnIn;
};

// Copies the live quest state into the save object before it is written, and back into the world
// (on the server) once it was loaded.
class URZ_QuestStateSubsystemSaveHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(URZ_QuestStateSubsystemSaveHandler, URZ_SaveLoadHandler)

public:
    URZ_QuestStateSubsystemSaveHandler() = default;

    void PrepareSave(UObject* Object, TSharedPtr<FJsonObject> Record) override;
    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override;
};
