#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ScriptInterface.h"

// Data a game attaches to an asset or a component; subclasses add the fields.
class UAssetUserData : public UObject
{
    DECLARE_CLASS(UAssetUserData, UObject)

public:
    UAssetUserData() = default;
};

class UInterface_AssetUserData : public UInterface
{
    DECLARE_CLASS(UInterface_AssetUserData, UInterface)
};

// Implemented by objects that carry asset user data (registered with
// .Implements<UInterface_AssetUserData, IInterface_AssetUserData>()).
class IInterface_AssetUserData
{
    DECLARE_INTERFACE_BODY(IInterface_AssetUserData, UInterface_AssetUserData)

public:
    // Adds the data, replacing one of the same class.
    virtual void AddAssetUserData(UAssetUserData* InUserData) = 0;
    // The first datum that is of InUserDataClass or derives from it; null when none is.
    virtual UAssetUserData* GetAssetUserDataOfClass(UClass* InUserDataClass) const = 0;
    // Removes the data that are of InUserDataClass or derive from it (a carrier that cannot remove
    // keeps them).
    virtual void RemoveUserDataOfClass(UClass* InUserDataClass) {}
};
