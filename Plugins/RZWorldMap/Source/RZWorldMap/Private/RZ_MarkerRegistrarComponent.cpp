/*
 * Ties one map marker to the life of an actor. At begin play the component looks up the map
 * manager on the game state and registers a marker from its defaults; at end play it may take the
 * marker away again. Register, TryReconnect and Unregister share two fields: ActiveHandle names
 * the marker held, CachedManager the manager it was found in or added to. New markers are made
 * only where the owner has authority, whereas TryReconnect just adopts a marker the manager
 * already has.
 */
#include "RZ_MarkerRegistrarComponent.h"

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameStateBase.h"
#include "Markers/RZ_MarkerArchetype.h"
#include "RZWorldMapLog.h"
#include "RZ_MapManager.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_RequestNewMarkerData)
    .Property("Manager", &ThisStruct::Manager, CPF_BlueprintVisible)
    .Property("MarkerArchetypeTag", &ThisStruct::MarkerArchetypeTag, CPF_BlueprintVisible)
    .Property("DisplayName", &ThisStruct::DisplayName, CPF_BlueprintVisible)
    .Property("Location", &ThisStruct::Location, CPF_BlueprintVisible)
    .Property("Rotation", &ThisStruct::Rotation, CPF_BlueprintVisible)
    .Property("IsPersistent", &ThisStruct::IsPersistent, CPF_BlueprintVisible)
    .Property("Payloads", &ThisStruct::Payloads, CPF_BlueprintVisible)
    .Property("ExistingHandle", &ThisStruct::ExistingHandle, CPF_BlueprintVisible);

IMPLEMENT_CLASS(URZ_MarkerRegistrarComponent)
    .Property("MarkerCategory", &ThisClass::MarkerCategory, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("RemoveOnEndPlay", &ThisClass::RemoveOnEndPlay, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("AutoRegisterMarker", &ThisClass::AutoRegisterMarker, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("CachedManager", &ThisClass::CachedManager, CPF_Transient)
    .Function("Register", &ThisClass::Register, FUNC_BlueprintCallable, {"RequestData"})
    .Function("RegisterFromDefaults", &ThisClass::RegisterFromDefaults, FUNC_BlueprintCallable)
    .Function("TryReconnect", &ThisClass::TryReconnect, FUNC_BlueprintCallable, {"ExistingHandle"})
    .Function("Unregister", &ThisClass::Unregister, FUNC_BlueprintCallable)
    .Function("GetActiveHandle", &ThisClass::GetActiveHandle, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("HasActiveHandle", &ThisClass::HasActiveHandle, FUNC_BlueprintCallable | FUNC_BlueprintPure);

URZ_MarkerRegistrarComponent::URZ_MarkerRegistrarComponent()
{
    // The component itself stays local; clients see its marker through the manager's replicated
    // list.
    SetIsReplicatedByDefault(false);
    PrimaryComponentTick.bCanEverTick = false;
}

// Null while the world has no game state, which on a client lasts until the game state has
// replicated, or when the game state carries no manager.
URZ_MapManager* URZ_MarkerRegistrarComponent::FindMapManager() const
{
    const UWorld* World = GetWorld();
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    return GameState ? GameState->FindComponentByClass<URZ_MapManager>() : nullptr;
}

bool URZ_MarkerRegistrarComponent::OwnerHasAuthority() const
{
    const AActor* Owner = GetOwner();
    return Owner && Owner->HasAuthority();
}

FVector URZ_MarkerRegistrarComponent::OwnerLocation() const
{
    const AActor* Owner = GetOwner();
    const USceneComponent* Root = Owner ? Owner->GetRootComponent() : nullptr;
    return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}

FString URZ_MarkerRegistrarComponent::OwnerName() const
{
    const AActor* Owner = GetOwner();
    return Owner ? Owner->GetName() : FString(TEXT("None"));
}

// Either adopts the marker named in the request or adds a new one, and returns the handle now
// held. An invalid handle means that nothing was registered.
FRZ_MarkerHandle URZ_MarkerRegistrarComponent::Register(const FRZ_RequestNewMarkerData& RequestData)
{
    if (!OwnerHasAuthority()) return FRZ_MarkerHandle();
    // One component holds one marker at a time. The new request is ignored as a whole, so a caller
    // who wants another marker must call Unregister first.
    if (ActiveHandle.IsValid())
    {
        UE_LOG(LogRZWorldMap, Warning,
               TEXT("MarkerRegistrarComponent on %s already has an active marker handle. Returning existing handle instead of registering a new marker."),
               *OwnerName());
        return ActiveHandle;
    }
    URZ_MapManager* Manager = IsValid(RequestData.Manager) ? RequestData.Manager.Get() : FindMapManager();
    if (!Manager) return FRZ_MarkerHandle();

    // Adopting leaves the marker as it is: name, location and payloads of the request are not
    // applied. A handle the manager does not know falls through to a new marker, which gets a
    // fresh handle because PreferredHandle is left at 0.
    if (RequestData.ExistingHandle.IsValid() && Manager->HasMarker(RequestData.ExistingHandle))
    {
        ActiveHandle = RequestData.ExistingHandle;
        CachedManager = Manager;
        return ActiveHandle;
    }
    const FGameplayTag Category = RequestData.MarkerArchetypeTag.IsValid() ? RequestData.MarkerArchetypeTag : MarkerCategory;
    const URZ_MarkerArchetype* Archetype = Manager->FindArchetypeByTag(Category);
    // Checked before anything is added, so a category without a loaded archetype leaves the map
    // and ActiveHandle untouched.
    if (!Archetype)
    {
        UE_LOG(LogRZWorldMap, Error, TEXT("MarkerRegistrarComponent on %s: no archetype found for category %s"), *OwnerName(),
               *Category.GetTagName().ToString());
        return FRZ_MarkerHandle();
    }
    const FVector& Asked = RequestData.Location;
    // A location within 0.0001 of zero on all three axes counts as not given, and the owner's
    // location is used. (0, 0, 0.00005) therefore becomes the owner's position, while (0, 0, 5) is
    // taken as it stands.
    const bool bHasLocation = FMath::Abs(Asked.X) > 0.0001 || FMath::Abs(Asked.Y) > 0.0001 || FMath::Abs(Asked.Z) > 0.0001;

    FRZ_MarkerSpec Spec;
    Spec.ArchetypeTag = Category;
    // Only the location has a fallback; the rotation is taken from the request even when it is
    // zero.
    Spec.Transform = FTransform(FQuat(RequestData.Rotation), bHasLocation ? Asked : OwnerLocation(), FVector::OneVector);
    // The name comes from the request, then from the archetype. The archetype's object name is the
    // last resort, so a marker is still added, with an error in the log.
    if (!RequestData.DisplayName.IsEmpty()) Spec.DisplayName = RequestData.DisplayName;
    else if (!Archetype->DisplayName.IsEmpty()) Spec.DisplayName = Archetype->DisplayName;
    else
    {
        UE_LOG(LogRZWorldMap, Error, TEXT("MarkerRegistrarComponent on actor %s failed to determine display name for marker"), *OwnerName());
        Spec.DisplayName = FText::FromString(Archetype->GetName());
    }
    Spec.IsPersistent = RequestData.IsPersistent;
    Spec.Payloads = RequestData.Payloads;

    // The manager may refuse and return handle 0. ActiveHandle then stays invalid, and a later
    // Register can try again.
    ActiveHandle = Manager->AddMarker(Spec);
    CachedManager = Manager;
    return ActiveHandle;
}

FRZ_MarkerHandle URZ_MarkerRegistrarComponent::RegisterFromDefaults()
{
    // AutoRegisterMarker also gates direct calls from scripts, not just the one from BeginPlay.
    if (!AutoRegisterMarker || !OwnerHasAuthority()) return FRZ_MarkerHandle();
    FRZ_RequestNewMarkerData Request;
    Request.Manager = FindMapManager();
    Request.MarkerArchetypeTag = MarkerCategory;
    // An owner standing at the world origin still works: Register treats the zero as not given and
    // reads the same owner location again.
    Request.Location = OwnerLocation();
    return Register(Request);
}

// Needs no authority, since it changes only this component's fields and not the map. On failure
// both fields keep their values, including a handle held before.
bool URZ_MarkerRegistrarComponent::TryReconnect(FRZ_MarkerHandle ExistingHandle)
{
    if (!ExistingHandle.IsValid()) return false;
    // The cached pointer is weak; once its manager is gone, the current game state is searched
    // instead.
    URZ_MapManager* Manager = CachedManager.IsValid() ? CachedManager.Get() : FindMapManager();
    if (!Manager || !Manager->HasMarker(ExistingHandle)) return false;
    ActiveHandle = ExistingHandle;
    CachedManager = Manager;
    return true;
}

void URZ_MarkerRegistrarComponent::Unregister()
{
    if (!ActiveHandle.IsValid()) return;
    // Must run before the handle is cleared, since the handle tells the manager which marker to
    // remove. If the manager is already gone, the marker is simply forgotten.
    if (URZ_MapManager* Manager = CachedManager.Get()) Manager->RemoveMarker(ActiveHandle);
    ActiveHandle = FRZ_MarkerHandle();
    CachedManager.Reset();
}

void URZ_MarkerRegistrarComponent::BeginPlay()
{
    Super::BeginPlay();
    // Cached even where registration is then refused, so TryReconnect can use it on a client.
    CachedManager = FindMapManager();
    RegisterFromDefaults();
}

void URZ_MarkerRegistrarComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Streaming out counts as leaving: the actor that streams back in registers its own marker.
    // A level transition or quit takes the whole map with it and leaves the marker alone.
    const bool bLeaves = EndPlayReason == EEndPlayReason::Destroyed || EndPlayReason == EEndPlayReason::RemovedFromWorld;
    if (bLeaves && RemoveOnEndPlay && ActiveHandle.IsValid()) Unregister();
    Super::EndPlay(EndPlayReason);
}
