#include "Transport/RZ_WorldDebugReportCodec.h"

#include "Containers/StringConv.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
constexpr uint32 ReportCodec_NewTextBit = 0x80000000u;

inline char ReportCodec_FoldAscii(char C)
{
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

// The reason the frame body loses its statistics rows, and what each table is told.
const TCHAR* const ReportCodec_LimitReason = TEXT("Remote report limit reached. Open the local debugger.");
const TCHAR* const ReportCodec_LimitUnit = TEXT("tables");

bool ReportCodec_Fail(FString* Out, const FString& Why)
{
    if (Out) *Out = Why;
    return false;
}

bool ReportCodec_SameKey(const FString& A, const FString& B)
{
    return FRZ_WorldDebugReportArchive::TextsEqualIgnoringAsciiCase(A.View(), B.View());
}

// Adds without passing what an int32 holds, so a count of omissions never turns negative.
void ReportCodec_AddCount(int32& Count, int32 Amount)
{
    const int64 Sum = static_cast<int64>(Count) + Amount;
    Count = static_cast<int32>(std::min<int64>(Sum, std::numeric_limits<int32>::max()));
}

// Everything an entry carries beyond its summary goes, as the primary selection's does not.
void ReportCodec_StripDetails(FRZ_WorldDebugEntry& Entry, bool bDropContent)
{
    TArray<FRZ_WorldDebugFact> Kept;
    for (FRZ_WorldDebugFact& Fact : Entry.Facts)
    {
        if (Fact.bRetainInSummary) Kept.Add(MoveTemp(Fact));
    }
    Entry.Facts = MoveTemp(Kept);
    Entry.Command.Reset();
    Entry.Arguments.Reset();
    Entry.bDetailsAvailable = false;
    Entry.Location.LocationRules.Reset();
    Entry.Location.LocationRuleSummary.Reset();
    if (bDropContent)
    {
        Entry.PCG.PCGContent.Reset();
        Entry.PCG.bPCGContentSampled = false;
    }
}

// Halves the first of a selected entry's two long lists that is not empty, counting what went;
// false when both are empty.
bool ReportCodec_HalveDetails(FRZ_WorldDebugEntry& Entry)
{
    if (Entry.Location.LocationRules.Num() > 0)
    {
        const int32 Keep = Entry.Location.LocationRules.Num() / 2;
        ReportCodec_AddCount(Entry.Location.LocationRulesOmitted, Entry.Location.LocationRules.Num() - Keep);
        Entry.Location.LocationRules.SetNum(Keep);
        return true;
    }
    if (Entry.PCG.PCGContent.Num() > 0)
    {
        const int32 Keep = Entry.PCG.PCGContent.Num() / 2;
        ReportCodec_AddCount(Entry.PCG.PCGContentOmitted, Entry.PCG.PCGContent.Num() - Keep);
        Entry.PCG.PCGContent.SetNum(Keep);
        return true;
    }
    return false;
}

bool ReportCodec_WriteBody(FRZ_WorldDebugFrame& Frame, TArray<uint8>& OutBody)
{
    FRZ_WorldDebugReportArchive Ar(FRZ_WorldDebugReportArchive::RecordLimit);
    SerializeRecord(Ar, Frame);
    OutBody = Ar.TakeBytes();
    return Ar.IsOk();
}

uint32 ReportCodec_LoadU32(TConstArrayView<uint8> Report, int32 At)
{
    return BoundedBinary::Private::LoadLittleEndian<uint32>(Report.GetData() + At);
}
}

// ---------------------------------------------------------------------------------------------
// The archive

bool FRZ_WorldDebugReportArchive::TextsEqualIgnoringAsciiCase(std::string_view A, std::string_view B)
{
    if (A.size() != B.size()) return false;
    for (size_t Index = 0; Index < A.size(); ++Index)
    {
        if (ReportCodec_FoldAscii(A[Index]) != ReportCodec_FoldAscii(B[Index])) return false;
    }
    return true;
}

size_t FRZ_WorldDebugReportArchive::FFoldedHash::operator()(std::string_view Text) const
{
    // FNV-1a over the folded bytes.
    uint64 Hash = 14695981039346656037ull;
    for (const char C : Text)
    {
        Hash ^= static_cast<uint8>(ReportCodec_FoldAscii(C));
        Hash *= 1099511628211ull;
    }
    return static_cast<size_t>(Hash);
}

FRZ_WorldDebugReportArchive::FRZ_WorldDebugReportArchive(int32 InLimit) : Limit(InLimit > 0 ? InLimit : 0), bLoading(false)
{
}

FRZ_WorldDebugReportArchive::FRZ_WorldDebugReportArchive(TConstArrayView<uint8> Stream, FBinaryDecodeBudget& InBudget, int32 InLimit)
    : Budget(&InBudget), Limit(InLimit > 0 ? InLimit : 0), bLoading(true)
{
    Bytes.Append(Stream.GetData(), static_cast<int32>(Stream.Num()));
}

TArray<uint8> FRZ_WorldDebugReportArchive::TakeBytes()
{
    TArray<uint8> Out = MoveTemp(Bytes);
    Bytes.Reset();
    Cursor = 0;
    return Out;
}

bool FRZ_WorldDebugReportArchive::TakeBudget(int64 Amount)
{
    if (!bOk) return false;
    if (!bLoading) return true;
    if (!Budget || !Budget->Take(Amount)) bOk = false;
    return bOk;
}

bool FRZ_WorldDebugReportArchive::TakeBudgetElements(int64 Count, int64 Cost)
{
    if (!bOk) return false;
    if (!bLoading) return true;
    if (!Budget || !Budget->TakeElements(Count, Cost)) bOk = false;
    return bOk;
}

int32 FRZ_WorldDebugReportArchive::GetStringTableNum() const
{
    return bLoading ? ReadTable.Num() : static_cast<int32>(WriteTable.size());
}

uint8* FRZ_WorldDebugReportArchive::Claim(int32 Width)
{
    if (!bOk) return nullptr;
    if (Width < 0 || Width > Limit - Cursor || (bLoading && Width > Bytes.Num() - Cursor))
    {
        bOk = false;
        return nullptr;
    }
    if (!bLoading) Bytes.AddUninitialized(Width);
    uint8* At = Bytes.GetData() + Cursor;
    Cursor += Width;
    return At;
}

void FRZ_WorldDebugReportArchive::SerializeBool(bool& Value)
{
    uint8 Raw = Value ? 1 : 0;
    const int32 At = Cursor;
    SerializeInteger(Raw);
    if (!bLoading || !bOk) return;
    if (Raw > 1)
    {
        Cursor = At;
        bOk = false;
        return;
    }
    Value = Raw == 1;
}

void FRZ_WorldDebugReportArchive::SerializeByte(uint8& Value)
{
    SerializeInteger(Value);
}

void FRZ_WorldDebugReportArchive::SerializeInt32(int32& Value)
{
    SerializeInteger(Value);
}

void FRZ_WorldDebugReportArchive::SerializeUInt32(uint32& Value)
{
    SerializeInteger(Value);
}

void FRZ_WorldDebugReportArchive::SerializeDouble(double& Value)
{
    if (!bOk) return;
    if (!bLoading)
    {
        if (!std::isfinite(Value))
        {
            bOk = false;
            return;
        }
        uint64 Bits = std::bit_cast<uint64>(Value);
        SerializeInteger(Bits);
        return;
    }
    uint64 Bits = 0;
    SerializeInteger(Bits);
    if (!bOk) return;
    const double Read = std::bit_cast<double>(Bits);
    if (!std::isfinite(Read))
    {
        bOk = false;
        return;
    }
    Value = Read;
}

void FRZ_WorldDebugReportArchive::SerializeVector(FVector& Value)
{
    // Read into a copy so that a failure part-way leaves the field as it was.
    double X = Value.X, Y = Value.Y, Z = Value.Z;
    SerializeDouble(X);
    SerializeDouble(Y);
    SerializeDouble(Z);
    if (bLoading && bOk) Value = FVector(X, Y, Z);
}

void FRZ_WorldDebugReportArchive::SerializeVector2(FVector2D& Value)
{
    double X = Value.X, Y = Value.Y;
    SerializeDouble(X);
    SerializeDouble(Y);
    if (bLoading && bOk) Value = FVector2D(X, Y);
}

void FRZ_WorldDebugReportArchive::SerializeString(FString& Value)
{
    if (!bOk) return;
    if (bLoading) ReadString(Value);
    else WriteString(Value.View());
}

void FRZ_WorldDebugReportArchive::WriteString(std::string_view Text)
{
    if (Text.empty())
    {
        int32 Empty = 0;
        SerializeInteger(Empty);
        return;
    }
    if (const auto Found = WriteTable.find(Text); Found != WriteTable.end())
    {
        int32 Reference = Found->second;
        SerializeInteger(Reference);
        return;
    }
    // A text no reader would take back (not UTF-8, or with a NUL byte) is not written at all.
    if (Text.size() > static_cast<size_t>(std::numeric_limits<int32>::max()) || !BoundedBinary::IsValidWireText(Text))
    {
        bOk = false;
        return;
    }
    const int32 Position = static_cast<int32>(WriteTable.size()) + 1;
    uint32 Reference = static_cast<uint32>(Position) | ReportCodec_NewTextBit;
    uint32 Length = static_cast<uint32>(Text.size());
    SerializeInteger(Reference);
    SerializeInteger(Length);
    if (uint8* At = Claim(static_cast<int32>(Length)))
    {
        std::memcpy(At, Text.data(), Text.size());
        WriteTable.emplace(std::string(Text), Position);
    }
}

void FRZ_WorldDebugReportArchive::ReadString(FString& Value)
{
    const int32 At = Cursor;
    uint32 Reference = 0;
    SerializeInteger(Reference);
    if (!bOk) return;
    if (Reference == 0)
    {
        Value.Reset();
        return;
    }
    auto Fail = [this, At] {
        Cursor = At;
        bOk = false;
    };
    if ((Reference & ReportCodec_NewTextBit) == 0)
    {
        if (Reference > static_cast<uint32>(ReadTable.Num())) return Fail();
        const FReadText& Known = ReadTable[static_cast<int32>(Reference) - 1];
        if (!TakeBudget(2 * (static_cast<int64>(Known.Characters) + 1))) return Fail();
        Value = Known.Text;
        return;
    }
    if ((Reference & ~ReportCodec_NewTextBit) != static_cast<uint32>(ReadTable.Num()) + 1) return Fail();
    uint32 Length = 0;
    SerializeInteger(Length);
    if (!bOk) return Fail();
    if (Length > static_cast<uint32>(GetBytesLeft()) || Length > static_cast<uint32>(Limit - Cursor)) return Fail();
    if (!TakeBudget(4 * static_cast<int64>(Length) + 20)) return Fail();
    const std::string_view Text(reinterpret_cast<const char*>(Bytes.GetData() + Cursor), Length);
    if (!BoundedBinary::IsValidWireText(Text)) return Fail();
    Cursor += static_cast<int32>(Length);
    FReadText& Added = ReadTable.AddDefaulted_GetRef();
    Added.Text = FString(Text);
    Added.Characters = Added.Text.Len();
    Value = Added.Text;
}

void FRZ_WorldDebugReportArchive::SerializeName(FName& Value)
{
    if (!bOk) return;
    if (!bLoading)
    {
        if (Value.IsNone())
        {
            WriteString(std::string_view());
            return;
        }
        const FString Text = Value.ToString();
        if (Text.Len() > MaxNameLength)
        {
            bOk = false;
            return;
        }
        WriteString(Text.View());
        return;
    }
    const int32 At = Cursor;
    FString Text;
    ReadString(Text);
    if (!bOk) return;
    if (Text.Len() > MaxNameLength)
    {
        Cursor = At;
        bOk = false;
        return;
    }
    Value = Text.IsEmpty() ? FName() : FName(Text);
}

void FRZ_WorldDebugReportArchive::SerializeBytes(void* Data, int32 Num)
{
    if (Num == 0 || !bOk) return;
    if (!Data)
    {
        bOk = false;
        return;
    }
    if (uint8* At = Claim(Num))
    {
        if (bLoading) std::memcpy(Data, At, static_cast<size_t>(Num));
        else std::memcpy(At, Data, static_cast<size_t>(Num));
    }
}

bool FRZ_WorldDebugReportArchive::SerializeCount(int32& Count, int64 ElementCost)
{
    if (!bOk) return false;
    if (!bLoading)
    {
        if (Count < 0 || Count > MaxArrayCount)
        {
            bOk = false;
            return false;
        }
        SerializeInteger(Count);
        return bOk;
    }
    const int32 At = Cursor;
    int32 Read = 0;
    SerializeInteger(Read);
    if (!bOk) return false;
    const uint32 Unsigned = static_cast<uint32>(Read);
    if (Unsigned > static_cast<uint32>(MaxArrayCount) || Unsigned > static_cast<uint32>(GetBytesLeft()) || !TakeBudgetElements(Read, ElementCost))
    {
        Cursor = At;
        bOk = false;
        return false;
    }
    Count = Read;
    return true;
}

void FRZ_WorldDebugReportArchive::SerializeByteArray(TArray<uint8>& Values)
{
    if (!SerializeArrayCount(Values, ByteElementCost)) return;
    if (Values.Num() > 0) SerializeBytes(Values.GetData(), Values.Num());
}

void FRZ_WorldDebugReportArchive::SerializeStrings(TArray<FString>& Values)
{
    if (!SerializeArrayCount(Values, StringElementCost)) return;
    for (FString& Value : Values)
    {
        if (!bOk) return;
        SerializeString(Value);
    }
}

void FRZ_WorldDebugReportArchive::SerializeNames(TArray<FName>& Values)
{
    if (!SerializeArrayCount(Values, NameElementCost)) return;
    for (FName& Value : Values)
    {
        if (!bOk) return;
        SerializeName(Value);
    }
}

void FRZ_WorldDebugReportArchive::SerializeVectors(TArray<FVector>& Values)
{
    if (!SerializeArrayCount(Values, VectorElementCost)) return;
    for (FVector& Value : Values)
    {
        if (!bOk) return;
        SerializeVector(Value);
    }
}

void FRZ_WorldDebugReportArchive::SerializeLayerMap(TMap<ERZ_WorldDebugLayer, int32>& Values)
{
    if (!bOk) return;
    if (!bLoading)
    {
        int32 Count = Values.Num();
        if (Count >= LayerMapCountLimit)
        {
            bOk = false;
            return;
        }
        SerializeInteger(Count);
        for (auto& Pair : Values)
        {
            // What a reader would refuse is not written.
            if (static_cast<uint8>(Pair.Key) >= RZWorldDebug::LayerCount || Pair.Value < 0)
            {
                bOk = false;
                return;
            }
            uint8 Layer = static_cast<uint8>(Pair.Key);
            int32 Value = Pair.Value;
            SerializeInteger(Layer);
            SerializeInteger(Value);
        }
        return;
    }
    int32 Count = 0;
    SerializeInteger(Count);
    if (!bOk) return;
    if (static_cast<uint32>(Count) >= static_cast<uint32>(LayerMapCountLimit))
    {
        bOk = false;
        return;
    }
    TMap<ERZ_WorldDebugLayer, int32> Read;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        uint8 Layer = 0;
        int32 Value = 0;
        SerializeInteger(Layer);
        SerializeInteger(Value);
        if (!bOk) return;
        const ERZ_WorldDebugLayer Key = static_cast<ERZ_WorldDebugLayer>(Layer);
        if (Layer >= RZWorldDebug::LayerCount || Value < 0 || Read.Contains(Key))
        {
            bOk = false;
            return;
        }
        Read.Add(Key, Value);
    }
    Values = MoveTemp(Read);
}

// ---------------------------------------------------------------------------------------------
// The changed-field mask

FRZ_WorldDebugReportMask::FRZ_WorldDebugReportMask(FRZ_WorldDebugReportArchive& InArchive, int32 InFieldCount)
    : Archive(InArchive), FieldCount(FMath::Clamp(InFieldCount, 0, 32)), Width(WidthFor(InFieldCount))
{
}

void FRZ_WorldDebugReportMask::Set(int32 Bit, bool bChanged)
{
    if (!Archive.IsSaving() || Bit < 0 || Bit >= FieldCount) return;
    if (bChanged) Bits |= 1u << Bit;
    else Bits &= ~(1u << Bit);
}

bool FRZ_WorldDebugReportMask::Serialize()
{
    if (!Archive.IsOk())
    {
        if (Archive.IsLoading()) Bits = 0;
        return false;
    }
    if (Archive.IsSaving())
    {
        uint8 Raw[4];
        BoundedBinary::Private::StoreLittleEndian(Raw, Bits);
        Archive.SerializeBytes(Raw, Width);
        return Archive.IsOk();
    }
    uint8 Raw[4] = {0, 0, 0, 0};
    Archive.SerializeBytes(Raw, Width);
    const uint32 Read = BoundedBinary::Private::LoadLittleEndian<uint32>(Raw);
    if (!Archive.IsOk() || (FieldCount < 32 && (Read >> FieldCount) != 0))
    {
        Archive.SetError();
        Bits = 0;
        return false;
    }
    Bits = Read;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Encoding

bool FRZ_WorldDebugReportCodec::Encode(FRZ_WorldDebugFrame Frame, TArray<uint8>& OutReport, bool bStripDetails, FString* OutFailure)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Encode");
    OutReport.Reset();
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        if (static_cast<uint8>(Entry.Layer) >= RZWorldDebug::LayerCount) return ReportCodec_Fail(OutFailure, TEXT("Entries: a layer of 19 or more"));
    }
    // A client id means nothing without a client; a receiver refuses it.
    if (!Frame.Query.bHasClient) Frame.Query.ClientId = 0;

    // 1536 at most, the dropped ones counted per layer.
    Frame.ApplyBudget(MaxEncodedEntries);

    // The details go with the primary selection only; the selected entries come first.
    const FRZ_WorldDebugQuery& Query = Frame.Query;
    TArray<int32> Primary;
    TArray<int32> Selected;
    TArray<uint8> IsSelected;
    IsSelected.SetNum(Frame.Entries.Num());
    std::array<TArray<int32>, RZWorldDebug::LayerCount> LayerLists;
    for (int32 Index = 0; Index < Frame.Entries.Num(); ++Index)
    {
        FRZ_WorldDebugEntry& Entry = Frame.Entries[Index];
        Entry.Object.Reset();
        const bool bPrimary = ReportCodec_SameKey(Entry.Key, Query.SelectedKey);
        bool bInSelectedKeys = false;
        if (!Entry.Key.IsEmpty())
        {
            for (const FString& Key : Query.SelectedKeys) bInSelectedKeys = bInSelectedKeys || ReportCodec_SameKey(Entry.Key, Key);
        }
        if (bStripDetails || !bPrimary) ReportCodec_StripDetails(Entry, bStripDetails || Entry.Key.IsEmpty() || !bInSelectedKeys);
        const bool bSelected = !Entry.Key.IsEmpty() && (bPrimary || bInSelectedKeys);
        IsSelected[Index] = bSelected ? 1 : 0;
        if (!bSelected) LayerLists[static_cast<uint8>(Entry.Layer)].Add(Index);
        else if (bPrimary) Primary.Add(Index);
        else Selected.Add(Index);
    }
    TArray<int32> Priority = MoveTemp(Primary);
    Priority.Append(Selected);
    for (int32 Round = 0;; ++Round)
    {
        bool bAny = false;
        for (const TArray<int32>& List : LayerLists)
        {
            if (Round >= List.Num()) continue;
            Priority.Add(List[Round]);
            bAny = true;
        }
        if (!bAny) break;
    }

    // The frame body, without the statistics rows when it is too long for the report.
    TArray<uint8> Body;
    bool bBodyOk = ReportCodec_WriteBody(Frame, Body);
    if ((!bBodyOk || Body.Num() > StatsRowsBodyLimit) && Frame.Stats.Num() > 0)
    {
        for (FRZ_WorldDebugStatGroup& Table : Frame.Stats)
        {
            Table.Rows.Empty();
            Table.AddCaptureIssue(ReportCodec_LimitReason, ERZ_WorldDebugCaptureState::ReportLimit, 1, ReportCodec_LimitUnit, Table.Label);
        }
        bBodyOk = ReportCodec_WriteBody(Frame, Body);
    }
    if (!bBodyOk) return ReportCodec_Fail(OutFailure, TEXT("Frame body: a value that cannot be written, or too long"));

    const int32 BodyLength = Body.Num();
    int32 Room = MaxReportBytes - HeaderBytes - (BodyLength + FinalBodySlack);
    if (Room <= 4) return ReportCodec_Fail(OutFailure, TEXT("Frame body: no room left for entries"));

    // The entries in priority order, while they fit; what does not is counted.
    struct FKept
    {
        int32 Index;
        TArray<uint8> Bytes;
    };
    TArray<FKept> Kept;
    Kept.Reserve(Priority.Num());
    for (const int32 Index : Priority)
    {
        FRZ_WorldDebugEntry& Entry = Frame.Entries[Index];
        const bool bSelected = IsSelected[Index] != 0;
        for (;;)
        {
            FRZ_WorldDebugReportArchive Ar(std::max(Room - 4, 0));
            SerializeRecord(Ar, Entry);
            if (Ar.IsOk())
            {
                Room -= Ar.GetBytes().Num() + 4;
                Kept.Add({Index, Ar.TakeBytes()});
                break;
            }
            if (bSelected && ReportCodec_HalveDetails(Entry)) continue;
            Frame.AddOmission(Entry.Layer);
            break;
        }
    }

    // The body again, with the final omissions; it may grow by the slack kept for it.
    if (!ReportCodec_WriteBody(Frame, Body)) return ReportCodec_Fail(OutFailure, TEXT("Frame body: a value that cannot be written"));
    if (Body.Num() > BodyLength + FinalBodySlack) return ReportCodec_Fail(OutFailure, TEXT("Frame body: grew past its slack"));

    std::stable_sort(Kept.GetData(), Kept.GetData() + Kept.Num(), [](const FKept& A, const FKept& B) { return A.Index < B.Index; });
    FRZ_WorldDebugReportArchive Report(MaxReportBytes);
    uint32 Header[4] = {Magic, Version, static_cast<uint32>(Body.Num()), static_cast<uint32>(Kept.Num())};
    for (uint32& Word : Header) Report.SerializeUInt32(Word);
    Report.SerializeBytes(Body.GetData(), Body.Num());
    for (FKept& Entry : Kept)
    {
        uint32 Length = static_cast<uint32>(Entry.Bytes.Num());
        Report.SerializeUInt32(Length);
        Report.SerializeBytes(Entry.Bytes.GetData(), Entry.Bytes.Num());
    }
    if (!Report.IsOk()) return ReportCodec_Fail(OutFailure, TEXT("Report: longer than 786432 bytes"));
    OutReport = Report.TakeBytes();

    // What the receiver will check, checked here first: a report it would refuse is never sent,
    // and the rule it breaks is named.
    FRZ_WorldDebugFrame Check;
    FString Refusal;
    if (!Decode(OutReport, Check, &Refusal))
    {
        OutReport.Reset();
        return ReportCodec_Fail(OutFailure, Refusal);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Decoding

bool FRZ_WorldDebugReportCodec::Decode(TConstArrayView<uint8> Report, FRZ_WorldDebugFrame& OutFrame, FString* OutFailure)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Decode");
    const int64 Size = Report.Num();
    if (Size < MinReportBytes || Size > MaxReportBytes) return ReportCodec_Fail(OutFailure, TEXT("Report: 16 to 786432 bytes"));
    if (ReportCodec_LoadU32(Report, 0) != Magic) return ReportCodec_Fail(OutFailure, TEXT("Header: not WDBG"));
    if (ReportCodec_LoadU32(Report, 4) != Version) return ReportCodec_Fail(OutFailure, TEXT("Header: version other than 19"));
    const uint32 BodyLength = ReportCodec_LoadU32(Report, 8);
    const uint32 EntryCount = ReportCodec_LoadU32(Report, 12);
    if (EntryCount > static_cast<uint32>(MaxDecodedEntries)) return ReportCodec_Fail(OutFailure, TEXT("Header: more than 1537 entries"));

    FBinaryDecodeBudget Budget(DecodeBudgetBytes);
    int32 Cursor = HeaderBytes;
    FRZ_WorldDebugFrame Frame;
    if (!ReadFrameBody(Report, BodyLength, Cursor, Budget, Frame)) return ReportCodec_Fail(OutFailure, TEXT("Frame body: malformed"));

    const int64 Left = Size - Cursor;
    if (static_cast<int64>(EntryCount) > Left / 4 || !Budget.TakeElements(EntryCount, EntryCost))
    {
        return ReportCodec_Fail(OutFailure, TEXT("Entries: more than the bytes or the budget allow"));
    }
    Frame.Entries.Reserve(static_cast<int32>(EntryCount));
    for (uint32 Index = 0; Index < EntryCount; ++Index)
    {
        if (Size - Cursor < 4) return ReportCodec_Fail(OutFailure, FString::Printf(TEXT("Entries[%u]: no length"), Index));
        const uint32 Length = ReportCodec_LoadU32(Report, Cursor);
        Cursor += 4;
        FRZ_WorldDebugEntry& Entry = Frame.Entries.AddDefaulted_GetRef();
        if (!ReadEntry(Report, Length, Cursor, Budget, Entry)) return ReportCodec_Fail(OutFailure, FString::Printf(TEXT("Entries[%u]: malformed"), Index));
    }
    if (Cursor != Size) return ReportCodec_Fail(OutFailure, TEXT("Report: bytes after the last entry"));

    FString Rule;
    if (!ValidateFrame(Frame, OutFailure ? &Rule : nullptr)) return ReportCodec_Fail(OutFailure, Rule);
    for (FRZ_WorldDebugStatGroup& Table : Frame.Stats) Table.CompileSchema();
    OutFrame = MoveTemp(Frame);
    return true;
}
