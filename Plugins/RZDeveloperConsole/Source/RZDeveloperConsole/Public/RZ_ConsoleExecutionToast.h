#pragma once

#include "Containers/Ticker.h"
#include "CoreMinimal.h"
#include "Engine/GameViewportClient.h"
#include "Math/Color.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleRecords.h"
#include "Templates/SharedPointer.h"
#include "UObject/WeakObjectPtrTemplates.h"

class ULocalPlayer;
class UWorld;


// The toast's card on the game viewport: an overlay at the bottom centre holding a bordered column of
// the title, the resolved command and the output lines. The widget stand-in draws nothing, so the
// card keeps its layout as values for the viewport.
class FRZ_ConsoleToastCard : public FViewportWidgetContent
{
public:
    struct FPadding
    {
        float Left = 0.0f;
        float Top = 0.0f;
        float Right = 0.0f;
        float Bottom = 0.0f;
    };
    struct FText
    {
        FString Text;
        // The default font's face ("Regular", "Bold") and size.
        FString Face;
        int32 Size = 0;
        FLinearColor Color;
    };
    struct FLine
    {
        FText Label;
        ERZ_ConsoleOutputLevel Level = ERZ_ConsoleOutputLevel::Log;
        FString Category;
        // Space above the line.
        float TopPadding = 0.0f;
    };

    static constexpr FPadding SlotPadding{24.0f, 0.0f, 24.0f, 24.0f};
    static constexpr FPadding BorderPadding{16.0f, 10.0f, 16.0f, 10.0f};
    static constexpr float MaxWidth = 700.0f;
    static constexpr float MaxHeight = 240.0f;
    static constexpr float MaxCommandHeight = 56.0f;
    static constexpr float MaxOutputHeight = 140.0f;
    static constexpr float CornerRadius = 5.0f;
    static const FLinearColor BackgroundColor;

    FRZ_ConsoleToastCard(UGameViewportClient* InViewport, const FString& Command);

    // Collapsed while the viewport is gone or its engine console is open; otherwise drawn and never
    // hit by the cursor.
    bool IsCollapsed() const;

    TWeakObjectPtr<UGameViewportClient> Viewport;
    FText Title;
    FText Command;
    // The output column, empty and hidden until output arrives.
    TArray<FLine> Output;
    bool bOutputVisible = false;
    float Opacity = 1.0f;
};

// The card shown after a command run from the console view closed the view: "COMMAND ISSUED", the
// resolved command and the last lines of its output, on the player's game viewport at Z-order 9999,
// fading out over the last quarter of the feedback duration. One per console; a new command replaces
// it. Without a viewport (a headless game) no card is shown.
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
    // The card was built; its player, viewport and world are alive, the world is not being torn
    // down and is the viewport's, the viewport is still the player's, and its engine console is closed.
    bool IsValid() const;

    bool IsShown() const { return bShown; }
    float GetOpacity() const { return Card ? Card->Opacity : 1.0f; }
    const FString& GetCommand() const { return Command; }
    const TOptional<FString>& GetRecordId() const { return RecordId; }
    // The output lines on the card, "..." first when older output is left out.
    const TArray<FRZ_ConsoleOutputMessage>& GetLines() const { return Lines; }
    // Raised whenever the lines are rebuilt.
    int32 GetLinesRevision() const { return LinesRevision; }
    // The card while it is built, else null.
    const FRZ_ConsoleToastCard* GetCard() const { return Card.get(); }

private:
    bool Tick(float DeltaSeconds);
    void Show();
    // The card's output column from the lines; bLeftOut: the first line is the "..." of older output.
    void RebuildOutputColumn(bool bLeftOut);

    TWeakObjectPtr<ULocalPlayer> Player;
    TWeakObjectPtr<UGameViewportClient> ViewportClient;
    TWeakObjectPtr<UWorld> World;
    TSharedPtr<FRZ_ConsoleToastCard> Card;
    FString Command;
    TOptional<FString> RecordId;
    TOptional<FString> LastOutput;
    TArray<FRZ_ConsoleOutputMessage> Lines;
    int32 LinesRevision = 0;
    FTSTicker::FDelegateHandle Ticker;
    // Seconds since the card was shown.
    double Elapsed = 0.0;
    bool bShown = false;
};
