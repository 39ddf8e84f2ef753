/*
 * Fills a campsite's tagged sockets with occupants, either by spawning an actor at each chosen
 * socket or by offering one identity a place for its avatar. The actor spec works directly in
 * Populate. The identity spec may first wait for the identity library, then creates an offer, and
 * finishes only when the avatar is reported through a callback. It keeps its waits and offers in
 * maps keyed by anchor, because one spec object can serve several campsites. Whatever finishes
 * late checks again that the campsite still uses the spec.
 */
#include "Campsites/RZ_CampsiteOccupantSpecs.h"

#include "Data/Characters/Identity/RZ_TovelkAvatarRepresentation.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
// The anchor's sockets for Tag, shuffled uniformly when asked.
TArray<URZ_TaggedSceneComponent*> SocketsOf(const ARZ_CampsiteAnchorActor& Anchor, FGameplayTag Tag, bool bShuffle)
{
    TArray<URZ_TaggedSceneComponent*> Sockets;
    Anchor.GetTaggedComponents(Tag, Sockets);
    const int32 Count = Sockets.Num();
    if (!bShuffle) return Sockets;
    // Each place swaps with itself or a later one, which makes every order equally likely. With 4
    // sockets at Index 1, 3 are left, so a draw of 0.7 gives 2.1, cut to 2, and the swap is with
    // 3. The Min keeps a draw of 1.0 within the array.
    for (int32 Index = 0; Index + 1 < Count; ++Index)
    {
        const int32 Left = Count - Index;
        const int32 Other = Index + FMath::Min(FMath::TruncToInt32(FMath::FRand() * static_cast<float>(Left)), Left - 1);
        if (Other != Index) Sockets.Swap(Index, Other);
    }
    return Sockets;
}

// A chance of 1 or more always passes; below that a fresh draw must fall under it, so a chance of 0
// never passes.
bool PassesChance(float Chance)
{
    return Chance >= 1.0f || FMath::FRand() < Chance;
}
}

// ---------------------------------------------------------------------------------------------
// Actor per socket

void URZ_CampsiteOccupantSpec_ActorPerSocket::GatherAssetsToLoad(TArray<FSoftObjectPath>& OutAssets) const
{
    // Populate only takes the class if it is already in memory and does not load it, so it has to
    // be listed here beforehand.
    if (!ActorClass.IsNull()) OutAssets.Add(ActorClass.ToSoftObjectPath());
}

void URZ_CampsiteOccupantSpec_ActorPerSocket::Populate(ARZ_CampsiteAnchorActor* Anchor)
{
    if (!IsValid(Anchor)) return;
    const TArray<URZ_TaggedSceneComponent*> Sockets = SocketsOf(*Anchor, SocketTag, ShuffleSockets);
    int32 Visited = 0;
    for (URZ_TaggedSceneComponent* Socket : Sockets)
    {
        // A negative limit means no limit, and 0 fills nothing. Only sockets that passed the
        // chance count: with a limit of 2 and five sockets, of which the first fails and the next
        // two pass, the loop ends before the fourth.
        if (MaxCount >= 0 && Visited >= MaxCount) break;
        if (!PassesChance(PerSocketChance)) continue;
        // Not loaded, or not an actor class: nothing spawns, but the socket still counts.
        UClass* Class = ActorClass.Get();
        if (Class && !Class->IsChildOf(AActor::StaticClass())) Class = nullptr;
        AActor* Spawned = Class ? Anchor->SpawnActorAtComponent(Class, Socket, RelativeTransform, AttackToSocket) : nullptr;
        // Both hooks run even when nothing was spawned, so an override must accept a null actor.
        // The native hook comes before the script event.
        OnActorSpawned(Anchor, Spawned, Socket);
        K2_OnActorSpawned(Anchor, Spawned, Socket);
        ++Visited;
    }
}

// The event is named by a string, which must match the name registered at the end of the file.
void URZ_CampsiteOccupantSpec_ActorPerSocket::K2_OnActorSpawned(ARZ_CampsiteAnchorActor* Campsite, AActor* SpawnedActor, URZ_TaggedSceneComponent* Socket)
{
    ProcessEventWithArgs(this, TEXT("K2_OnActorSpawned"), Campsite, SpawnedActor, Socket);
}

// ---------------------------------------------------------------------------------------------
// Spawn identity

void URZ_CampsiteOccupantSpec_SpawnIdentity::K2_OnActorSpawned(ARZ_CampsiteAnchorActor* Campsite, AActor* SpawnedActor, URZ_TaggedSceneComponent* Socket)
{
    ProcessEventWithArgs(this, TEXT("K2_OnActorSpawned"), Campsite, SpawnedActor, Socket);
}

bool URZ_CampsiteOccupantSpec_SpawnIdentity::IsWaitingForIdentityLibrary(const ARZ_CampsiteAnchorActor* Anchor) const
{
    // The map's key is a weak pointer to a non-const anchor, hence the cast; the lookup does not
    // change the anchor.
    return PendingLibraryWaits.Contains(TWeakObjectPtr<ARZ_CampsiteAnchorActor>(const_cast<ARZ_CampsiteAnchorActor*>(Anchor)));
}

// Null both when no offer was made for the anchor and when the stored offer has since gone.
URZ_IdentitySpawnOffer* URZ_CampsiteOccupantSpec_SpawnIdentity::GetSpawnOffer(const ARZ_CampsiteAnchorActor* Anchor) const
{
    const TWeakObjectPtr<URZ_IdentitySpawnOffer>* Offer =
        SpawnOffersByCampsite.Find(TWeakObjectPtr<ARZ_CampsiteAnchorActor>(const_cast<ARZ_CampsiteAnchorActor*>(Anchor)));
    return Offer ? Offer->Get() : nullptr;
}

void URZ_CampsiteOccupantSpec_SpawnIdentity::Populate(ARZ_CampsiteAnchorActor* Anchor)
{
    // Offers are made by the authority only. A limit of 0 turns the spec off, while any other
    // value still leads to a single offer.
    if (!IsValid(Anchor) || !Anchor->HasAuthority() || MaxCount == 0) return;
    // Campsites are only active where identities are: a world without them offers nothing.
    URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(Anchor);
    if (!Identities) return;
    // Nothing else is done until the library is ready; OnIdentityLibraryReady then calls Populate
    // again from the top.
    if (!Identities->IsReady())
    {
        WaitForIdentityLibrary(Anchor);
        return;
    }
    // Ends a wait left from an earlier call, so that the ready event does not populate this anchor
    // a second time.
    StopWaitingForIdentityLibrary(Anchor);

    URZ_TovelkIdentityRuntimeData* Runtime = Identities->GetOrCreate(Identity);
    // An identity whose placement is held by something other than the campsite system is left
    // alone.
    if (!IsValid(Runtime) || Runtime->GetWorldPlacementState() != ERZ_TovelkWorldPlacement::CampsiteSystem) return;

    URZ_TaggedSceneComponent* Socket = nullptr;
    // The first socket to pass its chance is taken and the rest are not tried, since one identity
    // needs one place. With three sockets at 0.5, all fail in 0.125 of the cases, so an offer
    // comes up in 0.875 of them.
    for (URZ_TaggedSceneComponent* Candidate : SocketsOf(*Anchor, SocketTag, ShuffleSockets))
    {
        if (PassesChance(PerSocketChance))
        {
            Socket = Candidate;
            break;
        }
    }
    if (!IsValid(Socket)) return;
    const TWeakObjectPtr<ARZ_CampsiteAnchorActor> WeakAnchor(Anchor);
    // At most one live offer per anchor, so populating twice changes nothing. An entry whose offer
    // has gone does not block, and the Add below replaces it.
    if (const TWeakObjectPtr<URZ_IdentitySpawnOffer>* Existing = SpawnOffersByCampsite.Find(WeakAnchor); Existing && Existing->IsValid()) return;

    FRZ_IdentitySpawnOfferDescription Description;
    Description.SlotName = NAME_None;
    // The left transform is applied first, so the relative one is read in the socket's space. An
    // offset of 50 along X at an unscaled socket turned by 90 degrees of yaw ends up 50 along
    // world Y.
    Description.SpawnTransform = RelativeTransform * Socket->GetComponentTransform();
    Description.Map = NAME_None;
    Description.bEligible = true;
    // Without streaming settings both radii are 0.
    Description.ActivationRadius = Anchor->StreamingSettings ? Anchor->StreamingSettings->ClaimRadius : 0.0f;
    Description.ReleaseRadius = Anchor->StreamingSettings ? Anchor->StreamingSettings->ReleaseRadius : 0.0f;
    Description.SwitchingBuffer = OfferSwitchingBuffer;
    Description.SelectionWeight = Anchor->ActiveCampsiteData ? Anchor->ActiveCampsiteData->SelectionWeight : 0.0f;

    // The callback can run long after this call, so it holds the spec, the anchor and the socket
    // weakly and keeps none of them alive.
    const TWeakObjectPtr<ThisClass> WeakThis(this);
    const TWeakObjectPtr<URZ_TaggedSceneComponent> WeakSocket(Socket);
    FRZ_AvatarSpawnedCallback Callback = [WeakThis, WeakAnchor, WeakSocket](URZ_TovelkAvatarRepresentation* Representation, AActor* Avatar) {
        if (ThisClass* Spec = WeakThis.Get()) Spec->OnOfferedAvatarSpawned(Representation, Avatar, WeakAnchor, WeakSocket);
    };
    URZ_IdentitySpawnOffer* Offer = Identities->CreateSpawnOffer(Runtime, Anchor, Description, nullptr, MoveTemp(Callback));
    if (IsValid(Offer)) SpawnOffersByCampsite.Add(WeakAnchor, Offer);
}

void URZ_CampsiteOccupantSpec_SpawnIdentity::OnOfferedAvatarSpawned(URZ_TovelkAvatarRepresentation* Representation, AActor* Avatar,
                                                                    TWeakObjectPtr<ARZ_CampsiteAnchorActor> WeakAnchor,
                                                                    TWeakObjectPtr<URZ_TaggedSceneComponent> WeakSocket)
{
    ARZ_CampsiteAnchorActor* Anchor = WeakAnchor.Get();
    URZ_TaggedSceneComponent* Socket = WeakSocket.Get();
    const URZ_CampsiteData* Data = Anchor ? Anchor->ActiveCampsiteData.Get() : nullptr;
    // A living anchor is not enough: it may have been cleared or have switched to other data since
    // the offer was made, so the active data must still list this spec.
    if (!Anchor || !Socket || !IsValid(Data) || !Data->Occupants.Contains(this))
    {
        // The campsite has gone: the identity takes its avatar back.
        if (Representation) Representation->Release(true);
        return;
    }
    // The offer's transform already included the socket and the relative offset, so the avatar
    // keeps its world position and is not moved again on attaching.
    if (AttackToSocket && IsValid(Avatar)) Avatar->AttachToComponent(Socket, FAttachmentTransformRules::KeepWorldTransform);
    OnActorSpawned(Anchor, Avatar, Socket);
    K2_OnActorSpawned(Anchor, Avatar, Socket);
}

// Undoes whichever stage Populate reached. The wait ends first, so a library that becomes ready
// later cannot make a new offer for a cleared campsite. The offer is taken out of the map before
// it is withdrawn, so it can no longer be found under the anchor during the withdrawal.
void URZ_CampsiteOccupantSpec_SpawnIdentity::Depopulate(ARZ_CampsiteAnchorActor* Anchor)
{
    StopWaitingForIdentityLibrary(Anchor);
    TWeakObjectPtr<URZ_IdentitySpawnOffer> Offer;
    if (!SpawnOffersByCampsite.RemoveAndCopyValue(TWeakObjectPtr<ARZ_CampsiteAnchorActor>(Anchor), Offer) || !Offer.IsValid()) return;
    if (URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(Offer.Get())) Identities->WithdrawSpawnOffer(Offer.Get());
}

// One subscription per anchor. A second one would overwrite the stored handle, and the first could
// then no longer be removed.
void URZ_CampsiteOccupantSpec_SpawnIdentity::WaitForIdentityLibrary(ARZ_CampsiteAnchorActor* Anchor)
{
    const TWeakObjectPtr<ARZ_CampsiteAnchorActor> WeakAnchor(Anchor);
    if (PendingLibraryWaits.Contains(WeakAnchor)) return;
    URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(Anchor);
    if (!Identities) return;
    // The anchor travels with the subscription as a weak payload, so one spec can wait for several
    // campsites and tell them apart when the event fires.
    const FDelegateHandle Handle = Identities->OnIdentityLibraryReadyNative.AddUObject(this, &ThisClass::OnIdentityLibraryReady, WeakAnchor);
    PendingLibraryWaits.Add(WeakAnchor, Handle);
}

void URZ_CampsiteOccupantSpec_SpawnIdentity::StopWaitingForIdentityLibrary(ARZ_CampsiteAnchorActor* Anchor)
{
    FDelegateHandle Handle;
    // Without a stored handle there is no subscription to end, so calling this for an anchor that
    // never waited does nothing.
    if (!PendingLibraryWaits.RemoveAndCopyValue(TWeakObjectPtr<ARZ_CampsiteAnchorActor>(Anchor), Handle)) return;
    if (URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(Anchor)) Identities->OnIdentityLibraryReadyNative.Remove(Handle);
}

void URZ_CampsiteOccupantSpec_SpawnIdentity::OnIdentityLibraryReady(TWeakObjectPtr<ARZ_CampsiteAnchorActor> WeakAnchor)
{
    ARZ_CampsiteAnchorActor* Anchor = WeakAnchor.Get();
    if (!Anchor)
    {
        // The anchor went without clearing its campsite: drop its wait (its subscription goes with the event).
        PendingLibraryWaits.Remove(WeakAnchor);
        return;
    }
    // Cleared here as well as in Populate, because an anchor without active data never gets that
    // far. It also lets Populate register a fresh wait if the library turns out not to be ready.
    StopWaitingForIdentityLibrary(Anchor);
    if (Anchor->ActiveCampsiteData) Populate(Anchor);
}

// ---------------------------------------------------------------------------------------------
// Diraz

void URZ_CampsiteOccupantSpec_SpawnDiraz::OnActorSpawned(ARZ_CampsiteAnchorActor* Campsite, AActor* SpawnedActor, URZ_TaggedSceneComponent* Socket)
{
    // Other kinds of anchor have no campfire to restore and are passed over.
    ARZ_CampsiteAnchorActor_Diraz* Diraz = Cast<ARZ_CampsiteAnchorActor_Diraz>(Campsite);
    if (!Diraz) return;
    const URZ_TovelkIdentityComponent* IdentityComponent = SpawnedActor ? SpawnedActor->FindComponentByClass<URZ_TovelkIdentityComponent>() : nullptr;
    // Runs even without an avatar or an identity component, in which case the event receives null.
    Diraz->RestoreCampfireState(IdentityComponent ? IdentityComponent->GetIdentityRuntimeData() : nullptr);
}

// Hands over to the script event by name; the string must match the registration below.
void ARZ_CampsiteAnchorActor_Diraz::RestoreCampfireState(URZ_TovelkIdentityRuntimeData* Identity)
{
    ProcessEventWithArgs(this, TEXT("RestoreCampfireState"), Identity);
}

// ---------------------------------------------------------------------------------------------
// Reflection

IMPLEMENT_CLASS(URZ_CampsiteOccupantSpec_ActorPerSocket)
    .Property("ActorClass", &ThisClass::ActorClass, CPF_Edit)
    .Property("SocketTag", &ThisClass::SocketTag, CPF_Edit)
    .Property("MaxCount", &ThisClass::MaxCount, CPF_Edit)
    .Property("PerSocketChance", &ThisClass::PerSocketChance, CPF_Edit)
    .Property("ShuffleSockets", &ThisClass::ShuffleSockets, CPF_Edit)
    .Property("RelativeTransform", &ThisClass::RelativeTransform, CPF_Edit)
    .Property("AttackToSocket", &ThisClass::AttackToSocket, CPF_Edit)
    .Event("K2_OnActorSpawned", &ThisClass::K2_OnActorSpawned_Implementation, FUNC_BlueprintEvent, {"Campsite", "SpawnedActor", "Socket"});

// The event's native body is what runs when no Blueprint overrides it.
IMPLEMENT_CLASS(URZ_CampsiteOccupantSpec_SpawnIdentity)
    .Property("Identity", &ThisClass::Identity, CPF_Edit)
    .Property("SocketTag", &ThisClass::SocketTag, CPF_Edit)
    .Property("MaxCount", &ThisClass::MaxCount, CPF_Edit)
    .Property("PerSocketChance", &ThisClass::PerSocketChance, CPF_Edit)
    .Property("ShuffleSockets", &ThisClass::ShuffleSockets, CPF_Edit)
    .Property("RelativeTransform", &ThisClass::RelativeTransform, CPF_Edit)
    .Property("AttackToSocket", &ThisClass::AttackToSocket, CPF_Edit)
    .Event("K2_OnActorSpawned", &ThisClass::K2_OnActorSpawned_Implementation, FUNC_BlueprintEvent, {"Campsite", "SpawnedActor", "Socket"});

// These register the class alone, with no properties or events of their own.
IMPLEMENT_CLASS(URZ_CampsiteOccupantSpec_SpawnGnome);
IMPLEMENT_CLASS(URZ_CampsiteOccupantSpec_SpawnDiraz);

IMPLEMENT_CLASS(ARZ_CampsiteAnchorActor_Diraz)
    .Event("RestoreCampfireState", &ThisClass::RestoreCampfireState_Implementation, FUNC_BlueprintEvent, {"Identity"});
