#pragma once

#include "CoreMinimal.h"
#include "Groups/CommonButtonGroupBase.h"

// The game's button group: it can forget all its buttons at once.
class URZ_ButtonGroup : public UCommonButtonGroupBase
{
    DECLARE_CLASS(URZ_ButtonGroup, UCommonButtonGroupBase)

public:
    URZ_ButtonGroup() = default;

    // Empties the group's list of buttons (the buttons themselves are left as they are).
    void ClearButtonGroup() { Buttons.Reset(); }
};
