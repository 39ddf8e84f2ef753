/*
 * Turns a running count of days into sun and moon rotations, light fades and cycle phases. Update
 * computes the rotations and alphas and stores them; the phase and horizon queries then work from
 * that stored state, so Update has to run before they mean anything. Rotations point the way the
 * light travels, so a body above the horizon has a negative pitch. The sun is worked out before
 * the moon because the moon's alpha depends on how low the sun stands.
 */
#include "Components/LD_CelestialRotationComponent.h"

#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_CLASS(ULD_CelestialRotationComponent)
    .Function("Update", &ThisClass::Update, FUNC_BlueprintCallable, {"TotalNormalizedTimePassed"})
    .Function("GetSunRotationRaw", &ThisClass::GetSunRotationRaw, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetMoonRotationRaw", &ThisClass::GetMoonRotationRaw, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetSunRotationForLights", &ThisClass::GetSunRotationForLights, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetMoonRotationForLights", &ThisClass::GetMoonRotationForLights, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetSunAlpha", &ThisClass::GetSunAlpha, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetMoonAlpha", &ThisClass::GetMoonAlpha, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetCelestialElevationPhase", &ThisClass::GetCelestialElevationPhase, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetCelestialCyclePhase", &ThisClass::GetCelestialCyclePhase, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("TryGetLightAboveHorizon", &ThisClass::TryGetLightAboveHorizon, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"OutIndex", "OutRotator"});

namespace
{
// Phases within one turn, placed evenly around 0.5.
struct FRiseSet
{
    float Rise;
    float Set;
};

FRiseSet RiseSetOf(float DayFraction)
{
    // A day fraction of 0.5 gives a half width of 0.25, so rise is 0.25 and set is 0.75. The clamp
    // keeps both within 0 to 1.
    const float Half = FMath::Clamp(DayFraction, 0.0f, 1.0f) * 0.5f;
    return {0.5f - Half, 0.5f + Half};
}

// A body's path over its phase: up between rise and set with the amplitude at the middle, down the
// night depth at the middle of the rest.
FRotator BodyRotation(float Phase, float Amplitude, float Depth, float DayFraction, float AzimuthOffset, float ExtraYaw)
{
    const FRiseSet Span = RiseSetOf(DayFraction);
    float Pitch = 0.0f;
    if (Span.Rise <= Phase && Phase <= Span.Set)
    {
        // T runs from 0 at rise to 1 at set. The parabola is 0 at both ends and -Amplitude at T =
        // 0.5, negative because light from above points down.
        const float T = (Phase - Span.Rise) / (Span.Set - Span.Rise);
        Pitch = (FMath::Square(2.0f * T - 1.0f) - 1.0f) * Amplitude;
    }
    else
    {
        // The night runs across the wrap from 1 to 0, so phases before rise are moved one turn on
        // to make it one stretch. With rise 0.25 and set 0.75, phase 0 becomes 1, T is 0.25 / 0.5
        // = 0.5 and the pitch is the full Depth. The yaw below uses the moved phase too, which
        // adds a whole 360 degrees and leaves the direction as it was.
        if (Phase < Span.Set) Phase += 1.0f;
        const float T = (Phase - Span.Set) / (Span.Rise + 1.0f - Span.Set);
        Pitch = (1.0f - FMath::Square(2.0f * T - 1.0f)) * Depth;
    }
    return FRotator(Pitch, Phase * 360.0f + AzimuthOffset + ExtraYaw, 0.0f);
}

// Where a value lies in a fade range, 0..1; a range without width is a step at its end.
float FadeOf(float Value, float Start, float End)
{
    const float Width = End - Start;
    // A negative width is allowed and makes the fade run downwards: start 10, end 0 and value 5
    // give -5 / -10 = 0.5.
    const float Fade = FMath::Abs(Width) > 1.e-8f ? (Value - Start) / Width : (Value >= End ? 1.0f : 0.0f);
    return FMath::Clamp(Fade, 0.0f, 1.0f);
}

// Rounding down, not towards zero, keeps negative times in the same cycle: -0.25 gives 0.75.
float Fraction(double X) { return static_cast<float>(X - std::floor(X)); }
}

ULD_CelestialRotationComponent::ULD_CelestialRotationComponent() { PrimaryComponentTick.bCanEverTick = false; }

bool ULD_CelestialRotationComponent::IsAboveHorizon(const FRotator& Rotation)
{
    // The forward vector follows the light, so it points down while the body is up. A body exactly
    // on the horizon counts as not above it.
    return FVector::DotProduct(FVector::UpVector, Rotation.Vector()) < 0.0;
}

void ULD_CelestialRotationComponent::Update(float TotalNormalizedTimePassed)
{
    TotalTime = TotalNormalizedTimePassed;
    TimeOfDay = Fraction(TotalNormalizedTimePassed);
    SunRotationRaw = BodyRotation(TimeOfDay, Settings.SunNoonAltitudeDeg, Settings.SunDepthDeg, DayLightFraction, Settings.SkyAzimuthOffsetDeg, 0.0f);
    const float SunAltitude = AltitudeOf(SunRotationRaw);
    SunAlpha = FadeOf(SunAltitude, Settings.SunLightFadeRange.FadeStartDeg, Settings.SunLightFadeRange.FadeEndDeg);

    // The half turn puts the moon at the middle of its upper path at time 0, when the sun is at
    // the middle of its night. With a cycle of 4 days, time 3 gives 0.75 + 0.5 = 1.25, so phase
    // 0.25. The lower bound of 1 prevents a division by zero.
    const float MoonPhase = Fraction(static_cast<double>(TotalNormalizedTimePassed) / FMath::Max(Settings.MoonCycleDays, 1) + 0.5);
    // The moon's share above the horizon is the sun's night share, scaled: daylight 0.6 and scale
    // 1 give 0.4.
    const float MoonDayFraction = FMath::Clamp((1.0f - DayLightFraction) * Settings.MoonAboveHorizonFractionScale, 0.0f, 1.0f);
    MoonRotationRaw = BodyRotation(MoonPhase, Settings.MoonNoonAltitudeDeg, Settings.MoonNoonAltitudeDeg, MoonDayFraction,
                                   Settings.SkyAzimuthOffsetDeg, Settings.MoonAzimuthOffsetDegrees);
    // Only the pitch is held; the yaw keeps turning. This has to come before the alpha, which
    // reads the altitude.
    if (Settings.LockMoonAltitude) MoonRotationRaw.Pitch = -Settings.MoonNoonAltitudeDeg;
    MoonAlpha = MoonAlphaFor(SunAltitude, AltitudeOf(MoonRotationRaw));
}

// The moon lights only while the sun is down, fully once the sun has sunk the fade width below the gate.
float ULD_CelestialRotationComponent::MoonAlphaFor(float SunAltitude, float MoonAltitude) const
{
    const FLD_CelestialAngleFadeRange& Range = Settings.MoonLightFadeRange;
    const float Width = Range.FadeEndDeg - Range.FadeStartDeg;
    // Capping the gate at the horizon avoids a jump at sunset when the width is positive. With
    // gate 3 and width 6, the gate alpha would leap from 0 to 0.5 as the sun crosses 0.
    const float Gate = FMath::Min(Settings.SunLightFadeRange.FadeStartDeg + Settings.MoonSunGateOffsetDeg, 0.0f);
    float GateAlpha = 0.0f;
    if (SunAltitude < 0.0f)
    {
        // With gate -4 and width 6, a sun at -4 gives E = 1 and no moonlight, -7 gives 0.5, and
        // -10 gives E = 0 and full gate alpha.
        const float E = FMath::Abs(Width) > 1.e-8f ? (SunAltitude - (Gate - Width)) / Width : (SunAltitude >= Gate ? 1.0f : 0.0f);
        GateAlpha = 1.0f - FMath::Clamp(E, 0.0f, 1.0f);
    }
    return FadeOf(MoonAltitude, Range.FadeStartDeg, Range.FadeEndDeg) * GateAlpha;
}

FRotator ULD_CelestialRotationComponent::RotationForLights(const FRotator& Raw) const
{
    if (!IsAboveHorizon(Raw)) return Raw;
    float Altitude = AltitudeOf(Raw) + Settings.DirectionalLightOffsetDeg;
    // Low lights are lifted to the minimum: with a minimum of 5, altitude 2 becomes 5 and the
    // pitch -5. An altitude that the offset has pushed to 0 or below is left alone.
    if (0.0f < Altitude && Altitude < Settings.DirectionalLightMinAltitudeDeg) Altitude = Settings.DirectionalLightMinAltitudeDeg;
    return FRotator(-Altitude, Raw.Yaw, Raw.Roll);
}

float ULD_CelestialRotationComponent::GetCelestialElevationPhase() const
{
    const bool bAbove = IsAboveHorizon(SunRotationRaw);
    const float Span = bAbove ? Settings.SunNoonAltitudeDeg : Settings.SunDepthDeg;
    // Guards the division below, so a path without height has phase 0. Otherwise a noon altitude
    // of 60 and a pitch of -30 give 0.5, and the same share of the depth at night gives -0.5
    // before any curve.
    if (Span <= 0.0001f) return 0.0f;
    float Phase = FMath::Min(static_cast<float>(FMath::Abs(SunRotationRaw.Pitch)) / Span, 1.0f);
    if (Phase <= 0.0f) return 0.0f;
    const UCurveFloat* Curve = bAbove ? Settings.DayTimeCycleBlendCurve.Get() : Settings.NightTimeCycleBlendCurve.Get();
    if (Curve) Phase = Curve->GetFloatValue(Phase);
    return bAbove ? Phase : -Phase;
}

float ULD_CelestialRotationComponent::GetCelestialCyclePhase() const
{
    const float T = FMath::Clamp(FMath::Abs(GetCelestialElevationPhase()), 0.0f, 1.0f);
    const FRiseSet Span = RiseSetOf(DayLightFraction);
    const bool bAbove = IsAboveHorizon(SunRotationRaw);
    // The curve shapes the already shaped phase once more: what scripts and materials have always seen.
    const UCurveFloat* Curve = bAbove ? Settings.DayTimeCycleBlendCurve.Get() : Settings.NightTimeCycleBlendCurve.Get();
    const float C = Curve ? Curve->GetFloatValue(T) : T;
    float Phase = 0.0f;
    // With C from 0 to 1, the phase runs 0 at sunrise, 1 at noon, 2 at sunset, 3 at the middle of
    // the night and on towards 4. C climbs and falls twice a day, so the time of day decides which
    // half of the day or night is meant.
    if (bAbove) Phase = (Span.Rise <= TimeOfDay && TimeOfDay <= 0.5f) ? C : 2.0f - C;
    else Phase = TimeOfDay >= Span.Set ? 2.0f + C : 4.0f - C;
    // Just at sunrise 4 - C is 4, which wraps to 0.
    Phase = std::fmod(Phase, 4.0f);
    if (Phase < 0.0f) Phase += 4.0f;
    return FMath::Min(Phase, 3.9999f);
}

bool ULD_CelestialRotationComponent::TryGetLightAboveHorizon(int32& OutIndex, FRotator& OutRotator) const
{
    // The sun is asked first, so it wins when both bodies are up. Index 0 is the sun and 1 the
    // moon; on false both outputs keep what the caller had in them.
    if (IsAboveHorizon(SunRotationRaw))
    {
        OutIndex = 0;
        OutRotator = SunRotationRaw;
        return true;
    }
    if (IsAboveHorizon(MoonRotationRaw))
    {
        OutIndex = 1;
        OutRotator = MoonRotationRaw;
        return true;
    }
    return false;
}
