// Quick-Select: the options of its three modes and their order, when a list is rebuilt, what a pick
// does, and which lists the toolbar's menu shows.

#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "ImGuiIntegration.h"
#include "MMWidget.h"
#include "MMWidgets.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UI/RZ_WorldDebugQuickSelect.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "WorldDebugPreferencesTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

// The toolbar's Quick-Select menu drawn by the kit, 600 wide.
class UTwWorldDebugQuickSelectMenuHost : public UMMWidget
{
    // Works together with IMPLEMENT_CLASS below the class: the tests create the host through
    // NewObject, which needs the class registered.
    DECLARE_CLASS(UTwWorldDebugQuickSelectMenuHost, UMMWidget)

public:
    // Set by the test before it calls DrawFrame. The host does not keep the session alive; the
    // fixture roots it.
    URZ_WorldDebugSession* Session = nullptr;
    void DrawWidget_Implementation() override { DrawWorldDebugQuickSelectMenu(Session, 600.0f); }
};
IMPLEMENT_CLASS(UTwWorldDebugQuickSelectMenuHost);

// One drop-down row of a Quick-Select.
class UTwWorldDebugQuickSelectRowHost : public UMMWidget
{
    DECLARE_CLASS(UTwWorldDebugQuickSelectRowHost, UMMWidget)

public:
    // May be null, in which case the row draws nothing. The pointer holds no ownership, so the
    // list has to outlive the draw.
    const URZ_WorldDebugQuickSelect* Select = nullptr;
    FString Key;
    void DrawWidget_Implementation() override { DrawWorldDebugQuickSelectOption(Select, Key); }
};
IMPLEMENT_CLASS(UTwWorldDebugQuickSelectRowHost);

namespace
{
using EL = ERZ_WorldDebugLayer;

// A session whose map is 1,000 x 1,000 px at 1 m per pixel around the origin; observations placed by
// pixel, or without a position.
class FWorldDebugQuickSelectTest : public FWorldDebugPreferencesTest
{
protected:
    // The middle of this canvas, pixel (500, 500), is the world origin, which AddAt relies on.
    static inline const FVector2D ViewSize = FVector2D(1000.0, 1000.0);

    void SetUp() override
    {
        // The base goes first, so the temporary settings folder and the preferences snapshot are
        // in place before any session or list exists.
        FWorldDebugPreferencesTest::SetUp();
        Session = NewObject<URZ_WorldDebugSession>();
        // The fixture holds plain pointers, which the garbage collector does not see. Rooting
        // keeps the session alive until TearDown.
        Session->AddToRoot();
        Session->ViewCenter = FVector2D(0.0, 0.0);
        // Units per pixel: 100 units, or 1 m. AddAt has the same factor written into it, so the
        // two must change together.
        Session->ViewScale = 100.0;
        // The lists tell captures apart by this time, so later calls to NewCapture pass values
        // other than 10.
        Session->CurrentFrame.CapturedAt = 10.0;
        // Add returns references into this array and some tests write through them after the call.
        // Reserving 32 entries keeps the storage from moving while a test adds its few
        // observations.
        Session->CurrentFrame.Entries.Reserve(32);
        Select = NewObject<URZ_WorldDebugQuickSelect>();
        Select->AddToRoot();
    }
    void TearDown() override
    {
        // Both objects are released from the root before the base puts the preferences and the
        // saved folder back.
        Select->RemoveFromRoot();
        Session->RemoveFromRoot();
        FWorldDebugPreferencesTest::TearDown();
    }
    // Makes an observation without a position, the kind a per-layer list offers. Call
    // RebuildEntryIndex once the entries are in. The reference holds until the array grows past
    // its reserve or NewCapture replaces it.
    FRZ_WorldDebugEntry& Add(EL Layer, const FString& Key, const FString& Label)
    {
        FRZ_WorldDebugEntry& Entry = Session->CurrentFrame.Entries.AddDefaulted_GetRef();
        Entry.Layer = Layer;
        Entry.Key = Key;
        Entry.Label = Label;
        Entry.bHasPosition = false;
        return Entry;
    }
    // The label starts out equal to the key; tests that need another one overwrite it through the
    // returned reference.
    FRZ_WorldDebugEntry& AddAt(EL Layer, const FString& Key, double PixelX, double PixelY)
    {
        FRZ_WorldDebugEntry& Entry = Add(Layer, Key, Key);
        Entry.bHasPosition = true;
        // Inverts the view's mapping from world to pixel. Pixel 300 gives (300 - 500) * 100 =
        // -20000, and pixel 500 gives 0.
        Entry.Position = FVector((PixelX - 500.0) * 100.0, (PixelY - 500.0) * 100.0, 0.0);
        return Entry;
    }
    // A new capture: the frame's entries rebuilt into new storage at a new time.
    void NewCapture(double CapturedAt)
    {
        TArray<FRZ_WorldDebugEntry> Entries;
        Entries.Reserve(32);
        // The entries are copied into a separate array that then replaces the old one, so their
        // addresses change as in a real capture. References returned earlier by Add are dead from
        // here on.
        Entries.Append(Session->CurrentFrame.Entries);
        Session->CurrentFrame.Entries = MoveTemp(Entries);
        Session->CurrentFrame.CapturedAt = CapturedAt;
        // Comes after the swap, so that the index describes the new array.
        Session->RebuildEntryIndex();
    }
    // Lists the option keys in display order, with the sentinel that stands for the title at index
    // 0.
    static TArray<FString> Options(const URZ_WorldDebugQuickSelect& Select)
    {
        TArray<FString> Result;
        for (int32 Index = 0; Index < Select.GetOptionCount(); ++Index) Result.Add(Select.GetOptionAtIndex(Index));
        return Result;
    }
    static TArray<FString> GlyphKeys(const URZ_WorldDebugQuickSelect& Select)
    {
        TArray<FString> Keys;
        for (const auto& [Key, Glyph] : Select.Glyphs) Keys.Add(Key);
        // The map has no order to rely on, so the keys are sorted, and expected lists must be
        // sorted too.
        Keys.Sort();
        return Keys;
    }
    // Writes the session's fields directly instead of going through its selection calls. Primary
    // is not checked against Keys, and either may name something outside the capture.
    void SelectKeys(std::initializer_list<const TCHAR*> Keys, const TCHAR* Primary)
    {
        Session->SelectedKeys.Reset();
        for (const TCHAR* Key : Keys) Session->SelectedKeys.Add(Key);
        Session->SelectedKey = Primary;
    }

    URZ_WorldDebugSession* Session = nullptr;
    URZ_WorldDebugQuickSelect* Select = nullptr;
};
} // namespace

TEST_F(FWorldDebugQuickSelectTest, PerLayerListsTheObservationsWithoutAPositionByLabel)
{
    Add(EL::Locations, TEXT("loc:b"), TEXT("Well"));
    Add(EL::Locations, TEXT("loc:A"), TEXT("barrow"));
    Add(EL::Locations, TEXT("loc:c"), TEXT("Barrow"));
    AddAt(EL::Locations, TEXT("loc:placed"), 100.0, 100.0);
    Add(EL::PCG, TEXT("pcg:unplaced"), TEXT("Grid"));
    // A pawn with a position, given the label Zed: it must still be listed, and after Ann,
    // although it was added first.
    FRZ_WorldDebugEntry& Pawn = AddAt(EL::Clients, TEXT("player:1"), 200.0, 200.0);
    Pawn.Label = TEXT("Zed");
    Add(EL::Clients, TEXT("player:2"), TEXT("Ann"));
    Session->RebuildEntryIndex();

    struct FCase
    {
        EL Layer;
        TArray<FString> Options;
        FString Title;
        bool bEnabled;
    };
    const FString LocationsLabel = GetWorldDebugLayerLabel(EL::Locations);
    const FString FoliageLabel = GetWorldDebugLayerLabel(EL::Foliage);
    const FCase Cases[] = {
        // Equal labels (case ignored) go by their keys; the placed location is left out.
        {EL::Locations, {URZ_WorldDebugQuickSelect::SentinelKey, TEXT("loc:A"), TEXT("loc:c"), TEXT("loc:b")}, LocationsLabel + TEXT(" (3)"), true},
        // The clients layer lists every pawn, placed or not, under its own title.
        {EL::Clients, {URZ_WorldDebugQuickSelect::SentinelKey, TEXT("player:2"), TEXT("player:1")}, TEXT("Pawns (2)"), true},
        {EL::Foliage, {URZ_WorldDebugQuickSelect::SentinelKey}, FoliageLabel + TEXT(" (0)"), false},
    };
    for (const FCase& Case : Cases)
    {
        // A new list for each case, so that neither the layer nor the capture remembered from the
        // case before can affect the result.
        URZ_WorldDebugQuickSelect* One = NewObject<URZ_WorldDebugQuickSelect>();
        One->Refresh(Session, Case.Layer);
        EXPECT_EQ(Options(*One), Case.Options) << *Case.Title;
        EXPECT_EQ(One->GetTitle(), Case.Title);
        EXPECT_EQ(One->GetIsEnabled(), Case.bEnabled) << *Case.Title;
        EXPECT_EQ(One->GetSelectedOption(), URZ_WorldDebugQuickSelect::SentinelKey);
        EXPECT_EQ(One->GetToolTipText(), FindWorldDebugLayerDefinition(Case.Layer)->QuickSelectPrompt);
        TArray<FString> Keys = Case.Options;
        // Drops the sentinel, which has no glyph. The rest is sorted to match what GlyphKeys
        // returns.
        Keys.RemoveAt(0);
        Keys.Sort();
        EXPECT_EQ(GlyphKeys(*One), Keys) << "one glyph per option, " << *Case.Title;
        EXPECT_FALSE(One->IsOverlapsMode() || One->IsSelectionMode());
    }

    // The glyph follows the observation's layer, marker style, character tag and net kind.
    FRZ_WorldDebugEntry& Tagged = Add(EL::Population, TEXT("pop:1"), TEXT("Troll"));
    Tagged.Population.PopulationType = TEXT("Character.Troll.Moss");
    Tagged.Replication.NetKind = ERZ_WorldDebugNetKind::Character;
    // The observation was added after the last index rebuild and is still listed, because this
    // list has not been filled before and reads the frame's entries.
    Select->Refresh(Session, EL::Population);
    const TObjectPtr<URZ_WorldDebugGlyph>* Held = Select->Glyphs.Find(TEXT("pop:1"));
    // Find returns a pointer to the map's slot, so both the slot and the glyph held in it are
    // checked before use.
    ASSERT_TRUE(Held && *Held);
    const URZ_WorldDebugGlyph* Glyph = *Held;
    EXPECT_EQ(Glyph->GetOuter(), Select);
    // The expected shape and colour come from the shared style function, so a change of style does
    // not break this test while the glyph still follows it.
    const FRZ_WorldDebugMarkerStyle Style = GetWorldDebugMarkerStyle(*FindWorldDebugLayerDefinition(EL::Population), Tagged);
    EXPECT_EQ(Glyph->Layer, EL::Population);
    EXPECT_EQ(Glyph->Kind, Style.Shape);
    EXPECT_EQ(Glyph->Color, Style.Fill);
    EXPECT_EQ(Glyph->Text, TEXT("Character.Troll.Moss"));
    EXPECT_EQ(Glyph->NetKind, ERZ_WorldDebugNetKind::Character);
}

TEST_F(FWorldDebugQuickSelectTest, APerLayerListChangesOnlyWithANewCaptureAndNeverWhileOpen)
{
    Add(EL::Locations, TEXT("loc:1"), TEXT("One"));
    Session->RebuildEntryIndex();
    Select->Refresh(Session, EL::Locations);
    // Two options: the sentinel and the one observation.
    ASSERT_EQ(Select->GetOptionCount(), 2);

    // The same capture: an observation added in place is not seen.
    Add(EL::Locations, TEXT("loc:2"), TEXT("Two"));
    // The capture time is still 10, so the list takes its contents as current and does not look at
    // the entries again.
    Select->Refresh(Session, EL::Locations);
    EXPECT_EQ(Select->GetOptionCount(), 2);

    // While the list is open, not even a new capture changes it.
    NewCapture(11.0);
    // Marks the drop-down as open on screen. Changing the options now would move rows under the
    // pointer, so Refresh has to leave them alone.
    Select->NoteDrawnOpen(true);
    Select->Refresh(Session, EL::Locations);
    EXPECT_EQ(Options(*Select), TArray<FString>({URZ_WorldDebugQuickSelect::SentinelKey, TEXT("loc:1")}));
    Select->NoteDrawnOpen(false);
    // The capture is the same one that was passed over while the list was open. It is picked up
    // now, so a skipped refresh must not be remembered as done.
    Select->Refresh(Session, EL::Locations);
    EXPECT_EQ(Options(*Select), TArray<FString>({URZ_WorldDebugQuickSelect::SentinelKey, TEXT("loc:1"), TEXT("loc:2")}));
    // The title counts observations without the sentinel: three options, but "(2)".
    EXPECT_EQ(Select->GetTitle(), GetWorldDebugLayerLabel(EL::Locations) + TEXT(" (2)"));

    // The observation gone: its option and its glyph go with it; nothing left disables the list.
    Session->CurrentFrame.Entries.Reset();
    // Emptying the entries would go unnoticed on its own; the new capture time is what makes the
    // list rebuild.
    NewCapture(12.0);
    Select->Refresh(Session, EL::Locations);
    EXPECT_EQ(Options(*Select), TArray<FString>({URZ_WorldDebugQuickSelect::SentinelKey}));
    EXPECT_TRUE(Select->Glyphs.IsEmpty());
    EXPECT_FALSE(Select->GetIsEnabled());
}

TEST_F(FWorldDebugQuickSelectTest, OverlapsListTheOtherVisibleObservationsAtTheSelection)
{
    AddAt(EL::Locations, TEXT("loc:selected"), 300.0, 300.0);
    // Shares pixel (300, 300) with the selected observation, so it overlaps. The third, at (800,
    // 800), is 500 pixels away on each axis and must stay out.
    AddAt(EL::Locations, TEXT("loc:under"), 300.0, 300.0).Label = TEXT("Under");
    AddAt(EL::Locations, TEXT("loc:far"), 800.0, 800.0);
    Session->RebuildEntryIndex();
    SelectKeys({TEXT("loc:selected")}, TEXT("loc:selected"));

    // The canvas size is passed in because the list depends on what is visible in the view, not on
    // world positions alone.
    Select->ShowOverlaps(Session, ViewSize);
    EXPECT_TRUE(Select->IsOverlapsMode());
    // The selected observation is not listed as an overlap of itself.
    EXPECT_EQ(Options(*Select), TArray<FString>({URZ_WorldDebugQuickSelect::SentinelKey, TEXT("loc:under")}));
    ASSERT_NE(Select->FindOptionLabel(TEXT("loc:under")), nullptr);
    EXPECT_EQ(*Select->FindOptionLabel(TEXT("loc:under")), TEXT("Under"));
    EXPECT_EQ(Select->GetTitle(), TEXT("Overlaps (1)"));
    EXPECT_EQ(Select->GetToolTipText(), TEXT("Other visible observations at the selection's original map position. Icons, cell interiors, area "
                                             "edges and range edges; no inferred ownership."));
    EXPECT_EQ(GlyphKeys(*Select), TArray<FString>({TEXT("loc:under")}));

    // An observation renamed in place within the same capture: nothing it watches changed, no rebuild.
    Session->CurrentFrame.Entries[1].Label = TEXT("Renamed");
    // The label still reads "Under" afterwards, which proves that the list was not rebuilt. The
    // loop below uses the same trick the other way round.
    Select->ShowOverlaps(Session, ViewSize);
    EXPECT_EQ(*Select->FindOptionLabel(TEXT("loc:under")), TEXT("Under"));
    // Each input it watches makes it look again.
    FVector2D Size = ViewSize;
    struct FChange
    {
        const TCHAR* Name;
        std::function<void()> Apply;
    };
    // The changes are applied in turn and stay in force, so each step differs from the one before
    // in a single input. Size is captured by reference, which lets the canvas change reach the
    // next ShowOverlaps call.
    const FChange Changes[] = {
        {TEXT("a new capture"), [this] { NewCapture(20.0); }},
        {TEXT("a settings change"), [this] { Preferences().NotifyChanged(false); }},
        {TEXT("the zoom"), [this] { Session->ViewScale = 101.0; }},
        {TEXT("the canvas size"), [&Size] { Size = FVector2D(900.0, 1000.0); }},
        {TEXT("the selected key's case only"), [this] { Session->SelectedKey = TEXT("LOC:SELECTED"); }},
    };
    for (const FChange& Change : Changes)
    {
        // Written before the change is applied, because a new capture copies the entries. The name
        // can reach the list only if the list is rebuilt, so the label shows which change last
        // caused that.
        Session->CurrentFrame.Entries[1].Label = Change.Name;
        Change.Apply();
        Select->ShowOverlaps(Session, Size);
        // A key that differs only in case is the same key, so there is no rebuild and the label
        // from the step before, "the canvas size", stays.
        const bool bCaseOnly = FString(Change.Name) == TEXT("the selected key's case only");
        EXPECT_EQ(*Select->FindOptionLabel(TEXT("loc:under")), bCaseOnly ? FString(TEXT("the canvas size")) : FString(Change.Name));
    }
    // No selected observation: an empty list.
    Session->SelectedKey = TEXT("loc:gone");
    // The other entries are still in place, but without a selected observation there is no
    // position at which to look for overlaps.
    Select->ShowOverlaps(Session, Size);
    EXPECT_EQ(Options(*Select), TArray<FString>({URZ_WorldDebugQuickSelect::SentinelKey}));
    EXPECT_EQ(Select->GetTitle(), TEXT("Overlaps (0)"));
    EXPECT_TRUE(Select->Glyphs.IsEmpty());
}

TEST_F(FWorldDebugQuickSelectTest, SelectionListsTheSelectedKeysAndMarksThoseOutsideTheCapture)
{
    Add(EL::Locations, TEXT("loc:1"), TEXT("Barrow"));
    // Has a position and is still listed here, unlike in a per-layer list: this mode follows the
    // selected keys whatever their placement.
    AddAt(EL::PCG, TEXT("pcg:1"), 100.0, 100.0).Label = TEXT("Alder grove");
    Session->RebuildEntryIndex();
    SelectKeys({TEXT("loc:1"), TEXT("gone:1"), TEXT("pcg:1")}, TEXT("loc:1"));

    Select->ShowSelection(Session);
    EXPECT_TRUE(Select->IsSelectionMode());
    // The order is by label and not by selection: "Alder grove", "Barrow", then "gone:1 (outside
    // capture)".
    EXPECT_EQ(Options(*Select), TArray<FString>({URZ_WorldDebugQuickSelect::SentinelKey, TEXT("pcg:1"), TEXT("loc:1"), TEXT("gone:1")}));
    EXPECT_EQ(*Select->FindOptionLabel(TEXT("gone:1")), TEXT("gone:1 (outside capture)"));
    EXPECT_EQ(GlyphKeys(*Select), TArray<FString>({TEXT("loc:1"), TEXT("pcg:1")})) << "no glyph for a key outside the capture";
    EXPECT_EQ(Select->GetTitle(), TEXT("Selected (3)"));
    EXPECT_EQ(Select->GetToolTipText(), TEXT("Inspect one item; keep the full selection"));

    // Rebuilt when the selection changes, not before.
    Session->SelectedKeys.RemoveAt(1);
    Select->NoteDrawnOpen(true);
    // One key has left the selection, but the list is open and so keeps its three options.
    Select->ShowSelection(Session);
    EXPECT_EQ(Select->GetTitle(), TEXT("Selected (3)"));
    Select->NoteDrawnOpen(false);
    // Rebuilt once closed, with the capture unchanged: in this mode a changed selection is reason
    // enough.
    Select->ShowSelection(Session);
    EXPECT_EQ(Select->GetTitle(), TEXT("Selected (2)"));
}

TEST_F(FWorldDebugQuickSelectTest, PickingSelectsOrInspectsAndReturnsToTheTitle)
{
    Add(EL::Locations, TEXT("loc:1"), TEXT("One"));
    Add(EL::Locations, TEXT("loc:2"), TEXT("Two"));
    Add(EL::Locations, TEXT("loc:3"), TEXT("Three"));
    Session->RebuildEntryIndex();

    struct FCase
    {
        const TCHAR* Name;
        bool bSelectionMode;
        FString Picked;
        FString SelectedKey;
        TArray<FString> SelectedKeys;
        FString ShownOption;
    };
    const TArray<FString> Many = {TEXT("loc:1"), TEXT("loc:2"), TEXT("loc:3")};
    // The same pick means different things in the two modes. A layer's list replaces the whole
    // selection with the one key, while the selection's list moves the primary key and keeps all
    // three selected.
    const FCase Cases[] = {
        {TEXT("a layer's option selects it alone"), false, TEXT("loc:2"), TEXT("loc:2"), {TEXT("loc:2")}, URZ_WorldDebugQuickSelect::SentinelKey},
        {TEXT("the title is no option"), false, URZ_WorldDebugQuickSelect::SentinelKey, TEXT("loc:1"), Many, URZ_WorldDebugQuickSelect::SentinelKey},
        {TEXT("a key that is no option"), false, TEXT("loc:9"), TEXT("loc:1"), Many, TEXT("")},
        {TEXT("a member is inspected within the selection"), true, TEXT("loc:3"), TEXT("loc:3"), Many, URZ_WorldDebugQuickSelect::SentinelKey},
    };
    for (const FCase& Case : Cases)
    {
        // Set again for every case, since a pick in the case before may have replaced the
        // selection.
        Session->SelectedKeys = Many;
        Session->SelectedKey = TEXT("loc:1");
        if (Case.bSelectionMode) Select->ShowSelection(Session);
        else Select->Refresh(Session, EL::Locations);
        // The drop-down's selection moves to the pick before it reports it.
        Select->SetSelectedIndex(Options(*Select).Find(Case.Picked));
        // "loc:9" is not found, so the index set just before is INDEX_NONE and no option is shown.
        // The pick is then ignored without returning to the title, which is why that case expects
        // an empty string.
        Select->SelectOption(Case.Picked, 0);
        EXPECT_EQ(Session->SelectedKey, Case.SelectedKey) << Case.Name;
        EXPECT_EQ(Session->SelectedKeys, Case.SelectedKeys) << Case.Name;
        EXPECT_EQ(Select->GetSelectedOption(), Case.ShownOption) << Case.Name;
    }

    // Without a session nothing happens.
    URZ_WorldDebugQuickSelect* Unbound = NewObject<URZ_WorldDebugQuickSelect>();
    Unbound->SelectOption(TEXT("loc:1"), 0);
    // A list that was never filled has no options at all, not even the sentinel.
    EXPECT_EQ(Unbound->GetOptionCount(), 0);
}

TEST_F(FWorldDebugQuickSelectTest, PickingAnExpiredObservationLeavesTheSelection)
{
    Add(EL::Locations, TEXT("loc:1"), TEXT("One"));
    Add(EL::Locations, TEXT("loc:2"), TEXT("Two"));
    Session->RebuildEntryIndex();
    SelectKeys({TEXT("loc:1")}, TEXT("loc:1"));
    Select->Refresh(Session, EL::Locations);
    // The observation is gone from the frame while the list still offers it.
    Session->CurrentFrame.Entries.RemoveAt(1);
    // The index now no longer knows loc:2. Refresh is not called again, so the list goes on
    // offering it.
    Session->RebuildEntryIndex();
    // The pick is looked up in the current frame and fails, so the old selection stays and the
    // status text tells the user why.
    Select->SelectOption(TEXT("loc:2"), 0);
    EXPECT_EQ(Session->SelectedKey, TEXT("loc:1"));
    EXPECT_EQ(Session->SelectedKeys, TArray<FString>({TEXT("loc:1")}));
    EXPECT_EQ(Session->StatusText, TEXT("Observation expired. Refresh."));
}

TEST_F(FWorldDebugQuickSelectTest, TheMenuShowsAListPerLayerThatHasOptionsAndIsVisible)
{
    Add(EL::Locations, TEXT("loc:1"), TEXT("Barrow"));
    Add(EL::PCG, TEXT("pcg:1"), TEXT("Grid"));
    Session->RebuildEntryIndex();
    // Edits the live preferences object; the snapshot taken by the base fixture puts it back in
    // TearDown.
    Preferences().VisibleLayers.Remove(EL::PCG);

    UTwWorldDebugQuickSelectMenuHost* Menu = NewObject<UTwWorldDebugQuickSelectMenuHost>();
    Menu->AddToRoot();
    Menu->Session = Session;
    // One frame creates the lists, fills them and records the declarations that the rest of the
    // test reads.
    Menu->DrawFrame();

    ASSERT_NE(Menu->FindText(TEXT("QUICK-SELECT")), nullptr);
    EXPECT_EQ(Menu->FindText(TEXT("QUICK-SELECT"))->ToolTip, TEXT("Quick-Select"));
    TMap<EL, URZ_WorldDebugQuickSelect*> Lists;
    for (const FMMDeclaration& Declaration : Menu->GetDeclarations())
    {
        // Other widgets fail the cast and are skipped. Two lists for the same layer would share
        // one map entry.
        if (URZ_WorldDebugQuickSelect* List = Cast<URZ_WorldDebugQuickSelect>(Declaration.Widget)) Lists.Add(List->GetLayer(), List);
    }
    // Every registered layer has its list, including those that are not shown; the menu hides a
    // list by collapsing it.
    EXPECT_EQ(Lists.Num(), GetWorldDebugLayerDefinitions().Num()) << "one list per registered layer";
    struct FCase
    {
        EL Layer;
        ESlateVisibility Visibility;
    };
    // A list is shown when it is enabled and its layer is visible. Locations meets both
    // conditions, PCG fails on visibility and Foliage on having no options.
    const FCase Cases[] = {
        {EL::Locations, ESlateVisibility::Visible},   // options, visible layer
        {EL::PCG, ESlateVisibility::Collapsed},       // options, hidden layer
        {EL::Foliage, ESlateVisibility::Collapsed},   // no options
        {EL::Clients, ESlateVisibility::Visible},     // always enabled, even empty
    };
    for (const FCase& Case : Cases)
    {
        URZ_WorldDebugQuickSelect** List = Lists.Find(Case.Layer);
        ASSERT_NE(List, nullptr) << static_cast<int32>(Case.Layer);
        EXPECT_EQ((*List)->GetVisibility(), Case.Visibility) << static_cast<int32>(Case.Layer);
    }

    // A pick in the drop-down reaches the list's selection handler.
    URZ_WorldDebugQuickSelect* Locations = Lists.FindChecked(EL::Locations);
    const FMMDeclaration* Declaration = Menu->FindDeclaration(Locations);
    ASSERT_TRUE(Declaration && Declaration->OnSelectionChanged);
    // Index 1 is loc:1, the first row after the sentinel. A real drop-down moves its own selection
    // first and then reports the pick, so the test does both in that order.
    Locations->SetSelectedIndex(1);
    Declaration->OnSelectionChanged(TEXT("loc:1"), 1);
    EXPECT_EQ(Session->SelectedKey, TEXT("loc:1"));
    // Back on the sentinel, so the button shows the title again and the same row can be picked
    // anew.
    EXPECT_EQ(Locations->GetSelectedOption(), URZ_WorldDebugQuickSelect::SentinelKey);
    Menu->RemoveFromRoot();
}

TEST_F(FWorldDebugQuickSelectTest, TheMenusListsDrawEachRowWithItsGlyphAndLabelAndAPickNamesTheKey)
{
    // Added in the reverse of label order, so row 1 must be Barrow and row 2 Cairn.
    Add(EL::Locations, TEXT("loc:2"), TEXT("Cairn"));
    FRZ_WorldDebugEntry& Barrow = Add(EL::Locations, TEXT("loc:1"), TEXT("Barrow"));
    Barrow.Population.PopulationType = TEXT("Gnome");
    Session->RebuildEntryIndex();
    UTwWorldDebugQuickSelectMenuHost* Menu = NewObject<UTwWorldDebugQuickSelectMenuHost>();
    Menu->AddToRoot();
    Menu->Session = Session;
    FImGuiOffscreenContext Context;
    Context.BeginFrame();
    // Position and size apply to the next Begin, so they have to be set before it. Begin and End
    // must enclose the menu's drawing, all within one frame of the context.
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(700.0f, 500.0f));
    ImGui::Begin("Menu", nullptr, ImGuiWindowFlags_NoTitleBar);
    Menu->DrawFrame();
    ImGui::End();
    Context.EndFrame();
    const FMMDeclaration* Declaration = nullptr;
    URZ_WorldDebugQuickSelect* Locations = nullptr;
    for (const FMMDeclaration& D : Menu->GetDeclarations())
    {
        URZ_WorldDebugQuickSelect* List = Cast<URZ_WorldDebugQuickSelect>(D.Widget);
        // Keeps the declaration together with its list. The pointer leads into the menu's own
        // declarations, so the menu must not be drawn again while it is in use.
        if (List && List->GetLayer() == EL::Locations) Declaration = &D, Locations = List;
    }
    ASSERT_NE(Declaration, nullptr);
    // The list and its record keep the keys; the rows draw what they stand for.
    const TArray<FString> Keys({URZ_WorldDebugQuickSelect::SentinelKey, TEXT("loc:1"), TEXT("loc:2")});
    EXPECT_EQ(Options(*Locations), Keys);
    EXPECT_EQ(Declaration->Options, Keys) << "filled in the same pass";
    // Index 0 is the sentinel, so the drop-down rests on its title.
    EXPECT_EQ(Declaration->SelectedIndex, 0);
    EXPECT_EQ(Declaration->ToolTip, Locations->GetToolTipText());
    ASSERT_TRUE(static_cast<bool>(Declaration->RowContent));

    struct FCase
    {
        int32 Row;
        FString Text;
        bool bGlyph;
        FString Tag;
    };
    const FCase Cases[] = {
        {INDEX_NONE, Locations->GetTitle(), false, FString()}, // the button at rest: the title
        {0, Locations->GetTitle(), false, FString()},
        {1, TEXT("Barrow"), true, TEXT("Gnome")},
        {2, TEXT("Cairn"), true, FString()},
    };
    for (const FCase& Case : Cases)
    {
        // Fetches the view that draws one row, with INDEX_NONE standing for the closed button.
        UMMCallbackView* Row = Menu->GetComboRowView(Locations, Case.Row);
        ASSERT_NE(Row, nullptr) << Case.Row;
        const FMMDeclaration* Text = Row->FindText(Case.Text);
        ASSERT_NE(Text, nullptr) << Case.Row;
        EXPECT_EQ(Text->ToolTip, Case.Text) << Case.Row;
        const URZ_WorldDebugGlyph* Shown = nullptr;
        for (const FMMDeclaration& D : Row->GetDeclarations())
        {
            if (const URZ_WorldDebugGlyph* Glyph = Cast<URZ_WorldDebugGlyph>(D.Widget)) Shown = Glyph;
        }
        ASSERT_EQ(Shown != nullptr, Case.bGlyph) << Case.Row;
        // Title rows end here. The sentinel has no glyph in the map, and FindChecked below would
        // stop the program on it.
        if (!Case.bGlyph) continue;
        const URZ_WorldDebugGlyph* Held = Locations->Glyphs.FindChecked(Locations->GetOptionAtIndex(Case.Row));
        EXPECT_EQ(Shown->Layer, EL::Locations);
        // The row's glyph is compared with the one the list holds for that key, so colour and
        // shape must agree between the two.
        EXPECT_EQ(Shown->Color, Held->Color) << Case.Row;
        EXPECT_EQ(Shown->Kind, Held->Kind) << Case.Row;
        EXPECT_EQ(Shown->Text, Case.Tag) << "the observation's character tag, " << Case.Row;
    }
    ASSERT_TRUE(Declaration->OnSelectionChanged);
    Locations->SetSelectedIndex(2);
    // The handler is given the key and not the label "Cairn", since labels may repeat between
    // observations.
    Declaration->OnSelectionChanged(TEXT("loc:2"), 2);
    EXPECT_EQ(Session->SelectedKey, TEXT("loc:2"));
    EXPECT_EQ(Locations->GetSelectedOption(), URZ_WorldDebugQuickSelect::SentinelKey);
    Menu->RemoveFromRoot();
}

TEST_F(FWorldDebugQuickSelectTest, ARowShowsTheOptionsGlyphAndLabelOrTheTitle)
{
    Add(EL::Locations, TEXT("loc:1"), TEXT("Barrow"));
    Session->RebuildEntryIndex();
    SelectKeys({TEXT("loc:1"), TEXT("gone:1")}, TEXT("loc:1"));
    // A second list, so that the layer mode and the selection mode can be compared side by side in
    // one table of cases.
    URZ_WorldDebugQuickSelect* Layer = NewObject<URZ_WorldDebugQuickSelect>();
    Layer->Refresh(Session, EL::Locations);
    Select->ShowSelection(Session);

    struct FCase
    {
        const TCHAR* Name;
        const URZ_WorldDebugQuickSelect* Select;
        FString Key;
        double InspectorWidth;
        FString Text;
        bool bLabel;
        float WrapWidth;
        bool bGlyph;
    };
    // The inspector's expected wrap widths fit its width less 80, held between 80 and 300: 260
    // gives 180, 500 would give 420 and is cut to 300, and 100 would give 20 and is raised to 80.
    const FCase Cases[] = {
        {TEXT("a layer's option"), Layer, TEXT("loc:1"), 260.0, TEXT("Barrow"), true, 540.0f, true},
        {TEXT("the title"), Layer, URZ_WorldDebugQuickSelect::SentinelKey, 260.0, Layer->GetTitle(), false, 0.0f, false},
        {TEXT("the inspector's list"), Select, TEXT("loc:1"), 260.0, TEXT("Barrow"), true, 180.0f, true},
        {TEXT("a wide inspector"), Select, TEXT("loc:1"), 500.0, TEXT("Barrow"), true, 300.0f, true},
        {TEXT("a narrow inspector"), Select, TEXT("loc:1"), 100.0, TEXT("Barrow"), true, 80.0f, true},
        {TEXT("outside the capture"), Select, TEXT("gone:1"), 260.0, TEXT("gone:1 (outside capture)"), true, 180.0f, false},
    };
    UTwWorldDebugQuickSelectRowHost* Row = NewObject<UTwWorldDebugQuickSelectRowHost>();
    Row->AddToRoot();
    for (const FCase& Case : Cases)
    {
        // Written straight into the live preferences and read when the row is drawn, so it must be
        // set before DrawFrame. The fixture restores it afterwards.
        Preferences().InspectorWidth = Case.InspectorWidth;
        Row->Select = Case.Select;
        Row->Key = Case.Key;
        Row->DrawFrame();
        const FMMDeclaration* Text = Row->FindText(Case.Text);
        ASSERT_NE(Text, nullptr) << Case.Name;
        EXPECT_EQ(Text->FontSize, 10.0f);
        EXPECT_EQ(Text->bWrap, Case.bLabel) << Case.Name;
        // Labels and the title have different colours, and only labels wrap.
        EXPECT_EQ(Text->Color, Case.bLabel ? FLinearColor(0.75f, 0.83f, 0.9f, 1.0f) : FLinearColor(0.28f, 0.84f, 1.0f, 1.0f)) << Case.Name;
        EXPECT_EQ(Text->Overflow, 2) << Case.Name;
        EXPECT_EQ(Text->ToolTip, Case.Text) << Case.Name;
        EXPECT_TRUE(static_cast<bool>(Text->ToolTipContent)) << "a rich tool tip naming the key, " << Case.Name;
        const TArray<FMMDeclaration>& All = Row->GetDeclarations();
        // Parent is an index into the same array of declarations. The wrap width is set on the box
        // around the text, not on the text itself.
        const FMMDeclaration& Parent = All[Text->Parent];
        EXPECT_EQ(Parent.WidthOverride.IsSet(), Case.bLabel) << Case.Name;
        // For the title no width is set and Get falls back to 0, matching the 0 in that case's
        // row.
        EXPECT_EQ(Parent.WidthOverride.Get(0.0f), Case.WrapWidth) << Case.Name;
        const URZ_WorldDebugGlyph* Shown = nullptr;
        for (const FMMDeclaration& Declaration : All)
        {
            if (const URZ_WorldDebugGlyph* Glyph = Cast<URZ_WorldDebugGlyph>(Declaration.Widget)) Shown = Glyph;
        }
        // The key outside the capture has a label but no glyph, because there is no observation to
        // take a layer or style from.
        EXPECT_EQ(Shown != nullptr, Case.bGlyph) << Case.Name;
    }
    // Without a Quick-Select nothing is drawn.
    Row->Select = nullptr;
    // Draws the same host once more. The declarations of the previous frame must be gone, not
    // merely left without additions.
    Row->DrawFrame();
    EXPECT_TRUE(Row->GetDeclarations().IsEmpty());
    Row->RemoveFromRoot();
}
