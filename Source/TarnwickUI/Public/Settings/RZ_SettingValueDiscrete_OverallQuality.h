#pragma once

#include "CoreMinimal.h"
#include "GameSettingValueDiscrete.h"

// The graphics quality preset of the video settings: Low up to the highest level the machine
// supports, mapped onto the local settings' overall scalability level, and a Custom entry shown while
// the groups do not share one of the offered levels. It takes no part in reset or cancel.
class URZ_SettingValueDiscrete_OverallQuality : public UGameSettingValueDiscrete
{
    DECLARE_CLASS(URZ_SettingValueDiscrete_OverallQuality, UGameSettingValueDiscrete)

public:
    URZ_SettingValueDiscrete_OverallQuality() = default;

    // A level sets every group to it; Custom changes nothing. Either way the change is told. An
    // index outside the options does nothing.
    void SetDiscreteOptionByIndex(int32 Index) override;
    // The overall level; Custom when the groups differ or share a level that is not offered
    // (Cinematic, or one above the machine's maximum).
    int32 GetDiscreteOptionIndex() const override;
    // The levels, followed by Custom while the current index is Custom.
    TArray<FText> GetDiscreteOptions() const override;

protected:
    void OnInitialized() override;

private:
    int32 GetCustomIndex() const { return OptionsWithCustom.Num() - 1; }

    TArray<FText> Options;
    TArray<FText> OptionsWithCustom;
};
