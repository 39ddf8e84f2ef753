#pragma once

#include "CommonButtonBase.h"
#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtrTemplates.h"

// A group of buttons of which the game selects one at a time; the group only keeps its members.
class UCommonButtonGroupBase : public UObject
{
    DECLARE_CLASS(UCommonButtonGroupBase, UObject)

public:
    UCommonButtonGroupBase() = default;

    void AddWidget(UCommonButtonBase* Button)
    {
        if (Button && !Buttons.Contains(Button)) Buttons.Add(Button);
    }
    void RemoveWidget(UCommonButtonBase* Button) { Buttons.Remove(Button); }
    int32 GetButtonCount() const { return Buttons.Num(); }
    bool HasButton(const UCommonButtonBase* Button) const { return Buttons.Contains(Button); }

protected:
    TArray<TWeakObjectPtr<UCommonButtonBase>> Buttons;
};
