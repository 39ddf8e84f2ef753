/*
 * Keeps a server-controlled list of members, each represented by a data object that clients
 * receive by replication. A member component finds the list on the revel subsystem's actor at
 * BeginPlay, and on the authority it asks the list to create, number and initialise a data object.
 * The list indexes objects by component and by id, and raises events as members come and go.
 * Clients never run that registration through the component; OnRep_RevelMemberDataObjects compares
 * the old and new arrays there, updates the id index and raises the list's events. A component
 * finds its data object through its replicated RevelId, so that lookup works on both sides.
 */
#include "Revel/RZ_RevelMember.h"

#include "GameFramework/Pawn.h"
#include "Pawn/RZ_PlayerStateChangeSource.h"
#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "RZ_CallbackSubsystem.h"
#include "Revel/RZ_RevelMemberListComponent.h"
#include "Revel/RZ_RevelSubsystem.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRevelId).Property("Id", &ThisStruct::Id, CPF_Edit | CPF_BlueprintVisible);

// RevelId is replicated with the object because clients use it as the key when
// OnRep_RevelMemberDataObjects fills their id index.
IMPLEMENT_CLASS(URZ_RevelMemberDataObject)
    .Property("RevelId", &ThisClass::RevelId, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Replicated()
    .Function("GetRevelId", &ThisClass::GetRevelId, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetRevelMemberComponent", &ThisClass::GetRevelMemberComponent, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("OnPlayerStateChanged_Response", &ThisClass::OnPlayerStateChanged_Response, FUNC_None, {"InPawn", "InNewPlayerState"})
    .Event("ReceiveInitialize", &ThisClass::ReceiveInitialize_Implementation, FUNC_BlueprintEvent, {"WorldContext", "OwnerActor"})
    .Event("ReceiveDeinitialize", &ThisClass::ReceiveDeinitialize_Implementation, FUNC_BlueprintEvent, {"WorldContext"})
    .Event("ReceiveRegisterCallbacks", &ThisClass::ReceiveRegisterCallbacks_Implementation, FUNC_BlueprintEvent, {"InCallbackSubsystem"})
    .Event("ReceiveUnregisterCallbacks", &ThisClass::ReceiveUnregisterCallbacks_Implementation, FUNC_BlueprintEvent, {"InCallbackSubsystem"})
    .Event("ReceiveOnPlayerStateChanged", &ThisClass::ReceiveOnPlayerStateChanged_Implementation, FUNC_BlueprintEvent,
           {"IsPlayerController", "InPlayerState"});

IMPLEMENT_CLASS(URZ_RevelMemberComponent)
    .Property("RevelMemberObjectTypeClass", &ThisClass::RevelMemberObjectTypeClass, CPF_Edit | CPF_BlueprintVisible)
    .Property("RevelId", &ThisClass::RevelId, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Replicated()
    .Property("RegisterToRevelOnBeginPlay", &ThisClass::RegisterToRevelOnBeginPlay, CPF_Edit | CPF_BlueprintVisible)
    .Function("GetRevelId", &ThisClass::GetRevelId, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("IsRegisteredToRevel", &ThisClass::IsRegisteredToRevel, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetRevelMemberListComponent", &ThisClass::GetRevelMemberListComponent, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetRevelMemberDataObject", &ThisClass::GetRevelMemberDataObject, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("RegisterToRevel", &ThisClass::RegisterToRevel, FUNC_BlueprintCallable)
    .Function("UnregisterFromRevel", &ThisClass::UnregisterFromRevel, FUNC_BlueprintCallable)
    .Event("ReceiveRevelMemberRegistered", &ThisClass::ReceiveRevelMemberRegistered_Implementation, FUNC_BlueprintEvent)
    .Event("ReceiveRevelMemberUnregistered", &ThisClass::ReceiveRevelMemberUnregistered_Implementation, FUNC_BlueprintEvent);

// Only the array is replicated. The two maps are local indexes: RegisterRevelMember fills both,
// while the OnRep handler fills just RevelIdToObjectMap, so RevelMemberObjectMap must not be
// relied on for client lookups.
IMPLEMENT_CLASS(URZ_RevelMemberListComponent)
    .Property("RevelMemberDataObjects", &ThisClass::RevelMemberDataObjects, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Replicated(COND_None, &ThisClass::OnRep_RevelMemberDataObjects, TEXT("OnRep_RevelMemberDataObjects"))
    .Property("RevelMemberObjectMap", &ThisClass::RevelMemberObjectMap, CPF_Transient)
    .Property("RevelIdToObjectMap", &ThisClass::RevelIdToObjectMap, CPF_Transient)
    .Function("RegisterRevelMember", &ThisClass::RegisterRevelMember, FUNC_BlueprintCallable, {"InRevelMemberComponent", "InRevelMemberDataClass"})
    .Function("UnregisterRevelMember", &ThisClass::UnregisterRevelMember, FUNC_BlueprintCallable, {"InRevelMemberComponent"})
    .Function("GetRevelMemberDataObjects", &ThisClass::GetRevelMemberDataObjects, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetRevelMemberDataObjectByRevelId", &ThisClass::GetRevelMemberDataObjectByRevelId,
              FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"InRevelId"})
    .Function("GetRevelMemberDataObjectByComponent", &ThisClass::GetRevelMemberDataObjectByComponent,
              FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"InComponent"})
    .Function("GetCount", &ThisClass::GetCount, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Event("ReceiveRevelMemberRegistered", &ThisClass::ReceiveRevelMemberRegistered_Implementation, FUNC_BlueprintEvent, {"InRevelMemberComponent"})
    .Event("OnRevelMemberUnregistered", &ThisClass::OnRevelMemberUnregistered_Implementation, FUNC_BlueprintEvent, {"InRevelMemberDataObject"})
    .Event("ReceiveRevelMemberUnregistered", &ThisClass::ReceiveRevelMemberUnregistered_Implementation, FUNC_BlueprintEvent,
           {"InRevelMemberDataObject"});

namespace
{
// IsValid rejects null as well as objects already marked as garbage, so callers need no separate
// null test.
bool IsLive(const UObject* Object)
{
    return IsValid(Object);
}

// An actor that is part way through Destroy can still pass IsValid, so the second test is what
// excludes it.
bool IsLiveActor(const AActor* Actor)
{
    return IsValid(Actor) && !Actor->IsActorBeingDestroyed();
}

// IsChildOf also accepts the class itself, so the plain URZ_RevelMemberDataObject class passes. A
// null class, such as an unset RevelMemberObjectTypeClass, does not.
bool IsDataObjectClass(UClass* Class)
{
    return IsValid(Class) && Class->IsChildOf(URZ_RevelMemberDataObject::StaticClass());
}

// Folds a null context, an absent subsystem and a dying subsystem into one null result, which lets
// callers skip callback registration with a single test.
URZ_CallbackSubsystem* LiveCallbacks(const UObject* WorldContext)
{
    URZ_CallbackSubsystem* Callbacks = WorldContext ? URZ_CallbackSubsystem::Get(WorldContext) : nullptr;
    return IsLive(Callbacks) ? Callbacks : nullptr;
}
}

// ---------------------------------------------------------------------------------------------
// The data object

void URZ_RevelMemberDataObject::OnPlayerStateChanged_Response(APawn* InPawn, APlayerState* InNewPlayerState)
{
    // The flag is read from the pawn at the moment of the change. A null pawn or one being
    // destroyed reports false, while the new player state is passed on as it came, null included.
    ReceiveOnPlayerStateChanged(IsLiveActor(InPawn) && InPawn->IsPlayerControlled(), InNewPlayerState);
}

// The event is dispatched by name through reflection, so the text must match the name given to
// Event in the class registration, and the arguments must follow the order listed there. The same
// holds for the other event wrappers below.
void URZ_RevelMemberDataObject::ReceiveInitialize(UObject* WorldContext, AActor* OwnerActor)
{
    ProcessEventWithArgs(this, TEXT("ReceiveInitialize"), WorldContext, OwnerActor);
}

void URZ_RevelMemberDataObject::ReceiveDeinitialize(UObject* WorldContext)
{
    ProcessEventWithArgs(this, TEXT("ReceiveDeinitialize"), WorldContext);
}

void URZ_RevelMemberDataObject::ReceiveRegisterCallbacks(URZ_CallbackSubsystem* InCallbackSubsystem)
{
    ProcessEventWithArgs(this, TEXT("ReceiveRegisterCallbacks"), InCallbackSubsystem);
}

void URZ_RevelMemberDataObject::ReceiveUnregisterCallbacks(URZ_CallbackSubsystem* InCallbackSubsystem)
{
    ProcessEventWithArgs(this, TEXT("ReceiveUnregisterCallbacks"), InCallbackSubsystem);
}

void URZ_RevelMemberDataObject::ReceiveOnPlayerStateChanged(bool IsPlayerController, APlayerState* InPlayerState)
{
    ProcessEventWithArgs(this, TEXT("ReceiveOnPlayerStateChanged"), IsPlayerController, InPlayerState);
}

// ---------------------------------------------------------------------------------------------
// The member component

URZ_RevelMemberComponent::URZ_RevelMemberComponent()
{
    // The component has to replicate for RevelId to reach clients; without it
    // GetRevelMemberDataObject would have no id to look up there.
    SetIsReplicatedByDefault(true);
}

// Returns null until TryInitialize has cached the list, and also while the list holds no object
// under the current RevelId, as before registration or on a client that has not yet received the
// object.
URZ_RevelMemberDataObject* URZ_RevelMemberComponent::GetRevelMemberDataObject() const
{
    const URZ_RevelMemberListComponent* List = CachedListComponent.Get();
    return IsLive(List) ? List->GetRevelMemberDataObjectByRevelId(RevelId) : nullptr;
}

// Walks from the world to the revel subsystem, then to its actor and the list component on it, and
// caches the last. True means the actor was found; the list component itself may still be null,
// which is why CanChangeMembership tests the cached pointer again.
bool URZ_RevelMemberComponent::TryInitialize()
{
    static const TCHAR* const Where = TEXT("URZ_RevelMemberComponent::TryInitialize");
    UWorld* World = GetWorld();
    URZ_RevelSubsystem* Revel = World ? World->GetSubsystem<URZ_RevelSubsystem>() : nullptr;
    if (!IsLive(Revel))
    {
        UE_LOG(LogTarnwick, Error, TEXT("%s: RevelSubsystem does not exit, which is always should"), Where);
        return false;
    }
    ARZ_RevelSubsystemActor* Actor = Cast<ARZ_RevelSubsystemActor>(Revel->GetActor());
    if (!IsLiveActor(Actor))
    {
        UE_LOG(LogTarnwick, Error, TEXT("%s: RevelSubsystemActor does not exit, which is always should"), Where);
        return false;
    }
    CachedListComponent = Actor->FindComponentByClass<URZ_RevelMemberListComponent>();
    return true;
}

// Gate shared by joining and leaving. Membership changes only on the authority, with a valid data
// object class and a live list; otherwise both callers return without logging or raising an event.
bool URZ_RevelMemberComponent::CanChangeMembership(bool bLeaving) const
{
    // A member leaves also while its actor is being destroyed: that is when most members go.
    const AActor* Owner = GetOwner();
    // Joining demands an owner that is not being destroyed, whereas leaving accepts one that is.
    // Using the stricter test for both would make UnregisterFromRevel return early during EndPlay
    // of a destroyed actor and leave its data object in the list.
    const bool bOwnerOk = bLeaving ? IsValid(Owner) : IsLiveActor(Owner);
    return bOwnerOk && Owner->HasAuthority() && IsDataObjectClass(RevelMemberObjectTypeClass.Get()) && IsLive(CachedListComponent.Get());
}

// The list is cached even when automatic registration is off, because a later manual
// RegisterToRevel and GetRevelMemberDataObject both depend on it. On a client the registration
// call ends at the authority check, but the cache is still filled.
void URZ_RevelMemberComponent::BeginPlay()
{
    Super::BeginPlay();
    if (TryInitialize() && RegisterToRevelOnBeginPlay) RegisterToRevel();
}

void URZ_RevelMemberComponent::EndPlay(EEndPlayReason::Type EndPlayReason)
{
    Super::EndPlay(EndPlayReason);
    // Only a registered member leaves the list; a member that never joined has nothing to take out.
    if (IsRegisteredToRevel()) UnregisterFromRevel();
}

// RevelId is stored before the event is raised, so a handler can already fetch the data object.
// The class test in CanChangeMembership is the same one the list makes, so the list does not
// reject the class on this path.
void URZ_RevelMemberComponent::RegisterToRevel()
{
    if (!CanChangeMembership(false)) return;
    RevelId = CachedListComponent->RegisterRevelMember(this, RevelMemberObjectTypeClass);
    ReceiveRevelMemberRegistered();
}

// The list is told first and finds the member by component. Its events therefore run while the
// component still holds its old RevelId, and the component's own event runs after the id has been
// reset.
void URZ_RevelMemberComponent::UnregisterFromRevel()
{
    if (!CanChangeMembership(true)) return;
    CachedListComponent->UnregisterRevelMember(this);
    RevelId = FRevelId();
    ReceiveRevelMemberUnregistered();
}

void URZ_RevelMemberComponent::ReceiveRevelMemberRegistered()
{
    ProcessEventWithArgs(this, TEXT("ReceiveRevelMemberRegistered"));
}

void URZ_RevelMemberComponent::ReceiveRevelMemberUnregistered()
{
    ProcessEventWithArgs(this, TEXT("ReceiveRevelMemberUnregistered"));
}

// ---------------------------------------------------------------------------------------------
// The member list

FRevelId URZ_RevelMemberListComponent::RegisterRevelMember(URZ_RevelMemberComponent* InRevelMemberComponent,
                                                           TSubclassOf<URZ_RevelMemberDataObject> InRevelMemberDataClass)
{
    // Direct callers can pass any class, so it is checked before an object is created or an id
    // used up. Failure returns a default FRevelId.
    if (!IsDataObjectClass(InRevelMemberDataClass.Get()))
    {
        UE_LOG(LogTarnwick, Error, TEXT("URZ_RevelMemberListComponent::RegisterRevelMember: InRevelMemberDataClass is not valid"));
        return FRevelId();
    }
    URZ_RevelMemberDataObject* Object = NewObject<URZ_RevelMemberDataObject>(this, InRevelMemberDataClass.Get());
    // The counter is raised before use, so a NextRevelId of 4 gives this member 5. It is not
    // lowered when members leave, so a rejoining member gets a new id.
    const FRevelId Id(++NextRevelId);
    RegisterReplicatedObject(Object);
    // The indexes and the array are filled before initialisation, so events raised from there on
    // can find the object by id. The component's own RevelId is still the old one until this
    // method returns, so a lookup by component does not find the new object yet.
    if (InRevelMemberComponent) RevelMemberObjectMap.Add(InRevelMemberComponent, Object);
    RevelIdToObjectMap.Add(Id, Object);
    RevelMemberDataObjects.Add(Object);
    InitializeDataObject(Object, Id, InRevelMemberComponent);
    ReceiveRevelMemberRegistered(Object);
    return Id;
}

// Prepares a new data object for its member: identity first, then the initialise event, then
// callbacks, then player state. Without a live component nothing here runs.
void URZ_RevelMemberListComponent::InitializeDataObject(URZ_RevelMemberDataObject* Object, FRevelId Id, URZ_RevelMemberComponent* Component)
{
    if (!IsLive(Component)) return;
    AActor* WorldContext = GetOwner();
    // Id and component are set before ReceiveInitialize so that a handler of that event can
    // already read them.
    Object->RevelId = Id;
    Object->RevelMemberComponent = Component;
    AActor* Member = Component->GetOwner();
    Object->ReceiveInitialize(WorldContext, Member);
    if (URZ_CallbackSubsystem* Callbacks = LiveCallbacks(WorldContext)) Object->ReceiveRegisterCallbacks(Callbacks);
    // A member pawn that tells its player state changes (the game's characters) has its data object follow them.
    APawn* Pawn = Cast<APawn>(Member);
    // The cast yields null for members that don't implement the interface natively; together with
    // the pawn test this ends the setup early for members that are not pawns.
    IRZ_PlayerStateChangeSource* Source = Cast<IRZ_PlayerStateChangeSource>(Member);
    if (!IsLiveActor(Pawn) || !Source) return;
    // AddUniqueDynamic keeps the same object and function from being bound twice, which would
    // deliver each change twice.
    Source->GetOnPlayerStateChange().AddUniqueDynamic(Object, &URZ_RevelMemberDataObject::OnPlayerStateChanged_Response);
    // The pawn may have received its player state before the binding above, and that change would
    // be missed, so the current state is reported once by hand. If there is none yet, the first
    // report comes from the delegate.
    if (APlayerState* PlayerState = Pawn->GetPlayerState()) Object->ReceiveOnPlayerStateChanged(Pawn->IsPlayerControlled(), PlayerState);
}

void URZ_RevelMemberListComponent::UnregisterRevelMember(URZ_RevelMemberComponent* InRevelMemberComponent)
{
    // Found points at the value stored inside the map, so it is usable only until the map changes.
    const TObjectPtr<URZ_RevelMemberDataObject>* Found = RevelMemberObjectMap.Find(InRevelMemberComponent);
    if (!Found)
    {
        UE_LOG(LogTarnwick, Error,
               TEXT("URZ_RevelMemberListComponent::UnregisterRevelMember: URZ_RevelMemberDataObject could not be found, hence, no object was removed when unregistering"));
        return;
    }
    // The object pointer is copied out because removing the entry below invalidates Found, while
    // the object is still needed for its RevelId and the last event.
    URZ_RevelMemberDataObject* Object = Found->Get();
    AActor* WorldContext = GetOwner();
    // Teardown mirrors setup: callbacks are dropped before ReceiveDeinitialize, just as they were
    // added after ReceiveInitialize.
    if (URZ_CallbackSubsystem* Callbacks = LiveCallbacks(WorldContext)) Object->ReceiveUnregisterCallbacks(Callbacks);
    Object->ReceiveDeinitialize(WorldContext);
    // Raised while the object is still in the array and both maps, so a handler can still look it
    // up. ReceiveRevelMemberUnregistered at the end comes after removal, when counts and lookups
    // no longer include it.
    OnRevelMemberUnregistered(Object);
    UnregisterReplicatedObject(Object, false);
    RevelMemberObjectMap.Remove(InRevelMemberComponent);
    RevelIdToObjectMap.Remove(Object->RevelId);
    RevelMemberDataObjects.Remove(Object);
    ReceiveRevelMemberUnregistered(Object);
}

// Builds a new array of plain pointers, so changing the result does not alter the list. Entries
// are copied as they are, null ones included.
TArray<URZ_RevelMemberDataObject*> URZ_RevelMemberListComponent::GetRevelMemberDataObjects() const
{
    TArray<URZ_RevelMemberDataObject*> Objects;
    for (const TObjectPtr<URZ_RevelMemberDataObject>& Object : RevelMemberDataObjects) Objects.Add(Object.Get());
    return Objects;
}

URZ_RevelMemberDataObject* URZ_RevelMemberListComponent::GetRevelMemberDataObjectByRevelId(FRevelId InRevelId) const
{
    const TObjectPtr<URZ_RevelMemberDataObject>* Found = RevelIdToObjectMap.Find(InRevelId);
    return Found ? Found->Get() : nullptr;
}

// Goes through the component's id instead of RevelMemberObjectMap, because only the id index is
// filled on clients. A component being destroyed gives null even if its object is still listed.
URZ_RevelMemberDataObject* URZ_RevelMemberListComponent::GetRevelMemberDataObjectByComponent(const URZ_RevelMemberComponent* InComponent) const
{
    if (!IsLive(InComponent) || InComponent->IsBeingDestroyed()) return nullptr;
    return GetRevelMemberDataObjectByRevelId(InComponent->GetRevelId());
}

// Works out joins and leaves from the two arrays. With A and B before and B and C now, Added holds
// C, Removed holds A, and B raises no event.
void URZ_RevelMemberListComponent::OnRep_RevelMemberDataObjects(const TArray<TObjectPtr<URZ_RevelMemberDataObject>>& PreviousArray)
{
    TArray<URZ_RevelMemberDataObject*> Added;
    TArray<URZ_RevelMemberDataObject*> Removed;
    for (const TObjectPtr<URZ_RevelMemberDataObject>& Object : RevelMemberDataObjects)
    {
        // Null entries are skipped in both loops because they have no RevelId to index and nothing
        // to hand to an event.
        if (Object && !PreviousArray.Contains(Object)) Added.Add(Object.Get());
    }
    for (const TObjectPtr<URZ_RevelMemberDataObject>& Object : PreviousArray)
    {
        if (Object && !RevelMemberDataObjects.Contains(Object)) Removed.Add(Object.Get());
    }
    for (URZ_RevelMemberDataObject* Object : Added)
    {
        // The index is updated before the event, so a handler can find the new member by id.
        RevelIdToObjectMap.Add(Object->RevelId, Object);
        ReceiveRevelMemberRegistered(Object);
    }
    for (URZ_RevelMemberDataObject* Object : Removed)
    {
        // Here the object has already left the array and the id index when
        // OnRevelMemberUnregistered runs, unlike on the authority, where that event comes before
        // removal. Handlers that run on both sides should use the object passed to them rather
        // than look it up.
        RevelIdToObjectMap.Remove(Object->RevelId);
        OnRevelMemberUnregistered(Object);
        ReceiveRevelMemberUnregistered(Object);
    }
}

// Despite its name, the parameter carries the data object, not the component; the registered event
// uses the same label.
void URZ_RevelMemberListComponent::ReceiveRevelMemberRegistered(URZ_RevelMemberDataObject* InRevelMemberComponent)
{
    ProcessEventWithArgs(this, TEXT("ReceiveRevelMemberRegistered"), InRevelMemberComponent);
}

void URZ_RevelMemberListComponent::OnRevelMemberUnregistered(URZ_RevelMemberDataObject* InRevelMemberDataObject)
{
    ProcessEventWithArgs(this, TEXT("OnRevelMemberUnregistered"), InRevelMemberDataObject);
}

void URZ_RevelMemberListComponent::ReceiveRevelMemberUnregistered(URZ_RevelMemberDataObject* InRevelMemberDataObject)
{
    ProcessEventWithArgs(this, TEXT("ReceiveRevelMemberUnregistered"), InRevelMemberDataObject);
}
