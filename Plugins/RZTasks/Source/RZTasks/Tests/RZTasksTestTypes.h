#pragma once

#include "RZ_Task.h"
#include "UObject/Object.h"

#include <string>
#include <vector>

// What the test tasks did, in order: "created:<name>", "start:<name>".
struct FRZTestTaskJournal
{
    static std::vector<std::string>& Get();
    static void Add(const char* What, const URZ_Task* Task);
};

// A task that finishes when told to, or at once when FinishOnStart is set.
class URZTestManualTask : public URZ_Task
{
    DECLARE_CLASS(URZTestManualTask, URZ_Task)

public:
    URZTestManualTask() = default;

    bool ShouldShowLoadingScreen() const override { return ShowLoadingScreen; }
    void OnTaskCreated() override;
    void OnStartTask() override;

    bool FinishOnStart = false;
    bool ShowLoadingScreen = true;
    int32 Payload = 0;
};

// Counts OnAllTasksFinished broadcasts.
class URZTestTasksListener : public UObject
{
    DECLARE_CLASS(URZTestTasksListener, UObject)

public:
    URZTestTasksListener() = default;

    void OnAllFinished();
    int32 Calls = 0;
};
