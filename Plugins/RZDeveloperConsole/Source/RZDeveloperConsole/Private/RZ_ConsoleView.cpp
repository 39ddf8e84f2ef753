// The console view's model: the panels and switches copied from the settings, the keys the view
// routes (the toggle-console key, the switches' chords, the favourite and common shortcuts), the
// input line's limit, and what the layout reads (colours, output slices, relative times, the log).

#include "RZ_ConsoleView.h"
#include "RZ_ConsoleViewWidget.h"

#include "RZ_ConsoleCommands.h"
#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleWidgets.h"

#include <cmath>

namespace RZ_Console
{
FLinearColor GetOutputColor(ERZ_ConsoleOutputLevel Level)
{
    switch (Level)
    {
    case ERZ_ConsoleOutputLevel::Warning: return FLinearColor(1.00f, 0.73f, 0.20f, 1.0f);
    case ERZ_ConsoleOutputLevel::Error:
    case ERZ_ConsoleOutputLevel::Fatal: return FLinearColor(1.00f, 0.45f, 0.35f, 1.0f);
    case ERZ_ConsoleOutputLevel::Verbose:
    case ERZ_ConsoleOutputLevel::VeryVerbose: return FLinearColor(0.50f, 0.56f, 0.63f, 1.0f);
    default: return FLinearColor(0.80f, 0.85f, 0.90f, 1.0f);
    }
}

// Cuts a slice out of a record's output. A message has one level and one category, both taken from
// the span at Offset, so a slice that crosses into another span shows that text in the first one's
// level.
FRZ_ConsoleOutputMessage GetRecordOutput(const FRZ_ConsoleRecord& Record, int32 Offset, int32 Length)
{
    FRZ_ConsoleOutputMessage Message;
    // Carriage returns go after the cut, so Offset and Length count characters of the stored
    // output and the text may come out shorter than Length.
    Message.Text = Record.Output.Mid(Offset, Length).Replace(TEXT("\r"), TEXT(""));
    Message.Level = ERZ_ConsoleOutputLevel::Log;
    // The last span that starts at or before Offset, if it reaches it.
    const TArray<FRZ_ConsoleOutputSpan>& Spans = Record.OutputSpans;
    // Binary search, which needs the spans sorted by Start. Low ends as the number of spans
    // starting at or before Offset: with starts 0, 10 and 25 and Offset 12 it ends at 2, so the
    // candidate is the span at index 1.
    int32 Low = 0;
    int32 High = Spans.Num();
    while (Low < High)
    {
        const int32 Middle = (Low + High) / 2;
        if (Spans[Middle].Start <= Offset) Low = Middle + 1;
        else High = Middle;
    }
    // An Offset before the first span or in a gap between spans keeps the Log level and an empty
    // category.
    if (Low > 0 && Offset < Spans[Low - 1].Start + Spans[Low - 1].Length)
    {
        Message.Level = Spans[Low - 1].Level;
        Message.Category = Spans[Low - 1].Category;
    }
    return Message;
}

FString TimeAgo(const FString& Timestamp, const FDateTime& Now)
{
    FDateTime Then;
    if (!FDateTime::ParseIso8601(Timestamp, Then)) return FString();
    // A timestamp ahead of Now counts as zero seconds ago, not as a negative age.
    const long long Seconds = FMath::Max<long long>(0, static_cast<long long>(std::floor((Now - Then).GetTotalSeconds())));
    // Units are cut, not rounded: 90 seconds read as 1m and 7199 seconds as 1h.
    if (Seconds <= 59) return FString::Printf(TEXT("%llds ago"), Seconds);
    if (Seconds <= 3599) return FString::Printf(TEXT("%lldm ago"), Seconds / 60);
    if (Seconds <= 86399) return FString::Printf(TEXT("%lldh ago"), Seconds / 3600);
    return FString::Printf(TEXT("%lldd ago"), Seconds / 86400);
}

namespace
{
constexpr float ToolbarSpacingX = 6.0f;
constexpr float ToolbarSpacingY = 4.0f;

// The wrap box's arrangement of the children that are not collapsed; its height.
float WrapToolbar(const TArray<FRZ_ConsoleToolbarChild>& Children, float WrapSize, TArray<FRZ_ConsoleToolbarLayout::FPlace>& OutPlaces)
{
    // One place for each child, so indices match Children; a collapsed child keeps the default
    // place.
    OutPlaces.Init(FRZ_ConsoleToolbarLayout::FPlace{}, Children.Num());
    float X = 0.0f;
    float Y = 0.0f;
    float LineHeight = 0.0f;
    bool bLineStart = true;
    bool bAny = false;
    for (int32 Index = 0; Index < Children.Num(); ++Index)
    {
        const FRZ_ConsoleToolbarChild& Child = Children[Index];
        if (Child.bCollapsed) continue;
        // The first child of a line is placed even if it is wider than the box, since wrapping it
        // would only leave an empty line. With a wrap size of 100, widths 40, 50 and 20 put the
        // second at 46, ending at 96; the third would end at 122 and starts a new line.
        if (!bLineStart && X + ToolbarSpacingX + Child.Width > WrapSize)
        {
            Y += LineHeight + ToolbarSpacingY;
            X = LineHeight = 0.0f;
            bLineStart = true;
        }
        const float Left = bLineStart ? X : X + ToolbarSpacingX;
        OutPlaces[Index] = {Left, Y};
        X = Left + Child.Width;
        LineHeight = FMath::Max(LineHeight, Child.Height);
        bLineStart = false;
        bAny = true;
    }
    return bAny ? Y + LineHeight : 0.0f;
}
} // namespace

// Stretches the child at GapIndex over the width the others leave free, which pushes the children
// after it to the right edge, then wraps the row. An index outside the array means no gap.
FRZ_ConsoleToolbarLayout LayoutToolbar(const TArray<FRZ_ConsoleToolbarChild>& Children, int32 GapIndex, float Width)
{
    FRZ_ConsoleToolbarLayout Layout;
    // At least one unit wide, so a toolbar not yet measured still gets a layout.
    const float WrapSize = FMath::Max(Width, 1.0f);
    int32 Count = 0;
    float Sum = 0.0f;
    float Tallest = 0.0f;
    for (int32 Index = 0; Index < Children.Num(); ++Index)
    {
        if (Children[Index].bCollapsed) continue;
        // The gap counts here because spacing surrounds it too, but its own width and height stay
        // out of the sums.
        ++Count;
        if (Index == GapIndex) continue;
        Sum += Children[Index].Width;
        Tallest = FMath::Max(Tallest, Children[Index].Height);
    }
    TArray<FRZ_ConsoleToolbarChild> Arranged = Children;
    if (Arranged.IsValidIndex(GapIndex))
    {
        // Width 400 with children of 100 and 80 around the gap leaves 400 - 180 - 2 * 6 = 208.
        // Rounding down keeps the row within the wrap size; when the children do not fit, the gap
        // is zero and they wrap.
        Layout.GapWidth = Count == 0 ? 0.0f : std::floor(FMath::Max(0.0f, WrapSize - Sum - static_cast<float>(Count - 1) * ToolbarSpacingX));
        Arranged[GapIndex].Width = Layout.GapWidth;
        // No height, so a gap that lands alone on a line adds nothing but the spacing.
        Arranged[GapIndex].Height = 0.0f;
    }
    Layout.Height = WrapToolbar(Arranged, WrapSize, Layout.Places);
    // What wrapping adds to a single row: two lines of height 20 take 44, so 24 extra.
    Layout.ExtraHeight = FMath::Max(0.0f, Layout.Height - Tallest);
    return Layout;
}
} // namespace RZ_Console

// The settings are the source and these members are copies, so each switch writes the setting
// first and then comes through here.
void URZ_ConsoleSubsystem::ApplyPanelPreferences()
{
    const URZ_ConsoleEditorSettings& Settings = *URZ_ConsoleEditorSettings::Get();
    bLibrary = Settings.bShowHistory;
    bLog = Settings.bShowLog;
    bCommon = Settings.bShowCommon;
    bFavourites = Settings.bShowFavourites;
    bGroups = Settings.bShowGroups;
    // Compared before the copy below overwrites the old value, so the summary is reset only when
    // it goes from shown to hidden.
    if (bStateSummary && !Settings.bShowStateSummary) ResetStateSummary();
    bStateSummary = Settings.bShowStateSummary;
    bAutoCloseOnExecute = Settings.bAutoCloseOnExecute;
    bOverrideDefaultConsole = Settings.bOverrideDefaultConsole;
    bMaximized = Settings.bMaximized;
    bAutoScrollToLatest = Settings.bAutoScrollToLatest;
    BackgroundOpacity = URZ_ConsoleEditorSettings::GetBackgroundOpacity();
    // During a drag PanelHeight is ahead of the stored height, and copying would make the panel
    // jump back.
    if (!bResizingPanel) PanelHeight = URZ_ConsoleEditorSettings::GetPanelHeight();
}

void URZ_ConsoleSubsystem::FlushPanelHeight()
{
    // Writes the height once at the end of a drag; without a drag there is nothing to store.
    if (!bResizingPanel) return;
    bResizingPanel = false;
    URZ_ConsoleEditorSettings::FlushPanelHeight(PanelHeight);
}

void URZ_ConsoleSubsystem::SetPanelVisible(ERZ_ConsoleUIToggle Panel, bool bEnabled)
{
    URZ_ConsoleEditorSettings::SetToggle(Panel, bEnabled);
    ApplyPanelPreferences();
}

void URZ_ConsoleSubsystem::SetSidePanels(bool bShowCommon, bool bShowFavourites)
{
    // Both settings are written before the single copy, so the two panels change together.
    URZ_ConsoleEditorSettings::SetToggle(ERZ_ConsoleUIToggle::Common, bShowCommon);
    URZ_ConsoleEditorSettings::SetToggle(ERZ_ConsoleUIToggle::Favourites, bShowFavourites);
    ApplyPanelPreferences();
}

void URZ_ConsoleSubsystem::SetMaximized(bool bEnabled)
{
    SetPanelVisible(ERZ_ConsoleUIToggle::Maximize, bEnabled);
}

void URZ_ConsoleSubsystem::SetAutoCloseOnExecute(bool bEnabled)
{
    SetPanelVisible(ERZ_ConsoleUIToggle::AutoClose, bEnabled);
}

void URZ_ConsoleSubsystem::SetAutoScrollToLatest(bool bEnabled)
{
    SetPanelVisible(ERZ_ConsoleUIToggle::AutoScroll, bEnabled);
}

void URZ_ConsoleSubsystem::ToggleUI(ERZ_ConsoleUIToggle Toggle)
{
    if (Toggle == ERZ_ConsoleUIToggle::None) return;
    // Turns over the stored setting, not the copied member, so it holds for every toggle kind
    // alike.
    SetPanelVisible(Toggle, !URZ_ConsoleEditorSettings::GetToggle(Toggle));
}

void URZ_ConsoleSubsystem::Insert(const FString& Command)
{
    // The new line did not come from the history, so no entry stays selected.
    SelectedHistoryId.Reset();
    SetLine(Command);
    UpdateSuggestions();
}

void URZ_ConsoleSubsystem::UpdateInputFromView(const FString& Text, int32 InCaret)
{
    if (!bVisible) return;
    // Cuts a long paste and pulls the caret back inside: with a limit of 4096, 5000 characters
    // with the caret at 4500 become 4096 with the caret at 4096.
    if (Text.Len() > MaxInputCharacters)
    {
        SelectedHistoryId.Reset();
        SetLine(Text.Left(MaxInputCharacters), FMath::Min(InCaret, MaxInputCharacters));
        UpdateSuggestions();
        // The number is written out in the text and has to change together with
        // MaxInputCharacters.
        Hint = TEXT("Input truncated to the 4096-character command limit.");
        bHintError = true;
        return;
    }
    // A report that changes neither text nor caret is dropped, so a view echoing a line set from
    // here does not disturb the state. The comparison respects case, because a change of case is
    // still an edit.
    if (Text.Equals(Input, ESearchCase::CaseSensitive) && InCaret == Caret) return;
    // Moving the caret alone keeps the selected history entry; editing the text lets go of it.
    if (!Text.Equals(Input, ESearchCase::CaseSensitive)) SelectedHistoryId.Reset();
    SetInput(Text, InCaret);
}

// The rest of the highlighted suggestion, to be drawn behind the caret: with god typed and GodMode
// highlighted it is Mode. Empty when there is nothing to add.
FString URZ_ConsoleSubsystem::GetInlineCompletion() const
{
    // While an update is pending the suggestions may belong to older text, and after one was
    // applied or a history entry chosen there is nothing left to complete.
    if (!bVisible || PendingSuggestionUpdate.IsValid() || Suggestions.WasApplied() || SelectedHistoryId.IsSet()) return FString();
    const TOptional<int32>& Highlighted = Suggestions.Selected;
    if (!Highlighted || *Highlighted < 0 || *Highlighted >= Suggestions.GetSuggestionCount()) return FString();
    // The caret must be at the end of both the line and the token, or the completion would be
    // drawn over text that follows.
    if (Caret != Input.Len() || Caret != Suggestions.TokenEnd || Suggestions.TokenStart > Caret) return FString();
    const FString Typed = Input.Mid(Suggestions.TokenStart, Caret - Suggestions.TokenStart);
    const FString Insert = Suggestions.GetSuggestionInsertText(*Highlighted);
    // Case is ignored in the match, so the typed part keeps its own case and the remainder takes
    // the suggestion's.
    if (!Insert.StartsWith(Typed, ESearchCase::IgnoreCase)) return FString();
    return Insert.Mid(Typed.Len());
}

// Reading clears the flag, so one handled shortcut swallows at most one character.
bool URZ_ConsoleSubsystem::TakeSwallowedCharacter()
{
    const bool bSwallow = bSwallowCharacter;
    bSwallowCharacter = false;
    return bSwallow;
}

bool URZ_ConsoleSubsystem::IsToggleConsoleKey(const FInputChord& Chord) const
{
    if (!FRZ_ConsoleCommands::Find()) return false;
    const bool bPlain = !Chord.bShift && !Chord.bCtrl && !Chord.bAlt && !Chord.bCmd;
    // The engine's console keys count only without modifiers, and only while the setting replaces
    // the default console.
    if (bOverrideDefaultConsole && bPlain && RZ_Console::GetConsoleKeys().Contains(Chord.Key)) return true;
    const FInputChord Toggle = FRZ_ConsoleCommands::GetConsoleShortcut();
    return Toggle.IsValidChord() && Toggle == Chord;
}

// Looks up the line a chord runs. Hidden panels take no part, and a favourite wins over a common
// command with the same chord.
TOptional<FString> URZ_ConsoleSubsystem::FindPanelShortcut(const FInputChord& Chord) const
{
    if (!bVisible || !FRZ_ConsoleCommands::Find()) return {};
    if (bFavourites)
    {
        for (int32 Slot = 0; Slot < FRZ_ConsoleCommands::NumFavouriteSlots && Slot < Favourites.Num(); ++Slot)
        {
            const FInputChord SlotChord = FRZ_ConsoleCommands::GetFavouriteChord(Slot);
            // A blank favourite does not claim its chord, so the search goes on to later slots and
            // the common commands.
            if (SlotChord.IsValidChord() && SlotChord == Chord && !Favourites[Slot].TrimStartAndEnd().IsEmpty()) return Favourites[Slot];
        }
    }
    if (bCommon)
    {
        for (const FRZ_ConsoleCommonEntry& Entry : RZ_Console::GetCommonCommandTable())
        {
            const FInputChord CommonChord = FRZ_ConsoleCommands::GetCommonChord(Entry.Command.Id);
            if (CommonChord.IsValidChord() && CommonChord == Chord) return Entry.Command.Command;
        }
    }
    return {};
}

namespace
{
ERZ_ConsoleInputKey ConsoleKeyOf(const FKey& Key)
{
    const FName Name = Key.GetFName();
    if (Name == TEXT("Tab")) return ERZ_ConsoleInputKey::Tab;
    if (Name == TEXT("Enter")) return ERZ_ConsoleInputKey::Enter;
    if (Name == TEXT("Escape")) return ERZ_ConsoleInputKey::Escape;
    if (Name == TEXT("Up")) return ERZ_ConsoleInputKey::Up;
    if (Name == TEXT("Down")) return ERZ_ConsoleInputKey::Down;
    return ERZ_ConsoleInputKey::Other;
}
} // namespace

// Tries the console key, then the switches, then panel shortcuts, then the input line's keys; the
// first match wins. True means the key is used up, false leaves it to the text box.
bool URZ_ConsoleSubsystem::HandleViewKey(const FInputChord& Chord, bool bRepeat)
{
    if (!bVisible) return false;
    if (IsToggleConsoleKey(Chord))
    {
        // A held key repeats; the repeats are consumed without acting again.
        if (!bRepeat) CloseView();
        return true;
    }
    if (FRZ_ConsoleCommands::Find())
    {
        // Covers the values from 1 up to Groups, so a toggle numbered after Groups would not be
        // reached by its chord.
        for (int32 Value = 1; Value <= static_cast<int32>(ERZ_ConsoleUIToggle::Groups); ++Value)
        {
            const ERZ_ConsoleUIToggle Toggle = static_cast<ERZ_ConsoleUIToggle>(Value);
            const FInputChord ToggleChord = FRZ_ConsoleCommands::GetToggleChord(Toggle);
            if (!ToggleChord.IsValidChord() || !(ToggleChord == Chord)) continue;
            // The same key press may also type a character; this flag keeps it out of the input
            // line. It is set for repeats too, since a held key goes on typing.
            bSwallowCharacter = true;
            if (!bRepeat)
            {
                // A script layout hears of the toggle; its default turns the setting over.
                if (View) View->ToggleUI(static_cast<uint8>(Toggle));
                else ToggleUI(Toggle);
            }
            return true;
        }
    }
    if (const TOptional<FString> Line = FindPanelShortcut(Chord))
    {
        bSwallowCharacter = true;
        if (!bRepeat) Execute(*Line, TEXT("Console"), false);
        return true;
    }
    const ERZ_ConsoleInputKey Key = ConsoleKeyOf(Chord.Key);
    // Ordinary typing ends here and goes on to the text box.
    if (Key == ERZ_ConsoleInputKey::Other) return false;
    return HandleInputKey({Key, Chord.bShift, Chord.bCtrl});
}

bool URZ_ConsoleSubsystem::HandleViewMouseWheel(ERZ_ConsoleViewList List, float WheelDelta)
{
    switch (List)
    {
    case ERZ_ConsoleViewList::Suggestions:
        // The wheel moves the visible page and leaves the selection where it is.
        SuggestionOffset = RZ_Console::WheelScrollOffset(SuggestionOffset, WheelDelta, WheelRowsPerNotch, SuggestionPageSize, GetSuggestionCount());
        return true;
    case ERZ_ConsoleViewList::History:
        HistoryOffset = RZ_Console::WheelScrollOffset(HistoryOffset, WheelDelta, WheelRowsPerNotch, HistoryPageSize, HistoryLineCount);
        return true;
    default: return false;
    }
}

// Has no visibility test, unlike HandleViewKey, because this is how the key opens a closed view.
bool URZ_ConsoleSubsystem::HandleViewportKey(const FInputChord& Chord, bool bRepeat)
{
    if (!IsToggleConsoleKey(Chord)) return false;
    if (!bRepeat) ToggleView();
    return true;
}

FString URZ_ConsoleSubsystem::GetLog()
{
    // The joined text is rebuilt only when the log's revision has moved, so repeated reads between
    // messages do not walk the log.
    if (!CachedLogRevision || *CachedLogRevision != GetLogRevision())
    {
        CachedLog.Reset();
        for (const FRZ_ConsoleOutputMessage& Message : GetLogMessages()) CachedLog += Message.Text;
        CachedLogRevision = GetLogRevision();
    }
    return CachedLog;
}

// Joins neighbours of equal level and category, keeping the order. Log a, Log b, Warning c, Log d
// become three messages: ab, c and d.
TArray<FRZ_ConsoleOutputMessage> URZ_ConsoleSubsystem::GetMergedLogMessages() const
{
    TArray<FRZ_ConsoleOutputMessage> Merged;
    for (const FRZ_ConsoleOutputMessage& Message : GetLogMessages())
    {
        // Categories that differ only in case are joined, and the first one's spelling stays.
        if (!Merged.IsEmpty() && Merged.Last().Level == Message.Level && Merged.Last().Category.Equals(Message.Category, ESearchCase::IgnoreCase))
        {
            Merged.Last().Text += Message.Text;
            continue;
        }
        Merged.Add(Message);
    }
    return Merged;
}

// Joined anew on each call, without the cache GetLog uses.
FString URZ_ConsoleSubsystem::GetLogTailText() const
{
    FString Tail;
    for (const FRZ_ConsoleOutputMessage& Message : GetLogTail()) Tail += Message.Text;
    return Tail;
}
