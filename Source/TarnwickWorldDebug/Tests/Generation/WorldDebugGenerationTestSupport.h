/*
 * The fixture starts the engine for a test and swaps one value in the settings' default object,
 * which outlives the fixture, so TearDown writes the saved id back before the engine exits.
 * FPreviewFrontEnd then works directly on a controller's fields: Prepare must come first, since it
 * creates the run that Start and Tick read. From Start on, delegates drive the run: a finished
 * task either records its error and stops the run, or asks the record for the next task.
 */
#pragma once

// What the generation preview's tests share: a started engine with its game world, an editor world
// that can host the preview, the task collection setting put back afterwards, and a small stand-in
// for the editor front end that builds and drives a run.

#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Generation/RZ_WorldDebugGeneration.h"
#include "Generation/RZ_WorldDebugGenerationSteps.h"
#include "Generation/RZ_WorldDebugPreviewTask.h"
#include "Providers/RZ_GameWorldDebugActions.h"
#include "RZ_VoxelWorldSettings.h"
#include "TempSavedFolder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages.
inline void PrintTo(const FString& Value, std::ostream* Os)
{
    *Os << '"' << *Value << '"';
}

class FWorldDebugGenerationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        GameWorld = Loop.GetWorld();
        ASSERT_NE(GameWorld, nullptr);
        EditorWorld = UWorld::CreateWorld(EWorldType::Editor, false, TEXT("GenerationPreviewEditor"));
        EditorWorld->InitWorld();
        URZ_VoxelWorldSettings* Settings = GetMutableDefault<URZ_VoxelWorldSettings>();
        SavedCollection = Settings->VoxelTaskCollectionId;
        Settings->VoxelTaskCollectionId = FPrimaryAssetId(FPrimaryAssetType(TEXT("TasksCollection")), TEXT("WorldCreation"));
    }
    void TearDown() override
    {
        GetMutableDefault<URZ_VoxelWorldSettings>()->VoxelTaskCollectionId = SavedCollection;
        // The null check matters because GoogleTest still calls TearDown after a failed assertion
        // in SetUp, possibly before the editor world was created.
        if (EditorWorld) EditorWorld->DestroyWorld(false);
        EditorWorld = nullptr;
        Loop.Exit();
    }

    // False writes an empty id. Callers need not undo either choice, because TearDown restores the
    // saved id.
    static void SetCollectionConfigured(bool bConfigured)
    {
        GetMutableDefault<URZ_VoxelWorldSettings>()->VoxelTaskCollectionId =
            bConfigured ? FPrimaryAssetId(FPrimaryAssetType(TEXT("TasksCollection")), TEXT("WorldCreation")) : FPrimaryAssetId();
    }

    static URZ_GameWorldDebugActions* ActionsOf(UWorld* World) { return World->GetSubsystem<URZ_GameWorldDebugActions>(); }

    // The world's controller, made through the provider.
    static URZ_WorldDebugGeneration* ControllerOf(UWorld* World)
    {
        URZ_GameWorldDebugActions* Actions = ActionsOf(World);
        if (!Actions) return nullptr;
        // Called for its side effect: it leaves the controller in Generation, which is read right
        // after.
        Actions->StartGeneration();
        return Actions->Generation;
    }

    // Declared before Loop, so it is constructed before the engine loop and destroyed after it.
    FTempSavedFolder Saved{"tw-world-debug-generation"};
    FEngineLoop Loop;
    UWorld* GameWorld = nullptr;
    UWorld* EditorWorld = nullptr;
    FPrimaryAssetId SavedCollection;
};

// Plays the editor front end: builds a run from world-creation task templates through the step
// registry, starts it through the run's record, ticks the current task and cleans up.
struct FPreviewFrontEnd
{
    explicit FPreviewFrontEnd(URZ_WorldDebugGeneration& InController) : Controller(InController) {}

    URZ_ManualTasksRun& Prepare(const TArray<URZ_Task*>& Templates)
    {
        URZ_ManualTasksRun* Run = NewObject<URZ_ManualTasksRun>(&Controller);
        Controller.Run = Run;
        Run->bRunning = true;
        Run->bPreparing = true;
        const TArray<FRZ_WorldDebugGenerationStep>& Steps = GetWorldDebugGenerationStepRegistry().GetSorted();
        for (URZ_Task* Template : Templates)
        {
            // The classes are compared for equality, so a template of a derived class does not
            // match its parent's step.
            const FRZ_WorldDebugGenerationStep* Step =
                Steps.FindByPredicate([Template](const FRZ_WorldDebugGenerationStep& S) { return S.SourceTaskClass() == Template->GetClass(); });
            // Templates without a step or a preview class are skipped, so the run can hold fewer
            // tasks than were passed in.
            if (!Step || !Step->PreviewTaskClass || !Step->PreviewTaskClass()) continue;
            URZ_WorldDebugPreviewTask* Task = NewObject<URZ_WorldDebugPreviewTask>(Run, Step->PreviewTaskClass());
            Task->ConfigureFromTask(Template);
            Task->OnTaskCreated();
            FRZ_WorldDebugGenerationStepRow Row;
            Row.Label = Step->Label;
            Row.Kind = Step->Kind;
            // Read before the task is added, so the count is the index it is about to get: 0 for
            // the first task kept, 1 for the second.
            Row.TaskIndex = Run->Tasks.Num();
            Controller.Steps.Add(Row);
            Run->Tasks.Add(Task);
            Run->Record.Tasks.Add(Task);
        }
        return *Run;
    }

    void Start()
    {
        URZ_ManualTasksRun* Run = Controller.Run;
        Run->bPreparing = false;
        for (URZ_WorldDebugPreviewTask* Task : Run->Tasks)
        {
            // Bound on every task before the first one starts, because a task may finish inside
            // its own start and StartNextTask is then called from within that start.
            Task->OnTaskFinishedDelegate.BindLambda([Run](URZ_Task* Finished) {
                const URZ_WorldDebugPreviewTask* Preview = static_cast<URZ_WorldDebugPreviewTask*>(Finished);
                if (!Preview->ErrorText.IsEmpty())
                {
                    // Returning without StartNextTask leaves the later tasks unstarted, while
                    // bHasResults marks that the run left something behind.
                    Run->ErrorText = Preview->ErrorText;
                    Run->bRunning = false;
                    Run->bHasResults = true;
                    return;
                }
                Run->Record.StartNextTask();
            });
        }
        // Added before the first StartNextTask, since a run whose tasks all finish as they start
        // would end inside that call.
        Run->Record.OnTasksFinished.AddLambda([Run](FRZ_TaskHandle) {
            Run->bRunning = false;
            Run->bHasResults = true;
            Run->StatusText = FText::FromString(TEXT("Generated"));
        });
        Run->Record.StartNextTask();
    }

    // One frame of the front end: the current task's tick.
    void Tick()
    {
        URZ_ManualTasksRun* Run = Controller.Run;
        if (!Run->bRunning) return;
        if (URZ_WorldDebugPreviewTask* Current = Cast<URZ_WorldDebugPreviewTask>(Run->Record.GetCurrentTask()); Current && !Current->bFinished)
        {
            Current->TickTask();
        }
    }

    FString Label() const { return Controller.GetStatus().Label.ToString(); }

    URZ_WorldDebugGeneration& Controller;
};
