/*
 * Holds the runtime record of one identity and the replicated library actor that owns such
 * records. A record is created with the library as its outer, and through that link it finds out
 * whether it may be written. The library keeps one list that is saved and one that goes to the
 * clients; the server changes both together with the object replication manager, while a client
 * copies the replicated list over its own. Changes to the lists, the readiness or a description
 * end in RegisterLibraryState on the identity subsystem, which rebuilds its lookup from the
 * library.
 */
#include "Data/Characters/Identity/RZ_TovelkIdentityLibraryState.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"

#include "Data/Characters/Identity/RZ_BaseTovelkIdentityData.h"
#include "Components/SceneComponent.h"
#include "Customization/RZ_CharacterCustomizationComponent.h"
#include "Data/Characters/Identity/RZ_IdentityBed.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "Engine/World.h"
#include "RZ_ObjectReplicationManager.h"
#include "RZ_SaveUtilities.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

// The CPF_SaveGame flag decides more than what is written to disk: TakeOverRestoredIdentities
// copies exactly the properties that carry it from a restored record to the live one.
// CurrentBedReference lacks the flag, so it reaches clients but is neither saved nor overwritten
// by a load.
IMPLEMENT_CLASS(URZ_TovelkIdentityRuntimeData)
    .Property("IdentityDescription", &ThisClass::IdentityDescription, CPF_SaveGame | CPF_BlueprintReadOnly)
        .Replicated(COND_None, &ThisClass::OnRep_IdentityDescription, TEXT("OnRep_IdentityDescription"))
    .Property("WorldPlacementState", &ThisClass::WorldPlacementState, CPF_SaveGame)
        .Replicated(COND_None, &ThisClass::OnRep_WorldPlacementState, TEXT("OnRep_WorldPlacementState"))
    .Property("TovelkDisplayName", &ThisClass::TovelkDisplayName, CPF_SaveGame | CPF_BlueprintReadOnly)
        .Replicated(COND_None, &ThisClass::OnRep_DisplayName, TEXT("OnRep_DisplayName"))
    .Property("TovelkGender", &ThisClass::TovelkGender, CPF_SaveGame | CPF_BlueprintReadOnly)
        .Replicated()
    .Property("TovelkCustomization", &ThisClass::TovelkCustomization, CPF_SaveGame | CPF_BlueprintReadOnly)
        .Replicated(COND_None, &ThisClass::OnRep_Customization, TEXT("OnRep_Customization"))
    .Property("SavedWorldLocation", &ThisClass::SavedWorldLocation, CPF_SaveGame)
        .Replicated()
    .Property("CurrentBedReference", &ThisClass::CurrentBedReference, CPF_None)
        .Replicated(COND_None, &ThisClass::OnRep_CurrentBed, TEXT("OnRep_CurrentBed"))
    .Property("PersonalFlags", &ThisClass::PersonalFlags, CPF_SaveGame | CPF_BlueprintReadOnly)
        .Replicated()
    .Function("GetIdentityDescription", &ThisClass::GetIdentityDescription, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("IsPlayerIdentity", &ThisClass::IsPlayerIdentity, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetWorldPlacementState", &ThisClass::GetWorldPlacementState, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("TrySetDisplayName", &ThisClass::TrySetDisplayName, FUNC_BlueprintCallable, {"DisplayName"})
    .Function("TrySetCustomization", &ThisClass::TrySetCustomization, FUNC_BlueprintCallable, {"Customization"})
    .Function("TryRecordPersonalEvent", &ThisClass::TryRecordPersonalEvent, FUNC_BlueprintCallable, {"Event"})
    .Function("GetPersonalFlags", &ThisClass::GetPersonalFlags, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("CaptureWorldLocation", &ThisClass::CaptureWorldLocation, FUNC_BlueprintCallable, {"Character"})
    .Function("GetCurrentBedSpawnPoint", &ThisClass::GetCurrentBedSpawnPoint, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetBaseTovelkIdentityData", &ThisClass::GetBaseTovelkIdentityData, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetCurrentAvatar", &ThisClass::GetCurrentAvatar, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetAvatarRepresentation", &ThisClass::GetAvatarRepresentation, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const);

// Count and flag sit in one replicated struct so that a client can hold back until it has as many
// identities as the server announced.
IMPLEMENT_STRUCT(FRZ_IdentityLibraryReadiness)
    .Property("ExpectedIdentityCount", &ThisStruct::ExpectedIdentityCount, CPF_None)
    .Property("bReady", &ThisStruct::bReady, CPF_None);

// RuntimeIdentities is saved but not replicated, ReplicatedIdentities the reverse. A player who is
// away is in the first and not in the second.
IMPLEMENT_CLASS(ARZ_TovelkIdentityLibraryState)
    .Property("ObjectReplicationManager", &ThisClass::ObjectReplicationManager, CPF_None)
    .Property("RuntimeIdentities", &ThisClass::RuntimeIdentities, CPF_SaveGame)
    .Property("ReplicatedIdentities", &ThisClass::ReplicatedIdentities, CPF_None)
        .Replicated(COND_None, &ThisClass::OnRep_RuntimeIdentities, TEXT("OnRep_RuntimeIdentities"))
    .Property("ReplicatedReadiness", &ThisClass::ReplicatedReadiness, CPF_None)
        .Replicated(COND_None, &ThisClass::OnRep_IdentityLibraryReady, TEXT("OnRep_IdentityLibraryReady"));

// --- Runtime identity ----------------------------------------------------------------------

URZ_TovelkIdentityRuntimeData::URZ_TovelkIdentityRuntimeData()
{
    TovelkCustomization.CharacterScale = 1.0f;
}

// Null when the outer is not a library, which makes MayWrite refuse.
ARZ_TovelkIdentityLibraryState* URZ_TovelkIdentityRuntimeData::GetLibraryState() const
{
    return Cast<ARZ_TovelkIdentityLibraryState>(GetOuter());
}

// The gate of the Try setters: on a client, or on a record outside a valid library, they return
// false and change nothing.
bool URZ_TovelkIdentityRuntimeData::MayWrite() const
{
    const ARZ_TovelkIdentityLibraryState* Library = GetLibraryState();
    return IsValid(Library) && Library->HasAuthority();
}

// For a player the stored placement is ignored. For the others two results exist: CampsiteSystem,
// and NoAvatar for whatever else is stored.
ERZ_TovelkWorldPlacement URZ_TovelkIdentityRuntimeData::GetWorldPlacementState() const
{
    if (IsPlayerIdentity()) return ERZ_TovelkWorldPlacement::Player;
    return WorldPlacementState.Placement == ERZ_TovelkInitialWorldPlacement::CampsiteSystem ? ERZ_TovelkWorldPlacement::CampsiteSystem
                                                                                           : ERZ_TovelkWorldPlacement::NoAvatar;
}

// Returns true without an event when the target is already stored, so true means "the placement
// holds", not "it changed".
bool URZ_TovelkIdentityRuntimeData::TrySetPlacement(ERZ_TovelkInitialWorldPlacement Target)
{
    if (!MayWrite() || IsPlayerIdentity()) return false;
    if (WorldPlacementState.Placement == Target) return true;
    // Read before the write below, since the event has to carry the old state as well as the new
    // one.
    const ERZ_TovelkWorldPlacement Previous = GetWorldPlacementState();
    // The avatar goes while the old placement is still stored; listeners of the event then find it
    // already released.
    if (URZ_TovelkAvatarRepresentation* Representation = ActiveAvatarRepresentation.Get()) Representation->Release(true);
    WorldPlacementState.Placement = Target;
    OnWorldPlacementStateChanged.Broadcast(this, Previous, GetWorldPlacementState());
    return true;
}

// An equal text counts as success but raises no event. The event is broadcast by hand here because
// the engine runs OnRep_DisplayName on receiving clients, not on the server that made the change.
bool URZ_TovelkIdentityRuntimeData::TrySetDisplayName(const FText& DisplayName)
{
    if (!MayWrite()) return false;
    if (!DisplayName.EqualTo(TovelkDisplayName))
    {
        TovelkDisplayName = DisplayName;
        OnDisplayNameChanged.Broadcast();
    }
    return true;
}

// A descriptor without any customization is refused, so this call cannot be used to clear a look.
bool URZ_TovelkIdentityRuntimeData::TrySetCustomization(const FRZ_CharacterCustomizationDescriptor& Customization)
{
    if (!MayWrite() || !Customization.HasAnyCustomization()) return false;
    TovelkCustomization = Customization;
    // Called by hand so that the server's own avatar takes the new look too; clients get there
    // through replication.
    OnRep_Customization();
    return true;
}

// Each event is recorded once. False can therefore also mean that the flag was already there. A
// record with at least one flag is also kept by ForgetDepartedPlayerIdentities.
bool URZ_TovelkIdentityRuntimeData::TryRecordPersonalEvent(FName Event)
{
    if (!MayWrite() || Event.IsNone() || PersonalFlags.Contains(Event)) return false;
    PersonalFlags.Add(Event);
    return true;
}

// Accepts the current avatar and no other actor, and needs authority over it. An early return
// leaves the location captured before in place.
void URZ_TovelkIdentityRuntimeData::CaptureWorldLocation(AActor* Character)
{
    if (!IsValid(Character) || Character != CurrentAvatar.Get() || !Character->HasAuthority()) return;
    const USceneComponent* Root = Character->GetRootComponent();
    const FTransform Transform = Root ? Root->GetComponentTransform() : FTransform::Identity;
    const UWorld* World = GetWorld() ? GetWorld() : Character->GetWorld();
    const FString Level = World ? World->GetMapName() : FString();
    // A location without a level name could not be matched to a map later, so it is dropped as a
    // whole instead of being stored in part.
    if (Level.IsEmpty() || !RZ_SaveUtilities::IsAcceptableSavedTransform(Transform)) return;
    SavedWorldLocation.Value = FRZ_IdentityWorldLocation{Transform, FName(*Level)};
}

// CurrentAvatar is changed before the event, so a listener that asks the record sees the new
// avatar; the old one comes as an argument.
void URZ_TovelkIdentityRuntimeData::SetCurrentAvatar(AActor* Avatar)
{
    AActor* Previous = CurrentAvatar.Get();
    if (Previous == Avatar) return;
    CurrentAvatar = Avatar;
    OnAvatarChanged.Broadcast(this, Previous, Avatar);
}

// The argument names the avatar that is going away. If B has already replaced A, a late call for A
// does nothing and B stays current.
void URZ_TovelkIdentityRuntimeData::ClearCurrentAvatar(AActor* Avatar)
{
    if (!Avatar || CurrentAvatar.Get() != Avatar) return;
    CurrentAvatar = nullptr;
    OnAvatarChanged.Broadcast(this, Avatar, nullptr);
}

// ActiveAvatarRepresentation is not among the reflected properties above, so the garbage collector
// learns of it here; without this the representation could be collected while in use.
void URZ_TovelkIdentityRuntimeData::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    URZ_TovelkIdentityRuntimeData* This = static_cast<URZ_TovelkIdentityRuntimeData*>(InThis);
    Collector.AddReferencedObject(This->ActiveAvatarRepresentation, This);
    Super::AddReferencedObjects(InThis, Collector);
}

// On the server the bed must still have the generation recorded in SetCurrentBed. With 3 recorded
// and the reference now resolving to generation 4, the result is null, although a component was
// found. An unset generation gives null as well.
UActorComponent* URZ_TovelkIdentityRuntimeData::GetCurrentBedSpawnPoint() const
{
    int64 Generation = 0;
    UActorComponent* Bed = RZ_IdentityBeds::ResolveBed(this, CurrentBedReference, &Generation);
    // Clients do not know the generation the server recorded.
    if (Bed && MayWrite() && (!CurrentBedGeneration.IsSet() || CurrentBedGeneration.GetValue() != Generation)) return nullptr;
    return Bed;
}

// The same reference with a new generation counts as a change, because it stands for another
// object behind the same id.
void URZ_TovelkIdentityRuntimeData::SetCurrentBed(const FRZ_PersistentReference& Reference, int64 Generation)
{
    if (CurrentBedReference == Reference && CurrentBedGeneration.IsSet() && CurrentBedGeneration.GetValue() == Generation) return;
    CurrentBedReference = Reference;
    CurrentBedGeneration = Generation;
    OnCurrentBedChanged.Broadcast(this);
}

// Raises the event only if there was something to clear, so callers can clear freely without
// waking listeners.
void URZ_TovelkIdentityRuntimeData::ClearCurrentBed()
{
    if (CurrentBedReference.IsEmpty() && !CurrentBedGeneration.IsSet()) return;
    CurrentBedReference = FRZ_PersistentReference();
    CurrentBedGeneration.Reset();
    OnCurrentBedChanged.Broadcast(this);
}

// The description is the key of the subsystem's cache, and a rebuild fails as long as one record
// has no valid description. Its arrival is thus a reason to try the rebuild again.
void URZ_TovelkIdentityRuntimeData::OnRep_IdentityDescription()
{
    ARZ_TovelkIdentityLibraryState* Library = GetLibraryState();
    if (URZ_TovelkIdentitySubsystem* Identities = IsValid(Library) ? URZ_TovelkIdentitySubsystem::Get(Library) : nullptr)
    {
        Identities->RegisterLibraryState(Library);
    }
}

// GetWorldPlacementState reads the new value by now, so the old one is mapped here with the same
// rule. Players are skipped: their state reads as Player before and after.
void URZ_TovelkIdentityRuntimeData::OnRep_WorldPlacementState(const FRZ_TovelkWorldPlacementState& PreviousPlacementState)
{
    if (IsPlayerIdentity()) return;
    const ERZ_TovelkWorldPlacement Previous = PreviousPlacementState.Placement == ERZ_TovelkInitialWorldPlacement::CampsiteSystem
                                                  ? ERZ_TovelkWorldPlacement::CampsiteSystem
                                                  : ERZ_TovelkWorldPlacement::NoAvatar;
    OnWorldPlacementStateChanged.Broadcast(this, Previous, GetWorldPlacementState());
}

// TakeOverRestoredIdentities also calls this, after it has copied a saved name past
// TrySetDisplayName.
void URZ_TovelkIdentityRuntimeData::OnRep_DisplayName() { OnDisplayNameChanged.Broadcast(); }

// Pushes the stored look onto the current avatar's customization component. With no avatar or no
// such component nothing happens, and the descriptor simply stays in the record.
void URZ_TovelkIdentityRuntimeData::OnRep_Customization()
{
    if (!TovelkCustomization.HasAnyCustomization()) return;
    AActor* Avatar = CurrentAvatar.Get();
    URZ_CharacterCustomizationComponent* Component = IsValid(Avatar) ? Avatar->FindComponentByClass<URZ_CharacterCustomizationComponent>() : nullptr;
    if (Component) Component->SetBaseCustomizationDescriptor(TovelkCustomization, true);
}

// --- Library state -------------------------------------------------------------------------

ARZ_TovelkIdentityLibraryState::ARZ_TovelkIdentityLibraryState()
{
    bReplicates = true;
    // Relevance does not depend on distance, so clients everywhere on the map receive the library.
    bAlwaysRelevant = true;
    PrimaryActorTick.bCanEverTick = false;
    ObjectReplicationManager = CreateDefaultSubobject<URZ_ObjectReplicationManager>(TEXT("ObjectReplicationManager"));
}

// Runs on server and clients alike. Registering the same library more than once is allowed, and
// FinalizeIdentityLibrary may do so right after spawning it.
void ARZ_TovelkIdentityLibraryState::BeginPlay()
{
    Super::BeginPlay();
    if (URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(this)) Identities->RegisterLibraryState(this);
}

// A client's list is replaced, not merged, so a player set aside on the server disappears here
// too. If an entry is still null, the rebuild inside the registration fails and a later callback
// tries again.
void ARZ_TovelkIdentityLibraryState::OnRep_RuntimeIdentities()
{
    RuntimeIdentities = ReplicatedIdentities;
    if (URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(this)) Identities->RegisterLibraryState(this);
}

// Readiness may arrive after the identities did; this call lets the subsystem compare the count
// once more.
void ARZ_TovelkIdentityLibraryState::OnRep_IdentityLibraryReady()
{
    if (URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(this)) Identities->RegisterLibraryState(this);
}

// Empties the output first and leaves out entries that are null or being destroyed, so the result
// can be shorter than the list.
void ARZ_TovelkIdentityLibraryState::GetAllRuntimeIdentities(TArray<URZ_TovelkIdentityRuntimeData*>& OutRuntimeIdentities) const
{
    OutRuntimeIdentities.Reset();
    for (const TObjectPtr<URZ_TovelkIdentityRuntimeData>& Identity : RuntimeIdentities)
    {
        if (IsValid(Identity.Get())) OutRuntimeIdentities.Add(Identity.Get());
    }
}

// The new record is in both lists but has no description yet. The caller has to set one before the
// next cache rebuild, which fails on a record without it.
URZ_TovelkIdentityRuntimeData* ARZ_TovelkIdentityLibraryState::CreateRuntimeIdentity(UClass* Class)
{
    if (!HasAuthority() || !Class || !Class->IsChildOf(URZ_TovelkIdentityRuntimeData::StaticClass()) || !ObjectReplicationManager) return nullptr;
    URZ_TovelkIdentityRuntimeData* Identity = NewObject<URZ_TovelkIdentityRuntimeData>(this, Class);
    // Registration comes before the lists, so a refused object leaves no trace in them.
    if (!ObjectReplicationManager->RegisterReplicatedObject(Identity)) return nullptr;
    RuntimeIdentities.Add(Identity);
    ReplicatedIdentities.Add(Identity);
    UpdateExpectedCount();
    return Identity;
}

// Until the library is ready the count stays untouched and SetReady fills it in. Afterwards it has
// to follow the list: with 3 announced and a fourth identity created it becomes 4, or a joining
// client would compare against the wrong number.
void ARZ_TovelkIdentityLibraryState::UpdateExpectedCount()
{
    if (ReplicatedReadiness.bReady) ReplicatedReadiness.ExpectedIdentityCount = ReplicatedIdentities.Num();
    ForceNetUpdate();
}

// Brings a record that was set aside back to the clients. One that is already replicated gives
// true with nothing done.
bool ARZ_TovelkIdentityLibraryState::ReplicatePlayerIdentity(URZ_TovelkIdentityRuntimeData* RuntimeIdentity)
{
    if (!HasAuthority() || !IsValid(RuntimeIdentity) || !RuntimeIdentities.Contains(RuntimeIdentity) || !ObjectReplicationManager) return false;
    if (ReplicatedIdentities.Contains(RuntimeIdentity)) return true;
    if (!ObjectReplicationManager->RegisterReplicatedObject(RuntimeIdentity)) return false;
    ReplicatedIdentities.Add(RuntimeIdentity);
    UpdateExpectedCount();
    return true;
}

// Takes a player's record away from the clients but leaves it in RuntimeIdentities, so it is still
// saved and can be found when the player returns. True also when it was aside already.
bool ARZ_TovelkIdentityLibraryState::SetPlayerIdentityAside(URZ_TovelkIdentityRuntimeData* RuntimeIdentity)
{
    if (!HasAuthority() || !IsValid(RuntimeIdentity) || !RuntimeIdentity->IsPlayerIdentity() || !RuntimeIdentities.Contains(RuntimeIdentity)) return false;
    if (ReplicatedIdentities.Remove(RuntimeIdentity) == 0) return true;
    if (ObjectReplicationManager) ObjectReplicationManager->UnregisterReplicatedObject(RuntimeIdentity, false);
    UpdateExpectedCount();
    return true;
}

// Drops the record for good. The result is the replication manager's answer, so false can come
// back even though both lists have already let go of the record.
bool ARZ_TovelkIdentityLibraryState::RemoveRuntimeIdentity(URZ_TovelkIdentityRuntimeData* RuntimeIdentity)
{
    if (!HasAuthority() || !RuntimeIdentity) return false;
    if (RuntimeIdentities.Remove(RuntimeIdentity) == 0) return false;
    ReplicatedIdentities.Remove(RuntimeIdentity);
    const bool bRemoved = ObjectReplicationManager && ObjectReplicationManager->UnregisterReplicatedObject(RuntimeIdentity, true);
    UpdateExpectedCount();
    return bRemoved;
}

// Writes the count itself, because UpdateExpectedCount leaves it alone while bReady is false. Both
// values are set before the net update asks for them to be sent.
void ARZ_TovelkIdentityLibraryState::SetReady()
{
    ReplicatedReadiness.ExpectedIdentityCount = ReplicatedIdentities.Num();
    ReplicatedReadiness.bReady = true;
    ForceNetUpdate();
}

// The order matters: live records take over the restored ones first, then the replicated list is
// built from what remains, then the cache is rebuilt, and last the listeners are told.
void ARZ_TovelkIdentityLibraryState::OnLoadedFromSave()
{
    bRuntimesAdopted = true;
    if (HasAuthority())
    {
        // Restored into the library in use: what it held before the load gives way to what was saved.
        if (URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(this)) Identities->TakeOverRestoredIdentities(*this);
        // Players' identities go to the clients when their players come.
        ReplicatedIdentities.Reset();
        // The replicated list is not saved, so it is built anew from the saved one.
        for (const TObjectPtr<URZ_TovelkIdentityRuntimeData>& Identity : RuntimeIdentities)
        {
            const bool bOwned = IsValid(Identity.Get()) && Identity->GetOuter() == this && ObjectReplicationManager;
            // A player's record counts as adopted without being registered; GetOrCreatePlayer
            // registers it through ReplicatePlayerIdentity.
            const bool bAside = bOwned && Identity->IsPlayerIdentity();
            const bool bAdopted = bAside || (bOwned && ObjectReplicationManager->RegisterReplicatedObject(Identity.Get()));
            // One failure does not stop the loop, but it keeps FinalizeIdentityLibrary from
            // succeeding, as that asks whether the runtimes were adopted.
            if (!bAdopted)
            {
                UE_LOG(LogTarnwick, Error, TEXT("Failed to adopt a loaded Tovelk identity runtime for replication."));
                bRuntimesAdopted = false;
            }
            else if (!bAside)
            {
                ReplicatedIdentities.Add(Identity);
            }
        }
        UpdateExpectedCount();
    }
    bLibraryLoaded = true;
    // Registering before the broadcast matters twice: the cache is rebuilt from the restored list,
    // and a subsystem that had no library yet is bound to the event in time to hear it.
    if (URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(this)) Identities->RegisterLibraryState(this);
    OnIdentityLibraryRestoredFromSave.Broadcast();
}
