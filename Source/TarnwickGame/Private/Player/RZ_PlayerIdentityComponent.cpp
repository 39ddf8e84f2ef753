/*
 * Ties a player controller to the identity kept for its player state and makes the possessed
 * character that identity's avatar. On the server, possession, save-load and identity events queue
 * a refresh for the next tick, which runs RefreshAttachment and then RefreshAttachmentInner. That
 * pass finds or creates the identity, publishes it, claims the character, restores its saved
 * transform and applies the customization. While attached, a slow tick records the pawn's location
 * in the identity. Clients do none of this: they receive RuntimeIdentity by replication and
 * announce the change. The spawn links at the end expose the same state to spawning code through
 * replaceable functions.
 */
#include "Player/RZ_PlayerIdentityComponent.h"

#include "Character/RZ_CharacterBase.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "Character/RZ_PlayerSpawnComponent.h"
#include "Customization/RZ_CharacterCustomizationComponent.h"
#include "Data/Characters/Identity/RZ_TovelkAvatarRepresentation.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Player/TarnwickPlayerController.h"
#include "Player/TarnwickPlayerState.h"
#include "RZ_SaveSubsystem.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

// The Waiting values name the first precondition that was missing, in the order
// RefreshAttachmentInner checks them: library, identity, pawn. Deferred means another attempt was
// requested instead of finishing this one.
IMPLEMENT_ENUM(ERZ_PlayerAttachmentResult)
    .Value("Attached", ERZ_PlayerAttachmentResult::Attached)
    .Value("NotAuthority", ERZ_PlayerAttachmentResult::NotAuthority)
    .Value("WaitingForLibrary", ERZ_PlayerAttachmentResult::WaitingForLibrary)
    .Value("WaitingForIdentity", ERZ_PlayerAttachmentResult::WaitingForIdentity)
    .Value("WaitingForPlayerPawn", ERZ_PlayerAttachmentResult::WaitingForPlayerPawn)
    .Value("AvatarInUse", ERZ_PlayerAttachmentResult::AvatarInUse)
    .Value("Rejected", ERZ_PlayerAttachmentResult::Rejected)
    .Value("Deferred", ERZ_PlayerAttachmentResult::Deferred);

// RuntimeIdentity is the replicated property here. Its notify runs on receiving clients, so server
// code that changes the pointer has to broadcast by itself, as SetRuntimeIdentity does.
IMPLEMENT_CLASS(URZ_PlayerIdentityComponent)
    .Property("RuntimeIdentityClass", &ThisClass::RuntimeIdentityClass, CPF_Edit)
    .Property("RuntimeIdentity", &ThisClass::RuntimeIdentity, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Replicated(COND_None, &ThisClass::OnRep_RuntimeIdentity, TEXT("OnRep_RuntimeIdentity"))
    .Function("CommitCustomization", &ThisClass::CommitCustomization, FUNC_BlueprintCallable, {"Descriptor", "DisplayName"})
    .Function("GetRuntimeIdentity", &ThisClass::GetRuntimeIdentity, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("RefreshAttachment", &ThisClass::RefreshAttachment, FUNC_BlueprintCallable)
    .Function("RequestAttachmentRefresh", &ThisClass::RequestAttachmentRefresh, FUNC_BlueprintCallable)
    .Function("TryAttachCurrentPawn", &ThisClass::TryAttachCurrentPawn, FUNC_BlueprintCallable);

namespace
{
URZ_PlayerIdentityComponent* FindPlayerIdentityComponentOf(const APlayerController& Controller)
{
    return Controller.FindComponentByClass<URZ_PlayerIdentityComponent>();
}
}

URZ_PlayerIdentityComponent::URZ_PlayerIdentityComponent()
{
    // Ticking must be permitted here for SetComponentTickEnabled to work later, but it starts
    // switched off because there is no attached pawn to record yet. The interval spaces out the
    // location captures.
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.bStartWithTickEnabled = false;
    PrimaryComponentTick.TickInterval = LocationRecordInterval;
    SetIsReplicatedByDefault(true);
    RuntimeIdentityClass = URZ_TovelkIdentityRuntimeData::StaticClass();
}

APlayerController* URZ_PlayerIdentityComponent::GetAuthorityController() const
{
    // Returns null both on clients and when the owner is not a player controller, so callers use
    // one null check to keep server work on the server.
    APlayerController* Controller = Cast<APlayerController>(GetOwner());
    return Controller && Controller->HasAuthority() ? Controller : nullptr;
}

URZ_TovelkIdentitySubsystem* URZ_PlayerIdentityComponent::GetIdentities() const
{
    return URZ_TovelkIdentitySubsystem::Get(this);
}

void URZ_PlayerIdentityComponent::BeginPlay()
{
    Super::BeginPlay();
    APlayerController* Controller = GetAuthorityController();
    if (!Controller) return;

    if (URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get())
    {
        // The save subsystem can outlive this component, so the lambda holds a weak pointer and
        // looks up the owner again on each call.
        TWeakObjectPtr<URZ_PlayerIdentityComponent> WeakThis(this);
        SaveLoadHandle = Saves->OnObjectNotified.AddLambda([WeakThis](UObject* Loaded) {
            URZ_PlayerIdentityComponent* Self = WeakThis.Get();
            const APlayerController* Owner = Self ? Cast<APlayerController>(Self->GetOwner()) : nullptr;
            // Loading may have replaced the data of this player's state, so attachment is
            // evaluated again. The null test on Loaded matters: without it, a null object would
            // match a controller that has no player state yet.
            if (Owner && Loaded && Loaded == Owner->GetPlayerState<APlayerState>()) Self->RequestAttachmentRefresh();
        });
    }
    if (ATarnwickPlayerController* TarnwickController = Cast<ATarnwickPlayerController>(Controller))
    {
        PawnChangedHandle = TarnwickController->OnPossessedPawnChanged.AddUObject(this, &ThisClass::OnPawnChanged);
    }
    if (URZ_TovelkIdentitySubsystem* Identities = GetIdentities())
    {
        // Remembers which subsystem was subscribed to, so that EndPlay removes the handles from
        // that same object.
        BoundIdentities = Identities;
        LibraryReadyHandle = Identities->OnIdentityLibraryReady.AddUObject(this, &ThisClass::RequestAttachmentRefresh);
        LibraryRestoredHandle = Identities->OnIdentityLibraryRestoredFromSave.AddUObject(this, &ThisClass::RequestAttachmentRefresh);
        IdentityInitializedHandle = Identities->OnIdentityInitialized.AddUObject(this, &ThisClass::OnIdentityInitialized);
    }
    // Covers the case where the library, identity and pawn were all there before the subscriptions
    // above, so that no event would follow.
    RequestAttachmentRefresh();
}

// The last location is recorded first, while RuntimeIdentity is still set and before the identity
// is told that its player left. After that the timer and the subscriptions are removed, so no
// later event can start a refresh on an ended component.
void URZ_PlayerIdentityComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (const APlayerController* Controller = Cast<APlayerController>(GetOwner())) RecordPawnLocation(Controller->GetPawn());
    // The player leaves (its controller goes, the world stays): its identity stays saved on the
    // server, no longer sent to the clients.
    if (EndPlayReason == EEndPlayReason::Destroyed && GetOwner() && GetOwner()->HasAuthority() && IsValid(RuntimeIdentity.Get()))
    {
        if (URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(this)) Identities->PlayerIdentityLeft(RuntimeIdentity.Get());
    }
    if (URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get(); Saves && SaveLoadHandle.IsValid()) Saves->OnObjectNotified.Remove(SaveLoadHandle);
    SaveLoadHandle.Reset();
    SetComponentTickEnabled(false);
    if (UWorld* World = GetWorld()) World->GetTimerManager().ClearTimer(RefreshTimer);
    RefreshTimer.Invalidate();
    if (ATarnwickPlayerController* Controller = Cast<ATarnwickPlayerController>(GetOwner()); Controller && PawnChangedHandle.IsValid())
    {
        Controller->OnPossessedPawnChanged.Remove(PawnChangedHandle);
    }
    PawnChangedHandle.Reset();
    if (URZ_TovelkIdentitySubsystem* Identities = BoundIdentities.Get())
    {
        Identities->OnIdentityLibraryReady.Remove(LibraryReadyHandle);
        Identities->OnIdentityLibraryRestoredFromSave.Remove(LibraryRestoredHandle);
        Identities->OnIdentityInitialized.Remove(IdentityInitializedHandle);
    }
    BoundIdentities.Reset();
    UnbindFromIdentity(RepresentationBoundIdentity.Get());
    Super::EndPlay(EndPlayReason);
}

void URZ_PlayerIdentityComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (const APlayerController* Controller = GetAuthorityController()) RecordPawnLocation(Controller->GetPawn());
}

// Shared by the tick, EndPlay and pawn changes. It writes nothing on clients, without a valid
// identity or with a null or dying pawn, which is why callers can pass GetPawn() unchecked.
void URZ_PlayerIdentityComponent::RecordPawnLocation(APawn* Pawn) const
{
    const AActor* Owner = GetOwner();
    if (!Owner || !Owner->HasAuthority() || !IsValid(RuntimeIdentity.Get()) || !IsValid(Pawn)) return;
    RuntimeIdentity->CaptureWorldLocation(Pawn);
}

// The server asks the subsystem by player state, so it can find an identity that no refresh has
// stored in RuntimeIdentity yet. Clients return the replicated pointer, which is null until it
// arrives.
URZ_TovelkIdentityRuntimeData* URZ_PlayerIdentityComponent::GetRuntimeIdentity() const
{
    if (const APlayerController* Controller = GetAuthorityController())
    {
        const URZ_TovelkIdentitySubsystem* Identities = GetIdentities();
        return Identities ? Identities->FindPlayerIdentity(Controller->GetPlayerState<APlayerState>()) : nullptr;
    }
    return RuntimeIdentity;
}

// Merges requests: while RefreshTimer is valid, further calls return at once, so a possession and
// a library event in the same frame cause one refresh. Waiting for the next tick also keeps the
// work out of the delegate call that asked for it.
void URZ_PlayerIdentityComponent::RequestAttachmentRefresh()
{
    AActor* Owner = GetOwner();
    UWorld* World = GetWorld();
    if (!HasBegunPlay() || !Owner || !Owner->HasAuthority() || !World) return;
    if (Owner->IsActorBeingDestroyed() || RefreshTimer.IsValid()) return;
    TWeakObjectPtr<URZ_PlayerIdentityComponent> WeakThis(this);
    RefreshTimer = World->GetTimerManager().SetTimerForNextTick([WeakThis] {
        if (URZ_PlayerIdentityComponent* Self = WeakThis.Get())
        {
            // Must come before the refresh. RefreshAttachment may request another attempt, and a
            // handle that still looked valid would make that request return without doing
            // anything.
            Self->RefreshTimer.Invalidate();
            Self->RefreshAttachment();
        }
    });
}

bool URZ_PlayerIdentityComponent::TryAttachCurrentPawn()
{
    return RefreshAttachment() == ERZ_PlayerAttachmentResult::Attached;
}

ERZ_PlayerAttachmentResult URZ_PlayerIdentityComponent::RefreshAttachment()
{
    APlayerController* Controller = GetAuthorityController();
    if (!Controller) return ERZ_PlayerAttachmentResult::NotAuthority;
    // Callbacks fired by the inner pass can call back into this method. Such a nested call does
    // not start a second pass over half-changed state; it queues a new one and reports Deferred.
    if (bRefreshing)
    {
        RequestAttachmentRefresh();
        return ERZ_PlayerAttachmentResult::Deferred;
    }
    bRefreshing = true;
    // Stops location recording until the inner pass gets as far as Attached, the one result that
    // switches the tick on again. A waiting or rejected pawn therefore does not overwrite the
    // stored location.
    SetComponentTickEnabled(false);
    const ERZ_PlayerAttachmentResult Result = RefreshAttachmentInner(*Controller);
    bRefreshing = false;
    return Result;
}

ERZ_PlayerAttachmentResult URZ_PlayerIdentityComponent::RefreshAttachmentInner(APlayerController& Controller)
{
    URZ_TovelkIdentitySubsystem* Identities = GetIdentities();
    if (!Identities || !Identities->IsReady()) return ERZ_PlayerAttachmentResult::WaitingForLibrary;

    APlayerState* PlayerState = Controller.GetPlayerState<APlayerState>();
    // Falls back to the base identity class when the editable property has been cleared.
    UClass* IdentityClass = RuntimeIdentityClass.Get() ? RuntimeIdentityClass.Get() : URZ_TovelkIdentityRuntimeData::StaticClass();
    URZ_TovelkIdentityRuntimeData* Identity = PlayerState ? Identities->GetOrCreatePlayer(PlayerState, IdentityClass) : nullptr;

    // Keeps the player state's pointer equal to the identity found, including null. Assigning a
    // replicated property in C++ does not run its notify on the server, so the notify is called by
    // hand with the previous value.
    if (ATarnwickPlayerState* TarnwickState = Cast<ATarnwickPlayerState>(PlayerState);
        TarnwickState && TarnwickState->HasAuthority() && TarnwickState->CharacterIdentity.Get() != Identity)
    {
        URZ_TovelkIdentityRuntimeData* Previous = TarnwickState->CharacterIdentity;
        TarnwickState->CharacterIdentity = Identity;
        TarnwickState->OnRep_CharacterIdentity(Previous);
    }
    SetRuntimeIdentity(Identity);

    if (!IsValid(Identity)) return ERZ_PlayerAttachmentResult::WaitingForIdentity;
    APawn* Pawn = Controller.GetPawn();
    if (!IsValid(Pawn)) return ERZ_PlayerAttachmentResult::WaitingForPlayerPawn;
    ARZ_CharacterBase* Character = Cast<ARZ_CharacterBase>(Pawn);
    // A pawn of another class, or a character without the player tag, counts as still waiting,
    // because possession of the real player character will trigger a new refresh.
    if (!Character || Character->GetCharacterTag() != URZ_PlayerSpawnComponent::GetPlayerCharacterTag())
    {
        return ERZ_PlayerAttachmentResult::WaitingForPlayerPawn;
    }

    // Read before the representation begins and applied once the character is confirmed as the
    // avatar, so the restore uses the transform as it was before this attachment.
    const TOptional<FTransform> SavedTransform = URZ_CharacterFunctionLibrary_GetSavedPlayerTransform(PlayerState);
    if (!Identity->TryBeginExistingAvatarRepresentation(&Controller, ERZ_TovelkWorldPlacement::Player, Character))
    {
        AActor* Avatar = Identity->GetCurrentAvatar();
        // Another valid actor holding the identity gives AvatarInUse. No avatar, or this same
        // character, gives Rejected.
        return IsValid(Avatar) && Avatar != Character ? ERZ_PlayerAttachmentResult::AvatarInUse : ERZ_PlayerAttachmentResult::Rejected;
    }
    // Starting the representation can run callbacks that change the pawn or the avatar.
    // OnRepresentationChanged ignores changes during a refresh, so the retry has to be requested
    // here.
    if (Controller.GetPawn() != Character || Identity->GetCurrentAvatar() != Character)
    {
        RequestAttachmentRefresh();
        return ERZ_PlayerAttachmentResult::Deferred;
    }

    URZ_CharacterFunctionLibrary_ApplySavedPlayerTransform(Character, SavedTransform);
    bAttached = true;
    // A look the player committed wins over the character's base look, which is copied in just
    // when nothing is pending and the identity has no customization of its own.
    if (PendingCustomization.IsSet())
    {
        ApplyPendingCommit(*Identity);
    }
    else if (!Identity->TovelkCustomization.HasAnyCustomization())
    {
        if (const URZ_CharacterCustomizationComponent* Look = Character->FindComponentByClass<URZ_CharacterCustomizationComponent>())
        {
            Identity->TrySetCustomization(Look->CopyBaseCustomizationDescriptor());
        }
    }
    // Comes after the saved transform was applied. Captured earlier, the spawn position would
    // replace the location the player should return to.
    Identity->CaptureWorldLocation(Character);
    SetComponentTickEnabled(true);
    return ERZ_PlayerAttachmentResult::Attached;
}

void URZ_PlayerIdentityComponent::SetRuntimeIdentity(URZ_TovelkIdentityRuntimeData* NewIdentity)
{
    // Refreshes run often with the same identity, so an unchanged pointer neither binds again nor
    // notifies listeners.
    if (RuntimeIdentity.Get() == NewIdentity) return;
    UnbindFromIdentity(RepresentationBoundIdentity.Get());
    RuntimeIdentity = NewIdentity;
    if (IsValid(NewIdentity))
    {
        RepresentationHandle = NewIdentity->OnAvatarRepresentationChanged.AddUObject(this, &ThisClass::OnRepresentationChanged);
        RepresentationBoundIdentity = NewIdentity;
    }
    OnRuntimeIdentityChanged.Broadcast(NewIdentity);
}

// Tolerates null, for an identity that is already gone, and still resets the handle and the weak
// pointer so that a later bind starts clean.
void URZ_PlayerIdentityComponent::UnbindFromIdentity(URZ_TovelkIdentityRuntimeData* Identity)
{
    if (Identity && RepresentationHandle.IsValid()) Identity->OnAvatarRepresentationChanged.Remove(RepresentationHandle);
    RepresentationHandle.Reset();
    RepresentationBoundIdentity.Reset();
}

// Stores the look and name as pending first, then applies them if an identity exists. True can
// therefore mean stored for later: with no identity yet, the commit waits for the next successful
// attachment. False means no authority, a look that cannot be committed, or a refusal by the
// identity.
bool URZ_PlayerIdentityComponent::CommitCustomization(const FRZ_CharacterCustomizationDescriptor& Descriptor, const FText& DisplayName)
{
    const AActor* Owner = GetOwner();
    if (!Owner || !Owner->HasAuthority() || !IsCommittableLook(Descriptor)) return false;
    PendingCustomization = Descriptor;
    PendingDisplayName = DisplayName;
    ++CommitSerial;
    URZ_TovelkIdentityRuntimeData* Identity = GetRuntimeIdentity();
    if (!IsValid(Identity)) return true;
    return ApplyPendingCommit(*Identity);
}

bool URZ_PlayerIdentityComponent::ApplyPendingCommit(URZ_TovelkIdentityRuntimeData& Identity)
{
    if (!PendingCustomization.IsSet()) return false;
    // The pending values are moved out and cleared before the identity is called, so a commit made
    // from one of its callbacks can store its own values without being mixed with these.
    FRZ_CharacterCustomizationDescriptor Descriptor = MoveTemp(*PendingCustomization);
    FText Name = MoveTemp(PendingDisplayName);
    PendingCustomization.Reset();
    PendingDisplayName = FText();
    const int32 Serial = CommitSerial;

    if (Identity.TrySetCustomization(Descriptor) && Identity.TrySetDisplayName(Name)) return true;
    // A newer commit stored while this one was applied stays pending in its place.
    if (CommitSerial == Serial && !PendingCustomization.IsSet())
    {
        PendingCustomization = MoveTemp(Descriptor);
        PendingDisplayName = MoveTemp(Name);
    }
    return false;
}

void URZ_PlayerIdentityComponent::OnPawnChanged(APawn* PreviousPawn, APawn* NewPawn)
{
    if (IsValid(RuntimeIdentity.Get())) RecordPawnLocation(PreviousPawn);
    // The tick reads whichever pawn the controller has now. Left on, it could record the new
    // pawn's position before that pawn is attached and moved to its saved place.
    SetComponentTickEnabled(false);
    RequestAttachmentRefresh();
}

void URZ_PlayerIdentityComponent::OnIdentityInitialized(URZ_TovelkIdentityRuntimeData* Identity)
{
    // The event reports identities of other players too. GetRuntimeIdentity looks this player's up
    // in the subsystem, so the match works even before RuntimeIdentity is set.
    if (Identity && Identity == GetRuntimeIdentity()) RequestAttachmentRefresh();
}

void URZ_PlayerIdentityComponent::OnRepresentationChanged(URZ_TovelkIdentityRuntimeData* Identity, URZ_TovelkAvatarRepresentation* Previous,
                                                          URZ_TovelkAvatarRepresentation* Current)
{
    // A refresh changes the representation itself; reacting to that would make a refresh queue the
    // next one. Changes from elsewhere may have taken the avatar away and need a new attempt.
    if (!bRefreshing) RequestAttachmentRefresh();
}

void URZ_PlayerIdentityComponent::OnRep_RuntimeIdentity()
{
    OnRuntimeIdentityChanged.Broadcast(RuntimeIdentity);
}

// Can be called repeatedly: an existing component is returned. A new one is created at run time,
// so it has to be registered explicitly before it takes part in the world.
URZ_PlayerIdentityComponent* URZ_PlayerIdentityComponent::FindOrAddTo(APlayerController& Controller)
{
    if (URZ_PlayerIdentityComponent* Existing = FindPlayerIdentityComponentOf(Controller)) return Existing;
    URZ_PlayerIdentityComponent* Added = NewObject<URZ_PlayerIdentityComponent>(&Controller, FName(TEXT("PlayerIdentityComponent")));
    Controller.AddOwnedComponent(Added);
    Added->RegisterComponent();
    return Added;
}

void URZ_PlayerIdentityComponent::BindPlayerSpawnLinks()
{
    FRZ_PlayerSpawnIdentityLinks::IsIdentityLibraryReady() = [](const UWorld& World) {
        const URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(&World);
        // A world without the subsystem counts as ready, so spawning does not wait for a library
        // that will not come. RefreshAttachmentInner treats the same case as waiting.
        return !Identities || Identities->IsReady();
    };
    FRZ_PlayerSpawnIdentityLinks::FindPlayerSavedLocation() = [](const APlayerState& PlayerState) -> TOptional<FRZ_IdentityWorldLocation> {
        const URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(&PlayerState);
        const URZ_TovelkIdentityRuntimeData* Identity = Identities ? Identities->FindPlayerIdentity(&PlayerState) : nullptr;
        // An empty result means that no identity is known for this player state; this lookup does
        // not create one.
        if (!Identity) return {};
        return Identity->GetSavedWorldLocation();
    };
    FRZ_PlayerSpawnIdentityLinks::HasPendingCustomization() = [](const APlayerController& Controller) {
        const URZ_PlayerIdentityComponent* Component = FindPlayerIdentityComponentOf(Controller);
        return Component && Component->HasPendingCustomization();
    };
    FRZ_PlayerSpawnIdentityLinks::TryAttachCurrentPawn() = [](APlayerController& Controller) {
        URZ_PlayerIdentityComponent* Component = FindPlayerIdentityComponentOf(Controller);
        return Component && Component->TryAttachCurrentPawn();
    };
}

// Empties the slots filled by BindPlayerSpawnLinks. A link added there needs its reset here, or it
// would keep pointing at this module's code.
void URZ_PlayerIdentityComponent::UnbindPlayerSpawnLinks()
{
    FRZ_PlayerSpawnIdentityLinks::IsIdentityLibraryReady() = nullptr;
    FRZ_PlayerSpawnIdentityLinks::FindPlayerSavedLocation() = nullptr;
    FRZ_PlayerSpawnIdentityLinks::HasPendingCustomization() = nullptr;
    FRZ_PlayerSpawnIdentityLinks::TryAttachCurrentPawn() = nullptr;
}
