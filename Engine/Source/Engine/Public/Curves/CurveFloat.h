#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// One key of a float curve.
struct FRichCurveKey
{
    float Time = 0.0f;
    float Value = 0.0f;
};

// A curve of floats over time, linear between its keys and flat beyond the first and last.
class UCurveFloat : public UObject
{
    DECLARE_CLASS(UCurveFloat, UObject)

public:
    UCurveFloat() = default;

    // Adds a key (keeps the keys ordered; a key at an existing time replaces its value).
    void AddKey(float InTime, float InValue);
    // 0 without keys.
    float GetFloatValue(float InTime) const;
    const TArray<FRichCurveKey>& GetKeys() const { return Keys; }

private:
    TArray<FRichCurveKey> Keys;
};
