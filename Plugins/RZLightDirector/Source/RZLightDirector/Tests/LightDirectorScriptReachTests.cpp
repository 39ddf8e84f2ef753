// What scripts reach of the light director: the director and its subsystem, the celestial rotation,
// the lights, the tracking source, the followers, the override volumes and the presets' settings.

#include "RZ_LightDirector.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
// Each row pairs a class name with a snippet in which Self stands for an object of that class. A
// class may take several rows, which keeps one snippet from growing too long. The snippets store
// results in variables of a named type, as in FRotator R or AActor@ A, so they depend on the types
// of the members as well as on their names. Renaming or removing a member here means changing the
// scripts that use it too.
const FScriptReachEntry LightDirectorReach[] = {
    {"ULD_CelestialRotationComponent", "Self.Update(0.5f); FRotator R = Self.GetSunRotationRaw(); R = Self.GetMoonRotationRaw(); R = Self.GetSunRotationForLights(); R = Self.GetMoonRotationForLights();"},
    {"ULD_CelestialRotationComponent", "float A = Self.GetSunAlpha() + Self.GetMoonAlpha() + Self.GetCelestialElevationPhase() + Self.GetCelestialCyclePhase(); int I = 0; FRotator O; bool B = Self.TryGetLightAboveHorizon(I, O);"},
    {"ULD_DirectionalLightComponent", "FLD_DirectionalLightSettings S; Self.ApplySettings(S); FLD_DirectionalLightDynamicSettings D; Self.ApplyDynamicSettings(D); Self.Update(0.5f); float F = Self.BaseIntensity;"},
    {"ULD_TrackingSourceComponent", "Self.SetTrackingTarget(null); Self.ClearTrackingTarget(); AActor@ A = Self.GetTrackedActor(); bool B = Self.HasExplicitTarget();"},
    {"ULD_TrackingSourceComponent", "FVector V; bool B = Self.TryGetTrackedLocation(V) || Self.TryGetVolumeQueryLocation(V) || Self.TryGetActiveCameraLocation(V); Self.TrackingMode = ELD_TrackingMode::PlayerPawn;"},
    {"ULD_TargetFollowerComponent", "Self.SetTrackingSource(null); Self.SetHeightOffset(1.0f); Self.SetHeightClampZ(2.0f); Self.HeightMode = ELD_FollowerHeightMode::SnapToGround;"},
    {"ARZ_LightDirector", "Self.RegisterPlayerController(null); Self.UnregisterPlayerController(null); Self.SetTrackingTarget(null); Self.RefreshCameraFollowMeshes();"},
    {"ARZ_LightDirector", "ULD_TrackingSourceComponent@ T = Self.GetTrackingSource(); float F = Self.TotalTime + Self.DebugSunPitch; ULD_Preset@ P = Self.Preset; FName N = Self.ClosestPreset;"},
    {"URZ_LightDirectorSubsystem", "ARZ_LightDirector@ D = Self.GetDirector(); Self.SetDistantFocusEnabled(true); Self.SetDistantFocusWeight(0.5f);"},
    {"ALD_EnvironmentOverrideVolume", "int P = Self.Priority; float B = Self.BlendTime; FGameplayTag T = Self.EnvironmentTag;"},
    {"ULD_Preset", "FLD_DirectionalLightSettings S = Self.SunLightSettings; ULD_DynamicPreset@ D = Self.DynamicOverrides; float F = Self.CelestialRotationSettings.SunNoonAltitudeDeg;"},
    {"ULD_DynamicPreset", "FLD_DayNightOverride L = Self.Day; float D = L.FogSettings.Density; FLD_PostProcessDepthOfFieldSettings S = Self.PostProcessSettingsDepthOfFieldSettings;"},
};
}

// The test asks whether the snippets compile and looks at no value they compute. That is why a row
// can pass null as a target or a controller without setting up a world.
TEST(LightDirectorScripts, EveryNameTheDirectorGivesScriptsCompiles)
{
    // The host is local to the test, so nothing it holds is shared with another test.
    FScriptHost Host;
    // The table goes in as a whole array with no count beside it, so a new row needs no change
    // here.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("LightDirectorReach"), LightDirectorReach));
}
