// What scripts reach of the move node and the async-ready events: a tree with the move node written
// with the builder, and the events sent and matched from a script.

#include "AISystem/Actions/BtGameplayAsyncEvents.h"
#include "AISystem/Actions/RZ_BtMoveToTask.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
const FScriptReachEntry MoveToReach[] = {
    {"UBtRuntimeNode", "bool bSent = BtGameplayAsyncEvents::Send(Self, BtGameplayAsyncSignal::StaticClass());"},
    {"FBtEvent", "bool bMatches = BtGameplayAsyncEvents::Matches(Self, null);"},
    {"FBtGameplayAsyncSource", "UObject@ Work = Self.Source;"},
    {"UBtNodeDefinition",
     "UBtNodeDefinition@ Move = bt::Node(RZ_BtMoveToTask::StaticClass(), FName(\"MoveTo\")).With(FName(\"Destination\"), bt::Vector(FVector()));"},
};
// The two static calls of the async-ready events and the payload's one field.
const FScriptNameEntry MoveToNames[] = {
    {"UBtGameplayAsyncEvents", "Send", EScriptName::Function},
    {"UBtGameplayAsyncEvents", "Matches", EScriptName::Function},
    {"FBtGameplayAsyncSource", "Source", EScriptName::AssignableProperty},
};
}

TEST(BtMoveToScripts, EveryNameTheMoveNodeAndTheAsyncEventsGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("MoveToReach"), MoveToReach));
}

TEST(BtMoveToScripts, EveryNameTheAsyncEventsGiveScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(MoveToNames), TArray<FString>());
}
