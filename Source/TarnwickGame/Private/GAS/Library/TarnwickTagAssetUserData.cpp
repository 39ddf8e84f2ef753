/*
 * Finds the tag user data attached to an object, and returns null when the object is null, carries
 * no user data or has none of this class. The class also registers its two tag properties for
 * editing and Blueprint access.
 */
#include "GAS/Library/TarnwickTagAssetUserData.h"

#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickTagAssetUserData)
    .Property("AssetTags", &ThisClass::AssetTags, CPF_Edit | CPF_BlueprintVisible)
    .Property("BlockingTags", &ThisClass::BlockingTags, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_CLASS(UTarnwickAssetUserDataBlueprintFunctionLibrary);

UTarnwickTagAssetUserData* UTarnwickAssetUserDataBlueprintFunctionLibrary::FindTagAssetUserData(const UObject* Object)
{
    if (!Object) return nullptr;
    if (const AActor* Actor = Cast<AActor>(Object))
    {
        // An actor is searched through its root component only; data on its other components is
        // not found.
        Object = Actor->GetRootComponent();
        if (!Object) return nullptr;
    }
    const IInterface_AssetUserData* Carrier = Cast<IInterface_AssetUserData>(const_cast<UObject*>(Object));
    if (!Carrier) return nullptr;
    return Cast<UTarnwickTagAssetUserData>(Carrier->GetAssetUserDataOfClass(UTarnwickTagAssetUserData::StaticClass()));
}
