#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Misc/Guid.h"
#include "StructUtils/InstancedStruct.h"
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

enum class EBtResult : uint8
{
    Running = 0,
    Success = 1,
    Failure = 2,
};
DECLARE_ENUM(EBtResult)

enum class EBtPhase : uint8
{
    Inactive = 0,
    Running = 1,
    Stopping = 2,
    Complete = 3,
};
DECLARE_ENUM(EBtPhase)

enum class EBtExitReason : uint8
{
    Succeeded = 0,
    Failed = 1,
    Cancelled = 2,
    ContinuationFailed = 3,
    Shutdown = 4,
    OwnerInvalidated = 5,
    Faulted = 6,
};
DECLARE_ENUM(EBtExitReason)

enum class EBtInstanceState : uint8
{
    Uninitialized = 0,
    Stopped = 1,
    Running = 2,
    Stopping = 3,
    Faulted = 4,
};
DECLARE_ENUM(EBtInstanceState)

// What a trace event records.
enum class EBtTraceKind : uint8
{
    CanEnter = 0,
    CanContinue = 1,
    GuardEnter = 2,
    GuardContinue = 3,
    Enter = 4,
    Tick = 5,
    Cancel = 6,
    Acknowledged = 7,
    Exit = 8,
    Completion = 9,
    RejectedCallback = 10,
    BlockedByProtection = 11,
    ProviderRead = 12,
    ProviderWrite = 13,
    EventQueued = 14,
    EventDelivered = 15,
    EventRejected = 16,
    IntervalSkipped = 17,
    RandomChoice = 18,
    ResourceClaim = 19,
    ResourceConflict = 20,
    ResourceRelease = 21,
    Fault = 22,
    ControlProbe = 23,
    ControlStatus = 24,
    ControlEvaluate = 25,
    PreemptionFailed = 26,
};
DECLARE_ENUM(EBtTraceKind)

// One activation of one occurrence of one instance initialization.
struct FBtActivationToken
{
    DECLARE_STRUCT(FBtActivationToken)

    FGuid Instance;
    int32 Occurrence = -1;
    int64 Activation = 0;
};

// A tagged message to the running nodes of a tree, with any structure as payload.
struct FBtEvent
{
    DECLARE_STRUCT(FBtEvent)

    FGameplayTag Tag;
    FInstancedStruct Payload;
};

// The operations of a tick whose base answer the runner can give itself when a class keeps it: one bit
// each in a class's overridden-operations mask.
namespace BtNodeOperation
{
enum : uint8
{
    CanEnter = 1 << 0,
    CanContinue = 1 << 1,
    Enter = 1 << 2,
    Tick = 1 << 3,
    CheckStatus = 1 << 4,
    EvaluateChildren = 1 << 5,
    All = (1 << 6) - 1,
};
}
