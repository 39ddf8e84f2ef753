#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "LD_Presets.h"

// Turns a time (days since the clock started) into the sun's and the moon's rotations, their light
// alphas, the elevation phase that steers the day/night look and a cycle phase for scripts.
// A rotation is (pitch, yaw, roll) in degrees; a body is above the horizon while its forward vector
// points down, and its altitude is the negated pitch. The day's fraction runs 0..1, noon at 0.5.
class ULD_CelestialRotationComponent : public UActorComponent
{
    DECLARE_CLASS(ULD_CelestialRotationComponent, UActorComponent)

public:
    ULD_CelestialRotationComponent();

    void Update(float TotalNormalizedTimePassed);

    FRotator GetSunRotationRaw() const { return SunRotationRaw; }
    FRotator GetMoonRotationRaw() const { return MoonRotationRaw; }
    FRotator GetSunRotationForLights() const { return RotationForLights(SunRotationRaw); }
    FRotator GetMoonRotationForLights() const { return RotationForLights(MoonRotationRaw); }
    float GetSunAlpha() const { return SunAlpha; }
    float GetMoonAlpha() const { return MoonAlpha; }
    // -1..1: positive while the sun is up, 1 at its full height, -1 at its full depth.
    float GetCelestialElevationPhase() const;
    // 0 sunrise, 1 noon, 2 sunset, 3 the deepest night; at most 3.9999.
    float GetCelestialCyclePhase() const;
    // The sun (index 0) when it is up, else the moon (index 1) when it is up; false otherwise.
    bool TryGetLightAboveHorizon(int32& OutIndex, FRotator& OutRotator) const;

    void SetSettings(const FLD_CelstialRotationSettings& InSettings) { Settings = InSettings; }
    const FLD_CelstialRotationSettings& GetSettings() const { return Settings; }
    void SetDayLightFraction(float InFraction) { DayLightFraction = InFraction; }
    float GetDayLightFraction() const { return DayLightFraction; }
    float GetTimeOfDay() const { return TimeOfDay; }
    float GetTotalTime() const { return TotalTime; }

    static bool IsAboveHorizon(const FRotator& Rotation);
    static float AltitudeOf(const FRotator& Rotation) { return static_cast<float>(-Rotation.Pitch); }

private:
    FRotator RotationForLights(const FRotator& Raw) const;
    float MoonAlphaFor(float SunAltitude, float MoonAltitude) const;

    FLD_CelstialRotationSettings Settings;
    float DayLightFraction = 0.25f;
    float TimeOfDay = 0.0f;
    float TotalTime = 0.0f;
    FRotator SunRotationRaw = FRotator(0.0, 0.0, 0.0);
    FRotator MoonRotationRaw = FRotator(0.0, 0.0, 0.0);
    float MoonAlpha = 0.0f;
    float SunAlpha = 0.0f;
};
