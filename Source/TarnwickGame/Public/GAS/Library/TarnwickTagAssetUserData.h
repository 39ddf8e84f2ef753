#pragma once

#include "CoreMinimal.h"
#include "Engine/AssetUserData.h"
#include "GameplayTagContainer.h"

// Tags attached to an asset or a component: the tags it stands for and those it blocks.
class UTarnwickTagAssetUserData : public UAssetUserData
{
    DECLARE_CLASS(UTarnwickTagAssetUserData, UAssetUserData)

public:
    UTarnwickTagAssetUserData() = default;

    FGameplayTagContainer AssetTags;
    FGameplayTagContainer BlockingTags;
};

class UTarnwickAssetUserDataBlueprintFunctionLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickAssetUserDataBlueprintFunctionLibrary, UObject)

public:
    UTarnwickAssetUserDataBlueprintFunctionLibrary() = default;

    // The tag data of an object carrying asset user data; an actor's is looked up on its root
    // component. Null for a null object, an actor without a root component, or no tag data.
    static UTarnwickTagAssetUserData* FindTagAssetUserData(const UObject* Object);
};
