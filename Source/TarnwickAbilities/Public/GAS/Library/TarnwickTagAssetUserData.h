#pragma once

#include "CoreMinimal.h"
#include "Engine/AssetUserData.h"
#include "GameplayTagContainer.h"

class UStaticMesh;
struct FHitResult;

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
    // The tag data of the static mesh a hit struck (see FindHitStaticMesh); null without one.
    static UTarnwickTagAssetUserData* GetHitTagUserData(const FHitResult& Hit);
    // FindTagAssetUserData of the object.
    static UTarnwickTagAssetUserData* GetTagAssetUserData(const UObject* Object);
    // The tag data of the object (an actor's on its root component), made and attached when it has
    // none (or only one marked for destruction); null for a null object, an actor without a root
    // component or an object that carries no asset user data.
    static UTarnwickTagAssetUserData* AddTagAssetUserData(UObject* Object);
};

// The static mesh a hit struck: that of the hit component when it is a static mesh component, else
// that of the hit actor's first static mesh component; null when there is none or it shows no mesh.
UStaticMesh* FindHitStaticMesh(const FHitResult& Hit);
