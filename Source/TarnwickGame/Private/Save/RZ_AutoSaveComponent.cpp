/*
 * Saves the game at a fixed interval for an owner that has authority, rotating through a set
 * number of save names. InitializeAutoSave must come first: it stores the settings, opens the gate
 * that CanAutoSave checks, starts the timer and saves once at once. Timed saves pass through
 * PerformAutoSave, which may skip a turn while earlier ones are being written; TryRequestAutoSave
 * goes straight to StartSave. Both paths share AutoSaveCounter and PendingAutoSaves.
 */
#include "Save/RZ_AutoSaveComponent.h"

#include "RZ_SaveLoadObject.h"

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Logging/StructuredLog.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "TarnwickGameLog.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

// AutoSaveCounter carries the SaveGame flag and InitializeAutoSave leaves it alone, so the
// rotation can go on from a restored value.
IMPLEMENT_CLASS(URZ_AutoSaveComponent)
    .Property("AutoSaveCounter", &ThisClass::AutoSaveCounter, CPF_SaveGame)
    .Function("InitializeAutoSave", &ThisClass::InitializeAutoSave, FUNC_None, {"AutoSaveInterval", "InCustomName", "InMaxAutoSaveCount"})
    .Function("CanAutoSave", &ThisClass::CanAutoSave, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("TryRequestAutoSave", &ThisClass::TryRequestAutoSave, FUNC_BlueprintCallable)
    .Function("StopAutoSave", &ThisClass::StopAutoSave, FUNC_BlueprintCallable);

URZ_AutoSaveComponent::URZ_AutoSaveComponent()
{
    PrimaryComponentTick.bCanEverTick = false;
}

void URZ_AutoSaveComponent::InitializeAutoSave(float InAutoSaveInterval, const FString& InCustomName, int32 InMaxAutoSaveCount)
{
    const AActor* Owner = GetOwner();
    if (!Owner || !Owner->HasAuthority()) return;
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // intervals.
    if (!(InAutoSaveInterval > 0.0f))
    {
        UE_LOGFMT(LogTarnwick, Warning, "AutoSaveInterval must be greater than 0. Auto-saving is disabled.");
        return;
    }
    UWorld* World = GetWorld();
    if (!World) return;
    CustomName = InCustomName;
    MaxAutoSaveCount = InMaxAutoSaveCount;
    AutoSaveInterval = InAutoSaveInterval;
    // Must be set before PerformAutoSave below, which does nothing while CanAutoSave is false.
    bAutoSaveActive = true;
    // The first timed save comes one interval after this one.
    World->GetTimerManager().SetTimer(AutoSaveTimerHandle, this, &URZ_AutoSaveComponent::PerformAutoSave, InAutoSaveInterval, true, -1.0f);
    PerformAutoSave();
}

bool URZ_AutoSaveComponent::CanAutoSave() const
{
    const AActor* Owner = GetOwner();
    return bAutoSaveActive && Owner && Owner->HasAuthority();
}

FString URZ_AutoSaveComponent::GetNextAutoSaveName() const
{
    // A counter of 2 and a custom name of "Camp" give "Camp_2". With a maximum of 0 or less there
    // is no rotation and the name is empty.
    return MaxAutoSaveCount > 0 ? FString::Printf(TEXT("%s_%d"), *CustomName, AutoSaveCounter) : FString();
}

void URZ_AutoSaveComponent::PerformAutoSave()
{
    if (!CanAutoSave()) return;
    // Of the rotating slots, one is always whole: while all the others are still being written (a
    // slow disk, a short interval), this interval's save waits for the next interval.
    PendingAutoSaves.RemoveAll([](const TWeakObjectPtr<URZ_SaveLoadObject>& Save) { return !Save.IsValid() || !Save->IsSavePending(); });
    // A maximum of 5 holds back at 4 pending saves; a maximum of 1 or 2 holds back at 1. Without a
    // maximum there is no limit.
    if (MaxAutoSaveCount > 0 && PendingAutoSaves.Num() >= FMath::Max(1, MaxAutoSaveCount - 1))
    {
        UE_LOGFMT(LogTarnwick, Verbose, "PerformAutoSave: {0} saves are still being written; this interval's save waits for the next.",
                  PendingAutoSaves.Num());
        return;
    }
    StartSave();
}

void URZ_AutoSaveComponent::StartSave()
{
    // The name is taken before the counter moves: with a maximum of 3 and the counter at 2, this
    // save ends in "_2" and the counter goes to 0.
    const FString SaveName = GetNextAutoSaveName();
    if (MaxAutoSaveCount > 0)
    {
        // A counter beyond a lowered maximum is used once and then wraps; a negative one (from a
        // damaged save) starts again at 0.
        AutoSaveCounter = AutoSaveCounter < 0 ? 0 : (AutoSaveCounter + 1) % MaxAutoSaveCount;
    }
    // The list holds weak pointers, so it does not keep a save object alive; PerformAutoSave drops
    // entries that are gone or finished.
    if (URZ_SaveLoadObject* Started = URZ_SaveBlueprintFunctionLibrary::StartAutoSave(this, SaveName)) PendingAutoSaves.Add(Started);
}

bool URZ_AutoSaveComponent::TryRequestAutoSave()
{
    if (!CanAutoSave()) return false;
    // Uses the same counter as the timed saves, so a request takes the next name in the rotation.
    // True means that saving was allowed, not that the save has been written.
    StartSave();
    return true;
}

void URZ_AutoSaveComponent::StopAutoSave()
{
    UWorld* World = GetWorld();
    if (!World) return;
    if (World->GetTimerManager().IsTimerActive(AutoSaveTimerHandle)) World->GetTimerManager().ClearTimer(AutoSaveTimerHandle);
    AutoSaveTimerHandle.Invalidate();
    // Closes the gate for requests as well as for the timer, until InitializeAutoSave runs again.
    // Saves already started are not cancelled.
    bAutoSaveActive = false;
}

bool URZ_AutoSaveComponent::IsAutoSaveTimerActive() const
{
    const UWorld* World = GetWorld();
    return World && World->GetTimerManager().IsTimerActive(AutoSaveTimerHandle);
}

void URZ_AutoSaveComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    StopAutoSave();
    Super::EndPlay(EndPlayReason);
}
