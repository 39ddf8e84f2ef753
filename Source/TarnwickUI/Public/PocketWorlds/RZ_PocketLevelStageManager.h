#pragma once

#include "CoreMinimal.h"
#include "Camera/CameraComponent.h"
#include "GameFramework/Actor.h"
#include "GameplayTagContainer.h"
#include "Math/IntPoint.h"
#include "PocketCapture.h"
#include "Templates/SubclassOf.h"

// The stage camera: a camera whose width-to-height ratio follows the render targets.
class URZ_PocketCameraComponent : public UCameraComponent
{
    DECLARE_CLASS(URZ_PocketCameraComponent, UCameraComponent)

public:
    URZ_PocketCameraComponent() = default;

    bool bConstrainWidthToHeight = false;
    float WidthToHeight = 1.7778f;
};

// The game's capture renderer: the pocket capture with post-process values of its own, applied to
// every capture.
class URZ_PocketCapture : public UPocketCapture
{
    DECLARE_CLASS(URZ_PocketCapture, UPocketCapture)

public:
    URZ_PocketCapture() = default;

    bool CaptureScene(UTextureRenderTarget2D* InRenderTarget, const TArray<AActor*>& InCaptureActors,
                      ESceneCaptureSource InCaptureSource, UMaterialInterface* OverrideMaterial) override;

    FPostProcessSettings PostProcessSettings;
};

// Lights and frames a pocket level: creates the capture renderer at begin play, aims it through its
// own camera, and keeps the render targets at the first player's viewport size (or the size set
// through SetRenderTargetSize, for good once set).
class ARZ_PocketLevelStageManager : public AActor
{
    DECLARE_CLASS(ARZ_PocketLevelStageManager, AActor)

public:
    ARZ_PocketLevelStageManager();

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    UPocketCapture* GetPocketCapture() const { return PocketCaptureInst.Get(); }
    // Takes effect at the next tick; the viewport size is not followed any more.
    void SetRenderTargetSize(FIntPoint InRenderTargetSize);
    FIntPoint GetCurrentRenderTargetSize() const { return FIntPoint(CurrentSizeX, CurrentSizeY); }

    TSubclassOf<UPocketCapture> PocketCaptureClass;
    FGameplayTag IdentifyingGameplayTag;
    TObjectPtr<UPocketCapture> PocketCaptureInst;
    TArray<TObjectPtr<AActor>> AlphaMaskTargets;
    TObjectPtr<USceneComponent> RootSceneComponent;
    TObjectPtr<USceneComponent> ActorSpawnPointComponent;
    TObjectPtr<URZ_PocketCameraComponent> CameraComponent;

private:
    void ApplyRenderTargetSize(int32 Width, int32 Height);

    int32 CurrentSizeX = 0;
    int32 CurrentSizeY = 0;
    bool bOverrideRenderTargetSize = false;
    int32 OverrideSizeX = 0;
    int32 OverrideSizeY = 0;
};
