#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogMacros.h"
#include "UObject/Class.h"

DECLARE_LOG_CATEGORY_EXTERN(LogPCG, Log, All);

// "pcg.FrameTime": game-thread milliseconds per frame the graph executor may use.
extern TAutoConsoleVariable<float> CVarPCGFrameTime;
// "pcg.RuntimeGeneration.Enable": whether the scheduler generates runtime cells around sources.
extern TAutoConsoleVariable<bool> CVarPCGRuntimeGenerationEnable;
// "pcg.RuntimeGeneration.NumGeneratingComponents": runtime cells generating at once.
extern TAutoConsoleVariable<int32> CVarPCGRuntimeGenerationNumGeneratingComponents;

// The kinds of data a pin accepts (a bit set).
enum class EPCGDataType : uint32
{
    None = 0,
    Point = 1 << 1,
    Spatial = Point,
    Param = 1 << 27,
    Any = 0xFFFFFFFFu,
};
TW_UOBJECT_ENUM_FLAGS(EPCGDataType)
DECLARE_ENUM(EPCGDataType)

enum class EPCGPinStatus : uint8
{
    Normal,
    // The node is skipped (outputs nothing) when this pin receives no data.
    Required,
};
DECLARE_ENUM(EPCGPinStatus)

struct FPCGPinProperties
{
    FName Label;
    EPCGDataType AllowedTypes = EPCGDataType::Any;
    bool bAllowMultipleConnections = true;
    bool bAllowMultipleData = true;
    EPCGPinStatus PinStatus = EPCGPinStatus::Normal;

    FPCGPinProperties() = default;
    FPCGPinProperties(FName InLabel, EPCGDataType InTypes, bool bInMultipleConnections = true, bool bInMultipleData = true)
        : Label(InLabel), AllowedTypes(InTypes), bAllowMultipleConnections(bInMultipleConnections), bAllowMultipleData(bInMultipleData)
    {
    }
    bool IsRequiredPin() const { return PinStatus == EPCGPinStatus::Required; }
    void SetRequiredPin() { PinStatus = EPCGPinStatus::Required; }
};

// When a component generates.
enum class EPCGComponentGenerationTrigger : uint8
{
    GenerateOnLoad,
    GenerateOnDemand,
    GenerateAtRuntime,
};
DECLARE_ENUM(EPCGComponentGenerationTrigger)

using FPCGTaskId = int64;
inline constexpr FPCGTaskId InvalidPCGTaskId = -1;

namespace PCGPinConstants
{
FName DefaultInputLabel();   // "In"
FName DefaultOutputLabel();  // "Out"
}

struct FPCGContext;

// The node log: "[<source> - <task>]: <message>" in "LogPCG"; "UnknownSource" and "UnknownTask"
// without a context.
namespace PCGLog
{
void LogMessage(const FPCGContext* Context, ELogVerbosity::Type Verbosity, const FString& Message);
}
