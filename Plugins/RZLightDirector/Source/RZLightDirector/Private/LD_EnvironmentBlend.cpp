/*
 * Blends complete sets of environment settings in three ways: plainly, by override flags, or as a
 * weighted layer on top. VisitValues pairs up the fixed fields of two sets and leaves the
 * arithmetic to a visitor, while the named parameter lists are matched by entry name in separate
 * helpers. Each blend changes its first argument in place and only reads the second. DayNightBlend
 * builds on that by copying the dawn and dusk set and moving the copy toward day or night.
 */
#include "LD_EnvironmentBlend.h"

namespace
{
float Lerp(float A, float B, float T) { return A + (B - A) * T; }
FLinearColor Lerp(const FLinearColor& A, const FLinearColor& B, float T) { return A + (B - A) * T; }

// HSV along the shorter arc, then through an 8-bit sRGB colour and back.
FLinearColor QuantizedHSV(const FLinearColor& A, const FLinearColor& B, float T)
{
    // The round trip clamps channels to 0 to 1 and rounds them to 256 steps, even at T 0 or 1. It
    // therefore suits albedo-like colours and would cut off values above 1.
    return FLinearColor::FromSRGBColor(FLinearColor::LerpUsingHSV(A, B, T).ToFColor(true));
}

// Calls Visit(FlagOfA, FlagOfB, ValueOfA, ValueOfB, bHSVColour) for every flagged value of a look.
template <typename TVisit>
void VisitValues(FLD_DayNightOverride& A, const FLD_DayNightOverride& B, TVisit&& Visit)
{
    // The first set is passed by mutable reference so that visitors can change both its values and
    // its flags. A field without a Visit line is left out of all three blends and keeps the first
    // set's value. The last argument is true only for GroundAlbedo and VolumetricAlbedo, and only
    // PlainBlend acts on it.
    FLD_PostProcessDynamicSettings& P = A.PostProcessSettings;
    const FLD_PostProcessDynamicSettings& PB = B.PostProcessSettings;
    Visit(P.bOverride_MinEV100, PB.bOverride_MinEV100, P.MinEV100, PB.MinEV100, false);
    Visit(P.bOverride_MaxEV100, PB.bOverride_MaxEV100, P.MaxEV100, PB.MaxEV100, false);
    Visit(P.bOverride_Temperature, PB.bOverride_Temperature, P.Temperature, PB.Temperature, false);
    Visit(P.bOverride_ExposureCompensation, PB.bOverride_ExposureCompensation, P.ExposureCompensation, PB.ExposureCompensation, false);

    FLD_SkyAtmosphereDynamicSettings& S = A.SkyAtmosphereSettings;
    const FLD_SkyAtmosphereDynamicSettings& SB = B.SkyAtmosphereSettings;
    Visit(S.bOverride_GroundAlbedo, SB.bOverride_GroundAlbedo, S.GroundAlbedo, SB.GroundAlbedo, true);
    Visit(S.bOverride_RayleighScatteringScale, SB.bOverride_RayleighScatteringScale, S.RayleighScatteringScale, SB.RayleighScatteringScale, false);
    Visit(S.bOverride_RayleighScattering, SB.bOverride_RayleighScattering, S.RayleighScattering, SB.RayleighScattering, false);
    Visit(S.bOverride_GroundRadius, SB.bOverride_GroundRadius, S.GroundRadius, SB.GroundRadius, false);
    Visit(S.bOverride_MieScatteringScale, SB.bOverride_MieScatteringScale, S.MieScatteringScale, SB.MieScatteringScale, false);
    Visit(S.bOverride_MieAbsorptionScale, SB.bOverride_MieAbsorptionScale, S.MieAbsorptionScale, SB.MieAbsorptionScale, false);
    Visit(S.bOverride_AbsorptionScale, SB.bOverride_AbsorptionScale, S.AbsorptionScale, SB.AbsorptionScale, false);
    Visit(S.bOverride_Absorption, SB.bOverride_Absorption, S.Absorption, SB.Absorption, false);
    Visit(S.bOverride_SkyLuminanceFactor, SB.bOverride_SkyLuminanceFactor, S.SkyLuminanceFactor, SB.SkyLuminanceFactor, false);
    Visit(S.bOverride_SkyAndAerialPerspectiveLuminanceFactor, SB.bOverride_SkyAndAerialPerspectiveLuminanceFactor,
          S.SkyAndAerialPerspectiveLuminanceFactor, SB.SkyAndAerialPerspectiveLuminanceFactor, false);
    Visit(S.bOverride_HeightFogContribution, SB.bOverride_HeightFogContribution, S.HeightFogContribution, SB.HeightFogContribution, false);

    FLD_ExponentialFogDynamicSettings& F = A.FogSettings;
    const FLD_ExponentialFogDynamicSettings& FB = B.FogSettings;
    Visit(F.bOverride_Density, FB.bOverride_Density, F.Density, FB.Density, false);
    Visit(F.bOverride_HeightFalloff, FB.bOverride_HeightFalloff, F.HeightFalloff, FB.HeightFalloff, false);
    Visit(F.bOverride_FogMaxOpacity, FB.bOverride_FogMaxOpacity, F.FogMaxOpacity, FB.FogMaxOpacity, false);
    Visit(F.bOverride_ScatteringDistribution, FB.bOverride_ScatteringDistribution, F.ScatteringDistribution, FB.ScatteringDistribution, false);
    Visit(F.bOverride_StartDistance, FB.bOverride_StartDistance, F.StartDistance, FB.StartDistance, false);
    Visit(F.bOverride_CutOffDistance, FB.bOverride_CutOffDistance, F.CutOffDistance, FB.CutOffDistance, false);
    Visit(F.bOverride_FogInscatteringColor, FB.bOverride_FogInscatteringColor, F.FogInscatteringColor, FB.FogInscatteringColor, false);
    Visit(F.bOverride_VolumetricScatteringDistribution, FB.bOverride_VolumetricScatteringDistribution, F.VolumetricScatteringDistribution,
          FB.VolumetricScatteringDistribution, false);
    Visit(F.bOverride_VolumetricAlbedo, FB.bOverride_VolumetricAlbedo, F.VolumetricAlbedo, FB.VolumetricAlbedo, true);
    Visit(F.bOverride_VolumetricEmissiveColor, FB.bOverride_VolumetricEmissiveColor, F.VolumetricEmissiveColor, FB.VolumetricEmissiveColor, false);
    Visit(F.bOverride_VolumetricViewDistance, FB.bOverride_VolumetricViewDistance, F.VolumetricViewDistance, FB.VolumetricViewDistance, false);
    Visit(F.bOverride_VolumetricExtinctionScale, FB.bOverride_VolumetricExtinctionScale, F.VolumetricExtinctionScale, FB.VolumetricExtinctionScale,
          false);

    FLD_SkyLightDynamicSettings& L = A.SkyLightSetting;
    const FLD_SkyLightDynamicSettings& LB = B.SkyLightSetting;
    Visit(L.bOverride_IntensityScale, LB.bOverride_IntensityScale, L.IntensityScale, LB.IntensityScale, false);
    Visit(L.bOverride_IndirectLightIntensity, LB.bOverride_IndirectLightIntensity, L.IndirectLightIntensity, LB.IndirectLightIntensity, false);
    Visit(L.bOverride_VolumetricScatteringIntensity, LB.bOverride_VolumetricScatteringIntensity, L.VolumetricScatteringIntensity,
          LB.VolumetricScatteringIntensity, false);
    Visit(L.bOverride_LightColor, LB.bOverride_LightColor, L.LightColor, LB.LightColor, false);
}

// Index of the first entry of each name.
template <typename TEntry>
TMap<FName, int32> FirstIndexByName(const TArray<TEntry>& Entries)
{
    TMap<FName, int32> Index;
    for (int32 I = 0; I < Entries.Num(); ++I)
    {
        // Add would replace the earlier index, so the test is what makes the first of several
        // equal names win: with 0.2 followed by 0.9 under one name, the partner is 0.2.
        if (!Index.Contains(Entries[I].Name)) Index.Add(Entries[I].Name, I);
    }
    return Index;
}

// A's entries that have a same-named partner in B move toward it (only flagged pairs when override-aware).
template <typename TEntry>
void BlendEntryList(TArray<TEntry>& A, const TArray<TEntry>& B, float T, bool bOverrideAware)
{
    const TMap<FName, int32> Partners = FirstIndexByName(B);
    for (TEntry& Entry : A)
    {
        const int32* Partner = Partners.Find(Entry.Name);
        // An entry without a partner keeps its value, and entries found only in B are not added,
        // so A decides which parameters exist.
        if (!Partner) continue;
        const TEntry& Other = B[*Partner];
        // One flag on either side is enough. The unflagged side then takes part with its stored
        // value, and the result is flagged so that later steps treat it as set.
        if (bOverrideAware && !Entry.bOverride && !Other.bOverride) continue;
        Entry.Value = Lerp(Entry.Value, Other.Value, T);
        if (bOverrideAware) Entry.bOverride = true;
    }
}

void BlendEntries(FLD_MaterialParameterEntries& A, const FLD_MaterialParameterEntries& B, float T, bool bOverrideAware)
{
    BlendEntryList(A.ScalarParameterEntries, B.ScalarParameterEntries, T, bOverrideAware);
    BlendEntryList(A.VectorParameterEntries, B.VectorParameterEntries, T, bOverrideAware);
}

// R's first entry of the name of each entry O sets moves toward it; nothing is added.
template <typename TEntry>
void MergeEntryList(TArray<TEntry>& R, const TArray<TEntry>& O, float W)
{
    for (const TEntry& Over : O)
    {
        if (!Over.bOverride) continue;
        // Looked up anew for each entry of O, so repeated names there add up: from 0 toward 1
        // twice at weight 0.5 gives 0.5 and then 0.75. The flag of R's entry is left as it is.
        TEntry* Entry = R.FindByPredicate([&Over](const TEntry& E) { return E.Name == Over.Name; });
        if (Entry) Entry->Value = Lerp(Entry->Value, Over.Value, W);
    }
}

void MergeEntries(FLD_MaterialParameterEntries& R, const FLD_MaterialParameterEntries& O, float W)
{
    MergeEntryList(R.ScalarParameterEntries, O.ScalarParameterEntries, W);
    MergeEntryList(R.VectorParameterEntries, O.VectorParameterEntries, W);
}

void BlendLists(FLD_DayNightOverride& A, const FLD_DayNightOverride& B, float T, bool bOverrideAware)
{
    BlendEntries(A.PostProcessMaterialSettings.ParameterEntries, B.PostProcessMaterialSettings.ParameterEntries, T, bOverrideAware);
    // Collections are paired by position, and a pair is blended only if both slots hold the same
    // collection. With three slots against two, the third stays as A has it; the same collections
    // in another order are not matched.
    const int32 Shared = FMath::Min(A.MaterialParameterCollections.Num(), B.MaterialParameterCollections.Num());
    for (int32 I = 0; I < Shared; ++I)
    {
        FLD_CollectionParameterDynamicSettings& Mine = A.MaterialParameterCollections[I];
        const FLD_CollectionParameterDynamicSettings& Theirs = B.MaterialParameterCollections[I];
        if (Mine.Collection == Theirs.Collection) BlendEntries(Mine.ParameterEntries, Theirs.ParameterEntries, T, bOverrideAware);
    }
    // A name can't be mixed, so it switches past the halfway point; at exactly 0.5 A's name stays.
    A.Name = T > 0.5f ? B.Name : A.Name;
}
}

namespace LightDirectorBlend
{
void PlainBlend(FLD_DayNightOverride& A, const FLD_DayNightOverride& B, float T)
{
    // Flags are neither read nor changed here, so unflagged values move as well.
    VisitValues(A, B, [T](bool&, bool, auto& Value, const auto& Target, bool bHSV) {
        // Decided at compile time because QuantizedHSV takes colours only and would not compile
        // for the float fields.
        if constexpr (std::is_same_v<std::decay_t<decltype(Value)>, FLinearColor>)
            Value = bHSV ? QuantizedHSV(Value, Target, T) : Lerp(Value, Target, T);
        else Value = Lerp(Value, Target, T);
    });
    BlendLists(A, B, T, false);
}

void OverrideAwareBlend(FLD_DayNightOverride& A, const FLD_DayNightOverride& B, float T)
{
    VisitValues(A, B, [T](bool& Flag, bool TargetFlag, auto& Value, const auto& Target, bool) {
        // With A unflagged at 1, B flagged at 3 and T 0.25, the result is 1.5 and flagged. The
        // flag is raised even at T 0, and colours are mixed linearly whatever the HSV argument
        // says.
        if (!Flag && !TargetFlag) return;
        Value = Lerp(Value, Target, T);
        Flag = true;
    });
    BlendLists(A, B, T, true);
}

void WeightedMerge(FLD_DayNightOverride& R, const FLD_DayNightOverride& O, float W)
{
    VisitValues(R, O, [W](bool& Flag, bool OverFlag, auto& Value, const auto& Over, bool) {
        // Only O's flag counts: fields it doesn't set leave R alone. A set field moves from R's
        // stored value, flagged or not, so 4 toward 8 at weight 0.25 gives 5.
        if (!OverFlag) return;
        Value = Lerp(Value, Over, W);
        Flag = true;
    });
    MergeEntries(R.PostProcessMaterialSettings.ParameterEntries, O.PostProcessMaterialSettings.ParameterEntries, W);
    for (FLD_CollectionParameterDynamicSettings& Mine : R.MaterialParameterCollections)
    {
        // Matches by collection rather than by position, so the order in the two sets doesn't
        // matter, unlike in BlendLists. The null test keeps empty slots from matching each other.
        const FLD_CollectionParameterDynamicSettings* Over = O.MaterialParameterCollections.FindByPredicate(
            [&Mine](const FLD_CollectionParameterDynamicSettings& E) { return E.Collection && E.Collection == Mine.Collection; });
        if (Over) MergeEntries(Mine.ParameterEntries, Over->ParameterEntries, W);
    }
    R.Name = W > 0.5f ? O.Name : R.Name;
}

FLD_DayNightOverride DayNightBlend(const FLD_DayNightOverride& Day, const FLD_DayNightOverride& DawnDusk, const FLD_DayNightOverride& Night,
                                   float ElevationPhase, bool bOverrideAware)
{
    // The copy makes dawn and dusk the base, so parameter entries and collections that exist only
    // in Day or Night don't reach the result.
    FLD_DayNightOverride Result = DawnDusk;
    // Phase 0 is dawn or dusk, 1 is day and -1 is night. At 0.25 the result lies a quarter of the
    // way to Day; at -0.6 it lies 60 percent of the way to Night and carries Night's name.
    const FLD_DayNightOverride& Target = ElevationPhase >= 0.0f ? Day : Night;
    // Not clamped, so the caller has to keep the phase within -1 to 1; at 1.5 the linear blends
    // would overshoot the target by half the difference.
    const float T = FMath::Abs(ElevationPhase);
    if (bOverrideAware) OverrideAwareBlend(Result, Target, T);
    else PlainBlend(Result, Target, T);
    return Result;
}
}
