#pragma once

#include "CoreMinimal.h"
#include "UObject/ReflectionBuilder.h"

// How a modifier combines its magnitude with an attribute's value.
namespace EGameplayModOp
{
enum Type : uint8
{
    // Adds the magnitude.
    Additive = 0,
    // Multiplies by the magnitude.
    Multiplicitive,
    // Divides by the magnitude (a magnitude of nearly zero leaves the value as it is).
    Division,
    // Replaces the value with the magnitude.
    Override,
    // Not an operation.
    Max
};
}
DECLARE_ENUM(EGameplayModOp::Type)

