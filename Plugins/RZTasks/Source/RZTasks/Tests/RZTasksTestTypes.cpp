/*
 * Gives task tests something to assert on: a task writes its creation and start into one shared
 * journal, and a listener counts the calls it receives. Entries pile up until a caller clears the
 * vector that Get() returns by reference.
 */
#include "RZTasksTestTypes.h"

#include "UObject/ReflectionBuilder.h"

std::vector<std::string>& FRZTestTaskJournal::Get()
{
    static std::vector<std::string> Journal;
    return Journal;
}

void FRZTestTaskJournal::Add(const char* What, const URZ_Task* Task)
{
    Get().push_back(std::string(What) + ":" + std::string(*Task->GetTaskName().ToString()));
}

void URZTestManualTask::OnTaskCreated()
{
    FRZTestTaskJournal::Add("created", this);
}

void URZTestManualTask::OnStartTask()
{
    // Written before FinishTask, so this entry precedes any that finishing adds.
    FRZTestTaskJournal::Add("start", this);
    if (FinishOnStart)
    {
        FinishTask();
    }
}

void URZTestTasksListener::OnAllFinished()
{
    ++Calls;
}

IMPLEMENT_CLASS(URZTestManualTask)
    .Property("FinishOnStart", &ThisClass::FinishOnStart, CPF_Edit)
    .Property("ShowLoadingScreen", &ThisClass::ShowLoadingScreen, CPF_Edit)
    .Property("Payload", &ThisClass::Payload, CPF_Edit);

IMPLEMENT_CLASS(URZTestTasksListener)
    .Function("OnAllFinished", &ThisClass::OnAllFinished);
