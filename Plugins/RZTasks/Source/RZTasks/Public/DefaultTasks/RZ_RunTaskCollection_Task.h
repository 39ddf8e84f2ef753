#pragma once

#include "RZ_TaskHandle.h"
#include "RZ_Task.h"
#include "UObject/ObjectPtr.h"

class URZ_TasksCollection;

// Runs a nested collection as a list of its own and finishes when that list completes.
class URZ_RunTaskCollection_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_RunTaskCollection_Task, URZ_Task)

public:
    URZ_RunTaskCollection_Task() = default;

    void OnStartTask() override;

    // Editable: the collection to run.
    TObjectPtr<URZ_TasksCollection> TaskCollection;

private:
    void OnCollectionFinished(FRZ_TaskHandle CompletedHandle);
};
