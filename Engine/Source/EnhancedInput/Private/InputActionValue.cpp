#include "InputActionValue.h"

#include "InputAction.h"
#include "InputMappingContext.h"
#include "InputModifiers.h"
#include "InputTriggers.h"

IMPLEMENT_ENUM(EInputActionValueType)
    .Value("Boolean", EInputActionValueType::Boolean)
    .Value("Axis1D", EInputActionValueType::Axis1D)
    .Value("Axis2D", EInputActionValueType::Axis2D)
    .Value("Axis3D", EInputActionValueType::Axis3D);

IMPLEMENT_STRUCT(FInputActionValue)
    .Property("Value", &ThisStruct::Value)
    .Property("ValueType", &ThisStruct::ValueType);

IMPLEMENT_ENUM(ETriggerEvent)
    .Value("None", ETriggerEvent::None)
    .Value("Triggered", ETriggerEvent::Triggered)
    .Value("Started", ETriggerEvent::Started)
    .Value("Ongoing", ETriggerEvent::Ongoing)
    .Value("Canceled", ETriggerEvent::Canceled)
    .Value("Completed", ETriggerEvent::Completed);

IMPLEMENT_ENUM(ETriggerState)
    .Value("None", ETriggerState::None)
    .Value("Ongoing", ETriggerState::Ongoing)
    .Value("Triggered", ETriggerState::Triggered);

IMPLEMENT_ENUM(EInputAxisSwizzle)
    .Value("YXZ", EInputAxisSwizzle::YXZ)
    .Value("ZYX", EInputAxisSwizzle::ZYX)
    .Value("XZY", EInputAxisSwizzle::XZY)
    .Value("YZX", EInputAxisSwizzle::YZX)
    .Value("ZXY", EInputAxisSwizzle::ZXY);

IMPLEMENT_CLASS(UInputTrigger)
    .Property("ActuationThreshold", &ThisClass::ActuationThreshold, CPF_Edit);
IMPLEMENT_CLASS(UInputTriggerDown);
IMPLEMENT_CLASS(UInputTriggerPressed);
IMPLEMENT_CLASS(UInputTriggerReleased);
IMPLEMENT_CLASS(UInputTriggerHold)
    .Property("HoldTimeThreshold", &ThisClass::HoldTimeThreshold, CPF_Edit)
    .Property("bIsOneShot", &ThisClass::bIsOneShot, CPF_Edit);

IMPLEMENT_CLASS(UInputModifier);
IMPLEMENT_CLASS(UInputModifierNegate)
    .Property("bX", &ThisClass::bX, CPF_Edit)
    .Property("bY", &ThisClass::bY, CPF_Edit)
    .Property("bZ", &ThisClass::bZ, CPF_Edit);
IMPLEMENT_CLASS(UInputModifierSwizzleAxis)
    .Property("Order", &ThisClass::Order, CPF_Edit);

IMPLEMENT_CLASS(UInputAction)
    .Property("ValueType", &ThisClass::ValueType, CPF_Edit)
    .Property("bConsumeInput", &ThisClass::bConsumeInput, CPF_Edit)
    .Property("Triggers", &ThisClass::Triggers, CPF_Edit)
    .Property("Modifiers", &ThisClass::Modifiers, CPF_Edit);

IMPLEMENT_STRUCT(FInputActionInstance)
    .Property("Value", &ThisStruct::Value)
    .Property("TriggerEvent", &ThisStruct::TriggerEvent)
    .Property("ElapsedTime", &ThisStruct::ElapsedTime)
    .Property("TriggeredTime", &ThisStruct::TriggeredTime);

IMPLEMENT_STRUCT(FEnhancedActionKeyMapping)
    .Property("Action", &ThisStruct::Action, CPF_Edit)
    .Property("Key", &ThisStruct::Key, CPF_Edit)
    .Property("Modifiers", &ThisStruct::Modifiers, CPF_Edit)
    .Property("PlayerMappableName", &ThisStruct::PlayerMappableName, CPF_Edit)
    .Property("DisplayName", &ThisStruct::DisplayName, CPF_Edit)
    .Property("DisplayCategory", &ThisStruct::DisplayCategory, CPF_Edit);

IMPLEMENT_CLASS(UInputMappingContext)
    .Property("Mappings", &ThisClass::Mappings, CPF_Edit);

FInputActionValue::FInputActionValue(EInputActionValueType InValueType, const FVector& InValue) : ValueType(InValueType)
{
    switch (InValueType)
    {
    case EInputActionValueType::Boolean:
        Value = FVector(InValue.IsNearlyZero() ? 0.0 : 1.0, 0.0, 0.0);
        break;
    case EInputActionValueType::Axis1D:
        Value = FVector(InValue.X, 0.0, 0.0);
        break;
    case EInputActionValueType::Axis2D:
        Value = FVector(InValue.X, InValue.Y, 0.0);
        break;
    case EInputActionValueType::Axis3D:
        Value = InValue;
        break;
    }
}

FString FInputActionValue::ToString() const
{
    switch (ValueType)
    {
    case EInputActionValueType::Boolean:
        return IsNonZero() ? TEXT("true") : TEXT("false");
    case EInputActionValueType::Axis1D:
        return FString::Printf(TEXT("%3.3f"), Value.X);
    case EInputActionValueType::Axis2D:
        return FString::Printf(TEXT("X=%3.3f Y=%3.3f"), Value.X, Value.Y);
    case EInputActionValueType::Axis3D:
        break;
    }
    return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Value.X, Value.Y, Value.Z);
}

// ---- Triggers.

ETriggerEvent GetTriggerEventFromStates(ETriggerState Previous, ETriggerState Current)
{
    switch (Previous)
    {
    case ETriggerState::None:
        if (Current == ETriggerState::Ongoing) return ETriggerEvent::Started | ETriggerEvent::Ongoing;
        if (Current == ETriggerState::Triggered) return ETriggerEvent::Started | ETriggerEvent::Triggered;
        return ETriggerEvent::None;
    case ETriggerState::Ongoing:
        if (Current == ETriggerState::None) return ETriggerEvent::Canceled;
        if (Current == ETriggerState::Ongoing) return ETriggerEvent::Ongoing;
        return ETriggerEvent::Triggered;
    case ETriggerState::Triggered:
        if (Current == ETriggerState::None) return ETriggerEvent::Completed;
        if (Current == ETriggerState::Ongoing) return ETriggerEvent::Ongoing;
        return ETriggerEvent::Triggered;
    }
    return ETriggerEvent::None;
}

ETriggerState UInputTrigger::UpdateState(const UEnhancedPlayerInput*, const FInputActionValue& ModifiedValue, float)
{
    const ETriggerState State = IsActuated(ModifiedValue) ? ETriggerState::Triggered : ETriggerState::None;
    LastValue = ModifiedValue;
    return State;
}

void UInputTrigger::Reset()
{
    LastValue = FInputActionValue();
}

ETriggerState UInputTriggerPressed::UpdateState(const UEnhancedPlayerInput*, const FInputActionValue& ModifiedValue, float)
{
    const bool bWasActuated = IsActuated(LastValue);
    LastValue = ModifiedValue;
    return IsActuated(ModifiedValue) && !bWasActuated ? ETriggerState::Triggered : ETriggerState::None;
}

ETriggerState UInputTriggerReleased::UpdateState(const UEnhancedPlayerInput*, const FInputActionValue& ModifiedValue, float)
{
    const bool bWasActuated = IsActuated(LastValue);
    LastValue = ModifiedValue;
    if (IsActuated(ModifiedValue)) return ETriggerState::Ongoing;
    return bWasActuated ? ETriggerState::Triggered : ETriggerState::None;
}

ETriggerState UInputTriggerHold::UpdateState(const UEnhancedPlayerInput*, const FInputActionValue& ModifiedValue, float DeltaTime)
{
    LastValue = ModifiedValue;
    if (!IsActuated(ModifiedValue))
    {
        HeldDuration = 0.0f;
        bTriggeredOnce = false;
        return ETriggerState::None;
    }
    HeldDuration += DeltaTime;
    if (HeldDuration < HoldTimeThreshold) return ETriggerState::Ongoing;
    if (bIsOneShot && bTriggeredOnce) return ETriggerState::None;
    bTriggeredOnce = true;
    return ETriggerState::Triggered;
}

void UInputTriggerHold::Reset()
{
    Super::Reset();
    HeldDuration = 0.0f;
    bTriggeredOnce = false;
}

// ---- Modifiers.

FInputActionValue UInputModifierNegate::ModifyRaw(const UEnhancedPlayerInput*, FInputActionValue CurrentValue, float)
{
    FVector V = CurrentValue.Value;
    if (bX) V.X = -V.X;
    if (bY) V.Y = -V.Y;
    if (bZ) V.Z = -V.Z;
    CurrentValue.Value = V;
    return CurrentValue;
}

FInputActionValue UInputModifierSwizzleAxis::ModifyRaw(const UEnhancedPlayerInput*, FInputActionValue CurrentValue, float)
{
    const FVector V = CurrentValue.Value;
    switch (Order)
    {
    case EInputAxisSwizzle::YXZ:
        CurrentValue.Value = FVector(V.Y, V.X, V.Z);
        break;
    case EInputAxisSwizzle::ZYX:
        CurrentValue.Value = FVector(V.Z, V.Y, V.X);
        break;
    case EInputAxisSwizzle::XZY:
        CurrentValue.Value = FVector(V.X, V.Z, V.Y);
        break;
    case EInputAxisSwizzle::YZX:
        CurrentValue.Value = FVector(V.Y, V.Z, V.X);
        break;
    case EInputAxisSwizzle::ZXY:
        CurrentValue.Value = FVector(V.Z, V.X, V.Y);
        break;
    }
    return CurrentValue;
}

// ---- Mapping contexts.

FEnhancedActionKeyMapping& UInputMappingContext::MapKey(const UInputAction* Action, const FKey& Key)
{
    return Mappings.Emplace_GetRef(Action, Key);
}

void UInputMappingContext::UnmapKey(const UInputAction* Action, const FKey& Key)
{
    Mappings.RemoveAll([&](const FEnhancedActionKeyMapping& M) { return M.Action.Get() == Action && M.Key == Key; });
}
