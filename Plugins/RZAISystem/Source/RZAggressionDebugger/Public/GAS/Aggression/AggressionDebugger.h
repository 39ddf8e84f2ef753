#pragma once

#include "CoreMinimal.h"
#include "GAS/Aggression/RZ_RecordedDebugCanvas.h"
#include "Math/Color.h"

class AActor;
class FArchive;

// The aggression of a creature as scripts name it.
enum class EAggressionState : uint8
{
    Neutral = 0,
    Threatening = 1,
    Dangerous = 2,
};
DECLARE_ENUM(EAggressionState)

// One contribution of the debug actor's aggregate as the debugger shows it.
struct FAggressionContributionRow
{
    FString Id;
    float Amount = 0.0f;
    float DurationInitial = 0.0f;
    float Remaining = 0.0f;
    float DecayPerSecond = 0.0f;
    // 0 static (no time limit), 1 duration, 2 this frame only.
    int32 Type = 0;
};

// What the server collects for the viewing client.
struct FAggressionDebuggerData
{
    // At most this many rows and Id characters are read from a peer.
    static constexpr int32 MaxRows = 4096;
    static constexpr int32 MaxIdLength = 1024;

    TArray<FAggressionContributionRow> Rows;
    float TotalAmount = 0.0f;

    // The wire form: TotalAmount, the row count, then per row Id, Amount, DurationInitial,
    // Remaining, DecayPerSecond and Type. Loading refuses (sets the archive's error and leaves no
    // rows) counts or Ids beyond the limits.
    void Serialize(FArchive& Ar);
};

// The gameplay debugger's "Aggression" page: the selected actor's summed aggression, its state and
// every contribution as a stacked bar chart beside a table.
class FGameplayDebuggerCategory_Aggression
{
public:
    static constexpr const TCHAR* CategoryName = TEXT("Aggression");

    // Fills the data from the actor's aggregate (cleared first; empty without an actor or aggregate).
    void CollectData(const AActor* DebugActor);
    void DrawData(FRZ_RecordedDebugCanvas& Canvas) const;

    FAggressionDebuggerData Data;

    static EAggressionState StateOf(float TotalAmount);
    static FColor StateColor(EAggressionState State);
    static const TCHAR* StateName(EAggressionState State);
    // "green", "cyan", "orange", "red", "yellow", else "white".
    static const TCHAR* ColorName(const FColor& Color);
    // The colour of a contribution's bar and row, from its Id (the same without regard to case).
    static FLinearColor RowColor(const FString& Id);
    // A lifetime as the table writes it: "1m 30s", "2m", "4.5s".
    static FString FormatDuration(float Seconds);
};
