/*
 * Evaluates a float curve by linear interpolation between its keys and holds the end values
 * outside them. GetFloatValue depends on keys sorted by time, an order AddKey keeps.
 */
#include "Curves/CurveFloat.h"

IMPLEMENT_STRUCT(FRichCurveKey)
    .Property("Time", &ThisStruct::Time, CPF_Edit)
    .Property("Value", &ThisStruct::Value, CPF_Edit);

IMPLEMENT_CLASS(UCurveFloat)
    .Property("Keys", &ThisClass::Keys, CPF_Edit);

float UCurveFloat::GetFloatValue(float InTime) const
{
    if (Keys.Num() == 0)
    {
        return 0.0f;
    }
    if (InTime <= Keys[0].Time)
    {
        return Keys[0].Value;
    }
    for (int32 Index = 1; Index < Keys.Num(); ++Index)
    {
        const FRichCurveKey& A = Keys[Index - 1];
        const FRichCurveKey& B = Keys[Index];
        if (InTime <= B.Time)
        {
            const float Span = B.Time - A.Time;
            // Between keys (0, 0) and (2, 10), time 0.5 gives 2.5. Keys sharing a time would
            // divide by zero, so the later value is used.
            return Span > 0.0f ? A.Value + (B.Value - A.Value) * ((InTime - A.Time) / Span) : B.Value;
        }
    }
    return Keys.Last().Value;
}

void UCurveFloat::AddKey(float InTime, float InValue)
{
    int32 Index = 0;
    while (Index < Keys.Num() && Keys[Index].Time < InTime) ++Index;
    // An exact time match overwrites the value, so AddKey creates no duplicate.
    if (Index < Keys.Num() && Keys[Index].Time == InTime)
    {
        Keys[Index].Value = InValue;
        return;
    }
    Keys.Insert(FRichCurveKey(InTime, InValue), Index);
}
