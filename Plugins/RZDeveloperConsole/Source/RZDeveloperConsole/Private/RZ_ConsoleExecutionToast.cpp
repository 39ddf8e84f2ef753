/*
 * Shows a card in the viewport with the last command and the end of its output, then fades it out.
 * ShowFor replaces the current card, Show puts it on screen and starts a ticker, and Tick lowers
 * its opacity until the time is up. UpdateOutput can refill the card meanwhile, but only from the
 * record the card was opened for. Dismiss clears all of this state and is the common way out, also
 * when the player, viewport or world is no longer valid or the console opens.
 */
#include "RZ_ConsoleExecutionToast.h"

#include "RZ_ConsoleView.h"

#include "Engine/Console.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "RZ_ConsoleEditorSettings.h"

namespace
{
bool IsShownLevel(ERZ_ConsoleOutputLevel Level)
{
    return Level != ERZ_ConsoleOutputLevel::Verbose && Level != ERZ_ConsoleOutputLevel::VeryVerbose;
}

// The record's output without its verbose pieces; text outside the spans counts as Log.
FRZ_ConsoleRecord FilterOutput(const FRZ_ConsoleRecord& Record)
{
    // Walks the spans with Position as the end of what has been handled. For 30 characters with
    // one verbose span over 5 to 10, the result is 0 to 5 and 10 to 30, both as Log. The copy gets
    // spans of its own, since offsets shift once text is dropped.
    FRZ_ConsoleRecord Filtered;
    int32 Position = 0;
    for (const FRZ_ConsoleOutputSpan& Span : Record.OutputSpans)
    {
        const int32 Start = FMath::Clamp(Span.Start, 0, Record.Output.Len());
        const int32 End = FMath::Clamp(Span.Start + Span.Length, Start, Record.Output.Len());
        if (Start > Position) Filtered.AppendOutput({Record.Output.Mid(Position, Start - Position), ERZ_ConsoleOutputLevel::Log, FString()});
        if (IsShownLevel(Span.Level) && End > Start) Filtered.AppendOutput({Record.Output.Mid(Start, End - Start), Span.Level, Span.Category});
        // The maximum keeps Position from moving back when a span ends before an earlier one did.
        Position = FMath::Max(Position, End);
    }
    if (Position < Record.Output.Len()) Filtered.AppendOutput({Record.Output.Mid(Position), ERZ_ConsoleOutputLevel::Log, FString()});
    return Filtered;
}

const FRZ_ConsoleOutputSpan* SpanAt(const FRZ_ConsoleRecord& Record, int32 Offset)
{
    for (const FRZ_ConsoleOutputSpan& Span : Record.OutputSpans)
    {
        // The end is exclusive, so an offset where two adjoining spans meet belongs to the second.
        if (Offset >= Span.Start && Offset < Span.Start + Span.Length) return &Span;
    }
    return nullptr;
}
}

const FLinearColor FRZ_ConsoleToastCard::BackgroundColor(0.009f, 0.013f, 0.02f, 0.96f);

FRZ_ConsoleToastCard::FRZ_ConsoleToastCard(UGameViewportClient* InViewport, const FString& InCommand)
    : Viewport(InViewport),
      Title{FRZ_ConsoleExecutionToast::Title, TEXT("Regular"), 9, FLinearColor(0.63f, 0.7f, 0.78f, 1.0f)},
      Command{InCommand, TEXT("Bold"), 14, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f)}
{
}

bool FRZ_ConsoleToastCard::IsCollapsed() const
{
    const UGameViewportClient* Client = Viewport.Get();
    return !Client || (Client->ViewportConsole && Client->ViewportConsole->IsOpen());
}

void FRZ_ConsoleExecutionToast::ShowFor(ULocalPlayer* InPlayer, const FString& InRecordId, const FString& ResolvedCommand, const FRZ_ConsoleRecord* Record)
{
    // Clearing first also forgets the last output; otherwise a new card with the same output as
    // the old one would stay empty.
    Dismiss();
    UGameViewportClient* Viewport = InPlayer ? InPlayer->ViewportClient.Get() : nullptr;
    UWorld* PlayerWorld = InPlayer ? InPlayer->GetWorld() : nullptr;
    if (!Viewport || !::IsValid(PlayerWorld) || PlayerWorld->IsTearingDown() || ResolvedCommand.IsEmpty()) return;
    Player = InPlayer;
    ViewportClient = Viewport;
    World = PlayerWorld;
    RecordId = InRecordId;
    Command = ResolvedCommand;
    Card = std::make_shared<FRZ_ConsoleToastCard>(Viewport, ResolvedCommand);
    Show();
    // Show may already have dismissed the card, for instance with a duration of zero. UpdateOutput
    // then finds no card and returns.
    if (Record) UpdateOutput(InRecordId, *Record);
}

void FRZ_ConsoleExecutionToast::Show()
{
    const float Duration = URZ_ConsoleEditorSettings::Get()->GetCommandFeedbackDuration();
    if (!IsValid() || Duration <= 0.0f)
    {
        Dismiss();
        return;
    }
    // A repeated call only restarts the time and the opacity; the widget and the ticker are not
    // added twice.
    if (!bShown)
    {
        bShown = true;
        ViewportClient->AddViewportWidgetContent(TSharedRef<FViewportWidgetContent>(Card), ZOrder);
        // The delegate holds a raw pointer to this object, so the ticker has to be removed before
        // the object goes away. Dismiss does that.
        Ticker = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateRaw(this, &FRZ_ConsoleExecutionToast::Tick));
    }
    Elapsed = 0.0;
    Card->Opacity = 1.0f;
}

bool FRZ_ConsoleExecutionToast::Tick(float DeltaSeconds)
{
    if (!IsValid() || !bShown)
    {
        Dismiss();
        return false;
    }
    Elapsed += DeltaSeconds;
    // Read again on each tick, so a changed setting also applies to a card already on screen.
    const float Duration = URZ_ConsoleEditorSettings::Get()->GetCommandFeedbackDuration();
    if (Duration <= 0.0f || Elapsed >= Duration)
    {
        Dismiss();
        return false;
    }
    // Full opacity for the first three quarters of the time, then a linear fade. With 4 seconds,
    // the value is 1 up to second 3 and 0.5 at 3.5.
    Card->Opacity = FMath::Min(1.0f, static_cast<float>((Duration - Elapsed) * 4.0 / Duration));
    return true;
}

void FRZ_ConsoleExecutionToast::UpdateOutput(const FString& InRecordId, const FRZ_ConsoleRecord& Record)
{
    if (!Card || !RecordId.IsSet() || !RecordId->Equals(InRecordId, ESearchCase::IgnoreCase)) return;
    const FRZ_ConsoleRecord Filtered = FilterOutput(Record);
    const FString Shown = Filtered.Output.TrimEnd();
    // Unchanged output returns early, which leaves LinesRevision and the built lines alone.
    if (Shown.IsEmpty() || (LastOutput.IsSet() && LastOutput.GetValue() == Shown)) return;
    LastOutput = Shown;

    const bool bCut = Shown.Len() > MaxOutputCharacters;
    // Keeps the end of the output, where the newest text is. Base turns an offset in the cut text
    // back into one in Filtered.Output, which works because TrimEnd removed characters only at the
    // end.
    const int32 Base = bCut ? Shown.Len() - MaxOutputCharacters : 0;
    const FString Considered = Shown.Mid(Base);
    TArray<int32> Starts = {0};
    for (int32 Index = 0; Index < Considered.Len(); ++Index)
    {
        if (Considered[Index] == TEXT('\n')) Starts.Add(Index + 1);
    }
    Lines.Reset();
    const bool bLeftOut = bCut || Starts.Num() > MaxLines;
    if (bLeftOut) Lines.Add({TEXT("..."), ERZ_ConsoleOutputLevel::Log, FString()});
    // With a maximum of 5 and 8 lines, indices 3 to 7 are shown. The "..." comes on top of that,
    // so Lines can hold one entry more than MaxLines.
    for (int32 Line = FMath::Max(0, Starts.Num() - MaxLines); Line < Starts.Num(); ++Line)
    {
        const int32 Start = Starts[Line];
        // One less than the next start, which leaves the line break out.
        const int32 End = Line + 1 < Starts.Num() ? Starts[Line + 1] - 1 : Considered.Len();
        FString Text = Considered.Mid(Start, End - Start).Replace(TEXT("\r"), TEXT(""));
        // A line takes the level and category found at its first character, even if another span
        // begins further along.
        const FRZ_ConsoleOutputSpan* Span = SpanAt(Filtered, Base + Start);
        Lines.Add({MoveTemp(Text), Span ? Span->Level : ERZ_ConsoleOutputLevel::Log, Span ? Span->Category : FString()});
    }
    ++LinesRevision;
    RebuildOutputColumn(bLeftOut);
}

void FRZ_ConsoleExecutionToast::RebuildOutputColumn(bool bLeftOut)
{
    Card->Output.Reset();
    for (int32 Index = 0; Index < Lines.Num(); ++Index)
    {
        const FRZ_ConsoleOutputMessage& Line = Lines[Index];
        // The "..." of left-out output is plain text; the output lines are labelled by their category.
        const bool bEllipsis = Index == 0 && bLeftOut;
        FRZ_ConsoleToastCard::FLine Shown;
        Shown.Label = {Line.Text, TEXT("Regular"), 11, RZ_Console::GetOutputColor(bEllipsis ? ERZ_ConsoleOutputLevel::Log : Line.Level)};
        Shown.Level = Line.Level;
        Shown.Category = Line.Category;
        Shown.TopPadding = bEllipsis ? 0.0f : 2.0f;
        Card->Output.Add(MoveTemp(Shown));
    }
    Card->bOutputVisible = true;
}

void FRZ_ConsoleExecutionToast::Dismiss()
{
    if (Ticker.IsValid()) FTSTicker::GetCoreTicker().RemoveTicker(Ticker);
    Ticker.Reset();
    // The card is needed to name the content being removed, so this comes before it is reset. On a
    // toast that shows nothing, the whole method does no harm beyond resetting empty fields.
    if (UGameViewportClient* Viewport = ViewportClient.Get(); Viewport && Card) Viewport->RemoveViewportWidgetContent(TSharedRef<FViewportWidgetContent>(Card));
    Card.reset();
    ViewportClient.Reset();
    Player.Reset();
    World.Reset();
    Command.Reset();
    RecordId.Reset();
    LastOutput.Reset();
    Lines.Reset();
    Elapsed = 0.0;
    bShown = false;
}

bool FRZ_ConsoleExecutionToast::IsValid() const
{
    const ULocalPlayer* LocalPlayer = Player.Get();
    const UGameViewportClient* Viewport = ViewportClient.Get();
    const UWorld* CardWorld = World.Get();
    if (!Card || !LocalPlayer || !Viewport || !CardWorld || CardWorld->IsTearingDown()) return false;
    const bool bConsoleOpen = Viewport->ViewportConsole && Viewport->ViewportConsole->IsOpen();
    // A viewport that has moved on to another world, or a player now using another viewport, ends
    // the card. So does an open console, which makes the next Tick dismiss it.
    return Viewport->GetWorld() == CardWorld && LocalPlayer->ViewportClient.Get() == Viewport && !bConsoleOpen;
}
