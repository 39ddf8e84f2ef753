/*
 * Finds or creates the tag record kept as asset user data on an object, and registers both classes
 * for scripts. An actor stands for its root component in the lookup and in the add path alike, so
 * data added through an actor is found again through it. A hit is first resolved to a static mesh
 * and then looked up on that mesh asset, so hit tags belong to the mesh and not to the actor that
 * uses it.
 */
#include "GAS/Library/TarnwickTagAssetUserData.h"

#include "Components/SceneComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/HitResult.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickTagAssetUserData)
    .Property("AssetTags", &ThisClass::AssetTags, CPF_Edit | CPF_BlueprintVisible)
    .Property("BlockingTags", &ThisClass::BlockingTags, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_CLASS(UTarnwickAssetUserDataBlueprintFunctionLibrary)
    .Function("GetTagAssetUserData", &ThisClass::GetTagAssetUserData, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Object"})
    .Function("GetHitTagUserData", &ThisClass::GetHitTagUserData, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Hit"})
    .Function("AddTagAssetUserData", &ThisClass::AddTagAssetUserData, FUNC_BlueprintCallable, {"Object"});

UTarnwickTagAssetUserData* UTarnwickAssetUserDataBlueprintFunctionLibrary::FindTagAssetUserData(const UObject* Object)
{
    if (!Object) return nullptr;
    if (const AActor* Actor = Cast<AActor>(Object))
    {
        Object = Actor->GetRootComponent();
        if (!Object) return nullptr;
    }
    const IInterface_AssetUserData* Carrier = Cast<IInterface_AssetUserData>(const_cast<UObject*>(Object));
    if (!Carrier) return nullptr;
    return Cast<UTarnwickTagAssetUserData>(Carrier->GetAssetUserDataOfClass(UTarnwickTagAssetUserData::StaticClass()));
}

UTarnwickTagAssetUserData* UTarnwickAssetUserDataBlueprintFunctionLibrary::GetHitTagUserData(const FHitResult& Hit)
{
    const UStaticMesh* Mesh = FindHitStaticMesh(Hit);
    return IsValid(Mesh) ? FindTagAssetUserData(Mesh) : nullptr;
}

UTarnwickTagAssetUserData* UTarnwickAssetUserDataBlueprintFunctionLibrary::GetTagAssetUserData(const UObject* Object)
{
    return FindTagAssetUserData(Object);
}

UTarnwickTagAssetUserData* UTarnwickAssetUserDataBlueprintFunctionLibrary::AddTagAssetUserData(UObject* Object)
{
    if (!Object) return nullptr;
    if (const AActor* Actor = Cast<AActor>(Object))
    {
        Object = Actor->GetRootComponent();
        if (!Object) return nullptr;
    }
    IInterface_AssetUserData* Carrier = Cast<IInterface_AssetUserData>(Object);
    if (!Carrier) return nullptr;
    UTarnwickTagAssetUserData* Found = Cast<UTarnwickTagAssetUserData>(Carrier->GetAssetUserDataOfClass(UTarnwickTagAssetUserData::StaticClass()));
    // Reusing the entry makes repeated calls return one object, with the tags already stored in
    // it, instead of replacing it.
    if (IsValid(Found)) return Found;
    UTarnwickTagAssetUserData* Made = NewObject<UTarnwickTagAssetUserData>(Object, UTarnwickTagAssetUserData::StaticClass(), NAME_None, RF_Public | RF_Transactional);
    Carrier->AddAssetUserData(Made);
    return Made;
}

// Prefers the component that was hit. If that is no static mesh component, for example a capsule,
// a static mesh component of the hit actor is used instead. A hit static mesh component with no
// mesh assigned returns null without trying the actor.
UStaticMesh* FindHitStaticMesh(const FHitResult& Hit)
{
    if (const UStaticMeshComponent* HitMeshComponent = Cast<UStaticMeshComponent>(Hit.Component.Get()); IsValid(HitMeshComponent))
    {
        return HitMeshComponent->GetStaticMesh();
    }
    const AActor* Actor = Hit.GetActor();
    if (!IsValid(Actor)) return nullptr;
    const UStaticMeshComponent* ActorMeshComponent = Actor->GetComponentByClass<UStaticMeshComponent>();
    return IsValid(ActorMeshComponent) ? ActorMeshComponent->GetStaticMesh() : nullptr;
}
