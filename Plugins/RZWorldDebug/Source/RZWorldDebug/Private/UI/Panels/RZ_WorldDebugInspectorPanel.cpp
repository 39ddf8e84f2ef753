/*
 * Draws the inspector for the map's current selection: a header card with selection lists and a
 * property filter, then the rows of details, and also the map's context menu. Drawing goes through
 * the UMM calls, whose containers are opened and closed in order, while the session supplies the
 * selected entry, the frame and the filter text. A click that changes the selection is remembered
 * during drawing and applied at the end, so the rows of one pass all describe the same entry. An
 * entry's console command passes one shared check, both when the Run button is offered and again
 * when it is pressed, before a quoted command line goes to the console.
 */
#include "UI/RZ_WorldDebugInspectorPanel.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Components/PanelWidget.h"
#include "HAL/IConsoleManager.h"
#include "Layers/RZ_WorldDebugInspector.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "MM.h"
#include "MMWidget.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_ConsoleSubsystem.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UI/RZ_WorldDebugPanelBlocks.h"
#include "UI/RZ_WorldDebugQuickSelect.h"
#include "UI/RZ_WorldDebugWindow.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/WeakObjectPtr.h"

#include <algorithm>
#include <cstdint>
#include <string>

IMPLEMENT_CLASS(URZ_WorldDebugContextMenu)
    .Property("Window", &ThisClass::Window, CPF_None);

namespace
{
const FLinearColor& InspectorPanel_Accent = FRZ_WorldDebugPalette::Accent;
const FLinearColor& InspectorPanel_Muted = FRZ_WorldDebugPalette::Muted;
const FLinearColor InspectorPanel_White(1.0f, 1.0f, 1.0f, 1.0f);

// Bold comes before the tooltip here, but DrawWorldDebugLabelRow takes the tooltip first, so the
// last two arguments change places in the call.
void InspectorPanel_LabelRow(const FString& Text, float Size, const FLinearColor& Color, bool bBold = false, const FString& Tooltip = FString())
{
    DrawWorldDebugLabelRow(Text, Size, Color, Tooltip, bBold);
}

void InspectorPanel_FactRow(const FRZ_WorldDebugFact& Fact)
{
    DrawWorldDebugInfoRow(Fact.Label, Fact.Value, static_cast<uint8>(Fact.Severity));
}

bool InspectorPanel_ContainsKey(const TArray<FString>& Keys, const FString& Key)
{
    for (const FString& Each : Keys)
    {
        if (RZWorldDebug::KeysEqual(Each, Key)) return true;
    }
    return false;
}

// One code point of UTF-8 text at Index (advanced past it); unset for a byte that starts no valid sequence.
std::optional<uint32> InspectorPanel_NextCodePoint(const std::string& Text, size_t& Index)
{
    const auto Byte = [&](size_t At) { return static_cast<uint8>(Text[At]); };
    // Index must be below Text.size(); the loop in SanitizeWorldDebugCommandArgument ensures this.
    // Each path below moves Index by at least one byte, which is what lets that loop end on
    // malformed text.
    const uint8 Lead = Byte(Index);
    int32 Extra = 0;
    uint32 Point = 0;
    if (Lead < 0x80) { ++Index; return Lead; }
    // The lead byte's high bits give the number of continuation bytes and its low bits start the
    // value: 0xE2 gives Extra 2 and Point 0x02. A stray continuation byte such as 0x82 fits no
    // pattern and is skipped alone.
    if ((Lead & 0xE0) == 0xC0) { Extra = 1; Point = Lead & 0x1F; }
    else if ((Lead & 0xF0) == 0xE0) { Extra = 2; Point = Lead & 0x0F; }
    else if ((Lead & 0xF8) == 0xF0) { Extra = 3; Point = Lead & 0x07; }
    else { ++Index; return std::nullopt; }
    // Index + Extra is the position of the sequence's last byte. If the text ends before it, just
    // the lead byte is skipped and the bytes after it are judged on their own.
    if (Index + Extra >= Text.size()) { ++Index; return std::nullopt; }
    for (int32 I = 1; I <= Extra; ++I)
    {
        if ((Byte(Index + I) & 0xC0) != 0x80) { ++Index; return std::nullopt; }
        // Each continuation byte adds six bits. For E2 82 AC the value goes from 0x02 to 0x82 and
        // then to 0x20AC.
        Point = (Point << 6) | (Byte(Index + I) & 0x3F);
    }
    // Indexed by Extra, this is the smallest value that needs that many extra bytes. It rejects
    // overlong forms: C0 A2 would decode to 0x22, a double quote, but 0x22 is below 0x80.
    // Surrogates and values above 0x10FFFF are rejected by the same line.
    static constexpr uint32 Smallest[] = {0, 0x80, 0x800, 0x10000};
    if (Point < Smallest[Extra] || Point > 0x10FFFF || (Point >= 0xD800 && Point <= 0xDFFF)) { ++Index; return std::nullopt; }
    Index += Extra + 1;
    return Point;
}

// Takes a decoded code point, not a byte, because a C1 control such as 0x85 is stored as two bytes
// (C2 85) and the byte 0x85 may also be part of an ordinary character. The space, 0x20, is kept.
bool InspectorPanel_IsDroppedFromArgument(uint32 Point)
{
    // C0 and C1 controls (line breaks and tabs among them), DEL, the Unicode line and paragraph
    // separators, double quotes and the console's command separators.
    return Point < 0x20 || (Point >= 0x7F && Point <= 0x9F) || Point == 0x2028 || Point == 0x2029 || Point == '"' || Point == ';' ||
           Point == '|';
}
}

TRZ_WorldDebugRegistry<FRZ_WorldDebugCommandPermit>& GetWorldDebugCommandPermitRegistry()
{
    // Built on the first call and shared by all callers, so code that registers during static
    // initialization finds a constructed registry.
    static TRZ_WorldDebugRegistry<FRZ_WorldDebugCommandPermit> Registry;
    return Registry;
}

// Filters the argument one code point at a time and leaves out malformed bytes and dropped
// characters without a replacement: a";b becomes ab. The result can be empty although the argument
// was not.
FString SanitizeWorldDebugCommandArgument(const FString& Argument)
{
    const std::string& Text = Argument.ToStdString();
    std::string Kept;
    Kept.reserve(Text.size());
    for (size_t Index = 0; Index < Text.size();)
    {
        // Decoding moves Index, so the start is kept in order to copy the character's original
        // bytes unchanged.
        const size_t Start = Index;
        const std::optional<uint32> Point = InspectorPanel_NextCodePoint(Text, Index);
        if (!Point || InspectorPanel_IsDroppedFromArgument(*Point)) continue;
        Kept.append(Text, Start, Index - Start);
    }
    return FString(std::move(Kept));
}

std::optional<FString> MakeWorldDebugCommandLine(const FString& Command, const FString& Argument)
{
    // A command with an unsuitable character is refused, whereas an argument is cleaned. Dropping
    // characters from a command could turn it into the name of a different one.
    if (Command.IsEmpty()) return std::nullopt;
    for (const char C : Command.ToStdString())
    {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the <= 0x20
        // test, so the command would be refused as if it held a control character.
        const uint8 Byte = static_cast<uint8>(C);
        if (Byte <= 0x20 || Byte == 0x7F || C == '"' || C == ';' || C == '|') return std::nullopt;
    }
    FString Line = Command;
    // The quotes keep an argument with spaces in one piece. Double quotes are dropped from the
    // argument and refused in the command, so these two are the only ones in the line: command Foo
    // with argument a;b c gives Foo "ab c".
    if (!Argument.IsEmpty()) Line += TEXT(" \"") + SanitizeWorldDebugCommandArgument(Argument) + TEXT("\"");
    // The limit applies to the finished line, quotes included. A line that is too long gives no
    // result, since a shortened one could mean something else.
    if (Line.Len() > RZWorldDebug::MaxCommandLineLength) return std::nullopt;
    return Line;
}

bool IsKnownWorldDebugConsoleObject(const FString& Command)
{
    return !Command.IsEmpty() && IConsoleManager::Get().FindConsoleObject(*Command) != nullptr;
}

// Decides whether the entry's command may run with this argument. The console object, the listed
// arguments and the form of the line are checked for each frame; the permits come last and matter
// just for a frame that was not captured locally.
bool CanRunWorldDebugEntryCommand(URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry, const FString& Argument)
{
    if (!IsKnownWorldDebugConsoleObject(Entry.Command)) return false;
    // An empty list puts no limit on the argument. With a list, the argument must equal one of its
    // items, ignoring case, so an empty argument passes only if the list holds an empty item.
    if (!Entry.Arguments.IsEmpty())
    {
        bool bListed = false;
        for (const FString& Each : Entry.Arguments) bListed = bListed || Each.Equals(Argument, ESearchCase::IgnoreCase);
        if (!bListed) return false;
    }
    if (!MakeWorldDebugCommandLine(Entry.Command, Argument)) return false;
    if (Session.CurrentFrame.bLocalCapture) return true;
    // A peer's frame: only a command a local provider vouches for, with an argument it knows here.
    for (const FRZ_WorldDebugCommandPermit& Permit : GetWorldDebugCommandPermitRegistry().GetSorted())
    {
        // The first permit for the command decides, and later permits for the same command are not
        // consulted.
        if (!Permit.Command.Equals(Entry.Command, ESearchCase::IgnoreCase)) continue;
        if (Argument.IsEmpty()) return true;
        // A permit without an IsKnownArgument function allows the command on its own but refuses
        // it with an argument.
        return Permit.IsKnownArgument && Permit.IsKnownArgument(Session, Argument);
    }
    return false;
}

void RunWorldDebugEntryCommand(URZ_WorldDebugSession& Session)
{
    APlayerController* Controller = Session.GetPlayerController();
    const FRZ_WorldDebugEntry* Entry = Session.GetSelectedEntry();
    if (!Controller || !Entry || Entry->Command.IsEmpty()) return;
    // The entry and the argument are read from the session at the moment of running, so the check
    // is repeated here for callers that did not make it themselves.
    if (!CanRunWorldDebugEntryCommand(Session, *Entry, Session.CommandArguments)) return;
    URZ_ConsoleSubsystem* Console = URZ_ConsoleSubsystem::ForPlayer(Controller);
    if (!Console) return;
    const std::optional<FString> Line = MakeWorldDebugCommandLine(Entry->Command, Session.CommandArguments);
    if (!Line) return;
    Console->Execute(*Line, TEXT("World Debug"), true);
}

// Decides which entries the details list as related. Parent and requester links count in both
// directions; the area test works one way, from a selected cell to a positioned entry that is not
// a cell.
bool ListsWorldDebugRelatedObservation(const FRZ_WorldDebugEntry& Selected, const FRZ_WorldDebugEntry& Other)
{
    if (!IsRelatedWorldDebugObservation(Selected, Other)) return false;
    if (RZWorldDebug::KeysEqual(Other.Parent, Selected.Key) || RZWorldDebug::KeysEqual(Selected.Parent, Other.Key)) return true;
    if (InspectorPanel_ContainsKey(Selected.Requesters, Other.Key) || InspectorPanel_ContainsKey(Other.Requesters, Selected.Key)) return true;
    if (!Selected.bCell || Other.bCell || !Other.bHasPosition) return false;
    // Extent is half the cell's size, and the edges do not count. A cell at X 0 with extent 100
    // takes in an object at X 99 but not one at X 100. Z is ignored.
    return Other.Position.X > Selected.Position.X - Selected.Extent.X && Other.Position.X < Selected.Position.X + Selected.Extent.X &&
           Other.Position.Y > Selected.Position.Y - Selected.Extent.Y && Other.Position.Y < Selected.Position.Y + Selected.Extent.Y;
}

const FEditableTextBoxStyle& MakeWorldDebugFilterTextBoxStyle()
{
    // Built once from the default style and then shared, so the header can compare a box's style
    // with it on each draw. The three backgrounds have the same fill and differ in their outline
    // colour.
    static const FEditableTextBoxStyle Style = [] {
        FEditableTextBoxStyle Built = FEditableTextBoxStyle::GetDefault();
        const FLinearColor& Fill = FRZ_WorldDebugPalette::DarkFill;
        Built.BackgroundImageNormal = FSlateRoundedBoxBrush(Fill, 3.0f, FLinearColor(0.34f, 0.43f, 0.52f, 0.5f), 1.0f);
        Built.BackgroundImageHovered = FSlateRoundedBoxBrush(Fill, 3.0f, FLinearColor(0.28f, 0.84f, 1.0f, 0.7f), 1.0f);
        Built.BackgroundImageFocused = FSlateRoundedBoxBrush(Fill, 3.0f, FLinearColor(0.28f, 0.84f, 1.0f, 1.0f), 1.0f);
        Built.Padding = FMargin(8.0f, 5.0f, 8.0f, 5.0f);
        Built.Font.TypefaceFontName = FName(TEXT("Regular"));
        Built.Font.Size = 10.0f;
        Built.ForegroundColor = FRZ_WorldDebugPalette::Text;
        return Built;
    }();
    return Style;
}

void DrawWorldDebugInspectorHeader(URZ_WorldDebugSession& Session)
{
    const FRZ_WorldDebugEntry* Entry = Session.GetSelectedEntry();
    // Kept apart from Entry because a key can stay selected while the frame has no entry for it.
    // That gives three cases below: entry found, nothing selected, and selected but not observed.
    const bool bSelected = !Session.SelectedKey.IsEmpty();
    UMM::Padding(0.0f, 0.0f, 0.0f, 8.0f);
    // The card's pointer is kept because the filter box further down takes its width from it.
    UPanelWidget* Card = bSelected ? UMM::BeginRoundedBorder(FLinearColor(0.025f, 0.065f, 0.09f, 1.0f), 4.0f, FLinearColor(0.28f, 0.84f, 1.0f, 0.6f), 1.0f)
                                   : UMM::BeginRoundedBorder(FLinearColor(0.009f, 0.013f, 0.02f, 1.0f), 4.0f, FLinearColor(0.34f, 0.43f, 0.52f, 0.2f), 1.0f);
    UMM::PaddingUniform(10.0f);
    // In these panels End closes vertical and horizontal boxes; a border or size box gets no End
    // of its own. A new box needs its End, or the widgets after it land in the wrong container.
    UMM::BeginVerticalBox();
    InspectorPanel_LabelRow(TEXT("Selected"), 9.0f, bSelected ? InspectorPanel_Accent : InspectorPanel_Muted);
    UMM::Padding(0.0f, 7.0f, 0.0f, 4.0f);
    if (Entry) InspectorPanel_LabelRow(Entry->Label, 12.0f, InspectorPanel_White);
    else if (!bSelected) InspectorPanel_LabelRow(TEXT("Nothing selected"), 12.0f, InspectorPanel_Muted);
    else InspectorPanel_LabelRow(TEXT("Awaiting observation"), 12.0f, InspectorPanel_White);
    if (Entry)
    {
        InspectorPanel_LabelRow(DescribeWorldDebugEntryGeometry(*Entry), 9.0f, InspectorPanel_Muted);
        const FRZ_WorldDebugLayerDefinition* Definition = FindWorldDebugLayerDefinition(Entry->Layer);
        // A layer without a definition has no marker style, so the state is then shown in white.
        const FLinearColor StateColor = Definition ? GetWorldDebugMarkerStyle(*Definition, *Entry).StateColor : InspectorPanel_White;
        InspectorPanel_LabelRow(DescribeWorldDebugEntryState(*Entry), 10.0f, StateColor);
        if (!Entry->bStatsSummary) NotifyWorldDebugInspectorAdapters(Session, *Entry);
    }
    else
    {
        UMM::PaddingHV(0.0f, 3.0f);
        InspectorPanel_LabelRow(bSelected ? TEXT("The selection is retained outside capture coverage.") : TEXT("Use map or Quick-Select."), 9.0f,
                                InspectorPanel_Muted);
    }
    // The members of a multi-selection, and the other observations at the selection's place.
    if (URZ_WorldDebugQuickSelect* Selection = AddWorldDebugQuickSelect(TEXT("inspector.selection")))
    {
        Selection->ShowSelection(&Session);
        // With fewer than two selected keys the list is placed but collapsed, as the header
        // already names a single selection.
        Selection->SetVisibility(Session.SelectedKeys.Num() < 2 ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
        ShowWorldDebugQuickSelectToolTip(*Selection);
    }
    if (URZ_WorldDebugQuickSelect* Overlaps = AddWorldDebugQuickSelect(TEXT("inspector.overlaps")))
    {
        Overlaps->ShowOverlaps(&Session, Session.ViewSize);
        // The label count must be read after ShowOverlaps, since it decides whether the list is
        // shown.
        Overlaps->SetVisibility(Overlaps->GetOptionLabelCount() == 0 ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
        ShowWorldDebugQuickSelectToolTip(*Overlaps);
    }
    UMM::Padding(0.0f, 9.0f, 0.0f, 0.0f);
    UMM::BeginHorizontalBox();
    // No button is drawn without a selection. The click is kept until the end of the function
    // because Entry and bSelected describe the selection that is being drawn.
    const bool bDeselect = bSelected && DrawWorldDebugToggleButton(TEXT("Deselect"), TEXT("deselect"));
    UMM::End();
    const FString Feedback = Session.FeedbackText;
    if (!Feedback.IsEmpty()) InspectorPanel_LabelRow(Feedback, 10.0f, InspectorPanel_Accent);
    UMM::End();
    UMM::Padding(0.0f, 0.0f, 0.0f, 8.0f);
    if (UEditableTextBox* Box = Cast<UEditableTextBox>(PlaceKeyedWorldDebugWidget(UEditableTextBox::StaticClass(), TEXT("inspector.filter"))))
    {
        const FEditableTextBoxStyle& Style = MakeWorldDebugFilterTextBoxStyle();
        // The style is set only when it differs, which spares the box a restyle on each draw.
        if (!(Box->WidgetStyle == Style)) Box->SetWidgetStyle(Style);
        Box->SetHintText(FText::FromString(TEXT("Filter properties by name or value...")));
        Box->SetClipping(EWidgetClipping::ClipToBounds);
        // As wide as the selection card above it (as last drawn, else as estimated).
        const UMMWidget* Drawn = UMM::GetCurrentWidget();
        const TOptional<FMMDrawnRect> CardRect = Drawn && Card ? Drawn->GetDrawnRect(Card) : TOptional<FMMDrawnRect>();
        const double CardWidth = CardRect ? CardRect->GetSize().X : (Drawn && Card ? Drawn->GetDesiredSize(Card).X : 0.0);
        // With no card or current widget the width is 0, so the box falls back to 120. A card of
        // 300 gives 300 and one of 90 gives 120.
        Box->MinimumDesiredWidth = float(std::max(CardWidth, 120.0));
        // Typing sets the filter; otherwise the box shows the filter (a cleared filter empties it).
        const TWeakObjectPtr<URZ_WorldDebugSession> WeakSession(&Session);
        // The handler stays with the box after this function returns, so it holds the session
        // weakly and does nothing once the session is gone.
        Box->OnTextChanged = [WeakSession](const FText& Typed) {
            if (URZ_WorldDebugSession* Live = WeakSession.Get()) Live->FilterText = Typed.ToString();
        };
        Box->SetText(FText::FromString(Session.FilterText));
    }
    if (bDeselect) Session.SelectKey(FString());
}

namespace
{
// The details' rows; the pending selection comes back.
std::optional<FString> InspectorPanel_DrawDetails(URZ_WorldDebugSession& Session)
{
    // Holds the key to select next. Sections and buttons may each set it, and the last one to do
    // so wins.
    std::optional<FString> Pending;
    const auto Section = [&](uint8 Number, const FRZ_WorldDebugEntry& Entry) {
        if (std::optional<FString> Key = GetWorldDebugInspectorSectionText(Session, Entry, Number)) Pending = MoveTemp(Key);
    };
    if (Session.bHasContextPoint)
    {
        // The point is in centimetres and shown in whole metres: 12345 appears as 123 m.
        DrawWorldDebugInfoRow(TEXT("Map XY"), FString::Printf(TEXT("%.0f, %.0f m"), Session.ContextPoint.X / 100.0, Session.ContextPoint.Y / 100.0));
        Session.DrawTravelActions();
    }
    const FRZ_WorldDebugEntry* Found = Session.GetSelectedEntry();
    if (!Found)
    {
        DrawWorldDebugMutedText(Session.SelectedKey.IsEmpty()
                                    ? TEXT("Select a cell, pawn or object.")
                                    : TEXT("Selection is outside capture coverage or no longer observed. This does not prove deletion."),
                                FString());
    }
    else
    {
        // A copy: a section may not change the frame, but the rows must not depend on that.
        const FRZ_WorldDebugEntry Entry = *Found;
        if (Entry.bStatsSummary)
        {
            DrawWorldDebugSectionHeader(TEXT("Type statistics"));
            for (const FRZ_WorldDebugFact& Fact : Entry.Facts)
            {
                if (Fact.bShowInInspector) InspectorPanel_FactRow(Fact);
            }
            // A statistics entry has no position, relations or commands to show. This return also
            // skips the session adapters, the omission counts and the availability list below.
            return Pending;
        }
        Section(0, Entry);
        if (!Entry.ContextName.IsEmpty()) DrawWorldDebugInfoRow(TEXT("Owner / location"), Entry.ContextName);
        if (!Entry.ContentSummary.IsEmpty()) DrawWorldDebugInfoRow(TEXT("Content"), Entry.ContentSummary);
        Section(1, Entry);
        DrawWorldDebugSectionHeader(TEXT("Observed data"));
        Section(2, Entry);
        DrawWorldDebugInfoRow(TEXT("Observer"), Session.CurrentFrame.Observer);
        InspectorPanel_FactRow(GetWorldDebugEntryPositionFact(Entry));
        if (!Entry.bDetailsAvailable)
        {
            UMM::PaddingHV(0.0f, 3.0f);
            InspectorPanel_LabelRow(TEXT("Details pending"), 9.0f, InspectorPanel_Muted, false,
                                    TEXT("Summary observation. Full details requested for this selection; awaiting a matching capture."));
        }
        for (const FRZ_WorldDebugFact& Fact : Entry.Facts)
        {
            if (Fact.bShowInInspector) InspectorPanel_FactRow(Fact);
        }
        Section(3, Entry);
        DrawWorldDebugSectionHeader(Entry.bCell ? TEXT("XY overlaps") : TEXT("Related observations"));
        for (const FRZ_WorldDebugEntry& Other : Session.CurrentFrame.Entries)
        {
            // Found is the entry inside the frame. The address of the copy, Entry, would match
            // nothing here, and the selection could be compared with itself.
            if (&Other == Found || !ListsWorldDebugRelatedObservation(Entry, Other)) continue;
            // The key makes each button distinct even when several observations share a label.
            if (DrawWorldDebugToggleButton(Other.Label, TEXT("select:") + Other.Key))
            {
                Pending = Other.Key;
                // The rest of the list is not drawn in this pass; the new selection is applied
                // once the details are done.
                break;
            }
        }
        if (IsKnownWorldDebugConsoleObject(Entry.Command))
        {
            DrawWorldDebugSectionHeader(TEXT("Console commands"));
            UMM::PaddingHV(0.0f, 3.0f);
            InspectorPanel_LabelRow(Entry.Command, 9.0f, InspectorPanel_Muted);
            // An empty argument takes the first listed one, so the choice starts on a value that
            // passes the list check.
            if (Session.CommandArguments.IsEmpty() && !Entry.Arguments.IsEmpty()) Session.CommandArguments = Entry.Arguments[0];
            if (!Entry.Arguments.IsEmpty())
            {
                Session.CommandArguments = UMM::ComboBox(TEXT("argument:") + Entry.Key, Entry.Arguments, Session.CommandArguments);
                if (UMMWidget* Widget = UMM::GetCurrentWidget())
                {
                    // ComboBox returns the chosen text, not its widget, so the widget is reached
                    // through the last declaration. This must come straight after the ComboBox
                    // call, before another widget is declared.
                    if (const FMMDeclaration* Combo = Widget->GetLastDeclaration()) ApplyWorldDebugComboBoxStyle(Combo->Widget);
                }
            }
            // Run only where it would run: a peer's command and argument are not offered.
            if (CanRunWorldDebugEntryCommand(Session, Entry, Session.CommandArguments) &&
                DrawWorldDebugToggleButton(TEXT("Run"), TEXT("run:") + Entry.Key + TEXT(":") + Entry.Command + TEXT(":") + Session.CommandArguments))
            {
                RunWorldDebugEntryCommand(Session);
            }
        }
    }
    // Reached with or without a selected entry, unlike the adapters that the header notifies for
    // one entry.
    NotifyWorldDebugInspectorAdaptersForSession(Session);
    for (const TPair<ERZ_WorldDebugLayer, int32>& Omission : Session.CurrentFrame.LayerOmissions)
    {
        if (Omission.Value > 0) DrawWorldDebugInfoRow(GetWorldDebugLayerLabel(Omission.Key) + TEXT(" omitted"), FString::FromInt(Omission.Value));
    }
    DrawWorldDebugSectionHeader(TEXT("Availability"));
    for (const FRZ_WorldDebugFact& Fact : Session.CurrentFrame.Availability)
    {
        // A fact takes two label rows, so the filter is tested for the pair before the box is
        // opened. A fact that fails leaves no empty box behind.
        if (!PassesWorldDebugPropertyFilter(Fact.Label, Fact.Value)) continue;
        UMM::Padding(0.0f, 3.0f, 0.0f, 5.0f);
        UMM::BeginVerticalBox();
        InspectorPanel_LabelRow(Fact.Label, 9.0f, InspectorPanel_Accent, true);
        UMM::PaddingHV(0.0f, 3.0f);
        InspectorPanel_LabelRow(Fact.Value, 9.0f, InspectorPanel_Muted);
        UMM::End();
    }
    return Pending;
}
}

void DrawWorldDebugInspectorDetails(URZ_WorldDebugSession& Session)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Inspector");
    int32& Hidden = Session.FilteredOutCount;
    // The counter lives in the session, so it is cleared before each draw; otherwise the counts of
    // successive draws would add up.
    Hidden = 0;
    std::optional<FString> Pending;
    {
        // Value rows whose label and value both miss the text are hidden and counted; headers, notes
        // and buttons always stay.
        const FRZ_WorldDebugPropertyFilterScope Filter(Session.FilterText.TrimStartAndEnd(), &Hidden);
        Pending = InspectorPanel_DrawDetails(Session);
    }
    // Applied after the rows are drawn and the filter scope has closed. An unset value means no
    // row asked for a change.
    if (Pending) Session.SelectKey(*Pending);
}

void DrawWorldDebugPCGTriggerCard(const FRZ_WorldDebugEntry& Entry)
{
    const FRZ_WorldDebugPCGTriggerDescription Trigger = DescribePCGTrigger(Entry);
    // The card is given twice: here as a data row through AddWorldDebugInspectorRow, and below as
    // widgets. A change to its text or colour belongs in both.
    FRZ_WorldDebugInspectorRow Card;
    Card.Kind = FRZ_WorldDebugInspectorRow::EKind::Card;
    Card.Label = TEXT("GENERATION TRIGGER");
    Card.Value = Trigger.Label;
    Card.Tooltip = Trigger.Description;
    // The card's glyph: code 27, 28 x 28 pixels.
    Card.Id = TEXT("glyph:27");
    Card.Color = Trigger.Color;
    AddWorldDebugInspectorRow(MoveTemp(Card));

    FLinearColor Tint = Trigger.Color;
    Tint.A = 0.15f;
    UMM::Padding(0.0f, 6.0f, 0.0f, 6.0f);
    UMM::BeginBorder(Tint);
    UMM::PaddingUniform(8.0f);
    UMM::BeginVerticalBox();
    UMM::Text(TEXT("GENERATION TRIGGER"), 9.0f, Trigger.Color, false, false);
    UMM::PaddingHV(0.0f, 3.0f);
    UMM::BeginHorizontalBox();
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::BeginSizeBox(28.0f, 28.0f);
    if (URZ_WorldDebugGlyph* Glyph = Cast<URZ_WorldDebugGlyph>(PlaceKeyedWorldDebugWidget(URZ_WorldDebugGlyph::StaticClass(), TEXT("trigger-glyph"))))
    {
        // The same glyph code as in the row's "glyph:27" above; the two must change together.
        Glyph->Kind = 27;
        Glyph->Layer = ERZ_WorldDebugLayer::PCG;
        Glyph->Trigger = Trigger.Trigger;
        Glyph->Color = Trigger.Color;
    }
    UMM::Fill(1.0f);
    UMM::PaddingHV(8.0f, 0.0f);
    UMM::Text(Trigger.Label, 11.0f, Trigger.Color, true, true);
    // Closes the horizontal box, and the next End closes the vertical one.
    UMM::End();
    UMM::End();
}

// ---- The map's context menu

FString FormatWorldDebugCompactVector(const FVector& Point)
{
    // Just an exact zero gets the short form. A point at X 0.001 is printed in full, as V(X=0.00,
    // Y=0.00, Z=0.00).
    if (Point.X == 0.0 && Point.Y == 0.0 && Point.Z == 0.0) return TEXT("V(0)");
    return FString::Printf(TEXT("V(X=%.2f, Y=%.2f, Z=%.2f)"), Point.X, Point.Y, Point.Z);
}

bool URZ_WorldDebugContextMenu::AddCommand(const FString& Label, const FString& Badge, const FString& Key, bool bHighlighted, UButton** OutButton)
{
    return DrawWorldDebugButton(Label, Badge, Key, bHighlighted, false, OutButton);
}

void URZ_WorldDebugContextMenu::Draw()
{
    URZ_WorldDebugSession* Session = Window ? Window->Session.Get() : nullptr;
    // Returns before a container is opened, so a menu without a window or session draws nothing.
    if (!Session) return;
    UMM::BeginSizeBox(255.0f, -1.0f);
    UMM::BeginBorder(FRZ_WorldDebugPalette::PopupFill);
    UMM::PaddingUniform(10.0f);
    UMM::BeginVerticalBox();
    DrawWorldDebugSectionHeader(TEXT("World position"));
    DrawWorldDebugMutedText(FormatWorldDebugCompactVector(Session->ContextPoint));
    Session->DrawTravelActions();
    UMM::End();
}
