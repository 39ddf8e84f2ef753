#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Rendering/SceneCaptureComponent2D.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/SubclassOf.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UMaterialInterface;

// Renders a small stage into two render targets of one size: the colour picture of the capture
// target's level and an alpha mask of the chosen actors. The capture component views from the
// capture target's camera.
class UPocketCapture : public UObject
{
    DECLARE_CLASS(UPocketCapture, UObject)

public:
    UPocketCapture() = default;

    // The size of both render targets; targets made already are resized.
    void SetRenderTargetSize(int32 Width, int32 Height);
    int32 GetRenderTargetWidth() const { return SurfaceWidth; }
    int32 GetRenderTargetHeight() const { return SurfaceHeight; }

    UTextureRenderTarget2D* GetOrCreateDiffuseRenderTarget();
    UTextureRenderTarget2D* GetOrCreateAlphaMaskRenderTarget();

    void SetCaptureTarget(AActor* InCaptureTarget);
    AActor* GetCaptureTarget() const { return CaptureTarget.Get(); }
    void SetAlphaMaskedActors(const TArray<AActor*>& InCaptureTargets);
    const TArray<TWeakObjectPtr<AActor>>& GetAlphaMaskedActors() const { return AlphaMaskActors; }

    // The colour picture of every actor of the capture target's level.
    void CaptureDiffuse();
    // The alpha mask of the alpha-masked actors, drawn with the alpha-mask material.
    void CaptureAlphaMask();

    // Gathers the primitives of the actors and captures them into RenderTarget from the capture
    // target's camera. False without a target, without a capture target or without actors.
    virtual bool CaptureScene(UTextureRenderTarget2D* InRenderTarget, const TArray<AActor*>& InCaptureActors,
                              ESceneCaptureSource InCaptureSource, UMaterialInterface* OverrideMaterial);

    USceneCaptureComponent2D* GetCaptureComponent();

    TObjectPtr<UMaterialInterface> AlphaMaskMaterial;

protected:
    int32 SurfaceWidth = 1;
    int32 SurfaceHeight = 1;
    TWeakObjectPtr<AActor> CaptureTarget;
    TArray<TWeakObjectPtr<AActor>> AlphaMaskActors;
    TObjectPtr<UTextureRenderTarget2D> DiffuseTarget;
    TObjectPtr<UTextureRenderTarget2D> AlphaMaskTarget;
    TObjectPtr<USceneCaptureComponent2D> CaptureComponent;
};

// Makes the world's capture renderers.
class UPocketCaptureSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(UPocketCaptureSubsystem, UWorldSubsystem)

public:
    UPocketCaptureSubsystem() = default;

    // A new renderer of PocketCaptureClass (the base class when none is given), kept by this
    // subsystem until it is destroyed.
    UPocketCapture* CreateThumbnailRenderer(TSubclassOf<UPocketCapture> PocketCaptureClass);
    void DestroyThumbnailRenderer(UPocketCapture* ThumbnailRenderer);
    const TArray<TObjectPtr<UPocketCapture>>& GetThumbnailRenderers() const { return ThumbnailRenderers; }

private:
    TArray<TObjectPtr<UPocketCapture>> ThumbnailRenderers;
};
