#pragma once

#include "Components/ComboBoxKey.h"
#include "CoreMinimal.h"

// The game's keyed combo box: it hands out its generator events so that scripts can bind them.
class URZ_ComboBoxKey : public UComboBoxKey
{
    DECLARE_CLASS(URZ_ComboBoxKey, UComboBoxKey)

public:
    URZ_ComboBoxKey() = default;

    FGenerateWidgetEvent& GetOnGenerateContentWidget() { return OnGenerateContentWidget; }
    FGenerateWidgetEvent& GetOnGenerateItemWidget() { return OnGenerateItemWidget; }
};
