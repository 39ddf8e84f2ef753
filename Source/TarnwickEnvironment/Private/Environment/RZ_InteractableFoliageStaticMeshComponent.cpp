/*
 * Keeps foliage instances, their entries in a spatial grid and their registration for replacement
 * in step while the component plays. BeginPlay registers the component, enters its instances in
 * the grid and applies pending removals; EndPlay undoes the registration and the entries.
 * EnteredBoxes holds, by instance index, the box under which each instance was entered, and the
 * methods that add, move or remove instances update it together with the grid. Bulk additions with
 * custom data also leave out instances that the replacement subsystem has recorded as removed.
 * Collision bodies are created per instance on request and follow the same indices.
 */
#include "Environment/RZ_InteractableFoliageStaticMeshComponent.h"

#include "DeveloperSettings/TarnwickTags.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Foliage/RZ_FoliageReplacementWorldSubsystem.h"
#include "Libraries/RZ_StaticMeshFunctionLibrary.h"
#include "Physics/CollisionChannel.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_GridQueryManager.h"
#include "RZ_GridQuerySubsystem.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_InteractableFoliageStaticMeshComponent)
    .Property("GridQueryManager", &ThisClass::GridQueryManager, CPF_Transient)
    .Function("GetCustomDataValue", &ThisClass::GetCustomDataValue, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"InstanceIndex", "CustomDataIndex"})
    .Function("GetNumCustomDataFloats", &ThisClass::GetNumCustomDataFloatsForScript, FUNC_BlueprintCallable | FUNC_BlueprintPure, {});

// Components carrying this tag keep their custom data layout, as EnsureCustomDataSlots leaves them
// alone.
const FName URZ_InteractableFoliageStaticMeshComponent::PCGGeneratedComponentTag(TEXT("PCG Generated Component"));

namespace
{
bool IsUsableWorld(const UWorld* World)
{
    return IsValid(World) && !World->IsTearingDown();
}
}

// Gives null while the world is being torn down, so callers skip replacement work then.
URZ_FoliageReplacementWorldSubsystem* URZ_InteractableFoliageStaticMeshComponent::GetUsableReplacement() const
{
    UWorld* World = GetWorld();
    if (!IsUsableWorld(World)) return nullptr;
    URZ_FoliageReplacementWorldSubsystem* Replacement = World->GetSubsystem<URZ_FoliageReplacementWorldSubsystem>();
    return IsValid(Replacement) ? Replacement : nullptr;
}

bool URZ_InteractableFoliageStaticMeshComponent::HasUsableGrid() const
{
    return IsValid(GridQueryManager.Get());
}

// Without a valid mesh nothing below happens: no registration, no grid and no transform callback.
// The order matters: the mesh bounds must be set before the grid is filled, because InstanceBox
// transforms them, and pending removals come after the grid so that instances taken out through
// RemoveInstance already have entries to clear.
void URZ_InteractableFoliageStaticMeshComponent::BeginPlay()
{
    Super::BeginPlay();
    UStaticMesh* Mesh = GetStaticMesh();
    if (!IsValid(Mesh)) return;
    if (GetCollisionEnabled() == ECollisionEnabled::NoCollision)
    {
        bCanEverAffectNavigation = false;
        bNavigationRelevant = false;
    }
    if (URZ_FoliageReplacementWorldSubsystem* Replacement = GetUsableReplacement())
    {
        Replacement->RegisterComponentForReplacement(this);
        bRegisteredForReplacement = true;
    }
    if (URZ_StaticMeshFunctionLibrary::HasStaticMeshActorSettings(Mesh)) EnsureCustomDataSlots(ActorSettingsCustomDataFloats);
    MeshBoundingBox = Mesh->GetBoundingBox();
    InitializeGridQueryManager();
    if (URZ_FoliageReplacementWorldSubsystem* Replacement = GetUsableReplacement()) Replacement->ApplyPendingRemovals(this);
    TransformUpdated.AddUObject(this, &ThisClass::OnComponentTransformUpdated);
}

void URZ_InteractableFoliageStaticMeshComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    TransformUpdated.RemoveAll(this);
    if (bRegisteredForReplacement)
    {
        UWorld* World = GetWorld();
        // Looked up directly rather than through GetUsableReplacement, which returns null during
        // teardown; the component must still be unregistered then.
        URZ_FoliageReplacementWorldSubsystem* Replacement = World ? World->GetSubsystem<URZ_FoliageReplacementWorldSubsystem>() : nullptr;
        if (IsValid(Replacement)) Replacement->UnregisterComponentForReplacement(this);
        bRegisteredForReplacement = false;
    }
    DeregisterGridQueryManager();
    Super::EndPlay(EndPlayReason);
}

void URZ_InteractableFoliageStaticMeshComponent::InitializeGridQueryManager()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_FoliageInstancedStaticMeshComponent::InitializeGridQueryManager");
    UWorld* World = GetWorld();
    URZ_GridQuerySubsystem* Grids = IsUsableWorld(World) ? URZ_GridQuerySubsystem::Get(World) : nullptr;
    if (!IsValid(Grids)) return;
    const UTarnwickTags* Tags = UTarnwickTags::Get();
    const FGameplayTag GridTag = Tags ? Tags->TagGridQuery.GridQuery_InstancedFoliage : FGameplayTag();
    GridQueryManager = Grids->AddNewManager(this, URZ_GridQueryManager::StaticClass(), GridTag);
    // The record starts empty along with the new manager, then takes in the instances that were
    // added before play began.
    EnteredBoxes.Reset();
    EnterInstancesFrom(0);
}

void URZ_InteractableFoliageStaticMeshComponent::DeregisterGridQueryManager()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_FoliageInstancedStaticMeshComponent::DeregisterGridQueryManager");
    if (HasUsableGrid())
    {
        // Entries are removed with the box they were added under, not with one computed afresh,
        // since the instance may have moved since.
        for (int32 Index = 0; Index < EnteredBoxes.Num(); ++Index) GridQueryManager->RemoveInstance(EnteredBoxes[Index], Index);
    }
    // The manager stays with the grid queries; the component keeps no entries until it plays again.
    GridQueryManager = nullptr;
    EnteredBoxes.Reset();
}

// The box is in world space. An index without a transform yields a default-constructed box.
FBox URZ_InteractableFoliageStaticMeshComponent::InstanceBox(int32 InstanceIndex) const
{
    FTransform WorldTransform;
    if (!GetInstanceTransform(InstanceIndex, WorldTransform, true)) return FBox();
    return MeshBoundingBox.TransformBy(WorldTransform);
}

// Expects FirstIndex to equal the length of EnteredBoxes, so that no index is entered twice or
// skipped. With five instances present and two added, it starts at 5, enters 5 and 6, and leaves
// seven boxes. Without a grid it does nothing; InitializeGridQueryManager later starts from 0 and
// picks those instances up.
void URZ_InteractableFoliageStaticMeshComponent::EnterInstancesFrom(int32 FirstIndex)
{
    if (!HasUsableGrid()) return;
    for (int32 Index = FirstIndex; Index < GetInstanceCount(); ++Index)
    {
        const FBox Box = InstanceBox(Index);
        GridQueryManager->AddInstance(Box, Index);
        EnteredBoxes.SetNum(Index + 1);
        EnteredBoxes[Index] = Box;
    }
}

// Brings the grid up to date after a move. The instances already report their new transforms here,
// so just the recorded box can still identify the old entry. Instances whose box did not change
// are left as they are.
void URZ_InteractableFoliageStaticMeshComponent::ReenterInstances()
{
    if (!HasUsableGrid()) return;
    for (int32 Index = 0; Index < EnteredBoxes.Num(); ++Index)
    {
        const FBox Box = InstanceBox(Index);
        if (Box == EnteredBoxes[Index]) continue;
        GridQueryManager->RemoveInstance(EnteredBoxes[Index], Index);
        GridQueryManager->AddInstance(Box, Index);
        EnteredBoxes[Index] = Box;
    }
}

// Bound at the end of BeginPlay and unbound first in EndPlay. A move changes the world positions
// of the instances, so the component is registered again and pending removals are checked against
// the new places.
void URZ_InteractableFoliageStaticMeshComponent::OnComponentTransformUpdated(USceneComponent* UpdatedComponent)
{
    ReenterInstances();
    URZ_FoliageReplacementWorldSubsystem* Replacement = GetUsableReplacement();
    if (!Replacement) return;
    Replacement->RegisterComponentForReplacement(this);
    Replacement->ApplyPendingRemovals(this);
}

int32 URZ_InteractableFoliageStaticMeshComponent::AddInstance(const FTransform& InstanceTransform, bool bWorldSpace)
{
    // Taken before the base class appends, so that it marks the first new index.
    const int32 First = GetInstanceCount();
    const int32 Added = Super::AddInstance(InstanceTransform, bWorldSpace);
    EnterInstancesFrom(First);
    return Added;
}

TArray<int32> URZ_InteractableFoliageStaticMeshComponent::AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices,
                                                                      bool bWorldSpace, bool bUpdateNavigation)
{
    const int32 First = GetInstanceCount();
    TArray<int32> Added = Super::AddInstances(InstanceTransforms, bShouldReturnIndices, bWorldSpace, bUpdateNavigation);
    EnterInstancesFrom(First);
    RegisterCellsOf(InstanceTransforms, bWorldSpace);
    return Added;
}

// Registers the component at the world position of each given transform. Local positions go
// through the component transform: with an unrotated, unscaled component at X 1000, a local X of
// 50 registers at 1050. Does nothing until BeginPlay has registered the component.
void URZ_InteractableFoliageStaticMeshComponent::RegisterCellsOf(const TArray<FTransform>& InstanceTransforms, bool bWorldSpace)
{
    if (!bRegisteredForReplacement) return;
    URZ_FoliageReplacementWorldSubsystem* Replacement = GetUsableReplacement();
    if (!Replacement) return;
    const FTransform ComponentTransform = GetComponentTransform();
    for (const FTransform& Given : InstanceTransforms)
    {
        Replacement->RegisterComponentAt(this, bWorldSpace ? Given.GetTranslation() : ComponentTransform.TransformPosition(Given.GetTranslation()));
    }
}

// Adds just the instances that are not on the removal record. Returned indices therefore cover the
// kept instances and may be fewer than the transforms passed in, so they cannot be matched to the
// input by position. The caller's CustomData is edited in place to fit the kept ones.
TArray<int32> URZ_InteractableFoliageStaticMeshComponent::AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices,
                                                                      FInstancedStaticMeshCustomDataBlock& CustomData, bool bWorldSpace,
                                                                      bool bUpdateNavigation)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_InteractableFoliageStaticMeshComponent::AddInstances");
    const URZ_FoliageReplacementWorldSubsystem* Replacement = GetUsableReplacement();
    // During a restore nothing is filtered; otherwise instances still on the removal record could
    // not come back.
    const bool bFilter = Replacement && !Replacement->IsRestoring();
    TArray<FTransform> Kept;
    TArray<int32> Dropped;
    Kept.Reserve(InstanceTransforms.Num());
    for (int32 Position = 0; Position < InstanceTransforms.Num(); ++Position)
    {
        const FTransform& Given = InstanceTransforms[Position];
        const FTransform WorldTransform = bWorldSpace ? Given : Given * GetComponentTransform();
        if (bFilter && Replacement->IsInstanceRemoved(WorldTransform.GetTranslation(), GetStaticMesh())) Dropped.Add(Position);
        else Kept.Add(Given);
    }
    const int32 Floats = CustomData.NumCustomDataFloats;
    if (Floats > 0)
    {
        // Runs from the last dropped position to the first, so each removal leaves the offsets of
        // the earlier ones valid. With 3 floats per instance and positions 1 and 4 dropped, floats
        // 12 to 14 go first, then 3 to 5. A block too short to hold a position's floats is left
        // alone there.
        for (int32 Drop = Dropped.Num() - 1; Drop >= 0; --Drop)
        {
            const int64 Start = static_cast<int64>(Floats) * Dropped[Drop];
            if (Start + Floats <= CustomData.CustomData.Num()) CustomData.CustomData.RemoveAt(static_cast<int32>(Start), Floats);
        }
    }
    const int32 First = GetInstanceCount();
    TArray<int32> Added = Super::AddInstances(Kept, bShouldReturnIndices, CustomData, bWorldSpace, bUpdateNavigation);
    EnterInstancesFrom(First);
    // The dropped ones count too: their cells' restores must find this component.
    RegisterCellsOf(InstanceTransforms, bWorldSpace);
    return Added;
}

// Relies on the base class filling the gap with the last instance, and repeats that swap in the
// bodies, the grid and EnteredBoxes. Removing 1 of five instances clears entries 1 and 4, enters
// the box of 4 again under index 1, and moves that box into slot 1.
bool URZ_InteractableFoliageStaticMeshComponent::RemoveInstance(int32 InstanceIndex)
{
    // Read before the base class call, which lowers the count.
    const int32 Last = GetInstanceCount() - 1;
    if (!Super::RemoveInstance(InstanceIndex)) return false;
    if (!InstanceBodies.IsEmpty())
    {
        // The body array is sized lazily and may be shorter than the instance list, so it is
        // padded to the old count before the swap. With five instances and three slots, removing 1
        // would otherwise put body 2 in slot 1, although instance 4 moved there.
        InstanceBodies.SetNum(Last + 1);
        InstanceBodies.RemoveAtSwap(InstanceIndex);
    }
    if (!HasUsableGrid() || !EnteredBoxes.IsValidIndex(InstanceIndex)) return true;
    GridQueryManager->RemoveInstance(EnteredBoxes[InstanceIndex], InstanceIndex);
    if (InstanceIndex != Last && EnteredBoxes.IsValidIndex(Last))
    {
        GridQueryManager->RemoveInstance(EnteredBoxes[Last], Last);
        GridQueryManager->AddInstance(EnteredBoxes[Last], InstanceIndex);
    }
    EnteredBoxes.RemoveAtSwap(InstanceIndex);
    return true;
}

// The grid manager is kept, so instances added afterwards are entered again from index 0.
void URZ_InteractableFoliageStaticMeshComponent::ClearInstances()
{
    if (HasUsableGrid())
    {
        for (int32 Index = 0; Index < EnteredBoxes.Num(); ++Index) GridQueryManager->RemoveInstance(EnteredBoxes[Index], Index);
    }
    EnteredBoxes.Reset();
    InstanceBodies.Reset();
    Super::ClearInstances();
}

// Widens each instance's row of floats to Count, keeping old values and filling the rest with
// zero: going from 1 to 3 floats, two instances holding 5 and 7 become 5, 0, 0, 7, 0, 0. It never
// narrows, and does nothing when there are no instances.
void URZ_InteractableFoliageStaticMeshComponent::EnsureCustomDataSlots(int32 Count)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_InteractableFoliageStaticMeshComponent::EnsureCustomDataSlots");
    const int32 OldCount = GetNumCustomDataFloats();
    const int32 NumInstances = GetInstanceCount();
    if (OldCount >= Count || ComponentHasTag(PCGGeneratedComponentTag) || NumInstances == 0) return;
    TArray<float> Widened;
    Widened.SetNumZeroed(Count * NumInstances);
    for (int32 Instance = 0; Instance < NumInstances; ++Instance)
    {
        for (int32 Float = 0; Float < OldCount; ++Float)
        {
            const int32 From = Instance * OldCount + Float;
            if (From >= PerInstanceSMCustomData.Num()) break;
            Widened[Instance * Count + Float] = PerInstanceSMCustomData[From];
        }
    }
    // The engine resets the per-instance data when the float count changes, so the widened copy is
    // built beforehand and moved in afterwards.
    SetNumCustomDataFloats(Count);
    PerInstanceSMCustomData = MoveTemp(Widened);
    MarkRenderStateDirty();
}

// Values lie instance after instance: with 3 floats each, index 1 of instance 2 is at position 7.
// The sum is done in 64 bits so that large indices cannot wrap, and a position outside the array
// gives 0.
float URZ_InteractableFoliageStaticMeshComponent::GetCustomDataValue(int32 InstanceIndex, int32 CustomDataIndex) const
{
    const int64 Position = static_cast<int64>(CustomDataIndex) + static_cast<int64>(InstanceIndex) * GetNumCustomDataFloats();
    return Position >= 0 && Position < PerInstanceSMCustomData.Num() ? PerInstanceSMCustomData[static_cast<int32>(Position)] : 0.0f;
}

// Creates the body for one instance from the component's collision settings at the time of the
// call. A body that already exists is kept, so later changes to the component do not reach it
// through here.
void URZ_InteractableFoliageStaticMeshComponent::InitInstanceBody(int32 Index)
{
    InstanceBodies.SetNum(GetInstanceCount());
    if (!InstanceBodies.IsValidIndex(Index) || InstanceBodies[Index]) return;
    TSharedPtr<FBodyInstance> Body = MakeShared<FBodyInstance>();
    Body->CollisionEnabled = GetCollisionEnabled();
    Body->SetCollisionProfileName(GetCollisionProfileName());
    // Set after the profile name, which can bring responses of its own, so that the component's
    // response on each channel is what remains.
    for (int32 Channel = 0; Channel < FCollisionResponseContainer::NumChannels; ++Channel)
    {
        Body->SetResponseToChannel(static_cast<ECollisionChannel>(Channel), GetCollisionResponseToChannel(static_cast<ECollisionChannel>(Channel)));
    }
    // The body fills its own slot: the bodies of the other instances keep their indices.
    InstanceBodies[Index] = MoveTemp(Body);
}

// Null for an index out of range or a slot not yet filled. InstanceBodies owns the body, so the
// pointer should not be kept across removing or clearing instances.
const FBodyInstance* URZ_InteractableFoliageStaticMeshComponent::GetInstanceBody(int32 Index) const
{
    return InstanceBodies.IsValidIndex(Index) ? InstanceBodies[Index].get() : nullptr;
}
