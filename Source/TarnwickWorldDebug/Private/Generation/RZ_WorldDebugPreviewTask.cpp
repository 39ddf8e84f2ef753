/*
 * Gives preview tasks their common base: a name taken from the source task and a single finish,
 * with or without an error.
 */
#include "Generation/RZ_WorldDebugPreviewTask.h"

IMPLEMENT_CLASS(URZ_WorldDebugPreviewTask).Abstract();

void URZ_WorldDebugPreviewTask::ConfigureFromTask(const URZ_Task* SourceTask)
{
    if (SourceTask) OptionalTaskName = SourceTask->GetTaskName();
}

void URZ_WorldDebugPreviewTask::FinishOnce()
{
    if (bFinished) return;
    // Set before FinishTask, so a nested call returns early.
    bFinished = true;
    FinishTask();
}

void URZ_WorldDebugPreviewTask::Fail(const FText& Reason)
{
    ErrorText = Reason;
    FinishOnce();
}
