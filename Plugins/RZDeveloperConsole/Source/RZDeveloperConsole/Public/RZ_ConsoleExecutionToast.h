#pragma once

#include "Containers/Ticker.h"
#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleRecords.h"
#include "UObject/WeakObjectPtrTemplates.h"

class ULocalPlayer;
class UWorld;

// The card shown after a command run from the console view closed the view: "COMMAND ISSUED", the
// resolved command and the last lines of its output, fading out over the last quarter of the
// feedback duration. One per console; a new command replaces it. The card's content is kept here;
// the viewport draws it.
class FRZ_ConsoleExecutionToast
{
public:
    static constexpr const TCHAR* Title = TEXT("COMMAND ISSUED");
    static constexpr int32 MaxOutputCharacters = 1200;
    static constexpr int32 MaxLines = 6;
    static constexpr int32 ZOrder = 9999;

    FRZ_ConsoleExecutionToast() = default;
    ~FRZ_ConsoleExecutionToast() { Dismiss(); }
    FRZ_ConsoleExecutionToast(const FRZ_ConsoleExecutionToast&) = delete;
    FRZ_ConsoleExecutionToast& operator=(const FRZ_ConsoleExecutionToast&) = delete;

    // Shows the card for a record (replacing the current one) with the output it already has.
    void ShowFor(ULocalPlayer* Player, const FString& RecordId, const FString& ResolvedCommand, const FRZ_ConsoleRecord* Record);
    // Shows the record's latest output when the card is the record's.
    void UpdateOutput(const FString& RecordId, const FRZ_ConsoleRecord& Record);
    void Dismiss();
    // The card was built and its player and world are alive, the world being the player's.
    bool IsValid() const;

    bool IsShown() const { return bShown; }
    float GetOpacity() const { return Opacity; }
    const FString& GetCommand() const { return Command; }
    const TOptional<FString>& GetRecordId() const { return RecordId; }
    // The output lines on the card, "..." first when older output is left out.
    const TArray<FRZ_ConsoleOutputMessage>& GetLines() const { return Lines; }
    // Raised whenever the lines are rebuilt.
    int32 GetLinesRevision() const { return LinesRevision; }

private:
    bool Tick(float DeltaSeconds);
    void Show();

    TWeakObjectPtr<ULocalPlayer> Player;
    TWeakObjectPtr<UWorld> World;
    FString Command;
    TOptional<FString> RecordId;
    TOptional<FString> LastOutput;
    TArray<FRZ_ConsoleOutputMessage> Lines;
    int32 LinesRevision = 0;
    FTSTicker::FDelegateHandle Ticker;
    // Seconds since the card was shown.
    double Elapsed = 0.0;
    float Opacity = 1.0f;
    bool bBuilt = false;
    bool bShown = false;
};
