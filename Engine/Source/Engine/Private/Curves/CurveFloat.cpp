/*
 * Stores curve keys in rising time order and interpolates linearly between them. AddKey keeps
 * times unique, which GetFloatValue relies on.
 */
#include "Curves/CurveFloat.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCurveFloat);

void UCurveFloat::AddKey(float InTime, float InValue)
{
    int32 Index = 0;
    while (Index < Keys.Num() && Keys[Index].Time < InTime) ++Index;
    // An equal time overwrites the value; a second key there would make the interpolation divide
    // by zero.
    if (Index < Keys.Num() && Keys[Index].Time == InTime)
    {
        Keys[Index].Value = InValue;
        return;
    }
    Keys.Insert(FRichCurveKey{InTime, InValue}, Index);
}

float UCurveFloat::GetFloatValue(float InTime) const
{
    if (Keys.IsEmpty()) return 0.0f;
    // Outside the keys the curve holds its end values, which also covers a curve with a single
    // key.
    if (InTime <= Keys[0].Time) return Keys[0].Value;
    if (InTime >= Keys.Last().Time) return Keys.Last().Value;
    for (int32 Index = 1; Index < Keys.Num(); ++Index)
    {
        if (InTime <= Keys[Index].Time)
        {
            const FRichCurveKey& A = Keys[Index - 1];
            const FRichCurveKey& B = Keys[Index];
            // With keys (0, 10) and (2, 20), time 0.5 gives Alpha 0.25 and the result 12.5.
            const float Alpha = (InTime - A.Time) / (B.Time - A.Time);
            return A.Value + (B.Value - A.Value) * Alpha;
        }
    }
    // A NaN time fails every comparison above and ends up here.
    return Keys.Last().Value;
}
