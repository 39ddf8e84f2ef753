// The panels' building blocks as the kit records them: compact texts and their table, value tones,
// the property filter, label, info and header rows with their tool tips, buttons with split suffixes
// and keyed identities, capture issues, statistics rows and column widths, the slider row, and the
// ordering of tables by health.

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "ImGuiIntegration.h"
#include "Layers/RZ_WorldDebugInspector.h"
#include "MM.h"
#include "MMWidget.h"
#include "MMWidgets.h"
#include "Model/RZ_WorldDebugStats.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UI/RZ_WorldDebugPanelBlocks.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <functional>
#include <gtest/gtest.h>
#include <imgui.h>

// A layout given by the test.
class UTwWorldDebugBlocksLayout : public UMMWidget
{
    DECLARE_CLASS(UTwWorldDebugBlocksLayout, UMMWidget)

public:
    // Runs once for each call of DrawWidget_Implementation. The tests set lambdas that capture
    // their locals by reference, so those locals are declared before the FBlocksLayout and must
    // outlive its last frame. Changing such a local between two frames is how a test alters what
    // is drawn next.
    std::function<void()> Layout;
    void DrawWidget_Implementation() override
    {
        // Calling an empty std::function throws std::bad_function_call. The member is empty
        // between NewObject and the assignment in the fixture's constructor, so a draw in that gap
        // has to do nothing.
        if (Layout) Layout();
    }
};
// Pairs with DECLARE_CLASS above. The fixture creates the widget through NewObject instead of on
// the stack, so the class has to be known to the object system.
IMPLEMENT_CLASS(UTwWorldDebugBlocksLayout);

namespace
{
// Severities travel as plain uint8 in the statistics rows and in the health functions, while the
// enum needs an explicit cast. Casting once here keeps the severity lists and comparisons below
// short.
constexpr uint8 BlocksHealthy = static_cast<uint8>(ERZ_WorldDebugHealth::Healthy);
constexpr uint8 BlocksWarning = static_cast<uint8>(ERZ_WorldDebugHealth::Warning);
constexpr uint8 BlocksError = static_cast<uint8>(ERZ_WorldDebugHealth::Error);

// A widget drawing Layout, kept from garbage collection for the test's life.
struct FBlocksLayout
{
    // The parameter has the same name as the widget's member. It is taken by value and moved into
    // the widget, so a temporary lambda passed by a test is owned by the widget from then on.
    explicit FBlocksLayout(std::function<void()> Layout) : Widget(NewObject<UTwWorldDebugBlocksLayout>())
    {
        // Widget is a raw pointer in a plain struct, which the garbage collector does not follow.
        // Without the root entry a collection during the test could destroy the widget while the
        // fixture still uses it.
        Widget->AddToRoot();
        Widget->Layout = MoveTemp(Layout);
    }
    // Gives up the root entry but deletes nothing: the object is left to the collector. Widget
    // pointers a test got from this layout should therefore not be used after the fixture has gone
    // out of scope.
    ~FBlocksLayout() { Widget->RemoveFromRoot(); }
    // A copy would share Widget, and the first of the two destructors would unroot it while the
    // other fixture still needs it. Copy assignment is deleted for the same reason.
    FBlocksLayout(const FBlocksLayout&) = delete;
    FBlocksLayout& operator=(const FBlocksLayout&) = delete;

    // Runs one pass without an ImGui context, which is enough to check what was declared. The
    // result is a reference to the widget's own list, so it describes the latest pass: read
    // indices and pointers taken from it before drawing again.
    const TArray<FMMDeclaration>& Frame()
    {
        Widget->DrawFrame();
        return Widget->GetDeclarations();
    }
    // One frame in the off-screen context with the pointer at Mouse.
    void Draw(FImGuiOffscreenContext& Context, ImVec2 Mouse = ImVec2(-100.0f, -100.0f), bool bDown = false)
    {
        // The pointer state has to be in place before BeginFrame, because Dear ImGui works out
        // hovering and clicks from the IO values when a frame starts. The default position of
        // -100, -100 lies outside the window placed at 0, 0, so nothing is hovered.
        Context.GetIO().MousePos = Mouse;
        Context.GetIO().MouseDown[0] = bDown;
        Context.BeginFrame();
        // Position and size must be set before Begin, which consumes them. Placing the window the
        // same way in every frame lets a rectangle measured in one frame be hit in the next;
        // NoMove keeps a press on an empty part from dragging the window.
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(600.0f, 500.0f));
        ImGui::Begin("Blocks", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
        Widget->DrawFrame();
        ImGui::End();
        Context.EndFrame();
    }
    // Press and release need a frame each, since Dear ImGui sees a click as a change of the button
    // state between frames. A caller that wants to see the effect of the new value on the layout
    // draws one more frame afterwards.
    void Click(FImGuiOffscreenContext& Context, ImVec2 At)
    {
        Draw(Context, At, true);
        Draw(Context, At, false);
        // The kit hands a click to the layout in the frame after the release, so this third frame
        // is the one in which a button's draw call returns true.
        Draw(Context, At, false);
    }
    ImVec2 CenterOf(const UWidget* Child) const
    {
        // The rectangle is unset for a widget that has not been drawn. The fallback point is
        // outside the window, so a click aimed at it hits nothing and the test fails on its own
        // expectation instead of reading an empty optional.
        const TOptional<FMMDrawnRect> Rect = Widget->GetDrawnRect(Child);
        return Rect ? ImVec2(float(Rect->GetCenter().X), float(Rect->GetCenter().Y)) : ImVec2(-100.0f, -100.0f);
    }
    // The texts declared, in order.
    TArray<FString> Texts() const
    {
        TArray<FString> Result;
        for (const FMMDeclaration& D : Widget->GetDeclarations())
        {
            // Boxes, borders, buttons and sliders are declarations too; filtering by kind leaves
            // the visible words in declaration order. Comparing the whole list thus also proves
            // that no further text was drawn.
            if (D.Kind == EMMDeclarationKind::Text) Result.Add(D.Text);
        }
        return Result;
    }
    const FMMDeclaration& Text(const FString& Shown) const
    {
        const FMMDeclaration* Found = Widget->FindText(Shown);
        // EXPECT is used because ASSERT macros return without a value and cannot be used in a
        // function that returns a reference. The test records the failure and goes on.
        EXPECT_NE(Found, nullptr) << *Shown;
        // Gives a failed lookup something valid to refer to. Being static it outlives the call, so
        // the caller's reference stays good and its further checks run against default values.
        static const FMMDeclaration None;
        return Found ? *Found : None;
    }
    // The texts the rich tool tip of a declaration declares.
    TArray<FString> TipTexts(const FMMDeclaration& Declaration) const
    {
        TArray<FString> Result;
        UMMCallbackView* View = Widget->GetToolTipView(Declaration.Widget);
        // A declaration without a rich tip has no view, which yields an empty list. Compared with
        // an expected list of texts this fails plainly and dereferences nothing.
        if (!View) return Result;
        for (const FMMDeclaration& D : View->GetDeclarations())
        {
            if (D.Kind == EMMDeclarationKind::Text) Result.Add(D.Text);
        }
        return Result;
    }

    UTwWorldDebugBlocksLayout* Widget;
};

// Shared by the two abbreviation tests. Both members point at string literals, which live as long
// as the program, so the tables can be built from plain pointers.
struct FShortTextCase
{
    const TCHAR* Full;
    const TCHAR* Short;
};
}

// Every pair of the abbreviation table gives its short text, whatever the letter case of the full
// text; a text of the table is not also cut by the path, " since " or phrase rules.
TEST(WorldDebugShortTexts, EveryAbbreviationOfTheTableGivesItsShortText)
{
    // The mapping runs one way: several full texts may share a short one, as "Demand calculation
    // age" and "Demand cache age" both give "Demand age". The line breaks inside a full text are
    // part of what is looked up, so they must be kept exactly when a row is edited.
    const FShortTextCase Table[] = {
        {TEXT("Current rules only\nMaxAmount applies per pass\nDistances: 3D; start preference: XY\nOrigin ring: selected Z\nPlacement history and node overrides unavailable"), TEXT("Current rules / no history")},
        {TEXT("Server channel state\nClient presence requires its own report"), TEXT("Channel snapshot")},
        {TEXT("Process-local streaming; no replication claim"), TEXT("Local streaming")},
        {TEXT("Cell only; no live actor position"), TEXT("Cell only")},
        {TEXT("Selected-client receipt"), TEXT("Client receipt")},
        {TEXT("Spatial source component"), TEXT("Spatial source")},
        {TEXT("PCG generation source component"), TEXT("PCG source")},
        {TEXT("Demand calculation age"), TEXT("Demand age")},
        {TEXT("Demand cache age"), TEXT("Demand age")},
        {TEXT("Position sample age"), TEXT("Sample age")},
        {TEXT("Population sample age"), TEXT("Sample age")},
        {TEXT("Current owner position (cm)"), TEXT("Owner (cm)")},
        {TEXT("Cached center (cm)"), TEXT("Sample (cm)")},
        {TEXT("XY offset from owner"), TEXT("XY offset")},
        {TEXT("Source component"), TEXT("Source")},
        {TEXT("Original component"), TEXT("Original")},
        {TEXT("Original owner level"), TEXT("Level")},
        {TEXT("Registered elements in demand"), TEXT("Targets")},
        {TEXT("Currently loaded in demand"), TEXT("Loaded targets")},
        {TEXT("Registered elements"), TEXT("Targets")},
        {TEXT("Observed loaded"), TEXT("Loaded targets")},
        {TEXT("Footprint meaning"), TEXT("Footprint")},
        {TEXT("Component role"), TEXT("Role")},
        {TEXT("Bounds source"), TEXT("Bounds")},
        {TEXT("Scope rule"), TEXT("Scope")},
        {TEXT("Input source"), TEXT("Input")},
        {TEXT("Request meaning"), TEXT("Requests")},
        {TEXT("Sampled cull extent (m)"), TEXT("Cull extent (m)")},
        {TEXT("Omitted request names"), TEXT("Names omitted")},
        {TEXT("Awaiting transform requests"), TEXT("Pending transforms")},
        {TEXT("Budget resolution at sample end"), TEXT("Budget state")},
        {TEXT("Candidates returned"), TEXT("Candidates")},
        {TEXT("Already active / pending"), TEXT("Active / pending")},
        {TEXT("Recycling candidates"), TEXT("Recycling")},
        {TEXT("Outside spawn distance"), TEXT("Out of range")},
        {TEXT("Map placement"), TEXT("Placement")},
        {TEXT("Owning cell and demand contributors"), TEXT("Cell / sources")},
        {TEXT("Registered targets and demand contributors"), TEXT("Targets / sources")},
        {TEXT("Registered targets in captured demand"), TEXT("Targets in demand")},
        {TEXT("Other observations / XY overlap, not spatial membership"), TEXT("Other XY overlaps")},
        {TEXT("Observed partition cells"), TEXT("Partition cells")},
        {TEXT("PCG capture omissions"), TEXT("Cells omitted")},
        {TEXT("Selected target highlights its registered cell and contributing source rings. No exact actor position is inferred."), TEXT("Cell / source focus")},
        {TEXT("Spatial streaming source / demand contributor"), TEXT("Spatial source")},
        {TEXT("Spatial streaming target / registered element"), TEXT("Spatial target")},
        {TEXT("Spatial streaming cell / target residency"), TEXT("Spatial cell")},
        {TEXT("Local PCG component"), TEXT("Local PCG")},
        {TEXT("Global PCG grid"), TEXT("Global PCG")},
        {TEXT("not proof of CPU execution"), TEXT("Task only")},
        {TEXT("Partition bounds only / graph ownership unavailable"), TEXT("Unresolved original")},
        {TEXT("Regenerating / previous generated flag retained"), TEXT("Regenerating")},
        {TEXT("Generation task outstanding"), TEXT("Generating")},
        {TEXT("Domain only / inspect generated cells"), TEXT("Domain only")},
        {TEXT("Generated / retained data or resources"), TEXT("Generated / retained")},
        {TEXT("Generated / no retained data or resources"), TEXT("Generated / empty")},
        {TEXT("Generated / resources unavailable"), TEXT("Generated / unknown")},
        {TEXT("Budget resolved; not proof of spawned actors"), TEXT("Budget resolved")},
        {TEXT("Budget unresolved / resolving"), TEXT("Budget pending")},
        {TEXT("Evaluated / no new requests in last sample"), TEXT("No new requests")},
        {TEXT("Waiting for pawn cell budget"), TEXT("Budget pending")},
        {TEXT("Observed loaded elements"), TEXT("Loaded targets")},
        {TEXT("Report timed out. Last completed observations may be stale."), TEXT("Report timed out")},
        {TEXT("Periodic updates disabled/paused; registration and removal still recalculate demand"), TEXT("Paused")},
        {TEXT("PCG generated flag, including saved state\nOutput quantity unknown"), TEXT("PCG state flag")},
        {TEXT("Periodic updates enabled at capture"), TEXT("Running")},
        {TEXT("movement-throttled sampled position"), TEXT("Sampled")},
        {TEXT("RZ_SpatialStreamingSourceComponent: contributes demand; not a streamed target or proof of a connected client"), TEXT("Demand source")},
        {TEXT("RZSpatialStreaming only; not a PCG generation radius or World Partition source"), TEXT("Spatial streaming")},
        {TEXT("Valid finite owner-root transform sampled by the spatial streamer; unsampled sources are excluded"), TEXT("Valid sample")},
        {TEXT("Not measured by this range. It is not a client relevancy boundary or proof of delivery."), TEXT("Not measured")},
        {TEXT("No registered elements in these demand cells at capture; the cell count alone implies no loaded content"), TEXT("No targets")},
        {TEXT("Demand covers registered content; load/unload callbacks can run when demand is recalculated. Loaded count does not prove this source caused the load."), TEXT("Targets in demand")},
        {TEXT("Registered spatial streaming target; does not create source demand"), TEXT("Streaming target")},
        {TEXT("Known cell membership only. No live actor position exposed by the registry; no marker is invented from its stored transform."), TEXT("Cell only")},
        {TEXT("Source demand overlaps this cell. It does not prove which source caused a load callback."), TEXT("Cell overlap")},
        {TEXT("Process-local registry handle; client delivery and relevancy are not measured"), TEXT("Not measured")},
        {TEXT("Registered cell belongs to the last calculated union of source demand"), TEXT("Demanded")},
        {TEXT("Registered cell is outside the last calculated demand"), TEXT("Not demanded")},
        {TEXT("IsLoaded() returned true at capture"), TEXT("Loaded")},
        {TEXT("IsLoaded() returned false at capture"), TEXT("Unloaded")},
        {TEXT("No player client focused"), TEXT("None")},
        {TEXT("Unknown / not in report"), TEXT("Unknown")},
        {TEXT("None on this pawn; automatic controller sources are not inspected"), TEXT("None attached")},
        {TEXT("None attached; automatic controller sources may still exist (magenta PCG ranges)"), TEXT("None attached")},
        {TEXT("Component presence alone does not prove registration or activity in its streaming scheduler"), TEXT("Presence only")},
        {TEXT("Source range entries use sampled positions; pawn marker uses current transform"), TEXT("Sampled / live")},
        {TEXT("Spatial ranges: source colors\nPCG ranges: magenta\nWorld Partition ranges unavailable"), TEXT("Spatial / PCG")},
        {TEXT("Spatial demand\nPCG scheduler ranges shown separately in magenta"), TEXT("Separate sources")},
        {TEXT("outstanding task, not proof of CPU execution"), TEXT("Task outstanding")},
        {TEXT("Component grid bounds, not proof that every point inside generated or that POIs exist throughout"), TEXT("Grid bounds")},
        {TEXT("Partitioned original in persistent level = global grid; otherwise local. Local does not mean small or POI-owned. Unresolved original = unknown."), TEXT("Original scope")},
        {TEXT("Original unresolved\nUnload and deletion indistinguishable"), TEXT("Unresolved")},
        {TEXT("Retained resource records\nNot object counts or generated coverage"), TEXT("Retained records")},
        {TEXT("Unavailable. This is an observed component, not proof of a current source request. Cells without instantiated components are not captured."), TEXT("Unavailable")},
        {TEXT("Runtime generation/cleanup thresholds\nLoading, policy and task budget also apply"), TEXT("Distance thresholds")},
        {TEXT("Not a replication radius or proof of queued/completed work. Component spinners show observed outstanding tasks."), TEXT("Range only")},
        {TEXT("Registered player-controller source: player viewpoint, not necessarily pawn position"), TEXT("Player viewpoint")},
        {TEXT("Requests issued in this sample\nShared records; active/recycling counts may overlap"), TEXT("Issued calls")},
        {TEXT("Visited in last population sample\nXY budget region; actor presence independent"), TEXT("Sampled XY cell")},
        {TEXT("Exact GameState.PlayerArray pawn sample consumed by proximity spawning; not a spatial streaming source"), TEXT("PlayerArray sample")},
        {TEXT("Consumed input lacked initialized placement or valid distances/bounds; no map position shown"), TEXT("Unplaced")},
        {TEXT("Axis-aligned box query; drawn as a square, not a second circle"), TEXT("AABB")},
        {TEXT("Not resolved; candidate query skipped"), TEXT("Blocked")},
        {TEXT("Resolved at evaluation"), TEXT("Resolved")},
        {TEXT("Live object fields: not compared; running save hooks could modify gameplay state"), TEXT("Not compared")},
        {TEXT("Authored counts per location; actual spawns depend on scaling and conditions."), TEXT("Authored counts")},
        {TEXT("Authored target density; actual spawns depend on area, scaling and conditions."), TEXT("Authored density")},
        {TEXT("Authored data and local world snapshot; server visibility may differ."), TEXT("Local snapshot")},
        {TEXT("Enabled placement groups and their authored choices; weights are not guaranteed yields."), TEXT("Authored weights")},
        {TEXT("Residency scope: registered spatial elements, not World Partition or PCG"), TEXT("Spatial targets")},
        {TEXT("Generation or regeneration pending\nFlash: completion callback\nOutput may be unchanged"), TEXT("Task / completion event")},
        {TEXT("Existing GUIDs / legacy channels\nClient presence requires a matching report"), TEXT("Channels / client reports")},
        {TEXT("Empty demand cells have no residency observation"), TEXT("Empty = unknown")},
        {TEXT("Client receipt: requires a report from that process"), TEXT("Report required")},
        {TEXT("Spatial source circles are separate from magenta PCG ranges (PCG layer). World Partition ranges are not captured."), TEXT("Spatial / PCG")},
        {TEXT("Spatial source mapping unavailable; source circles and per-source attribution omitted."), TEXT("Mapping unavailable")},
        {TEXT("Periodic updates paused\nRegistration/removal still update demand"), TEXT("Spatial timer paused")},
        {TEXT("The selection is retained outside capture coverage."), TEXT("Outside capture")},
        {TEXT("Click a cell or marker, or choose a pawn below."), TEXT("Select an object")},
        {TEXT("Select a cell, pawn or object."), TEXT("No selection")},
        {TEXT("Selection is outside capture coverage or no longer observed. This does not prove deletion."), TEXT("Outside capture")},
        {TEXT("Cell membership only; inspect owning cell"), TEXT("Cell only")},
        {TEXT("Off; registration/removal can still recalculate demand"), TEXT("Off")},
        {TEXT("Up to 64 references / 16 details\nLoaded resources only"), TEXT("Bounded resource sample")},
        {TEXT("Owned by this Location level\nPCG trigger independent of level loading"), TEXT("Observed owning level")},
        {TEXT("Location StreamingDistance\nCurrent source position; XY threshold\nAlways-loaded types excluded\nLoad history unavailable"), TEXT("Configured XY threshold")},
    };
    // Pins the number of rows, so that a pair dropped or added by accident is noticed. Change the
    // number together with the table.
    EXPECT_EQ(std::size(Table), size_t(126));
    for (const FShortTextCase& Case : Table)
    {
        EXPECT_EQ(AbbreviateWorldDebugText(Case.Full), Case.Short) << Case.Full;
        // The full text is matched without regard to case, but the answer comes back in the
        // spelling of the table: the upper-case form of "Scope rule" still gives "Scope", not
        // "SCOPE".
        EXPECT_EQ(AbbreviateWorldDebugText(FString(Case.Full).ToUpper()), Case.Short) << Case.Full;
        EXPECT_EQ(AbbreviateWorldDebugText(FString(Case.Full).ToLower()), Case.Short) << Case.Full;
        // The function for fact labels has to agree with the plain one on each table entry; the
        // places where it does more, such as trimming, are checked in the next test.
        EXPECT_EQ(DescribeWorldDebugFact(Case.Full), Case.Short) << Case.Full;
    }
}

// Texts outside the table: empty, object paths, " since ", and the phrase replacements (case ignored).
TEST(WorldDebugShortTexts, TextsOutsideTheTableFollowThePathSinceAndPhraseRules)
{
    // "Unset" depends on the input being empty, not the result: "/" is cut after its last slash
    // and gives an empty text. Of two " since " the first one cuts, else "Loaded SINCE noon since
    // dawn" would keep "Loaded SINCE noon". A slash inside a text does not make it a path: "Range
    // / XY distance..." stays whole, and both of its phrases are replaced, not just the first.
    const FShortTextCase Cases[] = {
        {TEXT(""), TEXT("Unset")},
        {TEXT("/Game/Maps/Cave_03"), TEXT("Cave_03")},
        {TEXT("/"), TEXT("")},
        {TEXT("Loaded since 12:04"), TEXT("Loaded")},
        {TEXT("Loaded SINCE noon since dawn"), TEXT("Loaded")},
        {TEXT("/Game/Since/Thing since then"), TEXT("Thing")},
        {TEXT("12 components kept off map without initialized placement; inspect under Without a world position."), TEXT("12 unplaced / Quick-Select")},
        {TEXT("3 partition components have unresolved originals. Initialized actor bounds are diagnostic only; excluded from graph result counts."),
         TEXT("3 unresolved originals")},
        {TEXT("2 spatial sources have no valid sampled position. No circles or demand are inferred for them."), TEXT("2 sources unplaced")},
        {TEXT("POI REGISTRY BEFORE CAPTURE FILTERING: 40"), TEXT("POI registry: 40")},
        {TEXT("9 inside capture before budget. Extents describe registered centers, not generation bounds."), TEXT("9 in capture")},
        {TEXT("Range / XY distance, strict less-than / XY distance, strict less-than"), TEXT("Range / XY < / XY <")},
        {TEXT("Plain words"), TEXT("Plain words")},
    };
    for (const FShortTextCase& Case : Cases) EXPECT_EQ(AbbreviateWorldDebugText(Case.Full), Case.Short) << Case.Full;
    // A fact label is compared without the white space around it.
    EXPECT_EQ(DescribeWorldDebugFact(TEXT("  Position sample age \t")), TEXT("Sample age"));
    // White space is removed before the emptiness check, so a blank label counts as empty and
    // gives "Unset".
    EXPECT_EQ(DescribeWorldDebugFact(TEXT("   ")), TEXT("Unset"));
    // Trimming also has to come before the path rule: with its leading space the text would not
    // begin with a slash.
    EXPECT_EQ(DescribeWorldDebugFact(TEXT(" /Game/A/B ")), TEXT("B"));
}

// Value tones and their colours.
TEST(WorldDebugPanelBlocks, ValuesAreClassifiedByTheirWordsUnitsAndNumbers)
{
    // Hint is the severity the caller already knows. With 0 the value's own words decide; 1 and 2
    // override them, as the last two cases show, where "Loaded" becomes an error and "0" a
    // warning.
    struct FToneCase
    {
        const TCHAR* Value;
        uint8 Hint;
        ERZ_WorldDebugValueTone Tone;
    };
    using T = ERZ_WorldDebugValueTone;
    // A value need not parse as a number to get the Number tone: "1.2.3", "12 items" and even "-x"
    // get it, while a lone "-" is Inactive. Zero is Inactive whether or not it has a unit or
    // decimals ("0 %", "0.0 s"). A label that is long and known, such as the timed-out report, is
    // classified in its full form.
    const FToneCase Cases[] = {
        {TEXT("12 m"), 0, T::Number},
        {TEXT("3"), 0, T::Number},
        {TEXT("0 %"), 0, T::Inactive},
        {TEXT("0"), 0, T::Inactive},
        {TEXT("-"), 0, T::Inactive},
        {TEXT("0.0 s"), 0, T::Inactive},
        {TEXT("-2.5 km"), 0, T::Number},
        {TEXT("false"), 0, T::Inactive},
        {TEXT("Unloaded"), 0, T::Inactive},
        {TEXT("/Game/Maps/Cave"), 0, T::Reference},
        {TEXT("X=1.00"), 0, T::Number},
        {TEXT("x 3, Y 4"), 0, T::Number},
        {TEXT("V(0)"), 0, T::Number},
        {TEXT("12 items"), 0, T::Number},
        {TEXT("-x"), 0, T::Number},
        {TEXT("abc"), 0, T::Text},
        {TEXT(""), 0, T::Missing},
        {TEXT("Unavailable (no report)"), 0, T::Missing},
        {TEXT("NONE ATTACHED"), 0, T::Missing},
        {TEXT("Reported present"), 0, T::Positive},
        {TEXT("Open acknowledged"), 0, T::Reference},
        {TEXT("Closing"), 0, T::Warning},
        {TEXT("Dormant"), 0, T::Inactive},
        {TEXT("invalid"), 0, T::Error},
        {TEXT("Report timed out. Last completed observations may be stale."), 0, T::Warning},
        {TEXT("IsLoaded() returned true at capture"), 0, T::Positive},
        {TEXT("Yes"), 0, T::Positive},
        {TEXT("1.2.3"), 0, T::Number},
        {TEXT("Loaded"), 2, T::Error},
        {TEXT("0"), 1, T::Warning},
    };
    for (const FToneCase& Case : Cases)
    {
        EXPECT_EQ(ClassifyWorldDebugValue(Case.Value, Case.Hint), Case.Tone) << Case.Value << " hint " << int(Case.Hint);
    }

    struct FColourCase
    {
        // Kept as uint8 rather than the enum so that a number outside the tones can be passed: 200
        // has to fall back to the same colour as tone 7.
        uint8 Tone;
        FLinearColor Colour;
    };
    const FColourCase Colours[] = {
        {0, FLinearColor(0.38f, 0.43f, 0.49f, 1.0f)}, {1, FLinearColor(0.48f, 0.57f, 0.64f, 1.0f)}, {2, FLinearColor(0.28f, 0.84f, 1.0f, 1.0f)},
        {3, FLinearColor(0.69f, 0.61f, 0.85f, 1.0f)}, {4, FLinearColor(0.36f, 0.82f, 0.61f, 1.0f)}, {5, FLinearColor(1.0f, 0.66f, 0.16f, 1.0f)},
        {6, FLinearColor(1.0f, 0.32f, 0.38f, 1.0f)},  {7, FLinearColor(0.75f, 0.83f, 0.9f, 1.0f)},  {200, FLinearColor(0.75f, 0.83f, 0.9f, 1.0f)},
    };
    for (const FColourCase& Case : Colours) EXPECT_EQ(GetWorldDebugValueToneColor(Case.Tone), Case.Colour) << int(Case.Tone);
}

// An info row: padded row, muted label at 0.43 and the value in its tone's colour at 0.57, bold for
// positive, warning and error tones; the label "Info" when empty; the compact texts shown and the
// full ones in the tool tips.
TEST(WorldDebugPanelBlocks, AnInfoRowShowsItsLabelAndToneColouredValue)
{
    // The three rows cover a label that gets shortened, an empty label, and a value whose tone is
    // forced by a severity hint of 2.
    FBlocksLayout Layout([] {
        UMM::BeginVerticalBox();
        DrawWorldDebugInfoRow(TEXT("Position sample age"), TEXT("Loaded"));
        DrawWorldDebugInfoRow(TEXT(""), TEXT("12 m"));
        DrawWorldDebugInfoRow(TEXT("Channel"), TEXT("Tree"), 2);
        UMM::End();
    });
    const TArray<FMMDeclaration>& D = Layout.Frame();
    // GetChildren takes and returns indices into the declaration list. Index 0 is the vertical
    // box, being the first thing declared, so these are the indices of the three rows.
    const TArray<int32> Rows = Layout.Widget->GetChildren(0);
    // An ASSERT rather than an EXPECT, because the lines below index into Rows and would read
    // outside the array if a row were missing.
    ASSERT_EQ(Rows.Num(), 3);
    const FMMDeclaration& Row = D[Rows[0]];
    EXPECT_EQ(Row.Kind, EMMDeclarationKind::HorizontalBox);
    EXPECT_EQ(Row.Padding, FMargin(0.0f, 4.0f));
    const TArray<int32> Cells = Layout.Widget->GetChildren(Rows[0]);
    ASSERT_EQ(Cells.Num(), 2);
    const FMMDeclaration& Label = D[Cells[0]];
    const FMMDeclaration& Value = D[Cells[1]];
    EXPECT_EQ(Label.Text, TEXT("Sample age"));
    EXPECT_EQ(Label.FillWeight, 0.43f);
    EXPECT_EQ(Label.VAlign, EVerticalAlignment::VAlign_Top);
    EXPECT_EQ(Label.Padding, FMargin(0.0f, 0.0f, 10.0f, 0.0f));
    EXPECT_EQ(Label.FontSize, 9.0f);
    EXPECT_EQ(Label.Color, FRZ_WorldDebugPalette::Muted);
    // Wrapping, the overflow mode and wrapping per character are checked together: a long name
    // without spaces has no word break, so word wrapping alone would not keep it inside its 0.43
    // share of the row.
    EXPECT_TRUE(Label.bWrap);
    EXPECT_EQ(Label.Overflow, 1);
    EXPECT_TRUE(Label.bWrapPerCharacter);
    EXPECT_FALSE(Label.bBold);
    EXPECT_EQ(Label.ToolTip, TEXT("Sample age"));
    // The tip is headed by the label in capitals, and its body is the value. The label's heading
    // here is the compact form, unlike the heading of the value's tip checked below.
    EXPECT_EQ(Layout.TipTexts(Label), (TArray<FString>{TEXT("SAMPLE AGE"), TEXT("Loaded")}));
    EXPECT_EQ(Value.Text, TEXT("Loaded"));
    EXPECT_EQ(Value.FillWeight, 0.57f);
    EXPECT_EQ(Value.FontSize, 10.0f);
    // "Loaded" is classified as Positive, which supplies both the colour here and the bold face.
    // The colour is fetched from the tone function so that the colours themselves stay pinned in
    // one test.
    EXPECT_EQ(Value.Color, GetWorldDebugValueToneColor(uint8(ERZ_WorldDebugValueTone::Positive)));
    EXPECT_TRUE(Value.bBold);
    // The value's tip is headed by the full label.
    EXPECT_EQ(Value.ToolTip, TEXT("Position sample age"));

    const TArray<int32> Second = Layout.Widget->GetChildren(Rows[1]);
    // The label falls back to "Info" when it is empty, so the value keeps its place in the second
    // cell. "12 m" has the Number tone, which is coloured but not bold.
    EXPECT_EQ(D[Second[0]].Text, TEXT("Info"));
    EXPECT_EQ(D[Second[1]].Color, GetWorldDebugValueToneColor(uint8(ERZ_WorldDebugValueTone::Number)));
    EXPECT_FALSE(D[Second[1]].bBold);
    const TArray<int32> Third = Layout.Widget->GetChildren(Rows[2]);
    // The hint of 2 turns an ordinary word into an error: the value "Tree" gets the error colour
    // and bold face although nothing in the word suggests either.
    EXPECT_EQ(D[Third[1]].Color, GetWorldDebugValueToneColor(uint8(ERZ_WorldDebugValueTone::Error)));
    EXPECT_TRUE(D[Third[1]].bBold);
}

// Headers and muted texts; a label row whose compact form is its full text has a tip of the heading
// alone (the body line equal to it is skipped); "label: value" body lines become info rows.
TEST(WorldDebugPanelBlocks, HeadersMutedTextsAndTooltipContent)
{
    FBlocksLayout Layout([] {
        UMM::BeginVerticalBox();
        DrawWorldDebugSectionHeader(TEXT("Client replication"));
        DrawWorldDebugMutedText(TEXT("Configuration only"), TEXT("Configured cull\nCustom rules may override"));
        DrawWorldDebugLabelRow(TEXT("Plain"), 11.0f, FRZ_WorldDebugPalette::White, FString(), true);
        // The tip's body is read line by line. "Owner: Tree" splits at the colon into an info row
        // of two texts, the blank line gives nothing, "Free line" stays one text, and "card" is
        // dropped because it equals the heading "Card" when case is ignored. With the heading that
        // makes CARD, Owner, Tree, Free line.
        DrawWorldDebugLabelRow(TEXT("Card"), 9.0f, FRZ_WorldDebugPalette::Text, TEXT("Owner: Tree\n\nFree line\ncard"), false, TEXT("Card"));
        UMM::End();
    });
    Layout.Frame();
    // The header is found by its capitals, so the lookup itself proves that the section header
    // changes the case of what the caller passes.
    const FMMDeclaration& Header = Layout.Text(TEXT("CLIENT REPLICATION"));
    EXPECT_EQ(Header.Padding, FMargin(0.0f, 12.0f, 0.0f, 5.0f));
    EXPECT_EQ(Header.FontSize, 10.0f);
    EXPECT_EQ(Header.Color, FRZ_WorldDebugPalette::Accent);
    const FMMDeclaration& Muted = Layout.Text(TEXT("Configuration only"));
    EXPECT_EQ(Muted.Padding, FMargin(0.0f, 3.0f));
    EXPECT_EQ(Muted.FontSize, 9.0f);
    EXPECT_EQ(Muted.Color, FRZ_WorldDebugPalette::Muted);
    // The line break in the tip's body separates two texts; it is not drawn as one text with a
    // break in it.
    EXPECT_EQ(Layout.TipTexts(Muted), (TArray<FString>{TEXT("CONFIGURATION ONLY"), TEXT("Configured cull"), TEXT("Custom rules may override")}));
    const FMMDeclaration& Plain = Layout.Text(TEXT("Plain"));
    EXPECT_TRUE(Plain.bBold);
    EXPECT_EQ(Layout.TipTexts(Plain), (TArray<FString>{TEXT("PLAIN")}));
    // Inside the tip: the header, an info row of "Owner: Tree", the free line as plain text.
    const FMMDeclaration& Card = Layout.Text(TEXT("Card"));
    EXPECT_EQ(Layout.TipTexts(Card), (TArray<FString>{TEXT("CARD"), TEXT("Owner"), TEXT("Tree"), TEXT("Free line")}));
    UMMCallbackView* Tip = Layout.Widget->GetToolTipView(Card.Widget);
    ASSERT_NE(Tip, nullptr);
    // The tip's content sits in a column 360 wide, and its rows have no tips of their own.
    ASSERT_FALSE(Tip->GetDeclarations().IsEmpty());
    // A parent is declared before its children, so declaration 0 is the outermost part of the tip.
    // The emptiness check before it guards this index.
    EXPECT_EQ(Tip->GetDeclarations()[0].Kind, EMMDeclarationKind::SizeBox);
    EXPECT_EQ(Tip->GetDeclarations()[0].WidthOverride, TOptional<float>(360.0f));
    // Rows inside a tip are drawn by the same functions as rows in a panel. They must see that a
    // tip is being drawn and attach none, or a tip would carry tips of its own.
    for (const FMMDeclaration& D : Tip->GetDeclarations()) EXPECT_FALSE(bool(D.ToolTipContent)) << *D.Text;
    const FMMDeclaration* Free = Tip->FindText(TEXT("Free line"));
    ASSERT_NE(Free, nullptr);
    EXPECT_EQ(Free->Color, FRZ_WorldDebugPalette::Text);
    EXPECT_TRUE(Free->bWrap);
    // The view has already drawn its content by now. If the flag stayed set, rows drawn later in
    // the panels would lose their tips and ignore the property filter.
    EXPECT_FALSE(IsDrawingWorldDebugTooltip()) << "the flag is restored after the tip is drawn";
}

// The property filter: with "load", a row whose value matches is drawn and a row matching nowhere is
// hidden and counted once; inside tool-tip content every row is drawn and labels appear in full; a
// scope restores the one before it.
TEST(WorldDebugPanelBlocks, ThePropertyFilterHidesAndCountsRowsThatDoNotMatch)
{
    int32 Hidden = 0;
    bool bInTip = false;
    FBlocksLayout Layout([&] {
        // The scope is a local of the layout, so the filter is active during one pass and gone
        // when the lambda returns. It is given a pointer to the caller's counter, which therefore
        // has to outlive it.
        FRZ_WorldDebugPropertyFilterScope Filter(TEXT("load"), &Hidden);
        UMM::BeginVerticalBox();
        if (bInTip)
        {
            // Declared inside the filter's scope on purpose: this checks that drawing a tip lifts
            // a filter that is still active. "Owner" and "Tree" do not contain "load", yet both
            // are shown.
            FRZ_WorldDebugTooltipDrawingScope Drawing;
            DrawWorldDebugInfoRow(TEXT("Owner"), TEXT("Tree"));
            DrawWorldDebugInfoRow(TEXT("Position sample age"), TEXT("2 s"));
        }
        else
        {
            // With "load" as the filter, this row passes through its value "Loaded" and
            // "DOWNLOADS" passes through its label, both with case ignored. "Owner" and "Tree"
            // match nowhere, so the row is left out as a whole and raises Hidden to 1.
            DrawWorldDebugInfoRow(TEXT("State"), TEXT("Loaded"));
            DrawWorldDebugInfoRow(TEXT("Owner"), TEXT("Tree"));
            DrawWorldDebugInfoRow(TEXT("DOWNLOADS"), TEXT("3"));
        }
        UMM::End();
    });
    Layout.Frame();
    EXPECT_EQ(Layout.Texts(), (TArray<FString>{TEXT("State"), TEXT("Loaded"), TEXT("DOWNLOADS"), TEXT("3")}));
    EXPECT_EQ(Hidden, 1);
    bInTip = true;
    // The test clears the counter itself, so that the 0 expected after the second frame speaks for
    // that frame alone.
    Hidden = 0;
    Layout.Frame();
    EXPECT_EQ(Layout.Texts(), (TArray<FString>{TEXT("Owner"), TEXT("Tree"), TEXT("Position sample age"), TEXT("2 s")}));
    EXPECT_EQ(Hidden, 0);
    // The filter scope inside the layout ended with the pass. A filter left active here would go
    // on hiding rows of whatever is drawn next.
    EXPECT_EQ(FRZ_WorldDebugPropertyFilterScope::GetActive(), nullptr);

    int32 Outer = 0;
    int32 Inner = 0;
    {
        FRZ_WorldDebugPropertyFilterScope First(TEXT("x"), &Outer);
        {
            // An inner scope replaces the outer one instead of adding to it: with both in force,
            // "a" and "b" would be refused for lacking "x".
            FRZ_WorldDebugPropertyFilterScope Second(TEXT(""), &Inner);
            EXPECT_TRUE(PassesWorldDebugPropertyFilter(TEXT("a"), TEXT("b"))) << "an empty filter lets every row through";
        }
        EXPECT_EQ(FRZ_WorldDebugPropertyFilterScope::GetActive(), &First);
        // Asking is not free of side effects: a refusal raises the active scope's counter, here
        // Outer from 0 to 1. Ask once per row, or the row is counted twice.
        EXPECT_FALSE(PassesWorldDebugPropertyFilter(TEXT("a"), TEXT("b")));
    }
    EXPECT_EQ(Outer, 1);
    EXPECT_EQ(Inner, 0);
    // With no scope active every row passes, so panels without a filter need no special case.
    EXPECT_TRUE(PassesWorldDebugPropertyFilter(TEXT("a"), TEXT("b")));
}

// Buttons: a split name shows its numeric suffix under the base, a plain one its label on one line,
// a badge in a dark border; the button has the debugger look and its label as tip.
TEST(WorldDebugPanelBlocks, ButtonsSplitNumericSuffixesAndShowBadges)
{
    struct FSplitCase
    {
        const TCHAR* Label;
        const TCHAR* Base;
        const TCHAR* Suffix;
    };
    // A suffix is made of trailing groups of an underscore and digits. "Cell_12_3" gives up both
    // groups, while "A_1_b_2" stops at the letter and loses just "_2". "Tree_A1" has a letter
    // after the underscore and "Tree_" has nothing there, so both stay whole with an empty suffix.
    const FSplitCase Cases[] = {
        {TEXT("Cell_12_3"), TEXT("Cell"), TEXT("_12_3")}, {TEXT("Rock_07"), TEXT("Rock"), TEXT("_07")}, {TEXT("Tree_A1"), TEXT("Tree_A1"), TEXT("")},
        {TEXT("Tree_"), TEXT("Tree_"), TEXT("")},         {TEXT("Rock"), TEXT("Rock"), TEXT("")},         {TEXT("A_1_b_2"), TEXT("A_1_b"), TEXT("_2")},
    };
    for (const FSplitCase& Case : Cases)
    {
        FString Base;
        FString Suffix;
        SplitWorldDebugNumericSuffix(Case.Label, Base, Suffix);
        EXPECT_EQ(Base, Case.Base) << Case.Label;
        EXPECT_EQ(Suffix, Case.Suffix) << Case.Label;
    }

    // Filled through the last argument of the draw call during the pass, hence null until the
    // first frame. The ASSERTs after Frame check them before they are used.
    UButton* Split = nullptr;
    UButton* Badged = nullptr;
    FBlocksLayout Layout([&] {
        UMM::BeginVerticalBox();
        DrawWorldDebugButton(TEXT("Rock_07"), FString(), TEXT("population-overlap:rock"), false, true, &Split);
        DrawWorldDebugButton(TEXT("Refresh"), TEXT("12"), TEXT("refresh-now"), true, false, &Badged);
        DrawWorldDebugLinkButton(TEXT("Rock_"), TEXT("context:a"));
        UMM::End();
    });
    Layout.Frame();
    ASSERT_NE(Split, nullptr);
    ASSERT_NE(Badged, nullptr);
    // The order shows how a button is built: base before suffix, and label before badge. "Rock_"
    // has no digits after its underscore, so the link button draws it as a single text.
    EXPECT_EQ(Layout.Texts(), (TArray<FString>{TEXT("Rock"), TEXT("_07"), TEXT("Refresh"), TEXT("12"), TEXT("Rock_")}));
    const FMMDeclaration& Base = Layout.Text(TEXT("Rock"));
    EXPECT_EQ(Base.FontSize, 10.0f);
    EXPECT_EQ(Base.Color, FRZ_WorldDebugPalette::Text);
    // The text lies on top of the button. HitTestInvisible leaves it visible but lets hovering and
    // clicks through, so that they reach the button beneath.
    EXPECT_EQ(Base.Widget->GetVisibility(), ESlateVisibility::HitTestInvisible);
    const FMMDeclaration& Suffix = Layout.Text(TEXT("_07"));
    EXPECT_EQ(Suffix.FontSize, 9.0f);
    EXPECT_EQ(Suffix.Color, FRZ_WorldDebugPalette::Accent);
    EXPECT_EQ(Suffix.Parent, Base.Parent) << "the suffix sits under the base";
    // The tip carries the undivided name, since the face of the button shows it in two pieces.
    EXPECT_EQ(Layout.Widget->FindDeclaration(Split)->ToolTip, TEXT("Rock_07"));
    EXPECT_EQ(Split->GetStyle(), MakeWorldDebugButtonStyle(false));
    EXPECT_EQ(Badged->GetStyle(), MakeWorldDebugButtonStyle(true));
    // Guards against both calls giving the same style, in which case a highlighted button could
    // not be told from an ordinary one by its fill.
    EXPECT_FALSE(Split->GetStyle() == Badged->GetStyle());
    const FMMDeclaration& Label = Layout.Text(TEXT("Refresh"));
    EXPECT_EQ(Label.Color, FRZ_WorldDebugPalette::Accent) << "a highlighted button's label";
    EXPECT_FALSE(Label.bWrap);
    const FMMDeclaration& Badge = Layout.Text(TEXT("12"));
    EXPECT_EQ(Badge.FontSize, 9.0f);
    EXPECT_EQ(Badge.Color, FRZ_WorldDebugPalette::BadgeText);
    // Parent is an index into the declaration list, so the badge's border is found by looking that
    // index up in the list of the same frame.
    const FMMDeclaration& Border = Layout.Widget->GetDeclarations()[Badge.Parent];
    EXPECT_EQ(Border.Kind, EMMDeclarationKind::Border);
    EXPECT_EQ(Border.BrushColor, FRZ_WorldDebugPalette::DarkFill);
    EXPECT_EQ(Border.Padding, FMargin(5.0f, 3.0f));

    // The styles' state fills.
    EXPECT_EQ(MakeWorldDebugButtonStyle(false).Normal.TintColor, FLinearColor(0.009f, 0.013f, 0.02f, 1.0f));
    EXPECT_EQ(MakeWorldDebugButtonStyle(true).Normal.TintColor, FLinearColor(0.025f, 0.12f, 0.17f, 1.0f));
    EXPECT_EQ(MakeWorldDebugButtonStyle(true).Hovered.TintColor, FLinearColor(0.035f, 0.085f, 0.12f, 1.0f));
    EXPECT_EQ(MakeWorldDebugButtonStyle(false).Pressed.TintColor, FLinearColor(0.02f, 0.12f, 0.17f, 1.0f));
}

// A keyed button keeps its identity when rows above it disappear, and its click comes back in the
// next frame; a keyed widget of any class does the same; a class that is no widget gives nothing.
TEST(WorldDebugPanelBlocks, KeyedButtonsKeepTheirIdentityAndReportTheirClicks)
{
    // Clicks need a real ImGui frame, so this test draws in an off-screen context. It is declared
    // before the layout and is therefore destroyed after it.
    FImGuiOffscreenContext Context;
    int32 Rows = 3;
    UButton* Button = nullptr;
    UWidget* Keyed = nullptr;
    TArray<bool> Clicks;
    FBlocksLayout Layout([&] {
        UMM::BeginVerticalBox();
        // Each row has a key of its own built from its number, while Compare has a fixed key.
        // Lowering Rows then moves Compare up the list without changing its key.
        for (int32 Row = 0; Row < Rows; ++Row) DrawWorldDebugLinkButton(FString::Printf(TEXT("Cell_%d"), Row), FString::Printf(TEXT("cell:%d"), Row));
        Clicks.Add(DrawWorldDebugButton(TEXT("Compare"), FString(), TEXT("compare:a"), false, false, &Button));
        Keyed = PlaceKeyedWorldDebugWidget(UTextBlock::StaticClass(), TEXT("badge:1"));
        UMM::End();
    });
    Layout.Draw(Context);
    UButton* First = Button;
    UWidget* FirstKeyed = Keyed;
    // Two buttons above Compare disappear. An identity taken from the position in the list would
    // now pick a different widget, and a press begun in one frame would be lost in the next.
    Rows = 1;
    Layout.Draw(Context);
    EXPECT_EQ(Button, First);
    EXPECT_EQ(Keyed, FirstKeyed);
    // The first frame met cell:0, cell:1, cell:2 and compare:a, which were numbered 1 to 4.
    // Compare is now the second button drawn but keeps 4, so a key's number does not depend on
    // which rows are still shown.
    EXPECT_EQ(Layout.Widget->GetKeyIdentity(TEXT("compare:a")), 4) << "identities follow the order keys were first seen";

    // Drops the entries of the two earlier frames, so that the list checked below holds exactly
    // the four frames that follow.
    Clicks.Reset();
    Layout.Click(Context, Layout.CenterOf(Button));
    Layout.Draw(Context);
    // The entries are press, release, the frame after the release, and one further frame. The
    // click is reported once, in the third, and must not be repeated in the fourth.
    EXPECT_EQ(Clicks, (TArray<bool>{false, false, true, false}));

    // Keyed still points at the text block of the first layout here, so finding it null afterwards
    // proves that the call really returned null for a class that is not a widget.
    FBlocksLayout NoWidget([&] { Keyed = PlaceKeyedWorldDebugWidget(UObject::StaticClass(), TEXT("x")); });
    NoWidget.Frame();
    EXPECT_EQ(Keyed, nullptr);
    EXPECT_EQ(PlaceKeyedWorldDebugWidget(UTextBlock::StaticClass(), TEXT("x")), nullptr) << "outside a drawing pass";
}

// The providers' row functions draw through the kit inside a pass and still fill the inspector
// rows record; a toggle reported pressed to the record answers true.
TEST(WorldDebugPanelBlocks, TheProvidersRowsAreDrawnAndRecorded)
{
    FRZ_WorldDebugInspectorRows Rows;
    // Stands in for a click: a toggle whose id is listed here answers true although no pointer is
    // involved. It must be filled before the frame in which the toggle is drawn.
    Rows.Pressed.Add(TEXT("cell:a"));
    bool bPressed = false;
    FBlocksLayout Layout([&] {
        // While this scope lives, the row functions write to Rows as well as to the kit. It ends
        // with the pass, so later frames of other layouts do not add to this record.
        FRZ_WorldDebugInspectorScope Scope(Rows);
        UMM::BeginVerticalBox();
        DrawWorldDebugSectionHeader(TEXT("Requesting sources"));
        DrawWorldDebugInfoRow(TEXT("Loaded"), TEXT("Yes"), true);
        DrawWorldDebugMutedText(TEXT("Capture-limited"), TEXT("Missing rows"));
        // The second argument goes to the record's Value and is not drawn as a text: the list of
        // texts below has "Unloaded" but no "9".
        DrawWorldDebugLabelRow(TEXT("Unloaded"), TEXT("9"), FLinearColor(0.5f, 0.5f, 0.5f, 1.0f));
        bPressed = DrawWorldDebugToggleButton(TEXT("Cell_4"), TEXT("cell:a"));
        UMM::End();
    });
    Layout.Frame();
    // The layout makes five calls and the record gets one entry for each, in call order. The
    // checks below rely on that order for their indices.
    ASSERT_EQ(Rows.Rows.Num(), 5);
    EXPECT_EQ(Rows.Rows[0].Kind, FRZ_WorldDebugInspectorRow::EKind::Header);
    EXPECT_EQ(Rows.Rows[1].Value, TEXT("Yes"));
    EXPECT_TRUE(Rows.Rows[1].bHighlighted);
    EXPECT_EQ(Rows.Rows[2].Tooltip, TEXT("Missing rows"));
    EXPECT_EQ(Rows.Rows[3].Value, TEXT("9"));
    EXPECT_EQ(Rows.Rows[4].Id, TEXT("cell:a"));
    EXPECT_TRUE(bPressed);
    EXPECT_EQ(Layout.Texts(), (TArray<FString>{TEXT("REQUESTING SOURCES"), TEXT("Loaded"), TEXT("Yes"), TEXT("Capture-limited"), TEXT("Unloaded"),
                                               TEXT("Cell"), TEXT("_4")}));
    // "Yes" alone would have the Positive tone; the highlight passed as the third argument takes
    // precedence over the word.
    EXPECT_EQ(Layout.Text(TEXT("Yes")).Color, GetWorldDebugValueToneColor(uint8(ERZ_WorldDebugValueTone::Warning))) << "a highlighted row warns";
    EXPECT_EQ(Layout.Text(TEXT("Unloaded")).FontSize, 9.0f);
    // Without a kit pass the record alone is filled.
    FRZ_WorldDebugInspectorRows Alone;
    {
        // No widget is drawing at this point, so the kit has nowhere to put a row. The call must
        // still be harmless and must still be recorded.
        FRZ_WorldDebugInspectorScope Scope(Alone);
        DrawWorldDebugInfoRow(TEXT("A"), TEXT("B"));
    }
    EXPECT_EQ(Alone.Rows.Num(), 1);
}

namespace
{
// A table of two columns with a row per label; the first row's Placed cell is cited by an Error finding.
FRZ_WorldDebugStatGroup BlocksTable(const TCHAR* Label, std::initializer_list<uint8> Severities)
{
    FRZ_WorldDebugStatGroup Table(FString(TEXT("test.")) + Label, Label);
    Table.AddColumn(FRZ_WorldDebugStatColumn(TEXT("Placed"), TEXT("Placed"))).AddColumn(FRZ_WorldDebugStatColumn(TEXT("Target"), TEXT("Target")));
    // Both columns are added before the schema is compiled and the rows follow after it. Keep that
    // order when extending the helper.
    Table.CompileSchema();
    int32 Index = 0;
    for (uint8 Severity : Severities)
    {
        FRZ_WorldDebugStatRow& Row = Table.AddRow(FString::Printf(TEXT("row%d"), Index), FString::Printf(TEXT("Row %d"), Index));
        // Gives 0 for row 0, 10 for row 1 and so on, while Target is 7 in each row. The statistics
        // row test relies on this when it expects the texts "0" and "7".
        Row.SetCount(TEXT("Placed"), Index * 10);
        Row.SetCount(TEXT("Target"), 7);
        // Set straight from the list, not derived from findings, so the ordering test can state
        // how many rows of each level a table has.
        Row.Severity = Severity;
        ++Index;
    }
    return Table;
}
}

// A statistics row: the health icon in a 20-wide box, the label with an ellipsis, then a cell per
// visible column in its width; a cell cited by an Error finding is tinted red at 10 % and bold red,
// an uncited one transparent in the primary colour.
TEST(WorldDebugPanelBlocks, AStatisticsRowTintsTheCellsItsFindingsCite)
{
    FRZ_WorldDebugStatGroup Table = BlocksTable(TEXT("Micro-biomes"), {BlocksHealthy});
    // A reference into the table's own rows, which the layout captures as well. No row may be
    // added after this, since growing the array could move the row it refers to.
    FRZ_WorldDebugStatRow& Row = Table.Rows[0];
    // The finding cites Placed and leaves out Target, so one row shows both a tinted cell and a
    // plain one for comparison.
    Row.AddFinding(TEXT("Shortfall"), BlocksError, {TEXT("Placed")}, TEXT("None placed."));
    TMap<FName, float> Widths;
    // Target is left out of the map on purpose. A column without a measured width must get no
    // override, which is checked further down.
    Widths.Add(TEXT("Placed"), 48.0f);
    FBlocksLayout Layout([&] { DrawWorldDebugStatRowStatus(Row, {TEXT("Placed"), TEXT("Target")}, Widths); });
    const TArray<FMMDeclaration>& D = Layout.Frame();
    const TArray<int32> Parts = Layout.Widget->GetChildren(0);
    // One part for the icon, one for the label and one for each of the two visible columns. The
    // indices below depend on this count.
    ASSERT_EQ(Parts.Num(), 4);
    EXPECT_EQ(D[Parts[0]].Kind, EMMDeclarationKind::SizeBox);
    EXPECT_EQ(D[Parts[0]].WidthOverride, TOptional<float>(20.0f));
    EXPECT_EQ(D[Parts[0]].VAlign, EVerticalAlignment::VAlign_Center);
    const FMMDeclaration& Label = D[Parts[1]];
    EXPECT_EQ(Label.Text, TEXT("Row 0"));
    EXPECT_EQ(Label.FontSize, 9.0f);
    EXPECT_EQ(Label.Color, FLinearColor(0.75f, 0.83f, 0.9f, 1.0f));
    EXPECT_EQ(Label.FillWeight, 1.0f);
    EXPECT_EQ(Label.Padding, FMargin(0.0f, 0.0f, 6.0f, 0.0f));
    EXPECT_EQ(Label.Overflow, 2);
    EXPECT_FALSE(Label.bWrap);

    const FLinearColor Red = GetWorldDebugHealthColor(BlocksError);
    const FMMDeclaration& Cited = D[Parts[2]];
    EXPECT_EQ(Cited.WidthOverride, TOptional<float>(48.0f));
    // A cell is nested as size box, then border, then text. Each step takes the first child of the
    // one before, so another layer in between would have to be added to these lookups.
    const FMMDeclaration& CitedBorder = D[Layout.Widget->GetChildren(Parts[2])[0]];
    EXPECT_EQ(CitedBorder.BrushColor, FLinearColor(Red.R, Red.G, Red.B, 0.1f));
    const FMMDeclaration& CitedText = D[Layout.Widget->GetChildren(Layout.Widget->GetChildren(Parts[2])[0])[0]];
    EXPECT_EQ(CitedText.Text, TEXT("0"));
    EXPECT_EQ(CitedText.Color, Red);
    EXPECT_TRUE(CitedText.bBold);
    EXPECT_EQ(CitedText.Padding, FMargin(3.0f, 4.0f));
    EXPECT_EQ(CitedText.HAlign, EHorizontalAlignment::HAlign_Center);

    const FMMDeclaration& Plain = D[Parts[3]];
    EXPECT_FALSE(Plain.WidthOverride.IsSet()) << "no width: no override";
    const FMMDeclaration& PlainBorder = D[Layout.Widget->GetChildren(Parts[3])[0]];
    // The border is declared for an uncited cell too, with an alpha of 0. Cited and plain cells
    // thus share one structure and their texts line up.
    EXPECT_EQ(PlainBorder.BrushColor.A, 0.0f);
    const FMMDeclaration& PlainText = D[Layout.Widget->GetChildren(Layout.Widget->GetChildren(Parts[3])[0])[0]];
    EXPECT_EQ(PlainText.Text, TEXT("7"));
    EXPECT_EQ(PlainText.Color, FLinearColor(0.75f, 0.83f, 0.9f, 1.0f));
    EXPECT_FALSE(PlainText.bBold);
}

// Column widths: the label (regular 8) plus 16 without rows; else the widest distinct value (bold
// 10) plus 12 when wider; rounded up.
TEST(WorldDebugPanelBlocks, ColumnWidthsFitTheLabelAndTheWidestValue)
{
    const float LabelOnly = MeasureWorldDebugStatColumn(TEXT("Placed"), TEXT("Placed"), {});
    EXPECT_EQ(LabelOnly, std::ceil(float(UMM::MeasureText(TEXT("Placed"), 8.0f, false).X) + 16.0f));
    // Spelled out, 6 x 7 x 8 / 13 is about 25.85, and with 16 added 41.85, rounded up to 42. The
    // line above follows whatever MeasureText returns, while this one also fixes the metrics of
    // the font, so changing the font breaks this line alone.
    EXPECT_EQ(LabelOnly, 42.0f) << "6 characters at 8 of 13 pixels, 7 wide: 25.8, plus 16";

    FRZ_WorldDebugStatGroup Many = BlocksTable(TEXT("Many"), {});
    // All 500 rows hold the same value, so the width has to come out as that of a single "0". The
    // empty label used below leaves just the 16 of its own margin, which the value with its 12
    // must exceed to win.
    for (int32 Index = 0; Index < 500; ++Index) Many.AddRow(FString::Printf(TEXT("k%d"), Index), TEXT("Row")).SetCount(TEXT("Target"), 0);
    TArray<const FRZ_WorldDebugStatRow*> Rows;
    // The pointers are collected after the last AddRow, because growing the row array could move
    // its elements and leave earlier pointers dangling.
    for (const FRZ_WorldDebugStatRow& Row : Many.Rows) Rows.Add(&Row);
    EXPECT_EQ(MeasureWorldDebugStatColumn(TEXT(""), TEXT("Target"), Rows), std::ceil(float(UMM::MeasureText(TEXT("0"), 10.0f, true).X) + 12.0f));

    // Changed in place, so the pointers in Rows stay valid and see the new value. One wide value
    // among 500 rows has to be enough to widen the column.
    Many.Rows[3].SetCount(TEXT("Target"), 1234567);
    EXPECT_EQ(PaintWorldDebugStatCell(TEXT(""), TEXT("Target"), Rows), std::ceil(float(UMM::MeasureText(TEXT("1234567"), 10.0f, true).X) + 12.0f));
    EXPECT_EQ(PaintWorldDebugStatCell(TEXT("A much longer column label"), TEXT("Target"), Rows),
              std::ceil(float(UMM::MeasureText(TEXT("A much longer column label"), 8.0f, false).X) + 16.0f));
}

// The slider row: a rounded panel-coloured border, the label and "%.2f" value, a 24-high slider;
// dragging it writes the value back.
TEST(WorldDebugPanelBlocks, TheSliderRowShowsItsValueAndTakesTheDrag)
{
    FImGuiOffscreenContext Context;
    // The slider row takes this by reference and writes to it during a pass, so it has to live as
    // long as the layout. The start of 0.25 is inside the range of 0 to 0.4 and away from the end
    // the click goes to.
    double Opacity = 0.25;
    FBlocksLayout Layout([&] {
        UMM::BeginVerticalBox();
        DrawWorldDebugSliderRow(TEXT("Map opacity"), Opacity, 0.0, 0.4);
        UMM::End();
    });
    const TArray<FMMDeclaration>& D = Layout.Frame();
    const FMMDeclaration& Border = D[Layout.Widget->GetChildren(0)[0]];
    EXPECT_EQ(Border.Kind, EMMDeclarationKind::Border);
    EXPECT_EQ(Border.Padding, FMargin(0.0f, 4.0f, 0.0f, 6.0f));
    EXPECT_EQ(Border.BrushColor, FRZ_WorldDebugPalette::PopupFill);
    EXPECT_EQ(Border.CornerRadius, 4.0f);
    EXPECT_EQ(Border.OutlineWidth, 1.0f);
    EXPECT_EQ(Layout.Texts(), (TArray<FString>{TEXT("Map opacity"), TEXT("0.25")}));
    EXPECT_EQ(Layout.Text(TEXT("0.25")).Color, FRZ_WorldDebugPalette::Accent);
    const FMMDeclaration* Slider = nullptr;
    for (const FMMDeclaration& Each : D)
    {
        if (Each.Kind == EMMDeclarationKind::Slider) Slider = &Each;
    }
    ASSERT_NE(Slider, nullptr);
    EXPECT_EQ(Slider->MaxValue, 0.4);
    EXPECT_EQ(Slider->BrushColor, FLinearColor(0.12f, 0.21f, 0.29f, 1.0f));
    EXPECT_EQ(Slider->OutlineColor, FLinearColor(0.2f, 0.36f, 0.46f, 1.0f));
    EXPECT_EQ(Slider->Color, FRZ_WorldDebugPalette::Accent);
    EXPECT_EQ(Slider->Size, FVector2D(10.0, 18.0));
    EXPECT_EQ(D[Slider->Parent].HeightOverride, TOptional<float>(24.0f));
    // Slider points into the declaration list, which the next Draw renews. The widget itself lasts
    // across frames, so its pointer is what gets kept.
    UWidget* Bar = Slider->Widget;

    // Frame only declares. The slider has to be drawn once in the off-screen context before it has
    // a rectangle to aim at.
    Layout.Draw(Context);
    const TOptional<FMMDrawnRect> Rect = Layout.Widget->GetDrawnRect(Bar);
    ASSERT_TRUE(Rect.IsSet());
    // One pixel inside the right edge, because a point on the edge may miss the bar. The value
    // there need not be exactly the maximum, hence the tolerance of 0.01 in the next line.
    Layout.Click(Context, ImVec2(float(Rect->Max.X) - 1.0f, float(Rect->GetCenter().Y)));
    EXPECT_NEAR(Opacity, 0.4, 0.01);
    // The text is formatted from the value at the moment it is drawn, so a fresh frame is needed
    // for "0.40" to show what the click wrote.
    Layout.Draw(Context);
    EXPECT_NE(Layout.Widget->FindText(TEXT("0.40")), nullptr);
}

// Capture issues: a null table waits for capture; a complete one shows its title and completeness;
// an incomplete one shows a block per state (only the filter's when given) with its issues and
// sources, the type falling back to the path's file name.
TEST(WorldDebugPanelBlocks, CaptureIssuesShowABlockPerStateWithTheirSources)
{
    FRZ_WorldDebugStatGroup Table(TEXT("layer:8"), TEXT("Micro-biomes"));
    // Captured by reference, so the test can go from no table to a complete one to an incomplete
    // one with the same layout. Null is a valid argument and gives the waiting message.
    const FRZ_WorldDebugStatGroup* Shown = nullptr;
    // 0 stands for no filter: with it the blocks of all three states appear below. Any other
    // number selects the state with that value.
    uint8 Filter = 0;
    FBlocksLayout Layout([&] {
        UMM::BeginVerticalBox();
        DrawWorldDebugCaptureIssues(Shown, Filter);
        UMM::End();
    });
    Layout.Frame();
    EXPECT_EQ(Layout.Texts(), (TArray<FString>{TEXT("Waiting for capture"), TEXT("Resume capture to inspect this world.")}));
    EXPECT_TRUE(Layout.Text(TEXT("Waiting for capture")).bBold);

    Shown = &Table;
    Layout.Frame();
    // The expected text is made by the same functions the panel uses, so this pins that title and
    // completeness are shown, not how the completeness is worded.
    EXPECT_EQ(Layout.Texts(), (TArray<FString>{TEXT("Micro-biomes"), DescribeWorldDebugFact(Table.DescribeCompleteness())}));

    // The three issues are added in an order that differs from the one displayed, so the checks
    // below cannot pass by merely following the order of insertion.
    Table.AddCaptureIssue(TEXT("Not loaded."), ERZ_WorldDebugCaptureState::NotRecorded, 3, TEXT("cells"), TEXT("/Game/Maps/Cave_03"));
    // The last argument is empty, so the type comes from the path, here cut at a backslash to
    // "Pass.bin"; "Pass 2" is shown beside it. The issue before this one has a path with forward
    // slashes and gives "Cave_03".
    Table.AddCaptureIssue(TEXT("Still running."), ERZ_WorldDebugCaptureState::Updating, 1, TEXT("passes"), TEXT("C:\\Data\\Pass.bin"), TEXT("Pass 2"),
                          FString());
    Table.AddCaptureIssue(TEXT("Bad."), ERZ_WorldDebugCaptureState::InvalidData, 2, TEXT("rows"), FString());
    // Adding an issue is what makes the table incomplete; the test never sets the flag itself. Had
    // it stayed true, the panel would go on showing the title and completeness alone.
    ASSERT_FALSE(Table.bComplete);
    Layout.Frame();
    const TArray<FString> All = Layout.Texts();
    // Updating before Not recorded before Invalid data, whatever the order they were added in.
    const int32 Updating = All.IndexOfByKey(FString(TEXT("Updating")));
    const int32 NotRecorded = All.IndexOfByKey(FString(TEXT("Not recorded")));
    const int32 Invalid = All.IndexOfByKey(FString(TEXT("Invalid data")));
    // One check for a missing block is enough. INDEX_NONE is -1, so if either later block were
    // missing, one of the two comparisons below would fail, as nothing found has an index below
    // -1.
    ASSERT_NE(Updating, INDEX_NONE);
    EXPECT_LT(Updating, NotRecorded);
    EXPECT_LT(NotRecorded, Invalid);
    EXPECT_TRUE(All.Contains(TEXT("Cave_03")));
    EXPECT_TRUE(All.Contains(TEXT("Pass.bin")));
    EXPECT_TRUE(All.Contains(TEXT("Pass 2")));
    const FMMDeclaration& Label = Layout.Text(TEXT("Not recorded"));
    EXPECT_EQ(Label.Color, FLinearColor(0.85f, 0.69f, 0.42f, 1.0f));
    // Two steps up from the label: its parent holds the contents of the block, and the parent of
    // that is the tinted border.
    const FMMDeclaration& Block = Layout.Widget->GetDeclarations()[Layout.Widget->GetDeclarations()[Label.Parent].Parent];
    EXPECT_EQ(Block.Kind, EMMDeclarationKind::Border);
    EXPECT_EQ(Block.BrushColor, FLinearColor(0.85f, 0.69f, 0.42f, 0.1f));
    EXPECT_EQ(Block.Padding, FMargin(0.0f, 8.0f, 0.0f, 3.0f));

    // Table and layout stay as they were; the filter alone hides the other two blocks. The message
    // is checked as well as the heading, so a block without its issues would not pass.
    Filter = uint8(ERZ_WorldDebugCaptureState::NotRecorded);
    Layout.Frame();
    EXPECT_EQ(Layout.Widget->FindText(TEXT("Updating")), nullptr);
    EXPECT_EQ(Layout.Widget->FindText(TEXT("Invalid data")), nullptr);
    EXPECT_NE(Layout.Widget->FindText(TEXT("Not recorded")), nullptr);
    EXPECT_NE(Layout.Widget->FindText(TEXT("Not loaded.")), nullptr);
}

// Tables listed for a health level: more rows of the level first, equal counts by label ignoring case.
TEST(WorldDebugPanelBlocks, TablesListedForAHealthLevelAreOrderedByCountThenLabel)
{
    const FRZ_WorldDebugStatGroup Caves = BlocksTable(TEXT("caves"), {BlocksWarning, BlocksWarning, BlocksWarning});
    const FRZ_WorldDebugStatGroup Biomes = BlocksTable(TEXT("Biomes"), {BlocksWarning, BlocksWarning, BlocksWarning, BlocksError});
    const FRZ_WorldDebugStatGroup Paths = BlocksTable(TEXT("Paths"), {BlocksWarning, BlocksHealthy});
    // Both tables have three warning rows, so the label decides and "Biomes" goes before "caves".
    // The error row of Biomes does not count towards the warning level.
    EXPECT_TRUE(CompareWorldDebugTablesByHealth(BlocksWarning, Biomes, Caves));
    EXPECT_FALSE(CompareWorldDebugTablesByHealth(BlocksWarning, Caves, Biomes));
    EXPECT_TRUE(CompareWorldDebugTablesByHealth(BlocksWarning, Caves, Paths)) << "more rows of the level go first";
    // The same pair compared for errors: one row against none, so here the count decides and the
    // labels are not consulted.
    EXPECT_TRUE(CompareWorldDebugTablesByHealth(BlocksError, Biomes, Caves));
    // A table must not go before itself. Sorting needs a strict ordering, and a comparison that
    // returned true for equal elements would be undefined behaviour in a standard sort.
    EXPECT_FALSE(CompareWorldDebugTablesByHealth(BlocksWarning, Caves, Caves));
}

// Lookups by string key ignore case; two empty keys are equal.
TEST(WorldDebugPanelBlocks, FindByStringKeyIgnoresCase)
{
    TArray<TPair<FString, int32>> Records = {{TEXT("Alpha"), 1}, {TEXT(""), 2}, {TEXT("alpha"), 3}};
    ASSERT_NE(FindByStringKey(Records, TEXT("ALPHA")), nullptr);
    // "Alpha" and "alpha" both match when case is ignored; the first in the array wins, giving 1
    // and not 3.
    EXPECT_EQ(FindByStringKey(Records, TEXT("ALPHA"))->Value, 1);
    // An empty key is looked up like any other and finds the record with the empty name, so it
    // does not mean "not found".
    EXPECT_EQ(FindByStringKey(Records, TEXT(""))->Value, 2);
    EXPECT_EQ(FindByStringKey(Records, TEXT("beta")), nullptr);
    EXPECT_TRUE(IsWorldDebugTooltipContent(TEXT("FTooltipContent")));
    // The whole name has to match: a longer name that merely begins with the type's name is
    // refused.
    EXPECT_FALSE(IsWorldDebugTooltipContent(TEXT("FToolTipContentX")));
    // Compares addresses, not texts: repeated calls must return a reference to one and the same
    // object, so callers may keep the reference.
    EXPECT_EQ(&GetTooltipContentTypeName(), &GetTooltipContentTypeName());
}

// The debugger's drop-down look: the row and button styles' colours and paddings, given to a
// drop-down declared in the pass; a widget not declared there is left alone.
TEST(WorldDebugPanelBlocks, DropDownsGetTheDebuggersComboStyle)
{
    const FRZ_WorldDebugComboRowStyle Rows = MakeWorldDebugComboRowStyle();
    EXPECT_EQ(Rows.ActiveHoveredBrush, FLinearColor(0.035f, 0.085f, 0.12f, 1.0f));
    EXPECT_EQ(Rows.InactiveHoveredBrush, FLinearColor(0.035f, 0.085f, 0.12f, 1.0f));
    EXPECT_EQ(Rows.ActiveBrush, FLinearColor(0.025f, 0.12f, 0.17f, 1.0f));
    EXPECT_EQ(Rows.InactiveBrush, FRZ_WorldDebugPalette::PopupFill);
    EXPECT_EQ(Rows.OddRowBackgroundHoveredBrush, FRZ_WorldDebugPalette::PopupFill);
    EXPECT_EQ(Rows.EvenRowBackgroundBrush, FRZ_WorldDebugPalette::DarkFill);
    EXPECT_EQ(Rows.TextColor, FRZ_WorldDebugPalette::Text);
    EXPECT_EQ(Rows.SelectedTextColor, FRZ_WorldDebugPalette::Accent);
    const FComboButtonStyle Button = MakeWorldDebugComboButtonStyle();
    FButtonStyle Unpadded = MakeWorldDebugButtonStyle(false);
    // The drop-down's button is the ordinary debugger button without its padding. Clearing both
    // paddings on a copy allows the whole style to be compared at once; the spacing comes from
    // ContentPadding, checked below.
    Unpadded.NormalPadding = Unpadded.PressedPadding = FMargin(0.0f);
    EXPECT_EQ(Button.ButtonStyle, Unpadded);
    EXPECT_EQ(Button.ButtonStyle.NormalPadding, FMargin(0.0f));
    EXPECT_EQ(Button.MenuBorderBrush.OutlineSettings.Color, FLinearColor(0.34f, 0.43f, 0.52f, 0.4f));
    EXPECT_EQ(Button.MenuBorderBrush.DrawAs, ESlateBrushDrawType::RoundedBox);
    EXPECT_EQ(Button.DownArrowImage.ImageSize, FComboButtonStyle::GetDefault().DownArrowImage.ImageSize) << "the rest is the engine's";
    EXPECT_EQ(Button.ContentPadding, FMargin(8.0f, 4.0f, 8.0f, 4.0f));
    EXPECT_EQ(Button.DownArrowPadding, FMargin(8.0f, 0.0f, 0.0f, 0.0f));

    FImGuiOffscreenContext Context;
    UWidget* Combo = nullptr;
    UWidget* Other = nullptr;
    FString Choice = TEXT("All");
    FBlocksLayout Layout([&] {
        UMM::BeginVerticalBox();
        Choice = UMM::ComboBox(TEXT("profile"), {TEXT("All"), TEXT("Caves")}, Choice);
        // Must directly follow the ComboBox call: the last declaration is whatever was declared
        // most recently, so a widget placed in between would be picked up instead.
        Combo = UMM::GetCurrentWidget()->GetLastDeclaration()->Widget;
        ApplyWorldDebugComboBoxStyle(Combo);
        // Declared after the styling call and left unstyled, to show that the look belongs to one
        // widget and does not carry over to the next drop-down.
        UMM::ComboBox(TEXT("plain"), {TEXT("A")}, TEXT("A"));
        Other = UMM::GetCurrentWidget()->GetLastDeclaration()->Widget;
        // Checks that a null widget is accepted and that the drop-down declared just before it
        // stays without a look.
        ApplyWorldDebugComboBoxStyle(nullptr);
        UMM::End();
    });
    Layout.Draw(Context);
    const FMMDeclaration* Styled = Layout.Widget->FindDeclaration(Combo);
    ASSERT_NE(Styled, nullptr);
    ASSERT_TRUE(Styled->ComboLook.IsSet());
    EXPECT_EQ(Styled->ComboLook->RowColor, FRZ_WorldDebugPalette::DarkFill);
    EXPECT_EQ(Styled->ComboLook->HoveredRowColor, Rows.ActiveHoveredBrush);
    EXPECT_EQ(Styled->ComboLook->SelectedTextColor, FRZ_WorldDebugPalette::Accent);
    EXPECT_EQ(Styled->ComboLook->RowPadding, FMargin(8.0f, 5.0f, 8.0f, 5.0f));
    EXPECT_EQ(Styled->ComboLook->ContentPadding, FMargin(8.0f, 4.0f, 8.0f, 4.0f));
    EXPECT_FALSE(Layout.Widget->FindDeclaration(Other)->ComboLook.IsSet());
    // The styled drop-down still opens and takes a choice.
    const TOptional<FMMDrawnRect> Rect = Layout.Widget->GetDrawnRect(Combo);
    ASSERT_TRUE(Rect.IsSet());
    // This first click opens the list; its entries can be hit only after that, which is why the
    // choice takes a second click.
    Layout.Click(Context, Layout.CenterOf(Combo));
    // Rows are spaced by the row padding (5 above and below).
    const ImVec2 Second(float(Rect->Min.X) + 20.0f, float(Rect->Max.Y) + ImGui::GetStyle().WindowPadding.y + ImGui::GetTextLineHeight() * 1.5f + 10.0f);
    Layout.Click(Context, Second);
    Layout.Draw(Context);
    EXPECT_EQ(Choice, TEXT("Caves"));
}

// A widget's native tip is an SEmmsTooltip 360 wide made once while its texts stay the same (in any
// letter case), made again when they change, with the texts kept as its metadata; nothing changes
// while tool-tip content is drawn. The native tip's content drawing raises the same flag the rows
// read, so rows inside it get no tips of their own.
TEST(WorldDebugPanelBlocks, ANativeToolTipIsMadeAgainOnlyWhenItsTextsChange)
{
    FString Heading = TEXT("Owner");
    FString Body = TEXT("Tree: Oak");
    bool bInTip = false;
    UTextBlock* Block = nullptr;
    FBlocksLayout Layout([&] {
        // Declared in each pass with the same arguments at the same place, so the tests below look
        // at one lasting widget whose native tip can be compared between frames.
        Block = UMM::Text(TEXT("Owner"), 9.0f, FRZ_WorldDebugPalette::Muted, false, false);
        if (bInTip)
        {
            FRZ_WorldDebugTooltipDrawingScope Drawing;
            SetWorldDebugTooltip(Block, Heading, Body);
        }
        else
        {
            SetWorldDebugTooltip(Block, Heading, Body);
        }
    });
    Layout.Frame();
    ASSERT_NE(Block, nullptr);
    ASSERT_NE(Block->GetCachedWidget(), nullptr);
    // Held as a shared pointer on purpose. It keeps the first tip alive after it is replaced, so a
    // new tip cannot reuse its address and pass for the old one, and its content can still be
    // drawn at the end.
    const TSharedPtr<SToolTip> First = Block->GetCachedWidget()->GetToolTip();
    const TSharedPtr<SEmmsTooltip> Emms = std::dynamic_pointer_cast<SEmmsTooltip>(First);
    ASSERT_NE(Emms, nullptr);
    EXPECT_EQ(Emms->WrapWidth, 360.0f);
    TSharedPtr<FTooltipContent> Content = Block->GetCachedWidget()->GetMetaData<FTooltipContent>();
    ASSERT_NE(Content, nullptr);
    EXPECT_EQ(Content->Title, TEXT("Owner"));
    EXPECT_EQ(Content->Body, TEXT("Tree: Oak"));
    EXPECT_TRUE(IsWorldDebugTooltipContent(FTooltipContent::GetTypeId()));

    // A frame with unchanged texts comes before the frame with changed case, so the comparison
    // below covers both: neither may have made a new tip.
    Layout.Frame();
    Heading = TEXT("OWNER");
    Body = TEXT("tree: oak");
    Layout.Frame();
    EXPECT_EQ(Block->GetCachedWidget()->GetToolTip(), First) << "the same texts in another case keep the tip";

    Body = TEXT("Rock");
    Layout.Frame();
    const TSharedPtr<SToolTip> Second = Block->GetCachedWidget()->GetToolTip();
    EXPECT_NE(Second, First);
    // The metadata has to follow the tip. It holds the texts the next frame is compared with, so a
    // stale body would cause a new tip to be made again and again.
    EXPECT_EQ(Block->GetCachedWidget()->GetMetaData<FTooltipContent>()->Body, TEXT("Rock"));

    bInTip = true;
    // The text really differs from "Rock", so a tip that stays the same in the next frame is due
    // to the drawing scope and not to equal texts.
    Body = TEXT("Ignored");
    Layout.Frame();
    EXPECT_EQ(Block->GetCachedWidget()->GetToolTip(), Second);
    EXPECT_FALSE(bool(Layout.Widget->GetDeclarations()[0].ToolTipContent)) << "no tip while tip content is drawn";

    // The native tip's content: the rows of heading and body, without tips of their own.
    const TSharedPtr<SEmmsTooltip> Native = std::dynamic_pointer_cast<SEmmsTooltip>(First);
    // Draws the first tip's content as the layout of a second fixture. That tip was replaced, not
    // altered, so it still has the body "Tree: Oak", which splits into a label and a value under
    // the heading.
    FBlocksLayout TipContent([&] { Native->DrawContent(); });
    TipContent.Frame();
    EXPECT_EQ(TipContent.Texts(), (TArray<FString>{TEXT("OWNER"), TEXT("Tree"), TEXT("Oak")}));
    for (const FMMDeclaration& D : TipContent.Widget->GetDeclarations()) EXPECT_FALSE(bool(D.ToolTipContent)) << *D.Text;
    EXPECT_FALSE(IsDrawingWorldDebugTooltip());
}
