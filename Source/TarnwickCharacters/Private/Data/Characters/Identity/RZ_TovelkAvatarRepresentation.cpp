/*
 * Gives an identity a character in the world, either freshly spawned or an existing pawn, and
 * tracks that pairing until it is released. The identity holds at most one unreleased
 * representation; the representation asks the spawner for a character, attaches it before spawning
 * finishes, hands it to the provider and then becomes active. Spawner callbacks and broadcasts can
 * run before the call that caused them returns, so the state is read again after them. Release
 * ends a pairing once and undoes its links in a fixed order.
 */
#include "Data/Characters/Identity/RZ_TovelkAvatarRepresentation.h"

#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterBase.h"
#include "Components/ActorComponent.h"
#include "Customization/RZ_CharacterCustomizationComponent.h"
#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "Data/Characters/Identity/RZ_IdentityAvatarSpawner.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityLibraryState.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_TovelkAvatarRepresentation);

namespace
{
// An actor can still pass IsValid while its destruction is under way, so both tests are needed.
bool IsLiveAvatar(const AActor* Actor) { return IsValid(Actor) && !Actor->IsActorBeingDestroyed(); }
}

// --- Direct spawner ------------------------------------------------------------------------

int32 FRZ_DirectAvatarSpawner::RequestAvatarSpawn(UObject* WorldContextObject, FRZ_AvatarSpawnRequest&& Request)
{
    // Returns -1 only when nothing was started, and then no callback runs. Once a handle is taken,
    // failure is reported through OnSpawnFailed and the handle is still returned, so a handle
    // alone does not mean success. The callbacks run before this method returns.
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    if (!World || !Request.CharacterClass || !Request.CharacterClass->IsChildOf(ARZ_CharacterBase::StaticClass())) return -1;
    const int32 Handle = NextHandle++;
    ARZ_CharacterBase* Character = World->SpawnActorDeferred<ARZ_CharacterBase>(Request.CharacterClass, Request.SpawnTransform, nullptr, nullptr,
                                                                               ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (!Character)
    {
        if (Request.OnSpawnFailed) Request.OnSpawnFailed();
        return Handle;
    }
    // Data asset and customization go in between the deferred spawn and FinishSpawning, so the
    // character's startup already finds them.
    if (Request.CharacterDataAsset) Character->CharacterDataAsset = Request.CharacterDataAsset;
    if (Request.Customization.HasAnyCustomization())
    {
        if (URZ_CharacterCustomizationComponent* Customization = Character->FindComponentByClass<URZ_CharacterCustomizationComponent>())
        {
            Customization->SetBaseCustomizationDescriptor(Request.Customization, false);
        }
    }
    // Validation attaches the identity while the character is still unfinished, which lets
    // BeginPlay find it attached. A refused character is destroyed here; the validator only drops
    // its own links.
    if (Request.ValidateSpawnedCharacter && !Request.ValidateSpawnedCharacter(Character))
    {
        Character->Destroy();
        if (Request.OnSpawnFailed) Request.OnSpawnFailed();
        return Handle;
    }
    Character->FinishSpawning(Request.SpawnTransform);
    // FinishSpawning runs the character's startup code, which may destroy it again, so success is
    // not assumed.
    if (!IsLiveAvatar(Character))
    {
        if (Request.OnSpawnFailed) Request.OnSpawnFailed();
        return Handle;
    }
    if (Request.OnSpawned) Request.OnSpawned(Character);
    return Handle;
}

// --- Runtime identity: avatars -------------------------------------------------------------

bool URZ_TovelkIdentityRuntimeData::MatchesExpectedPlacement(const UObject* Provider, ERZ_TovelkWorldPlacement ExpectedPlacement) const
{
    // A player identity ignores its stored placement: the provider must be a player controller and
    // the caller must ask for Player. Other identities compare with the stored placement and do
    // not look at the provider.
    if (IsPlayerIdentity())
    {
        return Cast<APlayerController>(Provider) != nullptr && ExpectedPlacement == ERZ_TovelkWorldPlacement::Player;
    }
    return ExpectedPlacement == GetWorldPlacementState();
}

URZ_TovelkAvatarRepresentation* URZ_TovelkIdentityRuntimeData::CreateAvatarRepresentation(UObject* Provider, ERZ_TovelkWorldPlacement ExpectedPlacement,
                                                                                          FRZ_AvatarProviderCallback ProviderCallback)
{
    // A representation whose provider has gone can no longer be ended by it, so it is released
    // here together with its avatar. This happens before the checks below, even if they then
    // refuse the new request.
    if (URZ_TovelkAvatarRepresentation* Active = ActiveAvatarRepresentation.Get(); IsValid(Active) && !IsValid(Active->GetProvider()))
    {
        Active->Release(true);
    }
    const URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(this);
    const ARZ_TovelkIdentityLibraryState* Library = GetLibraryState();
    if (!Identities || !Identities->IsReady() || !Identities->CachesIdentity(this) || !IsValid(Library) || !Library->HasAuthority()) return nullptr;
    if (!IsValid(Provider) || Provider->GetWorld() != Library->GetWorld() || ExpectedPlacement == ERZ_TovelkWorldPlacement::NoAvatar) return nullptr;
    if (!MatchesExpectedPlacement(Provider, ExpectedPlacement)) return nullptr;
    // One unreleased representation per identity: a second request is refused, not queued.
    if (IsValid(ActiveAvatarRepresentation.Get()) && !ActiveAvatarRepresentation->IsReleased()) return nullptr;
    URZ_TovelkAvatarRepresentation* Representation = NewObject<URZ_TovelkAvatarRepresentation>(this);
    Representation->IdentityRuntime = this;
    Representation->Provider = Provider;
    Representation->ExpectedPlacement = ExpectedPlacement;
    Representation->ProviderCallback = MoveTemp(ProviderCallback);
    ActiveAvatarRepresentation = Representation;
    // The representation is stored and filled in before the broadcast, so listeners see a complete
    // object. A listener may release it at once, which is why callers go on to check its state.
    OnAvatarRepresentationChanged.Broadcast(this, nullptr, Representation);
    return Representation;
}

URZ_TovelkAvatarRepresentation* URZ_TovelkIdentityRuntimeData::TryBeginAvatarRepresentation(UObject* Provider, ERZ_TovelkWorldPlacement ExpectedPlacement,
                                                                                            const FTransform& SpawnTransform)
{
    URZ_TovelkAvatarRepresentation* Representation = CreateAvatarRepresentation(Provider, ExpectedPlacement, nullptr);
    if (!Representation) return nullptr;
    // Some failures inside BeginSpawn have already released the representation and others have
    // not; Release does nothing the second time, so both end alike and the identity is free for
    // another try.
    if (!Representation->BeginSpawn(SpawnTransform))
    {
        Representation->Release(false);
        return nullptr;
    }
    return Representation;
}

URZ_TovelkAvatarRepresentation* URZ_TovelkIdentityRuntimeData::TryBeginExistingAvatarRepresentation(UObject* Provider, ERZ_TovelkWorldPlacement ExpectedPlacement,
                                                                                                    AActor* Avatar)
{
    if (!IsPlayerIdentity()) return nullptr;
    const APlayerController* Controller = Cast<APlayerController>(Provider);
    // The avatar must be the pawn this controller possesses right now, which keeps one player's
    // identity off another player's pawn.
    if (!IsValid(Controller) || !IsValid(Avatar) || Controller->GetPawn() != Avatar || !Cast<ARZ_CharacterBase>(Avatar)) return nullptr;
    const URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(this);
    if (!Identities || Identities->FindPlayerIdentity(Controller->GetPlayerState<APlayerState>()) != this) return nullptr;
    if (URZ_TovelkAvatarRepresentation* Active = ActiveAvatarRepresentation.Get(); IsValid(Active) && !Active->IsReleased())
    {
        if (IsValid(Active->GetProvider()) && IsLiveAvatar(Active->GetAvatar()))
        {
            // Asking again for the same finished pairing returns the existing representation. A
            // pending one, or a live one with another avatar or placement, gives null and is left
            // alone.
            const bool bSame = Active->GetProvider() == Provider && Active->GetAvatar() == Avatar && Active->GetExpectedPlacement() == ExpectedPlacement &&
                               !Active->IsPending();
            return bSame ? Active : nullptr;
        }
        // The avatar is kept because it may be the very pawn being attached. Releasing here also
        // has to come before CreateAvatarRepresentation, which would destroy the avatar of a
        // representation whose provider is gone.
        Active->Release(false);
    }
    URZ_TovelkAvatarRepresentation* Representation = CreateAvatarRepresentation(Provider, ExpectedPlacement, nullptr);
    if (!Representation) return nullptr;
    // There is no spawn to wait for, so the completion step is called directly. A failed attach
    // has released the representation, and the return below turns that into null.
    if (Representation->AttachAvatar(Avatar)) Representation->OnAvatarSpawned(Avatar);
    return Representation->IsReleased() ? nullptr : Representation;
}

void URZ_TovelkIdentityRuntimeData::TakeAvatar(AActor* Avatar)
{
    AActor* Previous = CurrentAvatar.Get();
    CurrentAvatar = Avatar;
    // Runs on each call, even for an unchanged avatar; only the broadcast below is limited to a
    // real change.
    OnRep_Customization();
    if (Previous != Avatar) OnAvatarChanged.Broadcast(this, Previous, Avatar);
}

bool URZ_TovelkIdentityRuntimeData::AdoptAvatar(AActor* Character)
{
    const ARZ_TovelkIdentityLibraryState* Library = GetLibraryState();
    // For clients only: with authority, the avatar is set through AttachAvatar instead.
    if (!IsValid(Library) || Library->HasAuthority() || !IsValid(Character) || Character->GetWorld() != Library->GetWorld()) return false;
    TakeAvatar(Character);
    return true;
}

void URZ_TovelkIdentityRuntimeData::ReleaseIfCurrentAvatar(URZ_TovelkAvatarRepresentation* Representation, AActor* Character)
{
    // Both the representation and the character must still be current, so a late call from an old
    // avatar can't end the pairing that replaced it.
    if (IsValid(Representation) && Representation == ActiveAvatarRepresentation.Get() && Character && Character == CurrentAvatar.Get())
    {
        Representation->Release(false);
    }
}

// --- Representation ------------------------------------------------------------------------

UWorld* URZ_TovelkAvatarRepresentation::GetWorld() const { return GetOuter() ? GetOuter()->GetWorld() : nullptr; }

bool URZ_TovelkAvatarRepresentation::BeginSpawn(const FTransform& Transform)
{
    URZ_TovelkIdentityRuntimeData* Identity = IdentityRuntime.Get();
    UObject* Source = Provider.Get();
    // A representation spawns once: it must be pending and have no request running, where -1 means
    // no request.
    if (!IsPending() || SpawnHandle != -1 || !Transform.IsValid() || !IsValid(Identity) || !IsValid(Source)) return false;
    const URZ_BaseTovelkIdentityData* Data = Identity->GetBaseTovelkIdentityData();
    UClass* AvatarClass = Data ? Data->GetAvatarClass() : nullptr;
    if (!AvatarClass || !AvatarClass->IsChildOf(ARZ_CharacterBase::StaticClass())) return false;
    // The data asset is read from the class defaults, so a class without one is refused before
    // anything is spawned.
    const ARZ_CharacterBase* Defaults = AvatarClass->GetDefaultObject<ARZ_CharacterBase>();
    if (!Defaults || !Defaults->GetCharacterDataAsset()) return false;
    URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(Identity);
    if (!Identities) return false;

    FRZ_AvatarSpawnRequest Request;
    Request.CharacterClass = AvatarClass;
    Request.CharacterDataAsset = Defaults->GetCharacterDataAsset();
    Request.Customization = Identity->TovelkCustomization;
    // Rotation and location are kept and scale is dropped: a transform with scale 2 still spawns
    // the character at scale 1.
    Request.SpawnTransform = FTransform(Transform.GetRotation(), Transform.GetLocation());
    if (const URZ_IdentitySpawnOffer* Offer = Cast<URZ_IdentitySpawnOffer>(Source))
    {
        if (const UActorComponent* Bed = Offer->GetBedSpawnPoint()) Request.PreferredSmartObjectActor = Bed->GetOwner();
    }
    // The callbacks hold a weak pointer, so a request does not keep the representation alive. If
    // it has gone, validation fails, and a character that is delivered anyway is destroyed.
    const TWeakObjectPtr<URZ_TovelkAvatarRepresentation> WeakThis(this);
    Request.ValidateSpawnedCharacter = [WeakThis](ARZ_CharacterBase* Character) {
        URZ_TovelkAvatarRepresentation* This = WeakThis.Get();
        return This && This->AttachAvatar(Character);
    };
    Request.OnSpawned = [WeakThis](ARZ_CharacterBase* Character) {
        if (URZ_TovelkAvatarRepresentation* This = WeakThis.Get()) This->HandleSpawnCompleted(Character);
        else if (IsValid(Character)) Character->Destroy();
    };
    Request.OnSpawnFailed = [WeakThis] {
        if (URZ_TovelkAvatarRepresentation* This = WeakThis.Get()) This->HandleSpawnFailed();
    };
    const int32 Handle = Identities->GetAvatarSpawner().RequestAvatarSpawn(Identity, MoveTemp(Request));
    if (Handle < 0) return false;
    // The request may already have finished inside the call, leaving the state active or released.
    // Storing the handle then would make a later Release cancel a finished request.
    if (IsPending()) SpawnHandle = Handle;
    return !IsReleased();
}

void URZ_TovelkAvatarRepresentation::HandleSpawnCompleted(AActor* Character)
{
    // Cleared first, so that a Release from here on does not try to cancel a request that is done.
    SpawnHandle = -1;
    if (!IsReleased() && IsLiveAvatar(Character) && Character == Avatar.Get())
    {
        OnAvatarSpawned(Character);
        return;
    }
    // The character arrived after a release or is not the one attached, so nobody else will own it
    // and it is destroyed here.
    if (IsLiveAvatar(Character)) Character->Destroy();
    if (!IsReleased()) Release(false);
}

void URZ_TovelkAvatarRepresentation::HandleSpawnFailed()
{
    // A refused validation has already released the representation by the time the spawner reports
    // failure, so this second report does nothing.
    if (!IsPending()) return;
    SpawnHandle = -1;
    Release(false);
}

bool URZ_TovelkAvatarRepresentation::AttachAvatar(AActor* Character)
{
    URZ_TovelkIdentityRuntimeData* Identity = IdentityRuntime.Get();
    if (!IsPending() || !IsValid(Identity)) return false;
    if (IsValid(Avatar.Get())) return false;
    // Stored before the checks so that Release can find it and clear it from the identity if they
    // fail.
    Avatar = Character;
    const UObject* Source = Provider.Get();
    URZ_TovelkIdentityComponent* Component = IsValid(Character) ? Character->FindComponentByClass<URZ_TovelkIdentityComponent>() : nullptr;
    // AttachIdentityRuntime stands last because it changes the component; a failure in an earlier
    // test leaves the component untouched.
    const bool bAcceptable = Identity->GetAvatarRepresentation() == this && Identity->MatchesExpectedPlacement(Source, ExpectedPlacement) &&
                             IsValid(Source) && IsLiveAvatar(Character) && Character->GetWorld() == Identity->GetWorld() && Character->HasAuthority() &&
                             (!Identity->GetCurrentAvatar() || Identity->GetCurrentAvatar() == Character) && Component &&
                             Component->AttachIdentityRuntime(Identity, this);
    if (!bAcceptable)
    {
        Release(false);
        return false;
    }
    Identity->TakeAvatar(Character);
    // TakeAvatar broadcasts, and a listener may release this representation, so the component is
    // notified only if it is still pending. The return value repeats the check because the
    // notification runs listeners too.
    if (IsPending()) Component->NotifyIdentityAttached();
    return IsPending() && IsLiveAvatar(Character);
}

void URZ_TovelkAvatarRepresentation::OnAvatarSpawned(AActor* Character)
{
    // Moved to a local so that it runs at most once, and so that a Release made from inside the
    // callback does not clear the function being run.
    FRZ_AvatarProviderCallback Callback = MoveTemp(ProviderCallback);
    ProviderCallback = nullptr;
    if (Callback) Callback(this, Character);
    // The provider may have released the representation in its callback; it must not become active
    // afterwards.
    if (!IsPending()) return;
    if (!IsLiveAvatar(Character) || Character != Avatar.Get())
    {
        Release(false);
        return;
    }
    State = EState::Active;
    OnAvatarReady.Broadcast(this, Character);
}

void URZ_TovelkAvatarRepresentation::Release(bool bDestroyAvatar)
{
    if (IsReleased()) return;
    // Set before anything else, so a nested Release from a listener or from the avatar's EndPlay
    // returns at once.
    State = EState::Released;
    URZ_TovelkIdentityRuntimeData* Identity = IdentityRuntime.Get();
    const int32 Handle = SpawnHandle;
    SpawnHandle = -1;
    if (Handle != -1 && IsValid(Identity))
    {
        if (URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(Identity)) Identities->GetAvatarSpawner().CancelAvatarSpawn(Handle);
    }
    AActor* Former = Avatar.Get();
    Avatar = nullptr;
    // Only the identity's current representation may clear its slot, bed and avatar; an older one
    // must not disturb its successor.
    if (IsValid(Identity) && Identity->ActiveAvatarRepresentation.Get() == this)
    {
        Identity->ActiveAvatarRepresentation = nullptr;
        Identity->ClearCurrentBed();
        Identity->OnAvatarRepresentationChanged.Broadcast(Identity, this, nullptr);
        if (Former && Identity->GetCurrentAvatar() == Former) Identity->ClearCurrentAvatar(Former);
    }
    // Destroyed after the links are gone, so the EndPlay this triggers finds no active
    // representation to release.
    if (bDestroyAvatar && IsLiveAvatar(Former)) Former->Destroy();
    ProviderCallback = nullptr;
    OnReleased.Broadcast(this);
}
