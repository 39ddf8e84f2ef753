/*
 * Lets scripts read the actions on a quest's start node, returned as a new array that callers can
 * change without touching the asset.
 */
#include "ScriptMixins/RZ_QuestAssetScriptMixinLibrary.h"

#include "Quest/RZ_QuestTypes.h"
#include "UObject/ReflectionBuilder.h"

TArray<URZ_QuestAction*> URZ_QuestAssetScriptMixinLibrary::GetStartActions(const URZ_QuestAsset* Quest)
{
    TArray<URZ_QuestAction*> Actions;
    // An invalid quest or start node gives an empty array, so callers can loop without a check.
    if (!IsValid(Quest)) return Actions;
    const URZ_QuestStartNode* StartNode = Quest->GetStartNode();
    if (!IsValid(StartNode)) return Actions;
    for (URZ_QuestAction* Action : StartNode->StartActions) Actions.Add(Action);
    return Actions;
}

IMPLEMENT_CLASS(URZ_QuestAssetScriptMixinLibrary)
    .Meta("ScriptMixin", "URZ_QuestAsset")
    .Function("GetStartActions", &URZ_QuestAssetScriptMixinLibrary::GetStartActions, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Quest"});
