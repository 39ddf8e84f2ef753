/*
 * Runs a garbage collection as one step of a task list. The collection happens on the spot when no
 * world is ticking; during a tick it is only requested from the engine. The task finishes either
 * way without waiting, so later tasks cannot assume that garbage is already gone.
 */
#include "DefaultTasks/RZ_RunGarbageCollection_Task.h"

#include "Engine/Engine.h"
#include "Engine/World.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

URZ_RunGarbageCollection_Task::URZ_RunGarbageCollection_Task()
{
    OptionalTaskName = FName(TEXT("Run Garbage Collection"));
}

bool URZ_RunGarbageCollection_Task::CollectGarbageSafely(bool bPerformFullPurge)
{
    if (GEngine)
    {
        for (const TUniquePtr<FWorldContext>& Context : GEngine->GetWorldContexts())
        {
            const UWorld* World = Context ? Context->World() : nullptr;
            if (World && World->IsInTick())
            {
                GEngine->ForceGarbageCollection(bPerformFullPurge);
                return false;
            }
        }
    }
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, bPerformFullPurge);
    return true;
}

void URZ_RunGarbageCollection_Task::OnStartTask()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_RunGarbageCollection_Task::Execute");
    CollectGarbageSafely(PerformFullPurge);
    // Finishing inside the trace scope means the scope also spans any following tasks that start
    // within this call.
    FinishTask();
}

IMPLEMENT_CLASS(URZ_RunGarbageCollection_Task)
    .Property("PerformFullPurge", &ThisClass::PerformFullPurge, CPF_Edit);
