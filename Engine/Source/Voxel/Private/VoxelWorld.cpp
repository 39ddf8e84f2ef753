/*
 * Runs a voxel world's runtime: it builds immutable terrain snapshots and steps a frame-counted
 * state machine that reports when a new state is done. A snapshot is rebuilt on demand when the
 * subsystem's stamp revision moves, whether Tick or a const getter notices first. Rebuilds,
 * explicit requests and view movement all meet in one pending flag, which AdvanceState consumes
 * when idle. CreateRuntime must come before any of this has an effect, and DestroyRuntime drops
 * the state and the collision surface together.
 */
#include "VoxelWorld.h"

#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelCollision.h"
#include "VoxelLog.h"
#include "VoxelSubsystem.h"

// Optional override for the Seed property, consulted only when a runtime builds its first terrain.
TFunction<int32(const AVoxelWorld&)> AVoxelWorld::GraphSeedSource;

AVoxelWorld::AVoxelWorld()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.bStartWithTickEnabled = true;
}

void AVoxelWorld::BeginPlay()
{
    Super::BeginPlay();
    if (bCreateRuntimeOnBeginPlay && !IsRuntimeCreated()) CreateRuntime();
}

void AVoxelWorld::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    DestroyRuntime();
    Super::EndPlay(EndPlayReason);
}

void AVoxelWorld::CreateRuntime()
{
    if (Runtime)
    {
        UE_LOG(LogVoxel, Verbose, "AVoxelWorld::CreateRuntime: %s already has a runtime.", *GetName());
        return;
    }
    Runtime = MakeShared<FVoxelRuntime>();
    // Must run before the log line below, which dereferences Terrain.
    RefreshTerrain();
    UE_LOG(LogVoxel, Log, "AVoxelWorld::CreateRuntime: %s created with seed %d.", *GetName(), Runtime->Terrain->GetSeed());
}

void AVoxelWorld::DestroyRuntime()
{
    if (!Runtime) return;
    // Queries already running hold the terrain snapshot they started with.
    Runtime.reset();
    SetVoxelTerrainCollision(*this, nullptr);
    UE_LOG(LogVoxel, Log, "AVoxelWorld::DestroyRuntime: %s destroyed its runtime.", *GetName());
}

// Const because it changes only the object Runtime points to, which lets the const getters refresh
// before they answer.
void AVoxelWorld::RefreshTerrain() const
{
    if (!Runtime) return;
    const UVoxelSubsystem* Subsystem = UVoxelSubsystem::Get(this);
    const uint64 Revision = Subsystem ? Subsystem->GetStampRevision() : 0;
    // Without a subsystem the revision stays 0, so the first snapshot is kept.
    if (Runtime->Terrain && Runtime->StampRevision == Revision) return;

    FVoxelTerrainDesc Desc;
    // A rebuild reuses the previous snapshot's seed, so new stamps never reshape the terrain
    // beneath them.
    Desc.Seed = Runtime->Terrain ? Runtime->Terrain->GetSeed() : (GraphSeedSource ? GraphSeedSource(*this) : Seed);
    Desc.Stack = LayerStack;
    Desc.Biomes = Biomes;
    Desc.BiomeSizeCm = BiomeSizeCm;
    Desc.WaterMetadata = WaterMetadata;
    Desc.WaterLevel = WaterLevel;
    if (Subsystem) Desc.Stamps = Subsystem->CollectStamps();
    Runtime->Terrain = std::make_shared<const FVoxelTerrain>(Desc);
    Runtime->StampRevision = Revision;
    Runtime->bStatePending = true;
    // Collision switches to the new snapshot at once, without waiting for the phases.
    SetVoxelTerrainCollision(*this, Runtime->Terrain);
}

TSharedPtr<const FVoxelTerrain> AVoxelWorld::GetTerrain() const
{
    RefreshTerrain();
    return Runtime ? Runtime->Terrain : nullptr;
}

int32 AVoxelWorld::GetRuntimeSeed() const
{
    return Runtime && Runtime->Terrain ? Runtime->Terrain->GetSeed() : 0;
}

bool AVoxelWorld::IsProcessingNewState() const
{
    if (!Runtime || CVarVoxelHoldNewStates.GetValueOnGameThread() != 0) return false;
    // Makes a stamp change count as pending even before the next Tick.
    RefreshTerrain();
    return Runtime->bStatePending || Runtime->Phase != EVoxelStatePhase::Idle;
}

// Reruns the phases without rebuilding the terrain. Requests made during a pass collapse into one
// further pass.
void AVoxelWorld::RequestNewState()
{
    if (Runtime) Runtime->bStatePending = true;
}

FVector AVoxelWorld::GetBuildCenter() const
{
    return Runtime && Runtime->bHasBuildCenter ? Runtime->BuildCenter : GetActorLocation();
}

bool AVoxelWorld::FindViewLocation(FVector& OutLocation) const
{
    const UWorld* World = GetWorld();
    APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    if (!Controller) return false;
    const APawn* Pawn = Controller->GetPawn();
    OutLocation = Pawn ? Pawn->GetActorLocation() : Controller->GetActorLocation();
    return true;
}

void AVoxelWorld::UpdateView()
{
    if (CVarVoxelFreezeCamera.GetValueOnGameThread() != 0) return;
    FVector View;
    if (!FindViewLocation(View)) return;
    // The first view only sets the centre; the terrain build has already marked a state pending.
    if (!Runtime->bHasBuildCenter)
    {
        Runtime->BuildCenter = View;
        Runtime->bHasBuildCenter = true;
        return;
    }
    if (FVector::Dist(View, Runtime->BuildCenter) > RebuildDistance)
    {
        Runtime->BuildCenter = View;
        Runtime->bStatePending = true;
    }
}

// Needs a runtime, which Tick checks. With FramesPerStatePhase at 2, Mesh starts and counts down
// to 1 on the first tick, Collision follows on the second, Navigation on the fourth, and the pass
// completes on the sixth. Values below 1 count as 1, giving three ticks.
void AVoxelWorld::AdvanceState()
{
    FVoxelRuntime& State = *Runtime;
    if (State.Phase == EVoxelStatePhase::Idle)
    {
        if (!State.bStatePending) return;
        State.bStatePending = false;
        State.Phase = EVoxelStatePhase::Mesh;
        State.FramesLeftInPhase = FramesPerStatePhase > 0 ? FramesPerStatePhase : 1;
    }
    if (--State.FramesLeftInPhase > 0) return;
    switch (State.Phase)
    {
    case EVoxelStatePhase::Mesh:
        State.Phase = EVoxelStatePhase::Collision;
        break;
    case EVoxelStatePhase::Collision:
        State.Phase = EVoxelStatePhase::Navigation;
        break;
    default:
        State.Phase = EVoxelStatePhase::Idle;
        break;
    }
    if (State.Phase != EVoxelStatePhase::Idle)
    {
        State.FramesLeftInPhase = FramesPerStatePhase > 0 ? FramesPerStatePhase : 1;
        return;
    }
    ++State.NumCompletedStates;
    UE_LOG(LogVoxel, Verbose, "AVoxelWorld: %s finished new state %d.", *GetName(), State.NumCompletedStates);
    // Kept last so listeners see the Idle phase and the new count, and because a listener may
    // reset Runtime, leaving State dangling.
    OnNewStateDone.Broadcast(this);
}

void AVoxelWorld::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (!Runtime) return;
    RefreshTerrain();
    UpdateView();
    // Holding freezes the phase countdown, while terrain and view changes above still accumulate
    // as pending.
    if (CVarVoxelHoldNewStates.GetValueOnGameThread() != 0) return;
    AdvanceState();
}

IMPLEMENT_ENUM(EVoxelStatePhase)
    .Value("Idle", EVoxelStatePhase::Idle)
    .Value("Mesh", EVoxelStatePhase::Mesh)
    .Value("Collision", EVoxelStatePhase::Collision)
    .Value("Navigation", EVoxelStatePhase::Navigation);

// RefreshTerrain reads the terrain properties only when it builds a snapshot, whereas
// FramesPerStatePhase and RebuildDistance are read during ticks.
IMPLEMENT_CLASS(AVoxelWorld)
    .Property("LayerStack", &ThisClass::LayerStack, CPF_Edit)
    .Property("Biomes", &ThisClass::Biomes, CPF_Edit)
    .Property("BiomeSizeCm", &ThisClass::BiomeSizeCm, CPF_Edit)
    .Property("WaterMetadata", &ThisClass::WaterMetadata, CPF_Edit)
    .Property("WaterLevel", &ThisClass::WaterLevel, CPF_Edit)
    .Property("Seed", &ThisClass::Seed, CPF_Edit)
    .Property("bEnableLumen", &ThisClass::bEnableLumen, CPF_Edit)
    .Property("bCreateRuntimeOnBeginPlay", &ThisClass::bCreateRuntimeOnBeginPlay, CPF_Edit)
    .Property("FramesPerStatePhase", &ThisClass::FramesPerStatePhase, CPF_Edit)
    .Property("RebuildDistance", &ThisClass::RebuildDistance, CPF_Edit);
