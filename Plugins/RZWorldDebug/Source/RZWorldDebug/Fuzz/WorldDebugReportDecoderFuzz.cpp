// libFuzzer target over the world debugger's report decoder. A report comes from the host, outside
// input to a client: whatever it holds, decoding must neither crash nor hang nor allocate beyond
// its budget (the run's -malloc_limit_mb catches one large allocation), a report that is refused
// leaves the caller's frame as it was, and a report that is taken gives a frame that passes the
// validation. A frame that was taken is encoded again; a report the encoder makes must decode. The
// same input read in place over the frame the last input left must be taken or refused alike and,
// taken, make the same report again.
//
// With TW_FUZZ_WRITE_SEEDS=<folder> in the environment, the target first writes well-formed
// reports there (the corpus kept beside this file was made so).

#include "CoreMinimal.h"
#include "Transport/RZ_WorldDebugReportCodec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{
void WriteSeed(const std::string& Folder, const char* Name, const FRZ_WorldDebugFrame& Frame)
{
    TArray<uint8> Report;
    if (!FRZ_WorldDebugReportCodec::Encode(Frame, Report, false)) std::abort();
    const std::string Path = Folder + "/" + Name;
    if (FILE* File = std::fopen(Path.c_str(), "wb"))
    {
        std::fwrite(Report.GetData(), 1, static_cast<size_t>(Report.Num()), File);
        std::fclose(File);
    }
}

void WriteSeeds(const char* Folder)
{
    WriteSeed(Folder, "seed-default", FRZ_WorldDebugFrame());

    FRZ_WorldDebugFrame Frame;
    Frame.Observer = TEXT("Host");
    Frame.CapturedAt = 12.5;
    Frame.StatsCapturedAt = 12.0;
    Frame.CoverageCenter = FVector2D(100.0, -50.0);
    Frame.CoverageExtent = FVector2D(2000.0, 1500.0);
    Frame.WorldSize = 409600.0;
    Frame.Query.SelectedKey = TEXT("player:0");
    Frame.Query.SelectedKeys = {TEXT("player:0"), TEXT("/Game/Map.Map:Camp_2")};
    Frame.Query.bHasClient = true;
    Frame.Query.ClientId = 1;
    Frame.Query.ObservationLimit = 4096;
    Frame.Availability = {FRZ_WorldDebugFact(TEXT("Observer"), TEXT("Host")), FRZ_WorldDebugFact(TEXT("Note"), TEXT("Standalone; no network driver"))};
    FRZ_WorldDebugStatGroup& Table = Frame.Stats.Emplace_GetRef(TEXT("layer:16"), TEXT("Caves"));
    Table.Layer = 16;
    FRZ_WorldDebugStatColumn Halls(FName(TEXT("Halls")), TEXT("Halls"));
    Halls.bSummary = true;
    Table.Columns = {Halls, FRZ_WorldDebugStatColumn(FName(TEXT("Length")), TEXT("Length m"))};
    FRZ_WorldDebugStatRow& Row = Table.Rows.AddDefaulted_GetRef();
    Row.Key = TEXT("cave");
    Row.Severity = 2;
    Row.Values.SetNum(2);
    Row.Values[0].Kind = ERZ_WorldDebugStatValueKind::Count;
    Row.Values[0].Count = 3;
    Row.Values[1].Kind = ERZ_WorldDebugStatValueKind::Measurement;
    Row.Values[1].Measurement = 2.5;
    FRZ_WorldDebugStatFinding& Finding = Row.Findings.AddDefaulted_GetRef();
    Finding.RuleId = FName(TEXT("Unregistered"));
    Finding.Severity = 2;
    Finding.Columns = {FName(TEXT("Halls"))};
    Frame.Stats.Emplace_GetRef(TEXT("players"), TEXT("Players")).AddCaptureIssue(TEXT("Runtime records require PIE."),
                                                                                 ERZ_WorldDebugCaptureState::RequiresPIE, 2, TEXT("records"),
                                                                                 TEXT("/Game/Map.Map:Spawner"));
    for (int32 Index = 0; Index < 4; ++Index)
    {
        FRZ_WorldDebugEntry& Entry = Frame.Entries.AddDefaulted_GetRef();
        Entry.Key = Index == 0 ? FString(TEXT("player:0")) : FString::Printf(TEXT("/Game/Map.Map:Camp_%d"), Index);
        Entry.Label = Index == 0 ? FString(TEXT("PLAYER:0")) : FString::Printf(TEXT("Camp %d"), Index);
        Entry.Layer = Index == 0 ? ERZ_WorldDebugLayer::Clients : ERZ_WorldDebugLayer::Campsites;
        Entry.State = ERZ_WorldDebugState::Present;
        Entry.Position = FVector(100.0 * Index, -40.0, 7.0);
        Entry.Extent = FVector2D(50.0, 25.0);
        Entry.Radius = 300.0;
        Entry.Indicators = {ERZ_WorldDebugState::Pending, ERZ_WorldDebugState::Absent};
        Entry.FeaturePath = {FVector(0.0, 0.0, 0.0), FVector(10.0, 5.0, 0.0)};
        Entry.AddFact(TEXT("Kind"), TEXT("Camp"));
        Entry.Requesters = {TEXT("player:0")};
        Entry.PCG.PCGScope = ERZ_WorldDebugPCGScope::GlobalGrid;
        Entry.PCG.bHasEventAge = true;
        Entry.PCG.PCGEventAge = 0.75;
        FRZ_WorldDebugPCGGridPreview& Grid = Entry.PCG.PCGPreviewGrids.AddDefaulted_GetRef();
        Grid.GridSize = 25600;
        Grid.Max = FVector2D(25600.0, 25600.0);
        Entry.PCG.PCGContent.AddDefaulted_GetRef().Key = TEXT("mesh:0");
        Entry.Replication.bNetActor = true;
        Entry.Replication.NetKind = ERZ_WorldDebugNetKind::Character;
        Entry.Location.LocationRules.AddDefaulted_GetRef().Label = TEXT("Origin ring");
        Entry.Location.LocationRuleSummary = {FRZ_WorldDebugFact(TEXT("Type"), TEXT("Camp"))};
        Entry.Population.PopulationType = TEXT("Gnome");
        Entry.Spatial.bTargetsObserved = true;
        Entry.Spatial.NativeTargets = 2;
        Entry.Spatial.NativeSources = {TEXT("player:0")};
    }
    Frame.Omitted = 3;
    Frame.LayerOmissions.Add(ERZ_WorldDebugLayer::Foliage, 3);
    WriteSeed(Folder, "seed-capture", Frame);

    // Many entries, each with the same texts again in other letters.
    FRZ_WorldDebugFrame Many;
    for (int32 Index = 0; Index < 64; ++Index)
    {
        FRZ_WorldDebugEntry& Entry = Many.Entries.AddDefaulted_GetRef();
        Entry.Key = FString::Printf(TEXT("cell:%d"), Index);
        Entry.Label = FString::Printf(TEXT("CELL:%d"), Index);
        Entry.Grid = TEXT("Grid256");
        Entry.Parent = TEXT("grid256");
        Entry.bCell = true;
        Entry.Layer = static_cast<ERZ_WorldDebugLayer>(Index % RZWorldDebug::LayerCount);
    }
    WriteSeed(Folder, "seed-many", Many);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const bool bReady = [] {
        if (const char* Folder = std::getenv("TW_FUZZ_WRITE_SEEDS")) WriteSeeds(Folder);
        return true;
    }();
    (void)bReady;
    if (Size > static_cast<size_t>(std::numeric_limits<int32>::max())) return 0;

    const TConstArrayView<uint8> Report(Data, static_cast<int32>(Size));
    FRZ_WorldDebugFrame Frame;
    Frame.Observer = TEXT("untouched");
    // The same report read over the frame the last input left: the same verdict, the same frame.
    static FRZ_WorldDebugFrame Kept;
    const bool bKept = FRZ_WorldDebugReportCodec::DecodeInPlace(Report, Kept);
    if (!FRZ_WorldDebugReportCodec::Decode(Report, Frame))
    {
        if (!Frame.Observer.Equals(TEXT("untouched"), ESearchCase::CaseSensitive)) std::abort();
        if (bKept || Kept.Entries.Num() != 0 || Kept.Stats.Num() != 0) std::abort();
        return 0;
    }
    if (!bKept || !FRZ_WorldDebugReportCodec::ValidateFrame(Frame)) std::abort();

    TArray<uint8> Again;
    if (FRZ_WorldDebugReportCodec::Encode(Frame, Again, false))
    {
        FRZ_WorldDebugFrame Decoded;
        if (!FRZ_WorldDebugReportCodec::Decode(Again, Decoded)) std::abort();
        TArray<uint8> FromKept;
        if (!FRZ_WorldDebugReportCodec::Encode(Kept, FromKept, false) || FromKept != Again) std::abort();
    }
    return 0;
}
