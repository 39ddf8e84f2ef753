#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"

// The base of the graph assets that quests and dialogues are edited as.
class URZ_CommonGraphAsset : public UDataAsset
{
    DECLARE_CLASS(URZ_CommonGraphAsset, UDataAsset)

public:
    URZ_CommonGraphAsset() = default;
};
