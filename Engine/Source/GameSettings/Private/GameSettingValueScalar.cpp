/*
 * Handles a number both as a source value in its own range and as a normalized position from 0 to
 * 1. SetValueNormalized converts a position to a source value, SetValue snaps and limits it, and
 * the result is written through Binding as text. Reads parse that text again before it is
 * normalized or formatted for display.
 */
#include "GameSettingValueScalar.h"

#include "Misc/CString.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_CLASS(UGameSettingValueScalar)
    .Function("GetValueNormalized", &ThisClass::GetValueNormalized, FUNC_BlueprintCallable)
    .Function("SetValueNormalized", &ThisClass::SetValueNormalized, FUNC_BlueprintCallable, {"NormalizedValue"})
    .Function("GetNormalizedStepSize", &ThisClass::GetNormalizedStepSize, FUNC_BlueprintCallable)
    .Function("GetFormattedText", &ThisClass::GetFormattedText, FUNC_BlueprintCallable);
IMPLEMENT_CLASS(UGameSettingValueScalarDynamic);

namespace
{
// A number as the writer of a value text: whole numbers without a fraction, so that an integer
// setter reads them too.
FString ValueText(double Value)
{
    // 5.0 becomes "5", while 0.25 takes the second form, whose 17 digits are enough to read back
    // the same double. The size limit keeps the cast within the range of int64.
    if (Value == std::floor(Value) && std::fabs(Value) < 1e15) return FString::FromInt(static_cast<int64>(Value));
    return FString::Printf("%.17g", Value);
}

FText FormatNumber(double Value, int32 FractionalDigits)
{
    FNumberFormattingOptions Options;
    Options.SetUseGrouping(false).SetMinimumIntegralDigits(1).SetMinimumFractionalDigits(FractionalDigits).SetMaximumFractionalDigits(FractionalDigits);
    Options.SetRoundingMode(ERoundingMode::HalfFromZero);
    return FText::AsNumber(Value, &Options);
}
}

double UGameSettingValueScalar::GetNormalizedStepSize() const
{
    const double Range = GetSourceMaximum() - GetSourceMinimum();
    // A range of 10 to 50 with step 5 gives 0.125. An empty range gives 0 and avoids the division.
    return Range > 0.0 ? GetSourceStep() / Range : 0.0;
}

FText UGameSettingValueScalarDynamic::PercentFormat(double SourceValue, double NormalizedValue)
{
    return FText::FromString(FormatNumber(std::round(NormalizedValue * 100.0), 0).ToString() + TEXT("%"));
}

FText UGameSettingValueScalarDynamic::TwoDecimalsFormat(double SourceValue, double NormalizedValue)
{
    return FormatNumber(SourceValue, 2);
}

FText UGameSettingValueScalarDynamic::WholeNumberFormat(double SourceValue, double NormalizedValue)
{
    return FormatNumber(SourceValue, 0);
}

void UGameSettingValueScalarDynamic::OnInitialized()
{
    Binding.Resolve(GetOwningLocalPlayer(), GetDevName());
    Super::OnInitialized();
}

void UGameSettingValueScalarDynamic::SetSourceRangeAndStep(double InMinimum, double InMaximum, double InStep)
{
    // The negated comparisons also refuse NaN, which compares false with everything. A refused
    // call keeps the earlier range; SnapAndLimit and Normalize divide by the step and the width,
    // so both must stay above zero.
    if (!(InMaximum > InMinimum) || !(InStep > 0.0)) return;
    SourceMinimum = InMinimum;
    SourceMaximum = InMaximum;
    SourceStep = InStep;
}

double UGameSettingValueScalarDynamic::GetValue() const
{
    const FString Text = Binding.Get(GetOwningLocalPlayer());
    return Text.IsEmpty() ? 0.0 : FCString::Atod(*Text);
}

double UGameSettingValueScalarDynamic::SnapAndLimit(double SourceValue) const
{
    double Value = FMath::Clamp(SourceValue, SourceMinimum, SourceMaximum);
    // Steps are counted from the minimum, not from zero: with minimum 1 and step 2, 6.4 lies 2.7
    // steps up, rounds to 3 and becomes 7.
    Value = SourceMinimum + std::round((Value - SourceMinimum) / SourceStep) * SourceStep;
    // Steps of a fraction add up to a little more or less than the written number (1.8 + 4 * 0.05):
    // keep the value to the digits the step has.
    Value = std::round(Value * 1e9) / 1e9;
    // Snapping can overshoot when the range is not a whole number of steps: from 0 to 10 by 4, 10
    // is 2.5 steps, rounds to 3, gives 12 and is brought back to 10.
    Value = FMath::Clamp(Value, SourceMinimum, SourceMaximum);
    // Applied after the snapping, so the limit holds even when it falls between two steps.
    if (MinimumLimit) Value = FMath::Max(Value, *MinimumLimit);
    return Value;
}

void UGameSettingValueScalarDynamic::SetValue(double InValue, EGameSettingChangeReason Reason)
{
    if (Binding.Set(GetOwningLocalPlayer(), ValueText(SnapAndLimit(InValue)))) NotifySettingChanged(Reason);
}

double UGameSettingValueScalarDynamic::Normalize(double SourceValue) const
{
    // A stored value outside the range shows at the nearer end: in a range of 0 to 100, 120 gives
    // 1.0.
    return FMath::Clamp((SourceValue - SourceMinimum) / (SourceMaximum - SourceMinimum), 0.0, 1.0);
}

double UGameSettingValueScalarDynamic::GetValueNormalized() const
{
    return Normalize(GetValue());
}

void UGameSettingValueScalarDynamic::SetValueNormalized(double NormalizedValue)
{
    SetValue(SourceMinimum + FMath::Clamp(NormalizedValue, 0.0, 1.0) * (SourceMaximum - SourceMinimum));
}

TOptional<double> UGameSettingValueScalarDynamic::GetDefaultValueNormalized() const
{
    if (!DefaultValue) return {};
    return Normalize(*DefaultValue);
}

FText UGameSettingValueScalarDynamic::GetFormattedText() const
{
    const double Value = GetValue();
    return DisplayFormat ? DisplayFormat(Value, Normalize(Value)) : TwoDecimalsFormat(Value, Normalize(Value));
}

void UGameSettingValueScalarDynamic::StoreInitial()
{
    InitialValue = GetValue();
}

void UGameSettingValueScalarDynamic::ResetToDefault()
{
    if (DefaultValue) SetValue(*DefaultValue, EGameSettingChangeReason::ResetToDefault);
}

void UGameSettingValueScalarDynamic::RestoreToInitial()
{
    // Written without SetValue, so that an initial value lying between steps or outside the range
    // is not altered by snapping.
    if (Binding.Set(GetOwningLocalPlayer(), ValueText(InitialValue))) NotifySettingChanged(EGameSettingChangeReason::RestoreToInitial);
}
