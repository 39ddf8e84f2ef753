#pragma once

#include "CommonButtonBase.h"
#include "CoreMinimal.h"
#include "Math/Color.h"
#include "UObject/DynamicDelegates.h"

class UImage;
class UTexture2D;
class URZ_BaseCustomizationAsset;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FRZ_OnSelectedColor, FLinearColor, Color);

// A button of the character customization screen that presents one customization asset (a hair
// style, a piece of clothing, a colour) and remembers its name.
class URZ_CharacterCustomizationAssetButton : public UCommonButtonBase
{
    DECLARE_CLASS(URZ_CharacterCustomizationAssetButton, UCommonButtonBase)

public:
    URZ_CharacterCustomizationAssetButton() = default;

    void SetNamedAssetToPresent(FName AssetObjectName, URZ_BaseCustomizationAsset* Asset);
    void SetUnamedAssetToPresent(URZ_BaseCustomizationAsset* Asset);
    FName GetAssetName() const { return AssetName; }

    FName AssetName;

protected:
    // The asset to show; the base shows nothing.
    virtual void OnAssetLoaded(URZ_BaseCustomizationAsset* Asset) {}
};

// An asset button that shows the asset's icon.
class URZ_CharacterCustomizationGenericButton : public URZ_CharacterCustomizationAssetButton
{
    DECLARE_CLASS(URZ_CharacterCustomizationGenericButton, URZ_CharacterCustomizationAssetButton)

public:
    URZ_CharacterCustomizationGenericButton() = default;

    // Shows the texture without taking its size.
    void SetIconImage(UTexture2D* Texture);

    // The content's image, bound by name.
    TObjectPtr<UImage> IconImage;

protected:
    // Shows the asset's icon at its own size; an asset without an icon leaves the image as it was.
    void OnAssetLoaded(URZ_BaseCustomizationAsset* Asset) override;
};

// An asset button that shows a colour and tells which colour was picked when clicked.
class URZ_CharacterCustomizationColorPicker : public URZ_CharacterCustomizationAssetButton
{
    DECLARE_CLASS(URZ_CharacterCustomizationColorPicker, URZ_CharacterCustomizationAssetButton)

public:
    URZ_CharacterCustomizationColorPicker() = default;

    // The visualizer takes PickColor.
    void SynchronizeProperties() override;

    // The content's image, bound by name.
    TObjectPtr<UImage> ColorVisualizer;
    FLinearColor PickColor = FLinearColor::White;
    FRZ_OnSelectedColor OnSelectedColor;

protected:
    void NativeOnClicked() override;
};
