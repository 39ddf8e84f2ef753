#pragma once

#include "CoreMinimal.h"
#include "GameSettingValueDiscrete.h"

// The HUD preset of the accessibility settings: Default (every element shown), Immersive (only the
// hotbar and the interaction prompts) or Custom, read from and written to the ten visibility flags of
// the owning player's shared settings. It takes no part in reset or cancel: the flags' own settings do.
class URZ_SettingValueDiscrete_UIVisibilityMode : public UGameSettingValueDiscrete
{
    DECLARE_CLASS(URZ_SettingValueDiscrete_UIVisibilityMode, UGameSettingValueDiscrete)

public:
    enum : int32
    {
        DefaultIndex = 0,
        ImmersiveIndex = 1,
        CustomIndex = 2,
    };

    URZ_SettingValueDiscrete_UIVisibilityMode() = default;

    // Default and Immersive rewrite the flags, Custom leaves them; then the change is told (also when
    // the player has no shared settings). An index outside the three options does nothing.
    void SetDiscreteOptionByIndex(int32 Index) override;
    // The preset the ten flags match, else Custom (also without shared settings).
    int32 GetDiscreteOptionIndex() const override;
    TArray<FText> GetDiscreteOptions() const override { return Options; }

protected:
    void OnInitialized() override;

private:
    TArray<FText> Options;
};
