// The console view's model: panels copied from the settings, the keys it routes (the console key,
// the switches' chords, favourite and common shortcuts), the input line's limit, and what the
// layout reads (colours, output slices, relative times).

#include "ConsoleTestPlayer.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "RZ_ConsoleCommands.h"
#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsolePersistence.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleStateWidget.h"
#include "RZ_ConsoleView.h"
#include "RZ_ConsoleWidgets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <unistd.h>

namespace
{
// The false passed first to the chord is Shift, which none of these tests uses; Ctrl and Alt
// follow in that order.
FInputChord Key(const TCHAR* Name, bool bCtrl = false, bool bAlt = false)
{
    return FInputChord(FKey(Name), false, bCtrl, bAlt);
}

// One local player's console with its view open, three favourites, the panel height and opacity
// at their defaults.
class FTwConsoleViewTest : public FTwConsolePlayerTest
{
protected:
    void SetUp() override
    {
        FOptions Options;
        Options.FolderPrefix = "tw_console_view_";
        Options.Favourites = {TEXT("tw.Test.View.One"), TEXT("tw.Test.View.Two"), TEXT("tw.Test.View.Three")};
        // Set explicitly, since tests below calculate from these numbers: the resize test starts
        // its drag from a height of 360.
        Options.Configure = [](URZ_ConsoleEditorSettings& Settings) {
            Settings.PanelHeight = 360.0f;
            Settings.BackgroundOpacity = 0.85f;
        };
        // An ASSERT inside SetUpConsole returns just from that helper. This wrapper stops SetUp as
        // well, so OpenView is not called on a console that was not created.
        ASSERT_NO_FATAL_FAILURE(SetUpConsole(Options));
        Console->OpenView();
    }
    // History is kept newest first, so index 0 is the last command run. With no history it gives
    // an empty string, which makes a comparison fail instead of reading an absent record.
    FString NewestCommand() const { return Console->GetHistory().IsEmpty() ? FString() : Console->GetHistory()[0].Command; }
};
} // namespace

TEST_F(FTwConsoleViewTest, OpeningCopiesThePanelsFromTheSettingsClamped)
{
    // SetUp has already opened the view, and the panels are copied at opening, so it has to be
    // closed before the settings are changed.
    Console->CloseView();
    URZ_ConsoleEditorSettings& Settings = *URZ_ConsoleEditorSettings::Get();
    Settings.bShowHistory = true;
    Settings.bShowFavourites = false;
    // Two kinds of bad value: 5000 is a number and is brought down to the limit of 1600, while NaN
    // has no nearest limit and is replaced by the default opacity, 0.85.
    Settings.PanelHeight = 5000.0f;
    Settings.BackgroundOpacity = std::numeric_limits<float>::quiet_NaN();
    Console->OpenView();
    EXPECT_TRUE(Console->bLibrary);
    EXPECT_FALSE(Console->bFavourites);
    EXPECT_TRUE(Console->bCommon);
    EXPECT_EQ(Console->PanelHeight, 1600.0f);
    EXPECT_EQ(Console->BackgroundOpacity, 0.85f);

    // The first flag is the common commands, the second the favourites. Each change goes to the
    // settings and to the open view together, so closing and opening again does not bring the old
    // state back.
    Console->SetSidePanels(false, true);
    EXPECT_FALSE(Settings.bShowCommon);
    EXPECT_TRUE(Settings.bShowFavourites);
    EXPECT_FALSE(Console->bCommon);
    EXPECT_TRUE(Console->bFavourites);
    Console->SetPanelVisible(ERZ_ConsoleUIToggle::Log, true);
    EXPECT_TRUE(Console->bLog);
    Console->SetMaximized(true);
    EXPECT_TRUE(Settings.bMaximized && Console->bMaximized);
}

TEST_F(FTwConsoleViewTest, AFavouriteShortcutRunsItsLineOnlyWhileFavouritesShow)
{
    // The digit counts from one, so Ctrl+2 runs the second favourite. The last argument of
    // HandleViewKey tells whether the press is a repeat from a held key.
    EXPECT_TRUE(Console->HandleViewKey(Key(TEXT("Two"), true), false));
    EXPECT_EQ(NewestCommand(), TEXT("tw.Test.View.Two"));
    EXPECT_TRUE(Console->TakeSwallowedCharacter()) << "the digit never reaches the input";
    // Taking the mark clears it, so one shortcut swallows one character and the next typed one
    // gets through.
    EXPECT_FALSE(Console->TakeSwallowedCharacter());

    // Only three favourites: Ctrl+4 runs nothing and is left to the view.
    const int32 Records = Console->GetHistory().Num();
    EXPECT_FALSE(Console->HandleViewKey(Key(TEXT("Four"), true), false));
    EXPECT_EQ(Console->GetHistory().Num(), Records);

    // Shows the common commands and hides the favourites. Ctrl+1 still has a favourite behind it,
    // so the hidden panel is what makes the key go unhandled.
    Console->SetSidePanels(true, false);
    EXPECT_FALSE(Console->HandleViewKey(Key(TEXT("One"), true), false));
    EXPECT_EQ(Console->GetHistory().Num(), Records);

    // A held common shortcut runs once.
    EXPECT_TRUE(Console->HandleViewKey(Key(TEXT("G"), true), false));
    // The repeat returns true although it runs nothing: the key stays the console's while it is
    // held, and the history grows by one record, not two.
    EXPECT_TRUE(Console->HandleViewKey(Key(TEXT("G"), true), true));
    EXPECT_EQ(Console->GetHistory().Num(), Records + 1);
    EXPECT_EQ(NewestCommand(), TEXT("god"));
}

TEST_F(FTwConsoleViewTest, ASwitchsChordFlipsItsSettingOncePerPress)
{
    // The flips below can be read just from a known start, so the test stops here if the history
    // panel is already showing.
    ASSERT_FALSE(Console->bLibrary);
    EXPECT_TRUE(Console->HandleViewKey(Key(TEXT("H"), true), false));
    EXPECT_TRUE(Console->bLibrary);
    EXPECT_TRUE(URZ_ConsoleEditorSettings::Get()->bShowHistory);
    EXPECT_TRUE(Console->HandleViewKey(Key(TEXT("H"), true), true));
    EXPECT_TRUE(Console->bLibrary) << "a repeat does not toggle again";
    // A new press, not a repeat, so the switch turns back off. The setting and the view's copy
    // were both on after the first press.
    EXPECT_TRUE(Console->HandleViewKey(Key(TEXT("H"), true), false));
    EXPECT_FALSE(Console->bLibrary);
    // A key no shortcut and no console key uses is left to the view.
    EXPECT_FALSE(Console->HandleViewKey(Key(TEXT("Q")), false));
}

TEST_F(FTwConsoleViewTest, TheConsoleKeyClosesTheViewPlainOnlyWhenOverridingTheDefaultConsole)
{
    // The override is off at this point, so the plain key is not handled and the view stays open.
    // With Alt it is the console's shortcut.
    EXPECT_FALSE(Console->HandleViewKey(Key(TEXT("Tilde")), false));
    EXPECT_TRUE(Console->IsViewOpen());
    // The repeat is consumed without closing. Otherwise holding the key that opened the view would
    // close it again at once.
    EXPECT_TRUE(Console->HandleViewKey(Key(TEXT("Tilde"), false, true), true));
    EXPECT_TRUE(Console->IsViewOpen()) << "a repeat closes nothing";
    EXPECT_TRUE(Console->HandleViewKey(Key(TEXT("Tilde"), false, true), false));
    EXPECT_FALSE(Console->IsViewOpen());

    // From the game: the same key opens it; with the override the plain key too, also after the
    // shortcut was removed.
    EXPECT_TRUE(Console->HandleViewportKey(Key(TEXT("Tilde"), false, true), false));
    EXPECT_TRUE(Console->IsViewOpen());
    Console->SetPanelVisible(ERZ_ConsoleUIToggle::OverrideDefaultConsole, true);
    // An empty chord removes the shortcut, and the empty text returned means there was no
    // complaint. With the shortcut gone, the override alone can explain why the plain key still
    // works below.
    EXPECT_TRUE(URZ_ConsoleEditorSettings::SetConsoleShortcut(FInputChord()).IsEmpty());
    EXPECT_TRUE(Console->HandleViewKey(Key(TEXT("Tilde")), false));
    EXPECT_FALSE(Console->IsViewOpen());
    EXPECT_TRUE(Console->HandleViewportKey(Key(TEXT("Tilde")), false));
    EXPECT_TRUE(Console->IsViewOpen());
    // The override covers the key without modifiers. Ctrl with the same key is neither that nor a
    // shortcut, so it is left to the game.
    EXPECT_FALSE(Console->HandleViewportKey(Key(TEXT("Tilde"), true), false));
}

TEST_F(FTwConsoleViewTest, HidingTheConsoleClosesTheViewAndKeepsItsInputAndHistory)
{
    Console->SetInput(TEXT("tw.Test.View.One"));
    Console->Execute(TEXT("tw.Test.View.Two"), TEXT("World Debug"), true);
    // Counted after the command has run, so its record is included and any loss through hiding
    // would show.
    const int32 Records = Console->GetHistory().Num();
    Console->HideConsole();
    EXPECT_FALSE(Console->IsViewOpen());
    EXPECT_EQ(Console->InputLayer, nullptr) << "the view's input layer goes with it";
    Console->HideConsole();
    EXPECT_FALSE(Console->IsViewOpen()) << "hiding a hidden console changes nothing";
    EXPECT_EQ(Console->GetHistory().Num(), Records);
    EXPECT_EQ(NewestCommand(), TEXT("tw.Test.View.Two"));
    Console->OpenView();
    EXPECT_TRUE(Console->IsViewOpen()) << "the console opens again as usual";
}

TEST_F(FTwConsoleViewTest, TheInputLineKeepsAtMost4096Characters)
{
    // Text and caret both lie beyond the limit. Cutting the text alone would leave the caret at
    // 4999, past the end of a line of 4096 characters.
    Console->UpdateInputFromView(FString::ChrN(5000, TEXT('a')), 4999);
    EXPECT_EQ(Console->GetInput().Len(), 4096);
    EXPECT_LE(Console->GetCaret(), 4096);
    EXPECT_TRUE(Console->IsHintError());
    EXPECT_EQ(Console->GetHint(), TEXT("Input truncated to the 4096-character command limit."));

    Console->UpdateInputFromView(TEXT("god"), 3);
    // The return value tells whether an update was waiting, and running it uses it up. Each call
    // here therefore also clears the way for the next step.
    EXPECT_TRUE(Console->RunPendingSuggestionUpdate());
    // The same text with the caret where it was: no update is scheduled.
    Console->UpdateInputFromView(TEXT("god"), 3);
    EXPECT_FALSE(Console->RunPendingSuggestionUpdate());
    // The text is the same but the caret moves from 3 to 1, and that counts as a change: the word
    // under completion depends on where the caret stands.
    Console->UpdateInputFromView(TEXT("god"), 1);
    EXPECT_TRUE(Console->RunPendingSuggestionUpdate());

    Console->Insert(TEXT("tw.Test.View.One"));
    // Insert replaces the whole line rather than adding at the caret: nothing of "god" is left,
    // and the caret goes to the end, after 16 characters.
    EXPECT_EQ(Console->GetInput(), TEXT("tw.Test.View.One"));
    EXPECT_EQ(Console->GetCaret(), 16);
}

TEST(ConsoleViewReads, RelativeTimesColoursAndOutputSlices)
{
    // A fixed time instead of the clock, so the limits between units can be hit exactly.
    const FDateTime Now(2026, 12, 29, 12, 0, 0);
    struct FAgo
    {
        FTimespan Before;
        const TCHAR* Text;
    };
    // The cases sit on both sides of each change of unit, and units are cut, not rounded: 3599
    // seconds are 59.98 minutes and read "59m ago". A time 30 seconds in the future reads "0s ago"
    // instead of a negative number.
    const FAgo Agos[] = {
        {FTimespan::FromSeconds(59), TEXT("59s ago")}, {FTimespan::FromSeconds(60), TEXT("1m ago")},  {FTimespan::FromSeconds(3599), TEXT("59m ago")},
        {FTimespan::FromSeconds(3600), TEXT("1h ago")}, {FTimespan::FromSeconds(86400), TEXT("1d ago")}, {FTimespan::FromSeconds(-30), TEXT("0s ago")},
    };
    // The time goes in as ISO 8601 text, since that is what TimeAgo parses. Text it cannot parse
    // gives an empty string, as the next check shows.
    for (const FAgo& Ago : Agos) EXPECT_EQ(RZ_Console::TimeAgo((Now - Ago.Before).ToIso8601(), Now), Ago.Text) << Ago.Text;
    EXPECT_TRUE(RZ_Console::TimeAgo(TEXT("yesterday"), Now).IsEmpty());

    EXPECT_EQ(RZ_Console::GetOutputColor(ERZ_ConsoleOutputLevel::Warning), FLinearColor(1.0f, 0.73f, 0.2f, 1.0f));
    EXPECT_EQ(RZ_Console::GetOutputColor(ERZ_ConsoleOutputLevel::Fatal), FLinearColor(1.0f, 0.45f, 0.35f, 1.0f));
    EXPECT_EQ(RZ_Console::GetOutputColor(ERZ_ConsoleOutputLevel::VeryVerbose), FLinearColor(0.5f, 0.56f, 0.63f, 1.0f));
    EXPECT_EQ(RZ_Console::GetOutputColor(ERZ_ConsoleOutputLevel::Display), FLinearColor(0.8f, 0.85f, 0.9f, 1.0f));

    FRZ_ConsoleRecord Record;
    Record.Output = TEXT("warn\r\n....error\n");
    // Each span is a start, a length, a level and a category. Counting the carriage return, the
    // first covers characters 0 to 5, the dots at 6 to 9 belong to no span, and the second covers
    // 10 to 15.
    Record.OutputSpans = {{0, 6, ERZ_ConsoleOutputLevel::Warning, TEXT("LogA")}, {10, 6, ERZ_ConsoleOutputLevel::Error, TEXT("LogB")}};
    // The slice is measured in the raw text, six characters with the carriage return, and the
    // returned text then has a plain newline.
    const FRZ_ConsoleOutputMessage First = RZ_Console::GetRecordOutput(Record, 0, 6);
    EXPECT_EQ(First.Text, TEXT("warn\n"));
    EXPECT_EQ(First.Level, ERZ_ConsoleOutputLevel::Warning);
    EXPECT_EQ(First.Category, TEXT("LogA"));
    // Characters 7 and 8 are dots outside both spans, so the slice falls back to the Log level
    // with no category.
    const FRZ_ConsoleOutputMessage Between = RZ_Console::GetRecordOutput(Record, 7, 2);
    EXPECT_EQ(Between.Level, ERZ_ConsoleOutputLevel::Log);
    EXPECT_TRUE(Between.Category.IsEmpty());
    // A slice need not start where its span does: characters 12 to 14 lie inside the second span
    // and take its level.
    EXPECT_EQ(RZ_Console::GetRecordOutput(Record, 12, 3).Level, ERZ_ConsoleOutputLevel::Error);
}

TEST(ConsoleWidgetText, LabelsEscapeTheirTextAndMarkCategoriesAndDescriptions)
{
    const FRZ_ConsoleOutputMessage Message{TEXT("[LogTemp] a<b & \"c\"\nplain [LogTemp]\n[logtemp] other case"), ERZ_ConsoleOutputLevel::Log,
                                           TEXT("LogTemp")};
    // The category is marked where it opens the message. The second tag stands in the middle of a
    // line and the third differs in letter case, so both stay plain. Escaping the text keeps its
    // own angle brackets from being read as styles.
    EXPECT_EQ(RZ_Console::BuildOutputMarkup(Message),
              TEXT("<Category>[LogTemp]</> a&lt;b &amp; &quot;c&quot;\nplain [LogTemp]\n[logtemp] other case"));
    EXPECT_EQ(RZ_Console::BuildOutputMarkup({TEXT("<b>"), ERZ_ConsoleOutputLevel::Log, FString()}), TEXT("&lt;b&gt;"));

    // Without a name there is just the description, on one line, and no minimum height. With a
    // name the description goes on the line above it, the arguments follow after two spaces, and
    // the label asks for at least 20 units.
    EXPECT_EQ(RZ_Console::BuildCommandLabelMarkup(FString(), FString(), TEXT("Only <this>")), TEXT("<Description>Only &lt;this&gt;</>"));
    EXPECT_EQ(RZ_Console::CommandLabelMinHeight(FString(), FString()), 0.0f);
    EXPECT_EQ(RZ_Console::BuildCommandLabelMarkup(TEXT("god"), TEXT("<Count>"), TEXT("Help")), TEXT("<Description>Help</>\ngod  <Arguments>&lt;Count&gt;</>"));
    EXPECT_EQ(RZ_Console::CommandLabelMinHeight(TEXT("god"), FString()), 20.0f);
}

TEST(ConsoleWidgetText, TheStyleSetsHoldTheirStylesAndTheLabelsTheirPlainText)
{
    struct FCase
    {
        const TCHAR* Set;
        const TCHAR* Style;
        float Size;
        FLinearColor Color;
    };
    const FCase Cases[] = {
        {TEXT("RZConsole.Output"), TEXT("Category"), 9.0f, FLinearColor(0.43f, 0.55f, 0.63f, 1.0f)},
        {TEXT("RZConsole.CommandLabel"), TEXT("Name"), 12.0f, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f)},
        {TEXT("RZConsole.CommandLabel"), TEXT("Description"), 9.0f, FLinearColor(0.34f, 0.38f, 0.43f, 1.0f)},
        {TEXT("RZConsole.CommandLabel"), TEXT("Arguments"), 9.0f, FLinearColor(0.42f, 0.56f, 0.68f, 1.0f)},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Style);
        const TOptional<FRZ_ConsoleTextStyle> Style = RZ_Console::FindTextStyle(Case.Set, Case.Style);
        // Has to stop the test, because the optional is dereferenced on the following lines.
        ASSERT_TRUE(Style.IsSet());
        EXPECT_EQ(Style->Face, TEXT("Regular"));
        EXPECT_EQ(Style->Size, Case.Size);
        EXPECT_EQ(Style->Color, Case.Color);
        EXPECT_EQ(Style->OutlineSize, 0.0f);
        EXPECT_EQ(Style->OutlineColor, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
    }
    // "Name" is a style of the command label set, so finding it here would mean that the lookup
    // ignores which set it was given.
    EXPECT_FALSE(RZ_Console::FindTextStyle(TEXT("RZConsole.Output"), TEXT("Name")).IsSet()) << "each set has its own styles";
    EXPECT_FALSE(RZ_Console::FindTextStyle(TEXT("RZConsole.Other"), TEXT("Category")).IsSet());

    const FRZ_ConsoleTextStyle Warning = RZ_Console::GetOutputLabelStyle(ERZ_ConsoleOutputLevel::Warning);
    EXPECT_EQ(Warning.Size, 11.0f);
    EXPECT_EQ(Warning.Color, RZ_Console::GetOutputColor(ERZ_ConsoleOutputLevel::Warning));
    // Unlike the white and grey that the two label styles hold themselves, so a match shows that
    // the passed colour was used.
    const FLinearColor Gold(1.0f, 0.8f, 0.1f, 1.0f);
    const FRZ_ConsoleTextStyle Name = RZ_Console::GetCommandLabelStyle(TEXT("god"), FString(), Gold);
    EXPECT_EQ(Name.Size, 12.0f);
    EXPECT_EQ(Name.Color, Gold);
    // A label with only a description is drawn in the description's style, in the name colour.
    const FRZ_ConsoleTextStyle Description = RZ_Console::GetCommandLabelStyle(FString(), FString(), Gold);
    EXPECT_EQ(Description.Size, 9.0f);
    EXPECT_EQ(Description.Color, Gold);
}

TEST(ConsoleWidgetText, FittedTextShrinksWideTextAndCentresShortText)
{
    // The scale is the available width over the text's width, here 300 / 3000, and is capped at 1
    // so that short text is not enlarged. A negative width counts as 0, and text of no width gives
    // 1 instead of a division by zero.
    EXPECT_FLOAT_EQ(RZ_Console::FittedTextScale(300.0f, 3000.0f), 0.1f);
    EXPECT_FLOAT_EQ(RZ_Console::FittedTextScale(300.0f, 200.0f), 1.0f);
    EXPECT_FLOAT_EQ(RZ_Console::FittedTextScale(-5.0f, 200.0f), 0.0f);
    EXPECT_FLOAT_EQ(RZ_Console::FittedTextScale(300.0f, 0.0f), 1.0f);
    // A 12-unit line in a 20-unit minimum: 20 high, drawn 4 units down.
    EXPECT_FLOAT_EQ(RZ_Console::FittedTextHeight(20.0f, 12.0f, 1.0f), 20.0f);
    EXPECT_FLOAT_EQ(RZ_Console::FittedTextOffset(20.0f, 12.0f, 1.0f), 4.0f);
    // Without a minimum the height is the scaled line: 30 x 0.5 = 15.
    EXPECT_FLOAT_EQ(RZ_Console::FittedTextHeight(0.0f, 30.0f, 0.5f), 15.0f);

    // The kind follows from the route's first word, with or without a bar and more text after it.
    // Any other route, such as the unavailable one, gives 0.
    EXPECT_EQ(RZ_Console::RouteIconKind(TEXT("server | tw.Test")), 1);
    EXPECT_EQ(RZ_Console::RouteIconKind(TEXT("Local")), 2);
    EXPECT_EQ(RZ_Console::RouteIconKind(TEXT("Unavailable | no execution transport")), 0);

    // The arguments are the offset, the rows that fit and all rows: 5 / 20 puts the thumb a
    // quarter down and 10 / 20 makes it half the height. With no rows at all the thumb fills the
    // bar.
    const RZ_Console::FRZ_ConsoleScrollState State = RZ_Console::GetScrollState(5, 10, 20);
    EXPECT_FLOAT_EQ(State.OffsetFraction, 0.25f);
    EXPECT_FLOAT_EQ(State.ThumbFraction, 0.5f);
    EXPECT_FLOAT_EQ(RZ_Console::GetScrollState(0, 10, 0).ThumbFraction, 1.0f);
    // The way back from a fraction to a row: 0.24 x 20 = 4.8 rounds to 5. A fraction of 1 would
    // give row 20 but stops at 20 - 10 = 10, where the last page is full.
    EXPECT_EQ(RZ_Console::ScrollOffsetFor(0.24f, 10, 20), 5);
    EXPECT_EQ(RZ_Console::ScrollOffsetFor(1.0f, 10, 20), 10);
    EXPECT_EQ(RZ_Console::ScrollOffsetFor(-1.0f, 10, 20), 0);
}

// Three rows a notch, rounded half up (a turn down moves on), within the rows there are.
TEST_F(FTwConsoleViewTest, TheWheelMovesAListThreeRowsANotchWithinItsRows)
{
    struct FCase
    {
        int32 Start;
        float Delta;
        int32 Expected;
    };
    // The signed turn is multiplied by 3 and rounded half up before it is subtracted. So -0.5
    // gives -1.5, which rounds to -1 and moves down one row, while 0.5 gives 1.5, which rounds to
    // 2 and moves up two, from 5 to 3. A NaN turn moves nothing.
    const FCase Cases[] = {
        {0, -1.0f, 3},  {6, 1.0f, 3},   {0, 1.0f, 0},   {14, -1.0f, 15}, {0, -0.5f, 1},
        {0, -0.3f, 1},  {0, 0.1f, 0},   {5, 0.5f, 3},   {3, std::numeric_limits<float>::quiet_NaN(), 3},
    };
    // Twenty lines with five to a page leave 15 as the largest offset, which is why a notch down
    // from 14 ends at 15 and not at 17.
    Console->HistoryLineCount = 20;
    Console->HistoryPageSize = 5;
    for (const FCase& Case : Cases)
    {
        Console->HistoryOffset = Case.Start;
        EXPECT_TRUE(Console->HandleViewMouseWheel(ERZ_ConsoleViewList::History, Case.Delta));
        EXPECT_EQ(Console->HistoryOffset, Case.Expected) << Case.Start << " by " << Case.Delta;
    }
    // Fewer lines than fit: the list stays at its top.
    Console->HistoryLineCount = 4;
    Console->HistoryOffset = 0;
    Console->HandleViewMouseWheel(ERZ_ConsoleViewList::History, -2.0f);
    EXPECT_EQ(Console->HistoryOffset, 0);

    // The suggestions against their own count; elsewhere the wheel is not the console's.
    Console->SetInput(TEXT("D"));
    Console->RunPendingSuggestionUpdate();
    const int32 Count = Console->GetSuggestionCount();
    // With four to a page, eight suggestions allow an offset of 4, so the next notch can move its
    // full three rows without meeting the end.
    ASSERT_GE(Count, 8);
    Console->SuggestionPageSize = 4;
    EXPECT_TRUE(Console->HandleViewMouseWheel(ERZ_ConsoleViewList::Suggestions, -1.0f));
    EXPECT_EQ(Console->SuggestionOffset, 3);
    Console->HandleViewMouseWheel(ERZ_ConsoleViewList::Suggestions, -1000.0f);
    EXPECT_EQ(Console->SuggestionOffset, Count - 4);
    // For a place that is neither list the wheel is reported as not handled, and both offsets keep
    // their values.
    EXPECT_FALSE(Console->HandleViewMouseWheel(ERZ_ConsoleViewList::None, -1.0f));
    EXPECT_EQ(Console->SuggestionOffset, Count - 4);
    EXPECT_EQ(Console->HistoryOffset, 0);
    // Another typed text shows its suggestions from the top.
    Console->SetInput(TEXT("Du"));
    EXPECT_EQ(Console->SuggestionOffset, 0);
}

// A state row's rich text wraps inside the row: after the spaces that follow a word, and inside a
// word wider than the whole line (widths here: one unit a character).
TEST(ConsoleWidgetText, RichTextWrapsAtSpacesAndInsideWordsWiderThanALine)
{
    // The wrapping takes its widths from this function, so the expected positions can be counted
    // in characters and no font is needed.
    const auto Measure = [](const FString& Text) { return static_cast<float>(Text.Len()); };
    struct FPiece
    {
        const TCHAR* Style;
        const TCHAR* Text;
        float X;
        int32 Line;
    };
    struct FCase
    {
        const TCHAR* Markup;
        float Width;
        TArray<FPiece> Pieces;
    };
    // In the second case "L " takes 2 of 10 units and "one two" ends at 9, so "three" moves to the
    // next line and starts at 0. In the fourth, ten letters do not fit in 4 units: the word leaves
    // the line where "x" stands and is cut into pieces of 4, 4 and 2.
    const FCase Cases[] = {
        {TEXT("<Scope>L </><Name>Alpha</><Value>1</>"), 40.0f, {{TEXT("Scope"), TEXT("L "), 0, 0}, {TEXT("Name"), TEXT("Alpha"), 2, 0}, {TEXT("Value"), TEXT("1"), 7, 0}}},
        {TEXT("<Scope>L </><Value>one two three</>"), 10.0f,
         {{TEXT("Scope"), TEXT("L "), 0, 0}, {TEXT("Value"), TEXT("one two "), 2, 0}, {TEXT("Value"), TEXT("three"), 0, 1}}},
        // Trailing spaces do not count against the line; a word wider than a line starts a new one.
        {TEXT("<Value>abcd efgh</>"), 4.0f, {{TEXT("Value"), TEXT("abcd "), 0, 0}, {TEXT("Value"), TEXT("efgh"), 0, 1}}},
        {TEXT("<Name>x</><Value>abcdefghij</>"), 4.0f,
         {{TEXT("Name"), TEXT("x"), 0, 0}, {TEXT("Value"), TEXT("abcd"), 0, 1}, {TEXT("Value"), TEXT("efgh"), 0, 2}, {TEXT("Value"), TEXT("ij"), 0, 3}}},
        {TEXT(""), 10.0f, {}},
    };
    for (const FCase& Case : Cases)
    {
        const TArray<FRZ_ConsoleRichPiece> Pieces = RZ_Console::WrapRichText(RZ_Console::ParseRichText(Case.Markup), Case.Width, Measure);
        // Stops the test on a different count, because the loop reads both arrays with the same
        // index.
        ASSERT_EQ(Pieces.Num(), Case.Pieces.Num()) << Case.Markup;
        for (int32 Index = 0; Index < Pieces.Num(); ++Index)
        {
            EXPECT_EQ(Pieces[Index].Style, Case.Pieces[Index].Style) << Case.Markup << " #" << Index;
            EXPECT_EQ(Pieces[Index].Text, Case.Pieces[Index].Text) << Case.Markup << " #" << Index;
            EXPECT_FLOAT_EQ(Pieces[Index].X, Case.Pieces[Index].X) << Case.Markup << " #" << Index;
            EXPECT_EQ(Pieces[Index].Line, Case.Pieces[Index].Line) << Case.Markup << " #" << Index;
        }
    }
}

TEST(ConsoleWidgetGrips, AGripTakesDropsFromOtherRowsOfItsListOnly)
{
    FRZ_ConsoleReorderGrip Source;
    // A grip that has not been given a row has nothing to drag. SetRow has to come first, which is
    // also what makes GetValue below valid.
    EXPECT_FALSE(Source.BeginDrag().IsSet());
    Source.SetRow(TEXT("Favourites"), 0, TEXT("god"));
    const FRZ_ConsoleReorderGrip::FDrag Drag = Source.BeginDrag().GetValue();

    // Onto its own row: nothing.
    EXPECT_FALSE(Source.DragEnter(Drag));
    EXPECT_FALSE(Source.Drop(Drag));
    // The answer -1 means that no drop is waiting.
    EXPECT_EQ(Source.TakeDrop({TEXT("god")}), -1);

    FRZ_ConsoleReorderGrip Other;
    Other.SetRow(TEXT("Groups"), 2, TEXT("Kit"));
    EXPECT_FALSE(Other.Drop(Drag)) << "another list";

    FRZ_ConsoleReorderGrip Target;
    Target.SetRow(TEXT("Favourites"), 2, TEXT("teleport"));
    EXPECT_TRUE(Target.DragEnter(Drag));
    EXPECT_TRUE(Target.IsDropHover());
    // Accepting the drop also ends the hover state. The drop then waits in the target until
    // TakeDrop collects it.
    EXPECT_TRUE(Target.Drop(Drag));
    EXPECT_FALSE(Target.IsDropHover());
    // The list passed in holds the rows as they are now. The result is the index the drag came
    // from, 0, given out because the row there still reads "god".
    EXPECT_EQ(Target.TakeDrop({TEXT("god"), TEXT("revive"), TEXT("teleport")}), 0);
    EXPECT_EQ(Target.TakeDrop({TEXT("god"), TEXT("revive"), TEXT("teleport")}), -1) << "taken once";
    // The rows changed since the drag (or differ in letter case): the drop is refused.
    ASSERT_TRUE(Target.Drop(Drag));
    // Had the index alone been kept, the drop would move whatever row now stands at 0. Comparing
    // the text as well, letter case included, turns that into a refusal.
    EXPECT_EQ(Target.TakeDrop({TEXT("GOD"), TEXT("revive"), TEXT("teleport")}), -1);
}

TEST_F(FTwConsoleViewTest, TheResizeGripClampsTheHeightAndWritesItOnRelease)
{
    FRZ_ConsoleResizeGrip Grip(Console);
    ASSERT_TRUE(Grip.Press(1700.0f));
    EXPECT_TRUE(Console->IsResizingPanel());
    // Dragging up makes the panel taller: from 1700 to 200 adds 1500 to the height of 360, and
    // 1860 is cut to the limit of 1600.
    Grip.Move(200.0f, 1.0f);
    EXPECT_EQ(Console->PanelHeight, 1600.0f);
    // The settings do not pull the height back while it is dragged.
    Console->ApplyPanelPreferences();
    EXPECT_EQ(Console->PanelHeight, 1600.0f);
    Grip.Release();
    EXPECT_FALSE(Console->IsResizingPanel());
    EXPECT_EQ(URZ_ConsoleEditorSettings::Get()->PanelHeight, 1600.0f);
    FString File;
    // The result of loading is not checked here; if the file could not be read, the text stays
    // empty and the search below fails and prints it.
    FFileHelper::LoadFileToString(File, *(Dir("Saved/Config") + TEXT("EditorPerProjectUserSettings.ini")));
    EXPECT_NE(File.Find(TEXT("PanelHeight=1600")), INDEX_NONE) << *File;

    Console->PanelHeight = 200.0f;
    ASSERT_TRUE(Grip.Press(100.0f));
    // Dragging down by 1000 takes the height of 200 past the lower limit, so it stops at 160.
    Grip.Move(1100.0f, 2.0f);
    EXPECT_EQ(Console->PanelHeight, 160.0f);
    // Closing the view flushes a drag in progress.
    Console->CloseView();
    EXPECT_EQ(URZ_ConsoleEditorSettings::Get()->PanelHeight, 160.0f);
}

TEST(TwConsoleToolbar, TheGapPushesTheLastChildrenToTheRightEdgeWhileTheRowFits)
{
    using namespace RZ_Console;
    // 100 wide, the gap, 50 wide, in 400: the gap takes 400 - 150 - 2 x 6.
    FRZ_ConsoleToolbarLayout Layout = LayoutToolbar({{100.0f, 20.0f}, {}, {50.0f, 20.0f}}, 1, 400.0f);
    EXPECT_EQ(Layout.GapWidth, 238.0f);
    // The last child starts after 100 + 6 + 238 + 6 = 350 and ends exactly at 400.
    EXPECT_EQ(Layout.Places[2].X, 350.0f);
    EXPECT_EQ(Layout.Places[2].Y, 0.0f);
    EXPECT_EQ(Layout.Height, 20.0f);
    EXPECT_EQ(Layout.ExtraHeight, 0.0f);
    // Collapsed children take no place; the gap is floored.
    Layout = LayoutToolbar({{100.5f, 20.0f}, {500.0f, 30.0f, true}, {}, {50.0f, 20.0f}}, 2, 400.0f);
    EXPECT_EQ(Layout.GapWidth, 237.0f);
    EXPECT_EQ(Layout.Height, 20.0f);
}

TEST(TwConsoleToolbar, TooWideAToolbarWrapsAndReportsTheHeightWrappingAdds)
{
    using namespace RZ_Console;
    // Three children of 150 need more than 400 even with no gap. Two of them with their spacing
    // take 306, and another 150 no longer fits beside them.
    const FRZ_ConsoleToolbarLayout Layout = LayoutToolbar({{150.0f, 20.0f}, {150.0f, 24.0f}, {}, {150.0f, 20.0f}}, 2, 400.0f);
    EXPECT_EQ(Layout.GapWidth, 0.0f);
    // The third child goes on a second line, 4 below the first (24 tall).
    EXPECT_EQ(Layout.Places[3].X, 0.0f);
    EXPECT_EQ(Layout.Places[3].Y, 28.0f);
    EXPECT_EQ(Layout.Height, 48.0f);
    // The extra height is what wrapping adds to a single line: 24 + 4 + 20 = 48, less the 24 of
    // the tallest child.
    EXPECT_EQ(Layout.ExtraHeight, 24.0f);
}

TEST(TwConsoleToolbar, AWidthOfZeroIsOneAndALoneGapTakesTheWholeWidth)
{
    using namespace RZ_Console;
    // Even a width of 0 gives a usable result: it is treated as 1, and the gap takes all of it.
    EXPECT_EQ(LayoutToolbar({{}}, 0, 0.0f).GapWidth, 1.0f);
    // The collapsed child brings no spacing with it, so the gap gets the full 640 and not 634.
    EXPECT_EQ(LayoutToolbar({{}, {80.0f, 20.0f, true}}, 0, 640.0f).GapWidth, 640.0f);
    // A collapsed gap with nothing else: nothing counts.
    const FRZ_ConsoleToolbarLayout Empty = LayoutToolbar({{0.0f, 0.0f, true}}, 0, 640.0f);
    EXPECT_EQ(Empty.GapWidth, 0.0f);
    EXPECT_EQ(Empty.Height, 0.0f);
    // Without a gap the children only wrap.
    EXPECT_EQ(LayoutToolbar({{500.0f, 20.0f}}, INDEX_NONE, 100.0f).Places[0].X, 0.0f);
}
