/*
 * Restores a field's saved placements at run time by building a PCG graph, generating it and
 * reporting the outcome in Status. BeginPlay or a Blueprint call enters ReprojectAtRuntime, which
 * checks the settings, wires the graph, sizes the bounds and starts a repeating timer.
 * TickReprojection waits for the voxel worlds when terrain is needed, starts generation once, then
 * watches for a timeout or an early stop. A run ends in OnRuntimeGenerated or FailReprojection,
 * and both clear the timer. bRuntimeGenerationStarted separates waiting from generating, and the
 * two counters come from the graph's projection filter.
 */
#include "RZ_PCGPaintField.h"

#include "Components/BoxComponent.h"
#include "Components/SceneComponent.h"
#include "Elements/PCGBasicElements.h"
#include "Elements/PCGStaticMeshSpawner.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "Logging/LogMacros.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "RZ_PCGPaintNodes.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelAssets.h"
#include "VoxelWorld.h"

#include <limits>

namespace
{
// What the runtime graph's nodes are called.
const FName PaintSavedNode(TEXT("SavedPoints"));
// Edges are wired by node name, so these names must stay distinct within the graph.
const FName PaintWaitNode(TEXT("WaitForVoxelWorld"));
const FName PaintProjectNode(TEXT("VoxelProjection"));
const FName PaintFilterNode(TEXT("ProjectionFilter"));
const FName PaintSpawnerNode(TEXT("Spawner"));
const FName FieldSpawnerMeshAttribute(TEXT("Mesh"));

// Whether the spawner places each point's mesh from its "Mesh" attribute: a select-by-attribute
// selector naming it, or no selector and the attribute named in the settings themselves.
bool SelectsMeshesByMeshAttribute(const UPCGStaticMeshSpawnerSettings& Spawner)
{
    if (!Spawner.MeshSelectorParameters) return Spawner.MeshAttribute == FieldSpawnerMeshAttribute;
    // Any other kind of selector makes this cast null, and the spawner is refused.
    const UPCGMeshSelectorByAttribute* ByAttribute = Cast<UPCGMeshSelectorByAttribute>(Spawner.MeshSelectorParameters.Get());
    return ByAttribute && ByAttribute->AttributeName == FieldSpawnerMeshAttribute;
}
}

ARZ_PCGPaintField::ARZ_PCGPaintField()
{
    // Polling is done by ReprojectionTimer and only during a run, so the actor needs no tick.
    PrimaryActorTick.bCanEverTick = false;
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    FieldBounds = CreateDefaultSubobject<UBoxComponent>(TEXT("FieldBounds"));
    FieldBounds->SetupAttachment(RootComponent);
    FieldBounds->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    FieldBounds->SetHiddenInGame(true);
    // Half-sizes, so a cube 100 units wide until ReprojectAtRuntime fits the box to the
    // placements.
    FieldBounds->SetBoxExtent(FVector(50.0, 50.0, 50.0));
    PCGComponent = CreateDefaultSubobject<UPCGComponent>(TEXT("PCG"));
    // Generation must wait for TickReprojection to ask for it, because the graph is built at run
    // time and the terrain may not be ready earlier.
    PCGComponent->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
}

bool ARZ_PCGPaintField::IsUsableScale(const FVector& Scale)
{
    // (2, 2, 2) passes; (2, 2, 2.1), zero and (-1, -1, -1) fail, and so does NaN because its
    // comparisons are false. The positive X lets ReprojectAtRuntime divide by it, and the
    // uniformity keeps a composed transform free of shear.
    return Scale.X > 1e-8 && FMath::Abs(Scale.Y - Scale.X) <= 1e-8 && FMath::Abs(Scale.Z - Scale.X) <= 1e-8;
}

FTransform ARZ_PCGPaintField::GetFieldTransform() const
{
    const USceneComponent* Root = GetRootComponent();
    return Root ? Root->GetComponentTransform() : FTransform::Identity;
}

FTransform ARZ_PCGPaintField::ComposePlacement(const FRZ_PCGPaintPlacement& Placement) const
{
    // The left transform is applied first, so the order matters: a local location of (100, 0, 0)
    // in an unrotated field at (1000, 0, 0) with scale 2 lands at (1200, 0, 0).
    return Placement.LocalTransform * GetFieldTransform();
}

FVector ARZ_PCGPaintField::PlacementWorldNormal(const FRZ_PCGPaintPlacement& Placement) const
{
    // Position has no bearing on a direction, and a positive uniform scale does not turn one, so
    // the rotation is enough. The length of LocalNormal is kept; the projection filter normalizes
    // the result itself.
    return GetFieldTransform().GetRotation().RotateVector(Placement.LocalNormal);
}

double ARZ_PCGPaintField::NowSeconds() const
{
    // Real time is not slowed by time dilation and runs on through a pause, so both count towards
    // the timeout.
    const UWorld* World = GetWorld();
    return World ? World->GetRealTimeSeconds() : 0.0;
}

void ARZ_PCGPaintField::CleanupGenerated()
{
    if (PCGComponent) PCGComponent->CleanupLocal(true);
}

void ARZ_PCGPaintField::BeginPlay()
{
    Super::BeginPlay();
    if (PlacementMode != ERZ_PCGPaintPlacementMode::ReprojectOnSpawn) return;
    // Removes output generated earlier, so old instances do not stand beside the reprojected ones.
    // In this mode it is gone even if the start is refused or left to a later call.
    CleanupGenerated();
    if (bAutoReprojectOnBeginPlay)
        ReprojectAtRuntime();
    else
        Status = TEXT("Waiting for the POI to call ReprojectAtRuntime.");
}

void ARZ_PCGPaintField::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Neither the timer nor the component's event may call back into an actor that has left play.
    // Resetting the handle lets a later run bind again.
    if (UWorld* World = GetWorld()) World->GetTimerManager().ClearTimer(ReprojectionTimer);
    if (PCGComponent && GeneratedHandle.IsValid()) PCGComponent->OnPCGGraphGeneratedExternal.Remove(GeneratedHandle);
    GeneratedHandle.Reset();
    Super::EndPlay(EndPlayReason);
}

bool ARZ_PCGPaintField::ReprojectAtRuntime()
{
    UWorld* World = GetWorld();
    if (!World || !World->IsGameWorld() || PlacementMode != ERZ_PCGPaintPlacementMode::ReprojectOnSpawn || !PCGComponent) return false;
    // An active timer marks a run that is waiting or generating. A second start would replace the
    // graph and zero the counters under it.
    if (World->GetTimerManager().IsTimerActive(ReprojectionTimer) || PCGComponent->IsGenerating()) return false;

    if (!bHasSavedPlacements || !HasUsableScale())
    {
        FailReprojection(TEXT("Regenerate and save this field in the editor before runtime reprojection; use positive uniform actor scale."));
        return false;
    }
    // The finite test is needed beside the lower limit: NaN < 1 is false and would pass, and an
    // infinite timeout would never expire.
    if (!FMath::IsFinite(MaxReprojectionDistance) || !FMath::IsFinite(RuntimeTimeoutSeconds) || MaxReprojectionDistance < 1.0f || RuntimeTimeoutSeconds < 1.0f)
    {
        FailReprojection(TEXT("Runtime distance and timeout must be finite and at least 1."));
        return false;
    }
    // One voxel placement is enough to need terrain. An empty array gives false, so a field with
    // nothing saved needs no stack or layer, though it still needs a usable spawner.
    bNeedsVoxelTerrain = SavedPlacements.ContainsByPredicate([](const FRZ_PCGPaintPlacement& Placement) { return !Placement.bStaticMeshSurface; });
    UVoxelLayerStack* Stack = bNeedsVoxelTerrain ? RuntimeLayerStack.LoadSynchronous() : nullptr;
    UVoxelLayer* Layer = bNeedsVoxelTerrain ? RuntimeLayer.LoadSynchronous() : nullptr;
    UPCGStaticMeshSpawnerSettings* Spawner = SpawnerTemplate.LoadSynchronous();
    const bool bTerrainUsable = !bNeedsVoxelTerrain || (Stack && Layer && Stack->Layers.Contains(Layer));
    // The painted meshes travel only in the "Mesh" attribute, so a spawner that chooses its meshes
    // otherwise would ignore them.
    if (!bTerrainUsable || !Spawner || !SelectsMeshesByMeshAttribute(*Spawner))
    {
        FailReprojection(TEXT("Check the Mesh-attribute spawner and, for voxel placements, the runtime stack/layer."));
        return false;
    }

    // Comes after every check, so a refused call leaves the existing output in place.
    CleanupGenerated();
    VoxelReprojectedCount = 0;
    StaticMeshRetainedCount = 0;
    if (SavedPlacements.IsEmpty())
    {
        Status = TEXT("No saved placement points.");
        return true;
    }

    // A new graph for each run, since its shape depends on bNeedsVoxelTerrain. The RuntimeGraph
    // property keeps it referenced while the component uses it.
    RuntimeGraph = NewObject<UPCGGraph>(this);
    RuntimeGraph->AddNodeOfClass(URZ_PCGPaintSavedPoints::StaticClass(), PaintSavedNode);
    // Names the node that feeds the filter: the projection when there is terrain, otherwise the
    // saved points directly. In the second case that node adds no points, but its output still
    // carries the index attribute without which the filter cancels.
    FName Projected = PaintSavedNode;
    if (bNeedsVoxelTerrain)
    {
        RuntimeGraph->AddNodeOfClass(UPCGWaitForVoxelWorldSettings::StaticClass(), PaintWaitNode);
        UPCGVoxelProjectionSettings* Projection = NewObject<UPCGVoxelProjectionSettings>(RuntimeGraph);
        Projection->Layer.Stack = Stack;
        Projection->Layer.Layer = Layer;
        Projection->Tolerance = 1.0f;
        Projection->KillDistance = 1.0f;
        Projection->MaxSteps = 32;
        // The filter compares the projected up axis with the saved normal. Without this the point
        // would keep the rotation it was given from that same normal, and the test would tell
        // nothing.
        Projection->bUpdateRotation = true;
        Projection->bForceDirection = false;
        RuntimeGraph->AddNodeWithSettings(Projection, PaintProjectNode);
        RuntimeGraph->AddEdge(PaintSavedNode, TEXT("Out"), PaintWaitNode, TEXT("In"));
        RuntimeGraph->AddEdge(PaintWaitNode, TEXT("Out"), PaintProjectNode, TEXT("In"));
        Projected = PaintProjectNode;
    }
    RuntimeGraph->AddNodeOfClass(URZ_PCGPaintProjectionFilter::StaticClass(), PaintFilterNode);
    RuntimeGraph->AddNodeWithSettings(Spawner, PaintSpawnerNode);
    RuntimeGraph->AddEdge(Projected, TEXT("Out"), PaintFilterNode, TEXT("In"));
    RuntimeGraph->AddEdge(PaintFilterNode, TEXT("Out"), PaintSpawnerNode, TEXT("In"));
    PCGComponent->SetGraph(RuntimeGraph);

    // The bounds around every placement, with room for the largest reprojection.
    FVector Min(std::numeric_limits<double>::max());
    // Min starts at the largest double and Max at the most negative one, so the first placement
    // replaces both. The array is known not to be empty here.
    FVector Max(std::numeric_limits<double>::lowest());
    for (const FRZ_PCGPaintPlacement& Placement : SavedPlacements)
    {
        const FVector Location = Placement.LocalTransform.GetLocation();
        Min = Min.ComponentMin(Location);
        Max = Max.ComponentMax(Location);
    }
    // The box is relative to the root while the distance is in world units, hence the division:
    // 100 at scale 2 gives 50 + 1 = 51. The extra unit leaves some room beyond the limit.
    const double Margin = MaxReprojectionDistance / GetActorScale3D().X + 1.0;
    FieldBounds->SetRelativeLocation((Min + Max) * 0.5);
    // With X from 0 to 200 and a margin of 51, the centre is 100 and the half-size 151.
    FieldBounds->SetBoxExtent((Max - Min) * 0.5 + FVector(Margin));

    // The binding outlasts a run, so it is made only once; binding again would call the handler
    // twice for each generation.
    if (!GeneratedHandle.IsValid()) GeneratedHandle = PCGComponent->OnPCGGraphGeneratedExternal.AddUObject(this, &ARZ_PCGPaintField::OnRuntimeGenerated);
    bRuntimeGenerationStarted = false;
    ReprojectionStartSeconds = NowSeconds();
    Status = bNeedsVoxelTerrain ? TEXT("Waiting for destination voxel terrain...") : TEXT("Restoring static-mesh placements...");
    // The timer keeps running after generation starts, because TickReprojection also detects a
    // timeout or a stop.
    World->GetTimerManager().SetTimer(ReprojectionTimer, this, &ARZ_PCGPaintField::TickReprojection, 0.1f, true, 0.1f);
    return true;
}

void ARZ_PCGPaintField::TickReprojection()
{
    // One limit covers both the wait for terrain and the generation, counted from the start of the
    // run.
    if (NowSeconds() - ReprojectionStartSeconds > RuntimeTimeoutSeconds)
    {
        FailReprojection(TEXT("Runtime reprojection timed out. Check the destination voxel world, stack/layer, and PCG diagnostics."));
        return;
    }
    if (!bRuntimeGenerationStarted)
    {
        if (bNeedsVoxelTerrain)
        {
            const UVoxelLayerStack* Stack = RuntimeLayerStack.Get();
            bool bAnyMatching = false;
            for (TActorIterator<AVoxelWorld> It(GetWorld()); It; ++It)
            {
                // Worlds on other stacks do not hold up the run, but every world on this stack
                // must be created and settled before generation starts.
                if (It->LayerStack != Stack) continue;
                bAnyMatching = true;
                if (!It->IsRuntimeCreated() || It->IsProcessingNewState()) return;
            }
            // No matching world yet is not a failure: one may still appear, and the timeout ends
            // the wait.
            if (!bAnyMatching) return;
        }
        // Set before GenerateLocal, since OnRuntimeGenerated ignores events while it is false and
        // FailReprojection cleans up only when it is true.
        bRuntimeGenerationStarted = true;
        Status = TEXT("Reprojecting saved placements...");
        if (!PCGComponent->GenerateLocal(true)) FailReprojection(TEXT("PCG could not schedule runtime reprojection. Check that the component is activated."));
        return;
    }
    // A completed run has already cleared the timer in OnRuntimeGenerated, so a tick that finds
    // the component idle means generation ended without that event.
    if (!PCGComponent->IsGenerating()) FailReprojection(TEXT("Runtime reprojection stopped before completion. Check PCG diagnostics."));
}

void ARZ_PCGPaintField::OnRuntimeGenerated(UPCGComponent* GeneratedComponent)
{
    // The event can also come from a generation this run did not start; the flag keeps such an
    // event from ending the wait.
    if (GeneratedComponent != PCGComponent || !bRuntimeGenerationStarted) return;
    if (UWorld* World = GetWorld()) World->GetTimerManager().ClearTimer(ReprojectionTimer);
    // With 10 saved placements, 6 voxel points kept and 3 static-mesh ones, this reads "Prepared 9
    // of 10 points"; the tenth was lost in projection or filtering.
    Status = FString::Printf(TEXT("Prepared %d of %d points (%d voxel reprojected, %d static-mesh retained). See PCG spawner diagnostics."),
                             VoxelReprojectedCount + StaticMeshRetainedCount, SavedPlacements.Num(), VoxelReprojectedCount, StaticMeshRetainedCount);
    bRuntimeGenerationStarted = false;
}

void ARZ_PCGPaintField::FailReprojection(const FString& Message)
{
    if (UWorld* World = GetWorld()) World->GetTimerManager().ClearTimer(ReprojectionTimer);
    // Refusals before generation also come through here, and they must not remove output that is
    // already in place. Only a generation that had started is cleaned up.
    if (bRuntimeGenerationStarted) CleanupGenerated();
    bRuntimeGenerationStarted = false;
    Status = Message;
    UE_LOG(LogTemp, Error, TEXT("PCG Paint %s: %s"), *GetPathName(), *Message);
}

IMPLEMENT_STRUCT(FRZ_PCGPaintPlacement)
    .Property("LocalTransform", &FRZ_PCGPaintPlacement::LocalTransform, CPF_Edit)
    .Property("LocalNormal", &FRZ_PCGPaintPlacement::LocalNormal, CPF_Edit)
    .Property("Mesh", &FRZ_PCGPaintPlacement::Mesh, CPF_Edit)
    .Property("Seed", &FRZ_PCGPaintPlacement::Seed, CPF_Edit)
    .Property("bStaticMeshSurface", &FRZ_PCGPaintPlacement::bStaticMeshSurface, CPF_Edit);

// RuntimeGraph is registered as transient because each run builds it anew, so it is not saved with
// the actor.
IMPLEMENT_CLASS(ARZ_PCGPaintField)
    .Property("PCGComponent", &ThisClass::PCGComponent, CPF_None)
    .Property("VoxelWorld", &ThisClass::VoxelWorld, CPF_Edit)
    .Property("BrushRadius", &ThisClass::BrushRadius, CPF_Edit)
    .Property("BrushFalloff", &ThisClass::BrushFalloff, CPF_Edit)
    .Property("BrushDepth", &ThisClass::BrushDepth, CPF_Edit)
    .Property("RandomSeed", &ThisClass::RandomSeed, CPF_Edit)
    .Property("KeepPercentage", &ThisClass::KeepPercentage, CPF_Edit)
    .Property("OffsetMin", &ThisClass::OffsetMin, CPF_Edit)
    .Property("OffsetMax", &ThisClass::OffsetMax, CPF_Edit)
    .Property("ScaleMin", &ThisClass::ScaleMin, CPF_Edit)
    .Property("ScaleMax", &ThisClass::ScaleMax, CPF_Edit)
    .Property("bUniformScale", &ThisClass::bUniformScale, CPF_Edit)
    .Property("bAlignToSurface", &ThisClass::bAlignToSurface, CPF_Edit)
    .Property("bAutoReprojectOnBeginPlay", &ThisClass::bAutoReprojectOnBeginPlay, CPF_Edit)
    .Property("MaxReprojectionDistance", &ThisClass::MaxReprojectionDistance, CPF_Edit)
    .Property("RuntimeTimeoutSeconds", &ThisClass::RuntimeTimeoutSeconds, CPF_Edit)
    .Property("RuntimeLayerStack", &ThisClass::RuntimeLayerStack, CPF_Edit)
    .Property("RuntimeLayer", &ThisClass::RuntimeLayer, CPF_Edit)
    .Property("SpawnerTemplate", &ThisClass::SpawnerTemplate, CPF_Edit)
    .Property("bHasSavedPlacements", &ThisClass::bHasSavedPlacements, CPF_Edit)
    .Property("SavedPlacements", &ThisClass::SavedPlacements, CPF_Edit)
    .Property("Status", &ThisClass::Status, CPF_Edit)
    .Property("FieldBounds", &ThisClass::FieldBounds, CPF_None)
    .Property("PaintGraph", &ThisClass::PaintGraph, CPF_Edit)
    .Property("GraphSpawnerTemplate", &ThisClass::GraphSpawnerTemplate, CPF_Edit)
    .Property("RuntimeGraph", &ThisClass::RuntimeGraph, CPF_Transient)
    .Function("ReprojectAtRuntime", &ThisClass::ReprojectAtRuntime, FUNC_BlueprintCallable)
    .Function("OnRuntimeGenerated", &ThisClass::OnRuntimeGenerated, FUNC_None, {"GeneratedComponent"});
