/*
 * Waits until no PCG runtime generation is pending around the first player's pawn, looking once
 * per frame, and then finishes the task. Each poll either ends the wait or schedules the next one,
 * and in between it may log progress and collect garbage when memory runs short. The timer fires
 * only once per request, so a path that did neither would leave the task hanging. Time and memory
 * figures go through two replaceable static functions.
 */
#include "TaskSystem/RZ_WaitForAllPCGTasks_Task.h"

#include "DefaultTasks/RZ_RunGarbageCollection_Task.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "PCG/RZ_PCGGenSourceComponent.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGSubsystem.h"
#include "TarnwickGameLog.h"
#include "World/TarnwickWorldGenerationConsoleVariables.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectIterator.h"

namespace
{
TAutoConsoleVariable<float> CVarWaitForAllPCGTasksTimeoutSeconds(
    TEXT("tw.Tasks.WaitForAllPCGTasks.TimeoutSeconds"), 600.0f,
    TEXT("Longest time 'Wait For All PCG Tasks' waits for runtime generation around the player (seconds). When it "
         "passes, the wait logs what it was still waiting for and ends so that world creation goes on. 0 = no limit."),
    ECVF_Default);

// Limits only the names in a log line; components beyond it are still counted.
constexpr int32 MaxListedComponents = 8;

// A shift by 20 bits divides by 1,048,576 and rounds down, so 1,572,864 bytes give 1.
uint32 ToMegabytes(uint64 Bytes) { return static_cast<uint32>(Bytes >> 20); }
}

IMPLEMENT_CLASS(URZ_WaitForAllPCGTasks_Task)
    .Property("WaitStartTime", &ThisClass::WaitStartTime, CPF_Transient)
    .Property("LastLogTime", &ThisClass::LastLogTime, CPF_Transient)
    .Property("LastMemoryCheckTime", &ThisClass::LastMemoryCheckTime, CPF_Transient)
    .Property("LastGarbageCollectionTime", &ThisClass::LastGarbageCollectionTime, CPF_Transient)
    .Property("GarbageCollectionCount", &ThisClass::GarbageCollectionCount, CPF_Transient);

// When set, these replace the platform clock and the memory capture for every instance of the
// task. When empty, the real sources are used.
TFunction<double()> URZ_WaitForAllPCGTasks_Task::Clock;
TFunction<FRZ_MemorySnapshot()> URZ_WaitForAllPCGTasks_Task::MemoryReader;

URZ_WaitForAllPCGTasks_Task::URZ_WaitForAllPCGTasks_Task()
{
    OptionalTaskName = FName(TEXT("Wait For All PCG Tasks"));
}

double URZ_WaitForAllPCGTasks_Task::Now() const { return Clock ? Clock() : FPlatformTime::Seconds(); }

// Logging counts from the start of the wait, so the first progress line appears only after a full
// interval.
void URZ_WaitForAllPCGTasks_Task::OnStartTask()
{
    WaitStartTime = Now();
    LastLogTime = WaitStartTime;
    ScheduleNextPoll();
}

void URZ_WaitForAllPCGTasks_Task::ScheduleNextPoll()
{
    UWorld* World = GetWorld();
    if (!World)
    {
        // No world, no frames and nothing generating in it.
        FinishWait();
        return;
    }
    World->GetTimerManager().SetTimerForNextTick(this, &URZ_WaitForAllPCGTasks_Task::Poll);
}

void URZ_WaitForAllPCGTasks_Task::Poll()
{
    // A poll that was already scheduled when the wait ended must not start it again.
    if (bFinished) return;
    UWorld* World = GetWorld();
    if (!World)
    {
        FinishWait();
        return;
    }
    const double Time = Now();

    // A dedicated server has no local player around whom generation could be pending.
    if (World->GetNetMode() == NM_DedicatedServer)
    {
        UE_LOG(LogTarnwick, Log, TEXT("Wait For All PCG Tasks: dedicated server, no player generation source to wait for."));
        FinishWait();
        return;
    }

    const APlayerController* Controller = World->GetFirstPlayerController();
    const APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
    // A missing pawn does not end the wait, as it may still spawn. Until then only the time limit
    // below can stop the polling.
    if (IsValid(Pawn))
    {
        const UPCGSubsystem* Subsystem = UPCGSubsystem::GetInstance(World);
        const URZ_PCGGenSourceComponent* Source = Pawn->FindComponentByClass<URZ_PCGGenSourceComponent>();
        // Asked before the time limit is tested, so generation that completes on the very frame
        // the limit passes ends the wait normally, without a warning. A missing subsystem counts
        // as nothing pending.
        if (!Subsystem || !Subsystem->IsRuntimeGenerationPending(Source))
        {
            if (TarnwickWorldGenCVars::WaitForAllPCGTasksFullPurgeWhenDone.GetValueOnGameThread())
            {
                URZ_RunGarbageCollection_Task::CollectGarbageSafely(true);
            }
            FinishWait();
            return;
        }
    }

    const float Timeout = CVarWaitForAllPCGTasksTimeoutSeconds.GetValueOnGameThread();
    // With a start at 100 s and a limit of 600 s, a poll at 699.9 s goes on and one at 700 s gives
    // up. Zero or a negative limit turns the test off.
    if (Timeout > 0.0f && Time - WaitStartTime >= Timeout)
    {
        UE_LOG(LogTarnwick, Warning, TEXT("Wait For All PCG Tasks: gave up after %.1f s (tw.Tasks.WaitForAllPCGTasks.TimeoutSeconds %.1f): %s; world creation goes on."),
               Time - WaitStartTime, Timeout, IsValid(Pawn) ? TEXT("runtime generation is still pending around the player") : TEXT("no player pawn appeared"));
        if (IsValid(Pawn)) LogPendingGeneration(Time - WaitStartTime);
        FinishWait();
        return;
    }

    // Progress lines and memory checks are left out while there is no pawn.
    if (!IsValid(Pawn))
    {
        ScheduleNextPoll();
        return;
    }

    const float LogInterval = TarnwickWorldGenCVars::WaitForAllPCGTasksLogIntervalSeconds.GetValueOnGameThread();
    if (LogInterval > 0.0f && Time - LastLogTime >= LogInterval)
    {
        // Set to the current time, not moved on by one interval, so a long hitch is followed by
        // one line and not by a burst of them.
        LastLogTime = Time;
        LogPendingGeneration(Time - WaitStartTime);
    }
    CheckMemory(Time);
    ScheduleNextPoll();
}

// Collects garbage when used memory is too high or free memory too low. One interval limits how
// often the question is asked, another how often a collection may follow; the memory is read only
// after both have passed and at least one limit is switched on.
void URZ_WaitForAllPCGTasks_Task::CheckMemory(double Time)
{
    if (Time - LastMemoryCheckTime < TarnwickWorldGenCVars::WaitForAllPCGTasksMemoryCheckIntervalSeconds.GetValueOnGameThread()) return;
    LastMemoryCheckTime = Time;

    const int32 ThresholdMB = TarnwickWorldGenCVars::WaitForAllPCGTasksGCThresholdMB.GetValueOnGameThread();
    const int32 BelowFreeMB = TarnwickWorldGenCVars::WaitForAllPCGTasksGCBelowFreeMB.GetValueOnGameThread();
    const float MinInterval = TarnwickWorldGenCVars::WaitForAllPCGTasksGCMinIntervalSeconds.GetValueOnGameThread();
    if (ThresholdMB <= 0 && BelowFreeMB <= 0) return;
    // The check time is already recorded, so a refusal here is tried again after the next check
    // interval. With checks every 5 s and collections at least 30 s apart, a collection at 100 s
    // makes the checks from 105 s to 125 s return here; the one at 130 s may collect.
    if (Time - LastGarbageCollectionTime < MinInterval) return;

    const FRZ_MemorySnapshot Memory = MemoryReader ? MemoryReader() : FRZ_MemorySnapshot::Capture();
    const uint32 UsedMB = ToMegabytes(Memory.UsedPhysical);
    const uint32 FreeMB = ToMegabytes(Memory.AvailablePhysical);
    // The limits are tested for being positive before the casts, because -1 would become
    // 4294967295 and any amount of free memory would look too low. With limits 12000 and 2048,
    // exactly 12000 MB used triggers a collection, while exactly 2048 MB free does not.
    const bool bOverThreshold = ThresholdMB >= 1 && UsedMB >= static_cast<uint32>(ThresholdMB);
    const bool bBelowFree = BelowFreeMB > 0 && FreeMB < static_cast<uint32>(BelowFreeMB);
    if (!bOverThreshold && !bBelowFree) return;

    // Recorded before the attempt and whatever its result, so a collection that is turned down
    // also waits out the minimum interval.
    LastGarbageCollectionTime = Time;
    ++GarbageCollectionCount;
    UE_LOG(LogTarnwick, Display,
           TEXT("Wait For All PCG Tasks: used %u MB (limit %d), %u MB free (minimum %d), collecting garbage (%d in this wait)."),
           UsedMB, ThresholdMB, FreeMB, BelowFreeMB, GarbageCollectionCount);
    if (URZ_RunGarbageCollection_Task::CollectGarbageSafely(true))
    {
        RZ_GenerationMemory::LogMemoryLine(FString::Printf(TEXT("Wait For All PCG Tasks after garbage collection %d"), GarbageCollectionCount));
    }
}

// Lists what is generating now, both for the regular progress line and when the wait gives up.
void URZ_WaitForAllPCGTasks_Task::LogPendingGeneration(double SecondsWaited) const
{
    const UWorld* World = GetWorld();
    int32 Count = 0;
    FString List;
    for (UPCGComponent* Component : TObjectRange<UPCGComponent>())
    {
        // The iterator covers all component objects in the process, including templates and those
        // of other worlds, hence the filters.
        if (!IsValid(Component) || Component->IsTemplate() || Component->GetWorld() != World || !Component->IsGenerating()) continue;
        // Counting goes on past the limit: 11 generating components give 8 names followed by ", +3
        // more".
        if (++Count > MaxListedComponents) continue;
        const AActor* Owner = Component->GetOwner();
        const UPCGGraph* Graph = Component->GetGraph();
        List += FString::Printf(TEXT("%s%s (%s)"), Count > 1 ? TEXT(", ") : TEXT(""),
                                Owner ? *Owner->GetName() : *Component->GetName(), Graph ? *Graph->GetName() : TEXT("None"));
    }
    if (Count > MaxListedComponents) List += FString::Printf(TEXT(", +%d more"), Count - MaxListedComponents);

    const uint32 UsedMB = ToMegabytes((MemoryReader ? MemoryReader() : FRZ_MemorySnapshot::Capture()).UsedPhysical);
    if (Count > 0)
    {
        UE_LOG(LogTarnwick, Log, TEXT("Wait For All PCG Tasks: %.1f s waited, used %u MB, %d PCG component(s) generating: %s"),
               SecondsWaited, UsedMB, Count, *List);
    }
    else
    {
        UE_LOG(LogTarnwick, Log,
               TEXT("Wait For All PCG Tasks: %.1f s waited, used %u MB, no PCG component generating; the runtime generation "
                    "scheduler still has tiles queued around the player's gen source."),
               SecondsWaited, UsedMB);
    }
}

void URZ_WaitForAllPCGTasks_Task::FinishWait()
{
    if (bFinished) return;
    // Set before FinishTask, so that a call coming back in from there cannot finish the task
    // twice.
    bFinished = true;
    FinishTask();
}
