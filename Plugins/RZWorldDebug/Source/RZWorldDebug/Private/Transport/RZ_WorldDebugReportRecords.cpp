// The record coders of the debugger's report: every structure of a frame as a changed-field mask
// followed by the fields that differ from the default record of its kind, in field order.
//
// Each coder lists its fields once, with their bits, in one visitor; the same list marks the mask
// while writing and then codes the fields whose bits are set, writing or reading. The field order
// is the wire order and is not always the declaration order of the structure (a column's HelpText
// travels last, an entry's bStatsSummary at bit 24).
//
// The default records are function-local constants built on first use. They are the
// default-constructed structures, with one exception: a capture issue's wire default is state
// Unavailable with count 1 (the structure itself starts Complete with count 0, which its merging
// relies on), so a reader starts every capture issue from the wire default.
//
// The coders check no value ranges; the validation after decoding does. Writing, a double field
// that travels as its default is set to it in the record written (see ReportRecords_TakeDefault).

#include "Transport/RZ_WorldDebugReportCodec.h"

#include "Model/RZ_WorldDebugStats.h"
#include "Model/RZ_WorldDebugTypes.h"

#include <type_traits>

namespace
{
// What one element of an array of records costs the decode budget when a reader resizes the array.
template <typename T>
inline constexpr int64 ReportRecords_ElementCost = 0;
template <>
inline constexpr int64 ReportRecords_ElementCost<FRZ_WorldDebugFact> = FRZ_WorldDebugReportArchive::FactElementCost;
template <>
inline constexpr int64 ReportRecords_ElementCost<FRZ_WorldDebugPCGGridPreview> = 88;
template <>
inline constexpr int64 ReportRecords_ElementCost<FRZ_WorldDebugPCGOutput> = 88;
template <>
inline constexpr int64 ReportRecords_ElementCost<FRZ_WorldDebugLocationRule> = 72;
template <>
inline constexpr int64 ReportRecords_ElementCost<FRZ_WorldDebugStatGroup> = FRZ_WorldDebugReportArchive::StatGroupElementCost;
template <>
inline constexpr int64 ReportRecords_ElementCost<FRZ_WorldDebugStatColumn> = 64;
template <>
inline constexpr int64 ReportRecords_ElementCost<FRZ_WorldDebugStatRow> = 168;
template <>
inline constexpr int64 ReportRecords_ElementCost<FRZ_WorldDebugStatValue> = 16;
template <>
inline constexpr int64 ReportRecords_ElementCost<FRZ_WorldDebugStatFinding> = 56;
template <>
inline constexpr int64 ReportRecords_ElementCost<FRZ_WorldDebugCaptureIssue> = 56;
template <>
inline constexpr int64 ReportRecords_ElementCost<FRZ_WorldDebugCaptureSource> = 48;

template <typename T>
concept ReportRecords_RecordElement = (ReportRecords_ElementCost<T> > 0);

// The query's own equality: the flags, numbers and mask equal, the texts equal ignoring case and
// the selected keys equal one by one ignoring case.
bool ReportRecords_SameQuery(const FRZ_WorldDebugQuery& A, const FRZ_WorldDebugQuery& B)
{
    if (A.bStats != B.bStats || A.ObservationLimit != B.ObservationLimit || A.LayerMask != B.LayerMask || A.bHasClient != B.bHasClient ||
        A.ClientId != B.ClientId)
    {
        return false;
    }
    if (!RZWorldDebug::KeysEqual(A.SelectedKey, B.SelectedKey) || !RZWorldDebug::KeysEqual(A.SelectedLocation, B.SelectedLocation) ||
        !RZWorldDebug::KeysEqual(A.Grid, B.Grid) || A.SelectedKeys.Num() != B.SelectedKeys.Num())
    {
        return false;
    }
    for (int32 Index = 0; Index < A.SelectedKeys.Num(); ++Index)
    {
        if (!RZWorldDebug::KeysEqual(A.SelectedKeys[Index], B.SelectedKeys[Index])) return false;
    }
    return true;
}

// Whether a field differs from its default: the kind rules of the archive, the query by its
// equality.
template <typename T>
bool ReportRecords_Differs(const T& Value, const T& Default)
{
    return FRZ_WorldDebugReportArchive::Differs(Value, Default);
}
bool ReportRecords_Differs(const FRZ_WorldDebugQuery& Value, const FRZ_WorldDebugQuery& Default)
{
    return !ReportRecords_SameQuery(Value, Default);
}

void ReportRecords_SerializeStatValues(FRZ_WorldDebugReportArchive& Ar, TArray<FRZ_WorldDebugStatValue>& Values);

// Writing: a double field that does not differ from its default (a NaN, or -0 against 0, or a
// vector whose other components equal the default's) travels as nothing and reads back as the
// default; the record being written takes the default too, so that it holds what a reader will.
template <typename T>
void ReportRecords_TakeDefault(T&, const T&)
{
}
void ReportRecords_TakeDefault(double& Value, const double& Default)
{
    Value = Default;
}
void ReportRecords_TakeDefault(FVector& Value, const FVector& Default)
{
    Value = Default;
}
void ReportRecords_TakeDefault(FVector2D& Value, const FVector2D& Default)
{
    Value = Default;
}

// Codes one field whose bit is set: a plain kind through the archive, an array of records as its
// count and one whole record per element, a nested record through its own coder.
template <typename T>
void ReportRecords_Field(FRZ_WorldDebugReportArchive& Ar, T& Value)
{
    Ar.SerializeField(Value);
}
template <ReportRecords_RecordElement T>
void ReportRecords_Field(FRZ_WorldDebugReportArchive& Ar, TArray<T>& Values)
{
    Ar.SerializeArray(Values, ReportRecords_ElementCost<T>);
}
void ReportRecords_Field(FRZ_WorldDebugReportArchive& Ar, TArray<FRZ_WorldDebugStatValue>& Values)
{
    ReportRecords_SerializeStatValues(Ar, Values);
}
void ReportRecords_Field(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugQuery& Value)
{
    SerializeRecord(Ar, Value);
}

// What writing a changed field takes at most, added up while the mask is marked: a record whose
// changed fields are all of fixed width or texts has its largest size known before it is written.
struct FReportRecords_Size
{
    int64 Largest = 0;
    bool bSized = true;

    template <typename FieldT>
    void Add(const FieldT& Value)
    {
        if constexpr (FRZ_WorldDebugReportArchive::PutWidth<FieldT>() > 0) Largest += FRZ_WorldDebugReportArchive::PutWidth<FieldT>();
        else if constexpr (std::is_same_v<FieldT, FString>) Largest += 8 + static_cast<int64>(Value.NumBytes());
        else bSized = false;
    }
};

// Writing a record whose largest size is known: one bounds check covers it and the fixed-width
// fields go in unchecked. False, with nothing written, when a changed field is of another kind or
// the room is not there (the checked writing then fails at the field that does not fit, as always).
template <typename RecordT, typename FieldsT>
bool ReportRecords_WriteSized(FRZ_WorldDebugReportArchive& Ar, RecordT& Record, const RecordT& Default, uint32 Changed, int32 MaskWidth,
                              const FReportRecords_Size& Size, FieldsT& Fields)
{
    if (!Size.bSized || !Ar.ReserveRoom(MaskWidth + Size.Largest)) return false;
    if (MaskWidth == 1) Ar.Put(static_cast<uint8>(Changed));
    else if (MaskWidth == 2) Ar.SerializeMaskBits(Changed, 2);
    else Ar.Put(Changed);
    Fields(Record, Default,
           [&](int32 Bit, auto& Value, const auto&)
           {
               if ((Changed >> Bit & 1u) == 0 || !Ar.IsOk()) return;
               using FieldT = std::decay_t<decltype(Value)>;
               if constexpr (FRZ_WorldDebugReportArchive::PutWidth<FieldT>() > 0) Ar.Put(Value);
               else if constexpr (std::is_same_v<FieldT, FString>) Ar.SerializeString(Value);
           });
    return true;
}

// One record of FieldCount fields. Fields(Record, Default, Visit) calls Visit(Bit, Field,
// DefaultField) for every field in bit order.
template <typename RecordT, typename FieldsT>
void ReportRecords_Code(FRZ_WorldDebugReportArchive& Ar, RecordT& Record, const RecordT& Default, int32 FieldCount, FieldsT&& Fields)
{
    FRZ_WorldDebugReportMask Mask(Ar, FieldCount);
    if (Ar.IsSaving())
    {
        uint32 Changed = 0;
        FReportRecords_Size Size;
        Fields(Record, Default,
               [&Changed, &Size](int32 Bit, auto& Value, const auto& DefaultValue)
               {
                   if (ReportRecords_Differs(Value, DefaultValue))
                   {
                       Changed |= 1u << Bit;
                       Size.Add(Value);
                   }
                   else
                   {
                       ReportRecords_TakeDefault(Value, DefaultValue);
                   }
               });
        Mask.SetBits(Changed);
        if (Changed != 0 && ReportRecords_WriteSized(Ar, Record, Default, Mask.GetBits(), Mask.GetWidth(), Size, Fields)) return;
    }
    if (!Mask.Serialize()) return;
    if (Mask.GetBits() == 0) return;
    Fields(Record, Default,
           [&Mask, &Ar](int32 Bit, auto& Value, const auto&)
           {
               if (Mask.Has(Bit) && Ar.IsOk()) ReportRecords_Field(Ar, Value);
           });
}

// A cell value: a 1-byte mask (Kind, Count, Measurement) and the fields it names.
void ReportRecords_SerializeStatValue(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugStatValue& Value)
{
    static const FRZ_WorldDebugStatValue Default;
    ReportRecords_Code(Ar, Value, Default, 3,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.Kind, D.Kind);
                           F(1, R.Count, D.Count);
                           F(2, R.Measurement, D.Measurement);
                       });
}

void ReportRecords_SerializeStatValues(FRZ_WorldDebugReportArchive& Ar, TArray<FRZ_WorldDebugStatValue>& Values)
{
    if (!Ar.SerializeArrayCount(Values, ReportRecords_ElementCost<FRZ_WorldDebugStatValue>)) return;
    for (FRZ_WorldDebugStatValue& Value : Values)
    {
        if (!Ar.IsOk()) return;
        ReportRecords_SerializeStatValue(Ar, Value);
    }
}

FRZ_WorldDebugCaptureIssue ReportRecords_MakeCaptureIssueDefault()
{
    FRZ_WorldDebugCaptureIssue Issue;
    Issue.State = ERZ_WorldDebugCaptureState::Unavailable;
    Issue.Count = 1;
    return Issue;
}

// One record stream of a report read into Record: Length bytes at Cursor, read in place by Reader
// with a fresh string table; it must be read whole and exactly.
template <typename RecordT>
bool ReportRecords_ReadStream(TConstArrayView<uint8> Report, uint32 Length, int32& Cursor, FRZ_WorldDebugReportArchive& Reader, RecordT& Record)
{
    if (!Reader.IsLoading() || Cursor < 0 || Cursor > Report.Num()) return false;
    const uint32 Left = static_cast<uint32>(Report.Num() - Cursor);
    if (Length > Left) return false;
    const int32 Bytes = static_cast<int32>(Length);
    Reader.BeginReadStream(Report.Slice(Cursor, Bytes), FRZ_WorldDebugReportArchive::RecordLimit);
    SerializeRecord(Reader, Record);
    if (!Reader.IsConsumed()) return false;
    Cursor += Bytes;
    return true;
}
}

// ---------------------------------------------------------------------------------------------
// Facts and the five parts of an observation

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugFact& Record)
{
    static const FRZ_WorldDebugFact Default;
    ReportRecords_Code(Ar, Record, Default, 6,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.Id, D.Id);
                           F(1, R.Label, D.Label);
                           F(2, R.Value, D.Value);
                           F(3, R.Severity, D.Severity);
                           F(4, R.bShowInInspector, D.bShowInInspector);
                           F(5, R.bRetainInSummary, D.bRetainInSummary);
                       });
}

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugPCGData& Record)
{
    static const FRZ_WorldDebugPCGData Default;
    ReportRecords_Code(Ar, Record, Default, 29,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.PCGScope, D.PCGScope);
                           F(1, R.PCGTrigger, D.PCGTrigger);
                           F(2, R.PCGProfile, D.PCGProfile);
                           F(3, R.PCGIdentity, D.PCGIdentity);
                           F(4, R.PCGOriginal, D.PCGOriginal);
                           F(5, R.PCGOriginalLabel, D.PCGOriginalLabel);
                           F(6, R.PCGGridSize, D.PCGGridSize);
                           F(7, R.PCGPreviewGrids, D.PCGPreviewGrids);
                           F(8, R.PCGPreviewOmitted, D.PCGPreviewOmitted);
                           F(9, R.PCGCellCoordinates, D.PCGCellCoordinates);
                           F(10, R.bPCGDomain, D.bPCGDomain);
                           F(11, R.bPCGCell, D.bPCGCell);
                           F(12, R.bPCGPartitionBoundsOnly, D.bPCGPartitionBoundsOnly);
                           F(13, R.PCGPlacementIssue, D.PCGPlacementIssue);
                           F(14, R.bPCGBrushBounds, D.bPCGBrushBounds);
                           F(15, R.PCGBrushCenter, D.PCGBrushCenter);
                           F(16, R.PCGBrushExtent, D.PCGBrushExtent);
                           F(17, R.bPCGGenerated, D.bPCGGenerated);
                           F(18, R.PCGOutputs, D.PCGOutputs);
                           F(19, R.bResourcesAvailable, D.bResourcesAvailable);
                           F(20, R.PCGResources, D.PCGResources);
                           F(21, R.PCGContent, D.PCGContent);
                           F(22, R.PCGContentOmitted, D.PCGContentOmitted);
                           F(23, R.PCGContentUnresolved, D.PCGContentUnresolved);
                           F(24, R.bPCGContentSampled, D.bPCGContentSampled);
                           F(25, R.PCGLastEvent, D.PCGLastEvent);
                           F(26, R.bHasEventAge, D.bHasEventAge);
                           F(27, R.PCGEventAge, D.PCGEventAge);
                           F(28, R.PCGCompletions, D.PCGCompletions);
                       });
}

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugPCGGridPreview& Record)
{
    static const FRZ_WorldDebugPCGGridPreview Default;
    ReportRecords_Code(Ar, Record, Default, 6,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.GridSize, D.GridSize);
                           F(1, R.Min, D.Min);
                           F(2, R.Max, D.Max);
                           F(3, R.Original, D.Original);
                           F(4, R.Profile, D.Profile);
                           F(5, R.DomainProfile, D.DomainProfile);
                       });
}

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugPCGOutput& Record)
{
    static const FRZ_WorldDebugPCGOutput Default;
    ReportRecords_Code(Ar, Record, Default, 5,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.Key, D.Key);
                           F(1, R.Label, D.Label);
                           F(2, R.Kind, D.Kind);
                           F(3, R.Resource, D.Resource);
                           F(4, R.Position, D.Position);
                       });
}

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugReplicationData& Record)
{
    static const FRZ_WorldDebugReplicationData Default;
    ReportRecords_Code(Ar, Record, Default, 9,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.bNetActor, D.bNetActor);
                           F(1, R.NetKind, D.NetKind);
                           F(2, R.NetActorClass, D.NetActorClass);
                           F(3, R.NetRelevancyPolicy, D.NetRelevancyPolicy);
                           F(4, R.NetCullDistance, D.NetCullDistance);
                           F(5, R.bNetDistanceRelevancy, D.bNetDistanceRelevancy);
                           F(6, R.bNetClientObserved, D.bNetClientObserved);
                           F(7, R.NetConnectionState, D.NetConnectionState);
                           F(8, R.NetClient, D.NetClient);
                       });
}

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugLocationData& Record)
{
    static const FRZ_WorldDebugLocationData Default;
    ReportRecords_Code(Ar, Record, Default, 13,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.LocationContext, D.LocationContext);
                           F(1, R.LocationType, D.LocationType);
                           F(2, R.bLocationOwned, D.bLocationOwned);
                           F(3, R.bLocationAlwaysLoaded, D.bLocationAlwaysLoaded);
                           F(4, R.LocationRules, D.LocationRules);
                           F(5, R.LocationRuleSummary, D.LocationRuleSummary);
                           F(6, R.LocationRulesOmitted, D.LocationRulesOmitted);
                           F(7, R.bHasDistance, D.bHasDistance);
                           F(8, R.LocationDistance, D.LocationDistance);
                           F(9, R.bSourcesObserved, D.bSourcesObserved);
                           F(10, R.LocationSourcesInRange, D.LocationSourcesInRange);
                           F(11, R.bHasNearestSource, D.bHasNearestSource);
                           F(12, R.LocationNearestSource, D.LocationNearestSource);
                       });
}

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugLocationRule& Record)
{
    static const FRZ_WorldDebugLocationRule Default;
    ReportRecords_Code(Ar, Record, Default, 5,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.Kind, D.Kind);
                           F(1, R.Position, D.Position);
                           F(2, R.Extent, D.Extent);
                           F(3, R.Radius, D.Radius);
                           F(4, R.Label, D.Label);
                       });
}

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugPopulationData& Record)
{
    static const FRZ_WorldDebugPopulationData Default;
    ReportRecords_Code(Ar, Record, Default, 6,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.PopulationType, D.PopulationType);
                           F(1, R.bPopulationSource, D.bPopulationSource);
                           F(2, R.bPopulationCell, D.bPopulationCell);
                           F(3, R.PopulationRequests, D.PopulationRequests);
                           F(4, R.bHasSampleAge, D.bHasSampleAge);
                           F(5, R.PopulationSampleAge, D.PopulationSampleAge);
                       });
}

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugSpatialData& Record)
{
    static const FRZ_WorldDebugSpatialData Default;
    ReportRecords_Code(Ar, Record, Default, 8,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.bNativeSource, D.bNativeSource);
                           F(1, R.bNativeTarget, D.bNativeTarget);
                           F(2, R.bTargetsObserved, D.bTargetsObserved);
                           F(3, R.NativeTargets, D.NativeTargets);
                           F(4, R.NativeLoaded, D.NativeLoaded);
                           F(5, R.bDemandObserved, D.bDemandObserved);
                           F(6, R.NativeDemandAge, D.NativeDemandAge);
                           F(7, R.NativeSources, D.NativeSources);
                       });
}

// ---------------------------------------------------------------------------------------------
// The entry record: the five parts back to back, then the entry's own fields

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugEntry& Record)
{
    // The parts run even after a failure; every primitive then does nothing.
    SerializeRecord(Ar, Record.PCG);
    SerializeRecord(Ar, Record.Replication);
    SerializeRecord(Ar, Record.Location);
    SerializeRecord(Ar, Record.Population);
    SerializeRecord(Ar, Record.Spatial);

    static const FRZ_WorldDebugEntry Default;
    ReportRecords_Code(Ar, Record, Default, 28,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.Key, D.Key);
                           F(1, R.ReceiptKey, D.ReceiptKey);
                           F(2, R.Label, D.Label);
                           F(3, R.ContextName, D.ContextName);
                           F(4, R.ContentSummary, D.ContentSummary);
                           F(5, R.FeaturePath, D.FeaturePath);
                           F(6, R.bTerrainSpline, D.bTerrainSpline);
                           F(7, R.Layer, D.Layer);
                           F(8, R.State, D.State);
                           F(9, R.bCampDetail, D.bCampDetail);
                           F(10, R.Position, D.Position);
                           F(11, R.Extent, D.Extent);
                           F(12, R.Yaw, D.Yaw);
                           F(13, R.Radius, D.Radius);
                           F(14, R.OuterRadius, D.OuterRadius);
                           F(15, R.bHasPosition, D.bHasPosition);
                           F(16, R.bCell, D.bCell);
                           F(17, R.bActive, D.bActive);
                           F(18, R.bDemanded, D.bDemanded);
                           F(19, R.Grid, D.Grid);
                           F(20, R.Parent, D.Parent);
                           F(21, R.Requesters, D.Requesters);
                           F(22, R.Facts, D.Facts);
                           F(23, R.Indicators, D.Indicators);
                           F(24, R.bStatsSummary, D.bStatsSummary);
                           F(25, R.bDetailsAvailable, D.bDetailsAvailable);
                           F(26, R.Command, D.Command);
                           F(27, R.Arguments, D.Arguments);
                       });
}

// ---------------------------------------------------------------------------------------------
// The frame body and the statistics tables

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugFrame& Record)
{
    static const FRZ_WorldDebugFrame Default;
    ReportRecords_Code(Ar, Record, Default, 11,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.Stats, D.Stats);
                           F(1, R.StatsCapturedAt, D.StatsCapturedAt);
                           F(2, R.Availability, D.Availability);
                           F(3, R.Observer, D.Observer);
                           F(4, R.CapturedAt, D.CapturedAt);
                           F(5, R.CoverageCenter, D.CoverageCenter);
                           F(6, R.CoverageExtent, D.CoverageExtent);
                           F(7, R.WorldSize, D.WorldSize);
                           F(8, R.Omitted, D.Omitted);
                           F(9, R.LayerOmissions, D.LayerOmissions);
                           F(10, R.Query, D.Query);
                       });
}

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugQuery& Record)
{
    static const FRZ_WorldDebugQuery Default;
    ReportRecords_Code(Ar, Record, Default, 9,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.bStats, D.bStats);
                           F(1, R.ObservationLimit, D.ObservationLimit);
                           F(2, R.LayerMask, D.LayerMask);
                           F(3, R.SelectedKey, D.SelectedKey);
                           F(4, R.SelectedKeys, D.SelectedKeys);
                           F(5, R.SelectedLocation, D.SelectedLocation);
                           F(6, R.bHasClient, D.bHasClient);
                           F(7, R.ClientId, D.ClientId);
                           F(8, R.Grid, D.Grid);
                       });
}

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugStatGroup& Record)
{
    static const FRZ_WorldDebugStatGroup Default;
    ReportRecords_Code(Ar, Record, Default, 9,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.Id, D.Id);
                           F(1, R.bFollowSelection, D.bFollowSelection);
                           F(2, R.Layer, D.Layer);
                           F(3, R.Label, D.Label);
                           F(4, R.Scope, D.Scope);
                           F(5, R.Columns, D.Columns);
                           F(6, R.Rows, D.Rows);
                           F(7, R.bComplete, D.bComplete);
                           F(8, R.CaptureIssues, D.CaptureIssues);
                       });
}

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugStatColumn& Record)
{
    static const FRZ_WorldDebugStatColumn Default;
    ReportRecords_Code(Ar, Record, Default, 7,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.Id, D.Id);
                           F(1, R.Label, D.Label);
                           F(2, R.bSummary, D.bSummary);
                           F(3, R.Decimals, D.Decimals);
                           F(4, R.bInitiallyAvailable, D.bInitiallyAvailable);
                           F(5, R.EquivalentSummary, D.EquivalentSummary);
                           F(6, R.HelpText, D.HelpText);
                       });
}

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugStatRow& Record)
{
    static const FRZ_WorldDebugStatRow Default;
    ReportRecords_Code(Ar, Record, Default, 10,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.Key, D.Key);
                           F(1, R.Label, D.Label);
                           F(2, R.Values, D.Values);
                           F(3, R.Findings, D.Findings);
                           F(4, R.Severity, D.Severity);
                           F(5, R.Note, D.Note);
                           F(6, R.SelectionKey, D.SelectionKey);
                           F(7, R.ObjectPath, D.ObjectPath);
                           F(8, R.Position, D.Position);
                           F(9, R.bHasPosition, D.bHasPosition);
                       });
}

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugStatFinding& Record)
{
    static const FRZ_WorldDebugStatFinding Default;
    ReportRecords_Code(Ar, Record, Default, 7,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.RuleId, D.RuleId);
                           F(1, R.Severity, D.Severity);
                           F(2, R.bHasRatio, D.bHasRatio);
                           F(3, R.Numerator, D.Numerator);
                           F(4, R.Denominator, D.Denominator);
                           F(5, R.Columns, D.Columns);
                           F(6, R.Message, D.Message);
                       });
}

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugCaptureIssue& Record)
{
    static const FRZ_WorldDebugCaptureIssue Default = ReportRecords_MakeCaptureIssueDefault();
    if (Ar.IsLoading())
    {
        // Fields the writer left out hold the wire default.
        Record.State = Default.State;
        Record.Count = Default.Count;
    }
    ReportRecords_Code(Ar, Record, Default, 5,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.State, D.State);
                           F(1, R.Count, D.Count);
                           F(2, R.Unit, D.Unit);
                           F(3, R.Reason, D.Reason);
                           F(4, R.Sources, D.Sources);
                       });
}

void SerializeRecord(FRZ_WorldDebugReportArchive& Ar, FRZ_WorldDebugCaptureSource& Record)
{
    static const FRZ_WorldDebugCaptureSource Default;
    ReportRecords_Code(Ar, Record, Default, 3,
                       [](auto& R, const auto& D, auto&& F)
                       {
                           F(0, R.Path, D.Path);
                           F(1, R.Context, D.Context);
                           F(2, R.Type, D.Type);
                       });
}

// ---------------------------------------------------------------------------------------------
// The decoder's record streams

bool FRZ_WorldDebugReportCodec::ReadFrameBody(TConstArrayView<uint8> Report, uint32 BodyLength, int32& Cursor, FBinaryDecodeBudget& Budget,
                                              FRZ_WorldDebugFrame& Frame)
{
    FRZ_WorldDebugReportArchive Reader(Budget);
    return ReportRecords_ReadStream(Report, BodyLength, Cursor, Reader, Frame);
}

bool FRZ_WorldDebugReportCodec::ReadEntry(TConstArrayView<uint8> Report, uint32 Length, int32& Cursor, FBinaryDecodeBudget& Budget,
                                          FRZ_WorldDebugEntry& Entry)
{
    FRZ_WorldDebugReportArchive Reader(Budget);
    return ReportRecords_ReadStream(Report, Length, Cursor, Reader, Entry);
}

bool FRZ_WorldDebugReportCodec::ReadFrameBody(TConstArrayView<uint8> Report, uint32 BodyLength, int32& Cursor, FRZ_WorldDebugReportArchive& Reader,
                                              FRZ_WorldDebugFrame& Frame)
{
    return ReportRecords_ReadStream(Report, BodyLength, Cursor, Reader, Frame);
}

bool FRZ_WorldDebugReportCodec::ReadEntry(TConstArrayView<uint8> Report, uint32 Length, int32& Cursor, FRZ_WorldDebugReportArchive& Reader,
                                          FRZ_WorldDebugEntry& Entry)
{
    return ReportRecords_ReadStream(Report, Length, Cursor, Reader, Entry);
}
