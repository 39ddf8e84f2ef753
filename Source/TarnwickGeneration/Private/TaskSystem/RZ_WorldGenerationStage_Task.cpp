/*
 * Three marker tasks that prepare and close world generation around the other tasks. Each logs the
 * state it finds, runs its stage in one call and finishes. Begin moves the camera to the start,
 * opens a boost and, if console variables ask for it, holds back runtime PCG generation and new
 * voxel states; Before Foliage lifts both holds; End closes the boost and lifts them once more.
 * This state lives in a world subsystem and a console variable, not in the tasks, so it lasts
 * until a later stage undoes it.
 */
#include "TaskSystem/RZ_WorldGenerationStage_Task.h"

#include "Camera/PlayerCameraManager.h"
#include "Components/SceneComponent.h"
#include "System/RZ_GenerationMemory.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/DefaultPawn.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogMacros.h"
#include "Misc/OutputDeviceRedirector.h"
#include "PCG/RZ_PCGGenerationBoostSubsystem.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "TarnwickGameLog.h"
#include "World/TarnwickWorldGenerationConsoleVariables.h"
#include "UObject/ReflectionBuilder.h"
#include "Voxel/RZ_VoxelTerrainProbe.h"
#include "RZ_PlayerStartSubsystem.h"

namespace
{
const TCHAR* const HoldNewStatesName = TEXT("voxel.HoldNewStates");

URZ_PCGGenerationBoostSubsystem* FindBoost(const UWorld* World)
{
    return World ? World->GetSubsystem<URZ_PCGGenerationBoostSubsystem>() : nullptr;
}

// The actor must not be null. One without a root component is reported at the origin.
FVector LocationOf(const AActor* Actor)
{
    const USceneComponent* Root = Actor->GetRootComponent();
    return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}
}

// Begin and End are separate tasks with different names, so the boost needs this common key to be
// opened by one and closed by the other.
FName URZ_WorldGenerationStage_Task::GetBoostReason()
{
    static const FName Reason(TEXT("WorldGeneration"));
    return Reason;
}

// Stands in for a pure virtual function: a subclass must override it, as a Fatal log entry ends
// the program.
const TCHAR* URZ_WorldGenerationStage_Task::GetStageName() const
{
    UE_LOG(LogTarnwick, Fatal, TEXT("Pure virtual not implemented (%s)"), TEXT("URZ_WorldGenerationStage_Task::GetStageName"));
    return TEXT("");
}

void URZ_WorldGenerationStage_Task::RunStage()
{
    UE_LOG(LogTarnwick, Fatal, TEXT("Pure virtual not implemented (%s)"), TEXT("URZ_WorldGenerationStage_Task::RunStage"));
}

// The camera state, terrain probe and memory line come before RunStage, so they show what the
// stage found and not what it changed. FinishTask follows directly, so a stage has to do its work
// within RunStage.
void URZ_WorldGenerationStage_Task::OnStartTask()
{
    const FString StageName = GetStageName();
    UE_LOG(LogTarnwick, Display, TEXT("World generation stage: %s"), *StageName);
    LogStageCameraState(StageName);
    const FString Label = FString::Printf(TEXT("stage %s"), *StageName);
    URZ_VoxelTerrainProbe::Run(GetWorld(), Label);
    RZ_GenerationMemory::LogMemoryLine(Label);
    RunStage();
    FinishTask();
}

// Setting the value it already has does nothing and logs nothing, so the hold can be cleared by
// more than one stage. If the variable does not exist, the stage goes on without a hold.
void URZ_WorldGenerationStage_Task::SetVoxelHoldNewStates(bool bHold)
{
    IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(HoldNewStatesName);
    if (!Variable)
    {
        UE_LOG(LogTarnwick, Warning, TEXT("World generation stage: voxel.HoldNewStates not found, voxel state hold unavailable."));
        return;
    }
    if (Variable->GetBool() == bHold) return;
    // Console priority is the highest, so a value set earlier from a config file or by hand does
    // not block the change.
    Variable->Set(bHold ? TEXT("1") : TEXT("0"), ECVF_SetByConsole);
    UE_LOG(LogTarnwick, Display, TEXT("World generation stage: voxel.HoldNewStates %s"), bHold ? TEXT("set") : TEXT("cleared"));
}

void URZ_WorldGenerationStage_Task::LogStageCameraState(const FString& Label) const
{
    // Avoids gathering the names and positions when the line would not be printed.
    if (LogTarnwick.IsSuppressed(ELogVerbosity::Log)) return;
    const UWorld* World = GetWorld();
    const APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    const APlayerCameraManager* Camera = Controller ? Controller->PlayerCameraManager.Get() : nullptr;
    if (!Camera)
    {
        UE_LOG(LogTarnwick, Log, TEXT("World generation stage (%s): no player camera manager yet."), *Label);
        return;
    }
    const AActor* ViewTarget = Camera->GetViewTarget();
    const APawn* Pawn = Controller->GetPawn();
    UE_LOG(LogTarnwick, Log, TEXT("World generation stage (%s): camera at %s, view target '%s', pawn '%s'."), *Label,
           *Camera->GetCameraLocation().ToString(), ViewTarget ? *ViewTarget->GetName() : TEXT("None"),
           Pawn ? *Pawn->GetName() : TEXT("none"));
}

// Brings the view to the world's start location while the player has no real pawn yet. Without a
// controller or a start location nothing is moved.
void URZ_WorldGenerationStage_Task::MoveCameraToStart() const
{
    const UWorld* World = GetWorld();
    APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    if (!Controller)
    {
        UE_LOG(LogTarnwick, Warning, TEXT("World generation stage: no player controller, camera not moved."));
        return;
    }
    FVector Start = FVector::ZeroVector;
    FString Source;
    if (!URZ_PlayerStartSubsystem::FindWorldStartLocation(World, Start, Source))
    {
        UE_LOG(LogTarnwick, Warning, TEXT("World generation stage: no player start or StartPOI actor found, camera not moved."));
        return;
    }
    APawn* Pawn = Controller->GetPawn();
    // A spectator pawn counts as a mere camera and may be moved; any other pawn is the player's
    // character and keeps its place.
    if (Pawn && !Pawn->IsA<ASpectatorPawn>())
    {
        UE_LOG(LogTarnwick, Log, TEXT("World generation stage: player already possesses '%s' at %s, camera not moved (start location %s from %s)."),
               *Pawn->GetName(), *LocationOf(Pawn).ToString(), *Start.ToString(), *Source);
        return;
    }
    APlayerCameraManager* Camera = Controller->PlayerCameraManager;
    TArray<AActor*> ToMove;
    // Without a pawn the controller itself is moved. The view target is often that same actor, and
    // AddUnique keeps it from being moved and logged twice; if it is a different one, both go to
    // the start.
    ToMove.Add(Pawn ? static_cast<AActor*>(Pawn) : static_cast<AActor*>(Controller));
    if (AActor* ViewTarget = Camera ? Camera->GetViewTarget() : nullptr) ToMove.AddUnique(ViewTarget);
    for (AActor* Actor : ToMove)
    {
        const FVector Old = LocationOf(Actor);
        // Passing false turns sweeping off, so geometry between the old and the new place does not
        // stop the move.
        Actor->SetActorLocation(Start, false);
        UE_LOG(LogTarnwick, Display, TEXT("World generation stage: moved '%s' from %s to start location %s (%s)."), *Actor->GetName(),
               *Old.ToString(), *Start.ToString(), *Source);
    }
    // Refreshes the cached camera position at once; otherwise the log line below would still show
    // the old one.
    if (Camera) Camera->UpdateCamera(0.0f);
    LogStageCameraState(TEXT("after move"));
}

// Acts only if a hold is in place, so later stages can call it without knowing whether an earlier
// one already did.
void URZ_WorldGenerationStage_Task::ReleaseRuntimeGenerationHold() const
{
    URZ_PCGGenerationBoostSubsystem* Boost = FindBoost(GetWorld());
    if (Boost && Boost->IsRuntimeGenerationHeld()) Boost->HoldRuntimeGeneration(false);
}

URZ_WorldGenerationStageBegin_Task::URZ_WorldGenerationStageBegin_Task()
{
    OptionalTaskName = FName(TEXT("World Generation Stage: Begin"));
}

void URZ_WorldGenerationStageBegin_Task::RunStage()
{
    MoveCameraToStart();
    if (URZ_PCGGenerationBoostSubsystem* Boost = FindBoost(GetWorld()))
    {
        Boost->BeginBoost(GetBoostReason());
        // The two holds are chosen by separate console variables. This one needs the boost
        // subsystem, while the voxel hold below is set even when there is none.
        if (TarnwickWorldGenCVars::PCGHoldRuntimeGenerationUntilFoliage.GetValueOnGameThread() != 0) Boost->HoldRuntimeGeneration(true);
    }
    if (TarnwickWorldGenCVars::VoxelHoldStatesUntilFoliage.GetValueOnGameThread() != 0) SetVoxelHoldNewStates(true);
}

URZ_WorldGenerationStageBeforeFoliage_Task::URZ_WorldGenerationStageBeforeFoliage_Task()
{
    OptionalTaskName = FName(TEXT("World Generation Stage: Before Foliage"));
}

// Lifts both holds without looking at the console variables that requested them, so a hold set by
// Begin is released even if those were changed in between.
void URZ_WorldGenerationStageBeforeFoliage_Task::RunStage()
{
    ReleaseRuntimeGenerationHold();
    SetVoxelHoldNewStates(false);
}

URZ_WorldGenerationStageEnd_Task::URZ_WorldGenerationStageEnd_Task()
{
    OptionalTaskName = FName(TEXT("World Generation Stage: End"));
}

void URZ_WorldGenerationStageEnd_Task::RunStage()
{
    UWorld* World = GetWorld();
    // Both lookups accept a missing world, in which case the boost and the pinned locations are
    // simply passed over.
    if (URZ_PCGGenerationBoostSubsystem* Boost = FindBoost(World)) Boost->EndBoost(GetBoostReason());
    if (URZ_LocationsWorldSubsystem* Locations = World ? World->GetSubsystem<URZ_LocationsWorldSubsystem>() : nullptr)
    {
        Locations->UnpinAllLocations();
    }
    if (TarnwickWorldGenCVars::WorldGenerationStageWriteProfilerCsvAtEnd.GetValueOnGameThread() != 0 && GEngine)
    {
        GEngine->Exec(World, TEXT("tw.PCGProfiler.WriteCsv"), *GLog);
    }
    // Repeats the release from Before Foliage for a sequence that lacks that stage, where the
    // holds would otherwise outlast world generation. If they are already lifted, both calls
    // change nothing.
    ReleaseRuntimeGenerationHold();
    SetVoxelHoldNewStates(false);
}

IMPLEMENT_CLASS(URZ_WorldGenerationStage_Task).Abstract();
IMPLEMENT_CLASS(URZ_WorldGenerationStageBegin_Task);
IMPLEMENT_CLASS(URZ_WorldGenerationStageBeforeFoliage_Task);
IMPLEMENT_CLASS(URZ_WorldGenerationStageEnd_Task);
