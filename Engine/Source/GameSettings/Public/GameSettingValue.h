#pragma once

#include "CoreMinimal.h"
#include "GameSetting.h"

// A setting with a value: it remembers the value it started with (store initial, restored by a
// cancel) and can go back to its default. Initialising it stores the initial value.
class UGameSettingValue : public UGameSetting
{
    DECLARE_CLASS(UGameSettingValue, UGameSetting)

public:
    UGameSettingValue() = default;

    virtual void StoreInitial() {}
    virtual void ResetToDefault() {}
    virtual void RestoreToInitial() {}

protected:
    void OnInitialized() override { StoreInitial(); }
};
