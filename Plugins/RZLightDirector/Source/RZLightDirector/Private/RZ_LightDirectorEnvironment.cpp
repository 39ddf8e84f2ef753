// The light director's look of the environment: the override volumes' weights around the tracked
// location, the day/night blend with the overrides merged on top, and its application.

#include "EngineUtils.h"
#include "Engine/World.h"
#include "Components/SceneComponent.h"
#include "LD_ConsoleVariables.h"
#include "LD_EnvironmentBlend.h"
#include "RZ_LightDirector.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Rendering/RenderingPlatform.h"

namespace
{
// A null source yields false through the short-circuit and leaves OutLocation unwritten, so
// callers may read the location only after a true result.
bool HasQueryLocation(const ULD_TrackingSourceComponent* Source, FVector& OutLocation)
{
    return Source && Source->TryGetVolumeQueryLocation(OutLocation);
}

// Hardware ray tracing counts only when the renderer has it and Lumen is told to use it.
bool IsHardwareRayTracingInUse()
{
    // The variable is looked up once and the pointer kept, while its value is read on every call,
    // so a change at run time is picked up. A null pointer counts as ray tracing off.
    static IConsoleVariable* const Lumen = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Lumen.HardwareRayTracing"));
    return IsRayTracingEnabled() && Lumen && Lumen->GetInt() != 0;
}

// The true argument applies the sRGB curve, since the component fields written with this hold
// 8-bit sRGB colours. Linear 0.5 becomes about 188 rather than 128, and channels above 1 clamp to
// 255.
FColor AsSRGB(const FLinearColor& Color) { return Color.ToFColor(true); }

// The setters are passed in so that one loop serves both the post process material instance and
// the parameter collections in ApplyEnvironment. Rows whose name is None are skipped and write
// nothing.
void WriteEntries(const FLD_MaterialParameterEntries& Entries, auto&& SetScalar, auto&& SetVector)
{
    for (const FLD_ScalarMaterialParamaterEntry& Entry : Entries.ScalarParameterEntries)
    {
        if (!Entry.Name.IsNone()) SetScalar(Entry.Name, Entry.Value);
    }
    for (const FLD_VectorMaterialParameterEntry& Entry : Entries.VectorParameterEntries)
    {
        if (!Entry.Name.IsNone()) SetVector(Entry.Name, Entry.Value);
    }
}
}

// Moves each volume's weight linearly towards 1 while the query point is inside it and towards 0
// once it is outside. With a BlendTime of 2 and a DeltaSeconds of 0.5 the step is 0.25, so a full
// fade takes four updates. Without a subsystem or a query location Inside stays empty, and weights
// fade out instead of freezing.
void ARZ_LightDirector::UpdateOverrideVolumeWeights(float DeltaSeconds)
{
    URZ_LightDirectorSubsystem* Directors = UWorld::GetSubsystem<URZ_LightDirectorSubsystem>(GetWorld());
    TArray<ALD_EnvironmentOverrideVolume*> Inside;
    FVector Query;
    if (Directors && HasQueryLocation(TrackingSource, Query))
    {
        for (const TWeakObjectPtr<ALD_EnvironmentOverrideVolume>& Entry : Directors->OverrideVolumes)
        {
            ALD_EnvironmentOverrideVolume* Volume = Entry.Get();
            // AddUnique matters because a volume listed twice would otherwise gain two steps in
            // one update.
            if (IsValid(Volume) && Volume->EncompassesPoint(Query, 0.0f)) Inside.AddUnique(Volume);
        }
    }
    TArray<TWeakObjectPtr<ALD_EnvironmentOverrideVolume>> Gone;
    for (TPair<TWeakObjectPtr<ALD_EnvironmentOverrideVolume>, float>& Pair : VolumeWeights)
    {
        ALD_EnvironmentOverrideVolume* Volume = Pair.Key.Get();
        if (!Volume)
        {
            // Removal waits until the loop has ended, because the map must not lose entries while
            // it is being iterated. The weak key of a destroyed volume can still be used to find
            // its entry.
            Gone.Add(Pair.Key);
            continue;
        }
        if (Inside.Contains(Volume)) continue;
        // The floor on BlendTime prevents a division by zero. With a BlendTime of 0 and a 0.016
        // second update the step is 160, so the clamp completes the fade in a single update.
        Pair.Value = FMath::Max(Pair.Value - DeltaSeconds / FMath::Max(Volume->BlendTime, 0.0001f), 0.0f);
        if (Pair.Value <= 0.0f) Gone.Add(Pair.Key);
    }
    for (const TWeakObjectPtr<ALD_EnvironmentOverrideVolume>& Key : Gone) VolumeWeights.Remove(Key);
    if (!Gone.IsEmpty()) VolumeWeights.Compact();
    for (ALD_EnvironmentOverrideVolume* Volume : Inside)
    {
        // A volume entered for the first time starts at 0 and receives its first step right away.
        // The reference is used before the next FindOrAdd, which could reallocate the map and
        // leave it dangling.
        float& Weight = VolumeWeights.FindOrAdd(Volume);
        Weight = FMath::Min(Weight + DeltaSeconds / FMath::Max(Volume->BlendTime, 0.0001f), 1.0f);
    }
    // This runs after the weights have moved, so the text shows this update's values, and the
    // string is built only while the console variable is non-zero.
    if (LightDirectorConsole::CVarDebugTracking.GetValueOnGameThread() != 0)
        LightDirectorConsole::ShowDebugText(&VolumeWeights, BuildOverrideVolumesDebugText());
}

float ARZ_LightDirector::GetVolumeWeight(const ALD_EnvironmentOverrideVolume* Volume) const
{
    // The cast only satisfies the map's non-const key type; the volume is not modified. A volume
    // missing from the map has weight 0, as faded-out entries are removed.
    const float* Weight = VolumeWeights.Find(const_cast<ALD_EnvironmentOverrideVolume*>(Volume));
    return Weight ? *Weight : 0.0f;
}

// Returns the live volumes with a weight above 0, lowest priority first, so that
// UpdateEnvironmentSettings merges the highest priority last. Map order carries no meaning, so
// ties are settled by name: priorities 5 (B), 1 (C) and 5 (A) come out as C, A, B.
TArray<FLD_ActiveOverride> ARZ_LightDirector::GetActiveOverrides() const
{
    TArray<FLD_ActiveOverride> Active;
    for (const TPair<TWeakObjectPtr<ALD_EnvironmentOverrideVolume>, float>& Pair : VolumeWeights)
    {
        ALD_EnvironmentOverrideVolume* Volume = Pair.Key.Get();
        if (IsValid(Volume) && Pair.Value > 0.0f) Active.Add({Volume, Pair.Value});
    }
    Active.Sort([](const FLD_ActiveOverride& A, const FLD_ActiveOverride& B) {
        if (A.Volume->Priority != B.Volume->Priority) return A.Volume->Priority < B.Volume->Priority;
        // LexicalLess compares the text of the names; the fast FName comparison depends on
        // internal indices and could order ties differently from run to run.
        return A.Volume->GetFName().LexicalLess(B.Volume->GetFName());
    });
    return Active;
}

// Resolves a volume's tag through the current Preset, so switching presets can change what the
// same volume does. Null means that there is no volume, no usable preset or no entry for the tag,
// and callers must handle it.
ULD_OverridePreset* ARZ_LightDirector::FindOverridePreset(const ALD_EnvironmentOverrideVolume* Volume) const
{
    if (!Volume || !IsValid(Preset) || !IsValid(Preset->DynamicOverrides)) return nullptr;
    const TObjectPtr<ULD_OverridePreset>* Found = Preset->DynamicOverrides->EnvironmentOverrides.Find(Volume->EnvironmentTag);
    return Found ? Found->Get() : nullptr;
}

FString ARZ_LightDirector::BuildOverrideVolumesDebugText() const
{
    const URZ_LightDirectorSubsystem* Directors = UWorld::GetSubsystem<URZ_LightDirectorSubsystem>(GetWorld());
    FString Text;
    int32 InLevel = 0;
    if (UWorld* World = GetWorld())
    {
        // Walks the actors of the world rather than the subsystem's list, so a volume that never
        // registered still appears and is marked as such.
        for (TActorIterator<ALD_EnvironmentOverrideVolume> It(World); It; ++It)
        {
            ++InLevel;
            const bool bRegistered = Directors && Directors->OverrideVolumes.Contains(*It);
            Text += FString::Printf(TEXT("%s\n%s prio=%d w=%.2f%s\n"), *It->GetName(), *It->EnvironmentTag.ToString(), It->Priority, GetVolumeWeight(*It),
                                    bRegistered ? TEXT("") : TEXT(" UNREGISTERED"));
        }
    }
    const TArray<FLD_ActiveOverride> Active = GetActiveOverrides();
    const FString Query = TrackingSource && TrackingSource->OverrideVolumeQueryMode
                              ? FString(TrackingSource->VolumeQueryMode == ELD_TrackingMode::ActiveCamera ? TEXT("ActiveCamera")
                                        : TrackingSource->VolumeQueryMode == ELD_TrackingMode::PlayerPawn ? TEXT("PlayerPawn")
                                                                                                        : TEXT("TargetActor"))
                              : FString(TEXT("tracked location"));
    Text += FString::Printf(TEXT("[OverrideVolumes] InLevel=%d Registered=%d Query=%s Contributing=%d"), InLevel,
                            Directors ? Directors->OverrideVolumes.Num() : 0, *Query, Active.Num());
    if (Active.IsEmpty()) Text += TEXT("\n  (none)");
    for (const FLD_ActiveOverride& Entry : Active)
    {
        // A volume with an unmapped tag is still counted as contributing in this text, although
        // UpdateEnvironmentSettings skips it.
        const ULD_OverridePreset* Override = FindOverridePreset(Entry.Volume);
        Text += FString::Printf(TEXT("\n  prio %d  %s  w=%.2f  ->  %s"), Entry.Volume->Priority, *Entry.Volume->GetName(), Entry.Weight,
                                Override ? *Override->GetName() : TEXT("UNMAPPED TAG"));
    }
    return Text;
}

// Rebuilds the look from the presets on every call: the day/night blend first, then each active
// override blended at the same phase and merged by its weight. Since nothing carries over from the
// previous look, the multipliers below do not accumulate between calls.
void ARZ_LightDirector::UpdateEnvironmentSettings()
{
    const float Phase = CelestialRotation ? CelestialRotation->GetCelestialElevationPhase() : 0.0f;
    const ULD_DynamicPreset* Dynamic = IsValid(Preset) && IsValid(Preset->DynamicOverrides) ? Preset->DynamicOverrides.Get() : nullptr;
    FLD_DayNightOverride Look = Dynamic ? LightDirectorBlend::DayNightBlend(Dynamic->Day, Dynamic->DawnDusk, Dynamic->Night, Phase, false)
                                        : FLD_DayNightOverride();
    for (const FLD_ActiveOverride& Entry : GetActiveOverrides())
    {
        const ULD_OverridePreset* Override = FindOverridePreset(Entry.Volume);
        if (!Override) continue;
        const FLD_DayNightOverride Over = LightDirectorBlend::DayNightBlend(Override->Day, Override->DawnDusk, Override->Night, Phase, true);
        LightDirectorBlend::WeightedMerge(Look, Over, Entry.Weight);
    }
    // Scaling comes after the merges so that it also covers values supplied by overrides. A merged
    // fog density of 0.02 with a multiplier of 0.5 ends up as 0.01.
    if (bLowGlobalIlluminationQuality && IsValid(Preset))
    {
        Look.FogSettings.Density *= Preset->ScalibalitySettings.FogMultiplier;
        Look.SkyLightSetting.IntensityScale *= Preset->ScalibalitySettings.SkyLightMultiplier;
    }
    // A look without a name is not applied, so the components and ClosestPreset keep what they
    // were last given.
    if (Look.Name.IsNone()) return;
    ApplyEnvironment(Look);
}

// Writes the finished look to whichever components exist, skipping the missing ones. Preset must
// be valid on entry. Look is adjusted in place, so the caller's copy changes too.
void ARZ_LightDirector::ApplyEnvironment(FLD_DayNightOverride& Look)
{
    // This multiplier stacks with the low quality one: an intensity of 1.0 scaled by 0.5 there and
    // 0.8 here gives 0.4.
    if (!IsHardwareRayTracingInUse()) Look.SkyLightSetting.IntensityScale *= Preset->SkyLightSettings.HWRTOffIntensityMultiplier;
    FLD_PostProcessDynamicSettings& Exposure = Look.PostProcessSettings;
    if (LightDirectorConsole::CVarOverridePostProcessExposure.GetValueOnGameThread() != 0 && PostProcess)
    {
        const float A = LightDirectorConsole::CVarExposureMinEV100.GetValueOnGameThread();
        const float B = LightDirectorConsole::CVarExposureMaxEV100.GetValueOnGameThread();
        // Sorting the pair keeps the range valid whichever way round the console values were
        // entered: 12 and 4 give a minimum of 4 and a maximum of 12.
        Exposure.MinEV100 = FMath::Min(A, B);
        Exposure.MaxEV100 = FMath::Max(A, B);
    }
    UPostProcessComponent* Internal = PostProcess ? PostProcess->PostProcessInternal.Get() : nullptr;
    if (Internal)
    {
        FPostProcessSettings& S = Internal->Settings;
        S.AutoExposureMinBrightness = Exposure.MinEV100;
        S.AutoExposureMaxBrightness = Exposure.MaxEV100;
        S.WhiteTemp = Exposure.Temperature;
        S.AutoExposureBias = Exposure.ExposureCompensation;
        // Post process values take effect only when their override flags are set, so both must be
        // written together.
        S.bOverride_AutoExposureMinBrightness = S.bOverride_AutoExposureMaxBrightness = true;
        S.bOverride_WhiteTemp = S.bOverride_AutoExposureBias = true;
    }
    if (SkyAtmosphere)
    {
        const FLD_SkyAtmosphereDynamicSettings& A = Look.SkyAtmosphereSettings;
        if (!SkyAtmosphere->IsVisible()) SkyAtmosphere->SetVisibility(true);
        SkyAtmosphere->RayleighScattering = A.RayleighScattering;
        SkyAtmosphere->RayleighScatteringScale = A.RayleighScatteringScale;
        SkyAtmosphere->GroundAlbedo = AsSRGB(A.GroundAlbedo);
        SkyAtmosphere->BottomRadius = A.GroundRadius;
        SkyAtmosphere->MieScatteringScale = A.MieScatteringScale;
        SkyAtmosphere->MieAbsorptionScale = A.MieAbsorptionScale;
        SkyAtmosphere->OtherAbsorptionScale = A.AbsorptionScale;
        SkyAtmosphere->OtherAbsorption = A.Absorption;
        SkyAtmosphere->SkyLuminanceFactor = A.SkyLuminanceFactor;
        SkyAtmosphere->SkyAndAerialPerspectiveLuminanceFactor = A.SkyAndAerialPerspectiveLuminanceFactor;
        SkyAtmosphere->HeightFogContribution = A.HeightFogContribution;
    }
    if (SkyLight)
    {
        const FLD_SkyLightDynamicSettings& L = Look.SkyLightSetting;
        SkyLight->Intensity = L.IntensityScale;
        SkyLight->IndirectLightingIntensity = L.IndirectLightIntensity;
        SkyLight->VolumetricScatteringIntensity = L.VolumetricScatteringIntensity;
        SkyLight->LightColor = AsSRGB(L.LightColor);
        // The fields above are assigned directly, without setters, so the renderer learns of them
        // only through this call.
        SkyLight->MarkRenderStateDirty();
    }
    if (ExponentialHeightFog)
    {
        const FLD_ExponentialFogDynamicSettings& F = Look.FogSettings;
        UExponentialHeightFogComponent* Fog = ExponentialHeightFog;
        Fog->FogDensity = F.Density;
        Fog->FogHeightFalloff = F.HeightFalloff;
        Fog->FogMaxOpacity = F.FogMaxOpacity;
        Fog->FogInscatteringLuminance = F.FogInscatteringColor;
        Fog->StartDistance = F.StartDistance;
        Fog->FogCutoffDistance = F.CutOffDistance;
        Fog->VolumetricFogScatteringDistribution = F.VolumetricScatteringDistribution;
        Fog->VolumetricFogAlbedo = AsSRGB(F.VolumetricAlbedo);
        Fog->VolumetricFogEmissive = F.VolumetricEmissiveColor;
        Fog->VolumetricFogExtinctionScale = F.VolumetricExtinctionScale;
        Fog->VolumetricFogDistance = F.VolumetricViewDistance;
    }
    if (Internal)
    {
        const ULD_DynamicPreset* Dynamic = IsValid(Preset->DynamicOverrides) ? Preset->DynamicOverrides.Get() : nullptr;
        const UMaterialInterface* Parent = Dynamic ? Dynamic->PostProcessMaterialSettings.PostProcessMaterial.Get() : nullptr;
        for (const FWeightedBlendable& Blendable : Internal->Settings.WeightedBlendables.Array)
        {
            UMaterialInstanceDynamic* Instance = Cast<UMaterialInstanceDynamic>(Blendable.Object.Get());
            // When the preset names a parent material, only an instance made directly from it
            // qualifies; otherwise the first dynamic instance is accepted. The break below ends
            // the search, so later matches are left untouched.
            if (!Instance || (Parent && Instance->Parent.Get() != Parent)) continue;
            WriteEntries(
                Look.PostProcessMaterialSettings.ParameterEntries, [Instance](FName Name, float Value) { Instance->SetScalarParameterValue(Name, Value); },
                [Instance](FName Name, const FLinearColor& Value) { Instance->SetVectorParameterValue(Name, Value); });
            break;
        }
    }
    for (const FLD_CollectionParameterDynamicSettings& Entry : Look.MaterialParameterCollections)
    {
        UMaterialParameterCollection* Values = Entry.Collection;
        const UWorld* World = GetWorld();
        if (!IsValid(Values) || !World) continue;
        WriteEntries(
            Entry.ParameterEntries, [Values, World](FName Name, float Value) { Values->SetWorldScalarValue(World, Name, Value); },
            [Values, World](FName Name, const FLinearColor& Value) { Values->SetWorldVectorValue(World, Name, Value); });
    }
    ClosestPreset = Look.Name;
}
