// The inspector: its details and header rows in order, the filter and the rows it hides, related
// observations, the console command's Run with its guard against a peer's command and argument,
// the adapters' position facts and the generated-content section.

#include "Components/EditableTextBox.h"
#include "HAL/IConsoleManager.h"
#include "Layers/RZ_WorldDebugInspector.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugInspectorPanel.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UI/RZ_WorldDebugQuickSelect.h"
#include "WorldDebugTestSupport.h"

#include "ImGuiIntegration.h"
#include "MM.h"
#include "MMWidget.h"
#include "MMWidgets.h"

#include <functional>
#include <imgui.h>
#include <optional>

// A layout given by the test.
class UTwWorldDebugInspectorLayout : public UMMWidget
{
    DECLARE_CLASS(UTwWorldDebugInspectorLayout, UMMWidget)

public:
    // Runs inside DrawWidget_Implementation on each drawn frame, so whatever it captures by
    // reference has to stay alive as long as frames are drawn. An empty function draws nothing.
    std::function<void()> Layout;
    void DrawWidget_Implementation() override
    {
        if (Layout) Layout();
    }
};
IMPLEMENT_CLASS(UTwWorldDebugInspectorLayout);

namespace
{
constexpr const TCHAR* RunCommand = TEXT("tw.Test.WorldDebugInspector.Run");
constexpr const TCHAR* OtherCommand = TEXT("tw.Test.WorldDebugInspector.Other");

// "# header", "~ muted", "[button](id)", "label" or "label|value", one to a line.
FString InspectorRowLines(const FRZ_WorldDebugInspectorRows& Rows)
{
    TArray<FString> Lines;
    for (const FRZ_WorldDebugInspectorRow& Row : Rows.Rows)
    {
        // The kind decides the prefix, so a test can tell a header "# State" from a fact
        // "State|Loaded" by text alone. Buttons also carry their id, which is the string a test
        // passes back in Pressed to click them.
        switch (Row.Kind)
        {
        case FRZ_WorldDebugInspectorRow::EKind::Header: Lines.Add(TEXT("# ") + Row.Label); break;
        case FRZ_WorldDebugInspectorRow::EKind::Muted: Lines.Add(TEXT("~ ") + Row.Label); break;
        case FRZ_WorldDebugInspectorRow::EKind::Toggle: Lines.Add(TEXT("[") + Row.Label + TEXT("](") + Row.Id + TEXT(")")); break;
        case FRZ_WorldDebugInspectorRow::EKind::Label: Lines.Add(Row.Label); break;
        case FRZ_WorldDebugInspectorRow::EKind::Card: Lines.Add(TEXT("card ") + Row.Label); break;
        // Kinds without a case of their own are written as facts, label and value joined by a bar,
        // even when the value is empty.
        default: Lines.Add(Row.Label + TEXT("|") + Row.Value); break;
        }
    }
    return FString::Join(Lines, TEXT("\n"));
}

// Compares whole lines, unlike the Find calls in the tests, which also match inside a line. "Camp
// registry" is therefore not found in "~ Camp registry". Use this for presence, and Find where
// part of a row, or its place in the text, matters.
bool HasLine(const FString& Lines, const FString& Line)
{
    TArray<FString> All;
    Lines.ParseIntoArray(All, TEXT("\n"), false);
    return All.Contains(Line);
}

// A widget drawing Layout in the off-screen context, kept from garbage collection for the test's life.
struct FInspectorLayout
{
    explicit FInspectorLayout(std::function<void()> Layout) : Widget(NewObject<UTwWorldDebugInspectorLayout>())
    {
        // A plain pointer does not keep an object alive. The root reference does, and the
        // destructor gives it back.
        Widget->AddToRoot();
        Widget->Layout = MoveTemp(Layout);
    }
    ~FInspectorLayout() { Widget->RemoveFromRoot(); }
    // A copy would share the widget, and the first of the two to be destroyed would take it off
    // the root while the other still draws it.
    FInspectorLayout(const FInspectorLayout&) = delete;
    FInspectorLayout& operator=(const FInspectorLayout&) = delete;

    // One call is one frame. The default mouse position lies outside the window, so nothing is
    // hovered. A click takes two calls at the same place, one with bDown true and one with it
    // false.
    void Draw(FImGuiOffscreenContext& Context, ImVec2 Mouse = ImVec2(-100.0f, -100.0f), bool bDown = false)
    {
        // Input is written before BeginFrame because ImGui reads the mouse state when a frame
        // begins. Written later, it would count for the next frame.
        Context.GetIO().MousePos = Mouse;
        Context.GetIO().MouseDown[0] = bDown;
        Context.BeginFrame();
        // The position and size apply to the next Begin, so they must come before it. With the
        // window at the origin and fixed there by NoMove, a press and drag cannot shift the
        // widgets away from the rectangles measured in an earlier frame.
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(600.0f, 1500.0f));
        ImGui::Begin("Inspector", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
        Widget->DrawFrame();
        ImGui::End();
        Context.EndFrame();
    }
    // Uses the rectangle from the latest drawn frame, so Draw must have run at least once with the
    // child in the layout. A child without a rectangle gives the same off-window point as Draw's
    // default, and a click there hits nothing.
    ImVec2 CenterOf(const UWidget* Child) const
    {
        const TOptional<FMMDrawnRect> Rect = Widget->GetDrawnRect(Child);
        return Rect ? ImVec2(float(Rect->GetCenter().X), float(Rect->GetCenter().Y)) : ImVec2(-100.0f, -100.0f);
    }
    // Opens the drop-down and picks its option at Index.
    void Pick(FImGuiOffscreenContext& Context, const UWidget* Combo, int32 Index)
    {
        const TOptional<FMMDrawnRect> Rect = Widget->GetDrawnRect(Combo);
        // A failed ASSERT returns from Pick alone. The calling test carries on, so it checks the
        // chosen index itself afterwards.
        ASSERT_TRUE(Rect.IsSet());
        // Press, release, then one more frame with the mouse still on the box, so that the list is
        // open before the click on the option.
        Draw(Context, CenterOf(Combo), true);
        Draw(Context, CenterOf(Combo), false);
        Draw(Context, CenterOf(Combo), false);
        const float Line = ImGui::GetTextLineHeightWithSpacing();
        // The list hangs below the box: its padding comes first, then one text line per option.
        // Adding 0.5 aims at the middle of the line. With a line height of 20, index 2 gives 50
        // units below the padding, halfway down the third option.
        const ImVec2 Option(float(Rect->Min.X) + 20.0f, float(Rect->Max.Y) + ImGui::GetStyle().WindowPadding.y + Line * (float(Index) + 0.5f));
        Draw(Context, Option, true);
        Draw(Context, Option, false);
        // A last frame with the mouse away, so that the declarations the caller reads next were
        // made after the pick.
        Draw(Context);
    }
    // Finds a drop-down by its first option, which serves as its prompt. The result points into
    // the widget's declaration list, which drawing fills, so look it up again after a Draw instead
    // of keeping it.
    const FMMDeclaration* FindCombo(const FString& FirstOption) const
    {
        for (const FMMDeclaration& D : Widget->GetDeclarations())
        {
            if (D.Kind == EMMDeclarationKind::ComboBox && !D.Options.IsEmpty() && D.Options[0] == FirstOption) return &D;
        }
        return nullptr;
    }
    // The button declared with that label, or null.
    const UWidget* FindButton(const FString& Label) const
    {
        for (const FMMDeclaration& D : Widget->GetDeclarations())
        {
            // The label is compared with the declaration's ToolTip. The widget is returned rather
            // than the declaration, ready for CenterOf.
            if (D.Kind == EMMDeclarationKind::Button && D.ToolTip == Label) return D.Widget;
        }
        return nullptr;
    }

    UTwWorldDebugInspectorLayout* Widget;
};

// The smallest entry the tests build on: a key, a label, a layer and the Present state. Tests then
// set just the fields they are about, so defaults of the entry type matter to rows such as the
// position.
FRZ_WorldDebugEntry Observation(const TCHAR* Key, const TCHAR* Label, ERZ_WorldDebugLayer Layer = ERZ_WorldDebugLayer::Construction)
{
    FRZ_WorldDebugEntry Entry;
    Entry.Key = Key;
    Entry.Label = Label;
    Entry.Layer = Layer;
    Entry.State = ERZ_WorldDebugState::Present;
    return Entry;
}

// The key doubles as the label, which is why a button for such a cell reads
// "[cell:2](select:cell:2)". Extent holds half sizes: at 0, 0 with 100 the box runs from -100 to
// 100 on both axes.
FRZ_WorldDebugEntry CellAt(const TCHAR* Key, double X, double Y, double HalfSize)
{
    FRZ_WorldDebugEntry Cell = Observation(Key, Key, ERZ_WorldDebugLayer::Streaming);
    Cell.bCell = true;
    Cell.Position = FVector(X, Y, 0.0);
    Cell.Extent = FVector2D(HalfSize, HalfSize);
    return Cell;
}
}

// Gives each test a fresh session holding a local capture, two console commands and a permit for
// one of them. Details and Header draw the panel into recorded rows instead of widgets. Tests that
// need layout, colour or the mouse use FInspectorLayout instead.
class FWorldDebugInspectorPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Session = NewObject<URZ_WorldDebugSession>();
        Session->AddToRoot();
        // Local is the starting point. Tests about a peer's frame switch this off, after which the
        // permit below also counts.
        Session->CurrentFrame.bLocalCapture = true;
        Session->CurrentFrame.Observer = TEXT("Host");
        for (const TCHAR* Name : {RunCommand, OtherCommand})
        {
            // The handlers do nothing. The commands have to exist, because an unknown console
            // object is refused before anything else about it matters to these tests.
            IConsoleManager::Get().RegisterConsoleCommand(Name, TEXT("A test command."), FConsoleCommandWithArgsDelegate::CreateLambda([](const TArray<FString>&) {}));
        }
        // RunCommand alone gets a permit, which leaves OtherCommand as the command that exists but
        // is not allowed for a peer. The permit's check stands for what this machine knows: it
        // accepts "Camp" in either case and refuses everything else, whatever the peer's entry
        // lists.
        Permit.emplace(GetWorldDebugCommandPermitRegistry(), RunCommand,
                       FRZ_WorldDebugCommandPermit{RunCommand, [](URZ_WorldDebugSession&, const FString& Argument) {
                                                       return Argument.Equals(TEXT("Camp"), ESearchCase::IgnoreCase);
                                                   }},
                       0);
    }
    void TearDown() override
    {
        // The registries are reached through free functions and are shared between tests, so the
        // permit and both commands are removed here. A leftover would change the result of a later
        // test.
        Permit.reset();
        for (const TCHAR* Name : {RunCommand, OtherCommand}) IConsoleManager::Get().UnregisterConsoleObject(Name, false);
        Session->RemoveFromRoot();
    }
    // Replaces the frame's observations. Entries are passed by value, so changing a local entry
    // afterwards has no effect on the session until SetEntries is called again.
    void SetEntries(TArray<FRZ_WorldDebugEntry> Entries)
    {
        Session->CurrentFrame.Entries = MoveTemp(Entries);
        // The index is derived from the entries and must be rebuilt whenever they are replaced, or
        // a lookup by key would work from the previous list.
        Session->RebuildEntryIndex();
    }
    // Makes Key the whole selection. The inspected key and the set of selected keys are separate
    // fields, and a multi-selection test changes the set afterwards while the inspected key stays.
    void Select(const FString& Key)
    {
        Session->SelectedKey = Key;
        Session->SelectedKeys = {Key};
    }
    // While the scope lives, the rows the details declare are collected in Rows. Ids in Pressed
    // act as clicked buttons, so calling this with "select:child" changes the session as a real
    // click would. Even without a click the call writes to the session, for example
    // FilteredOutCount and the chosen command argument.
    FString Details(const TSet<FString>& Pressed = {})
    {
        FRZ_WorldDebugInspectorRows Rows;
        Rows.Pressed = Pressed;
        // Declared after Rows so that it is destroyed first and does not outlive the rows it
        // refers to.
        FRZ_WorldDebugInspectorScope Scope(Rows);
        DrawWorldDebugInspectorDetails(*Session);
        return InspectorRowLines(Rows);
    }
    FString Header(const TSet<FString>& Pressed = {})
    {
        FRZ_WorldDebugInspectorRows Rows;
        Rows.Pressed = Pressed;
        FRZ_WorldDebugInspectorScope Scope(Rows);
        DrawWorldDebugInspectorHeader(*Session);
        return InspectorRowLines(Rows);
    }
    // The key is fixed at "camp:1" because the Run button's id contains it. Arguments are the
    // choices the observation lists, not the one chosen.
    FRZ_WorldDebugEntry WithCommand(const TCHAR* Command, TArray<FString> Arguments)
    {
        FRZ_WorldDebugEntry Entry = Observation(TEXT("camp:1"), TEXT("Camp"));
        Entry.Command = Command;
        Entry.Arguments = MoveTemp(Arguments);
        return Entry;
    }

    URZ_WorldDebugSession* Session = nullptr;
    // Optional, so that registration can happen in SetUp and end at a set point in TearDown
    // instead of when the fixture is destroyed.
    std::optional<TRZ_WorldDebugRegistration<FRZ_WorldDebugCommandPermit>> Permit;
};

TEST(WorldDebugInspectorCommandLine, TheArgumentLosesControlCharactersQuotesAndSeparators)
{
    struct FCase
    {
        const char* Name;
        FString Argument;
        FString Expected;
    };
    // The byte cases matter because cleaning has to work on decoded characters. The bytes C2 85
    // form one control character and go together, while C3 A9 is a letter and stays, although both
    // pairs lie outside ASCII. Removed characters leave no gap: "Camp; quit" keeps its own space
    // and becomes "Camp quit", but "Camp|quit" becomes "Campquit".
    const TArray<FCase> Cases = {
        {"a plain argument (control)", TEXT("Old Ruins"), TEXT("Old Ruins")},
        {"a line feed", TEXT("Camp\nquit"), TEXT("Campquit")},
        {"a carriage return and tab", TEXT("Camp\r\n\tquit"), TEXT("Campquit")},
        {"a command separator", TEXT("Camp; quit"), TEXT("Camp quit")},
        {"a pipe", TEXT("Camp|quit"), TEXT("Campquit")},
        {"double quotes", TEXT("\"Camp\" \"x"), TEXT("Camp x")},
        {"a C0 control and DEL", TEXT("Ca\x01mp\x7F"), TEXT("Camp")},
        {"a C1 next-line", FString("Camp\xC2\x85quit"), TEXT("Campquit")},
        {"a Unicode line separator", FString("Camp\xE2\x80\xA8quit"), TEXT("Campquit")},
        {"a byte that is no UTF-8", FString("Camp\xFFquit"), TEXT("Campquit")},
        {"a truncated sequence at the end", FString("Camp\xE2\x80"), TEXT("Camp")},
        {"letters beyond ASCII stay", FString("Caf\xC3\xA9"), FString("Caf\xC3\xA9")},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(SanitizeWorldDebugCommandArgument(Case.Argument), Case.Expected) << Case.Name;
    }
    // The inner quotes must go before the outer pair is added, or the argument would end at the
    // first of them. The semicolon goes as well, so the rest stays part of the same argument.
    EXPECT_EQ(MakeWorldDebugCommandLine(TEXT("tw.Go"), TEXT("Say \"hi\"; quit")), std::optional<FString>(TEXT("tw.Go \"Say hi quit\"")))
        << "one pair of quotes around the cleaned argument";
    // Without an argument there is neither a trailing space nor an empty pair of quotes.
    EXPECT_EQ(MakeWorldDebugCommandLine(TEXT("tw.Go"), FString()), std::optional<FString>(TEXT("tw.Go")));
}

TEST(WorldDebugInspectorCommandLine, ALineOverTheConsoleCapOrABadCommandNameIsNeverMade)
{
    // "tw.Go" plus a space and two quotes leave 4,088 characters for the argument.
    const FString Fits(4088, 'a');
    // The sum is 5 for the name, 1 for the space, 2 for the quotes and 4,088 for the text, which
    // makes 4,096. The assertion comes first because the next line dereferences the result.
    ASSERT_TRUE(MakeWorldDebugCommandLine(TEXT("tw.Go"), Fits).has_value()) << "control: exactly 4,096 characters";
    EXPECT_EQ(MakeWorldDebugCommandLine(TEXT("tw.Go"), Fits)->Len(), 4096);
    // One character more is refused as a whole. A shortened line would run the command with an
    // argument nobody chose.
    EXPECT_FALSE(MakeWorldDebugCommandLine(TEXT("tw.Go"), Fits + TEXT("a")).has_value());
    // A command name is rejected rather than cleaned, unlike an argument, since removing
    // characters could turn it into the name of a different command.
    for (const TCHAR* Bad : {TEXT(""), TEXT("tw.Go quit"), TEXT("tw.Go;quit"), TEXT("tw.Go|quit"), TEXT("tw.Go\nquit"), TEXT("\"tw.Go\"")})
    {
        EXPECT_FALSE(MakeWorldDebugCommandLine(Bad, TEXT("x")).has_value()) << Bad;
    }
}

TEST_F(FWorldDebugInspectorPanelTest, RunIsOfferedForALocalFrameOrAnAllowedCommandWithAKnownArgument)
{
    struct FCase
    {
        const char* Name;
        bool bLocal;
        const TCHAR* Command;
        TArray<FString> Arguments;
        FString Argument;
        bool bRuns;
    };
    // A local frame needs an existing command and an argument from the observation's own list, or
    // no argument where none are listed. A peer's frame also needs the permit and its check.
    // "Elsewhere" shows the difference: the peer lists it, yet the check here does not know it.
    // "Camp;quit" is refused as it stands, not cleaned to something else and then accepted.
    const TArray<FCase> Cases = {
        {"local frame, listed argument (control)", true, RunCommand, {TEXT("Camp"), TEXT("Ruins")}, TEXT("Ruins"), true},
        {"local frame, no arguments", true, OtherCommand, {}, FString(), true},
        {"local frame, argument not among the observation's", true, RunCommand, {TEXT("Camp")}, TEXT("Other"), false},
        {"local frame, unknown console object", true, TEXT("tw.Test.WorldDebugInspector.Missing"), {}, FString(), false},
        {"peer frame, allowed command, known argument (control)", false, RunCommand, {TEXT("Camp")}, TEXT("camp"), true},
        {"peer frame, allowed command, argument unknown here", false, RunCommand, {TEXT("Elsewhere")}, TEXT("Elsewhere"), false},
        {"peer frame, command not on the allow-list", false, OtherCommand, {}, FString(), false},
        {"peer frame, known argument smuggling a second command", false, RunCommand, {TEXT("Camp;quit")}, TEXT("Camp;quit"), false},
        {"peer frame, known argument with a line break", false, RunCommand, {TEXT("Camp\nquit")}, TEXT("Camp\nquit"), false},
    };
    for (const FCase& Case : Cases)
    {
        Session->CurrentFrame.bLocalCapture = Case.bLocal;
        const FRZ_WorldDebugEntry Entry = WithCommand(Case.Command, Case.Arguments);
        EXPECT_EQ(CanRunWorldDebugEntryCommand(*Session, Entry, Case.Argument), Case.bRuns) << Case.Name;
    }
}

TEST_F(FWorldDebugInspectorPanelTest, TheConsoleSectionShowsOnlyKnownCommandsAndRunOnlyWhereItWouldRun)
{
    // "Elsewhere" comes first on purpose: it becomes the default choice, and it is the one the
    // permit's check refuses once the frame is a peer's.
    SetEntries({WithCommand(RunCommand, {TEXT("Elsewhere"), TEXT("Camp")})});
    Select(TEXT("camp:1"));
    FString Lines = Details();
    EXPECT_TRUE(HasLine(Lines, TEXT("# Console commands"))) << *Lines;
    EXPECT_TRUE(HasLine(Lines, RunCommand));
    EXPECT_EQ(Session->CommandArguments, TEXT("Elsewhere")) << "the first argument is chosen when none was";
    // The id is built from the entry's key, the command and the chosen argument, so the buttons of
    // two entries or two commands do not share one.
    EXPECT_TRUE(HasLine(Lines, FString(TEXT("[Run](run:camp:1:")) + RunCommand + TEXT(":Elsewhere)"))) << *Lines;

    // A peer's frame: the argument the peer sent is not known here, so no Run; the known one is.
    Session->CurrentFrame.bLocalCapture = false;
    Lines = Details();
    // Searches for the bare button text, so a Run button with any id would fail this.
    EXPECT_EQ(Lines.Find(TEXT("[Run]")), INDEX_NONE) << *Lines;
    // Nothing else changes here. The same peer frame offers Run again as soon as the chosen
    // argument is one the permit's check accepts.
    Session->CommandArguments = TEXT("Camp");
    EXPECT_TRUE(HasLine(Details(), FString(TEXT("[Run](run:camp:1:")) + RunCommand + TEXT(":Camp)")));

    // The new entry reuses the key "camp:1", so the selection still finds it and the missing
    // section is due to the command alone.
    SetEntries({WithCommand(TEXT("tw.Test.WorldDebugInspector.Missing"), {})});
    EXPECT_FALSE(HasLine(Details(), TEXT("# Console commands"))) << "an unknown console object shows no section";
}

TEST_F(FWorldDebugInspectorPanelTest, TheDetailsListTheSelectionInOrderThenOmissionsAndAvailability)
{
    FRZ_WorldDebugEntry Camp = Observation(TEXT("camp:1"), TEXT("Camp"));
    Camp.ContextName = TEXT("Old Ruins");
    Camp.ContentSummary = TEXT("3 tents");
    // Positions are held in centimetres and shown in metres with one decimal: 150, -250 and 1000
    // become 1.5, -2.5 and 10.0.
    Camp.Position = FVector(150.0, -250.0, 1000.0);
    Camp.bDetailsAvailable = false;
    // Added in the order State, Owner, which is not alphabetical, so the expected list below also
    // shows that facts keep the order in which they were added.
    Camp.AddFact(TEXT("State"), TEXT("Loaded"));
    Camp.AddFact(TEXT("Owner"), TEXT("Tree"));
    // Has a label and a value like the others and differs just in its flag, so its absence at the
    // end comes from the flag.
    FRZ_WorldDebugFact Hidden(TEXT("Secret"), TEXT("x"));
    Hidden.bShowInInspector = false;
    Camp.Facts.Add(Hidden);
    SetEntries({Camp});
    // An omission count belongs to the frame, not to the selected entry, and its row appears under
    // the related observations.
    Session->CurrentFrame.LayerOmissions.Add(ERZ_WorldDebugLayer::Construction, 4);
    Session->CurrentFrame.Availability.Emplace(TEXT("Camp registry"), TEXT("Available"));
    Select(TEXT("camp:1"));

    const FString Lines = Details();
    // Pieces of text in the order they must appear, not the complete output. Other rows may stand
    // between them. An availability fact gives two rows, its label and then its value, instead of
    // one row with a bar.
    TArray<FString> Expected = {
        TEXT("Owner / location|Old Ruins"),
        TEXT("Content|3 tents"),
        TEXT("# Observed data"),
        TEXT("Observer|Host"),
        TEXT("Position (m)|X 1.5, Y -2.5, Z 10.0"),
        TEXT("Details pending"),
        TEXT("State|Loaded"),
        TEXT("Owner|Tree"),
        TEXT("# Related observations"),
        GetWorldDebugLayerLabel(ERZ_WorldDebugLayer::Construction) + TEXT(" omitted|4"),
        TEXT("# Availability"),
        TEXT("Camp registry"),
        TEXT("Available"),
    };
    int32 From = 0;
    for (const FString& Line : Expected)
    {
        const int32 At = Lines.Find(Line, ESearchCase::CaseSensitive, ESearchDir::FromStart, From);
        ASSERT_NE(At, INDEX_NONE) << "missing or out of order: " << *Line << "\n" << *Lines;
        // The next search starts behind this match, so a text that appears just earlier in the
        // output counts as missing.
        From = At + Line.Len();
    }
    EXPECT_EQ(Lines.Find(TEXT("Secret")), INDEX_NONE) << "a fact not shown in the inspector";
}

TEST_F(FWorldDebugInspectorPanelTest, TheFilterHidesAndCountsValueRowsButNeverHeadersOrButtons)
{
    FRZ_WorldDebugEntry Camp = Observation(TEXT("camp:1"), TEXT("Camp"));
    Camp.AddFact(TEXT("State"), TEXT("Loaded"));
    Camp.AddFact(TEXT("Owner"), TEXT("Tree"));
    FRZ_WorldDebugEntry Tent = Observation(TEXT("tent:1"), TEXT("Tent"));
    Tent.Parent = TEXT("camp:1");
    SetEntries({Camp, Tent});
    Session->CurrentFrame.Availability.Emplace(TEXT("Camp registry"), TEXT("Available"));
    Session->CurrentFrame.Availability.Emplace(TEXT("Load queue"), TEXT("Idle"));
    Select(TEXT("camp:1"));

    // The spaces and capitals are there to be ignored: the filter works as "load". It matches
    // "Loaded" in a fact's value and "Load queue" in an availability label.
    Session->FilterText = TEXT("  LOAD ");
    const FString Lines = Details();
    EXPECT_TRUE(HasLine(Lines, TEXT("State|Loaded"))) << "a match in the value, case ignored\n" << *Lines;
    EXPECT_FALSE(HasLine(Lines, TEXT("Owner|Tree")));
    EXPECT_TRUE(HasLine(Lines, TEXT("Load queue"))) << "an availability fact matching by label";
    EXPECT_FALSE(HasLine(Lines, TEXT("Camp registry")));
    EXPECT_TRUE(HasLine(Lines, TEXT("# Observed data")));
    EXPECT_TRUE(HasLine(Lines, TEXT("# Availability")));
    EXPECT_TRUE(HasLine(Lines, TEXT("[Tent](select:tent:1)"))) << "buttons are never hidden";
    // Hidden: Observer|Host, the position row, Owner|Tree and one availability fact.
    EXPECT_EQ(Session->FilteredOutCount, 4);

    // A filter of spaces alone counts as no filter, so the hidden rows return.
    Session->FilterText = TEXT("   ");
    EXPECT_TRUE(HasLine(Details(), TEXT("Owner|Tree")));
    // Read after the Details call above, which counts again from zero. Without that call the 4
    // from the earlier pass would still be there.
    EXPECT_EQ(Session->FilteredOutCount, 0) << "the count is the last frame's";
}

TEST_F(FWorldDebugInspectorPanelTest, RelatedObservationsFollowParentsRequestersAndACellsStrictInterior)
{
    // The selected cell covers -100 to 100 on both axes. This entry at 50, 50 lies inside, and the
    // next one at x = 100 touches the border and is left out.
    FRZ_WorldDebugEntry Inside = Observation(TEXT("inside"), TEXT("Inside"));
    Inside.Position = FVector(50.0, 50.0, 0.0);
    FRZ_WorldDebugEntry OnEdge = Observation(TEXT("edge"), TEXT("Edge"));
    OnEdge.Position = FVector(100.0, 0.0, 0.0);
    FRZ_WorldDebugEntry Unplaced = Observation(TEXT("unplaced"), TEXT("Unplaced"));
    Unplaced.bHasPosition = false;
    // Its centre at 10, 10 is well inside the selected cell, so being a cell is what keeps it out
    // of the list.
    FRZ_WorldDebugEntry Neighbour = CellAt(TEXT("cell:2"), 10.0, 10.0, 50.0);
    FRZ_WorldDebugEntry Child = Observation(TEXT("child"), TEXT("Child"));
    // Placed at 5000, far outside the cell, so the child can be listed through its parent key
    // alone. The requester below is placed there for the same reason.
    Child.Position = FVector(5000.0, 0.0, 0.0);
    Child.Parent = TEXT("CELL:1");
    FRZ_WorldDebugEntry Requester = Observation(TEXT("pawn"), TEXT("Pawn"));
    Requester.Position = FVector(5000.0, 0.0, 0.0);
    FRZ_WorldDebugEntry Cell = CellAt(TEXT("cell:1"), 0.0, 0.0, 100.0);
    Cell.Requesters = {TEXT("pawn")};
    SetEntries({Cell, Inside, OnEdge, Unplaced, Neighbour, Child, Requester});
    Select(TEXT("cell:1"));

    const FString Lines = Details();
    EXPECT_TRUE(HasLine(Lines, TEXT("# XY overlaps"))) << *Lines;
    EXPECT_TRUE(HasLine(Lines, TEXT("[Inside](select:inside)")));
    EXPECT_TRUE(HasLine(Lines, TEXT("[Child](select:child)"))) << "a child, parent key in other case";
    EXPECT_TRUE(HasLine(Lines, TEXT("[Pawn](select:pawn)"))) << "a requester";
    EXPECT_FALSE(HasLine(Lines, TEXT("[Edge](select:edge)"))) << "exactly on the box edge";
    EXPECT_FALSE(HasLine(Lines, TEXT("[Unplaced](select:unplaced)")));
    EXPECT_FALSE(HasLine(Lines, TEXT("[cell:2](select:cell:2)"))) << "another cell";

    // A click selects once the pass is done.
    Details({TEXT("select:child")});
    // The id after "select:" is the entry's key, and it becomes the inspected key.
    EXPECT_EQ(Session->SelectedKey, TEXT("child"));
}

TEST_F(FWorldDebugInspectorPanelTest, WithoutASelectionTheHeaderSaysSoAndTheDetailsStillListAvailability)
{
    // Availability describes the capture as a whole, so it is listed with or without a selection.
    Session->CurrentFrame.Availability.Emplace(TEXT("Camp registry"), TEXT("Available"));
    const FString Top = Header();
    EXPECT_TRUE(HasLine(Top, TEXT("Nothing selected"))) << *Top;
    EXPECT_TRUE(HasLine(Top, TEXT("Use map or Quick-Select.")));
    EXPECT_EQ(Top.Find(TEXT("Deselect")), INDEX_NONE);
    const FString Lines = Details();
    EXPECT_TRUE(HasLine(Lines, TEXT("~ Select a cell, pawn or object."))) << *Lines;
    EXPECT_TRUE(HasLine(Lines, TEXT("Camp registry")));

    // A key without an entry is a different state from no key. The header keeps it and offers
    // Deselect, and the details explain that the entry may still exist.
    Select(TEXT("gone"));
    EXPECT_TRUE(HasLine(Header(), TEXT("Awaiting observation")));
    EXPECT_TRUE(HasLine(Header(), TEXT("The selection is retained outside capture coverage.")));
    EXPECT_TRUE(HasLine(Details(), TEXT("~ Selection is outside capture coverage or no longer observed. This does not prove deletion.")));
    EXPECT_TRUE(HasLine(Header(), TEXT("[Deselect](deselect)")));
    Header({TEXT("deselect")});
    EXPECT_TRUE(Session->SelectedKey.IsEmpty());
}

TEST_F(FWorldDebugInspectorPanelTest, AStatisticsSummaryShowsOnlyItsTypeStatistics)
{
    FRZ_WorldDebugEntry Summary = Observation(TEXT("stats:layer:3:Tent"), TEXT("Tent"));
    Summary.bStatsSummary = true;
    Summary.AddFact(TEXT("Count"), TEXT("12"));
    SetEntries({Summary});
    // Set so that the comparison below means something: availability would normally be listed, and
    // a summary must leave it out, along with the observer and position rows.
    Session->CurrentFrame.Availability.Emplace(TEXT("Camp registry"), TEXT("Available"));
    Select(Summary.Key);
    // Compares the complete output, so a row added for summaries later will fail here even if it
    // is harmless.
    EXPECT_EQ(Details(), WorldDebugTest::Lines({TEXT("# Type statistics"), TEXT("Count|12")}));
}

TEST(WorldDebugInspectorPositionFact, AdaptersAnswerBeforeTheGenericPosition)
{
    FRZ_WorldDebugEntry Plain;
    Plain.Layer = ERZ_WorldDebugLayer::Construction;
    Plain.Position = FVector(150.0, -250.0, 1000.0);
    // Starts as a copy of the plain entry and still holds its coordinates. With bHasPosition off
    // they must not be shown, and the streaming answer takes the place of the generic one.
    FRZ_WorldDebugEntry Target = Plain;
    Target.Layer = ERZ_WorldDebugLayer::Streaming;
    Target.Spatial.bNativeTarget = true;
    Target.bHasPosition = false;
    FRZ_WorldDebugEntry PopulationCell = Plain;
    // The flag alone selects the answer here, as the layer is still Construction. For the
    // component below it is the layer that decides.
    PopulationCell.Population.bPopulationCell = true;
    FRZ_WorldDebugEntry Component = Plain;
    Component.Layer = ERZ_WorldDebugLayer::PCG;
    struct FCase
    {
        const char* Name;
        FRZ_WorldDebugEntry Entry;
        const TCHAR* Text;
    };
    const TArray<FCase> Cases = {
        {"generic", Plain, TEXT("Position (m)|X 1.5, Y -2.5, Z 10.0")},
        {"streaming target known by cell only", Target, TEXT("Map placement|Cell only")},
        {"population cell, two dimensions", PopulationCell, TEXT("Budget cell center XY (m)|X 1.5, Y -2.5")},
        {"PCG component", Component, TEXT("Bounds center (m)|X 1.5, Y -2.5, Z 10.0")},
    };
    for (const FCase& Case : Cases)
    {
        const FRZ_WorldDebugFact Fact = GetWorldDebugEntryPositionFact(Case.Entry);
        EXPECT_EQ(Fact.Label + TEXT("|") + Fact.Value, Case.Text) << Case.Name;
    }
}

TEST(WorldDebugInspectorAdapters, ThePersistenceComparisonComesAfterTheFacts)
{
    int32 Persistence = 0;
    for (const FRZ_WorldDebugInspectorAdapter& Adapter : GetWorldDebugInspectorAdapterRegistry().GetSorted())
    {
        // Counts the adapters that draw section 3. Exactly one may do so, and it must also be last
        // in the sorted order, because rows appear in the order in which adapters draw.
        Persistence += Adapter.Sections.Contains(3) ? 1 : 0;
    }
    EXPECT_EQ(Persistence, 1);
    EXPECT_TRUE(GetWorldDebugInspectorAdapterRegistry().GetSorted().Last().Sections.Contains(3)) << "Persistence sorts last";
}

class FWorldDebugContentDetailsTest : public FWorldDebugInspectorPanelTest
{
protected:
    // PCGOriginal is the link between entries: it names the key of the component this one belongs
    // to. A component whose link equals its own key is the original itself, and an empty link
    // means the original is not known.
    static FRZ_WorldDebugEntry Component(const TCHAR* Key, const TCHAR* Original)
    {
        FRZ_WorldDebugEntry Entry = Observation(Key, Key, ERZ_WorldDebugLayer::PCG);
        Entry.PCG.PCGOriginal = Original;
        Entry.PCG.PCGOriginalLabel = TEXT("Forest original");
        return Entry;
    }
    static FRZ_WorldDebugEntry PartitionCell(const TCHAR* Key, const TCHAR* Original, uint32 GridSize)
    {
        FRZ_WorldDebugEntry Cell = Component(Key, Original);
        Cell.PCG.bPCGCell = true;
        Cell.PCG.PCGGridSize = GridSize;
        // The coordinates are just the last character of the key, so "cell:d" has "d". That makes
        // each cell recognisable in the chooser's text.
        Cell.PCG.PCGCellCoordinates = FString(Key).Right(1);
        return Cell;
    }
    // Draws the section for the entry given, with no selection involved. Related cells still come
    // from the session, so tests that expect them call SetEntries first.
    FString Content(const FRZ_WorldDebugEntry& Entry, std::optional<FString>* Result = nullptr, const TSet<FString>& Pressed = {})
    {
        FRZ_WorldDebugInspectorRows Rows;
        Rows.Pressed = Pressed;
        FRZ_WorldDebugInspectorScope Scope(Rows);
        std::optional<FString> Key = DrawWorldDebugContentDetails(*Session, Entry);
        if (Result) *Result = Key;
        return InspectorRowLines(Rows);
    }
};

TEST_F(FWorldDebugContentDetailsTest, OnlyComponentsAndBiomesGetTheSection)
{
    FRZ_WorldDebugEntry Source = Component(TEXT("source"), TEXT(""));
    // Same layer as a component, but with a radius and no original, and it gets no section at all.
    Source.Radius = 500.0;
    EXPECT_EQ(Content(Source), TEXT(""));
    EXPECT_EQ(Content(Observation(TEXT("camp"), TEXT("Camp"))), TEXT(""));
    const FString Biome = Content(Observation(TEXT("biome"), TEXT("Biome"), ERZ_WorldDebugLayer::Biomes));
    EXPECT_TRUE(HasLine(Biome, TEXT("# PCG content in footprint"))) << *Biome;
    EXPECT_TRUE(HasLine(Biome, TEXT("Association|Spatial overlap")));
    // Checks the end of the text, so component rows that followed the note would fail here.
    EXPECT_TRUE(Biome.EndsWith(TEXT("~ Overlap, not provenance"))) << "a biome stops there";
    EXPECT_EQ(Biome.Find(TEXT("Component owner")), INDEX_NONE);
}

TEST_F(FWorldDebugContentDetailsTest, ACellWithoutAnOriginalIsUnresolvedAndEndsWithOriginalUnavailable)
{
    FRZ_WorldDebugEntry Cell = PartitionCell(TEXT("cell:a"), TEXT(""), 3200);
    Cell.Facts.Add(FRZ_WorldDebugFact(TEXT("ignored label"), TEXT("BP_Forest")));
    // The fact is found by this id and shown under a fixed label. Its own label, "ignored label",
    // does not appear, so renaming a label cannot break the row.
    Cell.Facts.Last().Id = TEXT("pcg.reference.actor");
    Cell.PCG.bPCGContentSampled = true;
    // The entries are left at their defaults, which is enough for them to count as 2 markers. The
    // omitted ones are reported in a row of their own and not added to that number.
    Cell.PCG.PCGContent.SetNum(2);
    Cell.PCG.PCGContentOmitted = 5;
    const FString Lines = Content(Cell);
    EXPECT_TRUE(HasLine(Lines, TEXT("# Cell owner"))) << *Lines;
    EXPECT_TRUE(HasLine(Lines, TEXT("~ No brush observed")));
    EXPECT_TRUE(HasLine(Lines, TEXT("State|Unresolved")));
    EXPECT_TRUE(HasLine(Lines, TEXT("Referenced actor|BP_Forest")));
    EXPECT_TRUE(HasLine(Lines, TEXT("Markers|2")));
    EXPECT_TRUE(HasLine(Lines, TEXT("Markers omitted|5")));
    EXPECT_TRUE(Lines.EndsWith(TEXT("# Observed partition cells\n~ Original unavailable"))) << *Lines;
}

TEST_F(FWorldDebugContentDetailsTest, CellsOfTheOriginalAreGroupedBySizeWithUnknownSizeFirst)
{
    FRZ_WorldDebugEntry Original = Component(TEXT("orig"), TEXT("orig"));
    // The link is written in capitals, and the cell must still be found under "orig".
    FRZ_WorldDebugEntry Big = PartitionCell(TEXT("cell:b"), TEXT("ORIG"), 6400);
    Big.PCG.bPCGGenerated = true;
    Big.PCG.PCGOutputs = 1;
    FRZ_WorldDebugEntry SmallB = PartitionCell(TEXT("cell:d"), TEXT("orig"), 3200);
    SmallB.State = ERZ_WorldDebugState::Generating;
    FRZ_WorldDebugEntry SmallA = PartitionCell(TEXT("cell:c"), TEXT("orig"), 3200);
    FRZ_WorldDebugEntry Unsized = PartitionCell(TEXT("cell:e"), TEXT("orig"), 0);
    FRZ_WorldDebugEntry Foreign = PartitionCell(TEXT("cell:f"), TEXT("other"), 3200);
    FRZ_WorldDebugEntry BoundsOnly = PartitionCell(TEXT("cell:g"), TEXT("orig"), 3200);
    BoundsOnly.PCG.bPCGPartitionBoundsOnly = true;
    // Larger, smaller and unsized cells are mixed on purpose, so the order of the groups cannot
    // come from the order of the entries.
    SetEntries({Original, Big, SmallB, SmallA, Unsized, Foreign, BoundsOnly});

    const FString Lines = Content(Original);
    EXPECT_EQ(Lines.Find(TEXT("Inspect original component")), INDEX_NONE) << "the original itself";
    // Sizes are in centimetres and shown in metres: 3200 gives the 32 m group with cells c and d,
    // 6400 gives the 64 m group with cell b. Size 0 means unknown and gets its own group. Cells f
    // and g would raise the 32 m count to 4 if they were not left out.
    const int32 Unknown = Lines.Find(TEXT("Grid size unavailable"));
    const int32 Small = Lines.Find(TEXT("32 m grid / 2 observed cells"));
    const int32 Large = Lines.Find(TEXT("64 m grid / 1 observed cells"));
    ASSERT_NE(Unknown, INDEX_NONE) << *Lines;
    ASSERT_NE(Small, INDEX_NONE) << *Lines;
    ASSERT_NE(Large, INDEX_NONE) << *Lines;
    EXPECT_LT(Unknown, Small);
    EXPECT_LT(Small, Large);
    // SmallB is the one cell set to Generating and Big the one with an output, so both totals are
    // 1.
    EXPECT_NE(Lines.Find(TEXT("Outstanding tasks|1")), INDEX_NONE);
    EXPECT_NE(Lines.Find(TEXT("Retained results|1")), INDEX_NONE);
    EXPECT_EQ(Lines.Find(TEXT("cell:f")), INDEX_NONE) << "another original's cell";
    EXPECT_EQ(Lines.Find(TEXT("cell:g")), INDEX_NONE) << "a cell known only by its bounds";
    EXPECT_FALSE(HasLine(Lines, TEXT("~ No observed cells")));

    // From a cell: back to the original.
    EXPECT_TRUE(HasLine(Content(SmallA), TEXT("[Inspect original component](pcg-original:orig)")));
    EXPECT_EQ(Content(SmallA).Find(TEXT("Inspect cell")), INDEX_NONE) << "nothing picked yet";
}

TEST_F(FWorldDebugContentDetailsTest, PickingACellInTheChooserOffersItsInspectionUntilAnotherPick)
{
    FRZ_WorldDebugEntry Original = Component(TEXT("orig"), TEXT("orig"));
    FRZ_WorldDebugEntry CellD = PartitionCell(TEXT("cell:d"), TEXT("orig"), 3200);
    CellD.State = ERZ_WorldDebugState::Generating;
    FRZ_WorldDebugEntry CellC = PartitionCell(TEXT("cell:c"), TEXT("orig"), 3200);
    CellC.PCG.PCGCellCoordinates.Empty();
    // Cell d goes in before cell c, while the chooser lists them by key. Option 1 is therefore
    // cell c and option 2 is cell d, with the prompt at 0.
    SetEntries({Original, CellD, CellC});

    // Room for the whole section and the drop-down's list below it.
    FImGuiOffscreenContext Context(1280.0f, 1600.0f);
    std::optional<FString> Result;
    // Draws real widgets, because the pick has to last from frame to frame and recorded rows keep
    // nothing between passes. Result is overwritten in each frame, so a value read after a Draw
    // comes from that very frame.
    FInspectorLayout Layout([&] {
        UMM::BeginVerticalBox();
        Result = DrawWorldDebugContentDetails(*Session, CellC);
        UMM::End();
    });
    Layout.Draw(Context);
    const FMMDeclaration* Chooser = Layout.FindCombo(TEXT("Inspect captured cell..."));
    ASSERT_NE(Chooser, nullptr);
    EXPECT_EQ(Chooser->Options, (TArray<FString>{TEXT("Inspect captured cell..."), TEXT("1: Coordinates unavailable / Not generated"),
                                                 FString(TEXT("2: d / ")) + DescribeWorldDebugEntryState(CellD)}))
        << "the prompt, then the cells by key";
    EXPECT_EQ(Chooser->SelectedIndex, 0);

    // Its own cell: no button.
    Layout.Pick(Context, Chooser->Widget, 1);
    // The section is drawn for cell c, which is option 1. The index is checked too, so a click
    // that missed the list cannot pass as a missing button.
    ASSERT_EQ(Layout.FindCombo(TEXT("Inspect captured cell..."))->SelectedIndex, 1);
    EXPECT_EQ(Layout.FindButton(TEXT("Inspect cell")), nullptr);
    // Another cell: the button stays from frame to frame, and its click answers the cell's key.
    Layout.Pick(Context, Layout.FindCombo(TEXT("Inspect captured cell..."))->Widget, 2);
    // An extra frame without input: the button must still be there although the pick happened
    // earlier.
    Layout.Draw(Context);
    const UWidget* Inspect = Layout.FindButton(TEXT("Inspect cell"));
    ASSERT_NE(Inspect, nullptr);
    EXPECT_FALSE(Result.has_value());
    // Press, release, and a third frame in which the click is answered. The key has to be read
    // directly after that frame, since the next one would replace it.
    Layout.Draw(Context, Layout.CenterOf(Inspect), true);
    Layout.Draw(Context, Layout.CenterOf(Inspect), false);
    Layout.Draw(Context);
    EXPECT_EQ(Result, std::optional<FString>(TEXT("cell:d")));
}

class FWorldDebugHoverCardTest : public FWorldDebugInspectorPanelTest
{
protected:
    void SetUp() override
    {
        // The base goes first because it creates the session used below.
        FWorldDebugInspectorPanelTest::SetUp();
        // The visible layers are a preference shared beyond this fixture. They are saved here and
        // put back in TearDown, so a test may hide a layer without affecting others.
        SavedLayers = GetWorldDebugPreferences().VisibleLayers;
        GetWorldDebugPreferences().VisibleLayers = FRZ_WorldDebugLayerSet::FromMask(RZWorldDebug::AllLayersMask);
        // Placed 2.5 seconds before the test clock's time, which gives the "Capture age|2.5 s"
        // rows an exact value.
        Session->CurrentFrame.CapturedAt = Clock.Now - 2.5;
    }
    void TearDown() override
    {
        GetWorldDebugPreferences().VisibleLayers = SavedLayers;
        FWorldDebugInspectorPanelTest::TearDown();
    }
    FString Card(const FRZ_WorldDebugEntry& Entry, const FString& ContentKey = FString())
    {
        SetEntries({Entry});
        // Cleared first so that rows from an earlier card do not add up. The rows stay in the
        // member because the returned text leaves out colours, which RowOf can look up.
        LastRows = FRZ_WorldDebugInspectorRows();
        FRZ_WorldDebugInspectorScope Scope(LastRows);
        DrawWorldDebugHoverCard(Session, Entry.Key, ContentKey);
        return InspectorRowLines(LastRows);
    }
    // Null when no row has the label. The pointer leads into LastRows and is good until the next
    // Card call.
    const FRZ_WorldDebugInspectorRow* RowOf(const TCHAR* Label) const
    {
        return LastRows.Rows.FindByPredicate([Label](const FRZ_WorldDebugInspectorRow& Row) { return Row.Label == Label; });
    }

    FWorldDebugTestClock Clock;
    FRZ_WorldDebugInspectorRows LastRows;
    FRZ_WorldDebugLayerSet SavedLayers;
};

TEST_F(FWorldDebugHoverCardTest, AContentItemShowsItselfOrOnlyThatItLeftTheSample)
{
    FRZ_WorldDebugEntry Component = Observation(TEXT("pcg:1"), TEXT("Forest"), ERZ_WorldDebugLayer::PCG);
    FRZ_WorldDebugPCGOutput Item;
    Item.Key = TEXT("item:7");
    Item.Label = TEXT("SM_Pine");
    Item.Kind = TEXT("Instanced mesh");
    Item.Resource = TEXT("/Game/Pine");
    Item.Position = FVector(150.0, -250.0, 1000.0);
    Component.PCG.PCGContent.Add(Item);
    // The item key is given in capitals and still matches "item:7". The card is about the item:
    // the component's own label, "Forest", is not in it.
    EXPECT_EQ(Card(Component, TEXT("ITEM:7")), WorldDebugTest::Lines({TEXT("SM_Pine"), TEXT("Instanced mesh"), TEXT("Retained resource content"),
                                                                      TEXT("Resource|/Game/Pine"), TEXT("XYZ|1.5, -2.5, 10.0 m"),
                                                                      TEXT("Capture age|2.5 s")}));
    // With an item key that is not in the sample, the card does not fall back to the component but
    // shows this single line.
    EXPECT_EQ(Card(Component, TEXT("item:8")), TEXT("Outside current sample"));
    FRZ_WorldDebugInspectorRows Rows;
    // Both calls below write into the same rows, so the two equal lines are one for the null
    // session and one for the unknown key.
    FRZ_WorldDebugInspectorScope Scope(Rows);
    DrawWorldDebugHoverCard(nullptr, TEXT("pcg:1"), FString());
    DrawWorldDebugHoverCard(Session, TEXT("gone"), FString());
    EXPECT_EQ(InspectorRowLines(Rows), WorldDebugTest::Lines({TEXT("Outside capture"), TEXT("Outside capture")}));
}

TEST_F(FWorldDebugHoverCardTest, ALocationShowsItsPolicyAndTheDistanceRowsOnlyWhenNotAlwaysLoaded)
{
    FRZ_WorldDebugEntry Location = Observation(TEXT("loc:1"), TEXT("Old Ruins"), ERZ_WorldDebugLayer::Locations);
    // A distance is set as well, so the missing threshold row shows that the policy decides and
    // not the lack of a value.
    Location.Location.bLocationAlwaysLoaded = true;
    Location.Location.bHasDistance = true;
    Location.Location.LocationDistance = 25000;
    FString Lines = Card(Location);
    EXPECT_TRUE(HasLine(Lines, TEXT("Policy|Always loaded"))) << *Lines;
    EXPECT_EQ(Lines.Find(TEXT("XY threshold")), INDEX_NONE);

    Location.Location.bLocationAlwaysLoaded = false;
    // Sources were observed but there are none, which gives a count of 0 and "None observed". The
    // distance of 25000 centimetres is shown as 250 m.
    Location.Location.bSourcesObserved = true;
    Lines = Card(Location);
    for (const TCHAR* Line : {TEXT("Policy|Distance"), TEXT("XY threshold|250 m"), TEXT("Sources in range|0"), TEXT("Nearest source|None observed"),
                              TEXT("Attribution|Outside captured sources")})
    {
        EXPECT_TRUE(HasLine(Lines, Line)) << Line << "\n" << *Lines;
    }
    EXPECT_TRUE(Lines.EndsWith(TEXT("Capture age|2.5 s\nInspect\nLMB")));
}

TEST_F(FWorldDebugHoverCardTest, ACellShowsItsTargetsDemandAndOnlyVisibleNonZeroIndicators)
{
    const TArray<ERZ_WorldDebugLayer>& Layers = GetWorldDebugIndicatorLayers();
    // The three states below belong to the first three indicator layers by position, so the test
    // cannot index them safely with fewer.
    ASSERT_GE(Layers.Num(), 3);
    FRZ_WorldDebugEntry Cell = CellAt(TEXT("cell:1"), 0.0, 0.0, 100.0);
    Cell.Spatial.bTargetsObserved = true;
    // One case per position: the first is shown, the second is left out for being Unknown, and the
    // third has a state but its layer is hidden by the next line.
    Cell.Indicators = {ERZ_WorldDebugState::Present, ERZ_WorldDebugState::Unknown, ERZ_WorldDebugState::Pending};
    GetWorldDebugPreferences().VisibleLayers.Remove(Layers[2]);
    const FString Lines = Card(Cell);
    EXPECT_TRUE(HasLine(Lines, TEXT("Loaded targets|0 / 0"))) << *Lines;
    ASSERT_NE(RowOf(TEXT("Loaded targets")), nullptr);
    EXPECT_EQ(RowOf(TEXT("Loaded targets"))->Color, FLinearColor(0.34f, 0.43f, 0.52f, 1.0f)) << "none loaded: muted";
    EXPECT_TRUE(HasLine(Lines, TEXT("Demand|Unknown")));
    EXPECT_TRUE(HasLine(Lines, GetWorldDebugLayerLabel(Layers[0]) + TEXT("|Present")));
    // The bar after the label limits the search to the indicator's own row.
    EXPECT_EQ(Lines.Find(GetWorldDebugLayerLabel(Layers[1]) + TEXT("|")), INDEX_NONE) << "an indicator byte of 0";
    EXPECT_EQ(Lines.Find(GetWorldDebugLayerLabel(Layers[2]) + TEXT("|")), INDEX_NONE) << "a hidden indicator layer";
}

TEST_F(FWorldDebugHoverCardTest, APopulationSourceAddsItsSampleAgeToTheCaptureAge)
{
    FRZ_WorldDebugEntry Source = Observation(TEXT("pawn:1"), TEXT("Pawn"), ERZ_WorldDebugLayer::PopulationSources);
    Source.Population.bPopulationSource = true;
    Source.Population.PopulationRequests = 3;
    Source.Population.PopulationType = TEXT("Deer");
    Source.Population.bHasSampleAge = true;
    // The sample was 1.0 s old when the frame was captured, and the capture is 2.5 s old, so the
    // row reads 3.5 s. That row replaces the capture age.
    Source.Population.PopulationSampleAge = 1.0;
    const FString Lines = Card(Source);
    EXPECT_TRUE(HasLine(Lines, TEXT("Population type|Deer"))) << *Lines;
    EXPECT_TRUE(HasLine(Lines, TEXT("Issued requests|3")));
    EXPECT_TRUE(HasLine(Lines, TEXT("Sample age|3.5 s")));
    EXPECT_EQ(Lines.Find(TEXT("Capture age")), INDEX_NONE);
}

TEST_F(FWorldDebugHoverCardTest, AComponentsCardShowsItsTriggerWithTheTriggerGlyph)
{
    FRZ_WorldDebugEntry Component = Observation(TEXT("pcg:1"), TEXT("Forest"), ERZ_WorldDebugLayer::PCG);
    Component.PCG.PCGTrigger = ERZ_WorldDebugPCGTrigger::OnDemand;
    SetEntries({Component});
    // Needs a real drawing, since the glyph's fields, the font size and the fill weight are not
    // part of the recorded rows.
    FImGuiOffscreenContext Context;
    FInspectorLayout Layout([&] {
        UMM::BeginVerticalBox();
        DrawWorldDebugHoverCard(Session, TEXT("pcg:1"), FString());
        UMM::End();
    });
    Layout.Draw(Context);
    const URZ_WorldDebugGlyph* Glyph = nullptr;
    for (const FMMDeclaration& D : Layout.Widget->GetDeclarations())
    {
        if (const URZ_WorldDebugGlyph* Found = Cast<URZ_WorldDebugGlyph>(D.Widget)) Glyph = Found;
    }
    ASSERT_NE(Glyph, nullptr);
    // The expected colour is taken from the same description the card uses, so a changed palette
    // does not fail this test, but a glyph and title in different colours do.
    const FRZ_WorldDebugPCGTriggerDescription Trigger = DescribePCGTrigger(Component);
    EXPECT_EQ(Glyph->Kind, 27);
    EXPECT_EQ(Glyph->Layer, ERZ_WorldDebugLayer::PCG);
    EXPECT_EQ(Glyph->Trigger, ERZ_WorldDebugPCGTrigger::OnDemand);
    EXPECT_EQ(Glyph->Color, Trigger.Color);
    const FMMDeclaration* Title = Layout.Widget->FindText(TEXT("GENERATION TRIGGER"));
    ASSERT_NE(Title, nullptr);
    EXPECT_EQ(Title->Color, Trigger.Color);
    const FMMDeclaration* Label = Layout.Widget->FindText(TEXT("On demand"));
    ASSERT_NE(Label, nullptr);
    EXPECT_TRUE(Label->bBold);
    // A card row: the muted label, then the value filling the rest.
    const FMMDeclaration* Box = Layout.Widget->FindText(TEXT("Box"));
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->FontSize, 9.0f);
    const FMMDeclaration* Value = Layout.Widget->FindText(TEXT("PCG evaluation AABB"));
    ASSERT_NE(Value, nullptr);
    EXPECT_EQ(Value->FillWeight, 1.0f);
    EXPECT_TRUE(Value->bWrap);
}

TEST_F(FWorldDebugInspectorPanelTest, TheHeaderDrawsTheSelectionBoxAndTheFilterBoxBoundToTheFilter)
{
    SetEntries({Observation(TEXT("camp:1"), TEXT("Camp"))});
    Select(TEXT("camp:1"));
    Session->FilterText = TEXT("load");
    FImGuiOffscreenContext Context;
    FInspectorLayout Layout([&] {
        UMM::BeginVerticalBox();
        DrawWorldDebugInspectorHeader(*Session);
        UMM::End();
    });
    Layout.Draw(Context);
    const TArray<FMMDeclaration>& Declared = Layout.Widget->GetDeclarations();
    // The first border declared is the selection box, since FindByPredicate stops at the first
    // match.
    const FMMDeclaration* Box = Declared.FindByPredicate([](const FMMDeclaration& D) { return D.Kind == EMMDeclarationKind::Border; });
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->OutlineColor, FLinearColor(0.28f, 0.84f, 1.0f, 0.6f)) << "a selection: the accent outline";
    EXPECT_EQ(Box->CornerRadius, 4.0f);
    const FMMDeclaration* Field = Declared.FindByPredicate([](const FMMDeclaration& D) { return Cast<UEditableTextBox>(D.Widget) != nullptr; });
    ASSERT_NE(Field, nullptr);
    EXPECT_EQ(Cast<UEditableTextBox>(Field->Widget)->GetText().ToString(), TEXT("load"));
    EXPECT_EQ(Field->Padding.Bottom, 8.0f);
    EXPECT_NE(Layout.Widget->FindText(TEXT("Camp")), nullptr);
    // Compares addresses within one declaration list, which works because no frame is drawn after
    // the list was fetched.
    EXPECT_EQ(Field, &Declared.Last()) << "the filter box comes last";
}

TEST_F(FWorldDebugInspectorPanelTest, TheFilterBoxHasItsStyleAndShowsItsHintOnlyWhileEmptyAndTypingSetsTheFilter)
{
    SetEntries({Observation(TEXT("camp:1"), TEXT("Camp"))});
    Select(TEXT("camp:1"));
    FImGuiOffscreenContext Context;
    FInspectorLayout Layout([&] {
        UMM::BeginVerticalBox();
        DrawWorldDebugInspectorHeader(*Session);
        UMM::End();
    });
    Layout.Draw(Context);
    Layout.Draw(Context);
    UEditableTextBox* Box = nullptr;
    // Keeps the first text box found and skips the rest.
    for (const FMMDeclaration& D : Layout.Widget->GetDeclarations()) Box = Box ? Box : Cast<UEditableTextBox>(D.Widget);
    ASSERT_NE(Box, nullptr);

    // The look: dark rounded boxes outlined muted, accent hovered and accent focused; padding 8 x 5;
    // the regular face at 10 in the text colour. It is the one look, made once.
    const FEditableTextBoxStyle& Style = Box->WidgetStyle;
    EXPECT_TRUE(Style == MakeWorldDebugFilterTextBoxStyle());
    // Compares addresses, not values: the function has to return a reference to one shared style
    // instead of building a new one for each frame.
    EXPECT_EQ(&MakeWorldDebugFilterTextBoxStyle(), &MakeWorldDebugFilterTextBoxStyle());
    const struct
    {
        const char* Name;
        const FSlateBrush& Brush;
        FLinearColor Outline;
    } Brushes[] = {
        {"normal", Style.BackgroundImageNormal, FLinearColor(0.34f, 0.43f, 0.52f, 0.5f)},
        {"hovered", Style.BackgroundImageHovered, FLinearColor(0.28f, 0.84f, 1.0f, 0.7f)},
        {"focused", Style.BackgroundImageFocused, FLinearColor(0.28f, 0.84f, 1.0f, 1.0f)},
    };
    for (const auto& Case : Brushes)
    {
        EXPECT_EQ(Case.Brush.DrawAs, ESlateBrushDrawType::RoundedBox) << Case.Name;
        EXPECT_EQ(Case.Brush.TintColor, FLinearColor(0.009f, 0.013f, 0.02f, 1.0f)) << Case.Name;
        EXPECT_EQ(Case.Brush.OutlineSettings.CornerRadius, 3.0f) << Case.Name;
        EXPECT_EQ(Case.Brush.OutlineSettings.Width, 1.0f) << Case.Name;
        EXPECT_EQ(Case.Brush.OutlineSettings.Color, Case.Outline) << Case.Name;
    }
    EXPECT_EQ(Style.Padding, FMargin(8.0f, 5.0f, 8.0f, 5.0f));
    EXPECT_EQ(Style.Font.TypefaceFontName, FName(TEXT("Regular")));
    EXPECT_EQ(Style.Font.Size, 10.0f);
    EXPECT_EQ(Style.ForegroundColor, FLinearColor(0.75f, 0.83f, 0.9f, 1.0f));
    EXPECT_EQ(Box->GetClipping(), EWidgetClipping::ClipToBounds);
    EXPECT_EQ(Box->GetHintText().ToString(), TEXT("Filter properties by name or value..."));

    // Empty: the hint shows. Typing into the box sets the filter, and the hint goes.
    EXPECT_TRUE(Box->IsShowingHint());
    const ImVec2 At = Layout.CenterOf(Box);
    // CenterOf answers -100 for a box that was not drawn. This stops the test before it types into
    // nothing.
    ASSERT_GT(At.x, 0.0f);
    // The click gives the box the keyboard focus. The characters are queued afterwards and read by
    // the next frame, so the order matters.
    Layout.Draw(Context, At, true);
    Layout.Draw(Context, At, false);
    Context.GetIO().AddInputCharacter('l');
    Context.GetIO().AddInputCharacter('o');
    Layout.Draw(Context, At, false);
    EXPECT_EQ(Session->FilterText, TEXT("lo"));
    Layout.Draw(Context, At, false);
    // Checked one frame later, when the box has been given the filter's text again: the typed
    // letters must survive that round trip.
    EXPECT_EQ(Box->GetText().ToString(), TEXT("lo"));
    EXPECT_FALSE(Box->IsShowingHint());

    // A filter cleared elsewhere ("Clear filter") empties the box and brings the hint back.
    Layout.Draw(Context);
    // Clicks an empty spot inside the 600 by 1500 window to take the focus away, so the filter is
    // cleared while the box is not being edited.
    Layout.Draw(Context, ImVec2(590.0f, 1400.0f), true);
    Layout.Draw(Context, ImVec2(590.0f, 1400.0f), false);
    Session->FilterText.Reset();
    Layout.Draw(Context);
    EXPECT_TRUE(Box->GetText().IsEmpty());
    EXPECT_TRUE(Box->IsShowingHint());
}

TEST_F(FWorldDebugInspectorPanelTest, TheHeaderOffersTheMultiSelectionAndTheOverlapsAsQuickSelectsOnlyWhenThereIsAChoice)
{
    FRZ_WorldDebugEntry Camp = Observation(TEXT("camp:1"), TEXT("Camp"));
    Camp.bHasPosition = true;
    FRZ_WorldDebugEntry Other = Observation(TEXT("camp:2"), TEXT("Other camp"));
    Other.bHasPosition = true;
    // Far from the first camp, so at the start the two do not overlap and neither list has
    // anything to offer.
    Other.Position = FVector(50000.0, 0.0, 0.0);
    SetEntries({Camp, Other});
    Session->ViewCenter = FVector2D(0.0, 0.0);
    Session->ViewScale = 100.0;
    Session->ViewSize = FVector2D(1000.0, 1000.0);
    FImGuiOffscreenContext Context;
    FInspectorLayout Layout([&] {
        UMM::BeginVerticalBox();
        DrawWorldDebugInspectorHeader(*Session);
        UMM::End();
    });
    // Collects the quick-select lists by mode. The pointers lead into the current declarations, so
    // the tests call this again after each Draw.
    const auto Lists = [&] {
        TMap<FString, const FMMDeclaration*> Found;
        for (const FMMDeclaration& D : Layout.Widget->GetDeclarations())
        {
            if (const URZ_WorldDebugQuickSelect* List = Cast<URZ_WorldDebugQuickSelect>(D.Widget))
            {
                Found.Add(List->IsSelectionMode() ? TEXT("selection") : List->IsOverlapsMode() ? TEXT("overlaps") : TEXT("layer"), &D);
            }
        }
        return Found;
    };
    // Both lists are declared even when they offer nothing, and are then collapsed. Being found is
    // therefore not enough, and a list that was not found counts as not shown.
    const auto Shown = [](const FMMDeclaration* D) { return D && D->Widget->GetVisibility() != ESlateVisibility::Collapsed; };
    // What each row of a list shows: the texts its row content declares.
    const auto Rows = [&](const FMMDeclaration* D) {
        TArray<FString> Texts;
        for (int32 Index = 0; Index < D->Options.Num(); ++Index)
        {
            const UMMCallbackView* Row = Layout.Widget->GetComboRowView(D->Widget, Index);
            // Returns a text that no expected list contains, so a missing row view fails with a
            // readable comparison instead of a null access.
            if (!Row) return TArray<FString>({TEXT("no row content")});
            for (const FMMDeclaration& Declared : Row->GetDeclarations())
            {
                if (Declared.Kind == EMMDeclarationKind::Text) Texts.Add(Declared.Text);
            }
        }
        return Texts;
    };

    Select(TEXT("camp:1"));
    Layout.Draw(Context);
    TMap<FString, const FMMDeclaration*> Found = Lists();
    ASSERT_EQ(Found.Num(), 2) << "one list of each mode";
    EXPECT_FALSE(Shown(Found.FindRef(TEXT("selection")))) << "one selected key: no choice";
    EXPECT_FALSE(Shown(Found.FindRef(TEXT("overlaps")))) << "nothing else at the camp";

    // Changes the set alone. The inspected key stays "camp:1", which lets the later pick of
    // "camp:2" show that the two are separate.
    Session->SelectedKeys = {TEXT("camp:1"), TEXT("camp:2")};
    Layout.Draw(Context);
    Found = Lists();
    const FMMDeclaration* Selection = Found.FindRef(TEXT("selection"));
    ASSERT_TRUE(Shown(Selection));
    // The sentinel takes index 0 and is displayed as the caption with the count, so the members
    // start at 1 and "camp:2" has index 2.
    EXPECT_EQ(Selection->Options, TArray<FString>({URZ_WorldDebugQuickSelect::SentinelKey, TEXT("camp:1"), TEXT("camp:2")}));
    EXPECT_EQ(Rows(Selection), TArray<FString>({TEXT("Selected (2)"), TEXT("Camp"), TEXT("Other camp")}));
    EXPECT_EQ(Selection->ToolTip, TEXT("Inspect one item; keep the full selection"));

    // Picking a member inspects it and keeps the multi-selection.
    Cast<URZ_WorldDebugQuickSelect>(Selection->Widget)->SetSelectedIndex(2);
    // Calls the declared handler directly with the option's key and index, in place of a mouse
    // click on the list.
    Selection->OnSelectionChanged(TEXT("camp:2"), 2);
    EXPECT_EQ(Session->SelectedKey, TEXT("camp:2"));
    EXPECT_EQ(Session->SelectedKeys.Num(), 2);

    // Another camp on the selected one: the overlaps list offers it.
    Other.Position = Camp.Position;
    SetEntries({Camp, Other});
    // Selecting again reduces the set to one key, which is why the selection list is hidden at the
    // end although two camps are still captured.
    Select(TEXT("camp:1"));
    Layout.Draw(Context);
    Found = Lists();
    const FMMDeclaration* Overlaps = Found.FindRef(TEXT("overlaps"));
    ASSERT_TRUE(Shown(Overlaps));
    // The selected camp is not offered as an overlap of itself, so two camps in one place give a
    // count of 1.
    EXPECT_EQ(Overlaps->Options, TArray<FString>({URZ_WorldDebugQuickSelect::SentinelKey, TEXT("camp:2")}));
    EXPECT_EQ(Rows(Overlaps), TArray<FString>({TEXT("Overlaps (1)"), TEXT("Other camp")}));
    EXPECT_FALSE(Shown(Found.FindRef(TEXT("selection"))));
}
