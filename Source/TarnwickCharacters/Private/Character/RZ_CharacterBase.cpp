/*
 * Forms the base of the game's characters: it builds their components, passes life cycle,
 * possession and input steps on to components that implement the character interfaces, and
 * replicates the hidden, dead and ignored-actor state. On the server PossessedBy drives a restart,
 * followed by input setup when the controlling player is local. An owning client reaches the same
 * setup from Tick, once it finds itself locally controlled. ReleasePlayerInput undoes the setup
 * when control or the actor ends. Script events are raised by name through reflection, so a script
 * override or the matching native implementation answers them.
 */
#include "Character/RZ_CharacterBase.h"

#include "AIController.h"
#include "AbilitySystemComponent.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_ActorComponent.h"
#include "Character/RZ_CharacterActorComponent.h"
#include "Character/RZ_CharacterActorComponentInterface.h"
#include "Character/RZ_CharacterSubsystem.h"
#include "Components/CapsuleComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputSubsystems.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "HAL/IConsoleManager.h"
#include "MeshBlendActivatorSubsystem.h"
#include "TarnwickGameLog.h"
#include "UObject/GCObject.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

// The event names registered here are the strings passed to ProcessEventWithArgs further down. The
// two must stay identical, or the call will not find its event.
IMPLEMENT_CLASS(ARZ_CharacterBase)
    .Event("Server_TeleportToDrone", &ThisClass::Server_TeleportToDrone_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_NetValidate, {"DroneLocation"})
    .Event("Server_TeleportToDrone_Validate", &ThisClass::Server_TeleportToDrone_Validate, FUNC_None, {"DroneLocation"})
    .Implements<UGameplayTagAssetInterface, IGameplayTagAssetInterface>()
    .Implements<URZ_DialogueParticipantInterface, IRZ_DialogueParticipantInterface>()
    .Implements<URZ_PlayerStateChangeSource, IRZ_PlayerStateChangeSource>()
    .Property("AbilitySystemComponent", &ThisClass::AbilitySystemComponent, CPF_Transient)
    .Property("Mesh", &ThisClass::Mesh, CPF_Transient)
    .Property("CharacterDataAsset", &ThisClass::CharacterDataAsset, CPF_Edit)
    .Property("CharacterHeadOffset", &ThisClass::CharacterHeadOffset, CPF_Edit)
    .Property("Mass", &ThisClass::Mass, CPF_Edit)
    .Property("MoveIgnoreActorsReplicated", &ThisClass::MoveIgnoreActorsReplicated, CPF_None)
        .Replicated(COND_None, &ThisClass::OnRep_MoveIgnoreActorsReplicated, TEXT("OnRep_MoveIgnoreActorsReplicated"))
    .Property("IsDead", &ThisClass::IsDead, CPF_None)
        .Replicated(COND_None, &ThisClass::OnRep_IsDead, TEXT("OnRep_IsDead"))
    .Property("HasInitializedStartEquipment", &ThisClass::HasInitializedStartEquipment, CPF_SaveGame)
    .Property("ReplicatedHiddenInGame", &ThisClass::ReplicatedHiddenInGame, CPF_None)
        .Replicated(COND_None, &ThisClass::OnRep_ReplicatedHiddenInGame, TEXT("OnRep_ReplicatedHiddenInGame"))
    .Property("OnPlayerStateChange", &ThisClass::OnPlayerStateChange, CPF_BlueprintAssignable)
    .Event("Server_ClientReady", &ThisClass::Server_ClientReady_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable)
    .Event("ClientRefreshMeshBlend", &ThisClass::ClientRefreshMeshBlend_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable)
    .Event("OnSpawned", &ThisClass::OnSpawned_Implementation, FUNC_BlueprintEvent)
    .Event("OnDespawned", &ThisClass::OnDespawned_Implementation, FUNC_BlueprintEvent)
    .Event("ResetCamera", &ThisClass::ResetCamera_Implementation, FUNC_BlueprintEvent, {"SkipCameraBlend"})
    .Event("GetDialogueViewTransform", &ThisClass::GetDialogueViewTransform_Implementation, FUNC_BlueprintEvent)
    .Event("ReceiveGetSpeakerTag", &ThisClass::ReceiveGetSpeakerTag_Implementation, FUNC_BlueprintEvent)
    .Event("ReceiveGetSpeakerName", &ThisClass::ReceiveGetSpeakerName_Implementation, FUNC_BlueprintEvent)
    .Event("ReceivePostInitializeComponents", &ThisClass::ReceivePostInitializeComponents_Implementation, FUNC_BlueprintEvent)
    .Event("ReceiveRestart", &ThisClass::ReceiveRestart_Implementation, FUNC_BlueprintEvent)
    .Event("ReceiveSetupPlayerInputComponent", &ThisClass::ReceiveSetupPlayerInputComponent_Implementation, FUNC_BlueprintEvent,
           {"PlayerInputComponent"})
    .Event("ReceiveOnPlayerStateChanged", &ThisClass::ReceiveOnPlayerStateChanged_Implementation, FUNC_BlueprintEvent,
           {"NewPlayerState", "OldPlayerState"})
    // What scripts call.
    .Function("GetCharacterDataAsset", &ThisClass::GetCharacterDataAsset, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetTarnwickAbilitySystemComponent", &ThisClass::GetTarnwickAbilitySystemComponent, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetIsDead", &ThisClass::GetIsDead, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetCharacterHeadOffset", &ThisClass::GetCharacterHeadOffset, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("DoGetMovementBase", &ThisClass::DoGetMovementBase, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetCharacterTag", &ThisClass::GetCharacterTag, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    // Filled in place: the caller's tags go in and come back out.
    .Function("GetOwnedGameplayTags", &ThisClass::GetOwnedGameplayTags, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"TagContainer"})
        .Meta(TEXT("ScriptInOut"), TEXT("TagContainer"))
    .Function("SetIsDead", &ThisClass::SetIsDead, FUNC_BlueprintCallable, {"NewDead"})
    .Function("SetMovementBase", &ThisClass::SetMovementBase, FUNC_BlueprintCallable, {"NewBase", "BoneName", "NotifyActor"})
    .Function("IgnoreActorWhenMoving", &ThisClass::IgnoreActorWhenMoving, FUNC_BlueprintCallable, {"Actor", "ShouldIgnore"});

ARZ_CharacterBase::ARZ_CharacterBase() : ARZ_CharacterBase(FindAbilitySystemComponentClass()) {}

UClass* ARZ_CharacterBase::FindAbilitySystemComponentClass()
{
    // Looked up by path at run time. If the class is not loaded, or does not derive from the
    // engine's component, the engine's own class is used, so the result can be given to the
    // constructor as it is.
    UClass* Class = FindObject<UClass>(nullptr, TEXT("/Script/TarnwickGame.TarnwickAbilitySystemComponent"));
    return Class && Class->IsChildOf(UAbilitySystemComponent::StaticClass()) ? Class : UAbilitySystemComponent::StaticClass();
}

UClass* ARZ_CharacterBase::FindInputComponentClass()
{
    // Same rule as for the ability component: the fallback ensures that SetupPlayerInputComponent
    // gets a class derived from UEnhancedInputComponent.
    UClass* Class = FindObject<UClass>(nullptr, TEXT("/Script/TarnwickGame.TarnwickInputComponent"));
    return Class && Class->IsChildOf(UEnhancedInputComponent::StaticClass()) ? Class : UEnhancedInputComponent::StaticClass();
}

ARZ_CharacterBase::ARZ_CharacterBase(UClass* AbilitySystemComponentClass)
{
    PrimaryActorTick.bCanEverTick = true;
    AutoPossessPlayer = EAutoReceiveInput::Disabled;
    // Characters placed in the level and those spawned later both get a default controller, which
    // brings SpawnDefaultController into play.
    AutoPossessAI = EAutoPossessAI::PlacedInWorldOrSpawned;
    bReplicates = true;
    SetReplicateMovement(true);

    // The subobject is declared with the base type but created from the given class. The cast is
    // unchecked, so that class must derive from UAbilitySystemComponent, which
    // FindAbilitySystemComponentClass ensures.
    AbilitySystemComponent = static_cast<UAbilitySystemComponent*>(
        CreateDefaultSubobject(TEXT("AbilitySystemComponent"), UAbilitySystemComponent::StaticClass(), AbilitySystemComponentClass, true, false));
    if (AbilitySystemComponent)
    {
        AbilitySystemComponent->SetIsReplicatedByDefault(true);
    }
    Mesh = CreateDefaultSubobject<USkeletalMeshComponent>(TEXT("CharacterMesh0"));
    Mesh->bUpdateOverlapsOnAnimationFinalize = false;
    if (UCapsuleComponent* Capsule = GetCapsuleComponent())
    {
        Mesh->SetupAttachment(Capsule);
        Capsule->bTraceComplexOnMove = true;
    }
}

void ARZ_CharacterBase::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    ARZ_CharacterBase* This = static_cast<ARZ_CharacterBase*>(InThis);
    // PlayerInputComponent is not among the registered properties, so the collector would not see
    // this reference by itself. Without this line the component could be freed while still pointed
    // to.
    Collector.AddReferencedObject(This->PlayerInputComponent, This);
    Super::AddReferencedObjects(InThis, Collector);
}

void ARZ_CharacterBase::ForEachCharacterComponent(TFunctionRef<void(UActorComponent&, IRZ_CharacterActorComponentInterface&)> Visit)
{
    // Works on a copy of the component list, because a visit may add or remove components. A
    // component added during the walk is not visited.
    TArray<UActorComponent*> Components;
    for (const TObjectPtr<UActorComponent>& Component : GetComponents()) Components.Add(Component.Get());
    for (UActorComponent* Component : Components)
    {
        // An earlier visit may have destroyed this component.
        if (!IsValid(Component)) continue;
        if (IRZ_CharacterActorComponentInterface* Character = Cast<IRZ_CharacterActorComponentInterface>(Component))
        {
            Visit(*Component, *Character);
        }
    }
}

// ---- Life cycle.

void ARZ_CharacterBase::PreInitializeComponents()
{
    TArray<UActorComponent*> Components;
    for (const TObjectPtr<UActorComponent>& Component : GetComponents()) Components.Add(Component.Get());
    for (UActorComponent* Component : Components)
    {
        if (!IsValid(Component)) continue;
        if (IRZ_CharacterActorComponentInterface* Character = Cast<IRZ_CharacterActorComponentInterface>(Component))
        {
            // References come first, so the two later calls on this component can use them. The
            // three steps run per component, not in three passes: when one component gets
            // PreInitialize, those after it in the list have not cached anything yet.
            Character->CacheReferences(Component);
        }
        if (URZ_CharacterActorComponent* CharacterComponent = Cast<URZ_CharacterActorComponent>(Component))
        {
            CharacterComponent->OnCharacterPrimaryDataAssetSet();
        }
        if (IRZ_ActorComponentInterface* Hooks = Cast<IRZ_ActorComponentInterface>(Component))
        {
            Hooks->PreInitialize();
        }
    }
    // The base comes last here, so components are already prepared when it runs.
    // PostInitializeComponents does the reverse.
    Super::PreInitializeComponents();
}

void ARZ_CharacterBase::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    TArray<UActorComponent*> Components;
    for (const TObjectPtr<UActorComponent>& Component : GetComponents()) Components.Add(Component.Get());
    for (UActorComponent* Component : Components)
    {
        // A PostInitialize hook may destroy the actor. The remaining components are then skipped,
        // and the script event is not raised.
        if (IsActorBeingDestroyed()) return;
        if (IRZ_ActorComponentInterface* Hooks = IsValid(Component) ? Cast<IRZ_ActorComponentInterface>(Component) : nullptr)
        {
            Hooks->PostInitialize();
        }
    }
    if (!IsActorBeingDestroyed()) ReceivePostInitializeComponents();
}

void ARZ_CharacterBase::BeginPlay()
{
    Super::BeginPlay();
    // The subsystem's listeners hear of the spawn before the character's own OnSpawned event; on
    // despawn the order is reversed.
    if (URZ_CharacterSubsystem* Characters = URZ_CharacterSubsystem::Get(this)) Characters->BroadcastCharacterSpawn(this);
    OnSpawned();
}

void ARZ_CharacterBase::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Must come before the base call, while the controller can still be reached, because its local
    // player's input subsystem is found through it.
    ReleasePlayerInput();
    Super::EndPlay(EndPlayReason);
    // When play in the editor stops, neither the script event nor the subsystem's broadcast is
    // sent.
    if (EndPlayReason != EEndPlayReason::EndPlayInEditor)
    {
        OnDespawned();
        if (URZ_CharacterSubsystem* Characters = URZ_CharacterSubsystem::Get(this)) Characters->BroadcastCharacterDespawn(this);
    }
}

void ARZ_CharacterBase::OnSpawned()
{
    ProcessEventWithArgs(this, TEXT("OnSpawned"));
}

void ARZ_CharacterBase::OnDespawned()
{
    ProcessEventWithArgs(this, TEXT("OnDespawned"));
}

// ---- Possession, restart and input.

void ARZ_CharacterBase::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // The owning client learns of its possession when the controller reaches it.
    if (HasAuthority())
    {
        return;
    }
    // bClientRestarted makes this react to changes only. The first frame under local control
    // restarts the pawn, later frames do nothing, and losing control releases input and clears the
    // flag, so a new possession restarts it again.
    const bool bLocal = IsLocallyControlled();
    if (bLocal && !bClientRestarted)
    {
        bClientRestarted = true;
        PawnClientRestart();
    }
    else if (!bLocal && bClientRestarted)
    {
        bClientRestarted = false;
        ReleasePlayerInput();
    }
}

void ARZ_CharacterBase::PossessedBy(AController* NewController)
{
    // Read before the base call, which may replace it. Listeners then get both states, and only
    // when they differ.
    APlayerState* OldPlayerState = GetPlayerState();
    Super::PossessedBy(NewController);
    if (GetPlayerState() != OldPlayerState)
    {
        OnPlayerStateChanged(GetPlayerState(), OldPlayerState);
    }
    // The order matters: the controller change is announced, components restart, and only then
    // does a local player set up input on them.
    NotifyControllerChanged();
    Restart();
    // A player of this machine (the listen server's own) restarts its pawn at once; a remote
    // owner does when the possession reaches it.
    if (IsLocallyControlled())
    {
        PawnClientRestart();
    }
}

void ARZ_CharacterBase::UnPossessed()
{
    APlayerState* OldPlayerState = GetPlayerState();
    // Released before the base call lets go of the controller; afterwards the player's input
    // subsystem could not be found to pop the component.
    ReleasePlayerInput();
    Super::UnPossessed();
    if (GetPlayerState() != OldPlayerState)
    {
        OnPlayerStateChanged(GetPlayerState(), OldPlayerState);
    }
    NotifyControllerChanged();
}

void ARZ_CharacterBase::NotifyControllerChanged()
{
    Super::NotifyControllerChanged();
    InitAbilityActorInfo();
}

void ARZ_CharacterBase::InitAbilityActorInfo()
{
    // The ability actor info is this character as owner and avatar: the engine's component keeps
    // its owner already, so there is nothing to refresh until abilities are granted through it.
}

void ARZ_CharacterBase::OnPlayerStateChanged(APlayerState* NewPlayerState, APlayerState* OldPlayerState)
{
    // A change of player state can arrive while the actor is being torn down, when the ability
    // component may already be going.
    if (IsValid(AbilitySystemComponent) && !AbilitySystemComponent->IsBeingDestroyed())
    {
        InitAbilityActorInfo();
    }
    // Stored before anyone is told, so the script event and the delegate's listeners, in that
    // order, find the new value in place.
    LastPlayerState = NewPlayerState;
    ReceiveOnPlayerStateChanged(NewPlayerState, OldPlayerState);
    OnPlayerStateChange.Broadcast(this, NewPlayerState);
}

void ARZ_CharacterBase::Restart()
{
    ForEachCharacterComponent([](UActorComponent& Component, IRZ_CharacterActorComponentInterface& Character) {
        // Cached again because components may have been added since PreInitializeComponents.
        Character.CacheReferences(&Component);
        Character.Restart();
    });
    ReceiveRestart();
}

void ARZ_CharacterBase::PawnClientRestart()
{
    // On the server PossessedBy has already called Restart, so repeating it would restart every
    // component twice. On a client this is the call that does it.
    if (!HasAuthority())
    {
        Restart();
    }
    // PlayerInputComponent is null after a release and before the first possession; the setup then
    // finds or creates one.
    SetupPlayerInputComponent(PlayerInputComponent);
    // Sent last, so the server hears that the client is ready only after its components have had
    // their input set up.
    Server_ClientReady();
}

void ARZ_CharacterBase::SetupPlayerInputComponent(UEnhancedInputComponent* InputComponent)
{
    if (!InputComponent)
    {
        // A pawn possessed again keeps the component it had (released with its bindings cleared).
        InputComponent = FindObject<UEnhancedInputComponent>(this, TEXT("PawnInputComponent"));
        // Created only when no object of that name exists under this pawn, as the name must be
        // unique there. The pawn is the outer, so the component belongs to it.
        if (!InputComponent) InputComponent = NewObject<UEnhancedInputComponent>(this, FindInputComponentClass(), TEXT("PawnInputComponent"));
        // Kept so that ReleasePlayerInput knows what to pop and clear.
        PlayerInputComponent = InputComponent;
    }
    // Without a local player's subsystem the component is not pushed, yet the other components and
    // scripts still get it to bind to.
    if (UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::FindForController(GetController<APlayerController>()))
    {
        Input->PushInputComponent(InputComponent);
    }
    ForEachCharacterComponent([InputComponent](UActorComponent& Component, IRZ_CharacterActorComponentInterface& Character) {
        Character.CacheReferences(&Component);
        Character.SetupInput(InputComponent);
    });
    // Scripts come after the components, so their bindings are added to those already made.
    ReceiveSetupPlayerInputComponent(InputComponent);
}

void ARZ_CharacterBase::ReleasePlayerInput()
{
    // Several paths lead here: EndPlay, UnPossessed and the loss of control in Tick. Whichever
    // comes second finds null and does nothing.
    if (!PlayerInputComponent)
    {
        return;
    }
    if (UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::FindForController(GetController<APlayerController>()))
    {
        Input->PopInputComponent(PlayerInputComponent);
    }
    // The same object is found by name and used again at the next possession. Bindings left on it
    // would then fire alongside the new ones.
    PlayerInputComponent->ClearActionEventBindings();
    PlayerInputComponent = nullptr;
}

void ARZ_CharacterBase::Server_ClientReady()
{
    // Called on the owning client this travels to the server, and called on the server it runs
    // there directly.
    ProcessEventWithArgs(this, TEXT("Server_ClientReady"));
}

void ARZ_CharacterBase::Server_ClientReady_Implementation()
{
    // The delegate fires only where the character has authority, however the implementation was
    // reached.
    if (HasAuthority()) OnServerClientReady.Broadcast();
}

void ARZ_CharacterBase::ClientRefreshMeshBlend()
{
    ProcessEventWithArgs(this, TEXT("ClientRefreshMeshBlend"));
}

void ARZ_CharacterBase::ClientRefreshMeshBlend_Implementation()
{
    // A call that runs on a machine not controlling this character is dropped and not counted.
    if (!IsLocallyControlled())
    {
        return;
    }
    // Counts accepted requests, including those made when no mesh blend subsystem exists.
    ++MeshBlendRefreshRequests;
    if (UMeshBlendActivatorSubsystem* MeshBlend = UMeshBlendActivatorSubsystem::GetInstance(this))
    {
        MeshBlend->RequestRestart();
    }
}

void ARZ_CharacterBase::SpawnDefaultController()
{
    Super::SpawnDefaultController();
    UWorld* World = GetWorld();
    // The base goes first, and the data asset is consulted only if it left the character without a
    // controller. Clients never spawn one; theirs arrives by replication.
    if (GetController() || !World || World->GetNetMode() == NM_Client || !CharacterDataAsset)
    {
        return;
    }
    const UBehaviourComponentDataAsset* Behaviour = CharacterDataAsset->GetDataAssetForComponent<UBehaviourComponentDataAsset>();
    UClass* ControllerClass = Behaviour ? Behaviour->AIController.Get() : nullptr;
    // A missing behaviour asset, an empty class or one not derived from AAIController ends here,
    // and the character stays without a controller.
    if (!ControllerClass || !ControllerClass->IsChildOf(AAIController::StaticClass()))
    {
        return;
    }
    FActorSpawnParameters Params;
    // The controller is spawned at the character's own location, so overlap must not be allowed to
    // stop it.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    // Places the controller in the character's level instead of the world's default choice.
    Params.OverrideLevel = GetLevel();
    Params.Instigator = GetInstigator();
    // Transient, so the controller is not saved with the level; a new one is spawned when needed.
    Params.ObjectFlags = Params.ObjectFlags | RF_Transient;
    Params.NameMode = ESpawnActorNameMode::Requested;
    const FVector Location = GetActorLocation();
    const FRotator Rotation = GetActorRotation();
    if (AController* NewController = Cast<AController>(World->SpawnActor(ControllerClass, &Location, &Rotation, Params)))
    {
        // Possession leads on to PossessedBy, which restarts the character's components.
        NewController->Possess(this);
    }
}

// ---- Hidden, dead, ignored actors.

void ARZ_CharacterBase::Server_SetCharacterHiddenInGame(bool NewHiddenInGame)
{
    // Despite its prefix this is an ordinary method and sends nothing to the server: a call on a
    // client is ignored.
    if (!HasAuthority())
    {
        return;
    }
    ReplicatedHiddenInGame = NewHiddenInGame;
    // Applied here directly, because the replication callback that does this on clients does not
    // run for the server's own write.
    SetActorHiddenInGame(NewHiddenInGame);
}

void ARZ_CharacterBase::OnRep_ReplicatedHiddenInGame()
{
    SetActorHiddenInGame(ReplicatedHiddenInGame);
}

void ARZ_CharacterBase::RefreshMeshBlendIfRevived(bool bNowDead)
{
    // Acts only on revival, and only for a player controlled on this machine. SetIsDead and
    // OnRep_IsDead both come through here, so a remote owner gets its refresh when the state
    // reaches it.
    if (!bNowDead && IsPlayerControlled() && IsLocallyControlled())
    {
        ClientRefreshMeshBlend();
    }
}

void ARZ_CharacterBase::SetIsDead(bool NewDead)
{
    // Setting the same value again announces nothing, so listeners hear about real changes only.
    if (IsDead == NewDead)
    {
        return;
    }
    // Written before the broadcast, so a listener that reads the state sees the new value.
    IsDead = NewDead;
    OnDeadChanged.Broadcast(this, NewDead);
    RefreshMeshBlendIfRevived(NewDead);
}

void ARZ_CharacterBase::OnRep_IsDead()
{
    // The replicated value is already in IsDead at this point; clients get the same announcement
    // that SetIsDead makes on the server.
    OnDeadChanged.Broadcast(this, IsDead);
    RefreshMeshBlendIfRevived(IsDead);
}

void ARZ_CharacterBase::IgnoreActorWhenMoving(AActor* Actor, bool ShouldIgnore)
{
    if (ShouldIgnore)
    {
        MoveIgnoreActorAdd(Actor);
        // The local ignore list and the replicated one are changed together. AddUnique keeps one
        // entry however often an actor is ignored, so a single removal undoes it.
        MoveIgnoreActorsReplicated.AddUnique(Actor);
    }
    else
    {
        MoveIgnoreActorRemove(Actor);
        MoveIgnoreActorsReplicated.Remove(Actor);
    }
}

bool ARZ_CharacterBase::IsIgnoringActorWhenMoving(const AActor* Actor) const
{
    return Actor && GetMoveIgnoreActors().Contains(Actor);
}

void ARZ_CharacterBase::OnRep_MoveIgnoreActorsReplicated(const TArray<TObjectPtr<AActor>>& OldArray)
{
    for (const TObjectPtr<AActor>& Old : OldArray)
    {
        // Only the difference is applied: going from A, B to B, C removes A, adds C and leaves B
        // as it was.
        if (!MoveIgnoreActorsReplicated.Contains(Old)) MoveIgnoreActorRemove(Old);
    }
    for (const TObjectPtr<AActor>& New : MoveIgnoreActorsReplicated)
    {
        // An entry can be null when its actor is not known on this machine, and there is then
        // nothing to ignore.
        if (New && !OldArray.Contains(New)) MoveIgnoreActorAdd(New);
    }
}

// ---- Queries.

FGameplayTag ARZ_CharacterBase::GetCharacterTag() const
{
    if (!CharacterDataAsset)
    {
        UE_LOG(LogTarnwick, Error, TEXT("%s When returning CharacterTag, no CharacterDataAsset was found for %s"),
               TEXT("ARZ_CharacterBase::GetCharacterTag"), *GetName());
        // The empty tag is an ordinary return value; the log entry is what tells a missing asset
        // from an asset with no tag set.
        return FGameplayTag();
    }
    return CharacterDataAsset->CharacterTag;
}

void ARZ_CharacterBase::GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const
{
    // Without a usable ability component the caller's container is left as it came, not emptied.
    if (!IsValid(AbilitySystemComponent) || AbilitySystemComponent->IsBeingDestroyed())
    {
        return;
    }
    // The component's class is chosen at run time, so whether it offers the tag interface is
    // checked and not assumed.
    if (const IGameplayTagAssetInterface* Tags = Cast<IGameplayTagAssetInterface>(AbilitySystemComponent.Get()))
    {
        Tags->GetOwnedGameplayTags(TagContainer);
    }
}

FTransform ARZ_CharacterBase::GetDialogueViewTransform_Implementation() const
{
    return GetRootComponent() ? GetRootComponent()->GetComponentTransform() : FTransform();
}

// ---- Script events.

void ARZ_CharacterBase::ResetCamera(bool SkipCameraBlend)
{
    ProcessEventWithArgs(this, TEXT("ResetCamera"), SkipCameraBlend);
}

FTransform ARZ_CharacterBase::GetDialogueViewTransform() const
{
    // Raising an event needs a non-const object, hence the cast in these const getters; an
    // override should leave the character unchanged.
    return ProcessEventWithArgs<FTransform>(const_cast<ARZ_CharacterBase*>(this), TEXT("GetDialogueViewTransform"));
}

FGameplayTag ARZ_CharacterBase::ReceiveGetSpeakerTag() const
{
    return ProcessEventWithArgs<FGameplayTag>(const_cast<ARZ_CharacterBase*>(this), TEXT("ReceiveGetSpeakerTag"));
}

FText ARZ_CharacterBase::ReceiveGetSpeakerName() const
{
    return ProcessEventWithArgs<FText>(const_cast<ARZ_CharacterBase*>(this), TEXT("ReceiveGetSpeakerName"));
}

FText ARZ_CharacterBase::ReceiveGetSpeakerName_Implementation() const
{
    const auto* Identity = FindComponentByClass<URZ_TovelkIdentityComponent>();
    const URZ_TovelkIdentityRuntimeData* Attached = Identity ? Identity->GetAttachedIdentityRuntimeData() : nullptr;
    // The name belongs to the attached identity data. With no identity component, or none of its
    // data attached yet, the result is an empty text and not an error.
    return Attached ? Attached->TovelkDisplayName : FText();
}

void ARZ_CharacterBase::ReceivePostInitializeComponents()
{
    ProcessEventWithArgs(this, TEXT("ReceivePostInitializeComponents"));
}

void ARZ_CharacterBase::ReceiveRestart()
{
    ProcessEventWithArgs(this, TEXT("ReceiveRestart"));
}

void ARZ_CharacterBase::ReceiveSetupPlayerInputComponent(UEnhancedInputComponent* InPlayerInputComponent)
{
    ProcessEventWithArgs(this, TEXT("ReceiveSetupPlayerInputComponent"), InPlayerInputComponent);
}

void ARZ_CharacterBase::ReceiveOnPlayerStateChanged(APlayerState* NewPlayerState, APlayerState* OldPlayerState)
{
    ProcessEventWithArgs(this, TEXT("ReceiveOnPlayerStateChanged"), NewPlayerState, OldPlayerState);
}

// ---- Movement events.

void ARZ_CharacterBase::LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride)
{
    Super::LaunchCharacter(LaunchVelocity, bXYOverride, bZOverride);
    // Announced after the base call, so listeners find the launch already handed to it.
    OnCharacterBaseLaunched.Broadcast(LaunchVelocity, bXYOverride, bZOverride);
}

void ARZ_CharacterBase::OnJumped()
{
    JumpDelegate.Broadcast();
}

void ARZ_CharacterBase::Landed(const FHitResult& Hit)
{
    Super::Landed(Hit);
    OnPostLanded.Broadcast(Hit);
}

void ARZ_CharacterBase::TeleportSucceeded(bool bIsATest)
{
    Super::TeleportSucceeded(bIsATest);
    // A test teleport only asks whether the move would fit, so nothing is refreshed for it.
    if (!bIsATest && IsPlayerControlled())
    {
        ClientRefreshMeshBlend();
    }
}

void ARZ_CharacterBase::OnStartCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust)
{
    Super::OnStartCrouch(HalfHeightAdjust, ScaledHalfHeightAdjust);
    // The flag pairs the two delegates: a second crouch start without an end between them sends no
    // second shrink, and OnEndCrouch announces only a shrink that was sent.
    if (!bColliderShrunk)
    {
        ShrinkColliderDelegate.Broadcast();
        bColliderShrunk = true;
    }
}

void ARZ_CharacterBase::OnEndCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust)
{
    Super::OnEndCrouch(HalfHeightAdjust, ScaledHalfHeightAdjust);
    if (bColliderShrunk)
    {
        UnshrinkColliderDelegate.Broadcast();
        bColliderShrunk = false;
    }
}

// ---- Control and movement input.

void ARZ_CharacterBase::AddControllerYawInput(float Value)
{
    AController* PC = GetController<APlayerController>();
    // Only a player controller on its own machine turns the view. The rotation is kept as the
    // controller's actor rotation, which GetControlRotation reads back.
    if (Value != 0.0f && PC && PC->IsLocalController())
    {
        FRotator Rotation = PC->GetActorRotation();
        // Wrapping keeps yaw within half a turn either way: 175 plus 10 gives 185, stored as -175.
        Rotation.Yaw = FRotator::NormalizeAxis(Rotation.Yaw + Value);
        PC->SetActorRotation(Rotation);
    }
}

void ARZ_CharacterBase::AddControllerPitchInput(float Value)
{
    AController* PC = GetController<APlayerController>();
    if (Value != 0.0f && PC && PC->IsLocalController())
    {
        FRotator Rotation = PC->GetActorRotation();
        // Wrapped before clamping, so a pitch held as 350 is treated as -10 and not cut to 89. The
        // limit stops the view short of straight up or down: 80 plus 15 becomes 89.
        Rotation.Pitch = FMath::Clamp(FRotator::NormalizeAxis(Rotation.Pitch + Value), -89.0, 89.0);
        PC->SetActorRotation(Rotation);
    }
}

FRotator ARZ_CharacterBase::GetControlRotation() const
{
    const AController* C = GetController();
    // With no controller the character's own rotation stands in, so callers always get a usable
    // value.
    return C ? C->GetActorRotation() : GetActorRotation();
}

void ARZ_CharacterBase::Server_TeleportToDrone(FVector DroneLocation)
{
    ProcessEventWithArgs(this, TEXT("Server_TeleportToDrone"), DroneLocation);
}

bool ARZ_CharacterBase::Server_TeleportToDrone_Validate(FVector DroneLocation)
{
    // Not-a-number and infinite values are rejected first, then any axis whose size reaches 1.0e7.
    // The limit is strict, so exactly that value fails too.
    return std::isfinite(DroneLocation.X) && std::isfinite(DroneLocation.Y) && std::isfinite(DroneLocation.Z) &&
           DroneLocation.GetAbsMax() < 1.0e7;
}

void ARZ_CharacterBase::Server_TeleportToDrone_Implementation(FVector DroneLocation)
{
    // The location is checked again here, so the rule also holds when the implementation is
    // reached without the network validation.
    if (GetLocalRole() != ROLE_Authority || !Server_TeleportToDrone_Validate(DroneLocation)) return;
    // The server's own switch decides, whatever the asking machine has set.
    const IConsoleVariable* Allowed = IConsoleManager::Get().FindConsoleVariable(TEXT("Drone.CanTeleportToDrone"));
    // A variable that is not registered counts as switched off.
    if (!Allowed || !Allowed->GetBool()) return;
    // The character arrives DroneTeleportHeight above the drone with its rotation reset to zero.
    // This is a real move, not a test, so a success also refreshes a player's mesh blend through
    // TeleportSucceeded.
    TeleportTo(DroneLocation + FVector(0.0, 0.0, DroneTeleportHeight), FRotator::ZeroRotator, false, false);
}
