/*
 * Keeps one item in a grid query manager in step with its owner's place and bounds. Registering
 * measures the bounds, obtains a manager from the subsystem and adds the item; ticking moves it
 * once the owner has gone far enough; unregistering removes the item and its manager. The
 * location, bounds and item last given to the grid are stored, because moving and removing have to
 * name the old entry.
 */
#include "RZ_GridInstanceComponent.h"

#include "Components/PrimitiveComponent.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "RZGridQueryLog.h"
#include "RZ_GridQueryConsoleVariables.h"
#include "RZ_GridQueryManager.h"
#include "RZ_GridQuerySubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_CLASS(URZ_GridInstanceComponent)
    .Property("AutoRegisterInstance", &ThisClass::AutoRegisterInstance, CPF_Edit)
    .Property("AutoMove", &ThisClass::AutoMove, CPF_Edit)
    .Property("GridTag", &ThisClass::GridTag, CPF_Edit)
    .Property("PredefinedExtents", &ThisClass::PredefinedExtents, CPF_Edit)
    .Property("MoveUpdateThreshold", &ThisClass::MoveUpdateThreshold, CPF_Edit)
    .Property("OverrideComponent", &ThisClass::OverrideComponent, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("OverrideSocketName", &ThisClass::OverrideSocketName, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("GridQuerySubsystem", &ThisClass::GridQuerySubsystem)
    .Property("GridQueryManager", &ThisClass::GridQueryManager)
    .Function("RegisterInstance", &ThisClass::RegisterInstance, FUNC_BlueprintCallable, {"OptionalOwner"})
    .Function("UnregisterInstance", &ThisClass::UnregisterInstance, FUNC_BlueprintCallable, {})
    .Function("MoveInstance", &ThisClass::MoveInstance, FUNC_BlueprintCallable, {})
    .Function("SetOverrideComponentAndReregister", &ThisClass::SetOverrideComponentAndReregister, FUNC_BlueprintCallable,
              {"InOverrideComponent"})
    .Function("GetBoundingBox", &ThisClass::GetBoundingBox, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {})
    .Function("GetInstanceTransform", &ThisClass::GetInstanceTransform, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {});

namespace
{
FString NameOrNone(const UObject* Object)
{
    return Object ? Object->GetName() : FString(TEXT("None"));
}
}

URZ_GridInstanceComponent::URZ_GridInstanceComponent()
{
    // Ticking is possible but off by default; BeginPlay decides whether this instance needs it.
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.bStartWithTickEnabled = false;
}

FTransform URZ_GridInstanceComponent::GetInstanceTransform() const
{
    // Scene components of this engine have no sockets of their own: a socket name stands for the
    // component's own transform.
    if (const USceneComponent* Override = OverrideComponent.Get()) return Override->GetComponentTransform();
    if (const AActor* Actor = GetOwner())
    {
        const USceneComponent* Root = Actor->GetRootComponent();
        return Root ? Root->GetComponentTransform() : FTransform::Identity;
    }
    return FTransform::Identity;
}

// Predefined extents win, then the override component, then the union of the owner's primitives.
// The predefined box is centred on RegisteredLocation, not the current transform, so callers must
// refresh that first: location X 100 with extent 50 gives 50 to 150.
FBox URZ_GridInstanceComponent::GetBoundingBox() const
{
    if (!PredefinedExtents.IsZero()) return FBox(RegisteredLocation - PredefinedExtents, RegisteredLocation + PredefinedExtents);
    if (const USceneComponent* Override = OverrideComponent.Get())
    {
        if (const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Override))
        {
            const FBox Bounds = Primitive->GetCollisionBounds();
            if (Bounds.IsValid) return Bounds;
        }
        // A component without a shape: a point box at its location.
        const FVector Location = Override->GetComponentLocation();
        return FBox(Location, Location);
    }
    // Starts out invalid and stays so if no component has valid bounds, which is how
    // RegisterInstance learns that there is nothing to add.
    FBox Bounds(ForceInit);
    if (const AActor* Actor = GetOwner())
    {
        for (const UActorComponent* Component : Actor->GetComponents())
        {
            const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
            if (!Primitive) continue;
            const FBox ComponentBounds = Primitive->GetCollisionBounds();
            if (ComponentBounds.IsValid) Bounds += ComponentBounds;
        }
    }
    return Bounds;
}

// Looks the subsystem up again whenever the cached one is null or no longer valid.
URZ_GridQuerySubsystem* URZ_GridInstanceComponent::FindSubsystem()
{
    if (!IsValid(GridQuerySubsystem.Get())) GridQuerySubsystem = URZ_GridQuerySubsystem::Get(this);
    return GridQuerySubsystem.Get();
}

bool URZ_GridInstanceComponent::HasLiveManager() const
{
    return IsValid(GridQueryManager.Get());
}

void URZ_GridInstanceComponent::RegisterInstance(UObject* OptionalOwner)
{
    // Has to come before the stored bounds are overwritten, since removing the old item relies on
    // them.
    if (HasLiveManager()) UnregisterInstance();
    RegisteredLocation = GetInstanceTransform().GetLocation();
    RegisteredBounds = GetBoundingBox();
    if (!RegisteredBounds.IsValid)
    {
        UE_LOG(LogRZGridQuery, Error, TEXT("%s Failed to get bounding box for instance. %s"), TEXT("URZ_GridInstanceComponent::RegisterInstance"),
               *NameOrNone(GetOwner()));
        return;
    }
    // The actor stands in as the manager's owner when the caller names none.
    UObject* ManagerOwner = OptionalOwner ? OptionalOwner : static_cast<UObject*>(GetOwner());
    URZ_GridQuerySubsystem* Subsystem = FindSubsystem();
    GridQueryManager = Subsystem ? Subsystem->AddNewManager(ManagerOwner, URZ_GridQueryManager::StaticClass(), GridTag) : nullptr;
    if (!HasLiveManager())
    {
        UE_LOG(LogRZGridQuery, Error, TEXT("%s Failed to create grid manager. %s"), TEXT("URZ_GridInstanceComponent::RegisterInstance"),
               *NameOrNone(ManagerOwner));
        return;
    }
    RegisteredItem = GridQueryManager->AddInstance(RegisteredBounds, INDEX_NONE);
    if (!HasLiveManager())
    {
        UE_LOG(LogRZGridQuery, Error, TEXT("%s Failed to create grid manager. %s"), TEXT("URZ_GridInstanceComponent::RegisterInstance"),
               *NameOrNone(ManagerOwner));
    }
    else if (RegisteredItem.ManagerID < 0)
    {
        UE_LOG(LogRZGridQuery, Error, TEXT("%s Instance wasn't added to grid. Was the bounds too big? %s"),
               TEXT("URZ_GridInstanceComponent::RegisterInstance"), *NameOrNone(GetOwner()));
    }
}

void URZ_GridInstanceComponent::MoveInstance()
{
    // A refused registration holds a manager but has no item in the grid; moving then would put a
    // class-less item there without the size check, so nothing is stored until a registration
    // succeeds.
    if (!HasLiveManager() || RegisteredItem.ManagerID < 0) return;
    // Comes before GetBoundingBox, which would otherwise centre predefined extents on the old
    // place.
    RegisteredLocation = GetInstanceTransform().GetLocation();
    const FBox NewBounds = GetBoundingBox();
    FRZ_GridQueryItem NewItem;
    // Class and instance index carry over, so the grid sees the same instance in a new place.
    NewItem.ClassType = RegisteredItem.ClassType;
    NewItem.BoundingBox = NewBounds;
    NewItem.ManagerID = GridQueryManager->GetManagerID();
    NewItem.InstanceIndex = RegisteredItem.InstanceIndex;
    // Needs the old item and bounds beside the new ones, so the stored copies are replaced only
    // afterwards.
    GridQueryManager->Move(RegisteredItem, NewItem, RegisteredBounds, NewBounds);
    RegisteredItem = NewItem;
    RegisteredBounds = NewBounds;
}

// Does nothing without a live manager, so EndPlay may call it after an earlier unregister. The
// item is removed with the bounds it was stored under, and the fields are cleared last because
// both removals read them.
void URZ_GridInstanceComponent::UnregisterInstance()
{
    if (!HasLiveManager()) return;
    GridQueryManager->RemoveInstance(RegisteredBounds, RegisteredItem.InstanceIndex);
    if (URZ_GridQuerySubsystem* Subsystem = FindSubsystem()) Subsystem->RemoveManager(GridQueryManager.Get());
    ClearRegistration();
}

void URZ_GridInstanceComponent::ClearRegistration()
{
    GridQueryManager = nullptr;
    RegisteredBounds = FBox();
    RegisteredItem = FRZ_GridQueryItem();
    RegisteredLocation = FVector::ZeroVector;
}

// Moves the existing item to the new component's bounds and keeps the same manager. Before a
// successful registration it just stores the override for later.
void URZ_GridInstanceComponent::SetOverrideComponentAndReregister(USceneComponent* InOverrideComponent)
{
    OverrideComponent = InOverrideComponent;
    MoveInstance();
}

void URZ_GridInstanceComponent::BeginPlay()
{
    Super::BeginPlay();
    // Ticking is settled here, at the start of play, from AutoMove and the debug variable's value
    // at that moment.
    SetComponentTickEnabled(AutoMove || RZ_GridQueryCVars::DebugBounds.GetValueOnGameThread());
    if (AutoRegisterInstance) RegisterInstance();
}

void URZ_GridInstanceComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    Super::EndPlay(EndPlayReason);
    UnregisterInstance();
}

void URZ_GridInstanceComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    const FVector Location = GetInstanceTransform().GetLocation();
    const FVector Delta = Location - RegisteredLocation;
    const double Threshold = MoveUpdateThreshold;
    // Each axis is tested alone: with a threshold of 10, a shift of (8, 8, 8) stays put although
    // it is almost 14 long, while (11, 0, 0) moves. The shift is measured from the last registered
    // location, so slow movement adds up over frames until it passes.
    if (std::abs(Delta.X) > Threshold || std::abs(Delta.Y) > Threshold || std::abs(Delta.Z) > Threshold) MoveInstance();
}
