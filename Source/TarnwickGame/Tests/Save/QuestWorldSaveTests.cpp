// The quest state goes into the world save with the project's save settings and comes back on load.

#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "NativeGameplayTags.h"
#include "Quest/RZ_QuestSaveObject.h"
#include "Quest/RZ_QuestTypes.h"
#include "RZ_CallbackSubsystem.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldSaveTestFixture.h"

#include <gtest/gtest.h>

// Adds no data to its base. Its separate type is what the verb below asks for in GetPayloadType.
struct FQuestSaveTestPayload : public FRZ_CallbackSubsystemPayloadType
{
    DECLARE_STRUCT(FQuestSaveTestPayload)
};
IMPLEMENT_STRUCT(FQuestSaveTestPayload).Super<FRZ_CallbackSubsystemPayloadType>();

struct FQuestSaveTestCount
{
    DECLARE_STRUCT(FQuestSaveTestCount)
    int32 Count = 0;
};
// CPF_SaveGame marks the counter for archives that write only save game properties. The progress
// checked after the load rests on this value.
IMPLEMENT_STRUCT(FQuestSaveTestCount).Property("Count", &ThisStruct::Count, CPF_SaveGame);

namespace
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_QuestSaveTest_Event, "Test.QuestSave.Event");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_QuestSaveTest_Quest, "Test.QuestSave.Quest");
}

// Counts payloads in its auxiliary state; done at three.
class UQuestSaveTestVerb : public URZ_QuestVerbAngelscriptBase
{
    DECLARE_CLASS(UQuestSaveTestVerb, URZ_QuestVerbAngelscriptBase)

public:
    // The method is const and the verb keeps no counter itself; the progress lives in the
    // auxiliary state. Each call copies the count, raises it and writes it back before answering.
    // From 0 the stored values run 1, 2, 3 and the answers false, false, true. If the state is
    // empty or of another type, counting starts at 0.
    bool ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const override
    {
        const FInstancedStruct Aux = K2_GetAuxState(World);
        FQuestSaveTestCount Count = Aux.GetPtr<FQuestSaveTestCount>() ? Aux.Get<FQuestSaveTestCount>() : FQuestSaveTestCount();
        ++Count.Count;
        K2_SetAuxState(World, FInstancedStruct::Make(Count));
        return Count.Count >= 3;
    }
    FInstancedStruct SetupAuxState(UWorld* World) const override { return FInstancedStruct::Make(FQuestSaveTestCount()); }
    // The type and the category below match what Emit sends, a payload of this struct under the
    // event tag.
    const UScriptStruct* GetPayloadType() const override { return StaticStruct<FQuestSaveTestPayload>(); }
    FGameplayTag GetPayloadCategory() const override { return TAG_QuestSaveTest_Event; }
};
IMPLEMENT_CLASS(UQuestSaveTestVerb);

namespace
{
// Builds a small quest in code and registers it in a running game, so the tests can start it and
// feed its verb with Emit.
struct FQuestWorldSaveTest : FWorldSaveTestFixture
{
    URZ_QuestAsset* Quest = nullptr;
    URZ_QuestVerbNode* Count = nullptr;
    URZ_QuestStateSubsystem* QuestState = nullptr;
    APlayerState* Player = nullptr;

    FQuestWorldSaveTest() : FWorldSaveTestFixture("tarnwick-questsave", TEXT("QuestWorld")) {}
    void SetUp() override
    {
        StartGame();
        if (HasFatalFailure()) return;
        // Start -> Count -> End.
        Quest = NewObject<URZ_QuestAsset>(GetTransientPackage(), TEXT("QuestSaveTestQuest"));
        // The fixture holds the quest in a plain pointer, which the garbage collector does not
        // see. The root set keeps it alive until TearDown takes it out.
        Quest->AddToRoot();
        Quest->QuestTag = TAG_QuestSaveTest_Quest;
        // The graph is put together by hand below, so its compiled state is set directly.
        Quest->CompilationState = ERZ_CompilationState::Compiled;
        URZ_QuestStartNode* Start = NewObject<URZ_QuestStartNode>(Quest, TEXT("Start"));
        Count = NewObject<URZ_QuestVerbNode>(Quest, TEXT("Count"));
        // A default FGuid is all zeros. The node gets a fixed ID because the test builds its
        // objective key from the quest tag and this ID.
        Count->NodeID = FGuid(1, 2, 3, 4);
        Count->Verb = NewObject<UQuestSaveTestVerb>(Count);
        URZ_QuestEndNode* End = NewObject<URZ_QuestEndNode>(Quest, TEXT("End"));
        // Every connection is entered on both sides, as outgoing on one node and as ingoing on the
        // next. Index 0 relies on the node having an outgoing slot as soon as it is constructed.
        Start->OutgoingNodes[0].OutgoingNodes.Add(Count);
        Count->IngoingNodes.Add(Start);
        Count->OutgoingNodes[0].OutgoingNodes.Add(End);
        End->IngoingNodes.Add(Count);
        Quest->StartNode = Start;
        Quest->EndNode = End;
        Quest->AllNodes = {Start, Count, End};
        QuestState = URZ_QuestStateSubsystem::Get(World);
        ASSERT_NE(QuestState, nullptr);
        // The quest is registered once its graph is complete and before the quest state is
        // initialized.
        ASSERT_TRUE(QuestState->RegisterQuest(Quest));
        QuestState->TryInitializeQuestState();
        Player = World->SpawnActor<APlayerState>();
    }
    void TearDown() override
    {
        // Quest is still null if SetUp returned early.
        if (Quest) Quest->RemoveFromRoot();
        FWorldSaveTestFixture::TearDown();
    }
    void Emit()
    {
        FQuestSaveTestPayload Payload;
        Payload.PlayerContext = Player;
        URZ_CallbackSubsystem::Get(World)->EmitCallback(TAG_QuestSaveTest_Event, FInstancedStruct::Make(Payload));
    }
};
}

TEST_F(FQuestWorldSaveTest, TheWorldSaveRestoresActiveQuestsTrackingAndTheVerbsProgress)
{
    const FRZ_QuestObjective Key(TAG_QuestSaveTest_Quest, Count->NodeID);
    // This pointer is used again after the load, so the test relies on the state being restored
    // into the same actor.
    ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(World);
    ASSERT_NE(Actor, nullptr);
    QuestState->StartQuest(TAG_QuestSaveTest_Quest, Player);
    Emit();
    Emit();
    // Two of the three payloads are counted, which leaves the quest active and partly done at the
    // moment of the save.
    ASSERT_EQ(Actor->GetQuestObjectiveAuxState(Key).Get<FQuestSaveTestCount>().Count, 2);
    Save->Save();
    SettleSaves();
    ASSERT_TRUE(Save->GetOperationResult().bSuccess) << *Save->GetOperationResult().Error;

    // Finished after the save; the load takes the world back to two of three.
    Emit();
    ASSERT_TRUE(Actor->IsQuestCompleted(TAG_QuestSaveTest_Quest));
    Save->Load();
    SettleSaves();
    ASSERT_TRUE(Save->DidLoadSucceed());
    EXPECT_TRUE(Actor->IsQuestActive(TAG_QuestSaveTest_Quest));
    EXPECT_FALSE(Actor->IsQuestCompleted(TAG_QuestSaveTest_Quest));
    EXPECT_EQ(QuestState->GetCurrentlyTrackedQuest(), TAG_QuestSaveTest_Quest);
    ASSERT_TRUE(Actor->IsObjectiveActive(Key));
    // The count is 2 again and not the 3 reached after the save. One more payload then finishes
    // the quest; a counter that had restarted at 0 would only reach 1 and leave it active.
    EXPECT_EQ(Actor->GetQuestObjectiveAuxState(Key).Get<FQuestSaveTestCount>().Count, 2);
    Emit();
    EXPECT_TRUE(Actor->IsQuestCompleted(TAG_QuestSaveTest_Quest));
}
