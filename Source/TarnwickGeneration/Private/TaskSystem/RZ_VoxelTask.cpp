/*
 * Base for tasks that deal with voxel worlds: it collects them when the task is created and tells
 * whether any is still processing a new state. One check searches a given world afresh, the other
 * uses the collected list.
 */
#include "TaskSystem/RZ_VoxelTask.h"

#include "EngineUtils.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Kismet/GameplayStatics.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelWorld.h"

void URZ_VoxelTask::OnTaskCreated()
{
    Super::OnTaskCreated();
    TArray<AActor*> Actors;
    UGameplayStatics::GetAllActorsOfClass(this, AVoxelWorld::StaticClass(), Actors);
    for (AActor* Actor : Actors)
    {
        if (AVoxelWorld* VoxelWorld = Cast<AVoxelWorld>(Actor)) CachedVoxelWorlds.Add(VoxelWorld);
    }
}

bool URZ_VoxelTask::IsAnyVoxelWorldProcessing(const UWorld* World)
{
    if (!World) return false;
    for (TActorIterator<AVoxelWorld> It(World); It; ++It)
    {
        if ((*It)->IsProcessingNewState()) return true;
    }
    return false;
}

// Sees only worlds that existed when the task was created; those destroyed since then are skipped.
bool URZ_VoxelTask::IsAnyCachedVoxelWorldProcessing() const
{
    for (const TObjectPtr<AVoxelWorld>& VoxelWorld : CachedVoxelWorlds)
    {
        if (IsValid(VoxelWorld.Get()) && VoxelWorld->IsProcessingNewState()) return true;
    }
    return false;
}

IMPLEMENT_CLASS(URZ_VoxelTask)
    .Abstract()
    .Property("CachedVoxelWorlds", &ThisClass::CachedVoxelWorlds, CPF_Transient);
