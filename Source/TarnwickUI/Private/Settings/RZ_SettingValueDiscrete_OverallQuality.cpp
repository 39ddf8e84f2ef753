/*
 * Presents the overall quality presets as a list whose index is the scalability level itself.
 * Initialisation builds two lists once, one of the offered levels and one with Custom at the end.
 * The current index is read back from the local settings, and the list shown is picked from that
 * index, so Custom appears only while the levels match no offered preset.
 */
#include "Settings/RZ_SettingValueDiscrete_OverallQuality.h"

#include "Settings/RZ_SettingsTextTable.h"
#include "Settings/TarnwickSettingsLocal.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_SettingValueDiscrete_OverallQuality);

void URZ_SettingValueDiscrete_OverallQuality::OnInitialized()
{
    Super::OnInitialized();
    FRZ_SettingsTextTable Texts;
    UTarnwickSettingsLocal* Local = UTarnwickSettingsLocal::Get();
    // Unsigned, so that -1 (no limit) offers every level.
    const uint32 MaxLevel = static_cast<uint32>(Local ? Local->GetMaxSupportedOverallQualityLevel() : 3);
    const TCHAR* const LevelKeys[] = {TEXT("MENU_Settings_Selection_Low"), TEXT("MENU_Settings_Selection_Medium"),
                                      TEXT("MENU_Settings_Selection_High"), TEXT("MENU_Settings_Selection_Epic")};
    Options.Reset();
    // A maximum of 1 offers Low and Medium only. The levels are added from 0 upwards without gaps,
    // because the index in Options is later passed on as the level.
    for (uint32 Level = 0; Level < UE_ARRAY_COUNT(LevelKeys); ++Level)
    {
        if (Level <= MaxLevel) Options.Add(Texts.GetText(LevelKeys[Level]));
    }
    OptionsWithCustom = Options;
    OptionsWithCustom.Add(Texts.GetText(TEXT("MENU_Settings_Selection_Custom")));

    const int32 Lowest = Local ? Local->GetLowestQualityWithFrameRateLimit() : INDEX_NONE;
    // With the limit list "30:3,60:1" the lowest quality is 1, so the warning names Medium. A
    // value of -1 means there is no limit, and a level beyond the offered ones has no text to
    // insert.
    if (Lowest >= 0 && Lowest < Options.Num())
    {
        const FText Pattern = Texts.GetText(TEXT("MENU_Settings_Option_QualityPresets_LowFrameRateWarning"));
        SetWarningRichText(FText::Format(Pattern, {Options[Lowest]}));
    }
}

void URZ_SettingValueDiscrete_OverallQuality::SetDiscreteOptionByIndex(int32 Index)
{
    if (Index < 0 || Index > GetCustomIndex()) return;
    UTarnwickSettingsLocal* Local = UTarnwickSettingsLocal::Get();
    // Picking Custom writes no level, but the change is still announced.
    if (Local && Index != GetCustomIndex()) Local->SetOverallScalabilityLevel(Index);
    NotifySettingChanged(EGameSettingChangeReason::Change);
}

int32 URZ_SettingValueDiscrete_OverallQuality::GetDiscreteOptionIndex() const
{
    const UTarnwickSettingsLocal* Local = UTarnwickSettingsLocal::Get();
    const int32 Level = Local ? Local->GetOverallScalabilityLevel() : INDEX_NONE;
    // The groups may share a level this list does not offer: Cinematic from a hand-edited file or a
    // console variable, or a level above a limited machine's maximum.
    return Level >= 0 && Level < Options.Num() ? Level : GetCustomIndex();
}

TArray<FText> URZ_SettingValueDiscrete_OverallQuality::GetDiscreteOptions() const
{
    return GetDiscreteOptionIndex() == GetCustomIndex() ? OptionsWithCustom : Options;
}
