// The state summary's rows: sorted entries as rich text with their tooltips, laid out again only
// when the summary or the space it has changed.

#include "RZ_ConsoleStateWidget.h"

#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleWidgets.h"

#include <algorithm>
#include <cmath>

namespace RZ_Console
{
// Takes everything before the last dot, so "r.Shadow.Max" gives "r.Shadow". An Id without a dot
// gives an empty string, which sorts ahead of the named groups.
FString GetStateNamespace(const FString& Id)
{
    int32 Dot = INDEX_NONE;
    return Id.FindLastChar(TEXT('.'), Dot) ? Id.Left(Dot) : FString();
}

// Returns positions into Entries rather than copies, so the caller must index the same unchanged
// array. The order is namespace, then label, then local before server.
TArray<int32> SortStateEntries(const TArray<FRZ_ConsoleStateEntry>& Entries)
{
    TArray<int32> Order;
    for (int32 Index = 0; Index < Entries.Num(); ++Index) Order.Add(Index);
    std::stable_sort(Order.begin(), Order.end(), [&Entries](int32 A, int32 B) {
        const FRZ_ConsoleStateEntry& Left = Entries[A];
        const FRZ_ConsoleStateEntry& Right = Entries[B];
        if (const int32 Space = GetStateNamespace(Left.Id).Compare(GetStateNamespace(Right.Id), ESearchCase::IgnoreCase)) return Space < 0;
        if (const int32 Label = Left.Label.Compare(Right.Label, ESearchCase::IgnoreCase)) return Label < 0;
        if (Left.bServer != Right.bServer) return !Left.bServer;
        // Entries equal in all the other keys fall back to their index, so the comparison is a
        // strict order and the same input gives the same rows.
        return A < B;
    });
    return Order;
}

// Builds the row as styled runs that ParseRichText can split again. A local, available entry
// labelled "r.VSync" with value 1 becomes Scope "L ", Namespace "r.", Name "VSync", Namespace " =
// " and Value "1".
FString BuildStateRowText(const FRZ_ConsoleStateEntry& Entry)
{
    FString Prefix;
    FString Name = Entry.Label;
    int32 Dot = INDEX_NONE;
    if (Entry.Label.FindLastChar(TEXT('.'), Dot))
    {
        // Dot + 1 keeps the dot in the prefix. A label without a dot leaves the prefix empty, and
        // AddRun later drops that empty run.
        Prefix = Entry.Label.Left(Dot + 1);
        Name = Entry.Label.Mid(Dot + 1);
    }
    FString Text = TEXT("<Scope>");
    Text += Entry.bServer ? TEXT("S") : TEXT("L");
    Text += TEXT(" </><Namespace>") + EscapeRichText(Prefix) + TEXT("</><");
    Text += Entry.Origin == ERZ_ConsoleOrigin::Project ? TEXT("ProjectName") : TEXT("Name");
    Text += TEXT(">") + EscapeRichText(Name) + TEXT("</><Namespace> = </><");
    Text += Entry.bAvailable ? TEXT("Value") : TEXT("Unavailable");
    Text += TEXT(">") + EscapeRichText(Entry.Value) + TEXT("</>");
    return Text;
}

// Plain text, so nothing is escaped here. AddRow puts it in the cache key, so a changed default or
// detail makes a new row even if the visible text is the same.
FString BuildStateRowTooltip(const FRZ_ConsoleStateEntry& Entry)
{
    return Entry.Id + TEXT("\nScope: ") + (Entry.bServer ? TEXT("Server") : TEXT("Local")) + TEXT("\nDefault: ") + Entry.DefaultValue +
           TEXT("\nOrigin: ") + (Entry.Origin == ERZ_ConsoleOrigin::Project ? TEXT("Mirefold") : TEXT("Unreal")) + TEXT("\n") + Entry.Detail;
}

FString BuildStateStatusRowText(const FString& Status)
{
    return TEXT("<Status>") + EscapeRichText(Status) + TEXT("</>");
}

namespace
{
FString Unescape(const FString& Text)
{
    // The escapes in the opposite order: "&amp;" last, so "&amp;lt;" stays "&lt;".
    return Text.Replace(TEXT("&quot;"), TEXT("\"")).Replace(TEXT("&gt;"), TEXT(">")).Replace(TEXT("&lt;"), TEXT("<")).Replace(TEXT("&amp;"), TEXT("&"));
}

void AddRun(TArray<FRZ_ConsoleRichRun>& Runs, const FString& Style, const FString& Raw)
{
    if (!Raw.IsEmpty()) Runs.Add(FRZ_ConsoleRichRun{Style, Unescape(Raw)});
}
} // namespace

// Splits flat markup into runs and does not handle nesting. A plain "ab", a Value run "1" and a
// plain "c" come back as three runs with the styles empty, "Value" and empty.
TArray<FRZ_ConsoleRichRun> ParseRichText(const FString& Text)
{
    TArray<FRZ_ConsoleRichRun> Runs;
    int32 Position = 0;
    while (Position < Text.Len())
    {
        const int32 Open = Text.Find(TEXT("<"), ESearchCase::CaseSensitive, ESearchDir::FromStart, Position);
        const int32 OpenEnd = Open == INDEX_NONE ? INDEX_NONE : Text.Find(TEXT(">"), ESearchCase::CaseSensitive, ESearchDir::FromStart, Open);
        const int32 Close = OpenEnd == INDEX_NONE ? INDEX_NONE : Text.Find(TEXT("</>"), ESearchCase::CaseSensitive, ESearchDir::FromStart, OpenEnd);
        // An unfinished tag, or one with no name, ends the parsing: the rest of the text is kept
        // as one plain run, so malformed input still shows.
        if (Close == INDEX_NONE || OpenEnd == Open + 1)
        {
            AddRun(Runs, FString(), Text.Mid(Position));
            break;
        }
        AddRun(Runs, FString(), Text.Mid(Position, Open - Position));
        AddRun(Runs, Text.Mid(Open + 1, OpenEnd - Open - 1), Text.Mid(OpenEnd + 1, Close - OpenEnd - 1));
        // Steps over the three characters of the closing tag. Close lies beyond Open, so each
        // round moves forward and the loop ends.
        Position = Close + 3;
    }
    return Runs;
}

namespace
{
// A word with the spaces after it, from Start in Text.
int32 WordEnd(const FString& Text, int32 Start)
{
    // Leading spaces are taken too, so the run " = " is one word. The result is greater than Start
    // whenever text is left, which the loop in WrapRichText needs in order to finish.
    int32 End = Start;
    while (End < Text.Len() && Text[End] == TEXT(' ')) ++End;
    while (End < Text.Len() && Text[End] != TEXT(' ')) ++End;
    while (End < Text.Len() && Text[End] == TEXT(' ')) ++End;
    return End;
}

// Holds the pen for one wrapping pass: X is the width used on the current Line, and each piece
// remembers where it began. Measure is a reference to the caller's function, so a wrapper must not
// outlive the call it was made in.
struct FRichWrapper
{
    float WrapWidth = 1.0f;
    TFunctionRef<float(const FString&)> Measure;
    TArray<FRZ_ConsoleRichPiece> Pieces;
    float X = 0.0f;
    int32 Line = 0;

    void Place(const FString& Style, const FString& Text)
    {
        FRZ_ConsoleRichPiece* Last = Pieces.IsEmpty() ? nullptr : &Pieces.Last();
        // Neighbours of one style on one line are joined, so the words of a run become a single
        // piece for each line.
        if (Last && Last->Line == Line && Last->Style == Style) Last->Text += Text;
        else Pieces.Add(FRZ_ConsoleRichPiece{Style, Text, X, Line});
        X += Measure(Text);
    }
    void NewLine()
    {
        ++Line;
        X = 0.0f;
    }
    // A word too wide for any line: as many characters as fit (one at least) on each line.
    void PlaceBroken(const FString& Style, FString Word)
    {
        while (!Word.IsEmpty())
        {
            // Starting at one character guarantees progress even if that character is wider than
            // the line. With a width of 50 and characters of 10, "abcdefg" is placed as "abcde"
            // and "fg".
            int32 Count = 1;
            while (Count < Word.Len() && X + Measure(Word.Left(Count + 1)) <= WrapWidth) ++Count;
            if (X > 0.0f && X + Measure(Word.Left(1)) > WrapWidth)
            {
                NewLine();
                continue;
            }
            Place(Style, Word.Left(Count));
            Word.MidInline(Count);
            if (!Word.IsEmpty()) NewLine();
        }
    }
    void PlaceWord(const FString& Style, const FString& Word)
    {
        // Trailing spaces do not count towards the fit, so they may hang over the edge. With a
        // width of 50 and characters of 10, "abcde " stays on its line, and X then stands at 60,
        // so the next word starts a new one.
        const float Width = Measure(Word.TrimEnd());
        if (X > 0.0f && X + Width > WrapWidth) NewLine();
        if (Width > WrapWidth) PlaceBroken(Style, Word);
        else Place(Style, Word);
    }
};
} // namespace

// Each run is cut into words by itself, so a line may also break where two runs meet, even with no
// space between them.
TArray<FRZ_ConsoleRichPiece> WrapRichText(const TArray<FRZ_ConsoleRichRun>& Runs, float WrapWidth, TFunctionRef<float(const FString&)> Measure)
{
    FRichWrapper Wrapper{FMath::Max(WrapWidth, 1.0f), Measure};
    for (const FRZ_ConsoleRichRun& Run : Runs)
    {
        for (int32 Start = 0; Start < Run.Text.Len();)
        {
            const int32 End = WordEnd(Run.Text, Start);
            Wrapper.PlaceWord(Run.Style, Run.Text.Mid(Start, End - Start));
            Start = End;
        }
    }
    // Pieces is a member of a local, which a plain return would copy.
    return MoveTemp(Wrapper.Pieces);
}

// The names must match the styles written by BuildStateRowText and BuildStateStatusRowText. "Name"
// and unstyled text take the last colour.
FLinearColor GetStateStyleColor(const FString& Style)
{
    if (Style == TEXT("ProjectName")) return FLinearColor(0.61f, 0.83f, 0.75f, 1.0f);
    if (Style == TEXT("Namespace") || Style == TEXT("Scope")) return FLinearColor(0.28f, 0.35f, 0.42f, 1.0f);
    if (Style == TEXT("Value")) return FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (Style == TEXT("Unavailable")) return FLinearColor(0.4f, 0.46f, 0.52f, 1.0f);
    if (Style == TEXT("Status")) return FLinearColor(1.0f, 0.73f, 0.2f, 1.0f);
    return FLinearColor(0.65f, 0.77f, 0.86f, 1.0f);
}
} // namespace RZ_Console

// Returns the height the summary takes, or zero if it is hidden. Hiding keeps the cached rows, so
// showing an unchanged summary again needs no layout.
float FRZ_ConsoleStateWidget::UpdateSummary(const URZ_ConsoleSubsystem* Console, float Width, float MaximumHeight, float LayoutScale,
                                            const FMeasure& Measure)
{
    if (!Console || !Console->bStateSummary)
    {
        bVisible = false;
        return 0.0f;
    }
    const float Opacity = Console->BackgroundOpacity;
    // Opacity changes no sizes and so is not among the layout's keys. It is handled before Layout
    // because AddRow reads CachedOpacity for new rows.
    if (!CachedOpacity || *CachedOpacity != Opacity) Recolour(Opacity);
    const float ContentWidth = FMath::Max(Width - 16.0f, 1.0f);
    const float MaxHeight = FMath::Max(MaximumHeight, 0.0f);
    const float Scale = FMath::Max(LayoutScale, 0.1f);
    const bool bSame = CachedRevision && *CachedRevision == Console->GetStateRevision() && CachedWidth && *CachedWidth == ContentWidth &&
                       CachedMaxHeight && *CachedMaxHeight == MaxHeight && CachedScale && *CachedScale == Scale;
    if (!bSame) Layout(*Console, ContentWidth, MaxHeight, Scale, Measure);
    bVisible = LastHeight > 0.0f;
    return LastHeight;
}

void FRZ_ConsoleStateWidget::Recolour(float Opacity)
{
    CachedOpacity = Opacity;
    for (const TPair<FString, std::shared_ptr<FRZ_ConsoleStateRow>>& Pair : RowCache) Pair.Value->Background.A = Opacity;
}

// Collects this pass's rows in Used, taking them from RowCache where it can, then makes Used the
// new cache. Rows whose entries have gone or changed are dropped by that move.
void FRZ_ConsoleStateWidget::Layout(const URZ_ConsoleSubsystem& Console, float ContentWidth, float MaxHeight, float Scale, const FMeasure& Measure)
{
    ++LayoutCount;
    // Rows have fixed widths: another width makes them all again.
    if (!CachedWidth || *CachedWidth != ContentWidth) RowCache.Reset();
    CachedRevision = Console.GetStateRevision();
    CachedWidth = ContentWidth;
    CachedMaxHeight = MaxHeight;
    CachedScale = Scale;
    Rows.Reset();
    TMap<FString, std::shared_ptr<FRZ_ConsoleStateRow>> Used;
    const TArray<FRZ_ConsoleStateEntry>& Entries = Console.GetStateEntries();
    for (const int32 Index : RZ_Console::SortStateEntries(Entries))
    {
        AddRow(RZ_Console::BuildStateRowText(Entries[Index]), RZ_Console::BuildStateRowTooltip(Entries[Index]), Used);
    }
    const FString& Status = Console.GetStateStatus();
    if (!Status.IsEmpty()) AddRow(RZ_Console::BuildStateStatusRowText(Status), Status, Used);
    RowCache = MoveTemp(Used);

    const float Desired = Measure && !Rows.IsEmpty() ? Measure(Rows, FMath::Max(ContentWidth - 12.0f, 1.0f), Scale) : 0.0f;
    // Rounds up to a whole scaled unit and adds one. A desired height of 100.3 at scale 1.5 is
    // 150.45, goes to 152, and comes back as about 101.3. MaxHeight caps the result, and only a
    // capped height turns the scroll bar on.
    LastHeight = Desired > 0.0f ? FMath::Min(MaxHeight, (std::ceil(Desired * Scale) + 1.0f) / Scale) : 0.0f;
    bScrollBar = Desired > LastHeight;
    if (!bScrollBar) bScrollToTop = true;
}

void FRZ_ConsoleStateWidget::AddRow(const FString& Text, const FString& Tooltip, TMap<FString, std::shared_ptr<FRZ_ConsoleStateRow>>& Used)
{
    const FString Key = (Text + TEXT("\n") + Tooltip).ToLower();
    std::shared_ptr<FRZ_ConsoleStateRow> Row;
    if (const std::shared_ptr<FRZ_ConsoleStateRow>* Cached = RowCache.Find(Key)) Row = *Cached;
    else if (const std::shared_ptr<FRZ_ConsoleStateRow>* Again = Used.Find(Key)) Row = std::make_shared<FRZ_ConsoleStateRow>(**Again);
    if (!Row)
    {
        Row = std::make_shared<FRZ_ConsoleStateRow>();
        Row->Text = Text;
        Row->Tooltip = Tooltip;
        Row->Background = FLinearColor(0.009f, 0.013f, 0.02f, CachedOpacity.Get(0.85f));
        ++RowsBuilt;
    }
    Rows.Add(Row);
    Used.Add(Key, Row);
}

// Clearing the revision makes the next UpdateSummary run a full layout, which refills the emptied
// lists.
void FRZ_ConsoleStateWidget::Release()
{
    RowCache.Reset();
    Rows.Reset();
    CachedRevision.Reset();
}

// Reading the request also clears it, so one request moves the list once.
bool FRZ_ConsoleStateWidget::TakeScrollToTop()
{
    const bool bTake = bScrollToTop;
    bScrollToTop = false;
    return bTake;
}
