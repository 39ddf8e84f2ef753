/*
 * Connects task classes used by the game to the preview classes that stand in for them in the
 * editor. Each constant below is a static object whose constructor receives the shared registry, a
 * name and a filled step, so the entries are made during static initialization and no function
 * here has to be called. To support another task, add a constant with its own name and class pair.
 */
#include "DefaultTasks/RZ_RunGarbageCollection_Task.h"
#include "GameFlow/RZ_GameFlowTasks.h"
#include "Generation/RZ_ManualPCGSource.h"
#include "Generation/RZ_WorldDebugGenerationSteps.h"
#include "Generation/RZ_WorldDebugPreviewTasks.h"
#include "TaskSystem/RZ_GeneratePCG_Task.h"
#include "TaskSystem/RZ_GenerateVoxelWorld_Task.h"
#include "TaskSystem/RZ_WaitForAllPCGTasks_Task.h"
#include "TaskSystem/RZ_WaitVoxelLandscape_Task.h"
#include "UObject/Class.h"

namespace RZ_GenerationStepRegistrations
{
// Takes the StaticClass functions as pointers and does not call them. Static initialization can
// run before the class objects are ready, so the lookup is left to whoever later reads the step.
FRZ_WorldDebugGenerationStep MakeStep(UClass* (*SourceTaskClass)(), uint8 Kind, const TCHAR* Label, UClass* (*PreviewTaskClass)())
{
    FRZ_WorldDebugGenerationStep Step;
    Step.SourceTaskClass = SourceTaskClass;
    Step.Kind = Kind;
    Step.Label = FText::FromString(Label);
    Step.PreviewTaskClass = PreviewTaskClass;
    return Step;
}

using FStepRegistration = TRZ_WorldDebugRegistration<FRZ_WorldDebugGenerationStep>;

const FStepRegistration GeneratePCGStep(GetWorldDebugGenerationStepRegistry(), TEXT("GeneratePCG"),
                                        MakeStep(&URZ_GeneratePCG_Task::StaticClass, 0, TEXT(""), &URZ_WorldDebugPreviewPCG::StaticClass), 0);
const FStepRegistration GenerateVoxelWorldStep(GetWorldDebugGenerationStepRegistry(), TEXT("GenerateVoxelWorld"),
                                               MakeStep(&URZ_GenerateVoxelWorld_Task::StaticClass, 1, TEXT(""),
                                                        &URZ_WorldDebugPreviewGenerateVoxel::StaticClass),
                                               0);
// The first class is the task found in the source setup, the second the one that runs in the
// preview; swapping them would still compile, because both parameters have the same type.
const FStepRegistration RunGarbageCollectionStep(GetWorldDebugGenerationStepRegistry(), TEXT("RunGarbageCollection"),
                                                 MakeStep(&URZ_RunGarbageCollection_Task::StaticClass, 5, TEXT("Release unused memory"),
                                                          &URZ_WorldDebugPreviewGC::StaticClass),
                                                 0);
const FStepRegistration WaitForAllPCGTasksStep(GetWorldDebugGenerationStepRegistry(), TEXT("WaitForAllPCGTasks"),
                                               MakeStep(&URZ_WaitForAllPCGTasks_Task::StaticClass, 4, TEXT("Wait for PCG"), &URZ_WorldDebugPreviewWaitPCG::StaticClass), 0);
const FStepRegistration WaitForLevelStreamingStep(GetWorldDebugGenerationStepRegistry(), TEXT("WaitForLevelStreaming"),
                                                  MakeStep(&URZ_WaitForLevelStreaming_Task::StaticClass, 3, TEXT("Wait for streaming"),
                                                           &URZ_WorldDebugPreviewWaitStreaming::StaticClass),
                                                  0);
// Shares kind 3 with the level streaming step, so Kind alone does not identify a step; the source
// class and the name do.
const FStepRegistration WaitForLocationsStep(GetWorldDebugGenerationStepRegistry(), TEXT("WaitForLocations"),
                                             MakeStep(&URZ_WaitForLocations_Task::StaticClass, 3, TEXT("Wait for locations"),
                                                      &URZ_WorldDebugPreviewWaitLocations::StaticClass),
                                             0);
const FStepRegistration WaitVoxelLandscapeStep(GetWorldDebugGenerationStepRegistry(), TEXT("WaitVoxelLandscape"),
                                               MakeStep(&URZ_WaitVoxelLandscape_Task::StaticClass, 2, TEXT("Wait for terrain"),
                                                        &URZ_WorldDebugPreviewWaitVoxel::StaticClass),
                                               0);
} // namespace RZ_GenerationStepRegistrations
