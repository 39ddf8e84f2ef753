#include "RZ_ConsoleExecutionToast.h"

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
    FRZ_ConsoleRecord Filtered;
    int32 Position = 0;
    for (const FRZ_ConsoleOutputSpan& Span : Record.OutputSpans)
    {
        const int32 Start = FMath::Clamp(Span.Start, 0, Record.Output.Len());
        const int32 End = FMath::Clamp(Span.Start + Span.Length, Start, Record.Output.Len());
        if (Start > Position) Filtered.AppendOutput({Record.Output.Mid(Position, Start - Position), ERZ_ConsoleOutputLevel::Log, FString()});
        if (IsShownLevel(Span.Level) && End > Start) Filtered.AppendOutput({Record.Output.Mid(Start, End - Start), Span.Level, Span.Category});
        Position = FMath::Max(Position, End);
    }
    if (Position < Record.Output.Len()) Filtered.AppendOutput({Record.Output.Mid(Position), ERZ_ConsoleOutputLevel::Log, FString()});
    return Filtered;
}

const FRZ_ConsoleOutputSpan* SpanAt(const FRZ_ConsoleRecord& Record, int32 Offset)
{
    for (const FRZ_ConsoleOutputSpan& Span : Record.OutputSpans)
    {
        if (Offset >= Span.Start && Offset < Span.Start + Span.Length) return &Span;
    }
    return nullptr;
}
}

void FRZ_ConsoleExecutionToast::ShowFor(ULocalPlayer* InPlayer, const FString& InRecordId, const FString& ResolvedCommand, const FRZ_ConsoleRecord* Record)
{
    Dismiss();
    UWorld* PlayerWorld = InPlayer ? InPlayer->GetWorld() : nullptr;
    if (!::IsValid(PlayerWorld) || ResolvedCommand.IsEmpty()) return;
    Player = InPlayer;
    World = PlayerWorld;
    RecordId = InRecordId;
    Command = ResolvedCommand;
    bBuilt = true;
    Show();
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
    if (!bShown)
    {
        bShown = true;
        Ticker = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateRaw(this, &FRZ_ConsoleExecutionToast::Tick));
    }
    Elapsed = 0.0;
    Opacity = 1.0f;
}

bool FRZ_ConsoleExecutionToast::Tick(float DeltaSeconds)
{
    if (!IsValid() || !bShown)
    {
        Dismiss();
        return false;
    }
    Elapsed += DeltaSeconds;
    const float Duration = URZ_ConsoleEditorSettings::Get()->GetCommandFeedbackDuration();
    if (Duration <= 0.0f || Elapsed >= Duration)
    {
        Dismiss();
        return false;
    }
    Opacity = FMath::Min(1.0f, static_cast<float>((Duration - Elapsed) * 4.0 / Duration));
    return true;
}

void FRZ_ConsoleExecutionToast::UpdateOutput(const FString& InRecordId, const FRZ_ConsoleRecord& Record)
{
    if (!bBuilt || !RecordId.IsSet() || !RecordId->Equals(InRecordId, ESearchCase::IgnoreCase)) return;
    const FRZ_ConsoleRecord Filtered = FilterOutput(Record);
    const FString Shown = Filtered.Output.TrimEnd();
    if (Shown.IsEmpty() || (LastOutput.IsSet() && LastOutput.GetValue() == Shown)) return;
    LastOutput = Shown;

    const bool bCut = Shown.Len() > MaxOutputCharacters;
    const int32 Base = bCut ? Shown.Len() - MaxOutputCharacters : 0;
    const FString Considered = Shown.Mid(Base);
    TArray<int32> Starts = {0};
    for (int32 Index = 0; Index < Considered.Len(); ++Index)
    {
        if (Considered[Index] == TEXT('\n')) Starts.Add(Index + 1);
    }
    Lines.Reset();
    if (bCut || Starts.Num() > MaxLines) Lines.Add({TEXT("..."), ERZ_ConsoleOutputLevel::Log, FString()});
    for (int32 Line = FMath::Max(0, Starts.Num() - MaxLines); Line < Starts.Num(); ++Line)
    {
        const int32 Start = Starts[Line];
        const int32 End = Line + 1 < Starts.Num() ? Starts[Line + 1] - 1 : Considered.Len();
        FString Text = Considered.Mid(Start, End - Start).Replace(TEXT("\r"), TEXT(""));
        const FRZ_ConsoleOutputSpan* Span = SpanAt(Filtered, Base + Start);
        Lines.Add({MoveTemp(Text), Span ? Span->Level : ERZ_ConsoleOutputLevel::Log, Span ? Span->Category : FString()});
    }
    ++LinesRevision;
}

void FRZ_ConsoleExecutionToast::Dismiss()
{
    if (Ticker.IsValid()) FTSTicker::GetCoreTicker().RemoveTicker(Ticker);
    Ticker.Reset();
    Player.Reset();
    World.Reset();
    Command.Reset();
    RecordId.Reset();
    LastOutput.Reset();
    Lines.Reset();
    Elapsed = 0.0;
    Opacity = 1.0f;
    bBuilt = false;
    bShown = false;
}

bool FRZ_ConsoleExecutionToast::IsValid() const
{
    const ULocalPlayer* LocalPlayer = Player.Get();
    const UWorld* CardWorld = World.Get();
    return bBuilt && LocalPlayer && CardWorld && LocalPlayer->GetWorld() == CardWorld;
}
