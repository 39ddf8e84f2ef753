/*
 * Picks two presets for an hour of the day and blends them into an environment actor.
 * ApplyToEnvironment turns a time of day from 0 to 1 into hours, GetPresetsForTime finds the cycle
 * entry that covers the hour along with a neighbouring entry and a weight, and the property
 * structs then do the mixing. The weight is the share of the covering entry's preset. Exposure
 * entries form a separate table, searched by FindEntryForHour.
 */
#include "Environment/RZ_EnvironmentPresets.h"

#include "Environment/RZ_EnvironmentActor.h"
#include "Environment/RZ_PostProcessBlend.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_EnvironmentPreset)
    .Property("DirectionalLightProperties", &ThisClass::DirectionalLightProperties, CPF_Edit)
    .Property("ExponentialHeightFogProperties", &ThisClass::ExponentialHeightFogProperties, CPF_Edit)
    .Property("SkyAtmosphereProperties", &ThisClass::SkyAtmosphereProperties, CPF_Edit)
    .Property("SkyLightProperties", &ThisClass::SkyLightProperties, CPF_Edit)
    .Property("PostProcessSettings", &ThisClass::PostProcessSettings, CPF_Edit)
    .Property("SkySphereMaterialProperties", &ThisClass::SkySphereMaterialProperties, CPF_Edit)
    .Property("TheatricalStagingProperties", &ThisClass::TheatricalStagingProperties, CPF_Edit);
// CenterTime and Duration are read-only in the editor, yet the blend divides by Duration and
// compares with CenterTime, so they have to agree with StartTime and EndTime.
IMPLEMENT_STRUCT(FRZ_EnvironmentCycleEntry)
    .Property("EntryPreset", &ThisStruct::EntryPreset, CPF_Edit)
    .Property("StartTime", &ThisStruct::StartTime, CPF_Edit)
    .Property("EndTime", &ThisStruct::EndTime, CPF_Edit)
    .Property("UseCustomPeakHours", &ThisStruct::UseCustomPeakHours, CPF_Edit)
    .Property("PeakStart", &ThisStruct::PeakStart, CPF_Edit)
    .Property("PeakEnd", &ThisStruct::PeakEnd, CPF_Edit)
    .Property("CenterTime", &ThisStruct::CenterTime, CPF_EditConst)
    .Property("Duration", &ThisStruct::Duration, CPF_EditConst);
IMPLEMENT_STRUCT(FRZ_SkySphereProperties)
    .Property("SkySphereMesh", &ThisStruct::SkySphereMesh, CPF_Edit)
    .Property("SkySphereMaterial", &ThisStruct::SkySphereMaterial, CPF_Edit);
IMPLEMENT_STRUCT(FRZ_RayTracingProperties)
    .Property("ContactShadowLength", &ThisStruct::ContactShadowLength, CPF_Edit);
IMPLEMENT_STRUCT(FRZ_ExposurePresetEntry)
    .Property("StartTime", &ThisStruct::StartTime, CPF_Edit)
    .Property("EndTime", &ThisStruct::EndTime, CPF_EditConst)
    .Property("Duration", &ThisStruct::Duration, CPF_EditConst)
    .Property("AutoExposureBias", &ThisStruct::AutoExposureBias, CPF_Edit)
    .Property("AutoExposureMinBrightness", &ThisStruct::AutoExposureMinBrightness, CPF_Edit)
    .Property("AutoExposureMaxBrightness", &ThisStruct::AutoExposureMaxBrightness, CPF_Edit)
    .Property("AutoExposureSpeedUp", &ThisStruct::AutoExposureSpeedUp, CPF_Edit)
    .Property("AutoExposureSpeedDown", &ThisStruct::AutoExposureSpeedDown, CPF_Edit)
    .Property("AutoExposureLowPercent", &ThisStruct::AutoExposureLowPercent, CPF_Edit)
    .Property("AutoExposureHighPercent", &ThisStruct::AutoExposureHighPercent, CPF_Edit)
    .Property("HistogramLogMin", &ThisStruct::HistogramLogMin, CPF_Edit)
    .Property("HistogramLogMax", &ThisStruct::HistogramLogMax, CPF_Edit);
IMPLEMENT_CLASS(URZ_EnvironmentExposurePreset)
    .Property("ExposureEntries", &ThisClass::ExposureEntries, CPF_Edit);
IMPLEMENT_CLASS(URZ_EnvironmentCyclePreset)
    .Property("DirectionalLightAltitude", &ThisClass::DirectionalLightAltitude, CPF_Edit)
    .Property("DirectionalLightStartAngle", &ThisClass::DirectionalLightStartAngle, CPF_Edit)
    .Property("ExposurePreset", &ThisClass::ExposurePreset, CPF_Edit)
    .Property("SkySphereProperties", &ThisClass::SkySphereProperties, CPF_Edit)
    .Property("RayTracingProperties", &ThisClass::RayTracingProperties, CPF_Edit)
    .Property("CycleEntries", &ThisClass::CycleEntries, CPF_Edit);

// Both ends count as inside, so an hour on a shared border goes to the entry listed first. The
// result points into ExposureEntries and is null when no entry covers the hour.
const FRZ_ExposurePresetEntry* URZ_EnvironmentExposurePreset::FindEntryForHour(float Hour) const
{
    for (const FRZ_ExposurePresetEntry& Entry : ExposureEntries)
    {
        if (Entry.StartTime <= Hour && Hour <= Entry.EndTime) return &Entry;
    }
    return nullptr;
}

namespace
{
// The weight of an entry that covers the hour (all values already unwrapped past midnight).
float CoveringWeight(const FRZ_EnvironmentCycleEntry& Entry, float Hour, float Start, float End, float Center, float PeakStart, float PeakEnd)
{
    // Falls off evenly from the centre. For 6 to 12 with centre 9 and duration 6, hour 9 gives 1,
    // hour 11 gives 0.67 and hour 12 gives 0.5.
    if (!Entry.UseCustomPeakHours) return 1.0f - FMath::Abs(Hour - Center) / Entry.Duration;
    // Rises from 0.5 at Start to 1 at PeakStart: with start 6 and a peak from 8, hour 7 gives 1 -
    // 1 * 0.5 / 2 = 0.75. For an hour not before Start the divisor is above zero here.
    if (Hour < PeakStart) return 1.0f - (PeakStart - Hour) * 0.5f / (PeakStart - Start);
    if (Hour > PeakEnd) return 1.0f - (Hour - PeakEnd) * 0.5f / (End - PeakEnd);
    return 1.0f;
}
}

bool URZ_EnvironmentCyclePreset::GetPresetsForTime(float Hour, URZ_EnvironmentPreset*& Current, URZ_EnvironmentPreset*& Neighbour,
                                                   float& Weight) const
{
    // On a false return the weight is 0 and both pointers keep what the caller passed in.
    Weight = 0.0f;
    const int32 Count = CycleEntries.Num();
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const FRZ_EnvironmentCycleEntry& Entry = CycleEntries[Index];
        const float Start = Entry.StartTime;
        float End = Entry.EndTime;
        float Center = Entry.CenterTime;
        float PeakStart = Entry.PeakStart;
        float PeakEnd = Entry.PeakEnd;
        float H = Hour;
        if (Start > End)
        {
            // Across midnight: count the hours after midnight as 24 and on.
            if (Center < Start) Center += 24.0f;
            // For 22 to 4 with centre 1, hour 2 becomes 26, the centre 25 and the end 28, so plain
            // comparisons work.
            if (H < Start) H += 24.0f;
            End += 24.0f;
            if (Entry.UseCustomPeakHours)
            {
                if (PeakStart < Start) PeakStart += 24.0f;
                if (PeakEnd < Start) PeakEnd += 24.0f;
            }
        }
        if (H < Start || H > End) continue;
        Weight = CoveringWeight(Entry, H, Start, End, Center, PeakStart, PeakEnd);
        // After the centre the partner is the next entry, otherwise the previous one, so
        // CycleEntries must be in time order. Adding Count keeps the index from going negative:
        // entry 0 of 4 gives 3. With weight 0.5 on both sides of a border, the two mixes meet
        // there without a jump.
        const int32 NeighbourIndex = H > Center ? (Index + 1) % Count : (Index + Count - 1) % Count;
        Current = Entry.EntryPreset;
        Neighbour = CycleEntries[NeighbourIndex].EntryPreset;
        return true;
    }
    return false;
}

void URZ_EnvironmentCyclePreset::ApplyToEnvironment(float InTimeOfDay, ARZ_EnvironmentActor* Environment) const
{
    if (!Environment) return;
    URZ_EnvironmentPreset* Current = nullptr;
    URZ_EnvironmentPreset* Neighbour = nullptr;
    float W = 0.0f;
    // A time of 0.5 becomes hour 12. If no entry covers the hour, the environment keeps its
    // values.
    if (!GetPresetsForTime(FMath::Clamp(InTimeOfDay, 0.0f, 1.0f) * 24.0f, Current, Neighbour, W)) return;
    if (!Current || !Neighbour) return;
    // The neighbour is From and the covering preset is To, since W is the covering preset's share;
    // swapping them would turn the blend around.
    Environment->DirectionalLightProperties.Lerp(Neighbour->DirectionalLightProperties, Current->DirectionalLightProperties, W);
    Environment->ExponentialHeightFogProperties.Lerp(Neighbour->ExponentialHeightFogProperties, Current->ExponentialHeightFogProperties, W);
    Environment->SkyAtmosphereProperties.Lerp(Neighbour->SkyAtmosphereProperties, Current->SkyAtmosphereProperties, W);
    Environment->SkyLightProperties.Lerp(Neighbour->SkyLightProperties, Current->SkyLightProperties, W);
    Environment->SkySphereMaterialProperties.Lerp(Neighbour->SkySphereMaterialProperties, Current->SkySphereMaterialProperties, W);
    Environment->TheatricalStagingProperties.Lerp(Neighbour->TheatricalStagingProperties, Current->TheatricalStagingProperties, W);
    BlendPostProcessSettings(Environment->Settings, Neighbour->PostProcessSettings, Current->PostProcessSettings, W);
}
