// Verbs written in script: only the category and type given, the objective completes on the first
// payload there (the script base completes on every payload unless told otherwise).

#include "Engine/EngineLoop.h"
#include "QuestTestGraph.h"
#include "ScriptHost.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Gives scripts the category of the test payloads.
class UQuestVerbScriptLibrary : public UObject
{
    DECLARE_CLASS(UQuestVerbScriptLibrary, UObject)

public:
    static FGameplayTag GetEventTag() { return QuestTestTags::Event; }
};
// Registering the function lets the script below call it as QuestVerbScriptLibrary::GetEventTag,
// without the U prefix; a rename here must be repeated in the script text.
IMPLEMENT_CLASS(UQuestVerbScriptLibrary).Function("GetEventTag", &UQuestVerbScriptLibrary::GetEventTag, FUNC_BlueprintCallable);

TEST(QuestScriptVerbs, AVerbThatNamesOnlyItsCategoryAndTypeCompletesOnTheFirstPayload)
{
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init({}));
    {
        // The inner scope destroys the script host before Loop.Exit runs.
        FScriptHost Host;
        // The class overrides nothing about completion, so the base class decides that. Its
        // Payload variable exists only to give GetScriptClass a value whose struct it can return.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("QuestVerbs"), TEXT("QuestVerbs.as"), R"(
            class UScriptTalkVerb : URZ_QuestVerbAngelscriptBase
            {
                FGameplayTag K2_GetPayloadCategory() const override { return QuestVerbScriptLibrary::GetEventTag(); }
                UScriptStruct@ K2_GetPayloadType() const override { FQuestTestPayload Payload; return GetScriptClass(Payload); }
            }
        )"));
        UClass* VerbClass = Host.FindScriptClass(TEXT("UScriptTalkVerb"));
        ASSERT_NE(VerbClass, nullptr);

        UWorld* World = Loop.GetWorld();
        APlayerState* Player = World->SpawnActor<APlayerState>();
        FQuestTestGraph Graph(QuestTestTags::QuestA);
        URZ_QuestVerbNode* Talk = Graph.Objective(TEXT("Talk"));
        // The script verb is set on the node before the quest is registered and started. Cast
        // gives null if the script class does not derive from URZ_QuestVerb, which the next check
        // catches.
        Talk->Verb = Cast<URZ_QuestVerb>(NewObject<UObject>(Talk, VerbClass));
        ASSERT_NE(Talk->Verb.Get(), nullptr);
        // Called from C++, the getter has to reach the script's K2_GetPayloadType.
        EXPECT_EQ(Talk->Verb->GetPayloadType(), StaticStruct<FQuestTestPayload>());
        FQuestTestGraph::Link(Graph.Start, Talk);
        FQuestTestGraph::Link(Talk, Graph.End);
        URZ_QuestStateSubsystem* QuestState = URZ_QuestStateSubsystem::Get(World);
        ASSERT_TRUE(QuestState->RegisterQuest(Graph.Asset));
        QuestState->TryInitializeQuestState();
        QuestState->StartQuest(QuestTestTags::QuestA, Player);
        // Talk is the only active objective, hence one callback.
        EXPECT_EQ(QuestState->NumObjectiveCallbacks(), 1);

        // Amount keeps its default because this verb counts nothing. The single payload completes
        // Talk, and as Talk links straight to the end, the quest completes within the same emit.
        FQuestTestPayload Payload;
        Payload.PlayerContext = Player;
        URZ_CallbackSubsystem::Get(World)->EmitCallback(QuestTestTags::Event, FInstancedStruct::Make(Payload));
        EXPECT_TRUE(URZ_QuestStateSubsystem::GetQuestReplicationActor(World)->IsQuestCompleted(QuestTestTags::QuestA));
    }
    Loop.Exit();
}
