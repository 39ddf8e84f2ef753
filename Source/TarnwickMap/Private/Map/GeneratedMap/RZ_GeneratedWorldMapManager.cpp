/*
 * Creates the configured layers, starts them, and binds their textures to the map material once
 * the last has reported. GenerateMapInternal fills LayerInstances and calls GenerateLayer on each;
 * a layer answers through OnLayerCompleted, either during that call or later. Completion is judged
 * by comparing the sizes of CompletedLayers and LayerInstances, so a layer that never reports
 * leaves the map unfinished.
 */
#include "Map/GeneratedMap/RZ_GeneratedWorldMapManager.h"

#include "Materials/MaterialInstanceDynamic.h"
#include "Misc/App.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_GeneratedWorldMapManager)
    .Config("Game")
    .Property("LayerClasses", &ThisClass::LayerClasses, CPF_Edit | CPF_DisableEditOnInstance | CPF_Config)
    .Property("LayerInstances", &ThisClass::LayerInstances, CPF_Transient)
    .Property("CompletedLayers", &ThisClass::CompletedLayers, CPF_Transient)
    .Function("GetLayerTexture", &ThisClass::GetLayerTexture, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"TextureName"});
IMPLEMENT_CLASS(URZ_GeneratedWorldMapLayer)
    .Property("MapTexture", &ThisClass::MapTexture)
    .Property("GeneratedTextures", &ThisClass::GeneratedTextures);

bool URZ_GeneratedWorldMapManager::GenerateMapInternal()
{
    if (!LayerInstances.IsEmpty())
    {
        UE_LOG(LogTarnwick, Warning, TEXT("GeneratedWorldMapManager has already generated layers!"));
        return false;
    }
    if (LayerClasses.IsEmpty())
    {
        // The layers paint the map's textures; a process that never renders has no map to paint.
        if (FApp::CanEverRender()) UE_LOG(LogTarnwick, Warning, TEXT("GeneratedWorldMapManager has no LayerClasses assigned!"));
        else UE_LOG(LogTarnwick, Log, TEXT("GeneratedWorldMapManager has no LayerClasses assigned!"));
        return false;
    }
    // The layers are all created before the first one starts. If creation and start shared a loop,
    // a first layer that reported at once would make the counts 1 and 1 and finish the map too
    // early.
    for (const TSubclassOf<URZ_GeneratedWorldMapLayer>& LayerClass : LayerClasses)
    {
        if (!LayerClass)
        {
            UE_LOG(LogTarnwick, Warning, TEXT("GeneratedWorldMapManager: an entry of LayerClasses is no layer class; skipped."));
            continue;
        }
        // The manager must be the outer object: the layers find it, and their world, through
        // GetOuter.
        URZ_GeneratedWorldMapLayer* Layer = NewObject<URZ_GeneratedWorldMapLayer>(this, LayerClass.Get());
        Layer->Resolution = static_cast<int32>(Resolution);
        Layer->MapTexture = MapMaterialInstance;
        LayerInstances.Add(Layer);
    }
    // Copied: a layer that reports at once must not see the list change under it.
    const TArray<TObjectPtr<URZ_GeneratedWorldMapLayer>> Layers = LayerInstances;
    for (URZ_GeneratedWorldMapLayer* Layer : Layers) Layer->GenerateLayer();
    // True means that the layers were started; their render jobs may still be running.
    return true;
}

void URZ_GeneratedWorldMapManager::OnLayerCompleted(URZ_GeneratedWorldMapLayer* Layer)
{
    CompletedLayers.Add(Layer);
    if (CompletedLayers.Num() != LayerInstances.Num() || !IsValid(MapMaterialInstance)) return;
    for (const URZ_GeneratedWorldMapLayer* Done : CompletedLayers)
    {
        if (!Done) continue;
        // The key doubles as the material's parameter name, so renaming a layer's texture means
        // renaming the parameter too.
        for (const auto& [Name, Texture] : Done->GeneratedTextures) MapMaterialInstance->SetTextureParameterValue(Name, Texture);
    }
    SetMapGenerated();
}

// A texture can be found here before it is drawn, because a render target is stored before its job
// starts.
UTexture* URZ_GeneratedWorldMapManager::GetLayerTexture(FName TextureName) const
{
    for (const URZ_GeneratedWorldMapLayer* Layer : LayerInstances)
    {
        if (const TObjectPtr<UTexture>* Found = Layer ? Layer->GeneratedTextures.Find(TextureName) : nullptr) return *Found;
    }
    return nullptr;
}

UWorld* URZ_GeneratedWorldMapLayer::GetWorld() const
{
    const UObject* Outer = GetOuter();
    return Outer ? Outer->GetWorld() : nullptr;
}
