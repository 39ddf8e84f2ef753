#pragma once

// A standalone game with the quest state initialized and one player, for the quest tests to build
// their graphs in.

#include "Engine/EngineLoop.h"
#include "QuestTestGraph.h"
#include "QuestTriggerTags.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class FQuestWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        World = Loop.GetWorld();
        QuestState = URZ_QuestStateSubsystem::Get(World);
        ASSERT_NE(QuestState, nullptr);
        Callbacks = URZ_CallbackSubsystem::Get(World);
        Player = World->SpawnActor<APlayerState>();
        ASSERT_NE(Player, nullptr);
    }
    void TearDown() override
    {
        Graphs.clear();
        Loop.Exit();
    }
    FQuestTestGraph& Graph(FGameplayTag Tag)
    {
        Graphs.push_back(std::make_unique<FQuestTestGraph>(Tag));
        return *Graphs.back();
    }
    // Makes the quests known and creates the replication actor.
    ARZ_QuestReplicationActor* Begin()
    {
        for (const std::unique_ptr<FQuestTestGraph>& Made : Graphs) EXPECT_TRUE(QuestState->RegisterQuest(Made->Asset));
        QuestState->TryInitializeQuestState();
        return URZ_QuestStateSubsystem::GetQuestReplicationActor(World);
    }
    // The event the test verbs listen to, from the player.
    void Emit(int32 Amount)
    {
        FQuestTestPayload Payload;
        Payload.PlayerContext = Player;
        Payload.Amount = Amount;
        Callbacks->EmitCallback(QuestTestTags::Event, FInstancedStruct::Make(Payload));
    }
    void FinishQuestElsewhere(FGameplayTag Quest)
    {
        FRZ_QuestTrigger_FinishedQuest Payload;
        Payload.PlayerContext = Player;
        Payload.QuestTag = Quest;
        Callbacks->EmitCallback(QuestTriggerTags::Triggers_FinishedQuest, FInstancedStruct::Make(Payload));
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    URZ_QuestStateSubsystem* QuestState = nullptr;
    URZ_CallbackSubsystem* Callbacks = nullptr;
    APlayerState* Player = nullptr;
    std::vector<std::unique_ptr<FQuestTestGraph>> Graphs;
};
