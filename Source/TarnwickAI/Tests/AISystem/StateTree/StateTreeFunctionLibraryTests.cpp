// The name of a transition's target state, looked up in the transition's own tree, and its reach from scripts.

#include "AISystem/StateTree/RZ_StateTreeFunctionLibrary.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "StateTree.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
// Handles count from zero into States, so handle 2 is one past the end of the two states. That
// handle, the invalid handle and a null source tree must each give NAME_None rather than a crash
// or a neighbour's name.
TEST(StateTreeFunctionLibrary, TheStateNameIsTheTargetStatesNameInTheSourceTree)
{
    UStateTree* Tree = NewObject<UStateTree>(GetTransientPackage());
    Tree->States = {FCompactStateTreeState{FName(TEXT("Wander"))}, FCompactStateTreeState{FName(TEXT("Flee"))}};
    struct FCase
    {
        const char* Name;
        const UStateTree* Source;
        FStateTreeStateHandle Target;
        FName Expected;
    };
    const FCase Cases[] = {
        {"the first state", Tree, FStateTreeStateHandle{0}, FName(TEXT("Wander"))},
        {"the second state", Tree, FStateTreeStateHandle{1}, FName(TEXT("Flee"))},
        {"beyond the states", Tree, FStateTreeStateHandle{2}, NAME_None},
        {"no state", Tree, FStateTreeStateHandle::Invalid, NAME_None},
        {"no source tree", nullptr, FStateTreeStateHandle{0}, NAME_None},
    };
    for (const FCase& C : Cases)
    {
        FStateTreeTransitionResult Transition;
        Transition.SourceStateTree = C.Source;
        Transition.TargetState = C.Target;
        EXPECT_EQ(URZ_StateTreeFunctionLibrary::GetStateName(Transition), C.Expected) << C.Name;
    }
    // The start transition is made by the tree itself, which checks that its source and target fit
    // GetStateName without being filled in by hand.
    EXPECT_EQ(URZ_StateTreeFunctionLibrary::GetStateName(Tree->MakeStartTransition()), FName(TEXT("Wander"))) << "a run starts in the first state";
}

// Pairs a type with a script line in which Self stands for a value of that type. The script names
// the library without the U prefix of the C++ class.
const FScriptReachEntry StateNameReach[] = {
    {"FStateTreeTransitionResult", "FName State = RZ_StateTreeFunctionLibrary::GetStateName(Self);"},
};
const FScriptNameEntry StateNameNames[] = {
    {"URZ_StateTreeFunctionLibrary", "GetStateName", EScriptName::Function},
};

TEST(StateTreeFunctionLibrary, ScriptsReachTheStateName)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("StateNameReach"), StateNameReach));
}
}

// Expects an empty list of unreachable names, so a lost registration of GetStateName fails here.
TEST(StateTreeFunctionLibrary, TheStateNameIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(StateNameNames), TArray<FString>());
}
