#pragma once

#include "Components/StaticMeshComponent.h"
#include "CoreMinimal.h"
#include "LD_Presets.h"

class ULD_CelestialRotationComponent;

// The light director's sky mesh: casts no shadow, has no collision; it owns the sky's dynamic material
// and writes the sun's and the moon's state into the sky's material parameter collection.
class ULD_SkySphereComponent : public UStaticMeshComponent
{
    DECLARE_CLASS(ULD_SkySphereComponent, UStaticMeshComponent)

public:
    ULD_SkySphereComponent();

    void ApplySkySettings(const FLD_SkySettings& InSettings);
    // Into the world's instance of the sky collection, when there is one.
    void UpdateSkyParameters(const ULD_CelestialRotationComponent& Celestial, const FLinearColor& MoonLightColor);

    UMaterialParameterCollection* GetSkyCollection() const { return SkyCollection; }

    // The moon's sideways axis for the sky material: its up axis turned half a turn about its forward vector.
    static FVector MoonXAxisOf(const FRotator& MoonRotation);

private:
    TObjectPtr<UMaterialParameterCollection> SkyCollection;
};
