#pragma once

#include "CoreMinimal.h"
#include "Subsystems/EngineSubsystem.h"
#include "Templates/SubclassOf.h"
#include "Delegates/Delegate.h"
#include "Engine/EngineBaseTypes.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UBtDefinition;
class UBtDefinitionFactory;
class UBtInstance;
class URZ_BtComponent;
class UWorld;

// The registered brains' schedule: parallel arrays indexed by a brain's slot. A brain's slot stays the
// same until it unregisters or a sweep packs the arrays (which tells every brain its new slot).
struct FBtBrainSchedule
{
    // Seconds between two ticks of the brain's instance (1 / its rate).
    TArray<double> Intervals;
    // Game time gathered toward the next tick.
    TArray<double> Accumulators;
    // Set once a frame found the brain steadily running (see URZ_BtComponent); cleared by anything that
    // may change that: a frame of a steady brain whose tick is not due then only gathers time.
    TArray<uint8> Steady;

    // Gathers DeltaTime for a steady brain whose tick it does not make due; false (nothing changed)
    // otherwise, and for a time that is negative or not finite.
    bool GatherIfNotDue(int32 Slot, double DeltaTime)
    {
        if (!Steady[Slot] || !(DeltaTime >= 0.0)) return false;
        double& Gathered = Accumulators[Slot];
        if (!(Gathered + DeltaTime + DueSlack < Intervals[Slot])) return false;
        Gathered += DeltaTime;
        return true;
    }
    // Time within this much of the interval counts as due.
    static constexpr double DueSlack = 1e-8;
};

// The process-wide service of the behaviour-tree runner: builds each definition once per factory class
// and shares it, knows every live brain so all can be rebuilt when definitions change, and keeps
// ticking the instances brains let go while those still own work. A retired instance whose nodes do
// not acknowledge within its cancellation timeout is forced out and dropped, so it can never hold its
// owner's brain back for good. It ticks after the actors of every world (the engine ticks no
// tickable object outside a world): each world's tick advances the retired instances of that world.
// It also keeps the schedule of the registered brains in plain arrays, one slot per brain: the time
// between two of its ticks, the time gathered toward the next one and whether it runs steadily. A
// steadily running brain whose tick is not due reads only its slot (FBtBrainSchedule).
class UBtRuntimeSubsystem : public UEngineSubsystem
{
    DECLARE_CLASS(UBtRuntimeSubsystem, UEngineSubsystem)

public:
    UBtRuntimeSubsystem() = default;

    // The engine's instance; null while no engine runs.
    static UBtRuntimeSubsystem* Get();

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // Empties the cache and rebuilds every registered brain, in registration order.
    void InvalidateDefinitions();
    int32 GetPendingCleanupCount() const { return Retired.Num(); }

    // The shared definition of a factory class, built on first use; null with OutError when it cannot be.
    UBtDefinition* GetDefinition(TSubclassOf<UBtDefinitionFactory> FactoryClass, FString& OutError);
    // A brain's slot in the schedule; both are O(1) (a registration sometimes first packs the arrays).
    void Register(URZ_BtComponent* Component);
    void Unregister(URZ_BtComponent* Component);
    FBtBrainSchedule& GetSchedule() { return Schedule; }
    void Retire(UBtInstance* Instance);
    // A retired instance of this owner that still works: a new tree of that owner waits for it.
    bool HasBusyRetiredInstanceOf(const UObject* Owner) const;

    // Ticks the retired instances of World (all of them when World is null). It does not walk the
    // registered brains: the entries of brains that no longer exist go at a later registration.
    void Tick(float DeltaTime, const UWorld* World = nullptr);
    bool IsTickable() const;

    TMap<TSubclassOf<UBtDefinitionFactory>, TObjectPtr<UBtDefinition>> Definitions;
    TArray<TObjectPtr<UBtInstance>> Retired;

private:
    // Ticks one retired instance; true when it has finished (or was forced out) and can go.
    bool TickRetired(UBtInstance& Instance, float DeltaTime);
    void HandleWorldPostActorTick(UWorld* World, ELevelTick TickType, float DeltaSeconds);

    // Drops the slots of brains that unregistered or vanished, keeping registration order, and tells
    // every brain left its new slot.
    void Sweep();

    // The brain of each schedule slot, in registration order; null where one unregistered.
    TArray<TWeakObjectPtr<URZ_BtComponent>> Components;
    FBtBrainSchedule Schedule;
    // The list's length at which the next registration first drops the entries of vanished brains.
    static constexpr int32 MinSweepAt = 64;
    int32 NextSweepAt = MinSweepAt;
    TSet<TSubclassOf<UBtDefinitionFactory>> FactoriesInProgress;
    bool bTicking = false;
    FDelegateHandle PostActorTickHandle;
};
