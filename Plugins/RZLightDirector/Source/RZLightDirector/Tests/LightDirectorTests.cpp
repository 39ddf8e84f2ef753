/*
 * Drives a light director by hand in a small game world and reads the results from the public
 * fields of the director and its components. SetClock writes the time into the clock actor and the
 * next Tick of the director reads it, so a check made between the two would still see the old sky.
 * Presets are filled before the spawn, or changed later and announced through OnPresetChanged. The
 * last tests follow the binding to a player controller and the subsystem, which hands out the
 * current director and keeps the distant focus weight for it.
 */
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "LightDirectorTestWorld.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

// Records the directors it is told of.
class ULightDirectorTestListener : public UObject
{
    // It has to be a reflected class because a dynamic delegate calls its handler through
    // reflection, which a plain struct or a lambda cannot offer.
    DECLARE_CLASS(ULightDirectorTestListener, UObject)

public:
    void OnRegistered(ARZ_LightDirector* Director) { Seen.Add(Director); }
    // Repeats are kept, so the length is the number of calls and the order is that of the calls.
    // The pointers are only compared and do not keep a director alive.
    TArray<ARZ_LightDirector*> Seen;
};
// The handler is registered under its name for AddDynamic to use; if the method is renamed, the
// string must change with it.
IMPLEMENT_CLASS(ULightDirectorTestListener).Function("OnRegistered", &ThisClass::OnRegistered, FUNC_None, {"Director"});

namespace
{
using FLightDirector = FLightDirectorWorld;

// The pawn is possessed before the controller is handed out. Without it GetPawn would be null, and
// comparing the tracking target with it would prove nothing.
APlayerController* SpawnControllerWithPawn(UWorld* World)
{
    APlayerController* Controller = World->SpawnActor<APlayerController>(APlayerController::StaticClass(), FTransform());
    APawn* Pawn = World->SpawnActor<APawn>(APawn::StaticClass(), FTransform());
    Controller->Possess(Pawn);
    return Controller;
}
}

TEST_F(FLightDirector, TheClockDrivesTheCelestialUpdate)
{
    ARZ_LightDirector* Director = SpawnDirector(MakePreset());
    // Day 3 at a quarter of the day is 3.25 days. TotalTime counts 2400 units a day, so it reads
    // 3.25 * 2400 = 7800, while the celestial component counts in days and reads 3.25.
    SetClock(3, 0.25);
    // A delta of zero shows that the sky is placed from the clock and not by adding up frame
    // times.
    Director->Tick(0.0f);
    EXPECT_FLOAT_EQ(Director->TotalTime, 7800.0f);
    EXPECT_NEAR(Director->CelestialRotation->GetTotalTime(), 3.25f, 1.e-5f);
    // 06:00 of the default sky is a quarter of the night before sunrise.
    EXPECT_FALSE(Director->DebugIsDay);

    SetClock(0, 0.5);
    Director->Tick(0.0f);
    // At noon the sun stands at the preset's default SunNoonAltitudeDeg of 20. Its alpha is then
    // 1, so the light keeps the full default intensity of 20.
    EXPECT_NEAR(Director->DebugSunPitch, 20.0f, 1.e-3f);
    EXPECT_TRUE(Director->DebugIsDay);
    EXPECT_FLOAT_EQ(Director->DebugSunAlpha, 1.0f);
    EXPECT_FLOAT_EQ(Director->Sun->Intensity, 20.0f);
    EXPECT_TRUE(Director->Sun->IsVisible());
    EXPECT_NEAR(Director->Sun->GetComponentRotation().Pitch, -35.0, 1.e-3); // 20 up plus the 15 of the lights
    EXPECT_FALSE(Director->Moon->IsVisible());
    EXPECT_EQ(Director->ClosestPreset, FName(TEXT("Day")));
    // The density tells which look was used: MakePreset gives 1 to day, 2 to dawn and dusk and 3
    // to night. Exactly 1 at noon and exactly 3 at midnight mean that no other look is mixed in.
    EXPECT_FLOAT_EQ(Director->ExponentialHeightFog->FogDensity, 1.0f);
    EXPECT_TRUE(Director->SkyAtmosphere->bOverrideAtmosphericLight[0]);

    SetClock(0, 0.0);
    Director->Tick(0.0f);
    EXPECT_EQ(Director->ClosestPreset, FName(TEXT("Night")));
    EXPECT_FLOAT_EQ(Director->ExponentialHeightFog->FogDensity, 3.0f);
    EXPECT_FALSE(Director->Sun->IsVisible());
}

TEST_F(FLightDirector, WithoutAPresetTheSunNeverMoves)
{
    ARZ_LightDirector* Director = SpawnDirector(nullptr);
    // The state is taken after the spawn and compared later, so the test does not depend on the
    // default rotation or density.
    const FRotator Before = Director->Sun->GetComponentRotation();
    const float FogBefore = Director->ExponentialHeightFog->FogDensity;
    SetClock(0, 0.5);
    Director->Tick(0.5f);
    EXPECT_FLOAT_EQ(Director->TotalTime, 1200.0f); // the clock is still read
    EXPECT_EQ(Director->Sun->GetComponentRotation(), Before);
    EXPECT_FLOAT_EQ(Director->ExponentialHeightFog->FogDensity, FogBefore);
    EXPECT_TRUE(Director->ClosestPreset.IsNone());
    // From here on the checks cover the setup the components have with no preset to apply.
    EXPECT_TRUE(Director->SkyLight->bRealTimeCapture);
    EXPECT_TRUE(Director->ExponentialHeightFog->bEnableVolumetricFog);
    EXPECT_FALSE(Director->SunSceneLight->IsVisible());
    // The separate scene light is linked to the sun although it is hidden.
    EXPECT_EQ(Director->Sun->SceneLight.Get(), Director->SunSceneLight.Get());
    // Unreal's sky atmosphere takes two lights, with index 0 and 1, so the moon must not share the
    // sun's index.
    EXPECT_EQ(Director->Moon->AtmosphereSunLightIndex, 1);
    EXPECT_FLOAT_EQ(Director->Sun->ContactShadowLength, 150.0f);
}

TEST_F(FLightDirector, TheStaticPresetReachesTheComponents)
{
    ULD_Preset* Preset = MakePreset();
    // Two values lie outside their range on purpose: the interval of 0 is raised to 0.01 and the
    // height offset of 50000 is cut to 10000 when the preset is applied.
    Preset->ExponentialHeightFogSettings.HeightQueryInterval = 0.0f;
    Preset->ExponentialHeightFogSettings.HeightOffset = 50000.0f;
    Preset->CameraFollowerSettings.HeightMode = ELD_FollowerHeightMode::KeepOwnHeight;
    Preset->SkyAtmosphereSettings.AtmosphereHeight = 80.0f;
    Preset->SkyLightSettings.CubeMap = NewObject<UTexture>();
    Preset->SkyLightSettings.bLowerHemisphereIsBlack = false;
    Preset->WorldSettings.DayLightFraction = 0.5f;
    Preset->DynamicOverrides->PostProcessSettings.bOverride_ScreenPercentage = true;
    Preset->DynamicOverrides->PostProcessMaterialSettings.PostProcessMaterial = NewObject<UMaterialInterface>();
    // The preset is complete before this line, since neither a tick nor a broadcast comes between
    // the spawn and the first checks.
    ARZ_LightDirector* Director = SpawnDirector(Preset);
    EXPECT_FLOAT_EQ(Director->TrackingSource->GroundQueryInterval, 0.01f);
    EXPECT_FLOAT_EQ(Director->FogFollower->HeightOffset, 10000.0f);
    EXPECT_EQ(Director->CameraFollower->HeightMode, ELD_FollowerHeightMode::KeepOwnHeight);
    EXPECT_FLOAT_EQ(Director->SkyAtmosphere->AtmosphereHeight, 80.0f);
    EXPECT_FALSE(Director->SkyLight->bRealTimeCapture);
    EXPECT_EQ(Director->SkyLight->Cubemap.Get(), Preset->SkyLightSettings.CubeMap.Get());
    // One recapture in all: the new cube map is captured, and setting up the director does not
    // repeat it.
    EXPECT_EQ(Director->SkyLight->RecaptureCount, 1);
    EXPECT_FLOAT_EQ(Director->CelestialRotation->GetDayLightFraction(), 0.5f);
    const FPostProcessSettings& Internal = Director->PostProcess->PostProcessInternal->Settings;
    EXPECT_TRUE(Internal.bOverride_ScreenPercentage);
    // An assertion and not an expectation, because the next line reads element 0.
    ASSERT_EQ(Internal.WeightedBlendables.Array.Num(), 1);
    // The blendable is a dynamic instance whose parent is the preset's material, so the shared
    // material itself is not what gets blended.
    const UMaterialInstanceDynamic* Instance = Cast<UMaterialInstanceDynamic>(Internal.WeightedBlendables.Array[0].Object.Get());
    ASSERT_NE(Instance, nullptr);
    EXPECT_EQ(Instance->Parent.Get(), Preset->DynamicOverrides->PostProcessMaterialSettings.PostProcessMaterial.Get());

    // A change of the preset at run time is applied at once.
    Preset->SkyAtmosphereSettings.AtmosphereHeight = 90.0f;
    // No tick follows, so the new height can only come from the handler of this broadcast.
    Preset->OnPresetChanged.Broadcast();
    EXPECT_FLOAT_EQ(Director->SkyAtmosphere->AtmosphereHeight, 90.0f);
}

TEST_F(FLightDirector, ThePlayerControllerBindingMovesWithRegistration)
{
    ARZ_LightDirector* Director = SpawnDirector(MakePreset());
    APlayerController* First = SpawnControllerWithPawn(World);
    APlayerController* Second = SpawnControllerWithPawn(World);
    Director->RegisterPlayerController(First);
    // Registering the bound controller again must not add a second handler, or one change of pawn
    // would be handled twice.
    Director->RegisterPlayerController(First);
    EXPECT_EQ(First->OnPossessedPawnChanged.Num(), 1);
    EXPECT_EQ(Director->GetTrackingSource()->TrackingTarget.Get(), First->GetPawn());

    // A new controller takes the place of the old one: the old binding is removed, and the target
    // moves to the new pawn.
    Director->RegisterPlayerController(Second);
    EXPECT_EQ(First->OnPossessedPawnChanged.Num(), 0);
    EXPECT_EQ(Second->OnPossessedPawnChanged.Num(), 1);
    EXPECT_EQ(Director->GetTrackingSource()->TrackingTarget.Get(), Second->GetPawn());

    // A new pawn of the bound controller becomes the target.
    APawn* NewPawn = World->SpawnActor<APawn>(APawn::StaticClass(), FTransform());
    Second->Possess(NewPawn);
    EXPECT_EQ(Director->GetTrackingSource()->TrackingTarget.Get(), NewPawn);

    Director->UnregisterPlayerController(First); // not the bound one
    EXPECT_EQ(Director->BoundPC.Get(), Second);
    EXPECT_EQ(Director->GetTrackingSource()->TrackingTarget.Get(), NewPawn);
    // Releasing the bound controller also clears the explicit target, so the old pawn is not
    // tracked any further.
    Director->UnregisterPlayerController(Second);
    EXPECT_EQ(Director->BoundPC.Get(), nullptr);
    EXPECT_EQ(Second->OnPossessedPawnChanged.Num(), 0);
    EXPECT_FALSE(Director->GetTrackingSource()->HasExplicitTarget());
}

TEST_F(FLightDirector, TheSubsystemKeepsTheDirectorAndItsDistantFocus)
{
    URZ_LightDirectorSubsystem* Directors = World->GetSubsystem<URZ_LightDirectorSubsystem>();
    ASSERT_NE(Directors, nullptr);
    ULightDirectorTestListener* Early = NewObject<ULightDirectorTestListener>();
    // Bound before the first spawn, so this listener hears of the first director.
    Directors->OnLightDirectorRegistered.AddDynamic(Early, &ULightDirectorTestListener::OnRegistered);
    ARZ_LightDirector* First = SpawnDirector(MakePreset());
    EXPECT_EQ(Directors->GetDirector(), First);
    ASSERT_EQ(Early->Seen.Num(), 1);
    EXPECT_EQ(Early->Seen[0], First);

    ULightDirectorTestListener* Late = NewObject<ULightDirectorTestListener>();
    Directors->OnLightDirectorRegistered.AddDynamic(Late, &ULightDirectorTestListener::OnRegistered);
    // A listener bound late gets no replay of the earlier registration; it has to ask GetDirector
    // for a director that is already there.
    EXPECT_TRUE(Late->Seen.IsEmpty());

    struct FCase
    {
        float Requested;
        float Stored;
    };
    // Requests are limited to 0 to 1, and NaN becomes 0. The stored results run 1, 0, 0.25, 0, so
    // each row is a real change; a request equal to the stored weight would not reach the
    // component.
    for (const FCase& Case : {FCase{2.0f, 1.0f}, FCase{std::nanf(""), 0.0f}, FCase{0.25f, 0.25f}, FCase{-3.0f, 0.0f}})
    {
        Directors->SetDistantFocusWeight(Case.Requested);
        EXPECT_FLOAT_EQ(Directors->GetDistantFocusWeight(), Case.Stored);
        EXPECT_FLOAT_EQ(First->PostProcess->GetDistantFocusTargetWeight(), Case.Stored);
    }
    // The component is changed behind the subsystem's back, so that a forwarded value would show.
    First->PostProcess->SetDistantFocusTargetWeight(0.7f);
    Directors->SetDistantFocusWeight(0.0f); // the stored value: the component is not touched
    EXPECT_FLOAT_EQ(First->PostProcess->GetDistantFocusTargetWeight(), 0.7f);
    // Enabling is the same as asking for the full weight of 1.
    Directors->SetDistantFocusEnabled(true);
    EXPECT_FLOAT_EQ(First->PostProcess->GetDistantFocusTargetWeight(), 1.0f);

    // The newest director takes over while the first still exists, and it receives the weight the
    // subsystem has stored.
    ARZ_LightDirector* Second = SpawnDirector(MakePreset());
    EXPECT_EQ(Directors->GetDirector(), Second);
    EXPECT_FLOAT_EQ(Second->PostProcess->GetDistantFocusTargetWeight(), 1.0f);
    ASSERT_EQ(Late->Seen.Num(), 1);
    EXPECT_EQ(Late->Seen[0], Second);
    Second->Destroy();
    // There is no return to the first director, although it is still in the world.
    EXPECT_EQ(Directors->GetDirector(), nullptr);
}
