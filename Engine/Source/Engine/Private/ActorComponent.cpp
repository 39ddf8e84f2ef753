/*
 * Takes a component through its life: construction and attachment to an owning actor, registration
 * with a world, activation, initialization, play and destruction. RegisterComponentWithWorld is
 * the entry that sets the world and catches up with the owner's progress, while DestroyComponent
 * undoes the stages in reverse. The flags bRegistered, bIsActive, bHasBeenInitialized,
 * bHasBegunPlay and bIsBeingDestroyed record which stages have been passed, and the methods test
 * them so that a stage is not entered or left twice. Network questions such as role, callspace and
 * remote calls are passed on to the owner.
 */
#include "Components/ActorComponent.h"

#include "AI/NavigationSystem.h"
#include "Engine/Level.h"
#include "Engine/NetDriver.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"

IMPLEMENT_CLASS(UActorComponent)
    .Property("bAutoActivate", &ThisClass::bAutoActivate, CPF_Edit | CPF_BlueprintVisible)
    .Property("bWantsInitializeComponent", &ThisClass::bWantsInitializeComponent)
    .Property("ComponentTags", &ThisClass::ComponentTags, CPF_Edit | CPF_BlueprintVisible)
    .Property("bReplicates", &ThisClass::bReplicates, CPF_Edit)
    .Property("bReplicateUsingRegisteredSubObjectList", &ThisClass::bReplicateUsingRegisteredSubObjectList)
    .Property("bCanEverAffectNavigation", &ThisClass::bCanEverAffectNavigation, CPF_Edit)
    .Function("IsActive", &ThisClass::IsActive, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("ComponentHasTag", &ThisClass::ComponentHasTag, FUNC_BlueprintCallable | FUNC_Const, {{TEXT("Tag")}})
    .Function("SetIsReplicated", &ThisClass::SetIsReplicated, FUNC_BlueprintCallable, {{TEXT("bShouldReplicate")}})
    .Function("RegisterComponent", &ThisClass::RegisterComponent, FUNC_BlueprintCallable)
    .Function("IsRegistered", &ThisClass::IsRegistered, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const);

UActorComponent::UActorComponent()
{
    PrimaryComponentTick.Target = this;
    PrimaryComponentTick.bCanEverTick = false;
    PrimaryComponentTick.bStartWithTickEnabled = true;
    PrimaryComponentTick.TickGroup = TG_DuringPhysics;
}

UActorComponent::~UActorComponent() = default;

// The owner is the nearest actor in the outer chain, so it is null for a component created outside
// an actor, and the later methods all allow for that.
void UActorComponent::PostInitProperties()
{
    Super::PostInitProperties();
    OwnerPrivate = GetTypedOuter<AActor>();
    PrimaryComponentTick.Target = this;
    PrimaryComponentTick.SetTickFunctionEnable(PrimaryComponentTick.bStartWithTickEnabled);
    if (OwnerPrivate) OwnerPrivate->AddOwnedComponent(this);
}

void UActorComponent::BeginDestroy()
{
    // The tick function's Target is this object, so it is unregistered before destruction goes on.
    PrimaryComponentTick.UnRegisterTickFunction();
    Super::BeginDestroy();
}

// ---- Ticking.

void UActorComponent::SetComponentTickEnabled(bool bEnabled)
{
    // Templates never run, and a component that cannot tick has nothing to switch, so both calls
    // are ignored.
    if (PrimaryComponentTick.bCanEverTick && !IsTemplate()) PrimaryComponentTick.SetTickFunctionEnable(bEnabled);
}

void UActorComponent::SetComponentTickInterval(float TickInterval)
{
    PrimaryComponentTick.UpdateTickIntervalAndCoolDown(TickInterval);
}

void UActorComponent::AddTickPrerequisiteActor(AActor* PrerequisiteActor)
{
    // The dependency is dropped silently unless both sides can tick; set bCanEverTick on both
    // before calling this.
    if (PrerequisiteActor && PrimaryComponentTick.bCanEverTick && PrerequisiteActor->PrimaryActorTick.bCanEverTick)
    {
        PrimaryComponentTick.AddPrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
    }
}

void UActorComponent::AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
    // A component is not allowed to wait for itself, which would be a dependency that can never be
    // met.
    if (PrerequisiteComponent && PrerequisiteComponent != this && PrimaryComponentTick.bCanEverTick &&
        PrerequisiteComponent->PrimaryComponentTick.bCanEverTick)
    {
        PrimaryComponentTick.AddPrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
    }
}

void UActorComponent::RegisterComponentTickFunctions(bool bRegister)
{
    if (bRegister)
    {
        // The owner supplies the level the tick function is registered with, so a component
        // without an owner does not tick through this path.
        if (PrimaryComponentTick.bCanEverTick && !IsTemplate() && OwnerPrivate)
        {
            PrimaryComponentTick.Target = this;
            PrimaryComponentTick.RegisterTickFunction(OwnerPrivate->GetLevel());
        }
    }
    else
    {
        PrimaryComponentTick.UnRegisterTickFunction();
    }
}

// ---- Registration.

void UActorComponent::RegisterComponent()
{
    RegisterComponentWithWorld(nullptr);
}

// Registers with InWorld, or with the owner's world when InWorld is null. Nothing happens, and no
// error is reported, if the component is already registered, is being destroyed, is a template,
// finds no world or has an owner that is being destroyed. Callers who need to know must ask
// IsRegistered afterwards.
void UActorComponent::RegisterComponentWithWorld(UWorld* InWorld)
{
    if (bRegistered || bIsBeingDestroyed || IsTemplate()) return;
    UWorld* World = InWorld ? InWorld : (OwnerPrivate ? OwnerPrivate->GetWorld() : nullptr);
    if (!World) return;
    if (OwnerPrivate && OwnerPrivate->IsActorBeingDestroyed()) return;
    // World and flag are set before OnRegister, so an override already sees a registered component
    // with a valid GetWorld.
    WorldPrivate = World;
    bRegistered = true;
    OnRegister();
    UpdateNavigationData();
    // Activation, initialization and play follow the owner's state, so registration ends here for
    // a component without one.
    if (!OwnerPrivate) return;
    // A component registered on an actor that already plays catches up with it.
    if (OwnerPrivate->IsActorInitialized())
    {
        // The flag tests matter because OnRegister may have done these steps already, or an
        // earlier registration may have.
        if (bAutoActivate && !bIsActive) Activate(true);
        if (bWantsInitializeComponent && !bHasBeenInitialized) InitializeComponent();
    }
    if (OwnerPrivate->HasActorBegunPlay() || OwnerPrivate->IsActorBeginningPlay())
    {
        // Ticking is registered even if play began earlier: after an unregister and a new
        // register, the tick function has to return, but BeginPlay must not run twice.
        RegisterComponentTickFunctions(true);
        if (!bHasBegunPlay) BeginPlay();
    }
}

// Leaves bHasBegunPlay, bHasBeenInitialized and bIsActive as they are, so a component can be
// registered again without repeating those stages.
void UActorComponent::UnregisterComponent()
{
    if (!bRegistered) return;
    RegisterComponentTickFunctions(false);
    OnUnregister();
    bRegistered = false;
    // Must run after bRegistered is cleared, so that the data counts as unwanted, and before
    // WorldPrivate is cleared, because the navigation system is looked up through it.
    UpdateNavigationData();
    WorldPrivate = nullptr;
}

void UActorComponent::SetCanEverAffectNavigation(bool bRelevant)
{
    if (bCanEverAffectNavigation == bRelevant) return;
    bCanEverAffectNavigation = bRelevant;
    UpdateNavigationData();
}

// Brings the navigation system in line with the component's state. bInNavigationData remembers
// what was last handed over, so repeated calls add or remove the data only on a real change.
void UActorComponent::UpdateNavigationData()
{
    const bool bWanted = bRegistered && IsNavigationRelevant();
    if (bWanted == bInNavigationData) return;
    UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(WorldPrivate);
    // Without a navigation system the flag stays unchanged, so a later call tries again.
    if (!Navigation) return;
    bInNavigationData = bWanted;
    if (bWanted) Navigation->AddComponentData(*this);
    else Navigation->RemoveComponentData(*this);
}

void UActorComponent::OnRegister()
{
}

void UActorComponent::OnUnregister()
{
}

// ---- Activation.

void UActorComponent::Activate(bool bReset)
{
    // With bReset an already active component passes too, which turns its tick back on if it had
    // been disabled separately.
    if (bReset || !bIsActive)
    {
        bIsActive = true;
        SetComponentTickEnabled(true);
    }
}

void UActorComponent::Deactivate()
{
    if (!bIsActive) return;
    bIsActive = false;
    SetComponentTickEnabled(false);
}

void UActorComponent::SetActive(bool bNewActive, bool bReset)
{
    if (bNewActive) Activate(bReset);
    else Deactivate();
}

// ---- Initialization and play.

void UActorComponent::InitializeComponent()
{
    bHasBeenInitialized = true;
}

void UActorComponent::UninitializeComponent()
{
    bHasBeenInitialized = false;
}

void UActorComponent::BeginPlay()
{
    bHasBegunPlay = true;
}

void UActorComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    bHasBegunPlay = false;
    // Stops ticking at the end of play even though the component stays registered.
    RegisterComponentTickFunctions(false);
}

// Ends the stages in reverse order of their start, while owner and world are still set for the
// overrides to use. A component that never began play or was never initialized skips those steps.
void UActorComponent::DestroyComponent(bool bPromoteChildren)
{
    if (bIsBeingDestroyed) return;
    // Set first, so that a nested call from one of the steps below returns at once and
    // RegisterComponentWithWorld refuses to bring the component back.
    bIsBeingDestroyed = true;
    if (bHasBegunPlay) EndPlay(EEndPlayReason::Destroyed);
    if (bHasBeenInitialized) UninitializeComponent();
    UnregisterComponent();
    OnComponentDestroyed(false);
    if (OwnerPrivate) OwnerPrivate->RemoveOwnedComponent(this);
    MarkAsGarbage();
}

void UActorComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
}

// ---- Owner and world.

UWorld* UActorComponent::GetWorld() const
{
    // The registered world comes first, as it may differ from the owner's when one was passed in
    // explicitly.
    if (WorldPrivate) return WorldPrivate;
    if (HasAnyFlags(RF_ClassDefaultObject)) return nullptr;
    return OwnerPrivate ? OwnerPrivate->GetWorld() : nullptr;
}

ENetRole UActorComponent::GetOwnerRole() const
{
    return OwnerPrivate ? OwnerPrivate->GetLocalRole() : ROLE_None;
}

ENetMode UActorComponent::GetNetMode() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetNetMode() : NM_Standalone;
}

bool UActorComponent::ComponentHasTag(FName Tag) const
{
    return !Tag.IsNone() && ComponentTags.Contains(Tag);
}

// ---- Replication.

void UActorComponent::SetIsReplicated(bool bShouldReplicate)
{
    bReplicates = bShouldReplicate;
}

bool UActorComponent::IsNameStableForNetworking() const
{
    return bNetAddressable || Super::IsNameStableForNetworking();
}

// A component can be referred to over the network if it replicates or if its name alone identifies
// it; bNetAddressable forces the latter.
bool UActorComponent::IsSupportedForNetworking() const
{
    return GetIsReplicated() || IsNameStableForNetworking();
}

int32 UActorComponent::GetFunctionCallspace(UFunction* Function, FFrame* Stack)
{
    return OwnerPrivate ? OwnerPrivate->GetFunctionCallspace(Function, Stack) : FunctionCallspace::Local;
}

// Sends the call through the owner's net driver, with the owner as the actor and this component as
// the object it is meant for. Returns false when there is no owner or driver, meaning nothing was
// handed over.
bool UActorComponent::CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* OutParms, FFrame* Stack)
{
    UNetDriver* Driver = OwnerPrivate ? OwnerPrivate->GetNetDriver() : nullptr;
    if (!Driver) return false;
    Driver->ProcessRemoteFunction(OwnerPrivate, Function, Parms, this);
    return true;
}

void UActorComponent::AddReplicatedSubObject(UObject* SubObject, ELifetimeCondition NetCondition)
{
    FReplicatedSubObjectInfo::AddTo(ReplicatedSubObjects, SubObject, NetCondition);
    // Rises on every add and remove call, even if the list stays the same, so an unchanged number
    // means an unchanged list as far as these two methods go.
    ++ReplicatedSubObjectsVersion;
}

void UActorComponent::RemoveReplicatedSubObject(UObject* SubObject)
{
    FReplicatedSubObjectInfo::RemoveFrom(ReplicatedSubObjects, SubObject);
    ++ReplicatedSubObjectsVersion;
}

bool UActorComponent::IsReplicatedSubObjectRegistered(const UObject* SubObject) const
{
    return FReplicatedSubObjectInfo::IsIn(ReplicatedSubObjects, SubObject);
}
