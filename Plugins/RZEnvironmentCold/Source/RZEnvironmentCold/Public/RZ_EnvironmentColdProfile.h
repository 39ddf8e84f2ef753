#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "Logging/LogMacros.h"

class UCurveFloat;
class UMaterialParameterCollection;
class UTexture2D;

DECLARE_LOG_CATEGORY_EXTERN(LogRZEnvironmentCold, Log, All);

// How much colder low places are than high ones. The multiplier is 1 at and above TopZ and reaches
// BottomColdMultiplier at and below BottomZ along the baked shape (linear without a valid bake);
// times the caller's base cold it gives the cold at a place. The same numbers reach materials through
// a parameter collection so that shaders compute the same cold.
class URZ_EnvironmentColdProfile : public UDataAsset
{
    DECLARE_CLASS(URZ_EnvironmentColdProfile, UDataAsset)

public:
    static constexpr int32 NumBakedSamples = 256;

    float GetHeightColdMultiplierAtLocation(const FVector& WorldPosition) const;
    float GetColdAtLocation(const FVector& WorldPosition, float BaseAndNightCold) const;
    // Writes "ColdHeightParams" and "ColdEnvironmentParams"; nothing unless the collection declares both.
    void UpdateMaterialParameters(UObject* WorldContextObject, UMaterialParameterCollection* Collection, float BaseAndNightCold,
                                  float FrostStartCold, float FrostFullCold) const;

    // The samples were taken from the current shape texture and there are exactly 256 of them.
    bool IsBakeValid() const;
    // Finite heights with the bottom below the top, and a finite bottom multiplier above 1.
    bool IsUsable() const;

    double TopZ = 0.0;
    double BottomZ = -10000.0;
    float BottomColdMultiplier = 1.0f;
    // The authoring curve of the shape; the tools bake the texture from it, the runtime never reads it.
    TObjectPtr<UCurveFloat> HeightColdCurve;
    TObjectPtr<UTexture2D> HeightCurveTexture;
    // Written by the tools whenever HeightCurveTexture changes: sample i belongs to t = i / 255.
    TArray<float> BakedSamples;
    TObjectPtr<UTexture2D> BakedTexture;

private:
    float SampleShape(float T) const;
};
