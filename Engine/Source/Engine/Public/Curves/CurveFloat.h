#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ReflectionBuilder.h"

// One key of a curve.
struct FRichCurveKey
{
    DECLARE_STRUCT(FRichCurveKey)

    FRichCurveKey() = default;
    FRichCurveKey(float InTime, float InValue) : Time(InTime), Value(InValue) {}

    float Time = 0.0f;
    float Value = 0.0f;
};

// A float curve asset: keys by time, linear between them and flat beyond the ends (0 without keys).
class UCurveFloat : public UObject
{
    DECLARE_CLASS(UCurveFloat, UObject)

public:
    float GetFloatValue(float InTime) const;
    // Adds a key, keeping the keys sorted by time (a key at an existing time replaces its value).
    void AddKey(float InTime, float InValue);

    TArray<FRichCurveKey> Keys;
};
