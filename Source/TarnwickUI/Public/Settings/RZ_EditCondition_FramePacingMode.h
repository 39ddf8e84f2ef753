#pragma once

#include "CoreMinimal.h"
#include "GameSetting.h"
#include "Settings/TarnwickPlatformSpecificRenderingSettings.h"

// Whether a frame-pacing condition keeps its setting where the platform's pacing is the desired one
// (EnableIf) or where it is any other (DisableIf).
enum class ERZ_FramePacingEditCondition : uint8
{
    EnableIf,
    DisableIf,
};

// Hides a setting by the frame pacing of the platform the game runs on (the frame pacing of
// URZ_PlatformSpecificRenderingSettings): (DesktopStyle, EnableIf) keeps it only on desktop-style
// pacing, (ConsoleStyle, DisableIf) removes it only on console-style pacing.
class FRZ_EditCondition_FramePacingMode : public FGameSettingEditCondition
{
public:
    explicit FRZ_EditCondition_FramePacingMode(ERZ_FramePacingMode InDesiredMode,
                                               ERZ_FramePacingEditCondition InMatchMode = ERZ_FramePacingEditCondition::EnableIf)
        : DesiredMode(InDesiredMode), MatchMode(InMatchMode)
    {
    }

    void GatherEditState(const ULocalPlayer* InLocalPlayer, FGameSettingEditableState& InOutEditState) const override;

private:
    ERZ_FramePacingMode DesiredMode;
    ERZ_FramePacingEditCondition MatchMode;
};
