/*
 * Backs the character customization buttons, which present an asset's icon, a plain texture or a
 * pickable colour. The asset button records a name and hands the asset to OnAssetLoaded, whose
 * generic version turns it into an icon, and the colour picker broadcasts its colour when clicked.
 */
#include "UI/RZ_CharacterCustomizationButtons.h"

#include "Components/Image.h"
#include "Customization/RZ_CustomizationAssets.h"
#include "Engine/Texture2D.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_CharacterCustomizationAssetButton)
    .Property("AssetName", &ThisClass::AssetName, CPF_None)
    .Function("SetNamedAssetToPresent", &ThisClass::SetNamedAssetToPresent, FUNC_BlueprintCallable, {"AssetObjectName", "Asset"})
    .Function("SetUnamedAssetToPresent", &ThisClass::SetUnamedAssetToPresent, FUNC_BlueprintCallable, {"Asset"})
    .Function("GetAssetName", &ThisClass::GetAssetName, FUNC_BlueprintCallable | FUNC_BlueprintPure);

IMPLEMENT_CLASS(URZ_CharacterCustomizationGenericButton)
    .Property("IconImage", &ThisClass::IconImage, CPF_None)
    .Function("SetIconImage", &ThisClass::SetIconImage, FUNC_BlueprintCallable, {"Texture"});

IMPLEMENT_CLASS(URZ_CharacterCustomizationColorPicker)
    .Property("ColorVisualizer", &ThisClass::ColorVisualizer, CPF_None)
    .Property("PickColor", &ThisClass::PickColor, CPF_Edit | CPF_BlueprintVisible)
    .Property("OnSelectedColor", &ThisClass::OnSelectedColor, CPF_BlueprintAssignable);

void URZ_CharacterCustomizationAssetButton::SetNamedAssetToPresent(FName AssetObjectName, URZ_BaseCustomizationAsset* Asset)
{
    // Stored before OnAssetLoaded, so code run from there already reads the new name.
    AssetName = AssetObjectName;
    OnAssetLoaded(Asset);
}

void URZ_CharacterCustomizationAssetButton::SetUnamedAssetToPresent(URZ_BaseCustomizationAsset* Asset)
{
    // Clears the name left by an earlier asset, so GetAssetName can't report a stale one.
    AssetName = NAME_None;
    OnAssetLoaded(Asset);
}

void URZ_CharacterCustomizationGenericButton::OnAssetLoaded(URZ_BaseCustomizationAsset* Asset)
{
    // With a null asset, or an icon that isn't a UTexture2D, the image keeps its previous brush.
    UTexture2D* Icon = Asset ? Cast<UTexture2D>(Asset->Icon.Get()) : nullptr;
    // Passing true resizes the brush to the texture; SetIconImage passes false and keeps the brush
    // size.
    if (Icon && IconImage) IconImage->SetBrushFromTexture(Icon, true);
}

void URZ_CharacterCustomizationGenericButton::SetIconImage(UTexture2D* Texture)
{
    if (IconImage) IconImage->SetBrushFromTexture(Texture, false);
}

void URZ_CharacterCustomizationColorPicker::SynchronizeProperties()
{
    Super::SynchronizeProperties();
    if (ColorVisualizer) ColorVisualizer->SetColorAndOpacity(PickColor);
}

void URZ_CharacterCustomizationColorPicker::NativeOnClicked()
{
    Super::NativeOnClicked();
    OnSelectedColor.Broadcast(PickColor);
}
