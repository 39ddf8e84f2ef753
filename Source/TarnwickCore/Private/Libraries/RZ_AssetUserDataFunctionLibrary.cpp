/*
 * Lets Blueprints fetch a piece of asset user data by class from an arbitrary object. Both entry
 * points end in the same interface cast and lookup, so they return the same result for the same
 * input.
 */
#include "Libraries/RZ_AssetUserDataFunctionLibrary.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_AssetUserDataFunctionLibrary)
    .Function("GetAssetUserData", &ThisClass::GetAssetUserData, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Object", "AssetUserDataClass"})
    .Function("GetAssetUserData_NoTypeEnsure", &ThisClass::GetAssetUserData_NoTypeEnsure, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"Object", "AssetUserDataClass"});

UAssetUserData* URZ_AssetUserDataFunctionLibrary::GetAssetUserData(UObject* Object, TSubclassOf<UAssetUserData> AssetUserDataClass)
{
    // A null object, or one whose class does not implement the interface, yields null here rather
    // than an error.
    const IInterface_AssetUserData* Carrier = Object ? Cast<IInterface_AssetUserData>(Object) : nullptr;
    return Carrier ? Carrier->GetAssetUserDataOfClass(AssetUserDataClass.Get()) : nullptr;
}

UAssetUserData* URZ_AssetUserDataFunctionLibrary::GetAssetUserData_NoTypeEnsure(UObject* Object, TSubclassOf<UAssetUserData> AssetUserDataClass)
{
    return GetAssetUserData(Object, AssetUserDataClass);
}
