/*
 * Shows a captured pocket level in a widget, with a spinner while the level streams in.
 * InitLevelInstance adds a ready callback and starts streaming; LevelReadyHook then swaps the
 * spinner for the image and raises OnLevelReady. DestroyLevelInstance drops the callback and
 * streams the level out. SetPocketCaptureInstance ties the capture's render targets to the image's
 * material, and NativeTick refreshes the capture.
 */
#include "PocketWorlds/RZ_CharacterRepresentation.h"

#include "PocketCapture.h"
#include "PocketLevelInstance.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_CharacterRepresentation)
    .Property("RenderImage", &ThisClass::RenderImage, CPF_None)
    .Property("Spinner", &ThisClass::Spinner, CPF_None)
    .Property("CameraRenderMaterial", &ThisClass::CameraRenderMaterial, CPF_Edit)
    .Property("CharacterPocketWorldGameplayTag", &ThisClass::CharacterPocketWorldGameplayTag, CPF_Edit)
    .Property("PocketCaptureInstance", &ThisClass::PocketCaptureInstance, CPF_None)
    .Function("InitLevelInstance", &ThisClass::InitLevelInstance, FUNC_BlueprintCallable, {"LevelInstance"})
    .Function("DestroyLevelInstance", &ThisClass::DestroyLevelInstance, FUNC_BlueprintCallable, {"LevelInstance"})
    .Function("SetPocketCaptureInstance", &ThisClass::SetPocketCaptureInstance, FUNC_BlueprintCallable, {"PocketCapture"})
    .Function("LevelReadyHook", &ThisClass::LevelReadyHook, FUNC_None, {"LevelInstance"})
    .Event("OnLevelReady", &ThisClass::OnLevelReady_Implementation, FUNC_None, {"LevelInstance"});

void URZ_CharacterRepresentation::ApplyRenderMaterial()
{
    if (RenderImage) RenderImage->SetBrushFromMaterial(CameraRenderMaterial);
}

void URZ_CharacterRepresentation::NativePreConstruct()
{
    Super::NativePreConstruct();
    ApplyRenderMaterial();
}

void URZ_CharacterRepresentation::NativeConstruct()
{
    Super::NativeConstruct();
    ApplyRenderMaterial();
}

void URZ_CharacterRepresentation::NativeTick(float InDeltaTime)
{
    Super::NativeTick(InDeltaTime);
    // No capture is taken before one has been set, or after it has been destroyed.
    if (!IsValid(PocketCaptureInstance.Get())) return;
    PocketCaptureInstance->CaptureDiffuse();
    PocketCaptureInstance->CaptureAlphaMask();
}

void URZ_CharacterRepresentation::InitLevelInstance(UPocketLevelInstance* LevelInstance)
{
    if (RenderImage) RenderImage->SetVisibility(ESlateVisibility::Hidden);
    if (Spinner) Spinner->SetVisibility(ESlateVisibility::HitTestInvisible);
    if (!IsValid(LevelInstance)) return;
    // A second call for the same level keeps one wait.
    LevelInstance->RemoveReadyCallback(LevelReadyHandle);
    LevelReadyHandle = LevelInstance->AddReadyCallback(FPocketLevelInstanceEvent::FDelegate::CreateUObject(this, &ThisClass::LevelReadyHook));
    // Streaming starts after the callback is added, so a level that becomes ready during this call
    // still reaches LevelReadyHook.
    LevelInstance->StreamIn();
}

void URZ_CharacterRepresentation::LevelReadyHook(UPocketLevelInstance* LevelInstance)
{
    if (RenderImage) RenderImage->SetVisibility(ESlateVisibility::HitTestInvisible);
    // Collapsed gives up the spinner's space, whereas the Hidden image kept its own while waiting.
    if (Spinner) Spinner->SetVisibility(ESlateVisibility::Collapsed);
    // Raised after the swap, so a handler finds the image already visible.
    ProcessEventWithArgs(this, TEXT("OnLevelReady"), LevelInstance);
}

void URZ_CharacterRepresentation::DestroyLevelInstance(UPocketLevelInstance* LevelInstance)
{
    if (!IsValid(LevelInstance)) return;
    // The callback goes before the level does, so a late ready event cannot bring the image back.
    LevelInstance->RemoveReadyCallback(LevelReadyHandle);
    LevelReadyHandle.Reset();
    LevelInstance->StreamOut();
}

void URZ_CharacterRepresentation::SetPocketCaptureInstance(UPocketCapture* PocketCapture)
{
    // Stored even when null: passing null is how a caller stops the captures in NativeTick.
    PocketCaptureInstance = PocketCapture;
    if (!IsValid(PocketCapture) || !RenderImage) return;
    // The dynamic instance belongs to this image, so setting its textures leaves the shared
    // CameraRenderMaterial unchanged.
    if (UMaterialInstanceDynamic* Material = RenderImage->GetDynamicMaterial())
    {
        Material->SetTextureParameterValue(TEXT("Diffuse"), PocketCapture->GetOrCreateDiffuseRenderTarget());
        Material->SetTextureParameterValue(TEXT("AlphaMask"), PocketCapture->GetOrCreateAlphaMaskRenderTarget());
    }
}
