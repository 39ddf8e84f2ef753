/*
 * Drives the life of a generating component and supplies the bounds and positions that tie it to
 * the world. Registering announces the component to the world's subsystem, Generate schedules a
 * task there, and OnGenerationDone stores the result. What a run creates is collected through
 * AddToManagedResources and released before the next run, on cleanup or on destruction. Local
 * components, which belong to a cell, skip registration and the start on load. The subsystem may
 * be absent, so each lookup is checked for null.
 */
#include "PCGComponent.h"

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "PCGGenSourceComponent.h"
#include "PCGGraph.h"
#include "PCGManagedResource.h"
#include "PCGPartitionActor.h"
#include "PCGSubsystem.h"
#include "PCGVolume.h"
#include "GameFramework/Volume.h"
#include "UObject/GCObject.h"
#include "UObject/ReflectionBuilder.h"

UPCGComponent::UPCGComponent()
{
    PrimaryComponentTick.bCanEverTick = false;
}

// Returns true only if a task was scheduled. A component that is already generating is left alone
// unless bForce is set, in which case the running task is cancelled first.
bool UPCGComponent::Generate(bool bForce)
{
    UPCGSubsystem* Subsystem = UPCGSubsystem::GetInstance(GetWorld());
    if (!Graph || !Subsystem || !bActivated) return false;
    if (IsGenerating())
    {
        if (!bForce) return false;
        // Listeners of the cancellation see an idle component.
        CurrentGenerationTask = InvalidPCGTaskId;
        Subsystem->CancelGeneration(this);
    }
    // What the last generation made goes before the next one makes it again.
    ReleaseManagedResources();
    CurrentGenerationTask = Subsystem->ScheduleGeneration(this);
    return CurrentGenerationTask != InvalidPCGTaskId;
}

void UPCGComponent::AddToManagedResources(UPCGManagedResource* Resource)
{
    // Stored once even if added twice, so Release runs once per resource in a pass.
    if (Resource) GeneratedResources.AddUnique(Resource);
}

// Walks the live list, so the callback must not add or remove resources.
void UPCGComponent::ForEachManagedResource(TFunctionRef<void(UPCGManagedResource*)> Function) const
{
    for (UPCGManagedResource* Resource : GeneratedResources)
    {
        if (Resource) Function(Resource);
    }
}

void UPCGComponent::ReleaseManagedResources()
{
    TSet<TSoftObjectPtr<AActor>> ActorsToDelete;
    TArray<TObjectPtr<UPCGManagedResource>> Kept;
    // Iterates over a copy, so a Release that changes the list does not disturb the loop.
    for (UPCGManagedResource* Resource : TArray<TObjectPtr<UPCGManagedResource>>(GeneratedResources))
    {
        // A resource that returns false is not finished and stays listed, to be asked again at the
        // next release.
        if (Resource && !Resource->Release(true, ActorsToDelete)) Kept.Add(Resource);
    }
    GeneratedResources = MoveTemp(Kept);
    // Actors are destroyed after all resources have let go. The set holds each actor once, and the
    // soft reference resolves to null if the actor is already gone.
    for (const TSoftObjectPtr<AActor>& Reference : ActorsToDelete)
    {
        AActor* Actor = Reference.Get();
        if (IsValid(Actor) && !Actor->IsActorBeingDestroyed()) Actor->Destroy();
    }
}

void UPCGComponent::CancelGeneration()
{
    if (!IsGenerating()) return;
    CurrentGenerationTask = InvalidPCGTaskId;
    if (UPCGSubsystem* Subsystem = UPCGSubsystem::GetInstance(GetWorld())) Subsystem->CancelGeneration(this);
}

void UPCGComponent::Cleanup(bool bRemoveComponents)
{
    // Cancelled before the release below, so that a running task does not go on adding resources
    // to a list being emptied.
    CancelGeneration();
    if (IsPartitioned() && !bIsComponentLocal)
    {
        if (UPCGSubsystem* Subsystem = UPCGSubsystem::GetInstance(GetWorld())) Subsystem->RefreshRuntimeGenComponent(this);
    }
    ReleaseManagedResources();
    const bool bHadOutput = bGenerated;
    GeneratedGraphOutput.Reset();
    bGenerated = false;
    // Sent last and only if there was output: listeners find the component already cleaned, and a
    // second Cleanup does not notify them again.
    if (bHadOutput) OnPCGGraphCleanedExternal.Broadcast(this);
}

// The task id, output and flag are all set before the broadcast, so a listener can read the
// result.
void UPCGComponent::OnGenerationDone(FPCGDataCollection&& Output)
{
    CurrentGenerationTask = InvalidPCGTaskId;
    GeneratedGraphOutput = MoveTemp(Output);
    bGenerated = true;
    OnPCGGraphGeneratedExternal.Broadcast(this);
}

FBox UPCGComponent::GetGridBounds() const
{
    if (bIsComponentLocal) return CellBounds;
    return PCGHelpers::GetGridBounds(GetOwner(), this);
}

uint32 UPCGComponent::GetRuntimeGridSize() const
{
    // Grid sizes below 100 are raised to 100: 50 gives 100, and 6400 stays 6400.
    return GenerationGridSize >= 100 ? GenerationGridSize : 100u;
}

double UPCGComponent::GetGenerationRadiusFromGrid(uint32 GridSize) const
{
    // Just the component's own grid size has a radius; any other gives 0. The raised size is
    // compared, so a component set to 50 answers to 100 and not to 50.
    return GridSize == GetRuntimeGridSize() ? static_cast<double>(RuntimeGenerationRadius) : 0.0;
}

double UPCGComponent::GetCleanupRadiusFromGrid(uint32 GridSize) const
{
    return GetGenerationRadiusFromGrid(GridSize) * CleanupRadiusScale;
}

TOptional<FVector> UPCGGenSourceComponent::GetPosition() const
{
    // An unregistered source has no position, which the empty result tells apart from a source at
    // the origin.
    if (!IsRegistered()) return TOptional<FVector>();
    return GetComponentLocation();
}

// Takes the first match: the fixed cell of a partition actor, the box of a PCG volume, then the
// brush of any other volume. Other actors, and volumes without a brush component, give a box of
// zero size at their location. No actor gives a default box.
FBox PCGHelpers::GetGridBounds(const AActor* Actor, const UPCGComponent* Component)
{
    if (!Actor) return FBox();
    if (const APCGPartitionActor* Partition = Cast<APCGPartitionActor>(Actor)) return Partition->GetFixedBounds();
    if (const APCGVolume* Volume = Cast<APCGVolume>(Actor)) return Volume->GetBounds();
    if (const AVolume* Brush = Cast<AVolume>(Actor))
    {
        if (const UBrushComponent* Shape = Brush->GetBrushComponent()) return Shape->CalcBounds(Shape->GetComponentTransform());
    }
    return FBox(Actor->GetActorLocation(), Actor->GetActorLocation());
}

void UPCGComponent::BeginPlay()
{
    Super::BeginPlay();
    if (GenerationTrigger == EPCGComponentGenerationTrigger::GenerateOnLoad && !bIsComponentLocal && bActivated) Generate(false);
}

// Ending play for a reason other than destruction cancels the task but leaves the managed
// resources in place.
void UPCGComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    CancelGeneration();
    // What a destroyed component made goes with it (actors, components, loading registrations).
    if (EndPlayReason == EEndPlayReason::Destroyed) ReleaseManagedResources();
    Super::EndPlay(EndPlayReason);
}

void UPCGComponent::OnRegister()
{
    Super::OnRegister();
    if (!bIsComponentLocal)
    {
        if (UPCGSubsystem* Subsystem = UPCGSubsystem::GetInstance(GetWorld())) Subsystem->RegisterComponent(this);
    }
}

void UPCGComponent::OnUnregister()
{
    CurrentGenerationTask = InvalidPCGTaskId;
    if (UPCGSubsystem* Subsystem = UPCGSubsystem::GetInstance(GetWorld()))
    {
        Subsystem->CancelGeneration(this);
        // Mirrors OnRegister: local components were not registered there, so there is nothing to
        // undo for them.
        if (!bIsComponentLocal) Subsystem->UnregisterComponent(this);
    }
    Super::OnUnregister();
}

void UPCGComponent::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    const UPCGComponent* This = static_cast<UPCGComponent*>(InThis);
    // The output is not among the properties registered below, so its data objects are reported
    // here by hand; otherwise garbage collection could free them while the component still points
    // to them.
    This->GeneratedGraphOutput.AddReferencedObjects(Collector, This);
    Collector.AddReferencedObjects(const_cast<UPCGComponent*>(This)->GeneratedResources, This);
    Super::AddReferencedObjects(InThis, Collector);
}

APCGVolume::APCGVolume()
{
    PrimaryActorTick.bCanEverTick = false;
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    PCGComponent = CreateDefaultSubobject<UPCGComponent>(TEXT("PCGComponent"));
}

FBox APCGVolume::GetBounds() const
{
    // The absolute scale keeps the extent positive for mirrored actors: an extent of 500 with
    // scale -2 reaches 1000 to each side. The actor's rotation is not applied.
    const FVector Scale = GetActorScale3D();
    const FVector Extent(BoxExtent.X * std::fabs(Scale.X), BoxExtent.Y * std::fabs(Scale.Y), BoxExtent.Z * std::fabs(Scale.Z));
    return FBox::BuildAABB(GetActorLocation(), Extent);
}

APCGPartitionActor::APCGPartitionActor()
{
    PrimaryActorTick.bCanEverTick = false;
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
}

FBox APCGPartitionActor::GetFixedBounds() const
{
    // The cell is a tall column with fixed height limits. With size 6400, coordinate (1, -1)
    // covers X from 6400 to 12800 and Y from -6400 to 0, so neighbouring cells share their
    // borders.
    const double Size = static_cast<double>(PCGGridSize);
    constexpr double HalfHeight = 1.0e7;
    return FBox(FVector(GridCoord.X * Size, GridCoord.Y * Size, -HalfHeight), FVector((GridCoord.X + 1) * Size, (GridCoord.Y + 1) * Size, HalfHeight));
}

UPCGComponent* APCGPartitionActor::GetOriginalComponent(const UPCGComponent* LocalComponent) const
{
    for (const auto& Pair : LocalToOriginal)
    {
        if (Pair.Key.Get() == LocalComponent) return Pair.Value.Get();
    }
    return nullptr;
}

// The map is keyed by local component, so this reverse lookup scans the values and returns the
// first match, or null if this actor holds none.
UPCGComponent* APCGPartitionActor::GetLocalComponent(const UPCGComponent* OriginalComponent) const
{
    for (const auto& Pair : LocalToOriginal)
    {
        if (Pair.Value.Get() == OriginalComponent) return Pair.Key;
    }
    return nullptr;
}

void UPCGGenSourceComponent::OnRegister()
{
    Super::OnRegister();
    if (UPCGSubsystem* Subsystem = UPCGSubsystem::GetInstance(GetWorld())) Subsystem->RegisterGenSource(this);
}

void UPCGGenSourceComponent::OnUnregister()
{
    // Leaves the subsystem before the base class unregisters, the reverse of the order in
    // OnRegister.
    if (UPCGSubsystem* Subsystem = UPCGSubsystem::GetInstance(GetWorld())) Subsystem->UnregisterGenSource(this);
    Super::OnUnregister();
}

// The transient properties are state built while running and are not saved with the component; the
// edit ones are its settings.
IMPLEMENT_CLASS(UPCGComponent)
    .Property("Graph", &ThisClass::Graph, CPF_Edit)
    .Property("Seed", &ThisClass::Seed, CPF_Edit)
    .Property("bActivated", &ThisClass::bActivated, CPF_Edit)
    .Property("GenerationTrigger", &ThisClass::GenerationTrigger, CPF_Edit)
    .Property("GenerationGridSize", &ThisClass::GenerationGridSize, CPF_Edit)
    .Property("RuntimeGenerationRadius", &ThisClass::RuntimeGenerationRadius, CPF_Edit)
    .Property("OriginalComponent", &ThisClass::OriginalComponent, CPF_Transient)
    .Property("bGenerated", &ThisClass::bGenerated, CPF_Transient)
    .Property("GeneratedResources", &ThisClass::GeneratedResources, CPF_Transient)
    .Property("bIsComponentLocal", &ThisClass::bIsComponentLocal, CPF_Transient);
IMPLEMENT_CLASS(APCGVolume)
    .Property("BoxExtent", &ThisClass::BoxExtent, CPF_Edit)
    .Property("PCGComponent", &ThisClass::PCGComponent, CPF_None);
IMPLEMENT_CLASS(APCGPartitionActor)
    .Property("GridCoord", &ThisClass::GridCoord, CPF_None)
    .Property("PCGGridSize", &ThisClass::PCGGridSize, CPF_None)
    .Property("LocalToOriginal", &ThisClass::LocalToOriginal, CPF_Transient);
IMPLEMENT_CLASS(UPCGGenSourceBase);
IMPLEMENT_CLASS(UPCGGenSourceComponent)
    .Implements<UPCGGenSourceBase, IPCGGenSourceBase>()
    .Property("ShouldComponentTrackTilesInRange", &ThisClass::ShouldComponentTrackTilesInRange, CPF_Edit);
