#include "RZ_MapManager.h"

#include "GameFramework/Actor.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Misc/App.h"
#include "RZWorldMapLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_MapManager)
    .Property("MapMaterialInstance", &ThisClass::MapMaterialInstance, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Property("MapMaterial", &ThisClass::MapMaterial, CPF_Edit | CPF_DisableEditOnInstance)
    .Property("MapWorldSize", &ThisClass::MapWorldSize, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Resolution", &ThisClass::Resolution, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Function("GenerateMap", &ThisClass::GenerateMap, FUNC_BlueprintCallable)
    .Function("IsGenerated", &ThisClass::IsGenerated, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetMapMaterial", &ThisClass::GetMapMaterial, FUNC_BlueprintCallable | FUNC_BlueprintPure);

URZ_MapManager::URZ_MapManager()
{
    SetIsReplicatedByDefault(true);
}

void URZ_MapManager::GenerateMap()
{
    if (bGenerated) return;
    GenerateMapInternal();
}

FBox2D URZ_MapManager::GetMapBounds() const
{
    const double Half = MapWorldSize * 0.5;
    return FBox2D(FVector2D(-Half, -Half), FVector2D(Half, Half));
}

void URZ_MapManager::BeginPlay()
{
    Super::BeginPlay();
    if (IsValid(MapMaterial))
    {
        MapMaterialInstance = UMaterialInstanceDynamic::Create(MapMaterial, this);
        return;
    }
    const AActor* Owner = GetOwner();
    const FString Message = FString::Printf(TEXT("URZ_MapManager on %s: MapMaterial is not set, no dynamic material instance created."),
                                            Owner ? *Owner->GetName() : TEXT("None"));
    // A process that never renders shows no map: the missing material is expected there.
    if (FApp::CanEverRender()) UE_LOG(LogRZWorldMap, Warning, TEXT("%s"), *Message);
    else UE_LOG(LogRZWorldMap, Log, TEXT("%s"), *Message);
}

void URZ_MapManager::SetMapGenerated()
{
    if (bGenerated) return;
    bGenerated = true;
    OnMapGenerated.Broadcast(this);
}
