/*
 * Turns an actor's aggression contributions into a plain data pack, carries that pack through an
 * archive and draws it as a stacked bar chart beside a table. CollectData reads the actor and
 * fills Data; DrawData reads only Data and the canvas, so it can run where the actor is not at
 * hand. Serialize uses one field order for both directions. Bars and table rows share one sorted
 * copy of the rows, and their colours come from the Id alone, so a bar and its row match.
 */
#include "GAS/Aggression/AggressionDebugger.h"

#include "GAS/Contribution/AttributeContributionAggregateComponent.h"
#include "GameFramework/Actor.h"
#include "Serialization/Archive.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>
#include <cstring>

IMPLEMENT_ENUM(EAggressionState)
    .Value("Neutral", EAggressionState::Neutral)
    .Value("Threatening", EAggressionState::Threatening)
    .Value("Dangerous", EAggressionState::Dangerous);

namespace
{
// Chart geometry (pixels from the category's top and left).
constexpr double ChartBottom = 260.0;
constexpr double ChartTop = 20.0;
// Larger than the 240 pixels between ChartTop and ChartBottom. Once the chart is full, further
// rows can still stack as 2-pixel slivers, eight of them from 240 to 256.
constexpr double ChartLimit = 256.0;
constexpr double BarX = 32.0;
constexpr double BarWidth = 80.0;
constexpr double BarRight = 116.0;
constexpr double GuideX = 12.0;
constexpr double TextColumnShift = 200.0;
constexpr int32 TableLines = 8;

// Copies the value's bytes as they lie in memory, so writer and reader must agree on size and byte
// order, and T must hold no pointers.
template <typename T>
void SerializeRaw(FArchive& Ar, T& Value)
{
    Ar.Serialize(&Value, sizeof(T));
}

void SerializeText(FArchive& Ar, FString& Text)
{
    int32 Length = Ar.IsLoading() ? 0 : Text.Len();
    SerializeRaw(Ar, Length);
    if (!Ar.IsLoading())
    {
        // The archive takes a mutable pointer for both directions; saving only reads from it. The
        // terminator is not written.
        if (Length > 0) Ar.Serialize(const_cast<TCHAR*>(*Text), Length * sizeof(TCHAR));
        return;
    }
    // Checked before the buffer is sized, since the length comes from the peer.
    if (Length < 0 || Length > FAggressionDebuggerData::MaxIdLength)
    {
        Ar.SetError();
        return;
    }
    TArray<TCHAR> Chars;
    // The extra zeroed element is the terminator that the wire form leaves out: "Bite" arrives as
    // 4 characters in a buffer of 5.
    Chars.SetNumZeroed(Length + 1);
    if (Length > 0) Ar.Serialize(Chars.GetData(), Length * sizeof(TCHAR));
    Text = FString(Chars.GetData());
}

// Where the bar of a sorted row ended up, for the line that joins it to the table. bDrawn stays
// false for rows the chart had no room for.
struct FDrawnBar
{
    bool bDrawn = false;
    double Top = 0.0;
    double Height = 0.0;
};
}

void FAggressionDebuggerData::Serialize(FArchive& Ar)
{
    SerializeRaw(Ar, TotalAmount);
    int32 Count = Rows.Num();
    SerializeRaw(Ar, Count);
    if (Ar.IsLoading())
    {
        // Must come before SetNum, which would otherwise allocate whatever the peer asked for.
        // 4096 rows pass, 4097 do not.
        if (Count < 0 || Count > MaxRows)
        {
            Ar.SetError();
            Rows.Reset();
            return;
        }
        Rows.SetNum(Count);
    }
    for (FAggressionContributionRow& Row : Rows)
    {
        SerializeText(Ar, Row.Id);
        SerializeRaw(Ar, Row.Amount);
        SerializeRaw(Ar, Row.DurationInitial);
        SerializeRaw(Ar, Row.Remaining);
        SerializeRaw(Ar, Row.DecayPerSecond);
        SerializeRaw(Ar, Row.Type);
        if (Ar.IsError()) break;
    }
    // Data that ends early leaves some rows filled and others not, so all of them are dropped.
    if (Ar.IsLoading() && Ar.IsError()) Rows.Reset();
}

void FGameplayDebuggerCategory_Aggression::CollectData(const AActor* DebugActor)
{
    Data.Rows.Reset();
    Data.TotalAmount = 0.0f;
    if (!IsValid(DebugActor)) return;
    const UAttributeContributionAggregateComponent* Aggregate = DebugActor->FindComponentByClass<UAttributeContributionAggregateComponent>();
    if (!Aggregate) return;
    for (const FAttributeContribution& Contribution : Aggregate->GetContributionSnapshot())
    {
        FAggressionContributionRow& Row = Data.Rows.AddDefaulted_GetRef();
        Row.Id = Contribution.Id;
        Row.Amount = static_cast<float>(Contribution.Amount);
        Row.DurationInitial = static_cast<float>(Contribution.SecondsDurationInitial);
        Row.Remaining = static_cast<float>(Contribution.SecondsRemaining);
        Row.DecayPerSecond = static_cast<float>(Contribution.AmountDecayPerSecond);
        // The sign of the initial duration decides: -1 gives 0 (static), 10 gives 1 (duration),
        // exactly 0 gives 2 (this frame).
        Row.Type = Contribution.SecondsDurationInitial < 0.0 ? 0 : (Contribution.SecondsDurationInitial > 0.0 ? 1 : 2);
        Data.TotalAmount += Row.Amount;
    }
}

EAggressionState FGameplayDebuggerCategory_Aggression::StateOf(float TotalAmount)
{
    // The higher threshold is tested first and both are inclusive: 99.9 is Neutral, 100
    // Threatening, 200 Dangerous.
    if (TotalAmount >= 200.0f) return EAggressionState::Dangerous;
    if (TotalAmount >= 100.0f) return EAggressionState::Threatening;
    return EAggressionState::Neutral;
}

FColor FGameplayDebuggerCategory_Aggression::StateColor(EAggressionState State)
{
    switch (State)
    {
    // These are the channels of FColor::Orange, which ColorName compares against. Another shade
    // here would be printed as "white".
    case EAggressionState::Dangerous: return FColor(243, 156, 18);
    case EAggressionState::Threatening: return FColor::Yellow;
    default: return FColor::White;
    }
}

const TCHAR* FGameplayDebuggerCategory_Aggression::StateName(EAggressionState State)
{
    switch (State)
    {
    case EAggressionState::Dangerous: return TEXT("Dangerous");
    case EAggressionState::Threatening: return TEXT("Threatening");
    default: return TEXT("Neutral");
    }
}

const TCHAR* FGameplayDebuggerCategory_Aggression::ColorName(const FColor& Color)
{
    if (Color == FColor::Green) return TEXT("green");
    if (Color == FColor::Cyan) return TEXT("cyan");
    if (Color == FColor::Orange) return TEXT("orange");
    if (Color == FColor::Red) return TEXT("red");
    if (Color == FColor::Yellow) return TEXT("yellow");
    return TEXT("white");
}

FLinearColor FGameplayDebuggerCategory_Aggression::RowColor(const FString& Id)
{
    // The string hash ignores case, and so does the colour. The top byte gives a hue from 100 to
    // 199, which keeps rows away from the red and yellow of the guides; the next byte gives a
    // saturation from 96 to 254.
    const uint32 Hash = GetTypeHash(Id);
    const uint8 Hue = static_cast<uint8>((((Hash >> 24) * 100u) >> 8) + 100u);
    const uint8 Saturation = static_cast<uint8>(((Hash >> 16) % 256u) * 159u / 256u + 96u);
    return FLinearColor::MakeFromHSV8(Hue, Saturation, 255);
}

FString FGameplayDebuggerCategory_Aggression::FormatDuration(float Seconds)
{
    if (Seconds >= 60.0f)
    {
        // Rounded to whole seconds before the split, so the rest can never read 60: 119.5 becomes
        // 120 and prints "2m". Below a minute nothing is rounded, and 59.5 stays "59.5s".
        const int32 Whole = static_cast<int32>(std::floor(Seconds + 0.5f));
        const int32 Minutes = Whole / 60;
        const int32 Rest = Whole % 60;
        return Rest == 0 ? FString::Printf(TEXT("%dm"), Minutes) : FString::Printf(TEXT("%dm %ds"), Minutes, Rest);
    }
    return FString::SanitizeFloat(Seconds) + TEXT("s");
}

void FGameplayDebuggerCategory_Aggression::DrawData(FRZ_RecordedDebugCanvas& Canvas) const
{
    const EAggressionState State = StateOf(Data.TotalAmount);
    const FColor StateFColor = StateColor(State);

    TArray<FAggressionContributionRow> Sorted = Data.Rows;
    // Stable, so equal amounts keep their collected order and do not swap places between draws.
    Sorted.StableSort([](const FAggressionContributionRow& A, const FAggressionContributionRow& B) { return A.Amount > B.Amount; });

    const double Left = Canvas.CursorX;
    const double Top = Canvas.CursorY;
    const double Bottom = Top + ChartBottom;
    const double ChartHeight = ChartBottom - ChartTop;

    // Guides: amount 0, 100 and 200 (one pixel per unit).
    Canvas.DrawRect(Left + GuideX, Bottom - 2.0, 32.0, 2.0, FLinearColor(0.5f, 0.5f, 0.5f));
    Canvas.DrawRect(Left + GuideX, Bottom - 100.0 - 2.0, 16.0, 2.0, FLinearColor(FColor::Yellow));
    Canvas.DrawRect(Left + GuideX, Bottom - 200.0 - 2.0, 14.0, 2.0, FLinearColor(FColor::Red));

    TArray<FDrawnBar> Bars;
    Bars.SetNum(Sorted.Num());
    double Stacked = 0.0;
    for (int32 Index = 0; Index < Sorted.Num() && Stacked < ChartLimit; ++Index)
    {
        const FAggressionContributionRow& Row = Sorted[Index];
        // One pixel per unit, cut to the room left and never under 2 pixels. An amount of 400 gets
        // 240; a following 5 finds no room left and gets 2.
        const double Height = FMath::Max(2.0, FMath::Min(static_cast<double>(Row.Amount), ChartHeight - Stacked));
        const double BarBottom = Bottom - Stacked;
        const double BarTop = BarBottom - Height;
        const double X = Left + BarX;
        const FLinearColor Color = RowColor(Row.Id);
        if (Row.DecayPerSecond <= 0.0f)
        {
            Canvas.DrawRect(X, BarTop, BarWidth, Height, Color);
        }
        else
        {
            // The dimmed bar is the amount now. The full colour over it shows the next second,
            // read from left to right across the bar's width.
            const FLinearColor Dim(Color.R * 0.5f, Color.G * 0.5f, Color.B * 0.5f, Color.A * 0.5f);
            Canvas.DrawRect(X, BarTop, BarWidth, Height, Dim);
            const double SecondsLeft = static_cast<double>(Row.Amount) / Row.DecayPerSecond;
            if (SecondsLeft >= 1.0)
            {
                // With amount 50 and decay 10, 40 stays after a second. The triangle above it
                // falls from 50 at the left edge to 40 at the right. The minimum keeps the staying
                // part inside a bar that was cut.
                const double Staying = FMath::Min(static_cast<double>(Row.Amount - Row.DecayPerSecond), Height);
                const double StayingTop = BarBottom - Staying;
                Canvas.DrawRect(X, StayingTop, BarWidth, Staying, Color);
                Canvas.DrawTriangle(FVector2D(X, StayingTop), FVector2D(X + BarWidth, StayingTop),
                                    FVector2D(X, StayingTop - Row.DecayPerSecond), Color);
            }
            else
            {
                // The row runs out within the second, so the slope meets the bottom early: amount
                // 5 with decay 10 lasts 0.5 seconds and ends at half the width.
                Canvas.DrawTriangle(FVector2D(X, BarBottom), FVector2D(X + BarWidth * SecondsLeft, BarBottom), FVector2D(X, BarTop), Color);
            }
        }
        // The second test also guards the division: 15 of 30 seconds left gives a strip 40 pixels
        // wide.
        if (Row.Type == 1 && Row.DurationInitial > 0.0f)
        {
            Canvas.DrawRect(X, BarBottom - 3.0, BarWidth * Row.Remaining / Row.DurationInitial, 3.0, FLinearColor(FColor::Yellow));
        }
        Bars[Index] = FDrawnBar{true, BarTop, Height};
        Stacked += Height;
    }

    // The table, to the right of the chart.
    Canvas.CursorX = Left + TextColumnShift;
    Canvas.CursorY = Top;
    Canvas.Print(FString::Printf(TEXT("Aggression State: {%s} %s"), ColorName(StateFColor), StateName(State)),
                 FLinearColor(StateFColor));
    Canvas.Print(FString::Printf(TEXT("Raw amount:: %.1f"), Data.TotalAmount));
    Canvas.NewLine();
    Canvas.PrintAt(0.0, TEXT("Id"));
    Canvas.PrintAt(232.0, TEXT("Amount"));
    Canvas.PrintAt(303.0, TEXT("Decay?"));
    Canvas.PrintAt(375.0, TEXT("Type"));
    Canvas.PrintAt(430.0, TEXT("Duration"));
    Canvas.NewLine();
    Canvas.Print(TEXT("{grey}----------------------------------------------------"));

    if (Sorted.IsEmpty())
    {
        Canvas.Print(TEXT("{grey}No active contributions"));
    }
    else
    {
        const int32 Shown = FMath::Min(Sorted.Num(), TableLines);
        // Bottom-up like the bars: the largest on the last of the eight lines.
        for (int32 Line = 0; Line < TableLines; ++Line)
        {
            const int32 Index = TableLines - 1 - Line;
            if (Index < Shown)
            {
                const FAggressionContributionRow& Row = Sorted[Index];
                const FLinearColor Color = RowColor(Row.Id);
                Canvas.PrintAt(0.0, FString::Printf(TEXT("%-40s"), *Row.Id.Left(40)), Color);
                Canvas.PrintAt(240.0, FString::Printf(TEXT("%5.1f"), Row.Amount), Color);
                if (Row.DecayPerSecond > 0.0f) Canvas.PrintAt(300.0, FString::Printf(TEXT("(-%.1f/s)"), Row.DecayPerSecond), Color);
                Canvas.PrintAt(380.0, Row.Type == 0 ? TEXT("Static") : (Row.Type == 1 ? TEXT("dur") : TEXT("Tick")), Color);
                if (Row.DurationInitial > 0.0f)
                {
                    // Rounded up, so a contribution with time left does not show 0.
                    Canvas.PrintAt(430.0, FString::Printf(TEXT("%3.0f"), std::ceil(Row.Remaining)), Color);
                    Canvas.PrintAt(465.0, FString::Printf(TEXT("// %s"), *FormatDuration(Row.DurationInitial)), Color);
                }
                if (Bars[Index].bDrawn)
                {
                    Canvas.DrawLine(FVector2D(Left + BarRight, Bars[Index].Top + Bars[Index].Height * 0.5),
                                    FVector2D(Canvas.CursorX - 5.0, Canvas.CursorY + 8.0), Color);
                }
            }
            // Blank lines advance too, which keeps the table the same height for any number of
            // rows.
            Canvas.NewLine();
        }
        if (Sorted.Num() > TableLines) Canvas.Print(FString::Printf(TEXT("   (... %d not shown)"), Sorted.Num() - TableLines));
    }

    // The table ends at most 210 pixels below Top, so the chart's bottom is the lower edge and
    // whatever is drawn next starts under both.
    Canvas.CursorY = Top + ChartBottom;
    Canvas.CursorX = Left;
}
