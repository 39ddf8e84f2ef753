/*
 * Keeps the world's lookup from identity descriptions to runtime records and decides on the server
 * which spawn offer gives each non-player identity its avatar. Nothing is created or offered until
 * the library is ready: the server gets there through FinalizeIdentityLibrary, a client through
 * RegisterLibraryState once the announced number of records has arrived. From then on a timer
 * repeats one pass: gather player presences, refresh each offer's activation, select an offer per
 * identity and start its avatar. An avatar may arrive later, so every selection has a revision,
 * and ConfirmSelectedPresence checks it before the avatar and its bed are accepted. The cache,
 * SelectedOffers and PlayerPresenceInputs are shared by all these steps.
 */
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"

#include "RZ_ObjectReplicationManager.h"
#include "UObject/UnrealType.h"
#include "RZ_SaveSubsystem.h"
#include "Character/RZ_CharacterBase.h"
#include "Components/ActorComponent.h"
#include "Components/SceneComponent.h"
#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "Data/Characters/Identity/RZ_CharacterDeveloperSettings.h"
#include "Data/Characters/Identity/RZ_IdentityAvatarSpawner.h"
#include "Data/Characters/Identity/RZ_IdentityBed.h"
#include "Data/Characters/Identity/RZ_TovelkAvatarRepresentation.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityCollection.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityLibraryState.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "EngineUtils.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "RZ_CampsiteSubsystem.h"
#include "RZ_ReferenceSubsystem.h"
#include "Subsystems/SubsystemCollection.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

// Initialize sets Loading, MarkLibraryReady sets Ready and Deinitialize goes back to
// Uninitialized.
IMPLEMENT_ENUM(ERZ_TovelkIdentityLibraryPhase)
    .Value("Uninitialized", ERZ_TovelkIdentityLibraryPhase::Uninitialized)
    .Value("Loading", ERZ_TovelkIdentityLibraryPhase::Loading)
    .Value("Ready", ERZ_TovelkIdentityLibraryPhase::Ready);

// Used for real and for simulated players alike. An entry with bActive false is passed over when
// distances to offers are measured.
IMPLEMENT_STRUCT(FRZ_IdentityPlayerPresence)
    .Property("Identity", &ThisStruct::Identity, CPF_BlueprintVisible)
    .Property("Location", &ThisStruct::Location, CPF_BlueprintVisible)
    .Property("Map", &ThisStruct::Map, CPF_BlueprintVisible)
    .Property("bActive", &ThisStruct::bActive, CPF_BlueprintVisible);

// The two radii belong together: a player has to come within ActivationRadius to wake an offer,
// but a selected offer lasts until the player is beyond ReleaseRadius.
// IsValidSpawnOfferDescription holds the permitted ranges.
IMPLEMENT_STRUCT(FRZ_IdentitySpawnOfferDescription)
    .Property("SlotName", &ThisStruct::SlotName, CPF_BlueprintVisible)
    .Property("SpawnTransform", &ThisStruct::SpawnTransform, CPF_BlueprintVisible)
    .Property("Map", &ThisStruct::Map, CPF_BlueprintVisible)
    .Property("bEligible", &ThisStruct::bEligible, CPF_BlueprintVisible)
    .Property("ActivationRadius", &ThisStruct::ActivationRadius, CPF_BlueprintVisible)
    .Property("ReleaseRadius", &ThisStruct::ReleaseRadius, CPF_BlueprintVisible)
    .Property("SwitchingBuffer", &ThisStruct::SwitchingBuffer, CPF_BlueprintVisible)
    .Property("SelectionWeight", &ThisStruct::SelectionWeight, CPF_BlueprintVisible);

// NearestPlayerDistance is unset when no presence counts for the offer, which is different from a
// distance of zero. SelectionRevision tells one selection of an offer from a later one of the same
// offer.
IMPLEMENT_STRUCT(FRZ_IdentitySpawnOfferSelection)
    .Property("NearestPlayerDistance", &ThisStruct::NearestPlayerDistance, CPF_BlueprintReadOnly)
    .Property("bSelected", &ThisStruct::bSelected, CPF_BlueprintReadOnly)
    .Property("bActivated", &ThisStruct::bActivated, CPF_BlueprintReadOnly)
    .Property("SelectionRevision", &ThisStruct::SelectionRevision, CPF_BlueprintReadOnly);

// Script code can read an offer but not change it here; changes go through UpdateSpawnOffer, which
// wants the provider that registered it.
IMPLEMENT_CLASS(URZ_IdentitySpawnOffer)
    .Property("Description", &ThisClass::Description, CPF_BlueprintReadOnly)
    .Property("Selection", &ThisClass::Selection, CPF_BlueprintReadOnly)
    .Function("GetIdentity", &ThisClass::GetIdentity, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetDescription", &ThisClass::GetDescription, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetSelection", &ThisClass::GetSelection, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetBedSpawnPoint", &ThisClass::GetBedSpawnPoint, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const);

// Everything but the native spawn-offer form (its avatar callback is native), the library state's
// registration and the save-time capture.
IMPLEMENT_CLASS(URZ_TovelkIdentitySubsystem)
    .Property("LibraryPhase", &ThisClass::LibraryPhase, CPF_BlueprintReadOnly)
    .Function("IsReady", &ThisClass::IsReady, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetLibraryPhase", &ThisClass::GetLibraryPhase, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetLibraryState", &ThisClass::GetLibraryState, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("UsesSimulatedPresence", &ThisClass::UsesSimulatedPresence, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetPlayerPresenceInputs", &ThisClass::GetPlayerPresenceInputs, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetSpawnOffers", &ThisClass::GetSpawnOffers, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("FinalizeIdentityLibrary", &ThisClass::FinalizeIdentityLibrary, FUNC_BlueprintCallable)
    .Function("FindTovelkIdentity", &ThisClass::FindTovelkIdentity, FUNC_BlueprintCallable | FUNC_Const, {"InDescription"})
    .Function("GetTovelkIdentity", &ThisClass::GetTovelkIdentity, FUNC_BlueprintCallable | FUNC_Const, {"InDescription"})
    .Function("FindPlayerIdentity", &ThisClass::FindPlayerIdentity, FUNC_BlueprintCallable | FUNC_Const, {"PlayerState"})
    .Function("GetOrCreate", &ThisClass::GetOrCreate, FUNC_BlueprintCallable, {"InDescription"})
    .Function("GetOrCreatePlayer", &ThisClass::GetOrCreatePlayer, FUNC_BlueprintCallable, {"PlayerState", "RuntimeClass"})
    .Function("GetIdentityObject", &ThisClass::GetIdentityObject, FUNC_BlueprintCallable | FUNC_Const, {"InDescription"})
    .Function("GetAllIdentitiesByType", &ThisClass::GetAllIdentitiesByType, FUNC_BlueprintCallable | FUNC_Const, {"InType"})
    .Function("GetIdentityCountByType", &ThisClass::GetIdentityCountByType, FUNC_BlueprintCallable | FUNC_Const, {"InType"})
    .Function("RegisterSpawnOffer", &ThisClass::RegisterSpawnOffer, FUNC_BlueprintCallable, {"Identity", "Provider", "Description", "BedSpawnPoint"})
    .Function("UpdateSpawnOffer", &ThisClass::UpdateSpawnOffer, FUNC_BlueprintCallable, {"Offer", "Provider", "Description"})
    .Function("WithdrawSpawnOffer", &ThisClass::WithdrawSpawnOffer, FUNC_BlueprintCallable, {"Offer"})
    .Function("ReevaluateSpawnOffers", &ThisClass::ReevaluateSpawnOffers, FUNC_BlueprintCallable)
    .Function("ConfirmSelectedPresence", &ThisClass::ConfirmSelectedPresence, FUNC_BlueprintCallable, {"Offer", "Revision"})
    .Function("SetSimulatedPlayerPresence", &ThisClass::SetSimulatedPlayerPresence, FUNC_BlueprintCallable, {"Inputs"})
    .Function("ResumePhysicalPresenceInputs", &ThisClass::ResumePhysicalPresenceInputs, FUNC_BlueprintCallable);

namespace
{
// Transforms compare per component within 0.0001; a rotation equals its negation.
bool IdentityOfferTransformsMatch(const FTransform& A, const FTransform& B)
{
    constexpr double Tolerance = 0.0001;
    if (!A.GetTranslation().Equals(B.GetTranslation(), Tolerance) || !A.GetScale3D().Equals(B.GetScale3D(), Tolerance)) return false;
    const FQuat& QA = A.GetRotation();
    const FQuat& QB = B.GetRotation();
    const auto Near = [&](double Sign) {
        return FMath::Abs(QA.X - Sign * QB.X) <= Tolerance && FMath::Abs(QA.Y - Sign * QB.Y) <= Tolerance && FMath::Abs(QA.Z - Sign * QB.Z) <= Tolerance &&
               FMath::Abs(QA.W - Sign * QB.W) <= Tolerance;
    };
    // The quaternions (0,0,0,1) and (0,0,0,-1) describe the same rotation. Near(1.0) finds a
    // difference of 2 in W and fails, while Near(-1.0) flips the sign, finds 0 and passes.
    return Near(1.0) || Near(-1.0);
}

bool IdentityOfferFinite(float Value) { return FMath::IsFinite(Value); }

// An active presence on the offer's level (any level for an offer without one).
bool PresenceCountsForOffer(const FRZ_IdentityPlayerPresence& Presence, const URZ_IdentitySpawnOffer& Offer)
{
    return Presence.bActive && (Offer.Description.Map.IsNone() || Presence.Map == Offer.Description.Map);
}

}

// --- Beds ----------------------------------------------------------------------------------

UActorComponent* RZ_IdentityBeds::ResolveBed(const UObject* Context, const FRZ_PersistentReference& Reference, int64* OutGeneration)
{
    // Gives null when there is no reference subsystem, the reference is empty, or what it resolves
    // to is no valid component with the bed interface.
    const URZ_ReferenceSubsystem* References = URZ_ReferenceSubsystem::Get(Context);
    if (!References || Reference.IsEmpty()) return nullptr;
    const FRZ_ReferenceResolution Resolution = References->Resolve(Reference.Id, UActorComponent::StaticClass(), nullptr);
    UActorComponent* Component = Cast<UActorComponent>(Resolution.Object);
    // The bed interface is reached by a C++ cast across the object's base classes, so dynamic_cast
    // is used instead of Cast.
    if (!IsValid(Component) || !dynamic_cast<IRZ_IdentityBed*>(Component)) return nullptr;
    // Written on success alone; after a null result the caller's variable still holds its starting
    // value.
    if (OutGeneration) *OutGeneration = Resolution.Generation;
    return Component;
}

// --- Offers --------------------------------------------------------------------------------

UWorld* URZ_IdentitySpawnOffer::GetWorld() const { return GetOuter() ? GetOuter()->GetWorld() : nullptr; }

// A bed counts only while it has the generation noted at registration. If the id now resolves to a
// later object, the offer behaves as if its bed were gone, and IsSpawnOfferUsable turns it down.
UActorComponent* URZ_IdentitySpawnOffer::GetBedSpawnPoint() const
{
    if (!BedGeneration.IsSet()) return nullptr;
    int64 Generation = 0;
    UActorComponent* Bed = RZ_IdentityBeds::ResolveBed(this, BedReference, &Generation);
    return Bed && Generation == BedGeneration.GetValue() ? Bed : nullptr;
}

// dynamic_cast on a null pointer gives null, so a missing bed needs no test of its own.
IRZ_IdentityBed* URZ_IdentitySpawnOffer::GetBed() const { return dynamic_cast<IRZ_IdentityBed*>(GetBedSpawnPoint()); }

// Identity is not a reflected property of the offer, so it is reported to the garbage collector
// here.
void URZ_IdentitySpawnOffer::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    URZ_IdentitySpawnOffer* This = static_cast<URZ_IdentitySpawnOffer*>(InThis);
    Collector.AddReferencedObject(This->Identity, This);
    Super::AddReferencedObjects(InThis, Collector);
}

// --- Subsystem life ------------------------------------------------------------------------

URZ_TovelkIdentitySubsystem::URZ_TovelkIdentitySubsystem() : AvatarSpawner(std::make_shared<FRZ_DirectAvatarSpawner>()) {}

URZ_TovelkIdentitySubsystem::~URZ_TovelkIdentitySubsystem() = default;

// Null for a null context or one without a world, which is why callers test the result.
URZ_TovelkIdentitySubsystem* URZ_TovelkIdentitySubsystem::Get(const UObject* WorldContextObject)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? World->GetSubsystem<URZ_TovelkIdentitySubsystem>() : nullptr;
}

// None of these members is in the property list above, so this function is what makes them known
// to the garbage collector. A new member holding objects needs a line here too.
void URZ_TovelkIdentitySubsystem::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    URZ_TovelkIdentitySubsystem* This = static_cast<URZ_TovelkIdentitySubsystem*>(InThis);
    Collector.AddReferencedObject(This->IdentityCollection, This);
    Collector.AddReferencedObject(This->LibraryState, This);
    Collector.AddReferencedObjects(This->SpawnOffers, This);
    Collector.AddReferencedObjects(This->CachedIdentities, This);
    Collector.AddReferencedObjects(This->SelectedOffers, This);
    // Presences are plain structs in an array, so their identities are reported one at a time.
    for (FRZ_IdentityPlayerPresence& Presence : This->PlayerPresenceInputs) Collector.AddReferencedObject(Presence.Identity, This);
    Super::AddReferencedObjects(InThis, Collector);
}

void URZ_TovelkIdentitySubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // The campsites track the players whose identity has a live avatar.
    if (URZ_CampsiteSubsystem* Campsites = Collection.InitializeDependency<URZ_CampsiteSubsystem>())
    {
        Campsites->PlayerLocationsProvider.BindUObject(this, &ThisClass::GatherAvatarLocations);
    }
    // Until MarkLibraryReady changes this, GetOrCreate, GetOrCreatePlayer and the offer functions
    // refuse to work.
    LibraryPhase = ERZ_TovelkIdentityLibraryPhase::Loading;
    if (const URZ_CharacterDeveloperSettings* Settings = URZ_CharacterDeveloperSettings::Get())
    {
        // Without a collection, player identities still work, but GetOrCreate returns null for the
        // rest, and a library that holds a non-player record cannot be rebuilt.
        if (!Settings->TovelkIdentityDataCollection.IsNull())
        {
            IdentityCollection = Cast<URZ_TovelkIdentityCollection>(Settings->TovelkIdentityDataCollection.LoadSynchronous());
        }
    }
}

void URZ_TovelkIdentitySubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    // Clients select no offers and spawn no avatars, so they need no timer.
    if (IsClient()) return;
    // Repeats once a second; activation and selection therefore lag behind a player's movement by
    // up to that time.
    InWorld.GetTimerManager().SetTimer(ReevaluationTimer, this, &URZ_TovelkIdentitySubsystem::ReevaluateSpawnOffers, 1.0f, true);
}

void URZ_TovelkIdentitySubsystem::Deinitialize()
{
    if (UWorld* World = GetWorld()) World->GetTimerManager().ClearTimer(ReevaluationTimer);
    if (URZ_CampsiteSubsystem* Campsites = URZ_CampsiteSubsystem::Get(GetWorld()))
    {
        // Another object may have bound the provider since; that binding is left alone.
        if (Campsites->PlayerLocationsProvider.IsBoundToObject(this)) Campsites->PlayerLocationsProvider.Unbind();
    }
    // WithdrawSpawnOffer removes entries from SpawnOffers, so the loop runs over a copy.
    const TArray<TObjectPtr<URZ_IdentitySpawnOffer>> Offers = SpawnOffers;
    for (const TObjectPtr<URZ_IdentitySpawnOffer>& Offer : Offers) WithdrawSpawnOffer(Offer.Get());
    // The loop above does nothing on clients or for invalid offers, so the containers are emptied
    // outright.
    SpawnOffers.Empty();
    SelectedOffers.Empty();
    CachedIdentities.Empty();
    LibraryState = nullptr;
    LibraryPhase = ERZ_TovelkIdentityLibraryPhase::Uninitialized;
    Super::Deinitialize();
}

// Without a world the answer is false, so functions that go on to use the world check for it
// themselves.
bool URZ_TovelkIdentitySubsystem::IsClient() const
{
    const UWorld* World = GetWorld();
    return World && World->GetNetMode() == NM_Client;
}

// Passing null puts the direct spawner back, so AvatarSpawner is never left empty.
void URZ_TovelkIdentitySubsystem::SetAvatarSpawner(std::shared_ptr<IRZ_IdentityAvatarSpawner> Spawner)
{
    AvatarSpawner = Spawner ? std::move(Spawner) : std::make_shared<FRZ_DirectAvatarSpawner>();
}

TArray<URZ_IdentitySpawnOffer*> URZ_TovelkIdentitySubsystem::GetSpawnOffers() const
{
    TArray<URZ_IdentitySpawnOffer*> Out;
    for (const TObjectPtr<URZ_IdentitySpawnOffer>& Offer : SpawnOffers) Out.Add(Offer.Get());
    return Out;
}

URZ_IdentitySpawnOffer* URZ_TovelkIdentitySubsystem::GetSelectedOffer(const URZ_TovelkIdentityRuntimeData* Identity) const
{
    // The const_cast is there to match the map's key type; the identity is not modified.
    URZ_IdentitySpawnOffer* const* Found = SelectedOffers.Find(const_cast<URZ_TovelkIdentityRuntimeData*>(Identity));
    return Found ? *Found : nullptr;
}

// --- Library -------------------------------------------------------------------------------

void URZ_TovelkIdentitySubsystem::RegisterLibraryState(ARZ_TovelkIdentityLibraryState* State)
{
    // Called again and again, from begin play, replication callbacks and loading. Each call for
    // the current library is a fresh attempt at the rebuild.
    if (!IsValid(State)) return;
    // The first valid library wins, and a second one is ignored as long as the first is valid.
    if (IsValid(LibraryState.Get()) && LibraryState.Get() != State) return;
    if (LibraryState.Get() != State)
    {
        LibraryState = State;
        // Bound only when the library changes, so repeated registration does not make the restore
        // event fire twice.
        State->OnIdentityLibraryRestoredFromSave.AddUObject(this, &URZ_TovelkIdentitySubsystem::HandleLibraryRestored);
    }
    const bool bRebuilt = RebuildCachedIdentities();
    // A client becomes ready when the rebuild passed, the server announced readiness and the
    // numbers agree. With 3 announced and 2 records here it stays in Loading until a later
    // callback brings the third.
    if (IsClient() && bRebuilt && State->GetReadiness().bReady && State->RuntimeIdentities.Num() == State->GetReadiness().ExpectedIdentityCount)
    {
        MarkLibraryReady();
    }
}

void URZ_TovelkIdentitySubsystem::HandleLibraryRestored() { OnIdentityLibraryRestoredFromSave.Broadcast(); }

// Runs after a load has filled the library's list but before the cache is rebuilt. The cache
// therefore still holds the records used before the load, and the list holds the restored ones.
void URZ_TovelkIdentitySubsystem::TakeOverRestoredIdentities(ARZ_TovelkIdentityLibraryState& State)
{
    if (LibraryState.Get() != &State || !State.HasAuthority()) return;
    URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get();
    for (const auto& Cached : CachedIdentities)
    {
        URZ_TovelkIdentityRuntimeData* Live = Cached.Value.Get();
        // A record that is in the list already needs no exchange.
        if (!IsValid(Live) || State.RuntimeIdentities.Contains(Live)) continue;
        TObjectPtr<URZ_TovelkIdentityRuntimeData>* Restored =
            State.RuntimeIdentities.FindByPredicate([&Cached](const TObjectPtr<URZ_TovelkIdentityRuntimeData>& Candidate) {
                return IsValid(Candidate.Get()) && Candidate->GetIdentityDescription() == Cached.Key;
            });
        if (!Restored)
        {
            // Made before the load and not saved: it stays in the library.
            State.RuntimeIdentities.Add(Live);
            continue;
        }
        // The live identity is the one the world uses (a player's gnome, a campsite's offer): it takes
        // the saved values and the saved record's GUID, and the restored copy goes.
        URZ_TovelkIdentityRuntimeData* Copy = Restored->Get();
        // With different classes the properties cannot be copied across. The restored copy then
        // stays in the list, and the cache moves to it with the next rebuild that passes.
        if (Live->GetClass() != Copy->GetClass()) continue;
        // Avatar, bed and other state without the save flag stay as they are on the live record,
        // so an avatar in the world keeps its link to it.
        for (TFieldIterator<FProperty> It(Live->GetClass()); It; ++It)
        {
            if (It->HasAnyPropertyFlags(CPF_SaveGame)) It->CopyCompleteValue_InContainer(Live, Copy);
        }
        // The GUID moves to the live record, so that the save system identifies it as the object
        // that was saved.
        if (const FGuid SavedGuid = Saves ? Saves->FindGuidByObject(Copy) : FGuid(); SavedGuid.IsValid()) Saves->UpdateObjectGuid(Live, SavedGuid);
        *Restored = Live;
        // The list entry points to the live record by now, so the copy can be taken out of
        // replication and discarded.
        if (State.ObjectReplicationManager) State.ObjectReplicationManager->UnregisterReplicatedObject(Copy, false);
        Copy->MarkAsGarbage();
        // The property copy went past the setters. These two calls tell name listeners and dress
        // the current avatar as the setters would have done.
        Live->OnRep_DisplayName();
        Live->OnRep_Customization();
    }
}

// Checks that data, record and avatar class fit together before any of them is used.
// RuntimeIdentity may be null, as in GetOrCreate, where no record exists yet; its class check is
// then skipped.
bool URZ_TovelkIdentitySubsystem::ValidateIdentityObject(const URZ_BaseTovelkIdentityData* Data, const FRZ_TovelkIdentityDescription& Description,
                                                         const URZ_TovelkIdentityRuntimeData* RuntimeIdentity) const
{
    if (!Data || Data->IdentityType != Description.IdentityType || Data->IdentityName != Description.IdentityName) return false;
    const UClass* RuntimeClass = Data->GetIdentityRuntimeDataClass();
    if (!RuntimeClass || !RuntimeClass->IsChildOf(URZ_TovelkIdentityRuntimeData::StaticClass())) return false;
    if (RuntimeIdentity && !RuntimeIdentity->IsA(RuntimeClass)) return false;
    UClass* AvatarClass = Data->GetAvatarClass();
    if (!AvatarClass || !AvatarClass->IsChildOf(ARZ_CharacterBase::StaticClass())) return false;
    // The class default object shows whether the avatar class has a data asset and an identity
    // component, without spawning an actor.
    const ARZ_CharacterBase* Avatar = AvatarClass->GetDefaultObject<ARZ_CharacterBase>();
    return Avatar && Avatar->GetCharacterDataAsset() && Avatar->FindComponentByClass<URZ_TovelkIdentityComponent>();
}

// All or nothing: one bad entry returns false and leaves the previous cache as it was. On clients
// that is normal while records are still arriving.
bool URZ_TovelkIdentitySubsystem::RebuildCachedIdentities()
{
    ARZ_TovelkIdentityLibraryState* State = LibraryState.Get();
    if (!IsValid(State)) return false;
    TMap<FRZ_TovelkIdentityDescription, TObjectPtr<URZ_TovelkIdentityRuntimeData>> NewCache;
    TArray<URZ_TovelkIdentityRuntimeData*> Restored;
    for (const TObjectPtr<URZ_TovelkIdentityRuntimeData>& Entry : State->RuntimeIdentities)
    {
        URZ_TovelkIdentityRuntimeData* Identity = Entry.Get();
        if (!IsValid(Identity)) return false;
        const FRZ_TovelkIdentityDescription& Description = Identity->GetIdentityDescription();
        // Two records with one description would hide each other in the map, so a duplicate fails
        // the whole rebuild just as an invalid description does.
        if (!Description.IsValid() || NewCache.Contains(Description)) return false;
        if (!Identity->IsPlayerIdentity())
        {
            URZ_BaseTovelkIdentityData* Data = IdentityCollection ? IdentityCollection->GetIdentityObject(Description) : nullptr;
            if (!ValidateIdentityObject(Data, Description, Identity)) return false;
            const TObjectPtr<URZ_TovelkIdentityRuntimeData>* Old = CachedIdentities.Find(Description);
            // Remembers the records that are new to the cache or have replaced another object.
            // Those already cached were set up before and are not restored a second time.
            if (!Old || Old->Get() != Identity) Restored.Add(Identity);
        }
        NewCache.Add(Description, Identity);
    }
    // Only now that every entry passed is anything written.
    for (URZ_TovelkIdentityRuntimeData* Identity : Restored)
    {
        // Data cannot be null here: each of these records passed ValidateIdentityObject in the
        // loop above, which rejects null data.
        URZ_BaseTovelkIdentityData* Data = IdentityCollection->GetIdentityObject(Identity->GetIdentityDescription());
        Identity->SetBaseTovelkIdentityData(Data);
        Data->ReceiveRestoreRuntimeData(Identity);
    }
    // Worked out before the new map replaces the old one, as it needs both to compare.
    TArray<URZ_TovelkIdentityRuntimeData*> Added;
    for (const auto& Pair : NewCache)
    {
        const TObjectPtr<URZ_TovelkIdentityRuntimeData>* Old = CachedIdentities.Find(Pair.Key);
        if (!Old || Old->Get() != Pair.Value.Get()) Added.Add(Pair.Value.Get());
    }
    CachedIdentities = MoveTemp(NewCache);
    // A client does not run GetOrCreate, so records that appear after readiness are announced
    // here. Those present earlier are covered by the ready event.
    if (IsClient() && IsReady())
    {
        for (URZ_TovelkIdentityRuntimeData* Identity : Added) OnIdentityInitialized.Broadcast(Identity);
    }
    return true;
}

// May be called again after a failure, and returns true at once when the library is ready. False
// means that something is still lacking, such as a library that has not finished loading.
bool URZ_TovelkIdentitySubsystem::FinalizeIdentityLibrary()
{
    if (IsReady()) return true;
    if (IsClient()) return false;
    UWorld* World = GetWorld();
    if (!World) return false;
    if (!IsValid(LibraryState.Get()))
    {
        // Looks for a library already in the world before spawning one, and takes the first it
        // meets.
        for (TActorIterator<ARZ_TovelkIdentityLibraryState> It(World); It; ++It)
        {
            RegisterLibraryState(*It);
            break;
        }
    }
    if (!IsValid(LibraryState.Get()))
    {
        FActorSpawnParameters Params;
        Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
        const FTransform Origin;
        ARZ_TovelkIdentityLibraryState* Spawned =
            World->SpawnActor<ARZ_TovelkIdentityLibraryState>(ARZ_TovelkIdentityLibraryState::StaticClass(), Origin, Params);
        if (IsValid(Spawned))
        {
            // A new, empty library has no save to wait for. Without this mark the loaded check
            // below would fail on it.
            if (Spawned->HasAuthority() && Spawned->RuntimeIdentities.IsEmpty()) Spawned->MarkLoaded();
            // Its begin play may have registered it already.
            RegisterLibraryState(Spawned);
        }
    }
    ARZ_TovelkIdentityLibraryState* State = LibraryState.Get();
    if (!IsValid(State) || !State->IsLibraryLoaded() || !State->AreRuntimesAdopted() || !RebuildCachedIdentities()) return false;
    // The phase is still Loading while these listeners run, so a GetOrCreate call made from them
    // returns null.
    OnIdentityLibraryFinalizing.Broadcast();
    // Tells the clients the number of identities; on their side this is what lets
    // RegisterLibraryState finish.
    if (State->HasAuthority() && !State->GetReadiness().bReady) State->SetReady();
    MarkLibraryReady();
    return true;
}

// The phase changes before the events, so listeners can use the library at once. The early return
// keeps the events from firing twice.
void URZ_TovelkIdentitySubsystem::MarkLibraryReady()
{
    if (IsReady()) return;
    LibraryPhase = ERZ_TovelkIdentityLibraryPhase::Ready;
    OnIdentityLibraryReady.Broadcast();
    OnIdentityLibraryReadyNative.Broadcast();
}

// --- Identities ----------------------------------------------------------------------------

URZ_TovelkIdentityRuntimeData* URZ_TovelkIdentitySubsystem::FindTovelkIdentity(const FRZ_TovelkIdentityDescription& InDescription) const
{
    // A plain cache lookup that never creates. A record being destroyed is treated as not found,
    // even if its entry is still there.
    if (!InDescription.IsValid()) return nullptr;
    const TObjectPtr<URZ_TovelkIdentityRuntimeData>* Found = CachedIdentities.Find(InDescription);
    return Found && IsValid(Found->Get()) ? Found->Get() : nullptr;
}

URZ_TovelkIdentityRuntimeData* URZ_TovelkIdentitySubsystem::FindPlayerIdentity(const APlayerState* PlayerState) const
{
    return FindTovelkIdentity(RZ_IdentityNames::GetPlayerIdentityDescription(PlayerState));
}

// Compares the object and not just the description, so a record that was replaced under the same
// description is turned down.
bool URZ_TovelkIdentitySubsystem::CachesIdentity(const URZ_TovelkIdentityRuntimeData* Identity) const
{
    return IsValid(Identity) && FindTovelkIdentity(Identity->GetIdentityDescription()) == Identity;
}

// Returns the one record for a description, or makes it on the server from its data asset. Player
// descriptions are refused, since those need a player state and go through GetOrCreatePlayer.
URZ_TovelkIdentityRuntimeData* URZ_TovelkIdentitySubsystem::GetOrCreate(const FRZ_TovelkIdentityDescription& InDescription)
{
    if (!IsReady() || IsClient() || !InDescription.IsValid() || InDescription.IdentityType == ERZ_TovelkIdentityType::Player) return nullptr;
    if (URZ_TovelkIdentityRuntimeData* Cached = FindTovelkIdentity(InDescription)) return Cached;
    ARZ_TovelkIdentityLibraryState* State = LibraryState.Get();
    // RandomizedTovelk is refused after the cache lookup, not before it: an existing one can be
    // fetched here but not created.
    if (!IdentityCollection || !IsValid(State) || InDescription.IdentityType == ERZ_TovelkIdentityType::RandomizedTovelk) return nullptr;
    URZ_BaseTovelkIdentityData* Data = IdentityCollection->GetIdentityObject(InDescription);
    if (!ValidateIdentityObject(Data, InDescription, nullptr)) return nullptr;
    // From here the record is in the library's lists, so each later failure has to reach the
    // removal at the end.
    URZ_TovelkIdentityRuntimeData* Identity = State->CreateRuntimeIdentity(Data->GetIdentityRuntimeDataClass());
    if (!Identity) return nullptr;
    Identity->SetIdentityDescription(InDescription);
    Identity->SetBaseTovelkIdentityData(Data);
    if (Data->TryPopulateRuntimeData(Identity))
    {
        // Cached between the two steps, so that initialization can already find the identity by
        // its description. If that step fails, the entry is taken out again.
        CachedIdentities.Add(InDescription, Identity);
        if (Data->TryInitializeRuntimeIdentity(Identity))
        {
            OnIdentityInitialized.Broadcast(Identity);
            return Identity;
        }
        CachedIdentities.Remove(InDescription);
    }
    // Undoes the creation, so a half-built record is neither saved nor counted for the clients.
    State->RemoveRuntimeIdentity(Identity);
    return nullptr;
}

// Needs the server's own player state from this world. RuntimeClass matters for a first visit; a
// player who is already known gets the existing record, whatever its class.
URZ_TovelkIdentityRuntimeData* URZ_TovelkIdentitySubsystem::GetOrCreatePlayer(APlayerState* PlayerState, UClass* RuntimeClass)
{
    ARZ_TovelkIdentityLibraryState* State = LibraryState.Get();
    if (!IsReady() || !IsValid(PlayerState) || !PlayerState->HasAuthority() || PlayerState->GetWorld() != GetWorld() || !IsValid(State) ||
        !RuntimeClass || !RuntimeClass->IsChildOf(URZ_TovelkIdentityRuntimeData::StaticClass()))
    {
        return nullptr;
    }
    const FRZ_TovelkIdentityDescription Description = RZ_IdentityNames::GetPlayerIdentityDescription(PlayerState);
    if (!Description.IsValid()) return nullptr;
    if (URZ_TovelkIdentityRuntimeData* Cached = FindTovelkIdentity(Description))
    {
        // A player who comes back: the clients get the identity again.
        if (Cached->IsPlayerIdentity()) State->ReplicatePlayerIdentity(Cached);
        return Cached;
    }
    URZ_TovelkIdentityRuntimeData* Identity = State->CreateRuntimeIdentity(RuntimeClass);
    if (!Identity) return nullptr;
    Identity->SetIdentityDescription(Description);
    // Set directly, without a name event, because nobody has been told of this record yet;
    // OnIdentityInitialized follows once the record is complete and cached.
    Identity->TovelkDisplayName = FText::FromString(PlayerState->GetPlayerName());
    CachedIdentities.Add(Description, Identity);
    OnIdentityInitialized.Broadcast(Identity);
    return Identity;
}

// The record stays in the cache and in the saved list. It is just withdrawn from the clients, and
// GetOrCreatePlayer finds it when the player returns.
void URZ_TovelkIdentitySubsystem::PlayerIdentityLeft(URZ_TovelkIdentityRuntimeData* RuntimeIdentity)
{
    ARZ_TovelkIdentityLibraryState* State = LibraryState.Get();
    if (IsClient() || !IsValid(State) || !IsValid(RuntimeIdentity) || !RuntimeIdentity->IsPlayerIdentity()) return;
    State->SetPlayerIdentityAside(RuntimeIdentity);
}

// Asks the callback about each departed player by net id and removes those it answers true for.
// The result is the number removed.
int32 URZ_TovelkIdentitySubsystem::ForgetDepartedPlayerIdentities(TFunctionRef<bool(const FString& NetIdString)> Forget)
{
    ARZ_TovelkIdentityLibraryState* State = LibraryState.Get();
    if (IsClient() || !IsReady() || !IsValid(State)) return 0;
    // Player identities are named "player:<type>:<net id>" (MakePlayerIdentityName).
    const FString Prefix = FString::Printf(TEXT("player:%s:"), *RZ_IdentityNames::PlayerNetIdTypeName());
    // Collected first and removed afterwards, because RemoveRuntimeIdentity changes the list being
    // walked.
    TArray<URZ_TovelkIdentityRuntimeData*> Departed;
    for (const TObjectPtr<URZ_TovelkIdentityRuntimeData>& Identity : State->RuntimeIdentities)
    {
        // Departed means known to the library but not replicated, the state that
        // SetPlayerIdentityAside leaves behind.
        if (!IsValid(Identity) || !Identity->IsPlayerIdentity() || State->GetReplicatedIdentities().Contains(Identity)) continue;
        // A player with recorded personal events is kept without asking the callback.
        if (Identity->GetPersonalFlags().Num() > 0) continue;
        const FString Name = Identity->GetIdentityDescription().IdentityName.ToString();
        // Names with another id type or an empty id are passed over. With a nine-character prefix
        // "player:X:", the name "player:X:42" hands "42" to the callback, while "player:X:" alone
        // is skipped.
        if (!Name.StartsWith(Prefix, ESearchCase::IgnoreCase) || Name.Len() == Prefix.Len()) continue;
        if (Forget(Name.RightChop(Prefix.Len()))) Departed.AddUnique(Identity.Get());
    }
    for (URZ_TovelkIdentityRuntimeData* Identity : Departed)
    {
        const FRZ_TovelkIdentityDescription Description = Identity->GetIdentityDescription();
        // The entry goes only if it points to this very record; another one cached under the same
        // description stays.
        if (CachedIdentities.FindRef(Description) == Identity) CachedIdentities.Remove(Description);
        SelectedOffers.Remove(Identity);
        State->RemoveRuntimeIdentity(Identity);
    }
    return Departed.Num();
}

URZ_BaseTovelkIdentityData* URZ_TovelkIdentitySubsystem::GetIdentityObject(const FRZ_TovelkIdentityDescription& InDescription) const
{
    return IdentityCollection ? IdentityCollection->GetIdentityObject(InDescription) : nullptr;
}

// Types without a list in the collection, Player among them, give an empty map, as does a missing
// collection.
TMap<FName, UClass*> URZ_TovelkIdentitySubsystem::GetAllIdentitiesByType(ERZ_TovelkIdentityType InType) const
{
    TMap<FName, UClass*> Out;
    if (!IdentityCollection) return Out;
    const TMap<FName, TSubclassOf<URZ_BaseTovelkIdentityData>>* List = nullptr;
    switch (InType)
    {
    case ERZ_TovelkIdentityType::RandomizedTovelk: List = &IdentityCollection->RandomizedTovelkIdentityList; break;
    case ERZ_TovelkIdentityType::AuthoredTovelk: List = &IdentityCollection->AuthoredTovelkIdentityList; break;
    case ERZ_TovelkIdentityType::Gnome: List = &IdentityCollection->GnomeIdentityList; break;
    default: return Out;
    }
    for (const auto& Pair : *List) Out.Add(Pair.Key, Pair.Value.Get());
    return Out;
}

int32 URZ_TovelkIdentitySubsystem::GetIdentityCountByType(ERZ_TovelkIdentityType InType) const { return GetAllIdentitiesByType(InType).Num(); }

// --- Spawn offers --------------------------------------------------------------------------

bool URZ_TovelkIdentitySubsystem::IsValidSpawnOfferDescription(const FRZ_IdentitySpawnOfferDescription& Description)
{
    // The finite checks are needed besides the comparisons, since an infinite radius would pass
    // "at least zero". ActivationRadius 1000 with ReleaseRadius 1200 is accepted; with 800 it is
    // refused, because a selected offer would then let go sooner than it wakes.
    return Description.SpawnTransform.IsValid() && IdentityOfferFinite(Description.ActivationRadius) && Description.ActivationRadius >= 0.0f &&
           IdentityOfferFinite(Description.ReleaseRadius) && Description.ReleaseRadius >= Description.ActivationRadius &&
           IdentityOfferFinite(Description.SwitchingBuffer) && Description.SwitchingBuffer >= 0.0f && IdentityOfferFinite(Description.SelectionWeight) &&
           Description.SelectionWeight >= 0.0f;
}

// Registering an existing offer again this way also drops its avatar callback, because the null
// passed here replaces the stored one.
URZ_IdentitySpawnOffer* URZ_TovelkIdentitySubsystem::RegisterSpawnOffer(URZ_TovelkIdentityRuntimeData* Identity, UObject* Provider,
                                                                        const FRZ_IdentitySpawnOfferDescription& Description, UActorComponent* BedSpawnPoint)
{
    return CreateSpawnOffer(Identity, Provider, Description, BedSpawnPoint, nullptr);
}

// Identity, provider, bed and slot name together identify an offer. Registering the same four
// again updates the existing offer in place, so its selection and revision survive.
URZ_IdentitySpawnOffer* URZ_TovelkIdentitySubsystem::CreateSpawnOffer(URZ_TovelkIdentityRuntimeData* Identity, UObject* Provider,
                                                                      const FRZ_IdentitySpawnOfferDescription& Description, UActorComponent* BedSpawnPoint,
                                                                      FRZ_AvatarSpawnedCallback AvatarSpawnedCallback)
{
    if (!IsReady() || IsClient() || !IsValid(Identity) || Identity->IsPlayerIdentity() || !CachesIdentity(Identity)) return nullptr;
    if (!IsValid(Provider) || Provider->GetWorld() != GetWorld() || !IsValidSpawnOfferDescription(Description)) return nullptr;
    IRZ_IdentityBed* Bed = nullptr;
    if (BedSpawnPoint)
    {
        Bed = dynamic_cast<IRZ_IdentityBed*>(BedSpawnPoint);
        // A bed is optional, but one that is given must be valid, in this world and available.
        // Otherwise the call fails instead of making an offer without a bed.
        if (!IsValid(BedSpawnPoint) || !Bed || BedSpawnPoint->GetWorld() != GetWorld() || !Bed->IsAvailableForIdentity()) return nullptr;
    }
    for (const TObjectPtr<URZ_IdentitySpawnOffer>& Existing : SpawnOffers)
    {
        if (Existing && Existing->Identity.Get() == Identity && Existing->Provider.Get() == Provider && Existing->GetBedSpawnPoint() == BedSpawnPoint &&
            Existing->Description.SlotName == Description.SlotName)
        {
            Existing->Description = Description;
            Existing->AvatarSpawnedCallback = MoveTemp(AvatarSpawnedCallback);
            return Existing.Get();
        }
    }
    // The identity is the outer because the offer finds its world through it.
    URZ_IdentitySpawnOffer* Offer = NewObject<URZ_IdentitySpawnOffer>(Identity);
    Offer->Identity = Identity;
    Offer->Provider = Provider;
    Offer->Description = Description;
    Offer->AvatarSpawnedCallback = MoveTemp(AvatarSpawnedCallback);
    if (Bed)
    {
        Offer->BedReference = Bed->GetBedReference();
        int64 Generation = 0;
        // Checks the way back: the bed's own reference must resolve to this same component. If it
        // does not, the offer is abandoned before it gets into SpawnOffers.
        if (RZ_IdentityBeds::ResolveBed(this, Offer->BedReference, &Generation) != BedSpawnPoint) return nullptr;
        Offer->BedGeneration = Generation;
    }
    SpawnOffers.Add(Offer);
    return Offer;
}

// Only the provider that registered the offer may change it. A new transform does not move an
// avatar at once; the next reevaluation sees that it differs from SelectedTransform and starts the
// selection afresh.
bool URZ_TovelkIdentitySubsystem::UpdateSpawnOffer(URZ_IdentitySpawnOffer* Offer, UObject* Provider, const FRZ_IdentitySpawnOfferDescription& Description)
{
    if (!IsReady() || IsClient() || !IsValid(Offer) || !SpawnOffers.Contains(Offer)) return false;
    if (!IsValid(Provider) || Offer->Provider.Get() != Provider || Provider->GetWorld() != GetWorld()) return false;
    if (!CachesIdentity(Offer->Identity.Get()) || !IsValidSpawnOfferDescription(Description)) return false;
    Offer->Description = Description;
    return true;
}

// Releases the avatar only if this offer provided it. An avatar that came from elsewhere is not
// touched.
void URZ_TovelkIdentitySubsystem::ReleaseRepresentationOf(URZ_TovelkIdentityRuntimeData* Identity, const URZ_IdentitySpawnOffer* Offer) const
{
    URZ_TovelkAvatarRepresentation* Representation = IsValid(Identity) ? Identity->GetAvatarRepresentation() : nullptr;
    if (IsValid(Representation) && Representation->GetProvider() == Offer) Representation->Release(true);
}

void URZ_TovelkIdentitySubsystem::WithdrawSpawnOffer(URZ_IdentitySpawnOffer* Offer)
{
    if (IsClient() || !IsValid(Offer)) return;
    // Removed before anything is released, so a second withdrawal of the same offer from within a
    // callback ends here.
    if (SpawnOffers.Remove(Offer) == 0) return;
    URZ_TovelkIdentityRuntimeData* Identity = Offer->Identity.Get();
    if (GetSelectedOffer(Identity) == Offer)
    {
        SelectedOffers.Remove(Identity);
        if (IsValid(Identity)) Identity->ClearCurrentBed();
        ReleaseRepresentationOf(Identity, Offer);
    }
    // Others may still hold the offer object, so it is marked unselected and its callback is
    // dropped. A spawn still under way is rejected later, as the offer is no longer registered.
    Offer->Selection.bSelected = false;
    Offer->AvatarSpawnedCallback = nullptr;
}

// The provider has to exist, and a bed, if the offer has one, must belong to this identity and be
// usable by it. An offer whose bed no longer resolves is unusable; it does not turn into an offer
// without a bed.
bool URZ_TovelkIdentitySubsystem::IsSpawnOfferUsable(const URZ_IdentitySpawnOffer* Offer) const
{
    if (!IsValid(Offer) || !IsValid(Offer->Provider.Get())) return false;
    if (!Offer->HasBed()) return true;
    const IRZ_IdentityBed* Bed = Offer->GetBed();
    return Bed && Bed->GetBedOwner() == Offer->Identity.Get() && Bed->CanBeUsedByIdentity(Offer->Identity.Get());
}

// --- Reevaluation --------------------------------------------------------------------------

void URZ_TovelkIdentitySubsystem::GatherAvatarLocations(TArray<FVector>& OutLocations) const
{
    // Uses the real avatars even while simulated presences drive the offers, so the campsites do
    // not see the simulation.
    for (const FRZ_IdentityPlayerPresence& Presence : CollectPhysicalPresence()) OutLocations.Add(Presence.Location);
}

TArray<FRZ_IdentityPlayerPresence> URZ_TovelkIdentitySubsystem::CollectPhysicalPresence() const
{
    TArray<FRZ_IdentityPlayerPresence> Out;
    const UWorld* World = GetWorld();
    if (!World) return Out;
    const FName Map(*World->GetMapName());
    for (APlayerController* Controller : World->GetPlayerControllers())
    {
        URZ_TovelkIdentityRuntimeData* Identity = FindPlayerIdentity(Controller ? Controller->GetPlayerState<APlayerState>() : nullptr);
        AActor* Avatar = Identity ? Identity->GetCurrentAvatar() : nullptr;
        // A player without a live avatar has no position and does not count.
        if (!IsValid(Avatar) || Avatar->IsActorBeingDestroyed()) continue;
        const USceneComponent* Root = Avatar->GetRootComponent();
        Out.Add({Identity, Root ? Root->GetComponentLocation() : FVector::ZeroVector, Map, true});
    }
    return Out;
}

void URZ_TovelkIdentitySubsystem::UpdateSpawnOfferActivation()
{
    // Withdrawing an unusable offer below changes SpawnOffers, so the loop walks a copy.
    const TArray<TObjectPtr<URZ_IdentitySpawnOffer>> Offers = SpawnOffers;
    for (const TObjectPtr<URZ_IdentitySpawnOffer>& Entry : Offers)
    {
        URZ_IdentitySpawnOffer* Offer = Entry.Get();
        if (!IsValid(Offer)) continue;
        if (!IsSpawnOfferUsable(Offer))
        {
            WithdrawSpawnOffer(Offer);
            continue;
        }
        FRZ_IdentitySpawnOfferSelection& Selection = Offer->Selection;
        // Starts unset on each pass, so a distance from a player who has left cannot linger.
        Selection.NearestPlayerDistance.Reset();
        const FVector Spot = Offer->Description.SpawnTransform.GetLocation();
        for (const FRZ_IdentityPlayerPresence& Presence : PlayerPresenceInputs)
        {
            if (!PresenceCountsForOffer(Presence, *Offer)) continue;
            const float Distance = static_cast<float>(FVector::Dist(Presence.Location, Spot));
            if (!Selection.NearestPlayerDistance.IsSet() || Distance < Selection.NearestPlayerDistance.GetValue()) Selection.NearestPlayerDistance = Distance;
        }
        // Two radii keep an avatar from flickering at the edge. With ActivationRadius 1000 and
        // ReleaseRadius 1500, a player at 1200 does not wake an unselected offer, but a selected
        // one stays active.
        const float Radius = Selection.bSelected ? Offer->Description.ReleaseRadius : Offer->Description.ActivationRadius;
        // With nobody counted the offer is inactive, even if its radius is large. A distance equal
        // to the radius still counts.
        Selection.bActivated = Selection.NearestPlayerDistance.IsSet() && Selection.NearestPlayerDistance.GetValue() <= Radius;
    }
}

void URZ_TovelkIdentitySubsystem::ReevaluateSpawnOffers()
{
    if (IsClient() || !IsReady()) return;
    // Simulated inputs stay as SetSimulatedPlayerPresence stored them; otherwise the list is
    // gathered anew on each pass.
    if (!bUsesSimulatedPresence) PlayerPresenceInputs = CollectPhysicalPresence();
    // Has to come before the grouping below, since it may withdraw offers and it sets the
    // distances that selection compares.
    UpdateSpawnOfferActivation();
    // The registered offers of each identity, in registration order, gathered in one pass.
    TMap<URZ_TovelkIdentityRuntimeData*, TArray<URZ_IdentitySpawnOffer*>> OffersByIdentity;
    for (const TObjectPtr<URZ_IdentitySpawnOffer>& Entry : SpawnOffers)
    {
        if (IsValid(Entry.Get())) OffersByIdentity.FindOrAdd(Entry->Identity.Get()).Add(Entry.Get());
    }
    // Copied out of the cache first, because selecting and spawning run callbacks that should not
    // meet a map in the middle of iteration.
    TArray<URZ_TovelkIdentityRuntimeData*> Identities;
    for (const auto& Pair : CachedIdentities)
    {
        if (IsValid(Pair.Value.Get()) && !Pair.Value->IsPlayerIdentity()) Identities.Add(Pair.Value.Get());
    }
    static const TArray<URZ_IdentitySpawnOffer*> NoOffers;
    for (URZ_TovelkIdentityRuntimeData* Identity : Identities)
    {
        const TArray<URZ_IdentitySpawnOffer*>* Offers = OffersByIdentity.Find(Identity);
        // An identity without offers is processed too: the result is null, and SetSelectedOffer
        // then drops a selection left from before.
        URZ_IdentitySpawnOffer* Offer = SelectSpawnOffer(Identity, Offers ? *Offers : NoOffers);
        SetSelectedOffer(Identity, Offer);
        TrySpawnAvatarForOffer(Identity, Offer);
    }
}

// A null offer gives false, so the caller can pass the current selection without testing it.
bool URZ_TovelkIdentitySubsystem::IsSpawnOfferCandidate(const URZ_TovelkIdentityRuntimeData* Identity, const URZ_IdentitySpawnOffer* Offer) const
{
    return IsValid(Offer) && Offer->Identity.Get() == Identity && IsSpawnOfferUsable(Offer) && Offer->Description.bEligible && Offer->Selection.bActivated;
}

// Offers with a bed come before those without. Among beds the one nearest to a player wins; among
// the rest a weighted draw decides. The current choice is favoured in both groups, so an avatar
// does not move without need.
URZ_IdentitySpawnOffer* URZ_TovelkIdentitySubsystem::SelectSpawnOffer(URZ_TovelkIdentityRuntimeData* Identity,
                                                                      const TArray<URZ_IdentitySpawnOffer*>& IdentityOffers) const
{
    if (!IsValid(Identity) || Identity->IsPlayerIdentity() || Identity->GetWorldPlacementState() != ERZ_TovelkWorldPlacement::CampsiteSystem)
    {
        return nullptr;
    }
    URZ_IdentitySpawnOffer* BestBed = nullptr;
    URZ_IdentitySpawnOffer* WeightedPick = nullptr;
    float WeightSum = 0.0f;
    for (URZ_IdentitySpawnOffer* Offer : IdentityOffers)
    {
        if (!IsSpawnOfferCandidate(Identity, Offer)) continue;
        if (Offer->HasBed())
        {
            // The distance is set for every candidate, as activation requires it. On a tie the
            // offer registered earlier stays.
            if (!BestBed || Offer->Selection.NearestPlayerDistance.GetValue() < BestBed->Selection.NearestPlayerDistance.GetValue()) BestBed = Offer;
            continue;
        }
        const float Weight = FMath::Max(0.0f, Offer->Description.SelectionWeight);
        WeightSum += Weight;
        // Draws in a single pass without knowing the total. With weights 1 and 3, the first is
        // taken, then the second replaces it when 3 exceeds a random share of 4, which is three
        // times in four. An offer with weight 0 is not picked.
        if (Weight > 0.0f && Weight > FMath::FRand() * WeightSum) WeightedPick = Offer;
    }
    URZ_IdentitySpawnOffer* Current = GetSelectedOffer(Identity);
    // A selection that is out of range, not eligible or no longer registered loses its advantage.
    if (!IsSpawnOfferCandidate(Identity, Current) || !IdentityOffers.Contains(Current)) Current = nullptr;
    if (Current && Current->HasBed())
    {
        // The current bed holds until another is nearer by more than the buffer. At 900 with a
        // buffer of 200 it stays against a bed at 750, since 900 is within 950, but gives way to
        // one at 650.
        if (!BestBed || Current->Selection.NearestPlayerDistance.GetValue() <=
                            Current->Description.SwitchingBuffer + BestBed->Selection.NearestPlayerDistance.GetValue())
        {
            return Current;
        }
    }
    if (BestBed) return BestBed;
    // Keeps the earlier draw; otherwise a new random pick could move the avatar on each pass.
    if (Current && !Current->HasBed()) return Current;
    return WeightedPick;
}

void URZ_TovelkIdentitySubsystem::SetSelectedOffer(URZ_TovelkIdentityRuntimeData* Identity, URZ_IdentitySpawnOffer* Offer)
{
    URZ_IdentitySpawnOffer* Previous = GetSelectedOffer(Identity);
    if (!Previous && !Offer) return;
    // The same offer at an unchanged place needs no work. If its transform moved, the code goes
    // on, releases the avatar and selects the offer again, so that the avatar is spawned at the
    // new place.
    if (Previous == Offer && IdentityOfferTransformsMatch(Offer->Description.SpawnTransform, Offer->SelectedTransform)) return;
    if (IsValid(Identity)) Identity->ClearCurrentBed();
    if (Previous)
    {
        Previous->Selection.bSelected = false;
        // The old avatar is released before the new offer is entered, since TrySpawnAvatarForOffer
        // does nothing while a live representation exists.
        ReleaseRepresentationOf(Identity, Previous);
        SelectedOffers.Remove(Identity);
    }
    if (Offer)
    {
        SelectedOffers.Add(Identity, Offer);
        Offer->Selection.bSelected = true;
        // The counter is shared by all offers, so a callback from an earlier selection carries an
        // older number and fails the check in ConfirmSelectedPresence.
        Offer->Selection.SelectionRevision = ++SelectionRevisionCounter;
        // Kept for comparison, because Description can be replaced while the offer is selected.
        Offer->SelectedTransform = Offer->Description.SpawnTransform;
    }
}

void URZ_TovelkIdentitySubsystem::TrySpawnAvatarForOffer(URZ_TovelkIdentityRuntimeData* Identity, URZ_IdentitySpawnOffer* Offer)
{
    // Simulated presence shows which offers would be selected without spawning avatars for them.
    if (bUsesSimulatedPresence || !IsValid(Offer) || !IsValid(Identity)) return;
    URZ_TovelkAvatarRepresentation* Live = Identity->GetAvatarRepresentation();
    // A live representation blocks a new one, whichever provider it came from.
    if (IsValid(Live) && !Live->IsReleased()) return;
    const UWorld* World = GetWorld();
    const float Now = World ? static_cast<float>(World->GetTimeSeconds()) : 0.0f;
    if (Offer->NextSpawnAttemptTime.IsSet() && Now < Offer->NextSpawnAttemptTime.GetValue()) return;
    // Set before the attempt, so a spawn that fails is tried again after SpawnRetrySeconds and not
    // on the next pass regardless.
    Offer->NextSpawnAttemptTime = Now + SpawnRetrySeconds;
    // The spawn may finish after the offer or this subsystem is gone, so the callback holds weak
    // pointers and its own copy of the revision.
    const TWeakObjectPtr<URZ_IdentitySpawnOffer> WeakOffer(Offer);
    const int32 Revision = Offer->Selection.SelectionRevision;
    const TWeakObjectPtr<URZ_TovelkIdentitySubsystem> WeakThis(this);
    URZ_TovelkAvatarRepresentation* Representation = Identity->CreateAvatarRepresentation(
        Offer, ERZ_TovelkWorldPlacement::CampsiteSystem, [WeakThis, WeakOffer, Revision](URZ_TovelkAvatarRepresentation* Rep, AActor* Avatar) {
            if (URZ_TovelkIdentitySubsystem* Subsystem = WeakThis.Get()) Subsystem->OnOfferAvatarSpawned(Rep, Avatar, WeakOffer, Revision);
        });
    // If the spawn cannot even begin, the representation is released at once, or it would block
    // later attempts.
    if (Representation && !Representation->BeginSpawn(Offer->Description.SpawnTransform)) Representation->Release(false);
}

void URZ_TovelkIdentitySubsystem::OnOfferAvatarSpawned(URZ_TovelkAvatarRepresentation* Representation, AActor* Avatar,
                                                       TWeakObjectPtr<URZ_IdentitySpawnOffer> WeakOffer, int32 Revision)
{
    URZ_IdentitySpawnOffer* Offer = WeakOffer.Get();
    URZ_TovelkIdentityRuntimeData* Identity = Offer ? Offer->Identity.Get() : nullptr;
    // Time may have passed since the request, so everything is checked again: the offer could have
    // been withdrawn, replaced or moved, or the players may have left.
    if (Offer && IsValid(Identity) && IsSpawnOfferUsable(Offer) && SpawnOffers.Contains(Offer) && GetSelectedOffer(Identity) == Offer &&
        Offer->Description.bEligible && ConfirmSelectedPresence(Offer, Revision))
    {
        // Comes after the confirmation, so a rejected avatar does not overwrite the saved
        // location.
        Identity->CaptureWorldLocation(Avatar);
        if (Offer->AvatarSpawnedCallback) Offer->AvatarSpawnedCallback(Representation, Avatar);
        return;
    }
    // Reached when the offer no longer stands. The representation is released first, and the
    // avatar is destroyed if it is still valid after that.
    if (IsValid(Representation)) Representation->Release(true);
    if (IsValid(Avatar)) Avatar->Destroy();
}

// Stops at the first presence in range and works from the positions of the last reevaluation.
bool URZ_TovelkIdentitySubsystem::HasPresenceWithin(const URZ_IdentitySpawnOffer* Offer, float Radius) const
{
    const FVector Spot = Offer->Description.SpawnTransform.GetLocation();
    for (const FRZ_IdentityPlayerPresence& Presence : PlayerPresenceInputs)
    {
        if (!PresenceCountsForOffer(Presence, *Offer)) continue;
        if (FVector::Dist(Presence.Location, Spot) <= Radius) return true;
    }
    return false;
}

// Decides whether a selection still holds for the given revision and, if so, makes the offer's bed
// the identity's current bed. A false result leaves the current bed as it was.
bool URZ_TovelkIdentitySubsystem::ConfirmSelectedPresence(URZ_IdentitySpawnOffer* Offer, int32 Revision)
{
    if (!IsReady() || IsClient() || !IsValid(Offer) || !SpawnOffers.Contains(Offer) || !IsSpawnOfferUsable(Offer)) return false;
    URZ_TovelkIdentityRuntimeData* Identity = Offer->Identity.Get();
    if (!Offer->Description.bEligible || !Offer->Selection.bSelected || Revision != Offer->Selection.SelectionRevision) return false;
    // A transform changed since the selection means the avatar was meant for the old place, so the
    // confirmation fails.
    if (!IdentityOfferTransformsMatch(Offer->Description.SpawnTransform, Offer->SelectedTransform) || GetSelectedOffer(Identity) != Offer) return false;
    // Uses the larger radius, as the offer is already selected; a player who stepped back a little
    // during the spawn does not undo it.
    if (!HasPresenceWithin(Offer, Offer->Description.ReleaseRadius)) return false;
    if (!Offer->HasBed())
    {
        // An offer without a bed must not leave the bed of an earlier offer in force.
        Identity->ClearCurrentBed();
        return true;
    }
    if (!(Identity->GetCurrentBedReference() == Offer->BedReference) || !Identity->GetCurrentBedGeneration().IsSet() ||
        Identity->GetCurrentBedGeneration().GetValue() != Offer->BedGeneration.GetValue())
    {
        Identity->SetCurrentBed(Offer->BedReference, Offer->BedGeneration.GetValue());
    }
    return true;
}

// --- Presence ------------------------------------------------------------------------------

void URZ_TovelkIdentitySubsystem::RenumberSelections(bool bReleaseAvatars)
{
    // Keeps the selections but gives them new revisions, so spawns requested under the old input
    // mode are turned away on arrival. Clearing the bed is not final; the next successful
    // confirmation sets it again.
    for (const auto& Pair : SelectedOffers)
    {
        URZ_TovelkIdentityRuntimeData* Identity = Pair.Key;
        URZ_IdentitySpawnOffer* Offer = Pair.Value;
        if (!IsValid(Identity) || !IsValid(Offer)) continue;
        if (bReleaseAvatars) ReleaseRepresentationOf(Identity, Offer);
        Identity->ClearCurrentBed();
        Offer->Selection.SelectionRevision = ++SelectionRevisionCounter;
    }
}

// All inputs are checked before anything changes, so one bad entry leaves the present mode and
// positions untouched. An empty list is valid and means that no player is near any offer.
bool URZ_TovelkIdentitySubsystem::SetSimulatedPlayerPresence(const TArray<FRZ_IdentityPlayerPresence>& Inputs)
{
    if (!IsReady() || IsClient() || Inputs.Num() > MaxSimulatedPresences) return false;
    TSet<const URZ_TovelkIdentityRuntimeData*> Seen;
    for (const FRZ_IdentityPlayerPresence& Input : Inputs)
    {
        const URZ_TovelkIdentityRuntimeData* Identity = Input.Identity.Get();
        // Each entry must name a different cached player identity, and a location with NaN is
        // refused because its distances could not be compared.
        if (!IsValid(Identity) || !Identity->IsPlayerIdentity() || !CachesIdentity(Identity) || Seen.Contains(Identity) || Input.Location.ContainsNaN())
        {
            return false;
        }
        Seen.Add(Identity);
    }
    // Avatars are released only on entering the simulation. Later calls just replace the
    // positions, and selections that still hold keep their revisions.
    if (!bUsesSimulatedPresence) RenumberSelections(true);
    bUsesSimulatedPresence = true;
    PlayerPresenceInputs = Inputs;
    ReevaluateSpawnOffers();
    return true;
}

void URZ_TovelkIdentitySubsystem::ResumePhysicalPresenceInputs()
{
    if (IsClient() || !bUsesSimulatedPresence) return;
    // Cleared before the reevaluation below, which otherwise would go on with the simulated
    // positions.
    bUsesSimulatedPresence = false;
    RenumberSelections(false);
    ReevaluateSpawnOffers();
}

// Goes over the connected controllers; departed players keep the location captured earlier.
void URZ_TovelkIdentitySubsystem::CapturePlayerWorldLocations()
{
    const UWorld* World = GetWorld();
    if (IsClient() || !IsReady() || !World) return;
    for (APlayerController* Controller : World->GetPlayerControllers())
    {
        if (!Controller) continue;
        if (URZ_TovelkIdentityRuntimeData* Identity = FindPlayerIdentity(Controller->GetPlayerState<APlayerState>()))
        {
            // The record accepts the pawn only if it is the current avatar, so a player
            // controlling some other pawn does not have that position saved as their own.
            Identity->CaptureWorldLocation(Controller->GetPawn());
        }
    }
}
