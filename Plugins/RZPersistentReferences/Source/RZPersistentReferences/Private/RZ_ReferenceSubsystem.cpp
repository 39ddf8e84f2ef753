/*
 * Keeps a world's table from identity to bound object and answers what an identity means now. An
 * owner begins a binding, which starts as Initializing, publishes it to make it Available, and
 * later withdraws it or removes it permanently. Each binding carries a generation, so a stale one
 * can't change an entry that was bound again. Each change of an entry refreshes the observations,
 * and Tick refreshes them too, for changes that no call announces.
 */
#include "RZ_ReferenceSubsystem.h"

#include "Components/ActorComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RZ_ReferenceConsumerLifetimeComponent.h"
#include "RZ_ReferenceObservation.h"
#include "RZ_SaveSubsystem.h"
#include "UObject/Package.h"

namespace
{
bool IsUsable(const UObject* Object)
{
    return Object && IsValid(Object);
}

// The actor behind an object: itself, a component's owner, or none.
AActor* ActorBehind(UObject* Object)
{
    if (AActor* Actor = Cast<AActor>(Object)) return Actor;
    if (const UActorComponent* Component = Cast<UActorComponent>(Object)) return Component->GetOwner();
    return nullptr;
}

// Counts an actor inside its BeginPlay as in play, so it can bind itself from there.
bool IsInPlay(const AActor* Actor)
{
    return Actor->IsActorBeginningPlay() || Actor->HasActorBegunPlay();
}

FGuid CurrentSaveGuid(const UObject* Object)
{
    const URZ_SaveSubsystem* Save = URZ_SaveSubsystem::Get();
    // Without a save subsystem the result is an invalid Guid. It never equals a bound identity, so
    // saved bindings then can't be published or resolved.
    return Save ? Save->FindGuidByObject(Object) : FGuid();
}
}

URZ_ReferenceSubsystem* URZ_ReferenceSubsystem::Get(const UObject* WorldContextObject)
{
    if (!IsUsable(WorldContextObject)) return nullptr;
    UWorld* World = WorldContextObject->GetWorld();
    return World ? World->GetSubsystem<URZ_ReferenceSubsystem>() : nullptr;
}

TStatId URZ_ReferenceSubsystem::GetStatId() const
{
    RETURN_QUICK_DECLARE_CYCLE_STAT(URZ_ReferenceSubsystem, STATGROUP_Tickables);
}

FRZ_ReferenceBinding URZ_ReferenceSubsystem::BeginBinding(UObject* Object, const FRZ_PersistentReference& Identity)
{
    return Bind(Object, Identity.Id, false);
}

FRZ_ReferenceBinding URZ_ReferenceSubsystem::BeginSavedBinding(UObject* Object)
{
    // Checked before the save subsystem is asked, because FindOrAddGuidByObject may give the
    // object a new Guid, which a refused object shouldn't get.
    if (!IsUsable(Object) || Object->GetWorld() != GetWorld()) return FRZ_ReferenceBinding();
    URZ_SaveSubsystem* Save = URZ_SaveSubsystem::Get();
    if (!Save) return FRZ_ReferenceBinding();
    return Bind(Object, Save->FindOrAddGuidByObject(Object), true);
}

// A default binding means refusal. The identity must be valid and the object alive in this world;
// an identity holds one live object at a time, and an object has one identity at a time.
FRZ_ReferenceBinding URZ_ReferenceSubsystem::Bind(UObject* Object, const FGuid& Identity, bool bSaved)
{
    if (bShuttingDown || !Identity.IsValid() || !IsUsable(Object) || Object->GetWorld() != GetWorld()) return FRZ_ReferenceBinding();
    if (const UActorComponent* Component = Cast<UActorComponent>(Object); Component && Component->IsBeingDestroyed()) return FRZ_ReferenceBinding();
    AActor* Actor = ActorBehind(Object);
    if (Actor)
    {
        if (Actor->IsActorBeingDestroyed()) return FRZ_ReferenceBinding();
        const TWeakObjectPtr<AActor> Key(Actor);
        if (EndedPlayActors.Contains(Key))
        {
            // An actor that has ended play can't be bound again, nor can its components, until it
            // is back in play; only then is the mark dropped.
            if (!IsInPlay(Actor)) return FRZ_ReferenceBinding();
            EndedPlayActors.Remove(Key);
        }
    }
    if (FEntry* Existing = Entries.Find(Identity))
    {
        // Removed is final: the entry stays in the table so that its identity can't be used again.
        if (Existing->Status == ERZ_ReferenceStatus::Removed) return FRZ_ReferenceBinding();
        if (UObject* Bound = Existing->Object.Get())
        {
            if (Bound != Object) return FRZ_ReferenceBinding();
            // Binding the same object again changes nothing and returns the current generation, so
            // earlier copies of the binding stay valid.
            FRZ_ReferenceBinding Same;
            Same.Id = Identity;
            Same.Generation = Existing->Generation;
            Same.World = GetWorld();
            return Same;
        }
    }
    // Withdrawn entries have let go of their object, so this refuses only an object still held
    // under another identity.
    if (FindIdentityByObject(Object).IsValid()) return FRZ_ReferenceBinding();

    FEntry& Entry = Entries.FindOrAdd(Identity);
    Entry.Object = Object;
    // A rebound identity gets a new generation. If it was bound at 4, withdrawn and bound again at
    // 5, calls with the binding of 4 no longer find the entry.
    Entry.Generation = ++GenerationCounter;
    Entry.bSaved = bSaved;
    Entry.Status = ERZ_ReferenceStatus::Initializing;
    FRZ_ReferenceBinding Binding;
    Binding.Id = Identity;
    Binding.Generation = Entry.Generation;
    Binding.World = GetWorld();
    // One handler per actor is enough, because OnActorEndPlay goes through all entries; several
    // components of one actor may be bound.
    if (Actor && !Actor->OnEndPlay.IsBoundToObject(this)) Actor->OnEndPlay.AddUObject(this, &URZ_ReferenceSubsystem::OnActorEndPlay);
    // Comes last, after Binding is filled: a listener may bind something else, and a growing map
    // would leave Entry dangling.
    RefreshObservations();
    return Binding;
}

URZ_ReferenceSubsystem::FEntry* URZ_ReferenceSubsystem::FindCurrentEntry(const FRZ_ReferenceBinding& Binding)
{
    // The world test keeps a binding from acting on another world's table, where the same identity
    // and generation could also occur. A default binding fails here too.
    if (Binding.World.Get() != GetWorld() || Binding.Generation <= 0) return nullptr;
    FEntry* Entry = Entries.Find(Binding.Id);
    return Entry && Entry->Generation == Binding.Generation ? Entry : nullptr;
}

const URZ_ReferenceSubsystem::FEntry* URZ_ReferenceSubsystem::FindCurrentEntry(const FRZ_ReferenceBinding& Binding) const
{
    return const_cast<URZ_ReferenceSubsystem*>(this)->FindCurrentEntry(Binding);
}

bool URZ_ReferenceSubsystem::IsBindingCurrent(const FRZ_ReferenceBinding& Binding) const
{
    const FEntry* Entry = FindCurrentEntry(Binding);
    // A withdrawn binding still counts as current, since its entry keeps the generation until the
    // identity is bound again.
    return !bShuttingDown && Entry && Entry->Status != ERZ_ReferenceStatus::Removed;
}

bool URZ_ReferenceSubsystem::Publish(const FRZ_ReferenceBinding& Binding)
{
    if (bShuttingDown) return false;
    FEntry* Entry = FindCurrentEntry(Binding);
    if (!Entry) return false;
    UObject* Object = Entry->Object.Get();
    if (!IsUsable(Object)) return false;
    // Publishing twice is allowed and returns true both times.
    if (Entry->Status != ERZ_ReferenceStatus::Initializing && Entry->Status != ERZ_ReferenceStatus::Available) return false;
    // A saved binding holds only while the save system still knows the object under the same Guid.
    if (Entry->bSaved && CurrentSaveGuid(Object) != Binding.Id) return false;
    Entry->Status = ERZ_ReferenceStatus::Available;
    RefreshObservations();
    return true;
}

// Shared end of Withdraw and RemovePermanently. The generation stays, so a withdrawn binding can
// still be removed permanently, but nothing follows a removal.
bool URZ_ReferenceSubsystem::EndBinding(const FRZ_ReferenceBinding& Binding, ERZ_ReferenceStatus NewStatus)
{
    FEntry* Entry = FindCurrentEntry(Binding);
    if (!Entry || Entry->Status == ERZ_ReferenceStatus::Removed) return false;
    Entry->Status = NewStatus;
    // Letting go of the object frees it to be bound under another identity.
    Entry->Object.Reset();
    RefreshObservations();
    return true;
}

bool URZ_ReferenceSubsystem::Withdraw(const FRZ_ReferenceBinding& Binding)
{
    return EndBinding(Binding, ERZ_ReferenceStatus::Unavailable);
}

bool URZ_ReferenceSubsystem::RemovePermanently(const FRZ_ReferenceBinding& Binding)
{
    return EndBinding(Binding, ERZ_ReferenceStatus::Removed);
}

// Checks run from the identity to the object, its type and then the component, and the first
// failure decides the status. Object and Component are filled in only when the answer is
// Available.
FRZ_ReferenceResolution URZ_ReferenceSubsystem::Resolve(const FGuid& Identity, UClass* ExpectedType, UClass* ComponentType) const
{
    FRZ_ReferenceResolution Answer;
    if (!Identity.IsValid())
    {
        Answer.Status = ERZ_ReferenceStatus::Empty;
        return Answer;
    }
    const FEntry* Entry = bShuttingDown ? nullptr : Entries.Find(Identity);
    if (!Entry) return Answer;
    // Set before the checks, so callers learn the generation even when the object can't be used.
    Answer.Generation = Entry->Generation;
    Answer.Status = Entry->Status;
    if (Entry->Status == ERZ_ReferenceStatus::Removed) return Answer;

    UObject* Object = Entry->Object.Get();
    auto Unavailable = [&Answer] {
        Answer.Status = ERZ_ReferenceStatus::Unavailable;
        return Answer;
    };
    if (!IsUsable(Object)) return Unavailable();
    if (Entry->bSaved && CurrentSaveGuid(Object) != Identity) return Unavailable();
    if (const UActorComponent* Component = Cast<UActorComponent>(Object))
    {
        const AActor* Owner = Component->GetOwner();
        if (Component->IsBeingDestroyed() || (Owner && Owner->IsActorBeingDestroyed())) return Unavailable();
    }
    else if (const AActor* Actor = Cast<AActor>(Object); Actor && Actor->IsActorBeingDestroyed())
    {
        return Unavailable();
    }
    // Tested before the entry's own status, so a wrong type is reported even while the object is
    // still Initializing. A null expected type matches nothing.
    if (!ExpectedType || !Object->IsA(ExpectedType))
    {
        Answer.Status = ERZ_ReferenceStatus::TypeMismatch;
        return Answer;
    }
    // The object exists and fits but isn't published yet, so the status goes out without the
    // object.
    if (Entry->Status != ERZ_ReferenceStatus::Available) return Answer;
    if (!ComponentType)
    {
        Answer.Object = Object;
        Answer.Status = ERZ_ReferenceStatus::Available;
        return Answer;
    }
    const AActor* Actor = Cast<AActor>(Object);
    if (!Actor || !ComponentType->IsChildOf(UActorComponent::StaticClass()))
    {
        Answer.Status = ERZ_ReferenceStatus::TypeMismatch;
        return Answer;
    }
    UActorComponent* Found = nullptr;
    int32 Count = 0;
    for (UActorComponent* Component : Actor->GetComponents())
    {
        // Observing adds a marker component to the consumer's actor. Without this exclusion,
        // asking for UActorComponent on an actor with one component would count two and turn
        // Ambiguous.
        if (!IsUsable(Component) || !Component->IsA(ComponentType) || Component->IsBeingDestroyed() ||
            Component->IsA<URZ_ReferenceConsumerLifetimeComponent>())
        {
            continue;
        }
        Found = Component;
        ++Count;
    }
    if (Count == 0)
    {
        Answer.Status = ERZ_ReferenceStatus::MissingComponent;
    }
    else if (Count > 1)
    {
        // With two or more matches no component is picked, because the order of the component list
        // is no sound basis for a choice.
        Answer.Status = ERZ_ReferenceStatus::AmbiguousComponent;
    }
    else
    {
        Answer.Object = Object;
        Answer.Component = Found;
        Answer.Status = ERZ_ReferenceStatus::Available;
    }
    return Answer;
}

FGuid URZ_ReferenceSubsystem::FindIdentityByObject(const UObject* Object) const
{
    // Entries without an object read as null, so a null argument would otherwise match one of them
    // and return its identity.
    if (!Object) return FGuid();
    // A linear scan over all entries. Bind lets an object have one identity at a time, so the
    // first match is the only one.
    for (const auto& Pair : Entries)
    {
        if (Pair.Value.Object.Get() == Object) return Pair.Key;
    }
    return FGuid();
}

URZ_ReferenceObservation* URZ_ReferenceSubsystem::Observe(const FGuid& Identity, UClass* ExpectedType, UClass* ComponentType, UObject* Consumer)
{
    if (bShuttingDown || !IsUsable(Consumer) || Consumer->GetWorld() != GetWorld()) return nullptr;
    URZ_ReferenceObservation* Observation = NewObject<URZ_ReferenceObservation>(GetTransientPackage());
    Observation->Start(this, Identity, ExpectedType, ComponentType, Consumer);
    // The list holds weak pointers and the observation lives in the transient package, so this
    // list doesn't keep it alive.
    Observations.Add(Observation);
    return Observation;
}

void URZ_ReferenceSubsystem::OnActorEndPlay(AActor* Actor, EEndPlayReason::Type EndPlayReason)
{
    if (!Actor) return;
    // Marked first, so that a listener called further down can't bind the ending actor again.
    EndedPlayActors.Add(TWeakObjectPtr<AActor>(Actor));
    // Copied: stopping changes nothing in the list, but a listener might.
    const TArray<TWeakObjectPtr<URZ_ReferenceObservation>> Current = Observations;
    for (const TWeakObjectPtr<URZ_ReferenceObservation>& Weak : Current)
    {
        URZ_ReferenceObservation* Observation = Weak.Get();
        // Observations of this consumer stop before the refresh at the end, so they hear nothing
        // of their own actor's end.
        if (Observation && Observation->GetConsumerActor() == Actor) Observation->Stop();
    }
    for (auto& Pair : Entries)
    {
        // Passing true also finds objects already marked for destruction. Nothing broadcasts
        // inside this loop, so the map can't change while it is walked.
        UObject* Object = Pair.Value.Object.Get(true);
        if (!Object) continue;
        const UActorComponent* Component = Cast<UActorComponent>(Object);
        if (Object == Actor || (Component && Component->GetOwner() == Actor))
        {
            Pair.Value.Object.Reset();
            if (Pair.Value.Status != ERZ_ReferenceStatus::Removed) Pair.Value.Status = ERZ_ReferenceStatus::Unavailable;
        }
    }
    RefreshObservations();
}

// Refreshes all observations without nesting. If a listener publishes a binding during a pass, the
// inner call only sets bNotifyAgain and returns, and the next pass delivers the change. The pass
// limit stops listeners that keep causing changes from looping forever; what remains waits for the
// next refresh.
void URZ_ReferenceSubsystem::RefreshObservations()
{
    if (bNotifying)
    {
        bNotifyAgain = true;
        return;
    }
    bNotifying = true;
    for (int32 Pass = 0; Pass < MaxNotificationPasses; ++Pass)
    {
        bNotifyAgain = false;
        // Walks a copy, because a listener may start an observation and so add to Observations.
        const TArray<TWeakObjectPtr<URZ_ReferenceObservation>> Current = Observations;
        for (const TWeakObjectPtr<URZ_ReferenceObservation>& Weak : Current)
        {
            if (URZ_ReferenceObservation* Observation = Weak.Get()) Observation->Refresh();
        }
        Observations.RemoveAll([](const TWeakObjectPtr<URZ_ReferenceObservation>& Weak) {
            const URZ_ReferenceObservation* Observation = Weak.Get();
            return !Observation || !Observation->IsActive();
        });
        if (!bNotifyAgain) break;
    }
    bNotifying = false;
}

void URZ_ReferenceSubsystem::Tick(float DeltaTime)
{
    for (auto It = EndedPlayActors.CreateIterator(); It; ++It)
    {
        // An ended actor is forgotten only when its object is gone completely; until then the mark
        // still keeps it from being bound.
        if (!It->Get(true)) It.RemoveCurrent();
    }
    // Catches changes that come without a call here, such as a component added to an actor or a
    // changed save Guid.
    RefreshObservations();
}

void URZ_ReferenceSubsystem::Deinitialize()
{
    // Set before the refresh: Resolve then ignores the entries, so listeners hear of the loss once
    // more before Stop clears them, and they can't add bindings or observations meanwhile.
    bShuttingDown = true;
    RefreshObservations();
    const TArray<TWeakObjectPtr<URZ_ReferenceObservation>> Current = Observations;
    for (const TWeakObjectPtr<URZ_ReferenceObservation>& Weak : Current)
    {
        if (URZ_ReferenceObservation* Observation = Weak.Get()) Observation->Stop();
    }
    Observations.Empty();
    Entries.Empty();
    Super::Deinitialize();
}

IMPLEMENT_CLASS(URZ_ReferenceSubsystem)
    .Function("BeginBinding", &URZ_ReferenceSubsystem::BeginBinding, FUNC_BlueprintCallable, {"Object", "Identity"})
    .Function("BeginSavedBinding", &URZ_ReferenceSubsystem::BeginSavedBinding, FUNC_BlueprintCallable, {"Object"})
    .Function("Publish", &URZ_ReferenceSubsystem::Publish, FUNC_BlueprintCallable, {"Binding"})
    .Function("Withdraw", &URZ_ReferenceSubsystem::Withdraw, FUNC_BlueprintCallable, {"Binding"})
    .Function("RemovePermanently", &URZ_ReferenceSubsystem::RemovePermanently, FUNC_BlueprintCallable, {"Binding"});
