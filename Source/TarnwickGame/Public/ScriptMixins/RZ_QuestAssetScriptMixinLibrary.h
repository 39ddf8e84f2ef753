#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class URZ_QuestAction;
class URZ_QuestAsset;

// Methods of quest assets in scripts.
class URZ_QuestAssetScriptMixinLibrary : public UObject
{
    DECLARE_CLASS(URZ_QuestAssetScriptMixinLibrary, UObject)

public:
    URZ_QuestAssetScriptMixinLibrary() = default;

    // A copy of the actions of the quest's start node; empty for a missing quest or a start node
    // that is missing or no quest start node.
    static TArray<URZ_QuestAction*> GetStartActions(const URZ_QuestAsset* Quest);
};
