#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"

// What one frame took, in seconds: its whole length and the parts of it. This engine renders
// nothing: the render thread's, the RHI thread's and the GPU's times are 0.
struct FFrameData
{
    double TrueDeltaSeconds = 0.0;
    double IdleSeconds = 0.0;
    double GameThreadTimeSeconds = 0.0;
    double RenderThreadTimeSeconds = 0.0;
    double RHIThreadTimeSeconds = 0.0;
    double GPUTimeSeconds = 0.0;
};

// Told of every frame's timing by the engine while it is registered (UEngine::AddPerformanceDataConsumer).
class IPerformanceDataConsumer
{
public:
    virtual ~IPerformanceDataConsumer() = default;
    virtual void StartCharting() = 0;
    // At the end of each game-thread frame.
    virtual void ProcessFrame(const FFrameData& FrameData) = 0;
    virtual void StopCharting() = 0;
};
