/*
 * Renders a pocket level stage through a capture object whose render target follows the first
 * player's viewport size. BeginPlay creates the capture, gives it a starting size and hands it its
 * target and mask actors. From then on Tick compares the wanted size with the cached CurrentSizeX
 * and CurrentSizeY and resizes on a difference. SetRenderTargetSize only stores an override, which
 * a later Tick picks up. Size changes go through ApplyRenderTargetSize, so that the cache, the
 * capture and the camera's ratio stay in step.
 */
#include "PocketWorlds/RZ_PocketLevelStageManager.h"

#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "PocketWorlds/RZ_ViewportSize.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_PocketCameraComponent)
    .Property("bConstrainWidthToHeight", &ThisClass::bConstrainWidthToHeight, CPF_Edit)
    .Property("WidthToHeight", &ThisClass::WidthToHeight, CPF_Edit);

IMPLEMENT_CLASS(URZ_PocketCapture)
    .Property("PostProcessSettings", &ThisClass::PostProcessSettings, CPF_Edit);

IMPLEMENT_CLASS(ARZ_PocketLevelStageManager)
    .Property("PocketCaptureClass", &ThisClass::PocketCaptureClass, CPF_Edit)
    .Property("IdentifyingGameplayTag", &ThisClass::IdentifyingGameplayTag, CPF_Edit)
    .Property("PocketCaptureInst", &ThisClass::PocketCaptureInst, CPF_Transient)
    .Property("AlphaMaskTargets", &ThisClass::AlphaMaskTargets, CPF_Edit)
    .Property("RootSceneComponent", &ThisClass::RootSceneComponent, CPF_Edit)
    .Property("ActorSpawnPointComponent", &ThisClass::ActorSpawnPointComponent, CPF_Edit)
    .Property("CameraComponent", &ThisClass::CameraComponent, CPF_Edit)
    .Function("GetPocketCapture", &ThisClass::GetPocketCapture, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetRenderTargetSize", &ThisClass::SetRenderTargetSize, FUNC_BlueprintCallable, {"InRenderTargetSize"});

bool URZ_PocketCapture::CaptureScene(UTextureRenderTarget2D* InRenderTarget, const TArray<AActor*>& InCaptureActors,
                                     ESceneCaptureSource InCaptureSource, UMaterialInterface* OverrideMaterial)
{
    // Copied before each capture, because the parent call takes no post-process argument; an edit
    // to the property therefore shows in the next capture.
    GetCaptureComponent()->PostProcessSettings = PostProcessSettings;
    return Super::CaptureScene(InRenderTarget, InCaptureActors, InCaptureSource, OverrideMaterial);
}

ARZ_PocketLevelStageManager::ARZ_PocketLevelStageManager()
{
    PrimaryActorTick.bCanEverTick = true;
    RootSceneComponent = CreateDefaultSubobject<USceneComponent>(TEXT("RootSceneComponent"));
    SetRootComponent(RootSceneComponent);
    ActorSpawnPointComponent = CreateDefaultSubobject<USceneComponent>(TEXT("ActorSpawnPointComponent"));
    ActorSpawnPointComponent->SetupAttachment(RootSceneComponent);
    CameraComponent = CreateDefaultSubobject<URZ_PocketCameraComponent>(TEXT("CameraComponent"));
    CameraComponent->SetupAttachment(RootSceneComponent);
    // The camera stands 600 units out on X and looks back with a yaw of -180. Pitched 10 degrees
    // down, its view axis falls about 106 units over that distance, so it passes some 44 units
    // above the root.
    CameraComponent->SetRelativeLocation(FVector(600.0, 0.0, 150.0));
    CameraComponent->SetRelativeRotation(FRotator(-10.0, -180.0, 0.0));
    CameraComponent->bConstrainWidthToHeight = false;
    CameraComponent->WidthToHeight = 1.7778f;
}

void ARZ_PocketLevelStageManager::ApplyRenderTargetSize(int32 Width, int32 Height)
{
    CurrentSizeX = Width;
    CurrentSizeY = Height;
    if (PocketCaptureInst) PocketCaptureInst->SetRenderTargetSize(Width, Height);
    // A zero height would divide by zero, so the previous ratio is kept. The casts keep the
    // fraction: 1280 by 720 gives 1.7778, where integer division would give 1.
    if (CameraComponent && Height != 0) CameraComponent->WidthToHeight = static_cast<float>(Width) / static_cast<float>(Height);
}

void ARZ_PocketLevelStageManager::BeginPlay()
{
    Super::BeginPlay();
    UWorld* World = GetWorld();
    UPocketCaptureSubsystem* Captures = World ? World->GetSubsystem<UPocketCaptureSubsystem>() : nullptr;
    if (Captures) PocketCaptureInst = Captures->CreateThumbnailRenderer(PocketCaptureClass);
    const FIntPoint Resolution = RZ_ViewportSize::GetSystemResolution();
    // Done before the null check below, so that the cached size and the camera ratio are set even
    // when no capture was created.
    ApplyRenderTargetSize(Resolution.X, Resolution.Y);
    if (!PocketCaptureInst) return;
    PocketCaptureInst->SetCaptureTarget(this);
    if (!AlphaMaskTargets.IsEmpty())
    {
        TArray<AActor*> Targets;
        for (const TObjectPtr<AActor>& Target : AlphaMaskTargets) Targets.Add(Target.Get());
        PocketCaptureInst->SetAlphaMaskedActors(Targets);
    }
}

void ARZ_PocketLevelStageManager::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    const UWorld* World = GetWorld();
    const APlayerController* FirstPlayer = World ? World->GetFirstPlayerController() : nullptr;
    if (!FirstPlayer) return;
    const FIntPoint Wanted = bOverrideRenderTargetSize ? FIntPoint(OverrideSizeX, OverrideSizeY) : RZ_ViewportSize::GetViewportSize(FirstPlayer);
    // Without this comparison the render target would be resized on every frame.
    if (Wanted.X != CurrentSizeX || Wanted.Y != CurrentSizeY) ApplyRenderTargetSize(Wanted.X, Wanted.Y);
}

// Once called, the stored size wins over the viewport; no function here turns the override off
// again.
void ARZ_PocketLevelStageManager::SetRenderTargetSize(FIntPoint InRenderTargetSize)
{
    bOverrideRenderTargetSize = true;
    OverrideSizeX = InRenderTargetSize.X;
    OverrideSizeY = InRenderTargetSize.Y;
}
