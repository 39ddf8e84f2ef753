#pragma once

#include "RZ_Task.h"

// Runs the engine's garbage collection: at once when no world is in the middle of its tick,
// otherwise at the engine's next opportunity.
class URZ_RunGarbageCollection_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_RunGarbageCollection_Task, URZ_Task)

public:
    URZ_RunGarbageCollection_Task();

    void OnStartTask() override;

    // Collects at once when that is safe (true); otherwise asks the engine to collect at its next
    // opportunity and answers false.
    static bool CollectGarbageSafely(bool bPerformFullPurge);

    // Editable.
    bool PerformFullPurge = false;
};
