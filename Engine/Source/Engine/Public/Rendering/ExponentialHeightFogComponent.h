#pragma once

// The height fog an environment is framed with. Nothing is drawn here: the component keeps its
// visibility (through the scene component) and the values the game sets.

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Materials/MaterialInterface.h"
#include "Math/Color.h"

class UExponentialHeightFogComponent : public USceneComponent
{
    DECLARE_CLASS(UExponentialHeightFogComponent, USceneComponent)

public:
    UExponentialHeightFogComponent() = default;

    float FogDensity = 0.02f;
    float FogHeightFalloff = 0.2f;
    FLinearColor FogInscatteringLuminance = FLinearColor(0.447f, 0.638f, 1.0f, 1.0f);
    FLinearColor SkyAtmosphereAmbientContributionColorScale = FLinearColor::White;
    TObjectPtr<UTexture> InscatteringColorCubemap;
    float InscatteringColorCubemapAngle = 0.0f;
    FLinearColor InscatteringTextureTint = FLinearColor::White;
    float FullyDirectionalInscatteringColorDistance = 100000.0f;
    float NonDirectionalInscatteringColorDistance = 1000.0f;
    float DirectionalInscatteringExponent = 4.0f;
    float DirectionalInscatteringStartDistance = 10000.0f;
    FLinearColor DirectionalInscatteringLuminance = FLinearColor(0.25f, 0.25f, 0.125f, 1.0f);
    float FogMaxOpacity = 1.0f;
    float StartDistance = 0.0f;
    float EndDistance = 0.0f;
    float FogCutoffDistance = 0.0f;
    bool bEnableVolumetricFog = false;
    float VolumetricFogScatteringDistribution = 0.2f;
    FColor VolumetricFogAlbedo = FColor::White;
    FLinearColor VolumetricFogEmissive = FLinearColor::Black;
    float VolumetricFogExtinctionScale = 1.0f;
    float VolumetricFogDistance = 6000.0f;
    float VolumetricFogStartDistance = 0.0f;
    float VolumetricFogNearFadeInDistance = 0.0f;
    float VolumetricFogStaticLightingScatteringIntensity = 1.0f;
    bool bOverrideLightColorsWithFogInscatteringColors = false;
};
