#pragma once

#include "RZ_PersistentReferenceTypes.h"
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "Engine/EngineTypes.h"
#include "Subsystems/WorldSubsystem.h"

class AActor;
class URZ_ReferenceObservation;

// The registry of persistent references of one world. Publishers bind an object to an identity
// (BeginBinding, or BeginSavedBinding with the object's save GUID), publish it when it is ready,
// withdraw it while it is away and remove it for good when it is gone; consumers resolve the
// identity or observe it. The registry is never saved. Game thread only; nothing is logged:
// refusals give an empty binding, false, null or a status.
class URZ_ReferenceSubsystem : public UTickableWorldSubsystem
{
    DECLARE_CLASS(URZ_ReferenceSubsystem, UTickableWorldSubsystem)

public:
    // Passes of one notification; what is left is picked up by the next tick.
    static constexpr int32 MaxNotificationPasses = 8;

    URZ_ReferenceSubsystem() = default;

    void Deinitialize() override;
    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override;

    FRZ_ReferenceBinding BeginBinding(UObject* Object, const FRZ_PersistentReference& Identity);
    FRZ_ReferenceBinding BeginSavedBinding(UObject* Object);
    bool Publish(const FRZ_ReferenceBinding& Binding);
    bool Withdraw(const FRZ_ReferenceBinding& Binding);
    bool RemovePermanently(const FRZ_ReferenceBinding& Binding);
    void OnActorEndPlay(AActor* Actor, EEndPlayReason::Type EndPlayReason);

    // The subsystem of the object's world; null for an invalid object or one without a world.
    static URZ_ReferenceSubsystem* Get(const UObject* WorldContextObject);
    FRZ_ReferenceResolution Resolve(const FGuid& Identity, UClass* ExpectedType, UClass* ComponentType) const;
    bool IsBindingCurrent(const FRZ_ReferenceBinding& Binding) const;
    URZ_ReferenceObservation* Observe(const FGuid& Identity, UClass* ExpectedType, UClass* ComponentType, UObject* Consumer);
    // The identity the object is bound under (the first entry in map order), else the zero GUID.
    FGuid FindIdentityByObject(const UObject* Object) const;

    bool IsShuttingDown() const { return bShuttingDown; }
    // The live observations (for tests and the world debugger).
    int32 GetNumObservations() const { return Observations.Num(); }

private:
    struct FEntry
    {
        TWeakObjectPtr<UObject> Object;
        int64 Generation = 0;
        ERZ_ReferenceStatus Status = ERZ_ReferenceStatus::Initializing;
        bool bSaved = false;
    };

    FRZ_ReferenceBinding Bind(UObject* Object, const FGuid& Identity, bool bSaved);
    // Withdraw and RemovePermanently: a current, not removed entry takes the status and lets its object go.
    bool EndBinding(const FRZ_ReferenceBinding& Binding, ERZ_ReferenceStatus NewStatus);
    FEntry* FindCurrentEntry(const FRZ_ReferenceBinding& Binding);
    const FEntry* FindCurrentEntry(const FRZ_ReferenceBinding& Binding) const;
    void RefreshObservations();

    TMap<FGuid, FEntry> Entries;
    TArray<TWeakObjectPtr<URZ_ReferenceObservation>> Observations;
    TSet<TWeakObjectPtr<AActor>> EndedPlayActors;
    int64 GenerationCounter = 0;
    bool bNotifying = false;
    bool bNotifyAgain = false;
    bool bShuttingDown = false;
};
