#pragma once

// Quick-Select: a drop-down list from which the user picks one observation by name, for what the
// map cannot pick. Three modes:
// - per layer (Refresh): the layer's observations without a world position (all of them for a layer
//   whose definition asks for it); the toolbar's "Quick-Select" menu shows one per layer;
// - overlaps (ShowOverlaps): the other visible observations at the selection's map position;
// - selection (ShowSelection): the members of the multi-selection, to inspect one of them without
//   losing the others.
// The first option is always the sentinel "__quick_select__", the selected option at rest, whose row
// shows the title. The other options are observation keys, ordered by their labels. A list is
// rebuilt only when its inputs change and never while it is open, so it does not flicker or lose
// its place while the same frame is shown. Picking an option (SelectOption) selects, or in selection
// mode inspects, that observation through the session, and the list returns to the sentinel.

#include "Components/ComboBoxString.h"
#include "CoreMinimal.h"
#include "Math/Vector2D.h"
#include "Model/RZ_WorldDebugEnums.h"
#include "UObject/ObjectPtr.h"

#include <optional>

class URZ_WorldDebugGlyph;
class URZ_WorldDebugSession;
struct FRZ_WorldDebugEntry;

class URZ_WorldDebugQuickSelect : public UComboBoxString
{
    DECLARE_CLASS(URZ_WorldDebugQuickSelect, UComboBoxString)

public:
    // The first option, selected at rest.
    static const TCHAR* const SentinelKey;

    URZ_WorldDebugQuickSelect() = default;

    // Per-layer mode: the session's observations of Layer that have no world position.
    void Refresh(URZ_WorldDebugSession* InSession, ERZ_WorldDebugLayer InLayer);
    // Overlaps mode: what the session's map scene finds at the selected observation's marker for a
    // canvas of ViewSize pixels.
    void ShowOverlaps(URZ_WorldDebugSession* InSession, const FVector2D& ViewSize);
    // Selection mode: the session's selected keys.
    void ShowSelection(URZ_WorldDebugSession* InSession);
    // The option's glyph, made or updated from the observation (its layer, its marker style's fill
    // and shape, its character tag and net kind).
    void AddGlyph(const FRZ_WorldDebugEntry& Entry);
    // The reaction to a picked option (Type is the engine's selection kind, not read). Ignored while
    // the list updates itself, without a session, and for a key that is no option (the sentinel).
    void SelectOption(FString Key, uint8 Type);

    // Whether the drop-down list is open (as it was last drawn); no rebuild happens while it is.
    bool IsListOpen() const { return IsOpen(); }
    // The sentinel row's text: "Pawns (2)", "Overlaps (3)", "Selected (4)".
    const FString& GetTitle() const { return Title; }
    const FString& GetToolTipText() const { return ToolTipText; }
    // The label of an option key, or null (the sentinel has none).
    const FString* FindOptionLabel(const FString& Key) const { return OptionLabels.Find(Key); }
    int32 GetOptionLabelCount() const { return OptionLabels.Num(); }
    bool IsOverlapsMode() const { return bOverlaps; }
    bool IsSelectionMode() const { return bSelection; }
    // The layer of the per-layer mode; Count in the other modes and before the first Refresh.
    ERZ_WorldDebugLayer GetLayer() const { return Layer; }

    // The session the options come from.
    TObjectPtr<URZ_WorldDebugSession> Session;
    // One glyph widget per option, by option key; exactly the glyphs of the current options.
    TMap<FString, TObjectPtr<URZ_WorldDebugGlyph>> Glyphs;

private:
    // Replaces the options: the sentinel first, then the keys by CompareByLabel; the sentinel
    // selected; the tooltip set. The updating flag is raised throughout.
    void Rebuild(TMap<FString, FString>&& Labels, const FString& InTitle, const FString& InToolTip);
    void ResetToSentinel();

    TMap<FString, FString> OptionLabels;
    bool bOverlaps = false;
    bool bSelection = false;
    ERZ_WorldDebugLayer Layer = ERZ_WorldDebugLayer::Count;
    FString Title;
    FString ToolTipText;
    bool bUpdating = false;

    // The inputs of the last rebuild. The frame stands for its revision by its capture time and its
    // observations' storage.
    const URZ_WorldDebugSession* RememberedSession = nullptr;
    std::optional<double> RememberedCaptureTime;
    const void* RememberedEntries = nullptr;
    int32 RememberedEntryCount = -1;
    std::optional<uint64> RememberedPreferencesRevision;
    FString RememberedSelectedKey;
    TArray<FString> RememberedSelectedKeys;
    double RememberedViewScale = 0.0;
    FVector2D RememberedViewSize = FVector2D(0.0, 0.0);
};

// One row of a Quick-Select's drop-down, for option Key: the option's glyph (when it has one) and its
// label wrapping at the row's width (the inspector's width less 80, within 80 to 300, in the
// inspector's modes; 540 per layer), or for the sentinel the title in the accent colour; its tooltip
// names the label and the key. Nothing without a Quick-Select.
void DrawWorldDebugQuickSelectOption(const URZ_WorldDebugQuickSelect* Select, const FString& Key);

// A Quick-Select drop-down placed in the current panel under Key with the debugger's look; its rows
// and its button draw through DrawWorldDebugQuickSelectOption, and a pick in its list reaches
// SelectOption after the layout is drawn. Null outside a drawing pass.
URZ_WorldDebugQuickSelect* AddWorldDebugQuickSelect(const FString& Key);
// The tool tip of a Quick-Select placed in this pass, once its mode has filled it.
void ShowWorldDebugQuickSelectToolTip(const URZ_WorldDebugQuickSelect& Select);

// The content of the toolbar's Quick-Select menu, Width wide (the menu draws it 600 wide): one
// Quick-Select per registered layer, shown for a layer whose definition keeps it always enabled, or
// that has options and is visible; collapsed otherwise. A pick reaches SelectOption through the
// drop-down's selection handler after the layout is drawn.
void DrawWorldDebugQuickSelectMenu(URZ_WorldDebugSession* Session, float Width);
