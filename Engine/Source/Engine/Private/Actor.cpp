/*
 * Implements the base object that lives in a level: its life cycle, ticking, ownership,
 * components, transform and part in networking. Spawning goes from PostSpawnInitialize through
 * FinishSpawning to PostActorConstruction, which starts play if the world is already playing;
 * RouteEndPlay takes the actor out of play again. OwnedComponents is the list that registration,
 * initialization, play and bounds all walk, while RootComponent alone gives the actor its place.
 * Flags make the steps run once and are checked again midway, because code called from them may
 * destroy the actor.
 */
#include "GameFramework/Actor.h"

#include "Components/PrimitiveComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/Level.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetDriver.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Net/NetLog.h"
#include "Net/UnrealNetwork.h"
#include "UObject/GCObject.h"
#include "UObject/ReflectedCall.h"
#include "WorldLogs.h"

// The order of the roles matters as well as their names: GetFunctionCallspace treats a role below
// ROLE_Authority as lacking authority.
IMPLEMENT_ENUM(ENetRole)
    .Value("ROLE_None", ROLE_None)
    .Value("ROLE_SimulatedProxy", ROLE_SimulatedProxy)
    .Value("ROLE_AutonomousProxy", ROLE_AutonomousProxy)
    .Value("ROLE_Authority", ROLE_Authority);

IMPLEMENT_ENUM(ENetDormancy)
    .Value("DORM_Never", DORM_Never)
    .Value("DORM_Awake", DORM_Awake)
    .Value("DORM_DormantAll", DORM_DormantAll)
    .Value("DORM_DormantPartial", DORM_DormantPartial)
    .Value("DORM_Initial", DORM_Initial);

IMPLEMENT_ENUM(EEndPlayReason::Type)
    .Value("Destroyed", EEndPlayReason::Destroyed)
    .Value("LevelTransition", EEndPlayReason::LevelTransition)
    .Value("EndPlayInEditor", EEndPlayReason::EndPlayInEditor)
    .Value("RemovedFromWorld", EEndPlayReason::RemovedFromWorld)
    .Value("Quit", EEndPlayReason::Quit);

IMPLEMENT_ENUM(ESpawnActorCollisionHandlingMethod)
    .Value("Undefined", ESpawnActorCollisionHandlingMethod::Undefined)
    .Value("AlwaysSpawn", ESpawnActorCollisionHandlingMethod::AlwaysSpawn)
    .Value("AdjustIfPossibleButAlwaysSpawn", ESpawnActorCollisionHandlingMethod::AdjustIfPossibleButAlwaysSpawn)
    .Value("AdjustIfPossibleButDontSpawnIfColliding", ESpawnActorCollisionHandlingMethod::AdjustIfPossibleButDontSpawnIfColliding)
    .Value("DontSpawnIfColliding", ESpawnActorCollisionHandlingMethod::DontSpawnIfColliding);

IMPLEMENT_STRUCT(FRepMovement)
    .Property("Location", &FRepMovement::Location)
    .Property("Rotation", &FRepMovement::Rotation)
    .Property("LinearVelocity", &FRepMovement::LinearVelocity);

// Owner, Instigator and ReplicatedMovement carry CPF_Net here and also need their entries in
// GetLifetimeReplicatedProps. The ReceiveBeginPlay event is looked up by its string, so that name
// must match the one used when it is dispatched.
IMPLEMENT_CLASS(AActor)
    .CastFlags(CASTCLASS_AActor)
    .Property("RootComponent", &ThisClass::RootComponent)
    .Property("Owner", &ThisClass::Owner, CPF_Net)
    .Property("Instigator", &ThisClass::Instigator, CPF_Net)
    .Property("Tags", &ThisClass::Tags, CPF_Edit | CPF_BlueprintVisible)
    .Property("bHidden", &ThisClass::bHidden, CPF_Edit | CPF_BlueprintVisible)
    .Property("bCanBeDamaged", &ThisClass::bCanBeDamaged, CPF_Edit | CPF_BlueprintVisible)
    .Property("InitialLifeSpan", &ThisClass::InitialLifeSpan, CPF_Edit | CPF_BlueprintVisible)
    .Property("CustomTimeDilation", &ThisClass::CustomTimeDilation, CPF_Edit | CPF_BlueprintVisible)
    .Property("bReplicates", &ThisClass::bReplicates, CPF_Edit)
    .Property("bAlwaysRelevant", &ThisClass::bAlwaysRelevant, CPF_Edit)
    .Property("bOnlyRelevantToOwner", &ThisClass::bOnlyRelevantToOwner, CPF_Edit)
    .Property("bNetUseOwnerRelevancy", &ThisClass::bNetUseOwnerRelevancy, CPF_Edit)
    .Property("bReplicateMovement", &ThisClass::bReplicateMovement, CPF_Edit)
    .Property("ReplicatedMovement", &ThisClass::ReplicatedMovement, CPF_Net | CPF_RepNotify | CPF_Transient)
        .Replicated(COND_SimulatedOrPhysics, &ThisClass::OnRep_ReplicatedMovement)
    .Property("bNetLoadOnClient", &ThisClass::bNetLoadOnClient, CPF_Edit)
    .Property("NetUpdateFrequency", &ThisClass::NetUpdateFrequency, CPF_Edit)
    .Property("MinNetUpdateFrequency", &ThisClass::MinNetUpdateFrequency, CPF_Edit)
    .Property("NetPriority", &ThisClass::NetPriority, CPF_Edit)
    .Property("NetCullDistanceSquared", &ThisClass::NetCullDistanceSquared, CPF_Edit)
    .Property("NetDormancy", &ThisClass::NetDormancy, CPF_Edit)
    .Property("Role", &ThisClass::Role)
    .Property("RemoteRole", &ThisClass::RemoteRole)
    .Function("K2_DestroyActor", &ThisClass::K2_DestroyActor, FUNC_BlueprintCallable)
    .Function("GetActorLocation", &ThisClass::GetActorLocation, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetActorRotation", &ThisClass::GetActorRotation, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetActorForwardVector", &ThisClass::GetActorForwardVector, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetActorRightVector", &ThisClass::GetActorRightVector, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetActorUpVector", &ThisClass::GetActorUpVector, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("HasAuthority", &ThisClass::HasAuthority, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("ActorHasTag", &ThisClass::ActorHasTag, FUNC_BlueprintCallable | FUNC_Const, {{TEXT("Tag")}})
    .Function("GetLocalRole", &ThisClass::GetLocalRole, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetRemoteRole", &ThisClass::GetRemoteRole, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("SetLifeSpan", &ThisClass::SetLifeSpan, FUNC_BlueprintCallable, {{TEXT("InLifespan")}})
    .Function("GetLifeSpan", &ThisClass::GetLifeSpan, FUNC_BlueprintCallable | FUNC_Const)
    .Function("K2_GetComponentsByClass", &ThisClass::K2_GetComponentsByClass, FUNC_BlueprintCallable | FUNC_Const, {{TEXT("ComponentClass")}})
    .Event("ReceiveBeginPlay", &ThisClass::ReceiveBeginPlay_Implementation, FUNC_None, {});

AActor::AActor()
{
    PrimaryActorTick.Target = this;
    // Ticking is opt-in. While this is false, registration, SetActorTickEnabled and the adding of
    // prerequisites all pass the actor by, so a subclass that wants Tick has to set it.
    PrimaryActorTick.bCanEverTick = false;
    PrimaryActorTick.bStartWithTickEnabled = true;
    PrimaryActorTick.TickGroup = TG_PrePhysics;
}

AActor::~AActor() = default;

void AActor::BeginDestroy()
{
    // The tick function is a member of this actor, so it has to leave the scheduler before the
    // object goes away.
    PrimaryActorTick.UnRegisterTickFunction();
    Super::BeginDestroy();
}

// OwnedComponents and Children are not in the property table above, so the garbage collector
// learns of these references here. Without this, a component held only by the list could be
// collected while still listed.
void AActor::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    AActor* This = static_cast<AActor*>(InThis);
    Collector.AddReferencedObjects(This->OwnedComponents, This);
    Collector.AddReferencedObjects(This->Children, This);
    Super::AddReferencedObjects(InThis, Collector);
}

// ---- Ticking.

void AActor::TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction)
{
    // Drops ticks for an actor that is not in play or is on its way out, so overrides of Tick need
    // not test for either.
    if (bActorIsBeingDestroyed || !HasActorBegunPlay()) return;
    if (TickType == LEVELTICK_ViewportsOnly && !ShouldTickIfViewportsOnly()) return;
    Tick(DeltaTime);
}

void AActor::SetActorTickEnabled(bool bEnabled)
{
    if (!IsTemplate() && PrimaryActorTick.bCanEverTick) PrimaryActorTick.SetTickFunctionEnable(bEnabled);
}

bool AActor::IsActorTickEnabled() const
{
    return PrimaryActorTick.IsTickFunctionEnabled();
}

void AActor::SetActorTickInterval(float TickInterval)
{
    PrimaryActorTick.UpdateTickIntervalAndCoolDown(TickInterval);
}

void AActor::AddTickPrerequisiteActor(AActor* PrerequisiteActor)
{
    // Both sides must be able to tick for an order between them to mean anything, and an actor
    // waiting for itself would form a cycle.
    if (PrerequisiteActor && PrerequisiteActor != this && PrimaryActorTick.bCanEverTick && PrerequisiteActor->PrimaryActorTick.bCanEverTick)
    {
        PrimaryActorTick.AddPrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
    }
}

void AActor::AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
    if (PrerequisiteComponent && PrimaryActorTick.bCanEverTick && PrerequisiteComponent->PrimaryComponentTick.bCanEverTick)
    {
        PrimaryActorTick.AddPrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
    }
}

void AActor::RemoveTickPrerequisiteActor(AActor* PrerequisiteActor)
{
    // Unlike adding, removal does not ask whether either side can tick, so a prerequisite can
    // still be withdrawn after ticking was turned off.
    if (PrerequisiteActor) PrimaryActorTick.RemovePrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
}

// Registration ties the tick function to the actor's level. Templates are left out because they do
// not take part in play, while unregistering has no such conditions.
void AActor::RegisterActorTickFunctions(bool bRegister)
{
    if (bRegister)
    {
        if (PrimaryActorTick.bCanEverTick && !IsTemplate())
        {
            PrimaryActorTick.Target = this;
            PrimaryActorTick.RegisterTickFunction(GetLevel());
        }
    }
    else
    {
        PrimaryActorTick.UnRegisterTickFunction();
    }
}

void AActor::RegisterAllActorTickFunctions(bool bRegister, bool bDoComponents)
{
    RegisterActorTickFunctions(bRegister);
    if (!bDoComponents) return;
    for (UActorComponent* Component : OwnedComponents)
    {
        if (!Component) continue;
        // Unregistering reaches every component in the list, but registering skips those that are
        // not themselves registered.
        if (!bRegister || Component->IsRegistered()) Component->RegisterComponentTickFunctions(bRegister);
    }
}

// ---- Life cycle.

void AActor::PostSpawnInitialize(const FTransform& SpawnTransform, AActor* InOwner, APawn* InInstigator, bool bRemoteOwned,
                                 bool bNoFail, bool bDeferConstruction)
{
    // First half of spawning. It sets up time, tick, roles and ownership before any component is
    // registered, so code run by registration already sees them.
    UWorld* World = GetWorld();
    // The starting point for GetGameTimeSinceCreation.
    CreationTime = World ? World->GetTimeSeconds() : 0.0;
    PrimaryActorTick.Target = this;
    PrimaryActorTick.SetTickFunctionEnable(PrimaryActorTick.bStartWithTickEnabled);
    // The spawning machine starts as authority. A replicated actor gets Authority here and
    // SimulatedProxy remotely; when bRemoteOwned is set the pair is swapped, giving SimulatedProxy
    // here and Authority remotely.
    Role = ROLE_Authority;
    RemoteRole = bReplicates ? ROLE_SimulatedProxy : ROLE_None;
    if (bRemoteOwned) ExchangeNetRoles(true);
    SetOwner(InOwner);
    SetInstigator(InInstigator);

    if (RootComponent)
    {
        // Placed before registration, so components register at the final position and not at the
        // origin.
        RootComponent->SetWorldTransform(SpawnTransform);
    }
    PostActorCreated();
    RegisterAllComponents();
    // With deferred construction the caller has to call FinishSpawning itself; until then this
    // path runs no construction and starts no play.
    if (!bDeferConstruction)
    {
        FinishSpawning(SpawnTransform, true);
    }
}

void AActor::FinishSpawning(const FTransform& Transform, bool bIsDefaultTransform)
{
    // Second half of spawning, run at most once. The flag is set before OnConstruction, so a
    // nested call from there returns here.
    if (bHasFinishedSpawning || bActorIsBeingDestroyed) return;
    bHasFinishedSpawning = true;
    // PostSpawnInitialize has already applied the default transform, so only a differing one given
    // later needs setting.
    if (!bIsDefaultTransform && RootComponent) RootComponent->SetWorldTransform(Transform);
    // Covers an actor whose first attempt found no world, since RegisterAllComponents then leaves
    // the flag unset.
    if (!bHasRegisteredAllComponents) RegisterAllComponents();
    // Construction is given the root's real transform, which registration may have altered; the
    // argument serves only when there is no root.
    OnConstruction(RootComponent ? RootComponent->GetComponentTransform() : Transform);
    if (bActorIsBeingDestroyed) return;
    PostActorConstruction();
}

void AActor::PostActorConstruction()
{
    UWorld* World = GetWorld();
    // While the world has not initialized its actors the work stops here, and DispatchBeginPlay
    // makes up for it later.
    if (!World || !World->AreActorsInitialized()) return;
    PreInitializeComponents();
    if (bActorIsBeingDestroyed) return;
    InitializeComponents();
    PostInitializeComponents();
    // Initialization may have destroyed the actor, and play must not begin after that.
    if (bActorIsBeingDestroyed) return;
    // Actors of a streamed level that is not shown yet begin play when it is shown.
    const ULevel* Level = GetLevel();
    if (Level && !Level->bIsVisible) return;
    // In a world that is not playing yet, or with the deferral flag set, play has to be started by
    // a later call to DispatchBeginPlay.
    if (World->HasBegunPlay() && !bDeferBeginPlayForNetInit) DispatchBeginPlay();
}

void AActor::PostInitializeComponents()
{
    // DispatchBeginPlay reads this flag, so an override has to call this version; otherwise
    // initialization would be run a second time when play begins.
    bActorInitialized = true;
}

void AActor::InitializeComponents()
{
    // Works on a copy because activating or initializing a component may add or remove others,
    // which would upset the loop. Components added meanwhile are not visited by this pass.
    const TArray<TObjectPtr<UActorComponent>> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        if (!Component || !Component->IsRegistered() || Component->IsBeingDestroyed()) continue;
        // Activation comes before InitializeComponent, and each is skipped if already done.
        if (Component->bAutoActivate && !Component->IsActive()) Component->Activate(true);
        if (Component->bWantsInitializeComponent && !Component->HasBeenInitialized()) Component->InitializeComponent();
    }
}

void AActor::UninitializeComponents()
{
    const TArray<TObjectPtr<UActorComponent>> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        // Mirrors InitializeComponents: only components that were really initialized are undone.
        if (Component && Component->HasBeenInitialized()) Component->UninitializeComponent();
    }
}

void AActor::DispatchBeginPlay(bool bFromLevelStreaming)
{
    UWorld* World = GetWorld();
    // Only an actor in the HasNotBegunPlay state gets through, so a nested call made during
    // BeginPlay does nothing.
    if (!World || ActorHasBegunPlay != EActorBeginPlayState::HasNotBegunPlay || bActorIsBeingDestroyed || IsGarbage()) return;
    if (!bActorInitialized)
    {
        // An actor spawned before its world initialized actors, begun without going through it.
        PreInitializeComponents();
        InitializeComponents();
        PostInitializeComponents();
    }
    ActorHasBegunPlay = EActorBeginPlayState::BeginningPlay;
    BeginPlay();
    // If BeginPlay destroyed the actor, EndPlay has already put the state back to HasNotBegunPlay.
    // The test keeps that from being overwritten with HasBegunPlay.
    if (ActorHasBegunPlay == EActorBeginPlayState::BeginningPlay) ActorHasBegunPlay = EActorBeginPlayState::HasBegunPlay;
}

void AActor::BeginPlay()
{
    // InitialLifeSpan is read when play begins; to alter the time left afterwards, call
    // SetLifeSpan.
    SetLifeSpan(InitialLifeSpan);
    // Only the actor's own tick is registered here. Each component's tick follows in the loop,
    // just before that component begins play.
    RegisterAllActorTickFunctions(true, false);
    const TArray<TObjectPtr<UActorComponent>> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        // Components that already began play, for instance by being added while another was
        // starting, are not begun twice.
        if (!Component || !Component->IsRegistered() || Component->HasBegunPlay() || Component->IsBeingDestroyed()) continue;
        Component->RegisterComponentTickFunctions(true);
        Component->BeginPlay();
        // A component may destroy the actor from its BeginPlay. Going on would start the remaining
        // components after EndPlay has run.
        if (bActorIsBeingDestroyed) return;
    }
    // Comes last, so the event finds the components already in play.
    ReceiveBeginPlay();
}

void AActor::ReceiveBeginPlay()
{
    // Dispatched by name through reflection, so a class that overrides the event gets the call in
    // place of the default implementation.
    ProcessEventWithArgs(this, TEXT("ReceiveBeginPlay"));
}

void AActor::RouteEndPlay(EEndPlayReason::Type EndPlayReason)
{
    // Play ends once, whatever the reason. The flag is set before EndPlay, so a listener that
    // destroys the actor in response does not start the sequence again.
    if (bHasEndedPlay) return;
    bHasEndedPlay = true;
    // An actor still in BeginningPlay counts as playing and gets its EndPlay. One that never began
    // skips it, but its initialized components are still uninitialized below.
    if (ActorHasBegunPlay != EActorBeginPlayState::HasNotBegunPlay)
    {
        EndPlay(EndPlayReason);
    }
    UninitializeComponents();
}

void AActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Cleared before the broadcast, so listeners see an actor that is no longer in play, although
    // its components have not ended yet.
    ActorHasBegunPlay = EActorBeginPlayState::HasNotBegunPlay;
    OnEndPlay.Broadcast(this, EndPlayReason);
    const TArray<TObjectPtr<UActorComponent>> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        if (Component && Component->HasBegunPlay()) Component->EndPlay(EndPlayReason);
    }
    // Passing true also takes out the component ticks that BeginPlay registered one by one.
    RegisterAllActorTickFunctions(false, true);
    // Goes to the world directly because SetLifeSpan ignores an actor that is being destroyed,
    // which is often the case at this point.
    if (UWorld* World = GetWorld()) World->SetActorLifeSpan(this, 0.0f);
}

void AActor::Destroyed()
{
    // Play ends before OnDestroyed is broadcast. If it had already ended, for instance through
    // removal from the world, only the broadcast remains.
    RouteEndPlay(EEndPlayReason::Destroyed);
    OnDestroyed.Broadcast(this);
}

bool AActor::Destroy(bool bNetForce, bool bShouldModifyLevel)
{
    // Repeated calls report success, since the actor is already on its way out.
    if (bActorIsBeingDestroyed || IsGarbage()) return true;
    UWorld* World = GetWorld();
    if (!World)
    {
        // Outside a world (a template): nothing plays, it only becomes garbage.
        if (IsTemplate()) return false;
        // On this path neither OnEndPlay nor OnDestroyed is broadcast.
        bActorIsBeingDestroyed = true;
        MarkAsGarbage();
        return true;
    }
    return World->DestroyActor(this, bNetForce, bShouldModifyLevel);
}

void AActor::SetLifeSpan(float InLifespan)
{
    if (UWorld* World = GetWorld())
    {
        if (!bActorIsBeingDestroyed) World->SetActorLifeSpan(this, InLifespan);
    }
}

float AActor::GetLifeSpan() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetActorLifeSpan(this) : 0.0f;
}

// ---- Ownership.

void AActor::SetOwner(AActor* NewOwner)
{
    // The driver is notified ahead of the equality test, so it hears of the call even when the
    // owner stays the same.
    NoteNetStateChanged();
    if (Owner == NewOwner) return;
    // Walks up from the new owner looking for this actor. If A owns B, A.SetOwner(B) visits B and
    // then A, finds itself and is refused; naming the actor as its own owner fails on the first
    // step. The other walks up the chain depend on its having an end.
    for (AActor* Test = NewOwner; Test; Test = Test->Owner)
    {
        if (Test == this)
        {
            UE_LOG(LogActor, Warning, TEXT("SetOwner(): failed to set '%s' owner of '%s' because it would cause an ownership loop"),
                   *NewOwner->GetName(), *GetName());
            return;
        }
    }
    // Children mirrors Owner, so the actor leaves the old owner's list while the pointer to that
    // owner is still at hand.
    if (Owner) Owner->Children.RemoveSingle(this);
    Owner = NewOwner;
    // Owner is registered as push based, so a change has to be marked to be picked up for
    // replication.
    MARK_PROPERTY_DIRTY_FROM_NAME(AActor, Owner, this);
    if (Owner) Owner->Children.AddUnique(this);
}

void AActor::SetInstigator(APawn* InInstigator)
{
    Instigator = InInstigator;
    MARK_PROPERTY_DIRTY_FROM_NAME(AActor, Instigator, this);
}

void AActor::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
    Super::GetLifetimeReplicatedProps(OutLifetimeProps);
    FDoRepLifetimeParams Params;
    // Push-based properties are compared only after being marked dirty. New code that writes one
    // of these three has to mark it, as SetOwner, SetInstigator and GatherCurrentMovement do.
    Params.bIsPushBased = true;
    DOREPLIFETIME_WITH_PARAMS_FAST(AActor, Owner, Params);
    DOREPLIFETIME_WITH_PARAMS_FAST(AActor, Instigator, Params);
    // Params is reused, so the condition must be set after Owner and Instigator to affect
    // ReplicatedMovement alone.
    Params.Condition = COND_SimulatedOrPhysics;
    DOREPLIFETIME_WITH_PARAMS_FAST(AActor, ReplicatedMovement, Params);
}

bool AActor::IsOwnedBy(const AActor* TestOwner) const
{
    // Starts with the actor itself, so an actor counts as owned by itself. A null TestOwner gives
    // false, because the loop ends before comparing null.
    for (const AActor* Arg = this; Arg; Arg = Arg->Owner)
    {
        if (Arg == TestOwner) return true;
    }
    return false;
}

// ---- Components.

bool AActor::SetRootComponent(USceneComponent* NewRootComponent)
{
    // A component of another actor is refused, but null is accepted and leaves the actor without a
    // root.
    if (NewRootComponent && NewRootComponent->GetOwner() != this) return false;
    RootComponent = NewRootComponent;
    return true;
}

void AActor::AddOwnedComponent(UActorComponent* Component)
{
    if (!Component) return;
    // Unique entries keep a component from being handled twice by the loops over this list.
    OwnedComponents.AddUnique(Component);
}

void AActor::RemoveOwnedComponent(UActorComponent* Component)
{
    OwnedComponents.RemoveSingle(Component);
    // Without this the actor would keep taking its place from a component it no longer owns.
    if (RootComponent == Component) RootComponent = nullptr;
}

UActorComponent* AActor::FindComponentByClass(const TSubclassOf<UActorComponent> ComponentClass) const
{
    UClass* Class = ComponentClass.Get();
    if (!Class) return nullptr;
    for (UActorComponent* Component : OwnedComponents)
    {
        // The first match in list order wins, and components of derived classes match too.
        if (Component && Component->IsA(Class) && !Component->IsGarbage()) return Component;
    }
    return nullptr;
}

TArray<UActorComponent*> AActor::K2_GetComponentsByClass(TSubclassOf<UActorComponent> ComponentClass) const
{
    TArray<UActorComponent*> Result;
    UClass* Class = ComponentClass.Get();
    // A null class gives an empty result, not every component.
    if (!Class) return Result;
    for (UActorComponent* Component : OwnedComponents)
    {
        if (Component && Component->IsA(Class) && !Component->IsGarbage()) Result.Add(Component);
    }
    return Result;
}

TArray<UActorComponent*> AActor::GetComponentsByTag(TSubclassOf<UActorComponent> ComponentClass, FName Tag) const
{
    TArray<UActorComponent*> Result;
    for (UActorComponent* Component : K2_GetComponentsByClass(ComponentClass))
    {
        // No null test is needed, since K2_GetComponentsByClass leaves null entries out.
        if (Component->ComponentHasTag(Tag)) Result.Add(Component);
    }
    return Result;
}

void AActor::RegisterAllComponents()
{
    UWorld* World = GetWorld();
    if (!World) return;
    // The root goes first, so components attached to it find a registered parent. The loop below
    // then skips it.
    if (RootComponent && !RootComponent->IsRegistered() && !RootComponent->IsBeingDestroyed())
    {
        RootComponent->RegisterComponentWithWorld(World);
    }
    // A copy again, because registering a component may change the owned list.
    const TArray<TObjectPtr<UActorComponent>> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        if (Component && !Component->IsRegistered() && !Component->IsBeingDestroyed()) Component->RegisterComponentWithWorld(World);
    }
    // Not reached without a world, which lets FinishSpawning see that registration is still to be
    // done.
    bHasRegisteredAllComponents = true;
    PostRegisterAllComponents();
}

void AActor::UnregisterAllComponents(bool bForReregister)
{
    const TArray<TObjectPtr<UActorComponent>> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        if (Component && Component->IsRegistered()) Component->UnregisterComponent();
    }
    // Lets a later check tell that the components need registering again.
    bHasRegisteredAllComponents = false;
}

// ---- Transform.

FVector AActor::GetActorLocation() const
{
    // An actor without a root reports the origin, so callers cannot tell it from one that really
    // stands there. The getters below likewise fall back to neutral values.
    return RootComponent ? RootComponent->GetComponentLocation() : FVector::ZeroVector;
}

FRotator AActor::GetActorRotation() const
{
    return RootComponent ? RootComponent->GetComponentRotation() : FRotator::ZeroRotator;
}

FQuat AActor::GetActorQuat() const
{
    return RootComponent ? RootComponent->GetComponentQuat() : FQuat::Identity;
}

FVector AActor::GetActorScale3D() const
{
    // The fallback is one and not zero, so scaling by it changes nothing.
    return RootComponent ? RootComponent->GetComponentScale() : FVector::OneVector;
}

const FTransform& AActor::GetActorTransform() const
{
    return RootComponent ? RootComponent->GetComponentToWorld() : FTransform::Identity;
}

FVector AActor::GetActorForwardVector() const
{
    return RootComponent ? RootComponent->GetForwardVector() : FVector::ForwardVector;
}

FVector AActor::GetActorRightVector() const
{
    return RootComponent ? RootComponent->GetRightVector() : FVector::RightVector;
}

FVector AActor::GetActorUpVector() const
{
    return RootComponent ? RootComponent->GetUpVector() : FVector::UpVector;
}

bool AActor::SetActorLocation(const FVector& NewLocation, bool bSweep)
{
    // False means there is no root to move; the other setters that return bool use the same
    // convention.
    if (!RootComponent) return false;
    RootComponent->SetWorldLocation(NewLocation);
    return true;
}

bool AActor::SetActorRotation(const FRotator& NewRotation)
{
    if (!RootComponent) return false;
    RootComponent->SetWorldRotation(NewRotation);
    return true;
}

bool AActor::SetActorRotation(const FQuat& NewRotation)
{
    if (!RootComponent) return false;
    RootComponent->SetWorldRotation(NewRotation);
    return true;
}

bool AActor::SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep)
{
    if (!RootComponent) return false;
    RootComponent->SetWorldLocationAndRotation(NewLocation, NewRotation);
    return true;
}

bool AActor::SetActorTransform(const FTransform& NewTransform, bool bSweep)
{
    if (!RootComponent) return false;
    RootComponent->SetWorldTransform(NewTransform);
    return true;
}

void AActor::SetActorScale3D(const FVector& NewScale3D)
{
    // Returns nothing, so a missing root goes unnoticed by the caller here.
    if (RootComponent) RootComponent->SetWorldScale3D(NewScale3D);
}

bool AActor::SetActorRelativeLocation(const FVector& NewRelativeLocation)
{
    if (!RootComponent) return false;
    RootComponent->SetRelativeLocation(NewRelativeLocation);
    return true;
}

bool AActor::AddActorWorldOffset(const FVector& DeltaLocation)
{
    if (!RootComponent) return false;
    RootComponent->AddWorldOffset(DeltaLocation);
    return true;
}

bool AActor::TeleportTo(const FVector& DestLocation, const FRotator& DestRotation, bool bIsATest, bool bNoCheck)
{
    // NaN would spread through the root's transform to whatever is attached to it, so such input
    // is refused up front.
    if (!RootComponent || DestLocation.ContainsNaN() || DestRotation.ContainsNaN()) return false;
    // A working copy that the search for a free spot can be given; the caller's destination stays
    // as it was.
    FVector NewLocation = DestLocation;
    // Only a primitive root has a shape to test for a free spot. Other roots, and calls with
    // bNoCheck, go straight to the destination.
    if (!bNoCheck && Cast<UPrimitiveComponent>(RootComponent.Get()))
    {
        UWorld* MyWorld = GetWorld();
        if (MyWorld && !MyWorld->FindTeleportSpot(this, NewLocation, DestRotation)) return false;
    }
    // A test goes through the same checks and gives the same answer, but leaves the actor where it
    // is.
    if (!bIsATest) SetActorLocationAndRotation(NewLocation, DestRotation);
    return true;
}

double AActor::GetDistanceTo(const AActor* OtherActor) const
{
    // A null actor gives 0, the same as an actor at the same place, so callers who care must test
    // for null first. Otherwise an actor at the origin and one at (3, 4, 0) are 5 apart.
    return OtherActor ? FVector::Dist(GetActorLocation(), OtherActor->GetActorLocation()) : 0.0;
}

void AActor::AttachToActor(AActor* ParentActor, const FAttachmentTransformRules& AttachmentRules, FName SocketName)
{
    // Attachment joins root to root, so nothing happens if either actor lacks one.
    if (ParentActor && ParentActor->RootComponent) AttachToComponent(ParentActor->RootComponent, AttachmentRules, SocketName);
}

void AActor::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName)
{
    if (RootComponent && Parent) RootComponent->AttachToComponent(Parent, AttachmentRules, SocketName);
}

void AActor::DetachFromActor(const FDetachmentTransformRules& DetachmentRules)
{
    if (RootComponent) RootComponent->DetachFromComponent(DetachmentRules);
}

AActor* AActor::GetAttachParentActor() const
{
    return RootComponent ? RootComponent->GetAttachParentActor() : nullptr;
}

// ---- Tags.

bool AActor::ActorHasTag(FName Tag) const
{
    // The empty name never matches, even if it was added to Tags.
    return !Tag.IsNone() && Tags.Contains(Tag);
}

// ---- Networking.

void AActor::NoteNetStateChanged()
{
    // Does nothing outside a world or without a net driver, so setters can call it freely in
    // standalone play.
    const UWorld* ActorWorld = GetWorld();
    if (UNetDriver* Driver = ActorWorld ? ActorWorld->GetNetDriver() : nullptr) Driver->NoteActorChanged(this);
}

void AActor::SetReplicates(bool bInReplicates)
{
    NoteNetStateChanged();
    if (bReplicates == bInReplicates) return;
    bReplicates = bInReplicates;
    if (Role == ROLE_Authority)
    {
        // Only the authority decides the remote role. An AutonomousProxy is left alone when
        // replication is turned on, but turning it off resets the role to None, so turning it on
        // again gives SimulatedProxy.
        if (bReplicates && RemoteRole == ROLE_None) RemoteRole = ROLE_SimulatedProxy;
        else if (!bReplicates) RemoteRole = ROLE_None;
    }
}

void AActor::SetAutonomousProxy(bool bInAutonomousProxy)
{
    NoteNetStateChanged();
    // Granting needs authority; withdrawing only changes a remote role that is currently
    // autonomous, so other values are kept.
    if (bInAutonomousProxy && Role == ROLE_Authority) RemoteRole = ROLE_AutonomousProxy;
    else if (!bInAutonomousProxy && RemoteRole == ROLE_AutonomousProxy) RemoteRole = ROLE_SimulatedProxy;
}

void AActor::ExchangeNetRoles(bool bRemoteOwner)
{
    if (!bRemoteOwner) return;
    // After one swap Role is no longer Authority, so a second call changes nothing. A remote role
    // of None becomes SimulatedProxy here, which keeps the local copy from ending up without a
    // role.
    if (Role == ROLE_Authority && RemoteRole != ROLE_Authority)
    {
        Role = RemoteRole == ROLE_None ? ROLE_SimulatedProxy : RemoteRole;
        RemoteRole = ROLE_Authority;
    }
}

ENetMode AActor::GetNetMode() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetNetMode() : NM_Standalone;
}

bool AActor::IsNameStableForNetworking() const
{
    // These are the actors that can be referred to by name across the network: loaded ones, class
    // defaults, and those flagged as present from the start or addressable.
    return bNetStartup || bForceNetAddressable || HasAnyFlags(RF_ClassDefaultObject | RF_WasLoaded);
}

bool AActor::IsFullNameStableForNetworking() const
{
    return IsNameStableForNetworking();
}

AActor* AActor::GetNetOwner() const
{
    return const_cast<AActor*>(this);
}

UNetConnection* AActor::GetNetConnection() const
{
    // Climbs the owner chain until an owner whose class supplies a connection answers, or the
    // chain ends with null. An actor without an owner therefore has no connection by default.
    return Owner ? Owner->GetNetConnection() : nullptr;
}

UNetDriver* AActor::GetNetDriver() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetNetDriver() : nullptr;
}

namespace
{
// The player controller at the top of an actor's owner chain belongs to a player of this machine.
bool IsOwnedByLocalPlayer(const AActor* Actor)
{
    for (const AActor* Current = Actor; Current; Current = Current->GetOwner())
    {
        if (const APlayerController* PC = Cast<APlayerController>(Current))
        {
            // The first player controller found settles the answer. A remote player is represented
            // by something other than a ULocalPlayer, so the cast fails for it.
            return Cast<ULocalPlayer>(PC->GetPlayer()) != nullptr;
        }
        // An actor naming itself as owner would otherwise keep this loop going forever.
        if (Current->GetOwner() == Current) break;
    }
    return false;
}
}

// Decides whether a call runs here, is sent away, does both or is dropped. The order of the tests
// matters: cases without networking leave first, then authority, multicast, server and client. For
// example, a client calling a server function on an actor owned by its own controller gets Remote,
// while the same call on an unowned proxy is Absorbed.
int32 AActor::GetFunctionCallspace(UFunction* Function, FFrame* Stack)
{
    if (!Function || Function->HasAnyFunctionFlags(FUNC_Static)) return FunctionCallspace::Local;
    const ENetMode NetMode = GetNetMode();
    if (NetMode == NM_Standalone || !GetNetDriver()) return FunctionCallspace::Local;
    // Tested before FUNC_Net, so it also drops authority-only functions that are not network
    // functions.
    if (Function->HasAnyFunctionFlags(FUNC_BlueprintAuthorityOnly) && Role < ROLE_Authority) return FunctionCallspace::Absorbed;
    if (!Function->HasAnyFunctionFlags(FUNC_Net)) return FunctionCallspace::Local;

    const bool bIsServer = NetMode == NM_ListenServer || NetMode == NM_DedicatedServer;
    if (Function->HasAnyFunctionFlags(FUNC_NetMulticast))
    {
        // A multicast runs and spreads from the server; called on a client it runs only there.
        // With a remote role of None there are no copies to send it to.
        if (!bIsServer) return FunctionCallspace::Local;
        return RemoteRole == ROLE_None ? FunctionCallspace::Local : (FunctionCallspace::Local | FunctionCallspace::Remote);
    }
    if (bIsServer)
    {
        // A server function called on the server is already where it belongs.
        if (!Function->HasAnyFunctionFlags(FUNC_NetClient)) return FunctionCallspace::Local;
        // The host of a listen server has no connection to itself, so client functions for its own
        // actors must be caught here before the connection test.
        if (IsOwnedByLocalPlayer(this)) return FunctionCallspace::Local;
        return GetNetConnection() ? FunctionCallspace::Remote : FunctionCallspace::Absorbed;
    }
    // A client function reaching this point is already on the client, so it runs here.
    if (!Function->HasAnyFunctionFlags(FUNC_NetServer)) return FunctionCallspace::Local;
    // An actor this client made for itself runs its server functions here.
    if (Role == ROLE_Authority) return FunctionCallspace::Local;
    // Server functions travel over the connection of the owning player, so one is needed somewhere
    // up the owner chain.
    if (!GetNetConnection())
    {
        UE_LOG(LogNet, Warning, TEXT("No owning connection for actor %s. Function %s will not be processed."), *GetName(),
               *Function->GetName());
        return FunctionCallspace::Absorbed;
    }
    return FunctionCallspace::Remote;
}

bool AActor::CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* OutParms, FFrame* Stack)
{
    UNetDriver* Driver = GetNetDriver();
    // False tells the caller that nothing was sent.
    if (!Driver) return false;
    Driver->ProcessRemoteFunction(this, Function, Parms, nullptr);
    return true;
}

void AActor::AddReplicatedSubObject(UObject* SubObject, ELifetimeCondition NetCondition)
{
    FReplicatedSubObjectInfo::AddTo(ReplicatedSubObjects, SubObject, NetCondition);
    // The version goes up with each call, so code that remembers it can tell that the list may
    // have changed.
    ++ReplicatedSubObjectsVersion;
}

void AActor::RemoveReplicatedSubObject(UObject* SubObject)
{
    FReplicatedSubObjectInfo::RemoveFrom(ReplicatedSubObjects, SubObject);
    ++ReplicatedSubObjectsVersion;
}

bool AActor::IsReplicatedSubObjectRegistered(const UObject* SubObject) const
{
    return FReplicatedSubObjectInfo::IsIn(ReplicatedSubObjects, SubObject);
}

// ---- Places.

ULevel* AActor::GetLevel() const
{
    // The level is found among the actor's outers, so an actor created outside a level has none,
    // and then no world either.
    return GetTypedOuter<ULevel>();
}

UWorld* AActor::GetWorld() const
{
    // Class defaults do not take part in a world, and many methods here rely on null to do nothing
    // for them.
    if (HasAnyFlags(RF_ClassDefaultObject)) return nullptr;
    ULevel* Level = GetLevel();
    return Level ? Level->OwningWorld.Get() : nullptr;
}

UGameInstance* AActor::GetGameInstance() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetGameInstance() : nullptr;
}

UObject* AActor::GetGameInstanceObject() const
{
    return GetGameInstance();
}

double AActor::GetGameTimeSinceCreation() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetTimeSeconds() - CreationTime : 0.0;
}

// Takes a snapshot of the live transform and velocity. The replicated copy is not updated by the
// transform setters, so this has to run before it is compared for sending.
void AActor::GatherCurrentMovement()
{
    ReplicatedMovement.Location = GetActorLocation();
    ReplicatedMovement.Rotation = GetActorRotation();
    ReplicatedMovement.LinearVelocity = GetVelocity();
    // Whether it moved is left to the comparison.
    MARK_PROPERTY_DIRTY_FROM_NAME(AActor, ReplicatedMovement, this);
}

void AActor::OnRep_ReplicatedMovement()
{
    // Only simulated proxies follow the received movement. The authority is its source, and an
    // autonomous proxy is driven by its own player, whom this would pull back.
    if (GetLocalRole() != ROLE_SimulatedProxy) return;
    SetActorLocationAndRotation(ReplicatedMovement.Location, ReplicatedMovement.Rotation);
}

void AActor::GetActorBounds(bool bOnlyCollidingComponents, FVector& OutOrigin, FVector& OutBoxExtent, bool bIncludeFromChildActors) const
{
    // The two flags have opposite meanings, hence the negation: asking for colliding components
    // only means passing false for bNonColliding.
    const FBox Bounds = GetComponentsBoundingBox(!bOnlyCollidingComponents);
    Bounds.GetCenterAndExtents(OutOrigin, OutBoxExtent);
}

float AActor::GetLastRenderTime() const
{
    float LastRenderTime = -1000.0f;
    for (const UActorComponent* Component : OwnedComponents)
    {
        const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
        // The latest time among registered primitives wins: 9.0 and 12.5 give 12.5. An actor
        // without such primitives reports the starting value.
        if (Primitive && Primitive->IsRegistered()) LastRenderTime = FMath::Max(LastRenderTime, Primitive->GetLastRenderTimeOnScreen());
    }
    return LastRenderTime;
}

FBox AActor::GetComponentsBoundingBox(bool bNonColliding) const
{
    // Grows by each accepted box. If no component contributes, it is returned just as constructed,
    // so callers should look at IsValid.
    FBox Bounds;
    for (const UActorComponent* Component : OwnedComponents)
    {
        const UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
        if (!Primitive || !Primitive->IsRegistered()) continue;
        // Components without collision count only when the caller asked for them.
        if (!bNonColliding && !Primitive->IsCollisionEnabled()) continue;
        const FTransform& Placement = Primitive->GetComponentTransform();
        const FBox Shape = Primitive->CalcBounds(Placement);
        const FBox Mesh = Primitive->CalcMeshBounds(Placement);
        // Shape and mesh bounds are joined, since either may reach beyond the other: 0 to 10 and 5
        // to 30 along an axis give 0 to 30. Invalid boxes are left out because their corners mean
        // nothing.
        if (Shape.IsValid) Bounds += Shape;
        if (Mesh.IsValid) Bounds += Mesh;
    }
    return Bounds;
}
