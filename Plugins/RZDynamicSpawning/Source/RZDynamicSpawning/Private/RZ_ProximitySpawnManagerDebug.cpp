/*
 * Builds and draws the debug view of a spawn manager. The text is made separately from the
 * drawing: one builder summarises cells, budgets and records, the other gives a status label per
 * record. The draw methods pair that text with colours and world positions by index alone, so the
 * order in which the builders emit their entries must match what the drawing code expects.
 */
#include "Engine/Canvas.h"
#include "Engine/World.h"
#include "GameFramework/HUD.h"
#include "RZ_ActorTypeSettings.h"
#include "RZ_ProximitySpawnManager.h"
#include "TimerManager.h"

#include <iterator>

TArray<FString> URZ_ProximitySpawnManager::BuildDebugReport(const TOptional<FIntPoint>& CurrentCell) const
{
    // Indexed by the resolution state's numeric value, and the report below reads 0 as Unresolved,
    // 1 as Resolving and 2 as Resolved; reordering that enum would mislabel the counts.
    int32 Counts[3] = {0, 0, 0};
    int32 TotalRemaining = 0;
    int32 TotalMax = 0;
    for (const auto& Pair : CellSpawnStates)
    {
        ++Counts[static_cast<int32>(Pair.Value.ResolutionState)];
        TotalRemaining += Pair.Value.CellBudget->GetTotalRemainingBudget();
        TotalMax += Pair.Value.CellBudget->GetTotalMaxBudget();
    }
    const FRZ_CellSpawnState* Current = CurrentCell.IsSet() ? CellSpawnStates.Find(CurrentCell.GetValue()) : nullptr;
    // Gives the bracketed figure beside each count: 1 for the state the current cell is in and 0
    // for the others, or 0 throughout if no cell is given or known.
    auto IsCurrent = [Current](ERZ_BudgetResolutionState State) { return Current && Current->ResolutionState == State ? 1 : 0; };
    const UWorld* World = GetWorld();
    const float Now = GetWorldRunningTime();
    // Shown as -1.0s when no recycle timer is running, which sets it apart from a check that is
    // due now.
    const float NextCheck =
        World && World->GetTimerManager().TimerExists(RecycleTimerHandle) ? World->GetTimerManager().GetTimerRemaining(RecycleTimerHandle) : -1.0f;
    // Entry 0 is taken as the next to expire. An expiry at 120 with the clock at 100 shows 20.0s,
    // an overdue one shows 0.0s and an empty queue -1.0s.
    const float NextExpiry =
        RecycledRegistry.ExpirationQueue.IsEmpty() ? -1.0f : FMath::Max(0.0f, RecycledRegistry.ExpirationQueue[0].ExpireTime - Now);
    TArray<FString> Lines;
    Lines.Add(FString::Printf(TEXT("---- Proximity Spawner : %s ----"), ActorTypeSettings ? *ActorTypeSettings->Tag.ToString() : TEXT("None")));
    Lines.Add(FString::Printf(TEXT("  Cells  Resolved: %d (%d)   Resolving: %d (%d)   Unresolved: %d (%d)"), Counts[2],
                              IsCurrent(ERZ_BudgetResolutionState::Resolved), Counts[1], IsCurrent(ERZ_BudgetResolutionState::Resolving),
                              Counts[0], IsCurrent(ERZ_BudgetResolutionState::Unresolved)));
    Lines.Add(FString::Printf(TEXT("  Total Budget: Remaining Budget / Max Budget : %d / %d "), TotalRemaining, TotalMax));
    Lines.Add(FString::Printf(TEXT("  Current Cell Budget: Remaining Budget / Max Budget : %d / %d "),
                              Current ? Current->CellBudget->GetTotalRemainingBudget() : 0, Current ? Current->CellBudget->GetTotalMaxBudget() : 0));
    Lines.Add(FString::Printf(TEXT("  Registered Actors: %d"), ActorRecords.Num()));
    Lines.Add(FString::Printf(TEXT("  Active Actors: %d"), ActiveActors.Num()));
    Lines.Add(FString::Printf(TEXT("  Pending Recycled Records: %d"), RecycledRegistry.ExpirationQueue.Num()));
    Lines.Add(FString::Printf(TEXT("  Next Recycle Check / Next Expiration: %.1fs / %.1fs"), NextCheck, NextExpiry));
    return Lines;
}

// Returns one label per record in the map's iteration order, which DrawDebugRecords relies on to
// match labels to records.
TArray<FString> URZ_ProximitySpawnManager::BuildDebugRecordLabels() const
{
    const float Now = GetWorldRunningTime();
    TArray<FString> Labels;
    Labels.Reserve(ActorRecords.Num());
    for (const auto& Pair : ActorRecords)
    {
        const float* Expiry = RecycledRegistry.HandleToExpirationTime.Find(Pair.Key);
        const bool bActive = ActiveActors.Contains(Pair.Key);
        // Being active takes precedence over being recycled. An active record whose actor is not
        // valid is shown as Spawning, which also covers an actor that has gone without a teardown.
        const TCHAR* Status = bActive ? (Pair.Value.SpawnedActor.IsValid() ? TEXT("Active") : TEXT("Spawning"))
                              : Expiry ? TEXT("Recycled")
                                       : TEXT("Inactive");
        Labels.Add(Expiry ? FString::Printf(TEXT("%s\nRecycled: %.1fs remaining"), Status, FMath::Max(0.0f, *Expiry - Now)) : FString(Status));
    }
    return Labels;
}

void URZ_ProximitySpawnManager::DrawDebugReport(UCanvas* Canvas, const TOptional<FIntPoint>& CurrentCell) const
{
    if (!Canvas) return;
    // The report's lines in order, and the colour of each.
    static const FColor Colors[] = {FColor::Yellow, FColor::Cyan, FColor::Yellow, FColor::Green, FColor::Cyan, FColor::Cyan, FColor::Green, FColor::Green};
    const TArray<FString> Lines = BuildDebugReport(CurrentCell);
    FDisplayDebugManager& Display = Canvas->DisplayDebugManager;
    for (int32 Index = 0; Index < Lines.Num(); ++Index)
    {
        // The index is held at the last colour, so a line added to the report without a matching
        // colour is still drawn and does not read past the array.
        Display.SetDrawColor(Colors[FMath::Min(Index, static_cast<int32>(std::size(Colors)) - 1)]);
        Display.DrawString(Lines[Index]);
    }
}

void URZ_ProximitySpawnManager::DrawDebugRecords(AHUD* HUD) const
{
    if (!HUD) return;
    const TArray<FString> Labels = BuildDebugRecordLabels();
    int32 Index = 0;
    // Walks the same unmodified map that the labels were built from, so the running index keeps
    // each label with its record. Text is placed at HomeLocation, which lets records without an
    // actor be shown too.
    for (const auto& Pair : ActorRecords)
    {
        if (!Labels.IsValidIndex(Index)) break;
        HUD->AddDebugText(Labels[Index++], nullptr, 0.0f, Pair.Value.HomeLocation, Pair.Value.HomeLocation, FColor::White, true, true, false, 1.0f, false);
    }
}
