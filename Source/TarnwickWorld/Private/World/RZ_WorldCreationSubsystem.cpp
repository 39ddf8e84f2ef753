/*
 * Chooses the seed of a voxel world and runs the tasks that build it. OnWorldBeginPlay lets any
 * net mode but a client choose the seed, then waits on the seed actor, which leads through
 * OnSeedReady to StartWorldCreation. That method hands the task collection to the tasks subsystem,
 * and OnWorldCreated closes the run by setting the finished flag, settling the world's creation
 * marker and broadcasting. Maps without a voxel world pass through without a seed or tasks.
 */
#include "World/RZ_WorldCreationSubsystem.h"

#include "Engine/AssetManager.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "World/RZ_MutatorSubsystem.h"
#include "World/RZ_MutatorSyncActor.h"
#include "HAL/IConsoleManager.h"
#include "Logging/StructuredLog.h"
#include "Misc/OutputDevice.h"
#include "RZ_TasksCollection.h"
#include "RZ_TasksSubsystem.h"
#include "RZ_VoxelWorldSettings.h"
#include "RZ_WorldSeedSubsystem.h"
#include "RZ_WorldSeedSubsystemActor.h"
#include "Engine/GameInstance.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelWorld.h"
#include "World/RZ_WorldLifecycleSubsystem.h"

#include <algorithm>
#include <random>

IMPLEMENT_CLASS(URZ_WorldCreationSubsystem)
    .Property("bHasFinishedWorldCreation", &ThisClass::bHasFinishedWorldCreation)
    .Property("WorldCreationTaskHandle", &ThisClass::WorldCreationTaskHandle)
    .Function("OnWorldCreated", &ThisClass::OnWorldCreated, FUNC_None, {"CompletedTaskHandle"})
    .Function("GetHasFinishedWorldCreation", &ThisClass::GetHasFinishedWorldCreation,
              FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const);

void URZ_WorldCreationSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    FOutputDeviceNull Ignored;
    // Both console settings are applied as the subsystem starts; their output goes to a null
    // device and is dropped.
    IConsoleManager::Get().ProcessUserConsoleInput(TEXT("r.AsyncCacheMeshDrawCommands 0"), Ignored, GetWorld());
    IConsoleManager::Get().ProcessUserConsoleInput(TEXT("voxel.HideTaskCount 1"), Ignored, GetWorld());
}

// A mutator seed other than -1 beats the stored seed, and a stored seed of 0 means none was chosen
// yet. The random value is then cut to 15 bits and moved into 1 to 32767, so it can be neither 0
// nor -1: 40000 becomes 7232 and then 7233, while 32767 is capped to 32766 and gives 32767.
int32 URZ_WorldCreationSubsystem::ChooseSeed(int32 StoredSeed, int32 MutatorSeed, int32 RandomValue)
{
    int32 Seed = StoredSeed;
    if (Seed == 0) Seed = std::min(RandomValue & 0x7FFF, 32766) + 1;
    if (MutatorSeed != -1) Seed = MutatorSeed;
    return Seed;
}

namespace
{
// Random bits from the system's entropy source. Not rand(): nothing seeds it, so every process
// would draw the same sequence.
int32 RandomBits()
{
    std::random_device Entropy;
    return static_cast<int32>(Entropy() & 0x7FFFFFFFu);
}

bool HasVoxelWorld(UWorld& World)
{
    for (TActorIterator<AVoxelWorld> It(&World); It; ++It)
    {
        if (IsValid(*It)) return true;
    }
    return false;
}
}

int32 URZ_WorldCreationSubsystem::DrawRandomSeed()
{
    return ChooseSeed(0, -1, RandomBits());
}

void URZ_WorldCreationSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    // Clients do not choose; they take the seed from the seed actor below. On the choosing side
    // this has to come first, so that the seed actor has a value to report.
    if (InWorld.GetNetMode() != NM_Client) ChooseAndSetSeed(InWorld);

    ARZ_WorldSeedSubsystemActor* SeedActor = URZ_WorldSeedSubsystem::GetWorldSeedActor(&InWorld);
    if (!SeedActor)
    {
        UE_LOG(LogTarnwick, Log, TEXT("URZ_WorldCreationSubsystem::OnWorldBeginPlay: %s has no world seed actor"), *InWorld.GetName());
        return;
    }
    SeedActor->CallWhenSeedReady(FRZ_OnWorldSeedReady::CreateUObject(this, &URZ_WorldCreationSubsystem::OnSeedReady));
}

void URZ_WorldCreationSubsystem::ChooseAndSetSeed(UWorld& InWorld)
{
    UGameInstance* GameInstance = InWorld.GetGameInstance();
    ARZ_WorldSeedSubsystemActor* SeedActor = URZ_WorldSeedSubsystem::GetWorldSeedActor(&InWorld);
    // A map without voxel terrain (a menu, the entry map) creates no world, so it has no seed to
    // choose either.
    if (!HasVoxelWorld(InWorld))
    {
        UE_LOG(LogTarnwick, Verbose, TEXT("URZ_WorldCreationSubsystem: %s has no voxel world, so no seed is chosen"), *InWorld.GetName());
        return;
    }
    if (!GameInstance || !SeedActor)
    {
        UE_LOG(LogTarnwick, Verbose, TEXT("URZ_WorldCreationSubsystem: %s has no game instance or seed actor to choose a seed for"),
               *InWorld.GetName());
        return;
    }
    URZ_WorldLifecycleSubsystem* Lifecycle = GameInstance->GetSubsystem<URZ_WorldLifecycleSubsystem>();
    const URZ_MutatorSubsystem* Mutators = GameInstance->GetSubsystem<URZ_MutatorSubsystem>();
    const int32 StoredSeed = Lifecycle ? Lifecycle->GetWorldInfo().Seed : 0;
    const int32 MutatorSeed = Mutators ? Mutators->GetMutators().Seed : -1;
    // Entropy is drawn only when there is no stored seed, the one case in which ChooseSeed reads
    // the random value.
    const int32 Seed = ChooseSeed(StoredSeed, MutatorSeed, StoredSeed == 0 ? RandomBits() : 0);
    SeedActor->SetWorldSeed(Seed);

    // The world keeps the seed it was generated with, so it regenerates the same when played again.
    if (Lifecycle && Seed != StoredSeed && Seed != 0 && Lifecycle->HasValidWorldInfo())
    {
        Lifecycle->SetCurrentWorldSeed(Seed);
    }
}

void URZ_WorldCreationSubsystem::OnSeedReady(int32 Seed)
{
    StartWorldCreation(Seed, false);
}

// Runs at most once per world unless bForce is set: a running task, a finished creation or a seed
// of -1 stops it. Even a forced start needs a voxel world and a valid task collection.
void URZ_WorldCreationSubsystem::StartWorldCreation(int32 Seed, bool bForce)
{
    if (!bForce && (WorldCreationTaskHandle.IsValid() || bHasFinishedWorldCreation || Seed == -1)) return;
    UWorld* World = GetWorld();
    if (!World) return;
    if (!HasVoxelWorld(*World)) return;

    const FPrimaryAssetId CollectionId = GetDefault<URZ_VoxelWorldSettings>()->VoxelTaskCollectionId;
    UObject* Found = UAssetManager::IsInitialized() ? UAssetManager::Get().GetPrimaryAssetObject(CollectionId) : nullptr;
    URZ_TasksCollection* Collection = Cast<URZ_TasksCollection>(Found);
    if (!IsValid(Collection))
    {
        UE_LOGFMT(LogTarnwick, Error, "Failed to load Voxel Tasks Collection with id '{0}'!",
                  FString::Printf(TEXT("%s:%s"), *CollectionId.PrimaryAssetType.ToString(), *CollectionId.PrimaryAssetName.ToString()));
        return;
    }
    URZ_TasksSubsystem* Tasks = World->GetSubsystem<URZ_TasksSubsystem>();
    if (!Tasks) return;
    WorldCreationTaskHandle = Tasks->RunTasks(Collection, FRZ_OnTasksFinished::CreateUObject(this, &URZ_WorldCreationSubsystem::OnWorldCreated));
}

void URZ_WorldCreationSubsystem::OnWorldCreated(FRZ_TaskHandle CompletedTaskHandle)
{
    // The handle is cleared and the flag set before the broadcasts, so listeners already find the
    // creation finished.
    WorldCreationTaskHandle = FRZ_TaskHandle(0);
    bHasFinishedWorldCreation = true;
    UWorld* World = GetWorld();
    if (URZ_WorldLifecycleSubsystem* Lifecycle = World ? URZ_WorldLifecycleSubsystem::Get(World->GetGameInstance()) : nullptr)
    {
        // Removes the marker that would make a later run treat this world as half-made, so it must
        // happen only here, after the tasks are done.
        if (Lifecycle->HasValidWorldInfo()) Lifecycle->MarkWorldCreationFinished(Lifecycle->GetWorldInfo().Name);
    }
    OnAnyWorldCreationFinished().Broadcast(World);
    WorldCreationFinished.Broadcast();
}

// One event shared by the subsystems of all worlds, built on first use; the world passed along
// tells listeners which one finished.
FRZ_OnAnyWorldCreationFinished& URZ_WorldCreationSubsystem::OnAnyWorldCreationFinished()
{
    static FRZ_OnAnyWorldCreationFinished Event;
    return Event;
}
