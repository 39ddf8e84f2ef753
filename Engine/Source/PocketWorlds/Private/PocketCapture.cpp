/*
 * Draws chosen actors into two render targets, one for diffuse and one for the alpha mask, and
 * tracks when a pocket level is ready. Both captures gather their actors and end in CaptureScene,
 * which sets up one shared capture component and takes the view from the capture target's camera.
 * So a capture target must be set before either capture draws, even when the mask has its own
 * actors. The subsystem creates capture objects and lists them. The level instance keeps a
 * streaming flag and a separate ready flag, and calls its listeners each time the level is shown.
 */
#include "PocketCapture.h"

#include "Camera/CameraComponent.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/Level.h"
#include "GameFramework/Actor.h"
#include "PocketLevelInstance.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UPocketCapture)
    .Property("AlphaMaskMaterial", &ThisClass::AlphaMaskMaterial, CPF_Edit)
    .Function("CaptureDiffuse", &ThisClass::CaptureDiffuse, FUNC_BlueprintCallable)
    .Function("CaptureAlphaMask", &ThisClass::CaptureAlphaMask, FUNC_BlueprintCallable)
    .Function("GetOrCreateDiffuseRenderTarget", &ThisClass::GetOrCreateDiffuseRenderTarget, FUNC_BlueprintCallable)
    .Function("GetOrCreateAlphaMaskRenderTarget", &ThisClass::GetOrCreateAlphaMaskRenderTarget, FUNC_BlueprintCallable);
IMPLEMENT_CLASS(UPocketCaptureSubsystem);
IMPLEMENT_CLASS(UPocketLevelInstance);

namespace
{
UTextureRenderTarget2D* MakePocketTarget(UObject* Outer, int32 Width, int32 Height)
{
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(Outer);
    Target->ResizeTarget(Width, Height);
    return Target;
}
}

void UPocketCapture::SetRenderTargetSize(int32 Width, int32 Height)
{
    // Zero and negative sizes become 1, so (0, -5) gives a 1 by 1 surface. Targets that already
    // exist are resized in place, so pointers handed out earlier still refer to them; later ones
    // take the stored size when first asked for.
    SurfaceWidth = FMath::Max(Width, 1);
    SurfaceHeight = FMath::Max(Height, 1);
    if (DiffuseTarget) DiffuseTarget->ResizeTarget(SurfaceWidth, SurfaceHeight);
    if (AlphaMaskTarget) AlphaMaskTarget->ResizeTarget(SurfaceWidth, SurfaceHeight);
}

UTextureRenderTarget2D* UPocketCapture::GetOrCreateDiffuseRenderTarget()
{
    if (!DiffuseTarget) DiffuseTarget = MakePocketTarget(this, SurfaceWidth, SurfaceHeight);
    return DiffuseTarget;
}

UTextureRenderTarget2D* UPocketCapture::GetOrCreateAlphaMaskRenderTarget()
{
    if (!AlphaMaskTarget) AlphaMaskTarget = MakePocketTarget(this, SurfaceWidth, SurfaceHeight);
    return AlphaMaskTarget;
}

void UPocketCapture::SetCaptureTarget(AActor* InCaptureTarget)
{
    CaptureTarget = InCaptureTarget;
}

void UPocketCapture::SetAlphaMaskedActors(const TArray<AActor*>& InCaptureTargets)
{
    // Replaces the earlier list rather than adding to it.
    AlphaMaskActors.Reset();
    for (AActor* Actor : InCaptureTargets) AlphaMaskActors.Add(Actor);
}

void UPocketCapture::CaptureDiffuse()
{
    AActor* Target = CaptureTarget.Get();
    ULevel* Level = IsValid(Target) ? Target->GetLevel() : nullptr;
    TArray<AActor*> Actors;
    if (Level)
    {
        for (AActor* Actor : Level->Actors)
        {
            if (IsValid(Actor)) Actors.Add(Actor);
        }
    }
    // The diffuse target is created even when there is no valid capture target; the empty actor
    // list then makes CaptureScene return without drawing.
    CaptureScene(GetOrCreateDiffuseRenderTarget(), Actors, ESceneCaptureSource::SCS_SceneColorHDR, nullptr);
}

void UPocketCapture::CaptureAlphaMask()
{
    TArray<AActor*> Actors;
    for (const TWeakObjectPtr<AActor>& Actor : AlphaMaskActors)
    {
        // Actors destroyed since the list was set are skipped.
        if (Actor.IsValid()) Actors.Add(Actor.Get());
    }
    CaptureScene(GetOrCreateAlphaMaskRenderTarget(), Actors, ESceneCaptureSource::SCS_SceneColorHDR, AlphaMaskMaterial);
}

USceneCaptureComponent2D* UPocketCapture::GetCaptureComponent()
{
    if (!CaptureComponent) CaptureComponent = NewObject<USceneCaptureComponent2D>(this, TEXT("PocketCaptureComponent"));
    return CaptureComponent;
}

bool UPocketCapture::CaptureScene(UTextureRenderTarget2D* InRenderTarget, const TArray<AActor*>& InCaptureActors,
                                  ESceneCaptureSource InCaptureSource, UMaterialInterface* OverrideMaterial)
{
    AActor* Target = CaptureTarget.Get();
    if (!InRenderTarget || !IsValid(Target) || InCaptureActors.IsEmpty()) return false;
    // Primitives carry no material slots here, so the override material changes nothing drawn.
    (void)OverrideMaterial;
    TArray<TWeakObjectPtr<UPrimitiveComponent>> Primitives;
    for (AActor* Actor : InCaptureActors)
    {
        if (!IsValid(Actor)) continue;
        TArray<UPrimitiveComponent*> Components;
        Actor->GetComponents(Components);
        for (UPrimitiveComponent* Component : Components) Primitives.Add(Component);
    }
    USceneCaptureComponent2D* Capture = GetCaptureComponent();
    // Without a camera, the component keeps the place and field of view it had from the previous
    // capture.
    if (const UCameraComponent* Camera = Target->FindComponentByClass<UCameraComponent>())
    {
        const FTransform View = Camera->GetComponentTransform();
        Capture->SetWorldLocationAndRotation(View.GetLocation(), View.Rotator());
        Capture->FOVAngle = Camera->FieldOfView;
    }
    Capture->TextureTarget = InRenderTarget;
    Capture->PrimitiveRenderMode = ESceneCapturePrimitiveRenderMode::PRM_UseShowOnlyList;
    // The list is replaced on each capture because diffuse and mask share this component;
    // otherwise one's primitives would show in the other.
    Capture->ShowOnlyComponents = MoveTemp(Primitives);
    // With both automatic triggers off, a picture is taken only by the explicit call below.
    Capture->bCaptureEveryFrame = false;
    Capture->bCaptureOnMovement = false;
    Capture->bAlwaysPersistRenderingState = true;
    Capture->CaptureSource = InCaptureSource;
    Capture->ProfilingEventName = TEXT("Pocket Capture");
    Capture->CaptureScene();
    return true;
}

UPocketCapture* UPocketCaptureSubsystem::CreateThumbnailRenderer(TSubclassOf<UPocketCapture> PocketCaptureClass)
{
    // A null class falls back to the base capture class.
    UClass* Class = PocketCaptureClass.Get() ? PocketCaptureClass.Get() : UPocketCapture::StaticClass();
    UPocketCapture* Renderer = Cast<UPocketCapture>(NewObject<UObject>(this, Class));
    if (Renderer) ThumbnailRenderers.Add(Renderer);
    return Renderer;
}

void UPocketCaptureSubsystem::DestroyThumbnailRenderer(UPocketCapture* ThumbnailRenderer)
{
    ThumbnailRenderers.Remove(ThumbnailRenderer);
}

void UPocketLevelInstance::StreamIn()
{
    bStreamedIn = true;
}

void UPocketLevelInstance::StreamOut()
{
    bStreamedIn = false;
}

FDelegateHandle UPocketLevelInstance::AddReadyCallback(FPocketLevelInstanceEvent::FDelegate Callback)
{
    // A listener added when the level is already ready is called at once, and again at each later
    // showing. This must come before the move below, which may leave Callback unbound.
    if (bReady) Callback.ExecuteIfBound(this);
    return OnReadyEvent.Add(MoveTemp(Callback));
}

void UPocketLevelInstance::RemoveReadyCallback(FDelegateHandle CallbackToRemove)
{
    OnReadyEvent.Remove(CallbackToRemove);
}

void UPocketLevelInstance::HandleLevelShown()
{
    // Set before the broadcast, so a listener that registers another one during it finds the level
    // ready.
    bReady = true;
    OnReadyEvent.Broadcast(this);
}

void UPocketLevelInstance::HandleLevelHidden()
{
    // Listeners are not told, but stay registered for the next showing.
    bReady = false;
}
