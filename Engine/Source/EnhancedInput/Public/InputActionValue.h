#pragma once

#include "CoreMinimal.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "UObject/ReflectionBuilder.h"

// The shape of the value an input action gives its bindings.
enum class EInputActionValueType : uint8
{
    Boolean,
    Axis1D,
    Axis2D,
    Axis3D,
};
DECLARE_ENUM(EInputActionValueType)

// The value of an input action: up to three axes, of which the value type keeps 0 to 3. A boolean
// value is 1 or 0 on X.
struct FInputActionValue
{
    DECLARE_STRUCT(FInputActionValue)

    FInputActionValue() = default;
    explicit FInputActionValue(bool bValue) : Value(bValue ? 1.0 : 0.0, 0.0, 0.0), ValueType(EInputActionValueType::Boolean) {}
    explicit FInputActionValue(float InValue) : Value(InValue, 0.0, 0.0), ValueType(EInputActionValueType::Axis1D) {}
    explicit FInputActionValue(const FVector2D& InValue) : Value(InValue.X, InValue.Y, 0.0), ValueType(EInputActionValueType::Axis2D) {}
    explicit FInputActionValue(const FVector& InValue) : Value(InValue), ValueType(EInputActionValueType::Axis3D) {}
    // A raw value converted to the type: axes the type does not have are dropped, a boolean is
    // 1 when the value is not zero.
    FInputActionValue(EInputActionValueType InValueType, const FVector& InValue);

    EInputActionValueType GetValueType() const { return ValueType; }
    bool IsNonZero(float Tolerance = UE_KINDA_SMALL_NUMBER) const { return Value.SizeSquared() >= double(Tolerance) * double(Tolerance); }
    double GetMagnitudeSq() const { return Value.SizeSquared(); }
    double GetMagnitude() const { return Value.Size(); }

    template <typename T>
    T Get() const;

    FString ToString() const;

    friend bool operator==(const FInputActionValue& A, const FInputActionValue& B) { return A.ValueType == B.ValueType && A.Value == B.Value; }

    FVector Value = FVector::ZeroVector;
    EInputActionValueType ValueType = EInputActionValueType::Boolean;
};

template <>
inline bool FInputActionValue::Get<bool>() const
{
    return IsNonZero();
}
template <>
inline float FInputActionValue::Get<float>() const
{
    return float(Value.X);
}
template <>
inline double FInputActionValue::Get<double>() const
{
    return Value.X;
}
template <>
inline FVector2D FInputActionValue::Get<FVector2D>() const
{
    return FVector2D(Value.X, Value.Y);
}
template <>
inline FVector FInputActionValue::Get<FVector>() const
{
    return Value;
}
