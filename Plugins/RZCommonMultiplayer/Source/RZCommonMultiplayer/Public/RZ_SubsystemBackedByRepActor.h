#pragma once

#include "RZ_SubsystemActor.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtrTemplates.h"

// True for the world kinds that run gameplay (game, play-in-editor, game preview, remote-procedure).
bool RZ_IsGameWorldType(const UWorld* World);

// World subsystem whose shared state lives on a replicated companion actor it spawns (or takes over)
// when it is initialized.
class URZ_SubsystemBackedByRepActor : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_SubsystemBackedByRepActor, UWorldSubsystem)

public:
    URZ_SubsystemBackedByRepActor() = default;

    bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Initialize(FSubsystemCollectionBase& Collection) override;

    // The actor class to spawn or take over; null means this subsystem has no actor.
    virtual UClass* GetSubsystemActorClass() const { return nullptr; }
    // Whether an actor of that class already in the world is taken over instead of spawning one.
    virtual bool ShouldUseExistingActor() const { return false; }

    ARZ_SubsystemActor* GetActor() const { return SubsystemActor.Get(); }
    TWeakObjectPtr<ARZ_SubsystemActor> GetWeakActor() const { return SubsystemActor; }

    // Finds or spawns the companion actor. Safe to call again later (a clash of names is logged).
    void SpawnSubsystemActor();

protected:
    TWeakObjectPtr<ARZ_SubsystemActor> SubsystemActor;
};
