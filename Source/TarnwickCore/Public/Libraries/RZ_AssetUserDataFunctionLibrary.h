#pragma once

#include "CoreMinimal.h"
#include "Engine/AssetUserData.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

// Scripts' access to the asset user data of assets and components.
class URZ_AssetUserDataFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_AssetUserDataFunctionLibrary, UObject)

public:
    URZ_AssetUserDataFunctionLibrary() = default;

    // The object's user data of the class (or one deriving from it); null for a null object or one
    // that carries no asset user data.
    static UAssetUserData* GetAssetUserData(UObject* Object, TSubclassOf<UAssetUserData> AssetUserDataClass);
    // The same look-up (for callers that take any class).
    static UAssetUserData* GetAssetUserData_NoTypeEnsure(UObject* Object, TSubclassOf<UAssetUserData> AssetUserDataClass);
};
