#pragma once

// The inspector's extensions: one adapter per capture domain, registered at start-up, which add
// rows to the inspector for the selected observation, supply its position row and say which
// observations are related. The rows are immediate-mode: a drawing pass records them into the
// current FRZ_WorldDebugInspectorRows, and a toggle button reports the click the window gave it
// for the pass.

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "Math/Color.h"
#include "Model/RZ_WorldDebugRegistry.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Templates/Function.h"
#include "UI/RZ_WorldDebugPanelBlocks.h"

#include <optional>

class URZ_WorldDebugSession;

struct FRZ_WorldDebugInspectorRow
{
    enum class EKind : uint8
    {
        Info,
        Muted,
        Header,
        Toggle,
        Label,
        Card,
    };
    EKind Kind = EKind::Info;
    FString Label;
    FString Value;
    FString Tooltip;
    FString Id;
    bool bHighlighted = false;
    FLinearColor Color = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
};

// The rows of one drawing pass, and the toggle ids the window reports pressed in it.
struct FRZ_WorldDebugInspectorRows
{
    TArray<FRZ_WorldDebugInspectorRow> Rows;
    TSet<FString> Pressed;
};

// Makes Rows the target of the drawing functions for its lifetime.
class FRZ_WorldDebugInspectorScope
{
public:
    explicit FRZ_WorldDebugInspectorScope(FRZ_WorldDebugInspectorRows& Rows);
    ~FRZ_WorldDebugInspectorScope();
    FRZ_WorldDebugInspectorScope(const FRZ_WorldDebugInspectorScope&) = delete;
    FRZ_WorldDebugInspectorScope& operator=(const FRZ_WorldDebugInspectorScope&) = delete;

private:
    FRZ_WorldDebugInspectorRows* Previous;
};

// Adds a row to the current rows record (nothing without one).
void AddWorldDebugInspectorRow(FRZ_WorldDebugInspectorRow Row);

// The row-drawing blocks (DrawWorldDebugInfoRow, DrawWorldDebugMutedText, DrawWorldDebugSectionHeader,
// DrawWorldDebugLabelRow, DrawWorldDebugToggleButton) are the panels' building blocks: they declare
// through the kit and add their row to the current rows record.
// The default content section of the inspector; no key.
std::optional<FString> DrawWorldDebugContentDetails(URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry);

// The sections of the replication, streaming and terrain domains (section 1 of their adapters) and the
// replication adapter's session section. A section returns the key of the observation a click selected.
// The client-replication rows of a replicated actor or a Clients observation, while Replication is shown.
void DrawReplicationEntryDetails(URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry);
// The spatial-streaming rows of a cell, a streaming target or a demand source, with links between them.
std::optional<FString> DrawSpatialEntryDetails(URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry);
// The direction row of a terrain line of at least two points; never a key.
std::optional<FString> DrawWorldDebugPathDirection(const FRZ_WorldDebugEntry& Entry);
// The summary of the last report a client sent, while Replication is shown and a client is named.
void DrawWorldDebugClientReport(URZ_WorldDebugSession& Session);

// The label and "X %.1f, Y %.1f" (or with Z) of the position in metres; "No world position" without one.
FRZ_WorldDebugFact MakeWorldDebugPositionFact(const FRZ_WorldDebugEntry& Entry, const FString& Label, bool bTwoDimensional);

struct FRZ_WorldDebugInspectorAdapter
{
    using FSection = TFunction<std::optional<FString>(URZ_WorldDebugSession&, const FRZ_WorldDebugEntry&)>;
    TMap<uint8, FSection> Sections;
    TFunction<void(URZ_WorldDebugSession&, const FRZ_WorldDebugEntry&)> OnInspectEntry;
    TFunction<void(URZ_WorldDebugSession&)> OnInspectSession;
    TFunction<std::optional<FRZ_WorldDebugFact>(const FRZ_WorldDebugEntry&)> DescribePosition;
    TFunction<bool(const FRZ_WorldDebugEntry&, const FRZ_WorldDebugEntry&)> AllowRelated;
};

TRZ_WorldDebugRegistry<FRZ_WorldDebugInspectorAdapter>& GetWorldDebugInspectorAdapterRegistry();
// Section N of every adapter that has it, in registry order; the last text returned.
std::optional<FString> GetWorldDebugInspectorSectionText(URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry, uint8 Section);
void NotifyWorldDebugInspectorAdapters(URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry);
void NotifyWorldDebugInspectorAdaptersForSession(URZ_WorldDebugSession& Session);
// The first adapter's position row, else "Position (m)".
FRZ_WorldDebugFact DescribeWorldDebugPosition(const FRZ_WorldDebugEntry& Entry);
// Related only when no adapter objects.
bool AreWorldDebugEntriesRelated(const FRZ_WorldDebugEntry& Entry, const FRZ_WorldDebugEntry& Other);
