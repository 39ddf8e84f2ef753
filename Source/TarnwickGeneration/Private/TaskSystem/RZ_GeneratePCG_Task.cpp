/*
 * Generates the PCG volumes that carry the given actor tags one after another, then finishes the
 * task. Creation collects the volumes and switches them off; the start opens a generation boost
 * and sets off a chain in which each finished component leads to the next record. When the records
 * run out, the task finishes directly or, if a runtime-generated volume was among them, first runs
 * an inner wait task. Either way the boost is closed before the task finishes.
 */
#include "TaskSystem/RZ_GeneratePCG_Task.h"

#include "DefaultTasks/RZ_RunGarbageCollection_Task.h"
#include "System/RZ_GenerationMemory.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "Logging/StructuredLog.h"
#include "PCG/RZ_PCGGenerationBoostSubsystem.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGSubsystem.h"
#include "PCGVolume.h"
#include "RZ_WorldSeedSubsystemActor.h"
#include "TarnwickGameLog.h"
#include "TaskSystem/RZ_WaitForAllPCGTasks_Task.h"
#include "World/TarnwickWorldGenerationConsoleVariables.h"
#include "UObject/ReflectionBuilder.h"
#include "Voxel/RZ_VoxelTerrainProbe.h"

IMPLEMENT_STRUCT(FRZ_PCGVolumeRecord)
    .Property("Volume", &FRZ_PCGVolumeRecord::Volume)
    .Property("Tag", &FRZ_PCGVolumeRecord::Tag);

IMPLEMENT_CLASS(URZ_GeneratePCG_Task)
    .Property("VolumeActorTags", &ThisClass::VolumeActorTags, CPF_Edit)
    .Property("ForceGarbageCollectionWhenDone", &ThisClass::ForceGarbageCollectionWhenDone, CPF_Edit)
    .Property("bShouldRunInEditorPreview", &ThisClass::bShouldRunInEditorPreview, CPF_Edit)
    .Property("RegisteredPCGVolumes", &ThisClass::RegisteredPCGVolumes, CPF_Transient)
    .Property("FinishedPCGComponents", &ThisClass::FinishedPCGComponents, CPF_Transient)
    .Property("WaitForAllPCGTasks", &ThisClass::WaitForAllPCGTasks, CPF_Transient)
    .Function("OnPCGGenerationFinished", &ThisClass::OnPCGGenerationFinished, FUNC_None, {"PCGComponent"});

// Looks the component up afresh on each call, so a volume destroyed between the task's creation
// and its turn gives null and a warning instead of a stale pointer.
UPCGComponent* FRZ_PCGVolumeRecord::GetPCGComponent() const
{
    APCGVolume* PCGVolume = Volume.Get();
    if (!IsValid(PCGVolume))
    {
        UE_LOG(LogTarnwick, Warning, TEXT("FRZ_PCGVolumeRecord::GetPCGComponent: Volume is not valid."));
        return nullptr;
    }
    return PCGVolume->GetPCGComponent();
}

// Must run before OnStartTask, which works only on the records made here. Records are added tag by
// tag, so the order of VolumeActorTags is also the order of generation.
void URZ_GeneratePCG_Task::OnTaskCreated()
{
    UWorld* World = GetWorld();
    if (!World) return;
    for (const FName& Tag : VolumeActorTags)
    {
        for (TActorIterator<APCGVolume> It(World); It; ++It)
        {
            APCGVolume* PCGVolume = *It;
            if (!PCGVolume || !PCGVolume->ActorHasTag(Tag)) continue;
            UPCGComponent* Component = IsValid(PCGVolume) ? PCGVolume->GetPCGComponent() : nullptr;
            if (!IsValid(Component))
            {
                UE_LOG(LogTarnwick, Warning, TEXT("URZ_GeneratePCG_Task::Execute: Found actor is not a valid PCGVolume."));
                continue;
            }
            // This also filters duplicates. With tags A and B on one volume, the pass for A
            // records it and clears bActivated below; the pass for B then finds it deactivated,
            // logs this message and adds no second record.
            if (!Component->bActivated)
            {
                UE_LOGFMT(LogTarnwick, Display, "Tried to activate PCG Volume '{0}' with tag '{1}', but it's deactivated. Remove it?",
                          PCGVolume->GetName(), Tag.ToString());
                continue;
            }
            if (!Component->GetGraph())
            {
                UE_LOGFMT(LogTarnwick, Warning,
                          "URZ_GeneratePCG_Task::Execute: PCG Volume '{0}' with tag '{1}' has no valid PCG Graph assigned.",
                          PCGVolume->GetName(), Tag.ToString());
                continue;
            }
            FRZ_PCGVolumeRecord Record;
            Record.Volume = PCGVolume;
            Record.Tag = Tag;
            RegisteredPCGVolumes.Add(Record);
            // Output from an earlier generation is removed up front. Volumes that generate at
            // runtime are left as they are here; GenerateVolume deals with their early cells.
            if (Component->GenerationTrigger != EPCGComponentGenerationTrigger::GenerateAtRuntime) Component->Cleanup(true);
            // Nothing of it generates until its turn comes.
            Component->bActivated = false;
        }
    }
}

void URZ_GeneratePCG_Task::OnStartTask()
{
    // Leaves before the boost is opened, so there is nothing to close on this path.
    if (RegisteredPCGVolumes.Num() == 0)
    {
        UE_LOG(LogTarnwick, Warning, TEXT("URZ_GeneratePCG_Task::Execute: No valid PCG Volumes found with the specified tags."));
        FinishTask();
        return;
    }
    const FString TaskName = GetTaskName().ToString();
    RZ_GenerationMemory::LogMemoryLine(FString::Printf(TEXT("before %s"), *TaskName));
    UWorld* World = GetWorld();
    if (URZ_PCGGenerationBoostSubsystem* Boost = World ? World->GetSubsystem<URZ_PCGGenerationBoostSubsystem>() : nullptr)
    {
        Boost->BeginBoost(GetTaskName());
    }
    NextRecordIndex = 0;
    GenerateNextVolume();
}

// One step of the chain: starts at most one volume and returns. It is entered from OnStartTask and
// again after each volume is done, until no record is left.
void URZ_GeneratePCG_Task::GenerateNextVolume()
{
    // A volume that vanished since the task was made has nothing to generate: its record is passed over.
    while (NextRecordIndex < RegisteredPCGVolumes.Num())
    {
        // The index moves on before the volume starts, because GenerateVolume can come back into
        // this method before it returns. Otherwise the same record would be picked again.
        const FRZ_PCGVolumeRecord& Record = RegisteredPCGVolumes[NextRecordIndex++];
        if (!Record.GetPCGComponent())
        {
            UE_LOG(LogTarnwick, Warning, TEXT("URZ_GeneratePCG_Task: skipping a PCG Volume with tag '%s' that no longer exists."),
                   *Record.Tag.ToString());
            continue;
        }
        GenerateVolume(Record);
        return;
    }
    OnAllVolumesGenerated();
}

// Switches one volume back on and generates it with the current world seed. Each path must end in
// a report or a call to the next step, or the chain stops here.
void URZ_GeneratePCG_Task::GenerateVolume(const FRZ_PCGVolumeRecord& Record)
{
    UPCGComponent* Component = Record.GetPCGComponent();
    if (!Component)
    {
        GenerateNextVolume();
        return;
    }
    // Undoes the deactivation from OnTaskCreated. The seed has to be in place before Generate is
    // called, and before any early cells are refreshed.
    Component->bActivated = true;
    Component->Seed = ARZ_WorldSeedSubsystemActor::CurrentWorldSeed;

    const bool bRuntime = Component->GenerationTrigger == EPCGComponentGenerationTrigger::GenerateAtRuntime;
    if (bRuntime)
    {
        UPCGSubsystem* Subsystem = UPCGSubsystem::GetInstance(GetWorld());
        if (Subsystem && TarnwickWorldGenCVars::PCGRegenerateEarlyRuntimeCells.GetValueOnGameThread() != 0)
        {
            // Cells the scheduler made before the seed was set were generated with the wrong seed and,
            // perhaps, on unfinished terrain.
            // Only cells that are generated or have a generation in flight hold early output; cells
            // still waiting for the scheduler will generate with the seed anyway.
            TArray<UPCGComponent*> EarlyCells = Subsystem->GetRuntimeCells(Component);
            EarlyCells.RemoveAll([](const UPCGComponent* Cell) { return !Cell || !(Cell->IsGenerated() || Cell->IsGenerating()); });
            for (UPCGComponent* Cell : EarlyCells)
            {
                // Generation in flight still uses the old seed, so it is stopped before the
                // refresh below starts the cells again.
                if (Cell && Cell->IsGenerating()) Cell->CancelGeneration();
            }
            if (EarlyCells.Num() > 0)
            {
                const UPCGGraph* Graph = Component->GetGraph();
                UE_LOGFMT(LogTarnwick, Display,
                          "PCG Volume '{0}': {1} runtime cell(s) were generated before the world seed was set; regenerating them.",
                          Graph ? Graph->GetName() : FString(TEXT("None")), EarlyCells.Num());
                Subsystem->RefreshRuntimeGenComponent(Component);
            }
        }
    }

    // Set before Generate because OnPCGGenerationFinished ignores any component but this one; a
    // report made from inside Generate would otherwise be lost.
    PendingComponent = Component;
    if (bRuntime)
    {
        Component->Generate(true);
        // The scheduler generates the cells over time; the inner wait covers them.
        bGeneratedRuntimeVolume = true;
        // Reported as finished at once, since the cells come later. Several runtime volumes in a
        // row are therefore all started within a single nested call, without a frame between them.
        OnPCGGenerationFinished(Component);
        return;
    }
    // Bound before Generate, so that a report sent during that call is caught too.
    Component->OnPCGGraphGeneratedExternal.AddUObject(this, &URZ_GeneratePCG_Task::OnPCGGenerationFinished);
    if (!Component->Generate(true))
    {
        // A refused generation never reports; without this the task would wait for ever.
        UE_LOG(LogTarnwick, Warning, TEXT("URZ_GeneratePCG_Task: PCG Volume '%s' refused to generate; going on without it."),
               Component->GetOwner() ? *Component->GetOwner()->GetName() : *Component->GetName());
        OnPCGGenerationFinished(Component);
    }
}

// Closes the current volume and moves the chain on. It is called by the component's delegate and
// directly by GenerateVolume for runtime and refused volumes.
void URZ_GeneratePCG_Task::OnPCGGenerationFinished(UPCGComponent* PCGComponent)
{
    // Only the component being generated moves the task on; a late or repeated report starts nothing.
    if (bAllVolumesGenerated || !PCGComponent || PendingComponent.Get() != PCGComponent) return;
    // Cleared before the next step, which stores the following component here; clearing it
    // afterwards would wipe that one and its report would be ignored.
    PendingComponent.Reset();

    const AActor* Owner = PCGComponent->GetOwner();
    UE_LOGFMT(LogTarnwick, Display, "Finished generating PCG Volume '{0}'.", Owner ? Owner->GetName() : PCGComponent->GetName());
    // Without this, a later regeneration of the same component would call back into this task. For
    // runtime volumes nothing was bound and the call has no effect.
    PCGComponent->OnPCGGraphGeneratedExternal.RemoveAll(this);
    FinishedPCGComponents.Add(PCGComponent);
    GenerateNextVolume();
}

// End of the chain. Volumes generated on demand have all reported by now, but runtime volumes have
// only been started, so they need the inner wait.
void URZ_GeneratePCG_Task::OnAllVolumesGenerated()
{
    bAllVolumesGenerated = true;
    if (!bGeneratedRuntimeVolume)
    {
        FinishGeneration();
        FinishTask();
        return;
    }
    if (IsValid(WaitForAllPCGTasks.Get())) return;
    // The wait is driven by hand, with this task as its outer, so its start time and log line are
    // provided here. The pointer and the delegate must be set before OnStartTask: the wait can
    // finish inside that call, and the handler accepts only the task stored in WaitForAllPCGTasks.
    URZ_WaitForAllPCGTasks_Task* Wait = NewObject<URZ_WaitForAllPCGTasks_Task>(this);
    WaitForAllPCGTasks = Wait;
    Wait->OnTaskFinishedDelegate.BindUObject(this, &URZ_GeneratePCG_Task::OnWaitForAllPCGTasksFinished);
    Wait->StartTime = FPlatformTime::Seconds();
    UE_LOG(LogTarnwick, Log, TEXT("Starting Task: %s"), *Wait->GetTaskName().ToString());
    Wait->OnStartTask();
}

void URZ_GeneratePCG_Task::OnWaitForAllPCGTasksFinished(URZ_Task* InnerTask)
{
    if (InnerTask != WaitForAllPCGTasks.Get()) return;
    if (ForceGarbageCollectionWhenDone)
    {
        // The purge setting is read from the garbage collection task's class defaults, so both
        // places follow one value.
        URZ_RunGarbageCollection_Task::CollectGarbageSafely(GetDefault<URZ_RunGarbageCollection_Task>()->PerformFullPurge);
    }
    FinishGeneration();
    FinishTask();
}

// Shared last step of both endings, run before FinishTask so that the terrain probe and the memory
// line are taken before the task reports its end.
void URZ_GeneratePCG_Task::FinishGeneration()
{
    UWorld* World = GetWorld();
    if (URZ_PCGGenerationBoostSubsystem* Boost = World ? World->GetSubsystem<URZ_PCGGenerationBoostSubsystem>() : nullptr)
    {
        // The name must match the one given to BeginBoost in OnStartTask, as it identifies whose
        // boost ends.
        Boost->EndBoost(GetTaskName());
    }
    const FString Label = FString::Printf(TEXT("after %s"), *GetTaskName().ToString());
    URZ_VoxelTerrainProbe::Run(World, Label);
    RZ_GenerationMemory::LogMemoryLine(Label);
}
