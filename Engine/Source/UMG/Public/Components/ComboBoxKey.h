#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "UObject/DynamicDelegates.h"

DECLARE_DYNAMIC_DELEGATE_RetVal_OneParam(UWidget*, FGenerateWidgetEvent, FName, Item);

// A combo box of options keyed by name; the game makes the widgets of the selected option and of
// each listed option through its two generator events.
class UComboBoxKey : public UWidget
{
    DECLARE_CLASS(UComboBoxKey, UWidget)

public:
    UComboBoxKey() = default;

    void AddOption(FName Option) { Options.AddUnique(Option); }
    const TArray<FName>& GetOptions() const { return Options; }
    // The widget the content makes for the option (the selected one, or one in the list); null
    // when the generator is not bound.
    UWidget* MakeContentWidget(FName Option) const { return OnGenerateContentWidget.IsBound() ? OnGenerateContentWidget.Execute(Option) : nullptr; }
    UWidget* MakeItemWidget(FName Option) const { return OnGenerateItemWidget.IsBound() ? OnGenerateItemWidget.Execute(Option) : nullptr; }

protected:
    FGenerateWidgetEvent OnGenerateContentWidget;
    FGenerateWidgetEvent OnGenerateItemWidget;

private:
    TArray<FName> Options;
};
