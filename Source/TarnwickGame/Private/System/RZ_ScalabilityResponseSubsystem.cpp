/*
 * Reacts to changed quality levels by updating voxel worlds at once and regenerating the vista PCG
 * a tick later. Senders and this subsystem meet at one process-wide delegate, which is bound in
 * Initialize and released in Deinitialize.
 */
#include "System/RZ_ScalabilityResponseSubsystem.h"

#include "Engine/World.h"
#include "EngineUtils.h"
#include "RZ_TasksSubsystem.h"
#include "System/TarnwickGameInstance.h"
#include "TaskSystem/RZ_GeneratePCG_Task.h"
#include "TimerManager.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelWorld.h"

IMPLEMENT_CLASS(URZ_ScalabilityResponseSubsystem)
    .Function("RegenerateVistaPCG", &ThisClass::RegenerateVistaPCG, FUNC_None);

FTarnwickOnScalabilitySettingsChanged& TarnwickScalability::OnScalabilitySettingsChanged()
{
    // The function-local static is built on first use and shared by all callers, so binding
    // doesn't depend on start-up order.
    static FTarnwickOnScalabilitySettingsChanged Delegate;
    return Delegate;
}

bool URZ_ScalabilityResponseSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    // Limits the subsystem to the project's own game instance class and its subclasses.
    return Outer && Outer->IsA(UTarnwickGameInstance::StaticClass());
}

void URZ_ScalabilityResponseSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    ScalabilityHandle = TarnwickScalability::OnScalabilitySettingsChanged().AddUObject(
        this, &URZ_ScalabilityResponseSubsystem::OnScalabilitySettingsChanged);
}

void URZ_ScalabilityResponseSubsystem::Deinitialize()
{
    // The delegate outlives this object, so the binding has to be removed by its handle here.
    TarnwickScalability::OnScalabilitySettingsChanged().Remove(ScalabilityHandle);
    ScalabilityHandle.Reset();
    Super::Deinitialize();
}

void URZ_ScalabilityResponseSubsystem::OnScalabilitySettingsChanged(const FTarnwickQualityLevels& NewLevels)
{
    // The flag is set before the regeneration is scheduled, so the PCG task starts with the voxel
    // worlds already updated.
    ApplyFlagToVoxelWorlds(NewLevels);
    UWorld* World = GetWorld();
    if (!World || World->IsTearingDown()) return;
    // Never inside the notification: the regeneration waits for the world's next tick.
    World->GetTimerManager().SetTimerForNextTick(this, &URZ_ScalabilityResponseSubsystem::RegenerateVistaPCG);
}

void URZ_ScalabilityResponseSubsystem::ApplyFlagToVoxelWorlds(const FTarnwickQualityLevels& NewLevels)
{
    UWorld* World = GetWorld();
    if (!World || World->IsTearingDown()) return;
    // Levels 0 and 1 turn the flag off; 2 and above turn it on. Only voxel worlds present in the
    // world now are changed.
    const bool bEnableLumen = NewLevels.GlobalIlluminationQuality > 1;
    for (TActorIterator<AVoxelWorld> It(World); It; ++It) (*It)->bEnableLumen = bEnableLumen;
}

void URZ_ScalabilityResponseSubsystem::RegenerateVistaPCG()
{
    // The world is fetched again because this runs a tick after the notification. Without a world
    // or a task subsystem the regeneration is skipped.
    UWorld* World = GetWorld();
    URZ_TasksSubsystem* Tasks = World ? World->GetSubsystem<URZ_TasksSubsystem>() : nullptr;
    if (!Tasks) return;
    URZ_GeneratePCG_Task* Task = NewObject<URZ_GeneratePCG_Task>(GetTransientPackage());
    // The tag selects which volume actors the task works on. The finish delegate is left unbound,
    // as nothing here waits for the result.
    Task->VolumeActorTags = {FName(TEXT("Vista"))};
    Tasks->RunTask(Task, FRZ_OnTasksFinished());
}
