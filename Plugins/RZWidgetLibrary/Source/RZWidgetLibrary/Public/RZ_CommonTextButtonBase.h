#pragma once

#include "CommonButtonBase.h"
#include "CommonTextBlock.h"
#include "CoreMinimal.h"

// The base of the game's text buttons: one text block whose text style follows the button's state
// (normal, hovered, selected, selected and hovered) as the button style defines it.
class URZ_CommonTextButtonBase : public UCommonButtonBase
{
    DECLARE_CLASS(URZ_CommonTextButtonBase, UCommonButtonBase)

public:
    URZ_CommonTextButtonBase() = default;

    // Gives the text to the label when there is one.
    void SetText(const FText& Text);
    // Applies the current state's text style to the label and tells scripts, once the style check
    // passes (each missing style is logged).
    void RefreshTextStyle();
    virtual void ReceiveApplyTextStyle_Implementation(TSubclassOf<UCommonTextStyle> TextStyle) {}

    void NativePreConstruct() override;
    void NativeConstruct() override;

    TObjectPtr<UCommonTextBlock> TextContent;
    bool Override_ButtonText = false;
    FText ButtonText;

protected:
    void NativeOnSelected(bool bBroadcast) override;
    void NativeOnDeselected(bool bBroadcast) override;
    void NativeOnHovered() override;
    void NativeOnUnhovered() override;

private:
    bool CheckTextStyles() const;
};
