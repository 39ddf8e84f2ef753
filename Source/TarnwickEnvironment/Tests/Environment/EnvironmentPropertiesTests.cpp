/*
 * Checks the environment's property blocks by themselves, without an actor or a world. Data moves
 * in two steps that are tested apart: Lerp fills a receiving block from two others by a weight,
 * and an apply call copies a block into a light, fog or atmosphere component, or into a dynamic
 * material. Targets are made new in each test, so their defaults show what was left alone. On
 * components, RenderStateDirtyCount also tells whether an apply call marked the render state for
 * an update.
 */
#include "Environment/RZ_EnvironmentProperties.h"
#include "Environment/RZ_SkySphereComponent.h"
#include "Rendering/ExponentialHeightFogComponent.h"

#include <gtest/gtest.h>

namespace
{
constexpr float BlockTolerance = 1.e-4f;

// Each call makes its own parent material and instance, so a test that counts parameter values
// sees only those written by the call it checks.
UMaterialInstanceDynamic* MakeInstance() { return UMaterialInstanceDynamic::Create(NewObject<UMaterial>(), nullptr); }
}

// Red has hue 0 and blue has hue 240. The shorter way round runs backwards from 360, so half way
// is hue 300, which is magenta (1, 0, 1). Mixing the channels directly would give (0.5, 0, 0.5).
TEST(EnvironmentPropertyBlocks, ColoursBlendRoundTheColourCircle)
{
    FRZ_DirectionalLightProperties From, To, Result;
    From.LightColor = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);
    To.LightColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    Result.Lerp(From, To, 0.5f);
    // Red to blue by hue passes magenta at full brightness, not the dark purple of a plain mix.
    EXPECT_TRUE(Result.LightColor.Equals(FLinearColor(1.0f, 0.0f, 1.0f, 1.0f))) << *Result.LightColor.ToString();

    FRZ_SkySphereMaterialProperties SkyFrom, SkyTo, Sky;
    SkyFrom.ColorSky = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);
    SkyTo.ColorSky = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    Sky.Lerp(SkyFrom, SkyTo, 0.5f);
    EXPECT_TRUE(Sky.ColorSky.Equals(FLinearColor(1.0f, 0.0f, 1.0f, 1.0f))) << *Sky.ColorSky.ToString();
}

// Values that cannot be mixed, such as flags, object references and resolutions, switch over at a
// weight of one half. The cases 0.49 and 0.5 pin the side of the boundary: 0.5 itself already
// takes the second block's value.
TEST(EnvironmentPropertyBlocks, SwitchValuesComeFromToFromHalfWayOn)
{
    UMaterial* MaterialA = NewObject<UMaterial>();
    UMaterial* MaterialB = NewObject<UMaterial>();
    struct FCase
    {
        float Alpha;
        bool bExpectTo;
    };
    for (const FCase& Case : {FCase{0.49f, false}, FCase{0.5f, true}, FCase{1.0f, true}, FCase{0.0f, false}})
    {
        SCOPED_TRACE(Case.Alpha);
        FRZ_DirectionalLightProperties SunFrom, SunTo, Sun;
        SunFrom.CastShadows = true;
        SunTo.CastShadows = false;
        SunFrom.LightFunctionMaterial = MaterialA;
        SunTo.LightFunctionMaterial = MaterialB;
        SunTo.LightingChannels.bChannel2 = true;
        Sun.Lerp(SunFrom, SunTo, Case.Alpha);
        EXPECT_EQ(Sun.CastShadows, !Case.bExpectTo);
        EXPECT_EQ(Sun.LightFunctionMaterial.Get(), Case.bExpectTo ? MaterialB : MaterialA);
        EXPECT_EQ(Sun.LightingChannels.bChannel2, Case.bExpectTo);

        // The first block keeps its defaults, a resolution of 128 and no real-time capture, so
        // setting only the second block is enough to tell the two apart. The fog and atmosphere
        // checks below rely on defaults in the same way.
        FRZ_SkyLightProperties SkyFrom, SkyTo, Sky;
        SkyTo.CubemapResolution = 512;
        SkyTo.bRealTimeCapture = true;
        Sky.Lerp(SkyFrom, SkyTo, Case.Alpha);
        EXPECT_EQ(Sky.CubemapResolution, Case.bExpectTo ? 512 : 128);
        EXPECT_EQ(Sky.bRealTimeCapture, Case.bExpectTo);

        FRZ_ExponentialHeightFogProperties FogFrom, FogTo, Fog;
        FogTo.bEnableVolumetricFog = true;
        Fog.Lerp(FogFrom, FogTo, Case.Alpha);
        EXPECT_EQ(Fog.bEnableVolumetricFog, Case.bExpectTo);

        FRZ_SkyAtmosphereProperties AirFrom, AirTo, Air;
        AirTo.OtherTentDistribution = FTentDistribution{10.0f, 2.0f, 5.0f};
        Air.Lerp(AirFrom, AirTo, Case.Alpha);
        // The tent is taken whole, never mixed.
        EXPECT_EQ(Air.OtherTentDistribution, Case.bExpectTo ? AirTo.OtherTentDistribution : AirFrom.OtherTentDistribution);

        // The first block has no material, so below one half the result must be null. A missing
        // reference is carried over like any other value and not filled from the other side.
        FRZ_TheatricalStagingProperties StageFrom, StageTo, Stage;
        StageTo.TheatricalStagingMaterial = MaterialB;
        Stage.Lerp(StageFrom, StageTo, Case.Alpha);
        EXPECT_EQ(Stage.TheatricalStagingMaterial.Get(), Case.bExpectTo ? MaterialB : nullptr);
    }
}

// The curve turns the weight into another weight, for the intensity alone. At 0.75 it returns 0.1,
// so the intensity is 0 + 10 * 0.1 = 1, while the indirect intensity still moves by the plain
// weight to 4 * 0.75 = 3.
TEST(EnvironmentPropertyBlocks, TheReceivingBlocksCurveShapesOnlyTheIntensity)
{
    UCurveFloat* Curve = NewObject<UCurveFloat>();
    // The middle key sits exactly on the weight the test uses, so the result does not depend on
    // how the curve interpolates between keys.
    Curve->AddKey(0.0f, 0.0f);
    Curve->AddKey(0.75f, 0.1f);
    Curve->AddKey(1.0f, 1.0f);

    FRZ_DirectionalLightProperties From, To, Result;
    From.Intensity = 0.0f;
    To.Intensity = 10.0f;
    From.IndirectLightingIntensity = 0.0f;
    To.IndirectLightingIntensity = 4.0f;
    From.LightColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    To.LightColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    // The operands' own curves and IES switch play no part: the receiving block keeps its own.
    From.IntensityLerpCurve = NewObject<UCurveFloat>();
    To.IntensityLerpCurve = NewObject<UCurveFloat>();
    // The weight of 0.75 is past one half, so an ordinary switch would copy this flag. It is
    // expected to stay false because the receiving block keeps its own.
    To.bUseIESBrightness = true;
    Result.IntensityLerpCurve = Curve;

    Result.Lerp(From, To, 0.75f);
    EXPECT_NEAR(Result.Intensity, 1.0f, BlockTolerance);
    EXPECT_NEAR(Result.IndirectLightingIntensity, 3.0f, BlockTolerance);
    EXPECT_NEAR(Result.LightColor.R, 0.75f, BlockTolerance);
    EXPECT_EQ(Result.IntensityLerpCurve.Get(), Curve);
    EXPECT_FALSE(Result.bUseIESBrightness);

    // Without a curve of its own the intensity moves by the plain weight.
    FRZ_SkyLightProperties SkyFrom, SkyTo, Sky;
    SkyFrom.Intensity = 0.0f;
    SkyTo.Intensity = 10.0f;
    // Put on the second block only. Had this curve been used, the intensity would come out as 10 *
    // 0.1 = 1 and not 7.5.
    SkyTo.IntensityLerpCurve = Curve;
    Sky.Lerp(SkyFrom, SkyTo, 0.75f);
    EXPECT_NEAR(Sky.Intensity, 7.5f, BlockTolerance);
    EXPECT_EQ(Sky.IntensityLerpCurve.Get(), nullptr);
}

// A weight outside 0 to 1 is pulled back to the nearer end for fog, so 2 acts as 1 and -1 as 0.
// The other blocks extrapolate: the radius reaches 0 + 100 * 2 = 200 and the scale 3 * 1.5 = 4.5.
// Callers of those blocks have to keep the weight in range themselves if they do not want that.
TEST(EnvironmentPropertyBlocks, OnlyTheFogClampsItsWeight)
{
    FRZ_ExponentialHeightFogProperties FogFrom, FogTo, Fog;
    FogFrom.FogDensity = 0.0f;
    FogTo.FogDensity = 1.0f;
    Fog.Lerp(FogFrom, FogTo, 2.0f);
    EXPECT_NEAR(Fog.FogDensity, 1.0f, BlockTolerance);
    Fog.Lerp(FogFrom, FogTo, -1.0f);
    EXPECT_NEAR(Fog.FogDensity, 0.0f, BlockTolerance);

    FRZ_SkyAtmosphereProperties AirFrom, AirTo, Air;
    AirFrom.BottomRadius = 0.0f;
    AirTo.BottomRadius = 100.0f;
    Air.Lerp(AirFrom, AirTo, 2.0f);
    EXPECT_NEAR(Air.BottomRadius, 200.0f, BlockTolerance);

    FRZ_DirectionalLightProperties SunFrom, SunTo, Sun;
    SunFrom.LightFunctionScale = FVector(0.0, 0.0, 0.0);
    SunTo.LightFunctionScale = FVector(1.0, 2.0, 3.0);
    Sun.Lerp(SunFrom, SunTo, 1.5f);
    EXPECT_NEAR(Sun.LightFunctionScale.Z, 4.5, BlockTolerance);
}

// Content saved against these blocks may rely on their starting values, and the tests above lean
// on them too, so a changed default shows up here by name.
TEST(EnvironmentPropertyBlocks, BlocksStartFromTheContentDefaults)
{
    const FRZ_DirectionalLightProperties Sun;
    EXPECT_NEAR(Sun.Intensity, 3.1415927f, 1.e-6f);
    EXPECT_TRUE(Sun.LightingChannels.bChannel0);
    EXPECT_TRUE(Sun.LightingChannels.bChannel1);
    EXPECT_FALSE(Sun.LightingChannels.bChannel2);
    EXPECT_TRUE(Sun.ViewLightingChannels.bChannel0);
    EXPECT_FALSE(Sun.ViewLightingChannels.bChannel1);
    EXPECT_EQ(Sun.VolumetricScatteringIntensity, 0.0f);
    const FRZ_SkyAtmosphereProperties Air;
    EXPECT_EQ(Air.TraceSampleCountScale, 170.0f);
    // The extra parentheses are needed because the preprocessor would otherwise split the braced
    // value at its commas into several macro arguments.
    EXPECT_EQ(Air.OtherTentDistribution, (FTentDistribution{25.0f, 1.0f, 15.0f}));
    const FRZ_SkyLightProperties Sky;
    EXPECT_FALSE(Sky.bLowerHemisphereIsBlack);
    EXPECT_EQ(Sky.CubemapResolution, 128);
    // The reflected block carries its shared fields from its base.
    EXPECT_NE(FRZ_DirectionalLightProperties::StaticStruct()->FindPropertyByName(TEXT("Intensity")), nullptr);
}

// Each block is first applied to the wrong kind of light. The component must keep its default
// intensity, 1 for the sky light and 10 for the directional one, and must not be marked dirty.
// Only then is each block applied to its own kind, where one call marks the component once.
TEST(EnvironmentPropertyBlocks, EachLightBlockWritesOnlyIntoItsOwnKindOfLight)
{
    UDirectionalLightComponent* SunLight = NewObject<UDirectionalLightComponent>();
    USkyLightComponent* SkyLight = NewObject<USkyLightComponent>();
    FRZ_DirectionalLightProperties Sun;
    Sun.Intensity = 42.0f;
    Sun.LightColor = FLinearColor(0.5f, 0.0f, 1.0f, 1.0f);
    Sun.DiffuseScale = 3.0f;
    FRZ_SkyLightProperties Sky;
    Sky.Intensity = 7.0f;
    Sky.OcclusionTint = FLinearColor(0.5f, 0.5f, 0.5f, 1.0f);
    Sky.CubemapResolution = 64;

    Sun.ApplyToComponent(SkyLight);
    Sky.ApplyToComponent(SunLight);
    EXPECT_EQ(SkyLight->Intensity, 1.0f);
    EXPECT_EQ(SkyLight->RenderStateDirtyCount, 0);
    EXPECT_EQ(SunLight->Intensity, 10.0f);
    EXPECT_EQ(SunLight->RenderStateDirtyCount, 0);

    Sun.ApplyToComponent(SunLight);
    Sky.ApplyToComponent(SkyLight);
    EXPECT_EQ(SunLight->Intensity, 42.0f);
    EXPECT_EQ(SunLight->DiffuseScale, 3.0f);
    // The component keeps 8-bit sRGB: linear 0.5 is byte 188.
    EXPECT_EQ(SunLight->LightColor, FColor(188, 0, 255, 255));
    EXPECT_EQ(SunLight->RenderStateDirtyCount, 1);
    EXPECT_EQ(SkyLight->Intensity, 7.0f);
    EXPECT_EQ(SkyLight->CubemapResolution, 64);
    EXPECT_EQ(SkyLight->OcclusionTint, FColor(188, 188, 188, 255));
    EXPECT_EQ(SkyLight->RenderStateDirtyCount, 1);

    // The shared part goes into any light.
    USkyLightComponent* Other = NewObject<USkyLightComponent>();
    // The qualified name runs the base block's own version. The directional version would leave a
    // sky light untouched, as the first half of this test shows. The resolution stays at 128
    // because the shared part does not carry it.
    static_cast<const FRZ_BaseLightProperties&>(Sun).FRZ_BaseLightProperties::ApplyToComponent(Other);
    EXPECT_EQ(Other->Intensity, 42.0f);
    EXPECT_EQ(Other->CubemapResolution, 128);
    EXPECT_EQ(Other->RenderStateDirtyCount, 1);
}

// A destroyed component can still be reached through its pointer, so the apply calls have to check
// for that state as well as for null. The blocks hold values that differ from the component
// defaults, for example a fog density of 0.5 against 0.02, so that a write would be noticed.
TEST(EnvironmentPropertyBlocks, NothingIsWrittenIntoMissingOrDyingComponents)
{
    UDirectionalLightComponent* SunLight = NewObject<UDirectionalLightComponent>();
    UExponentialHeightFogComponent* Fog = NewObject<UExponentialHeightFogComponent>();
    USkyAtmosphereComponent* Air = NewObject<USkyAtmosphereComponent>();
    SunLight->DestroyComponent();
    Fog->DestroyComponent();
    Air->DestroyComponent();
    FRZ_DirectionalLightProperties Sun;
    FRZ_ExponentialHeightFogProperties FogBlock;
    FogBlock.FogDensity = 0.5f;
    FRZ_SkyAtmosphereProperties AirBlock;
    Sun.ApplyToComponent(SunLight);
    FogBlock.ApplyToComponent(Fog);
    AirBlock.ApplyToComponent(Air);
    EXPECT_EQ(SunLight->Intensity, 10.0f);
    EXPECT_EQ(Fog->FogDensity, 0.02f);
    EXPECT_EQ(Air->TraceSampleCountScale, 1.0f);
    // Null components are skipped too.
    Sun.ApplyToComponent(nullptr);
    FogBlock.ApplyToComponent(nullptr);
    AirBlock.ApplyToComponent(nullptr);
}

// Plain numbers arrive unchanged, while some colours are converted on the way from linear floats
// to bytes, as the albedo values show. The inscattering luminance stays a linear colour.
TEST(EnvironmentPropertyBlocks, FogAndAtmosphereCopyTheirValues)
{
    UExponentialHeightFogComponent* Fog = NewObject<UExponentialHeightFogComponent>();
    FRZ_ExponentialHeightFogProperties FogBlock;
    FogBlock.FogDensity = 0.5f;
    FogBlock.FogCutoffDistance = 9000.0f;
    FogBlock.VolumetricFogAlbedo = FLinearColor(0.5f, 0.5f, 0.5f, 1.0f);
    FogBlock.ApplyToComponent(Fog);
    EXPECT_EQ(Fog->FogDensity, 0.5f);
    EXPECT_EQ(Fog->FogCutoffDistance, 9000.0f);
    EXPECT_EQ(Fog->VolumetricFogAlbedo, FColor(188, 188, 188, 255));
    EXPECT_EQ(Fog->FogInscatteringLuminance, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Fog->RenderStateDirtyCount, 1);

    USkyAtmosphereComponent* Air = NewObject<USkyAtmosphereComponent>();
    FRZ_SkyAtmosphereProperties AirBlock;
    AirBlock.ApplyToComponent(Air);
    EXPECT_EQ(Air->TraceSampleCountScale, 170.0f);
    // Alpha is scaled without the sRGB curve that the colour channels go through: a linear 0.4
    // becomes byte 170 in red, green and blue, but 0.4 * 255 = 102 in alpha.
    EXPECT_EQ(Air->GroundAlbedo, FColor(170, 170, 170, 102));
    EXPECT_EQ(Air->RenderStateDirtyCount, 1);
}

// The moon's place follows from the rotation passed in. The horizontal value is the yaw brought
// into the range -180 to 180, over 360, so 270 counts as -90 and gives -0.25, and 450 counts as 90
// and gives 0.25. The vertical value is the negated pitch over 180, so -36 gives 0.2.
TEST(EnvironmentPropertyBlocks, TheSkySphereGetsItsParametersAndTheMoon)
{
    URZ_SkySphereComponent* SkySphere = NewObject<URZ_SkySphereComponent>();
    EXPECT_FALSE(SkySphere->CastShadow);
    FRZ_SkySphereMaterialProperties Block;
    Block.SharpnessHorizon = 7.0f;
    // Without an instance nothing is written (and nothing breaks).
    ApplySkySphereMaterialProperties(SkySphere, Block, FRotator(-18.0, 90.0, 0.0));
    ApplySkySphereMaterialProperties(nullptr, Block, FRotator(-18.0, 90.0, 0.0));

    UMaterialInstanceDynamic* Material = MakeInstance();
    SkySphere->DynamicMaterialInstance = Material;
    struct FCase
    {
        double Yaw;
        double Pitch;
        float MoonX;
        float MoonY;
    };
    for (const FCase& Case : {FCase{90.0, -18.0, 0.25f, 0.1f}, FCase{270.0, -18.0, -0.25f, 0.1f}, FCase{180.0, -36.0, 0.5f, 0.2f},
                              FCase{450.0, 0.0, 0.25f, 0.0f}})
    {
        SCOPED_TRACE(Case.Yaw);
        ApplySkySphereMaterialProperties(SkySphere, Block, FRotator(Case.Pitch, Case.Yaw, 0.0));
        // The 99 passed along is a value no case expects, unlike 0, which the last case does
        // expect for the vertical position.
        EXPECT_NEAR(Material->K2_GetScalarParameterValue(TEXT("X-Position Moon"), 99.0f), Case.MoonX, BlockTolerance);
        EXPECT_NEAR(Material->K2_GetScalarParameterValue(TEXT("Y-Position Moon"), 99.0f), Case.MoonY, BlockTolerance);
    }
    // The block has been applied four times to the same instance by now. The counts show that a
    // repeated write replaces the value under its name and does not add another entry.
    EXPECT_EQ(Material->ScalarParameterValues.Num(), 16);
    EXPECT_EQ(Material->VectorParameterValues.Num(), 5);
    // Parameters are found by name, so the string has to match the one used when writing, letter
    // for letter. A different spelling would address a different parameter.
    EXPECT_EQ(Material->K2_GetScalarParameterValue(TEXT("Sharpness Horizion")), 7.0f);
    EXPECT_EQ(Material->K2_GetScalarParameterValue(TEXT("Speed X-Axle Clouds")), 1.0f);
    EXPECT_TRUE(Material->K2_GetVectorParameterValue(TEXT("Color Moon Glow")).Equals(Block.ColorMoonGlow));
}

// Names, defaults and counts are all checked, because a value written under a name the material
// does not use would simply have no effect on the picture.
TEST(EnvironmentPropertyBlocks, TheStagingWritesItsParametersByFieldName)
{
    FRZ_TheatricalStagingProperties Block;
    Block.Darken = 0.25f;
    Block.BackStagingColor = FLinearColor(0.1f, 0.2f, 0.3f, 1.0f);
    // A null material is skipped, so a caller may apply the block before an instance exists.
    Block.ApplyToMaterial(nullptr);
    UMaterialInstanceDynamic* Material = MakeInstance();
    Block.ApplyToMaterial(Material);
    EXPECT_EQ(Material->ScalarParameterValues.Num(), 13);
    EXPECT_EQ(Material->VectorParameterValues.Num(), 2);
    EXPECT_EQ(Material->K2_GetScalarParameterValue(TEXT("Darken"), 99.0f), 0.25f);
    EXPECT_EQ(Material->K2_GetScalarParameterValue(TEXT("BacgroundRemovalAMount"), 99.0f), 0.36f);
    EXPECT_EQ(Material->K2_GetScalarParameterValue(TEXT("BackgroundSubtractDistanceMultiplier"), 99.0f), 15151.868f);
    EXPECT_EQ(Material->K2_GetVectorParameterValue(TEXT("BackStagingColor")), Block.BackStagingColor);
    // White is passed along because the expected default is black, which keeps the two from being
    // confused.
    EXPECT_EQ(Material->K2_GetVectorParameterValue(TEXT("BackgroundColor"), FLinearColor::White), FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
}
