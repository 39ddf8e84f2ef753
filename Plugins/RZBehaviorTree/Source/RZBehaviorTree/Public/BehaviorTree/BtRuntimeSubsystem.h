#pragma once

#include "CoreMinimal.h"
#include "Subsystems/EngineSubsystem.h"
#include "Templates/SubclassOf.h"
#include "Delegates/Delegate.h"
#include "HAL/PlatformMisc.h"
#include "Engine/EngineBaseTypes.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UBtDefinition;
class UBtDefinitionFactory;
class UBtInstance;
class URZ_BtComponent;
class UWorld;

// The memory one brain's frame reads, as runs of cache lines, noted by the brain at the first tick of
// its instance: its component, the objects its checks read, its instance and what the instance's tick
// reads. The first EveryFrame runs are what a frame whose tick is not due reads (beside its schedule
// slot); the others, all a due frame reads. Only ever used to ask the memory for those lines early: an
// address that has since gone stale costs a wasted request, nothing else, and is never read through.
struct FBtBrainLines
{
    static constexpr int32 Capacity = 23;
    uint8 Count = 0;
    uint8 EveryFrame = 0;
    // Each the address of a run's first cache line, with the run's length in lines less one in its low six
    // bits (a run is at most 64 lines).
    uint64 Runs[Capacity] = {};

    void Clear()
    {
        Count = 0;
        EveryFrame = 0;
    }
    // Adds the lines of [Address, Address + Bytes); nothing for a null address, no bytes or a full record.
    void Add(const void* Address, size_t Bytes)
    {
        if (!Address || Bytes == 0 || Count >= Capacity) return;
        const uint64 First = reinterpret_cast<uintptr_t>(Address) & ~uint64(63);
        const uint64 Last = (reinterpret_cast<uintptr_t>(Address) + Bytes - 1) & ~uint64(63);
        const uint64 Lines = FMath::Min<uint64>((Last - First) / 64 + 1, 64);
        Runs[Count++] = First | (Lines - 1);
    }
    // The runs added so far are those a frame that is not due reads.
    void MarkEveryFrame() { EveryFrame = Count; }
    // Asks the memory for the lines of runs [From, To).
    void Ask(int32 From, int32 To) const
    {
        for (int32 Run = From; Run < To; ++Run)
        {
            const char* Line = reinterpret_cast<const char*>(Runs[Run] & ~uint64(63));
            const uint64 Last = Runs[Run] & 63;
            // The first, second and last lines without a branch on the run's length (a shorter run asks
            // a line twice): most runs are one to three lines, and a loop whose length changes from
            // brain to brain (with the run's place in its line) mispredicts its end about once a run.
            AskLine(Line);
            AskLine(Line + 64 * FMath::Min<uint64>(Last, 1));
            AskLine(Line + 64 * Last);
            for (uint64 Index = 2; Index < Last; ++Index) AskLine(Line + 64 * Index);
        }
    }
    // One line, toward the core's nearest caches.
    static void AskLine(const void* Address) { FPlatformMisc::Prefetch(Address); }
};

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
    // The memory each brain's frame reads (see FBtBrainLines), as the brain noted it last.
    TArray<FBtBrainLines> Lines;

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
    // Asked by the frame of the brain in Slot, before it runs: the memory of the brain AskDistance slots
    // later, which the walk that ticks brains in registration order reaches a few brains from now. For a
    // brain this frame will make due (with the same DeltaTime) or that is not steady, the lines only a
    // due frame reads (the lines every frame reads were read in the last frame too: asking for them as
    // well measured no faster); the lines of a frame that is not due for the others; nothing past the
    // end or for a brain that noted nothing.
    void AskAhead(int32 Slot, double DeltaTime)
    {
        // A slot at or before the last one asking begins another walk over the brains.
        if (Slot <= LastAskingSlot)
        {
            bAsking = WalkBrains >= AskFromBrains;
            WalkBrains = 0;
        }
        LastAskingSlot = Slot;
        ++WalkBrains;
        if (!bAsking) return;
        const int32 Ahead = Slot + AskDistance;
        if (Slot < 0 || Ahead >= Lines.Num()) return;
        // The record the frame AskDistance slots on will read, so that its asking does not wait on it:
        // all of it for a brain that may run, its start (the count and the first runs) for the others.
        if (const int32 Later = Ahead + AskDistance; Later < Lines.Num()) AskRecord(Lines[Later], MayRun(Later, DeltaTime));
        const FBtBrainLines& Next = Lines[Ahead];
        if (MayRun(Ahead, DeltaTime)) Next.Ask(Next.EveryFrame, Next.Count);
        else Next.Ask(0, Next.EveryFrame);
    }
    // Whether a frame of DeltaTime may run the brain in Slot: it is not steady, or the frame makes it due.
    bool MayRun(int32 Slot, double DeltaTime) const
    {
        return !Steady[Slot] || !(Accumulators[Slot] + DeltaTime + DueSlack < Intervals[Slot]);
    }
    // The lines of a brain's record: every one, or only its first.
    static void AskRecord(const FBtBrainLines& Record, bool bWhole)
    {
        const char* const First = reinterpret_cast<const char*>(&Record);
        FBtBrainLines::AskLine(First);
        if (!bWhole) return;
        for (size_t Offset = 64; Offset < sizeof(FBtBrainLines); Offset += 64) FBtBrainLines::AskLine(First + Offset);
        if (reinterpret_cast<uintptr_t>(First) % 64 != 0) FBtBrainLines::AskLine(First + sizeof(FBtBrainLines) - 1);
    }
    // Time within this much of the interval counts as due.
    static constexpr double DueSlack = 1e-8;
    // How many slots ahead a brain's frame asks for memory.
    static constexpr int32 AskDistance = 6;
    // A walk over fewer brains than this finds their memory still in the caches from its last pass, and
    // asking would cost more than it saves (about 3,000 brains is where the two meet here): a walk asks
    // only when the one before it reached this many brains.
    static constexpr int32 AskFromBrains = 3000;
    // The walk as AskAhead sees it: the last slot that asked, the brains of this walk so far, and
    // whether this walk asks.
    int32 LastAskingSlot = INDEX_NONE;
    int32 WalkBrains = 0;
    bool bAsking = false;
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
