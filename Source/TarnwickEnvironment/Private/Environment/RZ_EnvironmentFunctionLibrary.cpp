/*
 * Switches a world between static and dynamic lighting around one flag shared by the whole
 * process. The Blueprint setters change the flag and then call ApplyLightingMode, which shows or
 * hides the environment actors and streams the static lighting level the opposite way.
 * URZ_LightingModeSubsystem runs the same step when a world begins play, so a mode chosen earlier
 * also reaches worlds opened later.
 */
#include "Environment/RZ_EnvironmentFunctionLibrary.h"

#include "Engine/LevelStreaming.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "Environment/RZ_EnvironmentActor.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_EnvironmentFunctionLibrary)
    .Function("SetUseStaticLighting", &ThisClass::SetUseStaticLighting, FUNC_BlueprintCallable | FUNC_Static, {"WorldContextObject"})
    .Function("SetUseDynamicLighting", &ThisClass::SetUseDynamicLighting, FUNC_BlueprintCallable | FUNC_Static, {"WorldContextObject"})
    .Function("IsUsingStaticLighting", &ThisClass::IsUsingStaticLighting, FUNC_BlueprintCallable | FUNC_Static)
    .Function("GetFogInscatteringColor", &ThisClass::GetFogInscatteringColor, FUNC_BlueprintCallable | FUNC_Static, {"Fog"});
IMPLEMENT_CLASS(URZ_LightingModeSubsystem);

namespace
{
bool bUseStaticLighting = false;

// Asking for the mode already set does nothing. The flag is stored before the world is looked up,
// so a call without a world is still remembered.
void SetLightingMode(UObject* WorldContextObject, bool bStatic)
{
    if (bUseStaticLighting == bStatic) return;
    bUseStaticLighting = bStatic;
    if (UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr) URZ_EnvironmentFunctionLibrary::ApplyLightingMode(World);
}

void ShowEnvironments(UWorld& World, bool bShow)
{
    for (TActorIterator<ARZ_EnvironmentActor> It(&World); It; ++It)
    {
        ARZ_EnvironmentActor* Environment = *It;
        if (!IsValid(Environment) || Environment->IsActorBeingDestroyed()) continue;
        for (UActorComponent* Component : Environment->GetComponents())
        {
            // The true also passes the visibility on to attached child components.
            if (USceneComponent* Scene = Cast<USceneComponent>(Component)) Scene->SetVisibility(bShow, true);
        }
        Environment->bEnabled = bShow;
    }
}

ULevelStreaming* FindStaticLightingLevel(UWorld& World)
{
    for (ULevelStreaming* Streaming : World.GetStreamingLevels())
    {
        // Any package name holding this text matches in either case, such as Town_staticlighting;
        // the first match wins.
        if (Streaming && Streaming->GetWorldAssetPackageName().Contains(TEXT("StaticLight"), ESearchCase::IgnoreCase)) return Streaming;
    }
    return nullptr;
}
}

void URZ_EnvironmentFunctionLibrary::SetUseStaticLighting(UObject* WorldContextObject) { SetLightingMode(WorldContextObject, true); }

void URZ_EnvironmentFunctionLibrary::SetUseDynamicLighting(UObject* WorldContextObject) { SetLightingMode(WorldContextObject, false); }

bool URZ_EnvironmentFunctionLibrary::IsUsingStaticLighting() { return bUseStaticLighting; }

FLinearColor URZ_EnvironmentFunctionLibrary::GetFogInscatteringColor(UExponentialHeightFogComponent* Fog)
{
    return Fog ? Fog->FogInscatteringLuminance : FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void URZ_EnvironmentFunctionLibrary::ApplyLightingMode(UWorld* World)
{
    if (!World) return;
    const bool bStatic = bUseStaticLighting;
    // Comes before the level lookup, so a world with no static lighting level still gets its
    // environment actors switched.
    ShowEnvironments(*World, !bStatic);
    ULevelStreaming* StaticLevel = FindStaticLightingLevel(*World);
    if (!IsValid(StaticLevel)) return;
    StaticLevel->bShouldBlockOnLoad = true;
    StaticLevel->bShouldBlockOnUnload = true;
    StaticLevel->SetShouldBeLoaded(bStatic);
    StaticLevel->SetShouldBeVisible(bStatic);
    for (TActorIterator<APlayerController> It(World); It; ++It)
    {
        // A client RPC, so each player's own machine is told to load or drop the level too.
        It->ClientUpdateLevelStreamingStatus(StaticLevel->GetWorldAssetPackageFName(), bStatic, bStatic, true, -1, true);
    }
}

void URZ_LightingModeSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    URZ_EnvironmentFunctionLibrary::ApplyLightingMode(&InWorld);
}
