/*
 * Tracks searches for lost gnomes from request to map marker. A request sits in
 * ActiveSearchRequests while its search areas exist; when one area resolves, the request moves
 * under the same Guid to PendingFoundMarkers, and it leaves that map once the map manager accepts
 * a marker. Both maps are saved, while area handles and identity observers are runtime state that
 * is torn down during a load and rebuilt afterwards. Identity, avatar and load events all lead
 * back to RefreshPendingMarkers, which retries the markers still owed.
 */
#include "Search/RZ_LostRivivoWorldSubsystem.h"

#include "Components/SceneComponent.h"
#include "Data/Characters/Identity/RZ_TovelkAvatarRepresentation.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameStateBase.h"
#include "Map/Markers/RZ_GameMarkerPayloads.h"
#include "Quest/RZ_QuestAsset.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "RZ_Location.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "RZ_MapManager.h"
#include "RZ_SaveLoadObject.h"
#include "StructUtils/InstancedStruct.h"
#include "Subsystems/SubsystemCollection.h"
#include "System/TarnwickGameplayTags.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

// Every field carries CPF_SaveGame, because a restored request must hold enough to create its
// search areas again.
IMPLEMENT_STRUCT(FRZ_LostRivivoSearchRequest)
    .Property("LocationData", &ThisStruct::LocationData, CPF_Edit | CPF_BlueprintVisible | CPF_SaveGame)
    .Property("QuestTag", &ThisStruct::QuestTag, CPF_Edit | CPF_BlueprintVisible | CPF_SaveGame)
    .Property("GnomeIdentity", &ThisStruct::GnomeIdentity, CPF_Edit | CPF_BlueprintVisible | CPF_SaveGame)
    .Property("SearchRadius", &ThisStruct::SearchRadius, CPF_Edit | CPF_BlueprintVisible | CPF_SaveGame)
    .Property("HintRadius", &ThisStruct::HintRadius, CPF_Edit | CPF_BlueprintVisible | CPF_SaveGame);

// Only the two request maps are saved. Handles and observers refer to live objects, so
// RestartSearchRequests rebuilds them from these maps.
IMPLEMENT_CLASS(URZ_LostRivivoWorldSubsystem)
    .Property("ActiveSearchRequests", &ThisClass::ActiveSearchRequests, CPF_SaveGame)
    .Property("PendingFoundMarkers", &ThisClass::PendingFoundMarkers, CPF_SaveGame)
    .Function("Get", &ThisClass::Get, FUNC_BlueprintCallable | FUNC_Static, {"WorldContextObject"})
    .Function("RequestLostRivivoSearchArea", &ThisClass::RequestLostRivivoSearchArea, FUNC_BlueprintCallable, {"Request"})
    .Function("RefreshPendingMarkers", &ThisClass::RefreshPendingMarkers, FUNC_None)
    .Function("OnIdentityInitialized", &ThisClass::OnIdentityInitialized, FUNC_None, {"Identity"})
    .Function("OnRepresentationChanged", &ThisClass::OnRepresentationChanged, FUNC_None, {"Identity", "Previous", "Current"})
    .Function("OnAvatarReady", &ThisClass::OnAvatarReady, FUNC_None, {"Representation", "Avatar"});

IMPLEMENT_CLASS(URZ_LostRivivoWorldSubsystem_SaveLoadHandler);

// Callers must accept null: there is no instance without a world, nor in worlds that
// ShouldCreateSubsystem turns down, such as those of network clients.
URZ_LostRivivoWorldSubsystem* URZ_LostRivivoWorldSubsystem::Get(const UObject* WorldContextObject)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? World->GetSubsystem<URZ_LostRivivoWorldSubsystem>() : nullptr;
}

bool URZ_LostRivivoWorldSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    const UWorld* World = Cast<UWorld>(Outer);
    return Super::ShouldCreateSubsystem(Outer) && World && World->IsGameWorld() && World->GetNetMode() != NM_Client;
}

void URZ_LostRivivoWorldSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // Initialising the dependency first means the identity subsystem is ready before its delegates
    // are bound below.
    URZ_TovelkIdentitySubsystem* Identities = Collection.InitializeDependency<URZ_TovelkIdentitySubsystem>();
    IdentitySubsystem = Identities;
    if (Identities)
    {
        // These three events cover identities that can't be found yet. RefreshPendingMarkers has
        // no object to observe in that case, so it relies on them to be called again.
        IdentityInitializedHandle = Identities->OnIdentityInitialized.AddUObject(this, &ThisClass::OnIdentityInitialized);
        LibraryReadyHandle = Identities->OnIdentityLibraryReady.AddUObject(this, &ThisClass::RefreshPendingMarkers);
        LibraryRestoredHandle = Identities->OnIdentityLibraryRestoredFromSave.AddUObject(this, &ThisClass::RefreshPendingMarkers);
    }
    LoadActivityHandle = URZ_SaveLoadObject::OnActiveLoadCountChanged().AddUObject(this, &ThisClass::OnLoadActivityChanged);
}

void URZ_LostRivivoWorldSubsystem::Deinitialize()
{
    // The identity subsystem is held weakly and may already be gone, in which case there is
    // nothing left to unbind.
    if (URZ_TovelkIdentitySubsystem* Identities = IdentitySubsystem.Get())
    {
        Identities->OnIdentityInitialized.Remove(IdentityInitializedHandle);
        Identities->OnIdentityLibraryReady.Remove(LibraryReadyHandle);
        Identities->OnIdentityLibraryRestoredFromSave.Remove(LibraryRestoredHandle);
    }
    URZ_SaveLoadObject::OnActiveLoadCountChanged().Remove(LoadActivityHandle);
    // Areas are cancelled after the load delegate is unbound, so a load change can't start them
    // again during shutdown.
    CancelAllSearchAreas();
    StopObservingIdentities();
    Super::Deinitialize();
}

void URZ_LostRivivoWorldSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    // Markers still owed are tried once play begins, as the game state that carries the map
    // manager may not have been there earlier.
    RefreshPendingMarkers();
}

bool URZ_LostRivivoWorldSubsystem::IsLoadInProgress() const
{
    return URZ_SaveLoadObject::GetActiveLoadCount(GetWorld()) > 0;
}

void URZ_LostRivivoWorldSubsystem::RequestLostRivivoSearchArea(const FRZ_LostRivivoSearchRequest& Request)
{
    for (const TPair<FGuid, FRZ_LostRivivoSearchRequest>& Entry : ActiveSearchRequests)
    {
        // A request is a duplicate when quest tag and gnome identity both match; location and
        // radii are not compared. A repeat with a larger SearchRadius is therefore dropped and the
        // first request keeps its values.
        if (Entry.Value.QuestTag == Request.QuestTag && Entry.Value.GnomeIdentity == Request.GnomeIdentity) return;
    }
    const FGuid Guid = FGuid::NewGuid();
    // The request must be in the map before it starts. StartSearchRequest can resolve at once, and
    // OnLostGnomeAreaResolved ignores a Guid it can't find here.
    ActiveSearchRequests.Add(Guid, Request);
    StartSearchRequest(Request, Guid);
}

FText URZ_LostRivivoWorldSubsystem::QuestNameOf(const FGameplayTag& QuestTag) const
{
    // A quest whose asset is not loaded (or no quest system) gives the pin no name.
    const URZ_QuestStateSubsystem* Quests = URZ_QuestStateSubsystem::Get(this);
    const URZ_QuestAsset* Quest = Quests ? Quests->GetQuestAssetByTag(QuestTag) : nullptr;
    return IsValid(Quest) ? Quest->GetQuestName() : FText::GetEmpty();
}

void URZ_LostRivivoWorldSubsystem::StartSearchRequest(const FRZ_LostRivivoSearchRequest& Request, const FGuid& Guid)
{
    TArray<URZ_Location*> Locations;
    if (const URZ_LocationsWorldSubsystem* LocationsSubsystem = URZ_LocationsWorldSubsystem::Get(this))
    {
        LocationsSubsystem->GetLocationsFromAsset(Request.LocationData, Locations);
    }
    // The request stays in ActiveSearchRequests when no location is found or the area subsystem is
    // absent, so a later RestartSearchRequests tries it again.
    if (Locations.IsEmpty())
    {
        UE_LOG(LogRZ_LostRivivoWorldSubsystem, Error, TEXT("Failed to find locations from asset %s"), Request.LocationData ? *Request.LocationData->GetName() : TEXT("None"));
        return;
    }
    URZ_SearchAreaSubsystem* Areas = URZ_SearchAreaSubsystem::Get(this);
    if (!Areas) return;

    FRZ_SearchAreaRequest Area;
    Area.TriggerRadius = Request.SearchRadius;
    Area.HintRadius = Request.HintRadius;
    Area.HintPinRequest.MarkerArchetypeTag = TarnwickGameplayTags::UI_Map_Pin_LostRivivOearchArea;
    Area.HintPinRequest.DisplayName = QuestNameOf(Request.QuestTag);
    FRZ_MarkerFeature_QuestTrackerVisibility_Payload Visibility;
    Visibility.QuestType = Request.QuestTag;
    Area.HintPinRequest.Payloads.Add(FInstancedStruct::Make(Visibility));
    // All areas of one request share this Guid, so whichever resolves first settles the whole
    // request. The weak binding keeps the lambda from running once this subsystem is gone.
    Area.OnResolved.BindWeakLambda(this, [this, Guid] { OnLostGnomeAreaResolved(Guid); });

    for (const URZ_Location* Location : Locations)
    {
        if (!Location) continue;
        // Only the position differs between areas. Three locations give three areas with the same
        // radii, pin and callback.
        Area.PreciseLocation = Location->GetTransform().GetLocation();
        const FRZ_SearchAreaHandle Handle = Areas->RequestSearchArea(Area);
        // RequestSearchArea can call OnResolved before it returns. The resolve handler then knew
        // nothing of this handle, which is not stored until below, so it has to be cancelled here,
        // and the remaining locations are skipped.
        if (!ActiveSearchRequests.Contains(Guid))
        {
            // A player stood inside: the request is resolved already, and this area with it.
            Areas->CancelSearchArea(Handle);
            return;
        }
        // A multimap holds one entry per area, so a request with three locations has three handles
        // under one Guid.
        ActiveAreaHandles.Add(Guid, Handle);
    }
}

void URZ_LostRivivoWorldSubsystem::OnLostGnomeAreaResolved(FGuid Guid)
{
    FRZ_LostRivivoSearchRequest Request;
    // Removing the request first makes resolution happen once: a second area resolving with the
    // same Guid finds nothing and returns. It also tells a StartSearchRequest loop still on the
    // stack to stop.
    if (!ActiveSearchRequests.RemoveAndCopyValue(Guid, Request)) return;
    TArray<FRZ_SearchAreaHandle> Handles;
    // Handles are copied out and removed from the map before any cancel call, so the loop doesn't
    // depend on the live map.
    ActiveAreaHandles.MultiFind(Guid, Handles, true);
    ActiveAreaHandles.Remove(Guid);
    if (URZ_SearchAreaSubsystem* Areas = URZ_SearchAreaSubsystem::Get(this))
    {
        for (const FRZ_SearchAreaHandle& Handle : Handles) Areas->CancelSearchArea(Handle);
    }
    // From here the search is over and only the marker is owed. It is stored before the refresh,
    // so it survives if the avatar or map manager isn't available yet.
    PendingFoundMarkers.Add(Guid, Request);
    RefreshPendingMarkers();
}

// Retries every owed marker and then watches only the identities whose markers could not be
// placed. It can be called at any time and as often as needed, since each pass drops the old
// observers and builds the set again.
void URZ_LostRivivoWorldSubsystem::RefreshPendingMarkers()
{
    // Nothing is placed while a load runs; the restart after the load ends with this same refresh.
    if (IsLoadInProgress()) return;
    StopObservingIdentities();
    const URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(this);
    // The loop walks a copy because TryAddFoundMarker removes entries from the live map. The
    // Contains test below skips an entry that has left the live map since the copy was made.
    const TMap<FGuid, FRZ_LostRivivoSearchRequest> Pending = PendingFoundMarkers;
    for (const TPair<FGuid, FRZ_LostRivivoSearchRequest>& Entry : Pending)
    {
        FRZ_TovelkIdentityDescription Description;
        Description.IdentityType = ERZ_TovelkIdentityType::Gnome;
        Description.IdentityName = Entry.Value.GnomeIdentity;
        URZ_TovelkIdentityRuntimeData* Identity = Identities ? Identities->FindTovelkIdentity(Description) : nullptr;
        if (!IsValid(Identity) || !PendingFoundMarkers.Contains(Entry.Key)) continue;
        if (TryAddFoundMarker(Entry.Key, Identity)) continue;
        // Reached when the identity exists but its marker was not placed. Its avatar events will
        // call this method again.
        ObserveIdentity(Identity);
    }
    if (PendingFoundMarkers.IsEmpty()) StopObservingIdentities();
}

// Binds to the identity, for a change of representation, and to its current representation, for
// the avatar becoming ready. Both are needed: a new representation replaces the object the second
// binding sits on.
void URZ_LostRivivoWorldSubsystem::ObserveIdentity(URZ_TovelkIdentityRuntimeData* Identity)
{
    // Two owed markers can name the same identity. This lookup keeps the second from binding
    // again, which would run the handler twice for each event.
    const auto Holds = [](const auto& List, const auto* Object)
    { return List.ContainsByPredicate([Object](const auto& Entry) { return Entry.Get() == Object; }); };
    if (!Holds(ObservedIdentities, Identity))
    {
        Identity->OnAvatarRepresentationChanged.AddUObject(this, &ThisClass::OnRepresentationChanged);
        ObservedIdentities.Emplace(Identity);
    }
    URZ_TovelkAvatarRepresentation* Representation = Identity->GetAvatarRepresentation();
    if (IsValid(Representation) && !Holds(ObservedRepresentations, Representation))
    {
        Representation->OnAvatarReady.AddUObject(this, &ThisClass::OnAvatarReady);
        ObservedRepresentations.Emplace(Representation);
    }
}

// Places the marker for one found gnome and settles its entry. False means that something needed
// is not ready or the map refused, and the entry stays owed.
bool URZ_LostRivivoWorldSubsystem::TryAddFoundMarker(const FGuid& Guid, URZ_TovelkIdentityRuntimeData* Identity)
{
    const URZ_TovelkAvatarRepresentation* Representation = Identity ? Identity->GetAvatarRepresentation() : nullptr;
    // A representation that is still pending or already released is passed over, even if it could
    // return an actor.
    if (!IsValid(Representation) || Representation->IsPending() || Representation->IsReleased()) return false;
    const AActor* Avatar = Representation->GetAvatar();
    if (!IsValid(Avatar) || Avatar->IsActorBeingDestroyed()) return false;
    const UWorld* World = GetWorld();
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    URZ_MapManager* MapManager = GameState ? GameState->FindComponentByClass<URZ_MapManager>() : nullptr;
    if (!IsValid(MapManager) || MapManager->IsBeingDestroyed()) return false;

    FRZ_MarkerSpec Spec;
    Spec.ArchetypeTag = TarnwickGameplayTags::UI_Map_Pin_FoundGnome;
    const USceneComponent* Root = Avatar->GetRootComponent();
    // The transform is copied at this moment, so the spec holds where the avatar stands now.
    Spec.Transform = Root ? Root->GetComponentTransform() : FTransform::Identity;
    Spec.DisplayName = Identity->TovelkDisplayName;
    Spec.IsPersistent = true;
    // Owed until the map takes it: a refused marker is tried again on the next refresh.
    if (!MapManager->AddMarker(Spec).IsValid()) return false;
    PendingFoundMarkers.Remove(Guid);
    return true;
}

void URZ_LostRivivoWorldSubsystem::CancelAllSearchAreas()
{
    // Moving the handles to a local empties the member first, so callbacks during cancellation
    // can't disturb the loop. The requests stay in ActiveSearchRequests, which lets a restart
    // create the areas again.
    const TMultiMap<FGuid, FRZ_SearchAreaHandle> Handles = MoveTemp(ActiveAreaHandles);
    ActiveAreaHandles.Reset();
    URZ_SearchAreaSubsystem* Areas = URZ_SearchAreaSubsystem::Get(this);
    if (!Areas) return;
    for (const TPair<FGuid, FRZ_SearchAreaHandle>& Entry : Handles) Areas->CancelSearchArea(Entry.Value);
}

void URZ_LostRivivoWorldSubsystem::StopObservingIdentities()
{
    for (const TWeakObjectPtr<URZ_TovelkIdentityRuntimeData>& Entry : ObservedIdentities)
    {
        // Entries are weak, so an object destroyed in the meantime is skipped; its delegate went
        // with it.
        if (URZ_TovelkIdentityRuntimeData* Identity = Entry.Get()) Identity->OnAvatarRepresentationChanged.RemoveAll(this);
    }
    for (const TWeakObjectPtr<URZ_TovelkAvatarRepresentation>& Entry : ObservedRepresentations)
    {
        if (URZ_TovelkAvatarRepresentation* Representation = Entry.Get()) Representation->OnAvatarReady.RemoveAll(this);
    }
    ObservedIdentities.Reset();
    ObservedRepresentations.Reset();
}

// Rebuilds all runtime state from the saved maps. It is reached both from the save handler and
// when the load count drops to zero; while a load is active it does nothing and leaves the work to
// the latter.
void URZ_LostRivivoWorldSubsystem::RestartSearchRequests()
{
    if (IsLoadInProgress()) return;
    // Old areas must go first, or each active request would end up with two sets.
    CancelAllSearchAreas();
    // Starting a request can resolve it at once and remove it from the live map, so the loop needs
    // a copy.
    const TMap<FGuid, FRZ_LostRivivoSearchRequest> Requests = ActiveSearchRequests;
    for (const TPair<FGuid, FRZ_LostRivivoSearchRequest>& Entry : Requests)
    {
        if (ActiveSearchRequests.Contains(Entry.Key)) StartSearchRequest(Entry.Value, Entry.Key);
    }
    RefreshPendingMarkers();
}

void URZ_LostRivivoWorldSubsystem::OnLoadActivityChanged(UWorld* World, int32 LoadsInProgress)
{
    // The delegate is shared by all worlds, so changes for other worlds are ignored.
    if (World != GetWorld()) return;
    // With overlapping loads the count might go 1, 2, 1, 0. The first three values cancel areas
    // and observers, which is harmless to repeat, and only the 0 restarts them.
    if (LoadsInProgress == 0)
    {
        RestartSearchRequests();
        return;
    }
    CancelAllSearchAreas();
    StopObservingIdentities();
}

void URZ_LostRivivoWorldSubsystem::OnIdentityInitialized(URZ_TovelkIdentityRuntimeData* Identity)
{
    RefreshPendingMarkers();
}

void URZ_LostRivivoWorldSubsystem::OnRepresentationChanged(URZ_TovelkIdentityRuntimeData* Identity, URZ_TovelkAvatarRepresentation* Previous,
                                                           URZ_TovelkAvatarRepresentation* Current)
{
    RefreshPendingMarkers();
}

void URZ_LostRivivoWorldSubsystem::OnAvatarReady(URZ_TovelkAvatarRepresentation* Representation, AActor* Avatar)
{
    RefreshPendingMarkers();
}

void URZ_LostRivivoWorldSubsystem_SaveLoadHandler::OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::OnLoaded(Object, Record);
    // The restored maps have no areas behind them yet. If the load still counts as active this
    // call returns early, and OnLoadActivityChanged restarts the requests later.
    if (URZ_LostRivivoWorldSubsystem* Subsystem = Cast<URZ_LostRivivoWorldSubsystem>(Object)) Subsystem->RestartSearchRequests();
}
