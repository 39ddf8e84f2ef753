/*
 * Fills a combo box with observations from a session's current frame and turns a pick into a
 * selection in that session. Three modes share one option list, glyph map and set of remembered
 * inputs: Refresh lists a layer, ShowOverlaps lists what lies at the selection, ShowSelection
 * lists the selected keys. A mode returns early while the list is open or its remembered inputs
 * still match; otherwise it gathers labels and glyphs and passes the labels to Rebuild. A pick
 * arrives in SelectOption, which normally puts the combo back on its sentinel row. The toolbar
 * menu declares a combo per layer definition and runs Refresh on it during drawing.
 */
#include "UI/RZ_WorldDebugQuickSelect.h"

#include "Components/TextBlock.h"
#include "Components/Widget.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "MM.h"
#include "MMWidget.h"
#include "Map/RZ_WorldDebugMapLayout.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UI/RZ_WorldDebugPanelBlocks.h"
#include "UObject/WeakObjectPtr.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>

IMPLEMENT_CLASS(URZ_WorldDebugQuickSelect)
    .Property("Session", &ThisClass::Session, CPF_Transient)
    .Property("Glyphs", &ThisClass::Glyphs, CPF_Transient)
    .Function("SelectOption", &ThisClass::SelectOption, FUNC_None, {"Key", "Type"});

// Key of the first row in a rebuilt list. Rebuild adds it as an option but not to OptionLabels,
// which is how SelectOption knows to ignore it and how the row drawing knows to show the title
// instead.
const TCHAR* const URZ_WorldDebugQuickSelect::SentinelKey = TEXT("__quick_select__");

namespace
{
// Labels without regard to case; equal labels by their keys, also without regard to case.
bool QuickSelect_CompareByLabel(const TMap<FString, FString>& Labels, const FString& A, const FString& B)
{
    // FindChecked needs both keys to be present, so only keys taken from this same map may be
    // compared.
    const int32 ByLabel = Labels.FindChecked(A).Compare(Labels.FindChecked(B), ESearchCase::IgnoreCase);
    if (ByLabel != 0) return ByLabel < 0;
    // The key decides ties because std::sort is not stable; without it, rows with equal labels
    // could swap places between rebuilds.
    return A.Compare(B, ESearchCase::IgnoreCase) < 0;
}

bool QuickSelect_SameLabels(const TMap<FString, FString>& A, const TMap<FString, FString>& B)
{
    // With equal counts and unique map keys, finding each key of A in B is enough, so no pass the
    // other way is needed. A label that differs only in case counts as changed.
    if (A.Num() != B.Num()) return false;
    for (const auto& [Key, Label] : A)
    {
        const FString* Other = B.Find(Key);
        if (!Other || !Other->Equals(Label, ESearchCase::CaseSensitive)) return false;
    }
    return true;
}

// Order matters here: the same two keys in swapped positions are reported as different.
bool QuickSelect_SameKeys(const TArray<FString>& A, const TArray<FString>& B)
{
    if (A.Num() != B.Num()) return false;
    for (int32 Index = 0; Index < A.Num(); ++Index)
    {
        if (!A[Index].Equals(B[Index], ESearchCase::CaseSensitive)) return false;
    }
    return true;
}

} // namespace

// Replaces the whole list: the sentinel first, then the keys by label. Labels of "Zed" for k1 and
// "alpha" for k2 give sentinel, k2, k1, with the sentinel selected.
void URZ_WorldDebugQuickSelect::Rebuild(TMap<FString, FString>&& Labels, const FString& InTitle, const FString& InToolTip)
{
    // SelectOption does nothing while this is set, so a selection change raised by clearing or
    // refilling the list is not taken for a user's pick.
    bUpdating = true;
    ClearOptions();
    // Has to happen before the sort, whose comparison reads OptionLabels. The caller's map is
    // moved from, which is why callers read its count beforehand.
    OptionLabels = MoveTemp(Labels);
    TArray<FString> Keys;
    Keys.Reserve(OptionLabels.Num());
    for (const auto& [Key, Label] : OptionLabels) Keys.Add(Key);
    std::sort(Keys.GetData(), Keys.GetData() + Keys.Num(),
              [this](const FString& A, const FString& B) { return QuickSelect_CompareByLabel(OptionLabels, A, B); });
    AddOption(SentinelKey);
    for (const FString& Key : Keys) AddOption(Key);
    SetSelectedIndex(0);
    Title = InTitle;
    ToolTipText = InToolTip;
    bUpdating = false;
}

// Returns to row zero under the same guard as Rebuild, so the button shows the title again and the
// session's selection is untouched.
void URZ_WorldDebugQuickSelect::ResetToSentinel()
{
    bUpdating = true;
    SetSelectedIndex(0);
    bUpdating = false;
}

void URZ_WorldDebugQuickSelect::AddGlyph(const FRZ_WorldDebugEntry& Entry)
{
    // A glyph already held for this key is updated in place; a new one is made only for a key seen
    // for the first time.
    TObjectPtr<URZ_WorldDebugGlyph>& Slot = Glyphs.FindOrAdd(Entry.Key);
    if (!Slot) Slot = NewObject<URZ_WorldDebugGlyph>(this);
    URZ_WorldDebugGlyph& Glyph = *Slot;
    Glyph.Layer = Entry.Layer;
    // For a layer without a definition, Color and Kind keep their earlier values: the defaults on
    // a new glyph, the last style on a reused one.
    if (const FRZ_WorldDebugLayerDefinition* Definition = FindWorldDebugLayerDefinition(Entry.Layer))
    {
        const FRZ_WorldDebugMarkerStyle Style = GetWorldDebugMarkerStyle(*Definition, Entry);
        Glyph.Color = Style.Fill;
        Glyph.Kind = Style.Shape;
    }
    Glyph.Text = Entry.Population.PopulationType;
    Glyph.NetKind = Entry.Replication.NetKind;
}

void URZ_WorldDebugQuickSelect::Refresh(URZ_WorldDebugSession* InSession, ERZ_WorldDebugLayer InLayer)
{
    // Rows must not change under a user who is choosing. Nothing has been remembered yet at this
    // point, so the first call after the list closes still sees the difference and updates.
    if (IsListOpen()) return;
    // Having no session is kept apart from a capture time of 0.0 by the empty optional.
    const std::optional<double> CaptureTime = InSession ? std::optional<double>(InSession->CurrentFrame.CapturedAt) : std::nullopt;
    // Session and capture time stand for the frame's content, so entries are not compared. The two
    // mode flags force a pass when the combo last showed overlaps or the selection.
    if (!bOverlaps && !bSelection && Layer == InLayer && Session == InSession && RememberedSession == InSession
        && RememberedCaptureTime == CaptureTime)
    {
        return;
    }
    Session = InSession;
    RememberedSession = InSession;
    bOverlaps = false;
    bSelection = false;
    Layer = InLayer;
    RememberedCaptureTime = CaptureTime;

    const FRZ_WorldDebugLayerDefinition* Definition = FindWorldDebugLayerDefinition(InLayer);
    const bool bAll = Definition && Definition->bQuickSelectAll;
    TMap<FString, FString> Labels;
    if (InSession)
    {
        for (const FRZ_WorldDebugEntry& Entry : InSession->CurrentFrame.Entries)
        {
            // Entries with a position are skipped unless the layer's definition asks for all of
            // them. A layer without a definition therefore lists only its entries without a
            // position.
            if (Entry.Layer != InLayer || (Entry.bHasPosition && !bAll)) continue;
            // If two entries share a key, the later one supplies both the label and the glyph
            // values.
            Labels.Add(Entry.Key, Entry.Label);
            AddGlyph(Entry);
        }
    }
    // Collected first and removed afterwards, because removing from the map while iterating over
    // it would disturb the loop.
    TArray<FString> Gone;
    for (const auto& [Key, Glyph] : Glyphs)
    {
        if (!Labels.Contains(Key)) Gone.Add(Key);
    }
    for (const FString& Key : Gone) Glyphs.Remove(Key);

    // The option count matters on a new combo: empty Labels would equal the empty OptionLabels,
    // and the sentinel would never be added. Glyphs were already updated above, so a changed
    // colour shows even when the list is kept.
    if (GetOptionCount() > 0 && QuickSelect_SameLabels(Labels, OptionLabels)) return;
    const FString Name = !Definition ? FString() : (Definition->QuickSelectTitle.IsEmpty() ? Definition->Label : Definition->QuickSelectTitle);
    // Read before Labels is moved away. Three labels under the name "Doors" give the title "Doors
    // (3)"; zero disables the combo.
    const int32 Count = Labels.Num();
    SetIsEnabled(Count > 0);
    Rebuild(MoveTemp(Labels), FString::Printf(TEXT("%s (%d)"), *Name, Count), Definition ? Definition->QuickSelectPrompt : FString());
}

void URZ_WorldDebugQuickSelect::ShowOverlaps(URZ_WorldDebugSession* InSession, const FVector2D& ViewSize)
{
    if (IsListOpen()) return;
    const URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    // Compares more than Refresh does, because preferences, selected key, view scale and view size
    // can change while the capture time stays the same. Without a session this never matches, so
    // each call rebuilds down to the sentinel and "Overlaps (0)".
    if (bOverlaps && InSession && Session == InSession && RememberedSession == InSession
        && RememberedCaptureTime == std::optional<double>(InSession->CurrentFrame.CapturedAt)
        && RememberedEntries == InSession->CurrentFrame.Entries.GetData() && RememberedEntryCount == InSession->CurrentFrame.Entries.Num()
        && RememberedPreferencesRevision == std::optional<uint64>(Preferences.Revision)
        && RememberedSelectedKey.Equals(InSession->SelectedKey, ESearchCase::IgnoreCase) && RememberedViewScale == InSession->ViewScale
        && RememberedViewSize == ViewSize)
    {
        return;
    }
    Session = InSession;
    RememberedSession = InSession;
    bOverlaps = true;
    bSelection = false;
    Layer = ERZ_WorldDebugLayer::Count;
    RememberedCaptureTime = InSession ? std::optional<double>(InSession->CurrentFrame.CapturedAt) : std::nullopt;
    // The address is kept only to notice a replaced array; it is compared here and in
    // ShowSelection, not read through.
    RememberedEntries = InSession ? InSession->CurrentFrame.Entries.GetData() : nullptr;
    RememberedEntryCount = InSession ? InSession->CurrentFrame.Entries.Num() : -1;
    RememberedPreferencesRevision = Preferences.Revision;
    RememberedSelectedKey = InSession ? InSession->SelectedKey : FString();
    RememberedViewScale = InSession ? InSession->ViewScale : 0.0;
    RememberedViewSize = ViewSize;

    // Set here because ClearOptions runs ahead of Rebuild. Rebuild clears the flag at its end, so
    // a return added between here and that call would leave SelectOption ignoring picks.
    bUpdating = true;
    ClearOptions();
    OptionLabels.Reset();
    Glyphs.Reset();
    TMap<FString, FString> Labels;
    if (const FRZ_WorldDebugEntry* Selected = InSession ? InSession->GetSelectedEntry() : nullptr)
    {
        FRZ_WorldDebugScene Scene(*InSession);
        for (const FString& Key : Scene.OverlapChoices(*Selected, ViewSize))
        {
            const FRZ_WorldDebugEntry* Entry = InSession->FindEntry(Key);
            // Keys that no longer resolve are dropped, and the title's count is taken from Labels,
            // so it matches the rows shown.
            if (!Entry) continue;
            Labels.Add(Entry->Key, Entry->Label);
            AddGlyph(*Entry);
        }
    }
    const int32 Count = Labels.Num();
    Rebuild(MoveTemp(Labels), FString::Printf(TEXT("Overlaps (%d)"), Count),
            TEXT("Other visible observations at the selection's original map position. Icons, cell interiors, area edges and range edges; "
                 "no inferred ownership."));
}

void URZ_WorldDebugQuickSelect::ShowSelection(URZ_WorldDebugSession* InSession)
{
    if (IsListOpen()) return;
    // The selected keys are compared by content and order, so reordering the selection alone is
    // enough to rebuild the list.
    if (bSelection && InSession && Session == InSession && RememberedSession == InSession
        && RememberedCaptureTime == std::optional<double>(InSession->CurrentFrame.CapturedAt)
        && RememberedEntries == InSession->CurrentFrame.Entries.GetData() && RememberedEntryCount == InSession->CurrentFrame.Entries.Num()
        && QuickSelect_SameKeys(RememberedSelectedKeys, InSession->SelectedKeys)
        && RememberedSelectedKey.Equals(InSession->SelectedKey, ESearchCase::IgnoreCase))
    {
        return;
    }
    Session = InSession;
    RememberedSession = InSession;
    bOverlaps = false;
    bSelection = true;
    Layer = ERZ_WorldDebugLayer::Count;
    RememberedCaptureTime = InSession ? std::optional<double>(InSession->CurrentFrame.CapturedAt) : std::nullopt;
    RememberedEntries = InSession ? InSession->CurrentFrame.Entries.GetData() : nullptr;
    RememberedEntryCount = InSession ? InSession->CurrentFrame.Entries.Num() : -1;
    RememberedSelectedKeys = InSession ? InSession->SelectedKeys : TArray<FString>();
    RememberedSelectedKey = InSession ? InSession->SelectedKey : FString();

    bUpdating = true;
    ClearOptions();
    OptionLabels.Reset();
    Glyphs.Reset();
    TMap<FString, FString> Labels;
    // Counts the selected keys rather than the labels: a key held twice would count as two but get
    // a single row.
    const int32 Count = InSession ? InSession->SelectedKeys.Num() : 0;
    if (InSession)
    {
        for (const FString& Key : InSession->SelectedKeys)
        {
            if (const FRZ_WorldDebugEntry* Entry = InSession->FindEntry(Key))
            {
                Labels.Add(Key, Entry->Label);
                AddGlyph(*Entry);
            }
            else
            {
                // A selected key without an entry stays listed, unlike in ShowOverlaps. A key
                // "door7" reads "door7 (outside capture)" and has no glyph, so its row is text
                // only.
                Labels.Add(Key, Key + TEXT(" (outside capture)"));
            }
        }
    }
    Rebuild(MoveTemp(Labels), FString::Printf(TEXT("Selected (%d)"), Count), TEXT("Inspect one item; keep the full selection"));
}

void URZ_WorldDebugQuickSelect::SelectOption(FString Key, uint8 /*Type*/)
{
    // Filters out changes made by the widget itself, picks without a session, and the sentinel,
    // which has no label.
    if (bUpdating || !Session || !OptionLabels.Contains(Key)) return;
    // This mode skips the FindEntry test because its list may hold keys outside the capture, which
    // can still be inspected.
    if (bSelection)
    {
        Session->SetSelectedKey(Key);
    }
    else if (Session->FindEntry(Key))
    {
        Session->SelectKey(Key);
    }
    else
    {
        // The list can be older than the session's frame, so a listed key may no longer resolve.
        // Only the status text changes, and the return leaves the combo on the picked row.
        Session->StatusText = FString(TEXT("Observation expired. Refresh."));
        return;
    }
    ResetToSentinel();
}

// ---- The toolbar's Quick-Select menu

namespace
{
// Bound by reference, so no palette colour is copied during static initialisation, whose order
// between source files is not fixed.
const FLinearColor& QuickSelect_PanelBackground = FRZ_WorldDebugPalette::PopupFill;
const FLinearColor QuickSelect_Outline(0.34f, 0.43f, 0.52f, 0.25f);
const FLinearColor& QuickSelect_Accent = FRZ_WorldDebugPalette::Accent;
const FLinearColor& QuickSelect_LabelColor = FRZ_WorldDebugPalette::Text;

} // namespace

void DrawWorldDebugQuickSelectOption(const URZ_WorldDebugQuickSelect* Select, const FString& Key)
{
    if (!Select) return;
    const FString* Label = Select->FindOptionLabel(Key);
    const bool bInspector = Select->IsOverlapsMode() || Select->IsSelectionMode();
    // Overlap and selection lists follow the inspector's width: 300 gives 220, 120 gives 40 raised
    // to 80, and 500 gives 420 cut to 300.
    const float WrapWidth =
        bInspector ? FMath::Clamp(static_cast<float>(GetWorldDebugPreferences().InspectorWidth) - 80.0f, 80.0f, 300.0f) : 540.0f;

    UMM::BeginHorizontalBox();
    // The sentinel and keys outside the capture have no held glyph, so their rows start directly
    // with the text.
    const TObjectPtr<URZ_WorldDebugGlyph>* Held = Select->Glyphs.Find(Key);
    if (Held && *Held)
    {
        const URZ_WorldDebugGlyph& From = **Held;
        UMM::Padding(0.0f, 0.0f, 6.0f, 0.0f);
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        UMM::BeginSizeBox(24.0f, 24.0f);
        // The held glyph only supplies values; the row gets a widget of its own. Fields are copied
        // one by one, so a field added to the glyph must be added here as well.
        if (URZ_WorldDebugGlyph* Glyph = Cast<URZ_WorldDebugGlyph>(UMM::AddWidget(URZ_WorldDebugGlyph::StaticClass(), TEXT("glyph"))))
        {
            Glyph->Layer = From.Layer;
            Glyph->Color = From.Color;
            Glyph->NetKind = From.NetKind;
            Glyph->Text = From.Text;
            Glyph->Trigger = From.Trigger;
            Glyph->SecondColor = From.SecondColor;
            Glyph->Kind = From.Kind;
        }
    }
    UMM::Fill(1.0f);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UTextBlock* Text = nullptr;
    if (Label)
    {
        // The label wraps at the row's width.
        UMM::BeginSizeBox(WrapWidth, -1.0f);
        Text = UMM::Text(*Label, 10.0f, QuickSelect_LabelColor, true, false);
    }
    else
    {
        Text = UMM::Text(Select->GetTitle(), 10.0f, QuickSelect_Accent, false, false);
    }
    UMM::TextOverflow(2, true);
    SetWorldDebugTooltip(Text, Label ? *Label : Select->GetTitle(), Key);
    // Closes the horizontal box. The size boxes hold a single child and are not given an End of
    // their own.
    UMM::End();
}

URZ_WorldDebugQuickSelect* AddWorldDebugQuickSelect(const FString& Key)
{
    URZ_WorldDebugQuickSelect* Select = Cast<URZ_WorldDebugQuickSelect>(UMM::AddComboBox(URZ_WorldDebugQuickSelect::StaticClass(), Key));
    if (!Select) return nullptr;
    ApplyWorldDebugComboBoxStyle(Select);
    // Each row, and the button, shows its option's glyph and label (the title for the sentinel).
    const TWeakObjectPtr<URZ_WorldDebugQuickSelect> Weak(Select);
    // Both callbacks hold the combo weakly, because they are stored and run later. Once it is
    // gone, drawing receives null and returns, and a pick is dropped.
    UMM::ComboRowContent([Weak](const FString& Option, int32) { DrawWorldDebugQuickSelectOption(Weak.Get(), Option); });
    UMM::OnSelectionChanged([Weak](const FString& Option, int32) {
        if (URZ_WorldDebugQuickSelect* Picked = Weak.Get()) Picked->SelectOption(Option, 0);
    });
    return Select;
}

void ShowWorldDebugQuickSelectToolTip(const URZ_WorldDebugQuickSelect& Select)
{
    UMM::ToolTip(Select.GetToolTipText());
}

void DrawWorldDebugQuickSelectMenu(URZ_WorldDebugSession* Session, float Width)
{
    UMM::BeginSizeBox(Width, 440.0f);
    UMM::BeginRoundedBorder(QuickSelect_PanelBackground, 4.0f, QuickSelect_Outline, 1.0f);
    UMM::PaddingUniform(10.0f);
    UMM::BeginVerticalBox();

    // The header row.
    UMM::Padding(0.0f, 12.0f, 0.0f, 5.0f);
    DrawWorldDebugLabelRow(FString(TEXT("Quick-Select")).ToUpper(), 10.0f, QuickSelect_Accent, TEXT("Quick-Select"), false, TEXT("Quick-Select"));

    UMM::Fill(1.0f);
    UMM::BeginScrollBox(TEXT("quick-select.layers"));
    const URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    for (const FRZ_WorldDebugLayerDefinition& Definition : GetWorldDebugLayerDefinitions())
    {
        UMM::Padding(0.0f, 0.0f, 0.0f, 6.0f);
        // The 20 units are the uniform padding of 10 on both sides, so a menu 320 wide has rows of
        // 300.
        UMM::BeginSizeBox(Width - 20.0f, -1.0f);
        // Built from the layer's number rather than the row's position, so layer 4 is "select:4"
        // wherever it stands in the definitions.
        const FString Key = FString::Printf(TEXT("select:%d"), static_cast<int32>(Definition.Layer));
        URZ_WorldDebugQuickSelect* Select = AddWorldDebugQuickSelect(Key);
        if (!Select) continue;
        Select->Refresh(Session, Definition.Layer);
        // Reads the label count, so Refresh has to run first. A layer that is always enabled stays
        // visible with no options; others also need their layer switched on in the preferences.
        const bool bShown = Definition.bQuickSelectAlwaysEnabled || (Select->GetOptionLabelCount() > 0 && Preferences.IsLayerVisible(Definition.Layer));
        Select->SetVisibility(bShown ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
        ShowWorldDebugQuickSelectToolTip(*Select);
    }
    UMM::End();

    UMM::End();
}
