/*
 * Holds the player's video, frame rate and quality choices and moves them between three places:
 * this object, the user settings ini and the running engine. Loading reads text into the object,
 * checks it, and falls back to defaults if the file is refused. Setters change only the object;
 * the Apply methods push its values to the global resolution, the scalability system and the
 * engine, and ApplySettings also saves. Reflected config properties and scalability levels are
 * stored separately, so loading, saving and rollback each treat them in two steps. A confirmed
 * copy of the video mode lets an unconfirmed change be undone.
 */
#include "GameFramework/GameUserSettings.h"

#include "Engine/Engine.h"
#include "HAL/IConsoleManager.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Parse.h"
#include "Misc/LexicalConversion.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"

DEFINE_LOG_CATEGORY_STATIC(LogGameUserSettings, Log, All);

// The resolution and window mode last applied; ApplyResolutionSettings writes it.
FSystemResolution GSystemResolution;

IMPLEMENT_ENUM(EWindowMode::Type)
    .Value("Fullscreen", EWindowMode::Fullscreen)
    .Value("WindowedFullscreen", EWindowMode::WindowedFullscreen)
    .Value("Windowed", EWindowMode::Windowed);

IMPLEMENT_CLASS(UGameUserSettings)
    .Config("GameUserSettings")
    .Property("bUseVSync", &ThisClass::bUseVSync, CPF_Config)
    .Property("ResolutionSizeX", &ThisClass::ResolutionSizeX, CPF_Config)
    .Property("ResolutionSizeY", &ThisClass::ResolutionSizeY, CPF_Config)
    .Property("LastUserConfirmedResolutionSizeX", &ThisClass::LastUserConfirmedResolutionSizeX, CPF_Config)
    .Property("LastUserConfirmedResolutionSizeY", &ThisClass::LastUserConfirmedResolutionSizeY, CPF_Config)
    .Property("FullscreenMode", &ThisClass::FullscreenMode, CPF_Config)
    .Property("LastConfirmedFullscreenMode", &ThisClass::LastConfirmedFullscreenMode, CPF_Config)
    .Property("Version", &ThisClass::Version, CPF_Config)
    .Property("FrameRateLimit", &ThisClass::FrameRateLimit, CPF_Config)
    .Property("LastCPUBenchmarkResult", &ThisClass::LastCPUBenchmarkResult, CPF_Config)
    .Property("LastGPUBenchmarkResult", &ThisClass::LastGPUBenchmarkResult, CPF_Config)
    .Function("LoadSettings", &ThisClass::LoadSettings, FUNC_BlueprintCallable, {"bForceReload"})
    .Function("SaveSettings", &ThisClass::SaveSettings, FUNC_BlueprintCallable)
    .Function("ApplySettings", &ThisClass::ApplySettings, FUNC_BlueprintCallable, {"bCheckForCommandLineOverrides"})
    .Function("ApplyNonResolutionSettings", &ThisClass::ApplyNonResolutionSettings, FUNC_BlueprintCallable)
    .Function("ConfirmVideoMode", &ThisClass::ConfirmVideoMode, FUNC_BlueprintCallable)
    .Function("ResetToCurrentSettings", &ThisClass::ResetToCurrentSettings, FUNC_BlueprintCallable)
    .Function("SetToDefaults", &ThisClass::SetToDefaults, FUNC_BlueprintCallable)
    .Function("ValidateSettings", &ThisClass::ValidateSettings, FUNC_BlueprintCallable)
    .Function("GetScreenResolution", &ThisClass::GetScreenResolution, FUNC_BlueprintCallable)
    .Function("SetScreenResolution", &ThisClass::SetScreenResolution, FUNC_BlueprintCallable, {"Resolution"})
    .Function("GetFullscreenMode", &ThisClass::GetFullscreenMode, FUNC_BlueprintCallable)
    .Function("SetFullscreenMode", &ThisClass::SetFullscreenMode, FUNC_BlueprintCallable, {"InFullscreenMode"})
    .Function("IsVSyncEnabled", &ThisClass::IsVSyncEnabled, FUNC_BlueprintCallable)
    .Function("SetVSyncEnabled", &ThisClass::SetVSyncEnabled, FUNC_BlueprintCallable, {"bEnable"})
    .Function("GetFrameRateLimit", &ThisClass::GetFrameRateLimit, FUNC_BlueprintCallable)
    .Function("SetFrameRateLimit", &ThisClass::SetFrameRateLimit, FUNC_BlueprintCallable, {"NewLimit"})
    .Function("SetOverallScalabilityLevel", &ThisClass::SetOverallScalabilityLevel, FUNC_BlueprintCallable, {"Value"})
    .Function("GetOverallScalabilityLevel", &ThisClass::GetOverallScalabilityLevel, FUNC_BlueprintCallable)
    .Function("SetViewDistanceQuality", &ThisClass::SetViewDistanceQuality, FUNC_BlueprintCallable, {"Value"})
    .Function("GetViewDistanceQuality", &ThisClass::GetViewDistanceQuality, FUNC_BlueprintCallable)
    .Function("SetAntiAliasingQuality", &ThisClass::SetAntiAliasingQuality, FUNC_BlueprintCallable, {"Value"})
    .Function("GetAntiAliasingQuality", &ThisClass::GetAntiAliasingQuality, FUNC_BlueprintCallable)
    .Function("SetShadowQuality", &ThisClass::SetShadowQuality, FUNC_BlueprintCallable, {"Value"})
    .Function("GetShadowQuality", &ThisClass::GetShadowQuality, FUNC_BlueprintCallable)
    .Function("SetGlobalIlluminationQuality", &ThisClass::SetGlobalIlluminationQuality, FUNC_BlueprintCallable, {"Value"})
    .Function("GetGlobalIlluminationQuality", &ThisClass::GetGlobalIlluminationQuality, FUNC_BlueprintCallable)
    .Function("SetReflectionQuality", &ThisClass::SetReflectionQuality, FUNC_BlueprintCallable, {"Value"})
    .Function("GetReflectionQuality", &ThisClass::GetReflectionQuality, FUNC_BlueprintCallable)
    .Function("SetPostProcessingQuality", &ThisClass::SetPostProcessingQuality, FUNC_BlueprintCallable, {"Value"})
    .Function("GetPostProcessingQuality", &ThisClass::GetPostProcessingQuality, FUNC_BlueprintCallable)
    .Function("SetTextureQuality", &ThisClass::SetTextureQuality, FUNC_BlueprintCallable, {"Value"})
    .Function("GetTextureQuality", &ThisClass::GetTextureQuality, FUNC_BlueprintCallable)
    .Function("SetVisualEffectQuality", &ThisClass::SetVisualEffectQuality, FUNC_BlueprintCallable, {"Value"})
    .Function("GetVisualEffectQuality", &ThisClass::GetVisualEffectQuality, FUNC_BlueprintCallable)
    .Function("RunHardwareBenchmark", &ThisClass::RunHardwareBenchmark, FUNC_BlueprintCallable, {"WorkScale", "CPUMultiplier", "GPUMultiplier"})
    .Function("ApplyHardwareBenchmarkResults", &ThisClass::ApplyHardwareBenchmarkResults, FUNC_BlueprintCallable);

namespace
{
const TCHAR* const ScalabilitySection = TEXT("ScalabilityGroups");
// Paired by index with the pointers from GetGroupLevels, so both must keep the same order and this
// array must have at least as many entries. A swapped pair would read and save one group's level
// under another's key.
const TCHAR* const GroupKeys[] = {TEXT("sg.ViewDistanceQuality"), TEXT("sg.AntiAliasingQuality"), TEXT("sg.ShadowQuality"),
                                  TEXT("sg.GlobalIlluminationQuality"), TEXT("sg.ReflectionQuality"), TEXT("sg.PostProcessQuality"),
                                  TEXT("sg.TextureQuality"), TEXT("sg.EffectsQuality"), TEXT("sg.FoliageQuality"),
                                  TEXT("sg.ShadingQuality"), TEXT("sg.LandscapeQuality")};
// Kept out of GroupKeys because this value is a float and not an integer level.
const TCHAR* const ResolutionQualityKey = TEXT("sg.ResolutionQuality");
constexpr int32 MinResolution = 1;
// Highest accepted level, inclusive: levels run from 0 to 4.
constexpr int32 MaxLevel = 4;

bool IsWindowModeInRange(int32 Mode)
{
    // Relies on Fullscreen being the lowest enum value and Windowed the highest.
    return Mode >= EWindowMode::Fullscreen && Mode <= EWindowMode::Windowed;
}
}

EWindowMode::Type EWindowMode::ConvertIntToWindowMode(int32 InWindowMode)
{
    // Checking before the cast keeps an integer from a file or caller from becoming an enum value
    // with no name.
    return IsWindowModeInRange(InWindowMode) ? static_cast<Type>(InWindowMode) : WindowedFullscreen;
}

UGameUserSettings::UGameUserSettings()
{
    ScalabilityQuality = Scalability::FQualityLevels();
}

UGameUserSettings* UGameUserSettings::GetGameUserSettings()
{
    return GEngine ? GEngine->GetGameUserSettings() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The file.

TArray<TPair<FProperty*, FString>> UGameUserSettings::ExportConfigValues() const
{
    // Snapshots every config property as text, including those a derived class adds, because it
    // walks the property list of the object's actual class.
    TArray<TPair<FProperty*, FString>> Values;
    for (FProperty* Prop : GetClass()->GetPropertyLink())
    {
        if (!Prop->HasAnyPropertyFlags(CPF_Config)) continue;
        FString Text;
        Prop->ExportText_InContainer(0, Text, this, nullptr, const_cast<UGameUserSettings*>(this), PPF_None);
        Values.Add({Prop, Text});
    }
    return Values;
}

void UGameUserSettings::ImportConfigValues(const TArray<TPair<FProperty*, FString>>& Values)
{
    // Takes the pairs made by ExportConfigValues and writes them back into this same object.
    for (const TPair<FProperty*, FString>& Value : Values) Value.Key->ImportText_InContainer(*Value.Value, this, this, PPF_None);
}

// Copies what the ini holds straight into the object and stops at the first value that fails to
// parse. Values read before that point stay changed, so the caller must roll back on false. Why
// then names the offending key and text.
bool UGameUserSettings::ReadFromFile(FString& Why, bool& bFoundSection)
{
    const FString Section = GetClass()->GetPathName();
    bFoundSection = GConfig->DoesSectionExist(*Section, GGameUserSettingsIni);
    for (FProperty* Prop : GetClass()->GetPropertyLink())
    {
        if (!Prop->HasAnyPropertyFlags(CPF_Config)) continue;
        FString Text;
        // A key absent from the file is no error; the property keeps its current value.
        if (!GConfig->GetString(*Section, *Prop->GetName(), Text, GGameUserSettingsIni)) continue;
        if (!Prop->ImportText_InContainer(*Text, this, this, PPF_None))
        {
            Why = FString::Printf(TEXT("%s=%s does not read as a value of its kind"), *Prop->GetName(), *Text);
            return false;
        }
    }
    TArray<int32*> Levels = ScalabilityQuality.GetGroupLevels();
    for (int32 Index = 0; Index < Levels.Num(); ++Index)
    {
        FString Text;
        if (!GConfig->GetString(ScalabilitySection, GroupKeys[Index], Text, GGameUserSettingsIni)) continue;
        // A level on its own counts as stored settings, even if the class section is absent.
        bFoundSection = true;
        if (!LexTryParseString(*Levels[Index], *Text))
        {
            Why = FString::Printf(TEXT("%s=%s is not a level"), GroupKeys[Index], *Text);
            return false;
        }
    }
    FString Text;
    // The parse is tried only if the key exists, so a missing resolution quality leaves the
    // present value and still succeeds.
    if (GConfig->GetString(ScalabilitySection, ResolutionQualityKey, Text, GGameUserSettingsIni) &&
        !LexTryParseString(ScalabilityQuality.ResolutionQuality, *Text))
    {
        Why = FString::Printf(TEXT("%s=%s is not a number"), ResolutionQualityKey, *Text);
        return false;
    }
    return true;
}

// Judges the values after parsing: text can be a well-formed number and still be unusable. Unlike
// ValidateSettings it repairs nothing, so a stored level of 5 rejects the whole file, whereas the
// same level set in code is clamped to 4.
bool UGameUserSettings::IsReadStateValid(FString& Why) const
{
    // Another version is refused outright, since there is no conversion between versions here.
    if (Version != CurrentVersion)
    {
        Why = FString::Printf(TEXT("settings version %d, expected %d"), Version, CurrentVersion);
        return false;
    }
    if (!IsWindowModeInRange(FullscreenMode) || !IsWindowModeInRange(LastConfirmedFullscreenMode))
    {
        Why = TEXT("a window mode out of range");
        return false;
    }
    if (ResolutionSizeX < MinResolution || ResolutionSizeY < MinResolution || LastUserConfirmedResolutionSizeX < MinResolution ||
        LastUserConfirmedResolutionSizeY < MinResolution)
    {
        Why = TEXT("a resolution that is not positive");
        return false;
    }
    // GetGroupLevels hands out mutable pointers, hence the cast; the loop only reads through them.
    for (int32* Level : const_cast<Scalability::FQualityLevels&>(ScalabilityQuality).GetGroupLevels())
    {
        if (*Level < 0 || *Level > MaxLevel)
        {
            Why = FString::Printf(TEXT("a scalability level of %d"), *Level);
            return false;
        }
    }
    // NaN and infinity can parse as numbers, and NaN would make later comparisons and clamps
    // unreliable.
    if (!FMath::IsFinite(FrameRateLimit) || !FMath::IsFinite(ScalabilityQuality.ResolutionQuality))
    {
        Why = TEXT("a number that is not finite");
        return false;
    }
    return true;
}

// Ends in one of three states: values accepted, nothing stored, or file refused. bLoadedFromFile
// and bFileRefused tell them apart, both being false when nothing was stored.
void UGameUserSettings::LoadSettings(bool bForceReload)
{
    // Rereads the ini from disk; otherwise the values come from the copy the config system already
    // holds in memory.
    if (bForceReload) GConfig->LoadFile(GGameUserSettingsIni);
    // What the object holds now is what a refused file leaves in force.
    const TArray<TPair<FProperty*, FString>> Before = ExportConfigValues();
    // The levels are not reflected properties, so the snapshot above misses them and they need
    // their own copy.
    const Scalability::FQualityLevels LevelsBefore = ScalabilityQuality;

    FString Why;
    bool bFoundSection = false;
    const bool bRead = ReadFromFile(Why, bFoundSection);
    bLoadedFromFile = bRead && bFoundSection;
    bFileRefused = false;
    if (!bFoundSection)
    {
        // Nothing stored is not treated as damage, so there is no warning and only the version is
        // stamped.
        Version = CurrentVersion;
        return;
    }
    // IsReadStateValid runs only after a complete read, so Why keeps the parse error if there was
    // one.
    if (!bRead || !IsReadStateValid(Why))
    {
        const FConfigFile* File = GConfig->FindConfigFile(GGameUserSettingsIni);
        UE_LOG(LogGameUserSettings, Warning, TEXT("LoadSettings: the settings in %s are damaged (%s): they are refused and the defaults are kept"),
               File && !File->SavedFilename.IsEmpty() ? *File->SavedFilename : *GGameUserSettingsIni, *Why);
        // Undoes a partial read first. This matters for config properties that SetToDefaults does
        // not assign, which would otherwise keep values from the refused file.
        ImportConfigValues(Before);
        ScalabilityQuality = LevelsBefore;
        SetToDefaults();
        // SetToDefaults does not touch Version, so it is stamped here.
        Version = CurrentVersion;
        bLoadedFromFile = false;
        bFileRefused = true;
    }
}

void UGameUserSettings::SaveSettings()
{
    // Stamped before writing, because LoadSettings refuses a file whose version differs from
    // CurrentVersion.
    Version = CurrentVersion;
    SaveConfig(CPF_Config, *GGameUserSettingsIni);
    TArray<int32*> Levels = ScalabilityQuality.GetGroupLevels();
    // SaveConfig writes only reflected properties, so the levels are stored by hand under the keys
    // ReadFromFile looks up.
    for (int32 Index = 0; Index < Levels.Num(); ++Index) GConfig->SetInt(ScalabilitySection, GroupKeys[Index], *Levels[Index], GGameUserSettingsIni);
    GConfig->SetFloat(ScalabilitySection, ResolutionQualityKey, ScalabilityQuality.ResolutionQuality, GGameUserSettingsIni);
    // The calls above change the config held in memory; Flush writes it to disk. A failure is only
    // logged, and the caller gets no result.
    if (!GConfig->Flush(false, GGameUserSettingsIni))
    {
        UE_LOG(LogGameUserSettings, Warning, TEXT("SaveSettings: could not write %s"), *GGameUserSettingsIni);
    }
}

// ---------------------------------------------------------------------------------------------
// Applying.

void UGameUserSettings::ApplySettings(bool bCheckForCommandLineOverrides)
{
    // Saving comes last so that the file receives the values as repaired by validation in the two
    // steps before it.
    ApplyResolutionSettings(bCheckForCommandLineOverrides);
    ApplyNonResolutionSettings();
    SaveSettings();
}

// Command line overrides go into local copies, so they affect this run but are never saved. With
// 1280x720 stored and ResX=1920 given, GSystemResolution becomes 1920x720 while ResolutionSizeX
// stays 1280.
void UGameUserSettings::ApplyResolutionSettings(bool bCheckForCommandLineOverrides)
{
    ValidateSettings();
    FIntPoint Resolution = GetScreenResolution();
    EWindowMode::Type Mode = GetFullscreenMode();
    if (bCheckForCommandLineOverrides)
    {
        const TCHAR* CommandLine = FCommandLine::Get();
        // FParse::Value leaves its output alone when the key is missing, so each axis can be
        // overridden separately.
        FParse::Value(CommandLine, TEXT("ResX="), Resolution.X);
        FParse::Value(CommandLine, TEXT("ResY="), Resolution.Y);
        if (FParse::Param(CommandLine, TEXT("windowed"))) Mode = EWindowMode::Windowed;
        else if (FParse::Param(CommandLine, TEXT("fullscreen"))) Mode = EWindowMode::WindowedFullscreen;
    }
    // Overrides arrive after ValidateSettings and need their own lower bound: ResX=0 becomes 1.
    GSystemResolution.ResX = FMath::Max(Resolution.X, MinResolution);
    GSystemResolution.ResY = FMath::Max(Resolution.Y, MinResolution);
    GSystemResolution.WindowMode = Mode;
    // Counts every application, even one that changes nothing, so a reader can notice a new one by
    // comparing counts.
    ++GSystemResolution.NumApplied;
}

void UGameUserSettings::ApplyNonResolutionSettings()
{
    // Repeated here because this method can also be called on its own, without
    // ApplyResolutionSettings.
    ValidateSettings();
    Scalability::SetQualityLevels(ScalabilityQuality);
    if (IConsoleVariable* VSync = IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync")))
    {
        VSync->Set(bUseVSync ? 1 : 0, ECVF_SetByGameSetting);
    }
    // A negative limit is raised to 0 before it reaches the engine: -30 is passed as 0.
    if (GEngine) GEngine->SetMaxFPS(FMath::Max(GetEffectiveFrameRateLimit(), 0.0f));
}

// Makes the current video mode the one ResetToCurrentSettings returns to. Only the object changes;
// SaveSettings must follow for it to last.
void UGameUserSettings::ConfirmVideoMode()
{
    LastConfirmedFullscreenMode = FullscreenMode;
    LastUserConfirmedResolutionSizeX = ResolutionSizeX;
    LastUserConfirmedResolutionSizeY = ResolutionSizeY;
}

// Drops pending edits by taking the video mode from the last confirmed values and the quality
// levels from those active in the scalability system. VSync and the frame rate limit are left as
// they are, and nothing is applied.
void UGameUserSettings::ResetToCurrentSettings()
{
    FullscreenMode = LastConfirmedFullscreenMode;
    ResolutionSizeX = LastUserConfirmedResolutionSizeX;
    ResolutionSizeY = LastUserConfirmedResolutionSizeY;
    ScalabilityQuality = Scalability::GetQualityLevels();
}

void UGameUserSettings::SetToDefaults()
{
    // The confirmed copy is reset as well, so a later ResetToCurrentSettings cannot bring back the
    // old mode.
    ResolutionSizeX = LastUserConfirmedResolutionSizeX = 1280;
    ResolutionSizeY = LastUserConfirmedResolutionSizeY = 720;
    FullscreenMode = LastConfirmedFullscreenMode = EWindowMode::WindowedFullscreen;
    bUseVSync = false;
    FrameRateLimit = 0.0f;
    LastCPUBenchmarkResult = LastGPUBenchmarkResult = -1.0f;
    ScalabilityQuality = Scalability::FQualityLevels();
}

// Repairs the object in place, so values set by code are usable before they are applied.
void UGameUserSettings::ValidateSettings()
{
    FullscreenMode = EWindowMode::ConvertIntToWindowMode(FullscreenMode);
    LastConfirmedFullscreenMode = EWindowMode::ConvertIntToWindowMode(LastConfirmedFullscreenMode);
    // One bad axis replaces both, which keeps the pair a sensible shape: 1920x0 becomes 1280x720,
    // not 1920x720.
    if (ResolutionSizeX < MinResolution || ResolutionSizeY < MinResolution)
    {
        ResolutionSizeX = 1280;
        ResolutionSizeY = 720;
    }
    for (int32* Level : ScalabilityQuality.GetGroupLevels()) *Level = FMath::Clamp(*Level, 0, MaxLevel);
}

// ---------------------------------------------------------------------------------------------
// Values.

void UGameUserSettings::SetScreenResolution(FIntPoint Resolution)
{
    // Stored unchecked; ValidateSettings corrects a non-positive size when the settings are
    // applied.
    ResolutionSizeX = Resolution.X;
    ResolutionSizeY = Resolution.Y;
}

void UGameUserSettings::SetFullscreenMode(EWindowMode::Type InFullscreenMode)
{
    FullscreenMode = EWindowMode::ConvertIntToWindowMode(InFullscreenMode);
}

float UGameUserSettings::GetEffectiveFrameRateLimit()
{
    return FrameRateLimit;
}

void UGameUserSettings::SetOverallScalabilityLevel(int32 Value)
{
    ScalabilityQuality.SetFromSingleQualityLevel(Value);
}

int32 UGameUserSettings::GetOverallScalabilityLevel() const
{
    return ScalabilityQuality.GetSingleQualityLevel();
}

void UGameUserSettings::SetResolutionScaleValueEx(float NewScaleValue)
{
    // The scale is held between 10 and 100, so 5 becomes 10 and 150 becomes 100.
    ScalabilityQuality.ResolutionQuality = FMath::Clamp(NewScaleValue, 10.0f, 100.0f);
}

// Replaces the quality levels with those the benchmark suggests, but neither applies nor saves
// them. ApplyHardwareBenchmarkResults does both.
void UGameUserSettings::RunHardwareBenchmark(int32 WorkScale, float CPUMultiplier, float GPUMultiplier)
{
    // The benchmark returns a whole set of levels, which would overwrite the player's resolution
    // quality if it were not kept and put back.
    const float KeptResolutionQuality = ScalabilityQuality.ResolutionQuality;
    // The lower bound must come before the cast: -1 turned directly into uint32 would be
    // 4294967295.
    ScalabilityQuality = Scalability::BenchmarkQualityLevels(static_cast<uint32>(FMath::Max(WorkScale, 1)), CPUMultiplier, GPUMultiplier);
    ScalabilityQuality.ResolutionQuality = KeptResolutionQuality;
    LastCPUBenchmarkResult = ScalabilityQuality.CPUBenchmarkResults;
    LastGPUBenchmarkResult = ScalabilityQuality.GPUBenchmarkResults;
}

void UGameUserSettings::ApplyHardwareBenchmarkResults()
{
    ApplyNonResolutionSettings();
    SaveSettings();
}
