/*
 * Turns a height into a cold multiplier and hands the same inputs to materials. A position becomes
 * a fraction T, 0 at TopZ and 1 at BottomZ, which SampleShape bends by the baked samples or
 * returns unchanged. IsUsable guards the height math and IsBakeValid guards the sample array, so
 * both come before any use of those values. The texture is only compared by identity here; its
 * pixels are not read.
 */
#include "RZ_EnvironmentColdProfile.h"

#include "Curves/CurveFloat.h"
#include "Engine/Texture2D.h"
#include "Kismet/KismetMaterialLibrary.h"
#include "Materials/MaterialParameterCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

DEFINE_LOG_CATEGORY(LogRZEnvironmentCold);

// The names in braces follow the parameter order of each C++ signature.
IMPLEMENT_CLASS(URZ_EnvironmentColdProfile)
    .Property("TopZ", &ThisClass::TopZ, CPF_Edit)
    .Property("BottomZ", &ThisClass::BottomZ, CPF_Edit)
    .Property("BottomColdMultiplier", &ThisClass::BottomColdMultiplier, CPF_Edit)
    .Property("HeightColdCurve", &ThisClass::HeightColdCurve, CPF_Edit)
    .Property("HeightCurveTexture", &ThisClass::HeightCurveTexture, CPF_Edit)
    .Property("BakedSamples", &ThisClass::BakedSamples, CPF_None)
    .Property("BakedTexture", &ThisClass::BakedTexture, CPF_None)
    .Function("GetHeightColdMultiplierAtLocation", &ThisClass::GetHeightColdMultiplierAtLocation,
              FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"WorldPosition"})
    .Function("GetColdAtLocation", &ThisClass::GetColdAtLocation, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const,
              {"WorldPosition", "BaseAndNightCold"})
    .Function("UpdateMaterialParameters", &ThisClass::UpdateMaterialParameters, FUNC_BlueprintCallable | FUNC_Const,
              {"WorldContextObject", "Collection", "BaseAndNightCold", "FrostStartCold", "FrostFullCold"});

namespace
{
const FName& ColdHeightParamsName()
{
    static const FName Name(TEXT("ColdHeightParams"));
    return Name;
}

const FName& ColdEnvironmentParamsName()
{
    static const FName Name(TEXT("ColdEnvironmentParams"));
    return Name;
}
}

bool URZ_EnvironmentColdProfile::IsBakeValid() const
{
    // The IsValid test matters when no texture is set: two null pointers compare equal and would
    // otherwise pass as a match.
    return BakedSamples.Num() == NumBakedSamples && IsValid(HeightCurveTexture.Get()) && BakedTexture.Get() == HeightCurveTexture.Get();
}

bool URZ_EnvironmentColdProfile::IsUsable() const
{
    // BottomZ < TopZ also keeps the height division away from zero. The default multiplier of 1
    // fails the last test, so a newly made profile is not usable until it is set.
    return std::isfinite(TopZ) && std::isfinite(BottomZ) && BottomZ < TopZ && std::isfinite(BottomColdMultiplier) &&
           BottomColdMultiplier > 1.0f;
}

float URZ_EnvironmentColdProfile::SampleShape(float T) const
{
    // Expects T within 0 to 1, which the caller clamps.
    if (!IsBakeValid()) return T;
    const float Scaled = T * static_cast<float>(NumBakedSamples - 1);
    const int32 Index = FMath::Clamp(static_cast<int32>(std::floor(Scaled)), 0, NumBakedSamples - 1);
    // T = 0.5 scales to 127.5 and blends samples 127 and 128 equally. At T = 1 both indices are
    // 255, so the last sample comes back exactly and nothing past the end is read.
    const int32 Next = FMath::Min(Index + 1, NumBakedSamples - 1);
    return BakedSamples[Index] + (BakedSamples[Next] - BakedSamples[Index]) * (Scaled - static_cast<float>(Index));
}

float URZ_EnvironmentColdProfile::GetHeightColdMultiplierAtLocation(const FVector& WorldPosition) const
{
    if (!IsUsable() || !std::isfinite(WorldPosition.Z)) return 1.0f;
    const double T = FMath::Clamp((TopZ - WorldPosition.Z) / (TopZ - BottomZ), 0.0, 1.0);
    // With heights 0 and -10000 and a multiplier of 3, Z = -2500 gives T = 0.25 and, on the linear
    // shape, 1 + 2 * 0.25 = 1.5.
    return 1.0f + (BottomColdMultiplier - 1.0f) * SampleShape(static_cast<float>(T));
}

float URZ_EnvironmentColdProfile::GetColdAtLocation(const FVector& WorldPosition, float BaseAndNightCold) const
{
    return GetHeightColdMultiplierAtLocation(WorldPosition) * BaseAndNightCold;
}

void URZ_EnvironmentColdProfile::UpdateMaterialParameters(UObject* WorldContextObject, UMaterialParameterCollection* Collection,
                                                          float BaseAndNightCold, float FrostStartCold, float FrostFullCold) const
{
    if (!IsValid(Collection)) return;
    TArray<FName> Names;
    Collection->GetVectorParameterNames(Names);
    // Both names are checked before the first write, so a collection never receives one vector
    // without the other.
    if (!Names.Contains(ColdHeightParamsName()) || !Names.Contains(ColdEnvironmentParamsName())) return;

    // Stays all zero for an unusable profile. A usable one has a multiplier above 1 in the third
    // channel, so the two cases can be told apart.
    FLinearColor HeightParams(0.0f, 0.0f, 0.0f, 0.0f);
    if (IsUsable())
    {
        // The fourth channel is 1 with a valid bake and 0 when the linear shape applies.
        HeightParams = FLinearColor(static_cast<float>(TopZ), static_cast<float>(BottomZ), BottomColdMultiplier, IsBakeValid() ? 1.0f : 0.0f);
    }
    const FLinearColor EnvironmentParams(BaseAndNightCold, FrostStartCold, FrostFullCold, 0.0f);
    UKismetMaterialLibrary::SetVectorParameterValue(WorldContextObject, Collection, ColdHeightParamsName(), HeightParams);
    UKismetMaterialLibrary::SetVectorParameterValue(WorldContextObject, Collection, ColdEnvironmentParamsName(), EnvironmentParams);
}
