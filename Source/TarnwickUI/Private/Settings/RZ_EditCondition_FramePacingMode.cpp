/*
 * Kills a setting's edit state when the platform's frame pacing mode fails the condition; without
 * platform settings the mode counts as DesktopStyle.
 */
#include "Settings/RZ_EditCondition_FramePacingMode.h"

void FRZ_EditCondition_FramePacingMode::GatherEditState(const ULocalPlayer* InLocalPlayer, FGameSettingEditableState& InOutEditState) const
{
    const URZ_PlatformSpecificRenderingSettings* Platform = URZ_PlatformSpecificRenderingSettings::Get();
    const ERZ_FramePacingMode Actual = Platform ? Platform->FramePacingMode : ERZ_FramePacingMode::DesktopStyle;
    const bool bMatches = Actual == DesiredMode;
    const bool bBad = MatchMode == ERZ_FramePacingEditCondition::DisableIf;
    // Under DisableIf a match kills the setting; otherwise a mismatch does.
    if (bMatches != bBad) return;
    InOutEditState.Kill(FString::Printf(TEXT("Frame pacing mode %d didn't match requirement %d"), static_cast<int32>(Actual), static_cast<int32>(DesiredMode)));
}
