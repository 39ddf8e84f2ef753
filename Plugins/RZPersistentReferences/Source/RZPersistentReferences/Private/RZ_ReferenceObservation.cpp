/*
 * Watches one identity for one consumer and broadcasts OnChanged when the resolved answer changes.
 * The subsystem calls Start once, then Refresh whenever its bindings may have changed; each
 * Refresh resolves again and compares with the last answer. Stop ends the observation for good,
 * either on request, when the consumer's actor ends play, or when Refresh finds it inactive.
 */
#include "RZ_ReferenceObservation.h"

#include "Components/ActorComponent.h"
#include "GameFramework/Actor.h"
#include "RZ_ReferenceConsumerLifetimeComponent.h"
#include "RZ_ReferenceSubsystem.h"

void URZ_ReferenceObservation::Start(URZ_ReferenceSubsystem* InSubsystem, const FGuid& InIdentity, UClass* InExpectedType, UClass* InComponentType,
                                     UObject* InConsumer)
{
    Subsystem = InSubsystem;
    Identity = InIdentity;
    ExpectedType = InExpectedType;
    ComponentType = InComponentType;
    Consumer = InConsumer;
    AActor* Actor = Cast<AActor>(InConsumer);
    if (!Actor)
    {
        if (const UActorComponent* Component = Cast<UActorComponent>(InConsumer)) Actor = Component->GetOwner();
    }
    if (Actor)
    {
        ConsumerActor = Actor;
        // Remembers that there was an actor, so IsActive can tell a consumer that never had one
        // from a consumer whose actor is gone.
        bHadConsumerActor = true;
        // One marker per actor is enough, so observations of the same actor share it.
        URZ_ReferenceConsumerLifetimeComponent* Found = Actor->FindComponentByClass<URZ_ReferenceConsumerLifetimeComponent>();
        if (!Found)
        {
            Found = NewObject<URZ_ReferenceConsumerLifetimeComponent>(Actor);
            Found->RegisterComponent();
        }
        Marker = Found;
        Actor->OnEndPlay.AddUObject(this, &URZ_ReferenceObservation::OnConsumerEndPlay);
    }
    // The first answer; nobody listens yet.
    const FRZ_ReferenceResolution Answer = InSubsystem->Resolve(Identity, ExpectedType, ComponentType);
    LastStatus = Answer.Status;
    LastGeneration = Answer.Generation;
    LastComponent = Answer.Component;
}

AActor* URZ_ReferenceObservation::GetConsumerActor() const
{
    // Passing true also returns an actor already marked for destruction, so the end-play handler
    // can still match it.
    return ConsumerActor.Get(true);
}

bool URZ_ReferenceObservation::IsActive() const
{
    if (bStopped || !Subsystem.Get() || !Consumer.Get()) return false;
    if (bHadConsumerActor)
    {
        const AActor* Actor = ConsumerActor.Get();
        if (!Actor || Actor->IsActorBeingDestroyed()) return false;
        const URZ_ReferenceConsumerLifetimeComponent* Lifetime = Marker.Get();
        if (!Lifetime || Lifetime->IsBeingDestroyed()) return false;
        // A marker that has begun play under an actor no longer in play means that play has ended.
        // Before play starts the marker hasn't begun either, so the observation stays active.
        if (Lifetime->HasBegunPlay() && !Actor->IsActorBeginningPlay() && !Actor->HasActorBegunPlay()) return false;
    }
    if (const UActorComponent* Component = Cast<UActorComponent>(Consumer.Get()); Component && Component->IsBeingDestroyed()) return false;
    return true;
}

void URZ_ReferenceObservation::Stop()
{
    // Unbinds even from an actor being destroyed. This has to come before ConsumerActor is reset,
    // or the actor could no longer be found.
    if (AActor* Actor = ConsumerActor.Get(true)) Actor->OnEndPlay.RemoveAll(this);
    Consumer.Reset();
    ConsumerActor.Reset();
    Marker.Reset();
    Subsystem.Reset();
    OnChanged.Clear();
    bStopped = true;
}

void URZ_ReferenceObservation::OnConsumerEndPlay(AActor* Actor, EEndPlayReason::Type EndPlayReason)
{
    Stop();
}

void URZ_ReferenceObservation::Refresh()
{
    if (!IsActive())
    {
        Stop();
        return;
    }
    const FRZ_ReferenceResolution Answer = Subsystem->Resolve(Identity, ExpectedType, ComponentType);
    // A new generation or component counts only while Available. Available at generation 3 and
    // then at 4 is announced; Unavailable at both is not.
    const bool bChanged = Answer.Status != LastStatus ||
                          (Answer.Status == ERZ_ReferenceStatus::Available &&
                           (Answer.Generation != LastGeneration || Answer.Component != LastComponent.Get(true)));
    // The new answer is stored before the broadcast, so a listener that causes another comparison
    // doesn't see the same change again.
    LastStatus = Answer.Status;
    LastGeneration = Answer.Generation;
    LastComponent = Answer.Component;
    if (bChanged) OnChanged.Broadcast();
}

IMPLEMENT_CLASS(URZ_ReferenceObservation)
    .Property("OnChanged", &ThisClass::OnChanged, CPF_BlueprintAssignable | CPF_BlueprintVisible)
    .Property("ExpectedType", &ThisClass::ExpectedType)
    .Property("ComponentType", &ThisClass::ComponentType)
    .Function("GetStatus", &ThisClass::GetStatus, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsActive", &ThisClass::IsActive, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("Stop", &ThisClass::Stop, FUNC_BlueprintCallable);
