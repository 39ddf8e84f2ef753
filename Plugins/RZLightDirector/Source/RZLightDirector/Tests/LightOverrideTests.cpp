/*
 * Checks how looks are blended and how override volumes change the result, from plain structs up
 * to a full tick of the director. The first tests call the blend functions directly. The later
 * ones need a world: the tracking source must tick first to resolve a location, then the director
 * moves each volume's weight, finds the override preset by the volume's tag and merges it into the
 * look in order of priority. The fog density serves as the measured value in most of these steps.
 */
#include "LD_ConsoleVariables.h"
#include "LD_EnvironmentBlend.h"
#include "LightDirectorTestWorld.h"
#include "Components/SceneComponent.h"
#include "GameplayTagsManager.h"

namespace
{
using FLightOverrides = FLightDirectorWorld;

// The density is set but its override flag stays off, so a caller that wants the value to count as
// an override must set the flag itself.
FLD_DayNightOverride Look(const TCHAR* Name, float Density)
{
    FLD_DayNightOverride Made;
    Made.Name = FName(Name);
    Made.FogSettings.Density = Density;
    return Made;
}

// An override preset whose looks set only the fog density.
ULD_OverridePreset* DensityOverride(UObject* Outer, float Density)
{
    ULD_OverridePreset* Override = NewObject<ULD_OverridePreset>(Outer);
    // The three looks get the same flagged density, so the outcome does not depend on the time of
    // day at which the override is merged.
    for (FLD_DayNightOverride* Entry : {&Override->Day, &Override->DawnDusk, &Override->Night})
    {
        Entry->FogSettings.bOverride_Density = true;
        Entry->FogSettings.Density = Density;
    }
    return Override;
}

FGameplayTag Tag(const TCHAR* Name)
{
    // The tag is added before it is requested. The false in the request makes an unknown name give
    // an empty tag instead of an error, which would go unnoticed here.
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name), false);
}
}

TEST(LightEnvironmentBlend, TheElevationPhaseChoosesAndWeighsTheLook)
{
    const FLD_DayNightOverride Day = Look(TEXT("Day"), 10.0f);
    const FLD_DayNightOverride DawnDusk = Look(TEXT("DawnDusk"), 0.0f);
    const FLD_DayNightOverride Night = Look(TEXT("Night"), -10.0f);
    struct FCase
    {
        float Phase;
        float Density;
        const TCHAR* Name;
    };
    // The phase runs from -1 for night through 0 for dawn and dusk to 1 for day, and its size is
    // the weight. At 0.6 the density is 0 + (10 - 0) * 0.6 = 6 and the name is that of the heavier
    // look, Day; at 0.4 the density is 4 and DawnDusk still leads.
    const FCase Cases[] = {{0.6f, 6.0f, TEXT("Day")}, {0.4f, 4.0f, TEXT("DawnDusk")}, {0.0f, 0.0f, TEXT("DawnDusk")}, {-1.0f, -10.0f, TEXT("Night")}};
    for (const FCase& Case : Cases)
    {
        const FLD_DayNightOverride Result = LightDirectorBlend::DayNightBlend(Day, DawnDusk, Night, Case.Phase, false);
        EXPECT_NEAR(Result.FogSettings.Density, Case.Density, 1.e-5f) << Case.Phase;
        EXPECT_EQ(Result.Name, FName(Case.Name)) << Case.Phase;
        EXPECT_FALSE(Result.FogSettings.bOverride_Density); // the plain blend keeps the flags
    }
}

TEST(LightEnvironmentBlend, ThePlainBlendMovesWhatTheOverrideAwareBlendLeaves)
{
    FLD_DayNightOverride A = Look(TEXT("A"), 0.0f);
    FLD_DayNightOverride B = Look(TEXT("B"), 1.0f);
    // Red has hue 360 and blue 240, so halfway along the shorter arc lies 300, which is magenta at
    // full brightness. Mixing channel by channel would give only half red and half blue and miss
    // the 255 expected below.
    A.SkyAtmosphereSettings.GroundAlbedo = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);
    B.SkyAtmosphereSettings.GroundAlbedo = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    A.PostProcessMaterialSettings.ParameterEntries.ScalarParameterEntries.Add({FName(TEXT("Glow")), 0.0f, false});
    B.PostProcessMaterialSettings.ParameterEntries.ScalarParameterEntries.Add({FName(TEXT("Glow")), 4.0f, false});
    // This entry exists in B alone, to show that blending works on the entries A already has.
    B.PostProcessMaterialSettings.ParameterEntries.ScalarParameterEntries.Add({FName(TEXT("Only")), 9.0f, true});

    // The blend writes into its first argument, so a copy is used and A stays fresh for the cases
    // below.
    FLD_DayNightOverride Plain = A;
    LightDirectorBlend::PlainBlend(Plain, B, 0.5f);
    EXPECT_FLOAT_EQ(Plain.FogSettings.Density, 0.5f);
    EXPECT_FLOAT_EQ(Plain.PostProcessMaterialSettings.ParameterEntries.ScalarParameterEntries[0].Value, 2.0f);
    EXPECT_EQ(Plain.PostProcessMaterialSettings.ParameterEntries.ScalarParameterEntries.Num(), 1); // no partner, not added
    // Red to blue through HSV is magenta, as an 8-bit sRGB colour.
    EXPECT_EQ(Plain.SkyAtmosphereSettings.GroundAlbedo.ToFColor(true), FColor(255, 0, 255, 255));
    EXPECT_EQ(Plain.Name, FName(TEXT("A"))); // 0.5 keeps the first name

    FLD_DayNightOverride Aware = A;
    LightDirectorBlend::OverrideAwareBlend(Aware, B, 0.75f);
    EXPECT_FLOAT_EQ(Aware.FogSettings.Density, 0.0f); // neither sets it
    EXPECT_FLOAT_EQ(Aware.PostProcessMaterialSettings.ParameterEntries.ScalarParameterEntries[0].Value, 0.0f);
    // The name follows the weight even when no value moved: 0.75 is past the half, so B's name is
    // taken.
    EXPECT_EQ(Aware.Name, FName(TEXT("B")));
    // One flagged side is enough. The density becomes 0 + (1 - 0) * 0.75 = 0.75 and the result
    // carries the flag on.
    B.FogSettings.bOverride_Density = true;
    Aware = A;
    LightDirectorBlend::OverrideAwareBlend(Aware, B, 0.75f);
    EXPECT_FLOAT_EQ(Aware.FogSettings.Density, 0.75f);
    EXPECT_TRUE(Aware.FogSettings.bOverride_Density);
}

TEST(LightEnvironmentBlend, TheMergeLaysOnlyWhatTheOverrideSets)
{
    FLD_DayNightOverride Base = Look(TEXT("Day"), 1.0f);
    Base.FogSettings.HeightFalloff = 0.3f;
    FLD_DayNightOverride Over = Look(TEXT("Cave"), 5.0f);
    Over.FogSettings.bOverride_Density = true;
    Over.FogSettings.HeightFalloff = 9.0f; // not flagged
    struct FCase
    {
        float Weight;
        float Density;
        const TCHAR* Name;
    };
    // The density moves from 1 towards 5 by the weight: 1 + 4 * 0.25 = 2, then 3, then 5. The name
    // stays Day up to and including 0.5 and is Cave at full weight.
    for (const FCase& Case : {FCase{0.25f, 2.0f, TEXT("Day")}, FCase{0.5f, 3.0f, TEXT("Day")}, FCase{1.0f, 5.0f, TEXT("Cave")}})
    {
        FLD_DayNightOverride Result = Base;
        LightDirectorBlend::WeightedMerge(Result, Over, Case.Weight);
        EXPECT_FLOAT_EQ(Result.FogSettings.Density, Case.Density);
        // The unflagged falloff of 9 is ignored at each weight, full weight included.
        EXPECT_FLOAT_EQ(Result.FogSettings.HeightFalloff, 0.3f);
        EXPECT_TRUE(Result.FogSettings.bOverride_Density);
        EXPECT_EQ(Result.Name, FName(Case.Name)) << Case.Weight;
    }
}

TEST_F(FLightOverrides, AVolumesWeightRisesAndFallsOverItsBlendTime)
{
    ARZ_LightDirector* Director = SpawnDirector(MakePreset());
    // Turns off the separate query mode, so the volumes are tested against the tracked location
    // and the test needs no camera.
    Director->TrackingSource->OverrideVolumeQueryMode = false;
    AActor* Target = World->SpawnActor<AActor>(AActor::StaticClass(), FTransform());
    // A plain actor has no root component and so nothing that holds a position; the later moves go
    // through this one.
    USceneComponent* TargetRoot = NewObject<USceneComponent>(Target);
    Target->SetRootComponent(TargetRoot);
    TargetRoot->RegisterComponent();
    Director->TrackingSource->SetTrackingTarget(Target);
    // Resolves the tracked location. It must run again after each move of the target, or the
    // director would test the volumes against the old place.
    Director->TrackingSource->TickComponent(0.0f, LEVELTICK_All, nullptr);

    ALD_EnvironmentOverrideVolume* Slow = World->SpawnActor<ALD_EnvironmentOverrideVolume>(ALD_EnvironmentOverrideVolume::StaticClass(), FTransform());
    Slow->BlendTime = 2.0f;
    ALD_EnvironmentOverrideVolume* Instant = World->SpawnActor<ALD_EnvironmentOverrideVolume>(ALD_EnvironmentOverrideVolume::StaticClass(), FTransform());
    Instant->BlendTime = 0.0f;
    URZ_LightDirectorSubsystem* Directors = World->GetSubsystem<URZ_LightDirectorSubsystem>();
    EXPECT_EQ(Directors->OverrideVolumes.Num(), 2);
    Slow->BeginPlay(); // a second registration keeps one entry
    EXPECT_EQ(Directors->OverrideVolumes.Num(), 2);

    // The weight moves by delta over blend time: 0.5 / 2.0 = 0.25 for the slow volume. A blend
    // time of 0 goes straight to 1.
    Director->UpdateOverrideVolumeWeights(0.5f);
    EXPECT_FLOAT_EQ(Director->GetVolumeWeight(Slow), 0.25f);
    EXPECT_FLOAT_EQ(Director->GetVolumeWeight(Instant), 1.0f);
    // Three more steps of 0.25 bring the slow volume to exactly 1.
    for (int32 Step = 0; Step < 3; ++Step) Director->UpdateOverrideVolumeWeights(0.5f);
    EXPECT_FLOAT_EQ(Director->GetVolumeWeight(Slow), 1.0f);

    TargetRoot->SetWorldLocation(FVector(5000.0, 0.0, 0.0)); // outside both
    Director->TrackingSource->TickComponent(0.0f, LEVELTICK_All, nullptr);
    Director->UpdateOverrideVolumeWeights(0.5f);
    EXPECT_FLOAT_EQ(Director->GetVolumeWeight(Slow), 0.75f);
    EXPECT_FLOAT_EQ(Director->GetVolumeWeight(Instant), 0.0f);
    // The instant volume fell to 0 and its entry is gone; the slow one still counts while it fades
    // out.
    EXPECT_EQ(Director->GetActiveOverrides().Num(), 1);
    for (int32 Step = 0; Step < 3; ++Step) Director->UpdateOverrideVolumeWeights(0.5f);
    EXPECT_FLOAT_EQ(Director->GetVolumeWeight(Slow), 0.0f);
    EXPECT_TRUE(Director->GetActiveOverrides().IsEmpty());

    // A volume that ends play with weight loses its entry at the next update.
    TargetRoot->SetWorldLocation(FVector(0.0, 0.0, 0.0));
    Director->TrackingSource->TickComponent(0.0f, LEVELTICK_All, nullptr);
    Director->UpdateOverrideVolumeWeights(0.5f);
    ASSERT_EQ(Director->GetActiveOverrides().Num(), 2);
    // The subsystem forgets the volume at once, while the director holds its entry until the next
    // update.
    Instant->Destroy();
    EXPECT_EQ(Directors->OverrideVolumes.Num(), 1);
    // A delta of zero moves no weight, so the entry that disappears is the destroyed volume's and
    // not one that faded out.
    Director->UpdateOverrideVolumeWeights(0.0f);
    EXPECT_EQ(Director->GetActiveOverrides().Num(), 1);
}

TEST_F(FLightOverrides, HigherPriorityWinsAndTheDebugTextNamesTheMerge)
{
    ULD_Preset* Preset = MakePreset();
    const FGameplayTag Low = Tag(TEXT("Environment.Test.Low"));
    const FGameplayTag High = Tag(TEXT("Environment.Test.High"));
    Preset->DynamicOverrides->EnvironmentOverrides.Add(Low, DensityOverride(Preset, 10.0f));
    Preset->DynamicOverrides->EnvironmentOverrides.Add(High, DensityOverride(Preset, 50.0f));
    ARZ_LightDirector* Director = SpawnDirector(Preset);
    Director->TrackingSource->OverrideVolumeQueryMode = false;
    // The director tracks itself at the origin, where the volumes are spawned too, which saves a
    // target actor.
    Director->TrackingSource->SetTrackingTarget(Director);
    Director->TrackingSource->TickComponent(0.0f, LEVELTICK_All, nullptr);
    auto Volume = [this](const TCHAR* Name, FGameplayTag InTag, int32 Priority) {
        FActorSpawnParameters Params;
        // The names are fixed because the checks on the order and on the debug text look for them.
        Params.Name = FName(Name);
        ALD_EnvironmentOverrideVolume* Made =
            Cast<ALD_EnvironmentOverrideVolume>(World->SpawnActor(ALD_EnvironmentOverrideVolume::StaticClass(), nullptr, Params));
        Made->EnvironmentTag = InTag;
        Made->Priority = Priority;
        // Without a blend time the volumes have full weight after a single tick.
        Made->BlendTime = 0.0f;
        return Made;
    };
    // Spawned high first: the merge order is by priority, not by spawning.
    Volume(TEXT("HighVolume"), High, 5);
    Volume(TEXT("LowVolume"), Low, 1);
    // Its tag has no entry in the preset. The volume is still active and listed, but it has no
    // look to merge.
    Volume(TEXT("StrayVolume"), Tag(TEXT("Environment.Test.Unmapped")), 3);
    SetClock(0, 0.5);
    Director->Tick(0.1f);
    // The low priority is merged first and the high one last, so at full weight 50 replaces 10.
    // The reverse order would leave 10.
    EXPECT_FLOAT_EQ(Director->ExponentialHeightFog->FogDensity, 50.0f);
    const TArray<FLD_ActiveOverride> Active = Director->GetActiveOverrides();
    ASSERT_EQ(Active.Num(), 3);
    EXPECT_EQ(Active[0].Volume->GetName(), TEXT("LowVolume"));
    EXPECT_EQ(Active[2].Volume->GetName(), TEXT("HighVolume"));
    const FString Text = Director->BuildOverrideVolumesDebugText();
    EXPECT_TRUE(Text.Contains(TEXT("[OverrideVolumes] InLevel=3 Registered=3 Query=tracked location Contributing=3"))) << *Text;
    EXPECT_TRUE(Text.Contains(TEXT("StrayVolume  w=1.00  ->  UNMAPPED TAG"))) << *Text;
}

TEST_F(FLightOverrides, ExposureCanBeForcedFromTheConsole)
{
    ARZ_LightDirector* Director = SpawnDirector(MakePreset());
    // Console variables are shared by the whole process, so the test sets them back below before
    // its checks.
    LightDirectorConsole::CVarOverridePostProcessExposure->Set(TEXT("1"));
    // Minimum and maximum are given the wrong way round, 4 and 1. They must arrive in order, as 1
    // and 4.
    LightDirectorConsole::CVarExposureMinEV100->Set(TEXT("4"));
    LightDirectorConsole::CVarExposureMaxEV100->Set(TEXT("1"));
    SetClock(0, 0.5);
    Director->Tick(0.0f);
    const FPostProcessSettings& Settings = Director->PostProcess->PostProcessInternal->Settings;
    // The brightness values are copied while the forced exposure is still on.
    const float Min = Settings.AutoExposureMinBrightness;
    const float Max = Settings.AutoExposureMaxBrightness;
    LightDirectorConsole::CVarOverridePostProcessExposure->Set(TEXT("0"));
    LightDirectorConsole::CVarExposureMinEV100->Set(TEXT("-2"));
    LightDirectorConsole::CVarExposureMaxEV100->Set(TEXT("-2"));
    EXPECT_FLOAT_EQ(Min, 1.0f);
    EXPECT_FLOAT_EQ(Max, 4.0f);
    EXPECT_TRUE(Settings.bOverride_AutoExposureMinBrightness);
    EXPECT_TRUE(Settings.bOverride_WhiteTemp);
}
