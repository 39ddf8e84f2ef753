/*
 * Links a character to its identity on the server and on clients. On the server the representation
 * attaches the identity and then notifies this component; on a client the replicated pointer
 * starts the work, which may have to wait for the library and then for the identity itself. The
 * link counts as attached only while the identity names this owner as its current avatar, so
 * holding the pointer is not enough. EndPlay gives the avatar up and drops the waiting bindings.
 */
#include "Data/Characters/Identity/RZ_TovelkIdentityComponent.h"

#include "Character/RZ_CharacterBase.h"
#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "Data/Characters/Identity/RZ_TovelkAvatarRepresentation.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_TovelkIdentityComponent)
    .Property("bRequiresIdentityForSpawn", &ThisClass::bRequiresIdentityForSpawn, CPF_Edit)
    .Property("CharacterIdentity", &ThisClass::CharacterIdentity, CPF_BlueprintReadOnly)
        .Replicated()
    .Property("IdentityRuntime", &ThisClass::IdentityRuntime, CPF_BlueprintReadOnly)
        .Replicated(COND_None, &ThisClass::OnRep_IdentityRuntime, TEXT("OnRep_IdentityRuntime"))
    .Function("SetIdentity", &ThisClass::SetIdentity, FUNC_BlueprintCallable, {"InCharacterIdentity"})
    .Function("GetIdentityRuntimeData", &ThisClass::GetIdentityRuntimeData, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetAttachedIdentityRuntimeData", &ThisClass::GetAttachedIdentityRuntimeData, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetIdentityDescription", &ThisClass::GetIdentityDescription, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const);

URZ_TovelkIdentityComponent::URZ_TovelkIdentityComponent()
{
    SetIsReplicatedByDefault(true);
    PrimaryComponentTick.bCanEverTick = false;
}

URZ_TovelkIdentityRuntimeData* URZ_TovelkIdentityComponent::GetIdentityRuntimeData() const
{
    return IsIdentityAttached() ? IdentityRuntime.Get() : nullptr;
}

FRZ_TovelkIdentityDescription URZ_TovelkIdentityComponent::GetIdentityDescription() const
{
    const URZ_TovelkIdentityRuntimeData* Identity = GetIdentityRuntimeData();
    // CharacterIdentity replicates on its own, so a client can describe the character before the
    // identity object is usable.
    return Identity ? Identity->GetIdentityDescription() : CharacterIdentity;
}

bool URZ_TovelkIdentityComponent::IsIdentityAttached() const
{
    const AActor* Owner = GetOwner();
    const URZ_TovelkIdentityRuntimeData* Identity = IdentityRuntime.Get();
    // The link must hold from both ends: between AttachIdentityRuntime and TakeAvatar the pointer
    // is set but this can still be false.
    return IsValid(Owner) && IsValid(Identity) && Identity->GetCurrentAvatar() == Owner;
}

bool URZ_TovelkIdentityComponent::AttachIdentityRuntime(URZ_TovelkIdentityRuntimeData* RuntimeIdentity, URZ_TovelkAvatarRepresentation* Representation)
{
    AActor* Owner = GetOwner();
    if (!IsValid(RuntimeIdentity) || !IsValid(Representation) || !IsValid(Owner) || !Owner->HasAuthority()) return false;
    if (Owner->GetWorld() != RuntimeIdentity->GetWorld()) return false;
    // Attaching the same identity again is allowed; replacing a valid one with another is not.
    if (IsValid(IdentityRuntime.Get()) && IdentityRuntime.Get() != RuntimeIdentity) return false;
    IdentityRuntime = RuntimeIdentity;
    AvatarRepresentation = Representation;
    CharacterIdentity = RuntimeIdentity->GetIdentityDescription();
    return true;
}

void URZ_TovelkIdentityComponent::NotifyIdentityAttached()
{
    URZ_TovelkIdentityRuntimeData* Identity = IdentityRuntime.Get();
    AActor* Owner = GetOwner();
    if (!IsValid(Identity) || !IsValid(Owner)) return;
    // Before BeginPlay this call is skipped, because BeginPlay makes it itself once it sees the
    // identity attached.
    if (HasBegunPlay())
    {
        if (URZ_BaseTovelkIdentityData* Data = Identity->GetBaseTovelkIdentityData()) Data->InitializeAvatar(Cast<ARZ_CharacterBase>(Owner));
    }
    ReceiveIdentityUpdated();
    // ReceiveIdentityUpdated may have changed the pairing, so listeners are told only if this
    // owner is still the avatar.
    if (Identity->GetCurrentAvatar() == Owner) OnIdentityRuntimeChanged.Broadcast(Identity);
    if (bHiddenStatePending)
    {
        // Restores the earlier flag instead of simply showing the actor: one that was hidden
        // before the wait stays hidden.
        bHiddenStatePending = false;
        Owner->SetActorHiddenInGame(bSavedHiddenInGame);
    }
}

bool URZ_TovelkIdentityComponent::TryApplyIdentity()
{
    if (IsIdentityAttached()) return true;
    URZ_TovelkIdentityRuntimeData* Identity = IdentityRuntime.Get();
    AActor* Owner = GetOwner();
    // Client path only; an owner with authority gets its identity through AttachIdentityRuntime.
    if (!IsValid(Identity) || !IsValid(Owner) || Owner->HasAuthority() || Owner->GetWorld() != Identity->GetWorld()) return false;
    const URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(Owner);
    // The pointer can arrive before the subsystem knows the identity, so false here often means
    // not yet, and the callers wait for an event.
    if (!Identities || !Identities->IsReady() || !Identities->CachesIdentity(Identity)) return false;
    CharacterIdentity = Identity->GetIdentityDescription();
    if (!Identity->AdoptAvatar(Owner)) return false;
    NotifyIdentityAttached();
    return true;
}

void URZ_TovelkIdentityComponent::UnbindFromSubsystem()
{
    URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(GetOwner());
    if (Identities)
    {
        // Two waits are possible, one for the library and one for an identity; either handle may
        // be unset. Both are reset even if the subsystem is gone.
        if (LibraryReadyHandle.IsValid()) Identities->OnIdentityLibraryReady.Remove(LibraryReadyHandle);
        if (IdentityInitializedHandle.IsValid()) Identities->OnIdentityInitialized.Remove(IdentityInitializedHandle);
    }
    LibraryReadyHandle.Reset();
    IdentityInitializedHandle.Reset();
}

void URZ_TovelkIdentityComponent::BindForInitialization()
{
    if (URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(GetOwner()))
    {
        IdentityInitializedHandle = Identities->OnIdentityInitialized.AddUObject(this, &URZ_TovelkIdentityComponent::OnIdentityRuntimeInitialized);
    }
}

void URZ_TovelkIdentityComponent::OnRep_IdentityRuntime(URZ_TovelkIdentityRuntimeData* PreviousIdentityRuntime)
{
    // Each new pointer starts its wait afresh. Without this, an older binding would stay
    // registered while its handle was overwritten, and could no longer be removed.
    UnbindFromSubsystem();
    // The identity being replaced must let go of this owner, or two identities could name the same
    // avatar.
    if (IsValid(PreviousIdentityRuntime) && PreviousIdentityRuntime != IdentityRuntime.Get()) PreviousIdentityRuntime->ClearCurrentAvatar(GetOwner());
    if (!IsValid(IdentityRuntime.Get())) return;
    URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(GetOwner());
    if (!Identities) return;
    if (Identities->IsReady())
    {
        // With the library ready, a failed try leaves one event to wait for: the initialization of
        // this identity.
        if (!TryApplyIdentity()) BindForInitialization();
        return;
    }
    LibraryReadyHandle = Identities->OnIdentityLibraryReady.AddUObject(this, &URZ_TovelkIdentityComponent::OnIdentityLibraryReady);
}

void URZ_TovelkIdentityComponent::OnIdentityLibraryReady()
{
    UnbindFromSubsystem();
    if (!TryApplyIdentity()) BindForInitialization();
}

void URZ_TovelkIdentityComponent::OnIdentityRuntimeInitialized(URZ_TovelkIdentityRuntimeData* InitializedIdentityRuntime)
{
    // The event is shared by all identities, so others are ignored and the binding stays in place.
    if (!InitializedIdentityRuntime || InitializedIdentityRuntime != IdentityRuntime.Get()) return;
    UnbindFromSubsystem();
    TryApplyIdentity();
}

void URZ_TovelkIdentityComponent::HideUntilIdentity()
{
    AActor* Owner = GetOwner();
    // A second call must not save again: for a visible actor the first call stores false, but the
    // next would read the hidden state it caused, store true and leave the actor hidden for good.
    if (bHiddenStatePending || !IsValid(Owner)) return;
    bSavedHiddenInGame = Owner->IsHidden();
    bHiddenStatePending = true;
    Owner->SetActorHiddenInGame(true);
}

void URZ_TovelkIdentityComponent::PostInitialize()
{
    Super::PostInitialize();
    AActor* Owner = GetOwner();
    if (!IsValid(Owner) || !bRequiresIdentityForSpawn || IsIdentityAttached()) return;
    // A character that requires an identity never lives on the server without one; a client's
    // copy waits hidden for it.
    if (Owner->HasAuthority()) Owner->Destroy();
    else HideUntilIdentity();
}

void URZ_TovelkIdentityComponent::BeginPlay()
{
    Super::BeginPlay();
    // If the identity comes later, NotifyIdentityAttached calls InitializeAvatar instead, since
    // play has begun by then.
    if (!IsIdentityAttached()) return;
    if (URZ_BaseTovelkIdentityData* Data = IdentityRuntime->GetBaseTovelkIdentityData()) Data->InitializeAvatar(Cast<ARZ_CharacterBase>(GetOwner()));
}

void URZ_TovelkIdentityComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Dropped so that a late notification does not change the visibility of an actor that is
    // ending.
    bHiddenStatePending = false;
    AActor* Owner = GetOwner();
    if (URZ_TovelkIdentityRuntimeData* Identity = IdentityRuntime.Get(); IsValid(Identity))
    {
        URZ_TovelkAvatarRepresentation* Representation = AvatarRepresentation.Get();
        // With authority and a representation, the whole pairing is released, which frees the
        // identity for a new avatar. Otherwise there is only the current avatar to clear.
        if (!Owner || !Owner->HasAuthority() || !IsValid(Representation)) Identity->ClearCurrentAvatar(Owner);
        else Identity->ReleaseIfCurrentAvatar(Representation, Owner);
    }
    UnbindFromSubsystem();
    Super::EndPlay(EndPlayReason);
}

void URZ_TovelkIdentityComponent::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    URZ_TovelkIdentityComponent* This = static_cast<URZ_TovelkIdentityComponent*>(InThis);
    // AvatarRepresentation is not among the properties registered above, so the garbage collector
    // has to be told of this reference by hand.
    Collector.AddReferencedObject(This->AvatarRepresentation, This);
    Super::AddReferencedObjects(InThis, Collector);
}
