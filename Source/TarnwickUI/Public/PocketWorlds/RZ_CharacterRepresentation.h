#pragma once

#include "CommonUserWidget.h"
#include "Components/Image.h"
#include "CoreMinimal.h"
#include "GameplayTagContainer.h"

class UPocketCapture;
class UPocketLevelInstance;

// Shows a live picture of a pocket level (the player's gnome in a menu): a spinner until the level
// is ready, then the image drawn through CameraRenderMaterial from the capture's two render targets,
// captured every tick.
class URZ_CharacterRepresentation : public UCommonUserWidget
{
    DECLARE_CLASS(URZ_CharacterRepresentation, UCommonUserWidget)

public:
    URZ_CharacterRepresentation() = default;

    void NativePreConstruct() override;
    void NativeConstruct() override;
    void NativeTick(float InDeltaTime) override;

    // Hides the picture behind the spinner, waits for the level to be ready and streams it in.
    void InitLevelInstance(UPocketLevelInstance* LevelInstance);
    // Stops waiting for the level and streams it out.
    void DestroyLevelInstance(UPocketLevelInstance* LevelInstance);
    // Draws the capture's render targets ("Diffuse" and "AlphaMask" of the image's material).
    void SetPocketCaptureInstance(UPocketCapture* PocketCapture);
    // The level is ready: the picture replaces the spinner, then scripts hear OnLevelReady.
    void LevelReadyHook(UPocketLevelInstance* LevelInstance);
    virtual void OnLevelReady_Implementation(UPocketLevelInstance* LevelInstance) {}

    TObjectPtr<UImage> RenderImage;
    TObjectPtr<UCommonUserWidget> Spinner;
    TObjectPtr<UMaterialInterface> CameraRenderMaterial;
    FGameplayTag CharacterPocketWorldGameplayTag;
    TObjectPtr<UPocketCapture> PocketCaptureInstance;

private:
    void ApplyRenderMaterial();

    FDelegateHandle LevelReadyHandle;
};
