#pragma once

#include "CoreMinimal.h"
#include "GameSettingValue.h"

// A value chosen from a list of options shown as texts. The base offers no options; the kinds below
// it say where the value lives.
class UGameSettingValueDiscrete : public UGameSettingValue
{
    DECLARE_CLASS(UGameSettingValueDiscrete, UGameSettingValue)

public:
    UGameSettingValueDiscrete() = default;

    // An index outside the options changes nothing.
    virtual void SetDiscreteOptionByIndex(int32 Index) {}
    // The option the value holds now; INDEX_NONE when it holds none of them.
    virtual int32 GetDiscreteOptionIndex() const { return INDEX_NONE; }
    // The option reset to default chooses; INDEX_NONE when there is no default.
    virtual int32 GetDiscreteOptionDefaultIndex() const { return INDEX_NONE; }
    virtual TArray<FText> GetDiscreteOptions() const { return {}; }
};
