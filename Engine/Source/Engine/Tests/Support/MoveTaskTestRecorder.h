#pragma once

#include "AI/AITask_MoveTo.h"
#include "AIController.h"
#include "UObject/Package.h"

// Makes move-to tasks of a controller, its own task owner, and writes down how they end: the
// failed events counted, the finished events' results in order.
struct FMoveTaskTestRecorder
{
    template <typename TTask>
    TTask* MakeTask(AAIController& Controller, const FAIMoveRequest& Request)
    {
        auto* Task = NewObject<TTask>(GetTransientPackage());
        Task->InitAITask(Controller, Controller, EAITaskPriority::High);
        Task->SetUp(&Controller, Request);
        Task->OnRequestFailed.AddLambda([this] { ++Failed; });
        Task->OnMoveFinished.AddLambda([this](EPathFollowingResult::Type Code, AAIController*) { Finished.Add(Code); });
        return Task;
    }

    int32 Failed = 0;
    TArray<EPathFollowingResult::Type> Finished;
};
