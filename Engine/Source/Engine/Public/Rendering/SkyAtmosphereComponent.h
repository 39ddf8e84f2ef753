#pragma once

// The sky atmosphere an environment is lit and framed with. Nothing is drawn here: the component
// keeps its visibility (through the scene component) and the values the game sets.

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Math/Color.h"

// A tent-shaped density over altitude (km) used by the atmosphere's other absorption.
struct FTentDistribution
{
    DECLARE_STRUCT(FTentDistribution)

    float TipAltitude = 0.0f;
    float TipValue = 0.0f;
    float Width = 0.0f;

    friend bool operator==(const FTentDistribution&, const FTentDistribution&) = default;
};

class USkyAtmosphereComponent : public USceneComponent
{
    DECLARE_CLASS(USkyAtmosphereComponent, USceneComponent)

public:
    USkyAtmosphereComponent() = default;

    uint8 TransformMode = 0;
    float BottomRadius = 6360.0f;
    FColor GroundAlbedo = FColor(170, 170, 170);
    float AtmosphereHeight = 60.0f;
    float MultiScatteringFactor = 1.0f;
    float TraceSampleCountScale = 1.0f;
    float RayleighScatteringScale = 0.0331f;
    FLinearColor RayleighScattering = FLinearColor(0.175287f, 0.409607f, 1.0f, 1.0f);
    float RayleighExponentialDistribution = 8.0f;
    float MieScatteringScale = 0.003996f;
    FLinearColor MieScattering = FLinearColor::White;
    float MieAbsorptionScale = 0.000444f;
    FLinearColor MieAbsorption = FLinearColor::White;
    float MieAnisotropy = 0.8f;
    float MieExponentialDistribution = 1.2f;
    float OtherAbsorptionScale = 0.001881f;
    FLinearColor OtherAbsorption = FLinearColor(0.345561f, 1.0f, 0.045189f, 1.0f);
    FTentDistribution OtherTentDistribution{25.0f, 1.0f, 15.0f};
    FLinearColor SkyLuminanceFactor = FLinearColor::White;
    FLinearColor SkyAndAerialPerspectiveLuminanceFactor = FLinearColor::White;
    float AerialPespectiveViewDistanceScale = 1.0f;
    float HeightFogContribution = 1.0f;
    float TransmittanceMinLightElevationAngle = -90.0f;
    float AerialPerspectiveStartDepth = 0.1f;

    // Lights the atmosphere from the given direction instead of its light's (index 0 or 1).
    void OverrideAtmosphereLightDirection(int32 AtmosphereLightIndex, const FVector& LightDirection);
    bool bOverrideAtmosphericLight[2] = {false, false};
    FVector OverrideAtmosphericLightDirection[2] = {FVector(0.0, 0.0, 0.0), FVector(0.0, 0.0, 0.0)};
};
