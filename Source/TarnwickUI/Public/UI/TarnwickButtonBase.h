#pragma once

#include "CommonButtonBase.h"
#include "CoreMinimal.h"
#include "Fonts/SlateFontInfo.h"
#include "UI/RZ_TabListWidgetBase.h"

// The base of the game's buttons. The content shows the text and style the button hands it: its
// own text, or the name of its input action when told to (or when it has no text of its own). As a
// tab button it shows its tab's label.
class UTarnwickButtonBase : public UCommonButtonBase, public IRZ_TabButtonInterface
{
    DECLARE_CLASS(UTarnwickButtonBase, UCommonButtonBase)

public:
    UTarnwickButtonBase() = default;

    // An empty text lets the input action's name show; any other text shows itself.
    void SetButtonText(const FText& InText);

    // The content refreshes the button's look (script event).
    void UpdateButtonStyle();
    // The content shows InText on the button (script event).
    void UpdateButtonText(const FText& InText);
    virtual void UpdateButtonStyle_Implementation() {}
    virtual void UpdateButtonText_Implementation(const FText& InText) {}

    void NativePreConstruct() override;

    // Takes the tab's label as the button's own text and shows it.
    void SetTabLabelInfo_Implementation(const FRZ_TabDescriptor& TabDescriptor) override;

    bool Override_ButtonText = false;
    FText ButtonText;
    // The font the content gives its text widget.
    FSlateFontInfo Font;

protected:
    void UpdateInputActionWidget() override;
    // The base behaviour, then the content refreshes the look.
    void NativeOnCurrentInputMethodChanged(ECommonInputType CurrentInputType) override;

private:
    // Hands the content the input action's name or ButtonText.
    void RefreshButtonText();
};
