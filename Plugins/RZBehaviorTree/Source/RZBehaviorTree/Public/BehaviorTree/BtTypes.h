#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"

// The fixed limits of one compiled behaviour tree. They keep a definition small enough to be walked as
// flat arrays and bound the cost of one callback.
namespace BtLimits
{
inline constexpr int32 MaxOccurrences = 4096;
inline constexpr int32 MaxDepth = 128;
inline constexpr int32 MaxGlobals = 64;
inline constexpr int32 MaxInputs = 64;
inline constexpr int32 MaxBindings = 64;
inline constexpr int32 MaxGuards = 64;
inline constexpr int32 MaxParameters = 64;
inline constexpr int32 MaxForwardingSteps = 128;
inline constexpr int32 MaxChildren = 4096;
}

// What a node declaration is: a task, one of the built-in controls, a subtree call, or any other control
// chosen by its class.
enum class EBtNodeKind : uint8
{
    Invalid = 0,
    Task = 1,
    Selector = 2,
    Sequence = 3,
    ParallelAll = 4,
    Subtree = 5,
    Every = 6,
    Wait = 7,
    Timeout = 8,
    Cooldown = 9,
    Repeat = 10,
    Retry = 11,
    ForceSuccess = 12,
    ForceFailure = 13,
    MainWithCompanions = 14,
    Services = 15,
    Random = 16,
    WeightedRandom = 17,
    Recover = 18,
    Resource = 19,
    Control = 20,
};
DECLARE_ENUM(EBtNodeKind)

// The type of the values a provider produces.
enum class EBtValueType : uint8
{
    Invalid = 0,
    Vector = 1,
    Actor = 2,
    Object = 3,
    Class = 4,
    Bool = 5,
    Int = 6,
    Float = 7,
    Name = 8,
    Duration = 9,
    Tag = 10,
    Tags = 11,
};
DECLARE_ENUM(EBtValueType)

// A length of game time. Valid when finite and not negative.
struct FBtDuration
{
    DECLARE_STRUCT(FBtDuration)

    double Seconds = 0.0;

    bool IsValid() const;
};
