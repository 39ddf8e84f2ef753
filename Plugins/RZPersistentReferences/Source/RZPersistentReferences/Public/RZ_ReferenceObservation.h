#pragma once

#include "RZ_PersistentReferenceTypes.h"
#include "Engine/EngineTypes.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

class AActor;
class URZ_ReferenceConsumerLifetimeComponent;
class URZ_ReferenceSubsystem;

// One consumer's watch on one identity, made by URZ_ReferenceSubsystem::Observe. OnChanged is
// broadcast whenever the answer changes (status, or the generation or component of an available
// answer). It ends with Stop, with its consumer actor's end of play, or with the subsystem.
class URZ_ReferenceObservation : public UObject
{
    DECLARE_CLASS(URZ_ReferenceObservation, UObject)

public:
    URZ_ReferenceObservation() = default;

    FRZ_ReferenceChanged OnChanged;
    TSubclassOf<UObject> ExpectedType;
    TSubclassOf<UActorComponent> ComponentType;

    // The last evaluated status, without resolving again.
    ERZ_ReferenceStatus GetStatus() const { return LastStatus; }
    bool IsActive() const;
    void Stop();
    void OnConsumerEndPlay(AActor* Actor, EEndPlayReason::Type EndPlayReason);

    const FGuid& GetIdentity() const { return Identity; }
    // The consumer's actor (the consumer itself, its owner, or none).
    AActor* GetConsumerActor() const;

private:
    friend class URZ_ReferenceSubsystem;
    void Start(URZ_ReferenceSubsystem* InSubsystem, const FGuid& InIdentity, UClass* InExpectedType, UClass* InComponentType, UObject* InConsumer);
    // Resolves again; broadcasts when the answer changed. Stops an inactive observation instead.
    void Refresh();

    FGuid Identity;
    TWeakObjectPtr<UObject> Consumer;
    TWeakObjectPtr<AActor> ConsumerActor;
    TWeakObjectPtr<URZ_ReferenceConsumerLifetimeComponent> Marker;
    TWeakObjectPtr<URZ_ReferenceSubsystem> Subsystem;
    ERZ_ReferenceStatus LastStatus = ERZ_ReferenceStatus::Empty;
    int64 LastGeneration = 0;
    TWeakObjectPtr<UActorComponent> LastComponent;
    bool bHadConsumerActor = false;
    bool bStopped = false;
};
