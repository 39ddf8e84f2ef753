/*
 * Finds the name of the state a transition leads to by looking up its target handle in the source
 * tree, and gives NAME_None when the tree or the state cannot be found.
 */
#include "AISystem/StateTree/RZ_StateTreeFunctionLibrary.h"

#include "StateTree.h"
#include "UObject/ReflectionBuilder.h"

FName URZ_StateTreeFunctionLibrary::GetStateName(const FStateTreeTransitionResult& TransitionResult)
{
    const UStateTree* Tree = TransitionResult.SourceStateTree.Get();
    const FCompactStateTreeState* State = Tree ? Tree->GetStateFromHandle(TransitionResult.TargetState) : nullptr;
    return State ? State->Name : NAME_None;
}

IMPLEMENT_CLASS(URZ_StateTreeFunctionLibrary)
    .Function("GetStateName", &URZ_StateTreeFunctionLibrary::GetStateName, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"TransitionResult"});
