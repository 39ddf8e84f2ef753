#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"

// A dialogue graph asset. Quest givers hand these out; the graph itself belongs to the dialogue
// system and is not modelled here.
class URZ_Dialogue : public UDataAsset
{
    DECLARE_CLASS(URZ_Dialogue, UDataAsset)

public:
    URZ_Dialogue() = default;
};
