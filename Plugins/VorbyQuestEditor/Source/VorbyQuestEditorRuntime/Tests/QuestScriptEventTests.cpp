// Scripts bind to the quest replication actor's events: a script class's methods hear quests start
// and objectives end.

#include "Quest/RZ_QuestReplicationActor.h"
#include "QuestTestGraph.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
// Heard adds up what arrived in separate decimal digits: 1 for an activation with the expected
// quest and a null player, 100 for an activation with anything else, 10 for a completed objective.
// Listen binds by name, so the FName strings must match the method names.
const char* const ListenerScript = R"(
int Heard = 0;
class UScriptQuestListener : UObject
{
    void OnActivated(const FGameplayTag&in Quest, APlayerState@ Player) { Heard += Quest.TagName == FName("Test.Quest.A") && Player is null ? 1 : 100; }
    void OnObjectiveDone(const FRZ_QuestObjective&in Objective) { Heard += 10; }
}
void Listen(ARZ_QuestReplicationActor@ Actor, UObject@ Listener)
{
    Actor.OnQuestActivated.AddUFunction(Listener, FName("OnActivated"));
    Actor.OnObjectiveCompleted.AddUFunction(Listener, FName("OnObjectiveDone"));
}
int Count() { return Heard; }
)";

TEST(QuestScriptEvents, AScriptClassHearsTheReplicationActorsEvents)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("QuestListener"), TEXT("QuestListener.as"), ListenerScript));
    UClass* ListenerClass = Host.FindScriptClass(TEXT("UScriptQuestListener"));
    ASSERT_NE(ListenerClass, nullptr);
    // The test broadcasts the events itself, so the actor needs no world and is made as a plain
    // object.
    ARZ_QuestReplicationActor* Actor = NewObject<ARZ_QuestReplicationActor>(GetTransientPackage());
    UObject* Listener = NewObject<UObject>(Actor, ListenerClass);

    EXPECT_TRUE(RunScriptFunction(Host, TEXT("QuestListener"), "void Listen(ARZ_QuestReplicationActor@, UObject@)", {Actor, Listener}));
    EXPECT_TRUE(Actor->OnQuestActivated.IsBound());
    // Listen leaves this event alone, so binding the others must not mark it as bound.
    EXPECT_FALSE(Actor->OnQuestCompleted.IsBound());

    Actor->OnQuestActivated.Broadcast(QuestTestTags::QuestA, nullptr);
    Actor->OnObjectiveCompleted.Broadcast(FRZ_QuestObjective(QuestTestTags::QuestA, FGuid(1, 2, 3, 4)));
    // 1 + 10 = 11 means each event arrived once with the right arguments. A lost event would leave
    // 1 or 10, and a wrong quest or player would give 110.
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("QuestListener"), "int Count()"), TOptional<int32>(11));
}
}
