#pragma once

#include "System/RZ_GenerationMemory.h"
#include "RZ_Task.h"
#include "Templates/Function.h"

// Waits, polling once per frame, until the runtime generation scheduler has nothing pending around the
// first player's generation source. While it waits it logs what is still generating and collects garbage
// when memory runs short.
//
// The wait is bounded by "tw.Tasks.WaitForAllPCGTasks.TimeoutSeconds": when the limit passes it logs what
// it was still waiting for and finishes, so that world creation goes on. A dedicated server has no player
// whose surroundings could be waited for and finishes at once.
class URZ_WaitForAllPCGTasks_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_WaitForAllPCGTasks_Task, URZ_Task)

public:
    URZ_WaitForAllPCGTasks_Task();

    void OnStartTask() override;

    // Logs the "still waiting" line: the components of this world whose generation is in flight.
    void LogPendingGeneration(double SecondsWaited) const;

    // The clock (seconds) and the memory figures every wait reads: the platform's while unset.
    static TFunction<double()> Clock;
    static TFunction<FRZ_MemorySnapshot()> MemoryReader;

    int32 GetGarbageCollectionCount() const { return GarbageCollectionCount; }

private:
    void Poll();
    void ScheduleNextPoll();
    void CheckMemory(double Now);
    void FinishWait();
    double Now() const;

    double WaitStartTime = 0.0;
    double LastLogTime = 0.0;
    double LastMemoryCheckTime = 0.0;
    double LastGarbageCollectionTime = 0.0;
    int32 GarbageCollectionCount = 0;
    bool bFinished = false;
};
