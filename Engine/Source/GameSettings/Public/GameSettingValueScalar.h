#pragma once

#include "CoreMinimal.h"
#include "GameSettingDataSource.h"
#include "GameSettingValue.h"
#include "Misc/Optional.h"
#include "Templates/Function.h"

// A value on a slider: a number within a source range that moves in steps.
class UGameSettingValueScalar : public UGameSettingValue
{
    DECLARE_CLASS(UGameSettingValueScalar, UGameSettingValue)

public:
    UGameSettingValueScalar() = default;

    // The value within the source range as 0 to 1.
    virtual double GetValueNormalized() const { return 0.0; }
    virtual void SetValueNormalized(double NormalizedValue) {}
    virtual TOptional<double> GetDefaultValueNormalized() const { return {}; }
    virtual double GetSourceMinimum() const { return 0.0; }
    virtual double GetSourceMaximum() const { return 1.0; }
    virtual double GetSourceStep() const { return 0.01; }
    // One step as a share of the source range.
    double GetNormalizedStepSize() const;
    // The value as the player reads it.
    virtual FText GetFormattedText() const { return FText::GetEmpty(); }
};

// Writes a slider's value for the player: the source value and the value normalised to 0 to 1.
using FSettingScalarFormatFunction = TFunction<FText(double SourceValue, double NormalizedValue)>;

// A slider read and written through a getter and a setter path on the player's settings objects.
// The source range defaults to 0 to 1 in steps of 0.01; a written value is snapped to the nearest
// step from the range's minimum and kept within the range and the optional minimum.
class UGameSettingValueScalarDynamic : public UGameSettingValueScalar
{
    DECLARE_CLASS(UGameSettingValueScalarDynamic, UGameSettingValueScalar)

public:
    UGameSettingValueScalarDynamic() = default;

    // The normalised value times 100 to the nearest whole number, with a percent sign ("50%").
    static FText PercentFormat(double SourceValue, double NormalizedValue);
    // The source value with at least one integral and exactly two fractional digits ("1.00").
    static FText TwoDecimalsFormat(double SourceValue, double NormalizedValue);
    // The source value rounded, with at least one integral digit ("3").
    static FText WholeNumberFormat(double SourceValue, double NormalizedValue);

    void SetDynamicGetter(const TSharedRef<FGameSettingDataSource>& InGetter) { Binding.Getter = InGetter; }
    void SetDynamicSetter(const TSharedRef<FGameSettingDataSource>& InSetter) { Binding.Setter = InSetter; }
    void SetDefaultValue(double InValue) { DefaultValue = InValue; }
    // Two decimals unless set.
    void SetDisplayFormat(FSettingScalarFormatFunction InDisplayFormat) { DisplayFormat = MoveTemp(InDisplayFormat); }
    // A range whose maximum is not above its minimum, or a step that is not positive, is refused.
    void SetSourceRangeAndStep(double InMinimum, double InMaximum, double InStep);
    void SetMinimumLimit(const TOptional<double>& InMinimum) { MinimumLimit = InMinimum; }

    // The value the getter reads; 0 when it cannot be read.
    double GetValue() const;
    // Writes the value snapped and limited; the setting's listeners hear Reason when it was written.
    void SetValue(double InValue, EGameSettingChangeReason Reason = EGameSettingChangeReason::Change);
    const TOptional<double>& GetDefaultValue() const { return DefaultValue; }

    double GetValueNormalized() const override;
    void SetValueNormalized(double NormalizedValue) override;
    TOptional<double> GetDefaultValueNormalized() const override;
    double GetSourceMinimum() const override { return SourceMinimum; }
    double GetSourceMaximum() const override { return SourceMaximum; }
    double GetSourceStep() const override { return SourceStep; }
    FText GetFormattedText() const override;

    void StoreInitial() override;
    void ResetToDefault() override;
    void RestoreToInitial() override;

protected:
    void OnInitialized() override;

private:
    double Normalize(double SourceValue) const;
    double SnapAndLimit(double SourceValue) const;

    FGameSettingValueBinding Binding;
    TOptional<double> DefaultValue;
    double InitialValue = 0.0;
    FSettingScalarFormatFunction DisplayFormat;
    double SourceMinimum = 0.0;
    double SourceMaximum = 1.0;
    double SourceStep = 0.01;
    TOptional<double> MinimumLimit;
};
