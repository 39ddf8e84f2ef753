#pragma once

#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtDeclarations.h"
#include "BrainComponent.h"
#include "CoreMinimal.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"

struct FBtBrainLines;
class UBtDefinition;
class UBtInstance;
class UBtRuntimeSubsystem;

enum class EBtComponentState : uint8
{
    Uninitialized = 0,
    Stopped = 1,
    Running = 2,
    Stopping = 3,
    Paused = 4,
    Faulted = 5,
};
DECLARE_ENUM(EBtComponentState)

// The brain that runs one behaviour-tree instance for its owning actor: only on the authority, only
// when asked to run, not while paused or while any stop reason is set, and only once the context is
// ready. It ticks the instance at a fixed rate of game time, swaps in a newly configured instance only
// after the old one has released all its work, and latches the instance's faults as its own error.
// As an engine brain component it can sit in an AI controller's brain slot. Registered with the runtime
// subsystem, its rate and gathered time live in the subsystem's schedule: a steadily running brain
// whose tick is not due reads only its schedule slot; the frame its tick is due checks authority, stop
// conditions and context readiness again before the instance ticks.
class URZ_BtComponent : public UBrainComponent
{
    DECLARE_CLASS(URZ_BtComponent, UBrainComponent)

public:
    URZ_BtComponent();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    void OnComponentDestroyed(bool bDestroyingHierarchy) override;

    // The brain operations.
    FString GetDebugInfoString() const override;
    void StartLogic() override;
    void RestartLogic() override;
    void StopLogic(const FString& Reason) override;
    void Cleanup() override;
    void PauseLogic(const FString& Reason) override;
    void ResumeLogic(const FString& Reason) override;
    bool IsRunning() const override;

    // Advances the brain by elapsed game time.
    virtual void Advance(double DeltaTime);
    // Whether the owner is ready for its tree to start; script-overridable.
    bool IsContextReady() const;
    virtual bool IsContextReady_Implementation() const { return true; }

    bool Configure(UBtDefinition* Definition, UBtContext* Context);
    bool ConfigureFactories(TSubclassOf<UBtDefinitionFactory> InDefinitionFactory, TSubclassOf<UBtContextFactory> InContextFactory);
    void RebuildDefinition();
    // Finite, above 0 and at most 1000 hertz; otherwise false and unchanged.
    bool SetTickRate(double Hertz);
    double GetTickRate() const { return TickRate; }
    void SetStopCount(FName Source, int32 Count);
    bool HasStopReasons() const { return bHasStopReasons; }
    // The count of one stop reason; 0 when it is not set.
    int32 GetStopCount(FName Source) const
    {
        const int32* Count = StopReasons.Find(Source);
        return Count ? *Count : 0;
    }
    void PauseBrain(const FString& Reason) { PauseLogic(Reason); }
    void ResumeBrain(const FString& Reason) { ResumeLogic(Reason); }
    bool DebugStep();
    UBtInstance* GetInstance() const { return Instance.Get(); }
    FString GetLastError() const { return LastError; }
    EBtComponentState GetState() const;
    bool IsAuthorityOwner() const;
    // Told by its instance when that leaves the running state (a stop, fault or reset, from anywhere).
    void OnInstanceLeftRunning() { SetSteady(false); }

    // Read when the brain builds, starts or reports, not by a steady frame. The fields a frame reads come
    // last (at the end of the class below), right before those a brain class adds for its frames, so that
    // a brain's frame reads the fewest cache lines of its component.
    TSubclassOf<UBtDefinitionFactory> DefinitionFactory;
    TSubclassOf<UBtContextFactory> ContextFactory;
    bool bStartAutomatically = false;
    FString LastError;

protected:
    // A frame of a steady brain whose tick it does not make due: gathers DeltaTime, touching only the
    // schedule slot, and answers true; false when the frame needs the whole Advance.
    bool GatherIfNotDue(double DeltaTime);
    // Adds to Lines the memory a due frame of this brain reads: the component and what its instance's
    // tick reads (UBtInstance::NoteTickLines); a brain class adds its own fields and what its checks read.
    virtual void NoteDueLines(FBtBrainLines& Lines) const;

private:
    friend class UBtRuntimeSubsystem;
    // The time gathered toward the next tick: the schedule slot's, or TickAccumulator without one.
    double& GatheredTime();
    void SetSteady(bool bSteady);
    // Notes in the schedule slot the memory this brain's frames read (FBtBrainLines), for the frame of
    // the brain a few slots before to ask for.
    void NoteFrameLines() const;
    // Empties this brain's record of that memory (its instance changed or stopped).
    void ForgetFrameLines();
    void ShutdownInstance();
    bool BuildFromFactories();
    void Reconcile();
    void ReconcileSwap();
    void StartIfWanted();
    void FailBuild(const FString& Error);
    bool CanRun() const;
    void LatchInstanceFault();
    // A running instance with no pause, stop reason, missing request, pending swap, rebuild or restart,
    // and a ready context: a frame of Advance then only gathers time (the reconciliation would find
    // nothing to do).
    bool IsSteadilyRunning() const;
    // Adds DeltaTime to the accumulator and ticks the running instance once a period has gathered.
    void GatherTime(double DeltaTime);
    static bool IsBusy(const UBtInstance* Candidate);

    TMap<FName, int32> StopReasons;
    // The gathered time while the brain has no schedule slot.
    double TickAccumulator = 0.0;

public:
    // The fields a frame reads (with those of the private part after them).
    TObjectPtr<UBtInstance> Instance;
    TObjectPtr<UBtInstance> Replacement;
    bool bAutomaticTick = true;

private:
    // The subsystem whose schedule holds this brain, and its slot there (INDEX_NONE: none).
    UBtRuntimeSubsystem* ScheduleOwner = nullptr;
    int32 ScheduleSlot = INDEX_NONE;
    bool bRunRequested = false;
    bool bPaused = false;
    bool bRestartRequested = false;
    bool bRebuildRequested = false;
    bool bErrorLatched = false;
    bool bEndingPlay = false;
    bool bConfiguring = false;
    bool bAdvancing = false;
    bool bRegistered = false;
    // Whether StopReasons holds any reason: kept by SetStopCount, its only writer, so that a frame's
    // checks read a flag beside the others instead of the map's own memory.
    bool bHasStopReasons = false;
    double TickRate = 20.0;
};
