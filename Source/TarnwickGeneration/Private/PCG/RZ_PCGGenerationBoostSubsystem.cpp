/*
 * Raises two PCG console variables while a world has a reason to boost, and switches PCG runtime
 * generation off while a world holds it. The variables belong to the process but a subsystem to
 * one world, so FProcessGenerationState counts the worlds involved: the first one in saves the
 * engine's value and the last one out writes it back. BeginBoost and EndBoost collect reasons per
 * world and lead to ApplyBoost and RestoreBoost. Holds have no reasons; a client world can take
 * one at begin play. Deinitialize gives back whatever its world still has applied.
 */
#include "PCG/RZ_PCGGenerationBoostSubsystem.h"

#include "Engine/World.h"
#include "EngineUtils.h"
#include "HAL/IConsoleManager.h"
#include "TarnwickGameLog.h"
#include "World/TarnwickWorldGenerationConsoleVariables.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelWorld.h"

IMPLEMENT_CLASS(URZ_PCGGenerationBoostSubsystem)
    .Function("BeginBoost", &ThisClass::BeginBoost, FUNC_BlueprintCallable, {"Reason"})
    .Function("EndBoost", &ThisClass::EndBoost, FUNC_BlueprintCallable, {"Reason"})
    .Function("HoldRuntimeGeneration", &ThisClass::HoldRuntimeGeneration, FUNC_BlueprintCallable, {"bHold"})
    .Function("IsBoosting", &ThisClass::IsBoosting, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("IsRuntimeGenerationHeld", &ThisClass::IsRuntimeGenerationHeld, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const);

namespace
{
const TCHAR* const FrameTimeName = TEXT("pcg.FrameTime");
const TCHAR* const NumGeneratingName = TEXT("pcg.RuntimeGeneration.NumGeneratingComponents");
const TCHAR* const RuntimeEnableName = TEXT("pcg.RuntimeGeneration.Enable");

// What the worlds of this process have done to the engine's variables, and the values to write back
// when the last of them is done. Game thread only.
struct FProcessGenerationState
{
    // Worlds between ApplyBoost and RestoreBoost. While this is above zero,
    // SavedNumGeneratingComponents holds the value to write back.
    int32 BoostingWorlds = 0;
    // Counted apart from BoostingWorlds, because a world whose boost frame time is zero or less
    // boosts without writing pcg.FrameTime.
    int32 FrameTimeWriters = 0;
    // Negative means that no value has been saved, and RestoreBoost does not write it.
    float SavedFrameTimeMs = -1.0f;
    int32 SavedNumGeneratingComponents = 0;
    int32 HoldingWorlds = 0;
    bool bSavedRuntimeGenerationEnable = true;
};

// The function's static gives every subsystem instance in the process the same state.
FProcessGenerationState& ProcessState()
{
    static FProcessGenerationState State;
    return State;
}

// Returns null after a warning if the variable is missing. ApplyBoost and SetRuntimeGenerationHeld
// then change nothing, while RestoreBoost still lowers its counts.
IConsoleVariable* FindEngineVariable(const TCHAR* Name)
{
    IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
    if (!Variable)
    {
        UE_LOG(LogTWLandscape, Warning, TEXT("PCG generation boost: console variable '%s' not found."), Name);
    }
    return Variable;
}
}

int32 URZ_PCGGenerationBoostSubsystem::GetNumBoostingWorlds() { return ProcessState().BoostingWorlds; }
int32 URZ_PCGGenerationBoostSubsystem::GetNumHoldingWorlds() { return ProcessState().HoldingWorlds; }

void URZ_PCGGenerationBoostSubsystem::BeginBoost(FName Reason)
{
    // Reasons are not counted: a reason begun twice is ended by a single EndBoost.
    if (ActiveReasons.Contains(Reason)) return;
    ActiveReasons.Add(Reason);
    UE_LOG(LogTWLandscape, Log, TEXT("PCG generation boost begin: '%s' (%d active)"), *Reason.ToString(), ActiveReasons.Num());
    // The reason is kept even when boosting is disabled or ApplyBoost gives up. As bBoostApplied
    // then stays false, the next new reason tries again.
    if (!bBoostApplied && TarnwickWorldGenCVars::PCGBoostEnabled.GetValueOnGameThread() != 0) ApplyBoost();
}

void URZ_PCGGenerationBoostSubsystem::EndBoost(FName Reason)
{
    if (!ActiveReasons.Contains(Reason))
    {
        UE_LOG(LogTWLandscape, Warning, TEXT("PCG generation boost end: '%s' was not active."), *Reason.ToString());
        return;
    }
    ActiveReasons.Remove(Reason);
    UE_LOG(LogTWLandscape, Log, TEXT("PCG generation boost end: '%s' (%d still active)"), *Reason.ToString(), ActiveReasons.Num());
    // Tests what was applied and not PCGBoostEnabled, so a boost is undone even if that variable
    // was set to 0 in the meantime.
    if (bBoostApplied && ActiveReasons.Num() == 0) RestoreBoost();
}

// Example with two worlds: the first finds 8 components, saves 8 and writes 32. The second sees a
// count of 1 and so does not save the 32. When one ends, the count drops to 1 and 32 stays; when
// the other ends, 8 is written back.
void URZ_PCGGenerationBoostSubsystem::ApplyBoost()
{
    IConsoleVariable* FrameTime = FindEngineVariable(FrameTimeName);
    IConsoleVariable* NumGenerating = FindEngineVariable(NumGeneratingName);
    // Both variables are required before anything is written or counted, so a boost is never half
    // applied.
    if (!FrameTime || !NumGenerating) return;

    const float BoostFrameTimeMs = TarnwickWorldGenCVars::PCGBoostFrameTimeMs.GetValueOnGameThread();
    const int32 BoostNumGenerating = TarnwickWorldGenCVars::PCGBoostNumGeneratingComponents.GetValueOnGameThread();

    FProcessGenerationState& State = ProcessState();
    // Only the first boost of the process sees the engine's own values; later ones see boosted ones.
    if (State.BoostingWorlds == 0) State.SavedNumGeneratingComponents = NumGenerating->GetInt();
    // Tests its own counter: if the first boosting world left the frame time alone, BoostingWorlds
    // is already 1, yet the engine's value still has to be saved here.
    if (BoostFrameTimeMs > 0.0f && State.FrameTimeWriters == 0) State.SavedFrameTimeMs = FrameTime->GetFloat();

    // This world's copies feed the log below; RestoreBoost writes back from the process state.
    SavedFrameTimeMs = BoostFrameTimeMs > 0.0f ? State.SavedFrameTimeMs : -1.0f;
    SavedNumGeneratingComponents = State.SavedNumGeneratingComponents;

    if (BoostFrameTimeMs > 0.0f)
    {
        // A value set from the console has a higher priority than ECVF_SetByCode, so it stays in
        // force.
        FrameTime->Set(BoostFrameTimeMs, ECVF_SetByCode);
        bWroteFrameTime = true;
        ++State.FrameTimeWriters;
    }
    NumGenerating->Set(BoostNumGenerating, ECVF_SetByCode);
    ++State.BoostingWorlds;
    bBoostApplied = true;

    const FString FrameTimeText = BoostFrameTimeMs > 0.0f
        ? FString::Printf(TEXT("%.1f -> %.1f ms"), SavedFrameTimeMs, BoostFrameTimeMs)
        : FString::Printf(TEXT("left at %.1f ms"), FrameTime->GetFloat());
    UE_LOG(LogTWLandscape, Display,
           TEXT("PCG generation boost applied: pcg.FrameTime %s, pcg.RuntimeGeneration.NumGeneratingComponents %d -> %d"),
           *FrameTimeText, SavedNumGeneratingComponents, BoostNumGenerating);
}

// Takes this world out of the counts first and then decides from what is left. Call it only while
// bBoostApplied is true, or it would remove another world's share.
void URZ_PCGGenerationBoostSubsystem::RestoreBoost()
{
    IConsoleVariable* FrameTime = FindEngineVariable(FrameTimeName);
    IConsoleVariable* NumGenerating = FindEngineVariable(NumGeneratingName);

    FProcessGenerationState& State = ProcessState();
    State.BoostingWorlds = FMath::Max(0, State.BoostingWorlds - 1);
    if (bWroteFrameTime) State.FrameTimeWriters = FMath::Max(0, State.FrameTimeWriters - 1);

    // Another world still boosting keeps the boosted values; the last one writes back what the first found.
    bool bRestoredFrameTime = false;
    // Can come before the last boost ends: if one world wrote the frame time and another did not,
    // the writer's end restores pcg.FrameTime while the component count stays boosted.
    if (FrameTime && bWroteFrameTime && State.FrameTimeWriters == 0 && State.SavedFrameTimeMs >= 0.0f)
    {
        FrameTime->Set(State.SavedFrameTimeMs, ECVF_SetByCode);
        bRestoredFrameTime = true;
    }
    const bool bLastBoost = State.BoostingWorlds == 0;
    if (NumGenerating && bLastBoost) NumGenerating->Set(State.SavedNumGeneratingComponents, ECVF_SetByCode);

    // Cleared only after the decisions above have read them; a later BeginBoost can then apply the
    // boost anew.
    bBoostApplied = false;
    bWroteFrameTime = false;

    if (!bLastBoost)
    {
        UE_LOG(LogTWLandscape, Display,
               TEXT("PCG generation boost ended in this world; %d other world(s) still boosting, so pcg.FrameTime and "
                    "pcg.RuntimeGeneration.NumGeneratingComponents stay boosted."),
               State.BoostingWorlds);
        return;
    }
    const FString FrameTimeText = bRestoredFrameTime ? FString::Printf(TEXT("%.1f ms"), State.SavedFrameTimeMs) : FString(TEXT("not touched"));
    UE_LOG(LogTWLandscape, Display, TEXT("PCG generation boost restored: pcg.FrameTime %s, pcg.RuntimeGeneration.NumGeneratingComponents %d"),
           *FrameTimeText, State.SavedNumGeneratingComponents);
}

void URZ_PCGGenerationBoostSubsystem::HoldRuntimeGeneration(bool bHold)
{
    // Keeps a world from being counted twice: after two counted holds, one release would leave
    // HoldingWorlds at 1 and generation off.
    if (bHold == bRuntimeGenerationHeld) return;
    SetRuntimeGenerationHeld(bHold);
}

// Does not check for a change of state itself, so callers must compare with bRuntimeGenerationHeld
// first. Returns false, with count and flag untouched, when the variable is missing.
bool URZ_PCGGenerationBoostSubsystem::SetRuntimeGenerationHeld(bool bHold)
{
    IConsoleVariable* Enable = FindEngineVariable(RuntimeEnableName);
    if (!Enable) return false;

    FProcessGenerationState& State = ProcessState();
    if (bHold)
    {
        // Has to run before the Set below, and for the first holder alone; a second world would
        // read the false written by the first and save that.
        if (State.HoldingWorlds == 0) State.bSavedRuntimeGenerationEnable = Enable->GetBool();
        ++State.HoldingWorlds;
        bSavedRuntimeGenerationEnable = State.bSavedRuntimeGenerationEnable;
        Enable->Set(false, ECVF_SetByCode);
    }
    else
    {
        State.HoldingWorlds = FMath::Max(0, State.HoldingWorlds - 1);
        // While another world still holds, generation stays off; the last release gives back the value
        // found before the first hold.
        if (State.HoldingWorlds == 0) Enable->Set(State.bSavedRuntimeGenerationEnable, ECVF_SetByCode);
    }
    bRuntimeGenerationHeld = bHold;
    UE_LOG(LogTWLandscape, Display, TEXT("PCG runtime generation %s (pcg.RuntimeGeneration.Enable=%d)."),
           bHold ? TEXT("held") : TEXT("released"), Enable->GetBool() ? 1 : 0);
    return true;
}

void URZ_PCGGenerationBoostSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    // Servers and standalone games never take the hold here.
    if (!InWorld.IsGameWorld() || InWorld.GetNetMode() != NM_Client) return;
    if (TarnwickWorldGenCVars::PCGHoldClientRuntimeGenerationUntilSeed.GetValueOnGameThread() == 0) return;
    TActorIterator<AVoxelWorld> VoxelWorlds(&InWorld);
    // The iterator tests false when the world has no AVoxelWorld at this moment, and generation is
    // then left as it is.
    if (!VoxelWorlds) return;

    UE_LOG(LogTWLandscape, Log, TEXT("PCG runtime generation held from begin play until world generation releases it (client)."));
    // HoldRuntimeGeneration may have run before begin play, and this world must count once.
    if (bRuntimeGenerationHeld) return;
    SetRuntimeGenerationHeld(true);
}

// Without this, a world torn down in mid-boost or mid-hold would leave its count raised, and no
// later world could bring it to zero and restore the engine's values. The reasons are dropped
// after the log has counted them.
void URZ_PCGGenerationBoostSubsystem::Deinitialize()
{
    if (bBoostApplied)
    {
        UE_LOG(LogTWLandscape, Log, TEXT("PCG generation boost still active at world teardown (%d reason(s)); restoring."), ActiveReasons.Num());
        RestoreBoost();
    }
    ActiveReasons.Reset();
    if (bRuntimeGenerationHeld)
    {
        UE_LOG(LogTWLandscape, Log, TEXT("PCG runtime generation still held at world teardown; releasing."));
        SetRuntimeGenerationHeld(false);
    }
    Super::Deinitialize();
}
