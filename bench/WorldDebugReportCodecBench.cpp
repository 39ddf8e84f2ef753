// The debugger's report codec (Plugins/RZWorldDebug, Transport/RZ_WorldDebugReportCodec.h) over a
// maximal frame: 1,536 observations of about 510 bytes each on the wire (a key, texts, a position, a
// path, facts, indicators, PCG, replication and spatial parts) and a frame body with four statistics
// tables, a report of 786 KB. The frame is the one a peer receives (encoded and decoded once), so the
// encoder strips nothing and both forms carry the same records. Side by side ("ratio" is the codec's
// time over the reference's):
// - Encode (priority, fitting, every record coder, the report) against memcpy-ing the report's bytes,
//   and against nlohmann-json building a document of the same records and writing its CBOR form;
// - Decode (every check, every string, the validation) into a fresh frame against memcpy-ing the
//   bytes, and against nlohmann-json parsing the CBOR form and filling the same structures from it;
//   and decode in place into a frame kept from the last report against memcpy-ing the bytes.
// Counters: report_bytes and cbor_bytes give the sizes of the two forms.
#include "BenchPair.h"

#include "Model/RZ_WorldDebugStats.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Transport/RZ_WorldDebugReportCodec.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using TW::Bench::FStopwatch;
using TW::Bench::RunPaired;
using FJson = nlohmann::json;

// The fixture and the decode runs compare their frame's entry count with this number, so a report
// that loses even one observation in fitting or decoding shows up as a failed run instead of a
// faster one.
constexpr int32 Entries = 1536;
constexpr int64 DecodeBudget = 25165824;

// Derives the varying fields from Index alone, without randomness or a clock, so repeated runs
// encode the same records. Entry 10, for example, gets the state 10 % 6 = 4, the position (375,
// -122.5, 150) and the parent "biome:1". A field set here is part of the comparison with JSON only
// if EntryToJson and EntryFromJson carry it too.
FRZ_WorldDebugEntry MakeEntry(int32 Index)
{
    FRZ_WorldDebugEntry Entry;
    // The index makes the key unique. The key of entry 7 is also the one MakeFrame puts into
    // Query.SelectedKey, so a change to this pattern has to be made there as well for the
    // selection to name an existing entry.
    Entry.Key = FString::Printf("/Game/Maps/Gloom.Gloom:PersistentLevel.FernMeadow_%d", Index);
    Entry.ReceiptKey = FString::Printf("net:%d", 1000 + Index);
    Entry.Label = FString::Printf("Fern %d", Index);
    Entry.ContextName = TEXT("Stamp");
    // The remainder keeps the cast below LayerCount, and the layers take turns from one entry to
    // the next. The states below do the same with the values 0 to 5.
    Entry.Layer = static_cast<ERZ_WorldDebugLayer>(Index % RZWorldDebug::LayerCount);
    Entry.State = static_cast<ERZ_WorldDebugState>(Index % 6);
    Entry.Position = FVector(Index * 37.5, Index * -12.25, 150.0);
    Entry.Extent = FVector2D(400.0, 250.0);
    Entry.Yaw = Index % 360;
    Entry.Radius = 800.0;
    Entry.Grid = TEXT("Grid128");
    // Integer division gives eight neighbouring entries one parent: 0 to 7 share "biome:0", 8 to
    // 15 share "biome:1", and 1,536 entries make 192 parents.
    Entry.Parent = FString::Printf("biome:%d", Index / 8);
    static const char* const FactNames[] = {"Seed", "Owner", "Cell"};
    for (int32 Fact = 0; Fact < 3; ++Fact)
    {
        FRZ_WorldDebugFact& Added = Entry.Facts.AddDefaulted_GetRef();
        Added.Id = FName(FactNames[Fact]);
        Added.Label = FString(FactNames[Fact]);
        // Entry 10 gets the values "70", "71" and "72". The texts grow with the index, so entries
        // differ slightly in size on the wire.
        Added.Value = FString::Printf("%d", Index * 7 + Fact);
        Added.bRetainInSummary = true;
    }
    Entry.Indicators = {ERZ_WorldDebugState::Present, ERZ_WorldDebugState::Pending, ERZ_WorldDebugState::Absent};
    // The points run 100 units in X and 50 in Y from one to the next. Entry 10 gets (10, 0, 10),
    // (110, 50, 10) and (210, 100, 10).
    for (int32 Point = 0; Point < 3; ++Point) Entry.FeaturePath.Add(FVector(Index + Point * 100.0, Point * 50.0, 10.0));
    Entry.PCG.PCGProfile = TEXT("Meadow");
    Entry.PCG.PCGGridSize = 25600;
    Entry.PCG.bPCGGenerated = true;
    Entry.PCG.PCGLastEvent = TEXT("Generated");
    Entry.PCG.bHasEventAge = true;
    Entry.PCG.PCGEventAge = 1.5;
    Entry.Replication.bNetActor = true;
    Entry.Replication.NetKind = ERZ_WorldDebugNetKind::Harvestable;
    Entry.Replication.NetActorClass = TEXT("/Script/Tarnwick.FernHarvestable");
    Entry.Replication.NetCullDistance = 15000.0;
    Entry.Spatial.NativeSources = {TEXT("player:0")};
    return Entry;
}

// Builds the sender's frame, before any encoding. Only the fixture's constructor calls it, so its
// cost is in no measured time. FrameToJson and FrameFromJson name the same frame fields one by one
// and have to follow a change here.
FRZ_WorldDebugFrame MakeFrame()
{
    FRZ_WorldDebugFrame Frame;
    Frame.Observer = TEXT("player:0");
    Frame.CapturedAt = 120.5;
    Frame.StatsCapturedAt = 118.0;
    Frame.CoverageCenter = FVector2D(2000.0, -1000.0);
    Frame.CoverageExtent = FVector2D(50000.0, 50000.0);
    Frame.WorldSize = 409600.0;
    // The total and the count per layer agree: all 64 omissions are put on the one layer below.
    Frame.Omitted = 64;
    Frame.LayerOmissions.Add(ERZ_WorldDebugLayer::Foliage, 64);
    Frame.Query.SelectedKey = TEXT("/Game/Maps/Gloom.Gloom:PersistentLevel.FernMeadow_7");
    // FrameToJson reads element 0 of this list without a loop, so the frame needs at least this
    // one fact, and a second one would be missing from the JSON form.
    Frame.Availability.Emplace(FString("Capture"), FString("Server"));
    for (int32 Table = 0; Table < 4; ++Table)
    {
        FRZ_WorldDebugStatGroup& Group = Frame.Stats.AddDefaulted_GetRef();
        Group.Id = FString::Printf("layer:%d", Table);
        Group.Label = FString::Printf("Table %d", Table);
        Group.Scope = TEXT("Loaded/registered records; no map filters or limits.");
        Group.Columns.Add(FRZ_WorldDebugStatColumn(FName("Observed"), TEXT("Pieces")));
        Group.Columns.Add(FRZ_WorldDebugStatColumn(FName("Active"), TEXT("Rendered")));
        for (int32 Row = 0; Row < 8; ++Row)
        {
            FRZ_WorldDebugStatRow& Added = Group.Rows.AddDefaulted_GetRef();
            Added.Key = FString::Printf("/Script/Tarnwick.Piece%d", Row);
            Added.Label = FString::Printf("Piece %d", Row);
            // Creates both cells before they are indexed below, one for each of the two columns.
            // Row 3, for example, holds the counts 30 and 27.
            Added.Values.SetNum(2);
            Added.Values[0].Kind = ERZ_WorldDebugStatValueKind::Count;
            Added.Values[0].Count = Row * 10;
            Added.Values[1].Kind = ERZ_WorldDebugStatValueKind::Count;
            Added.Values[1].Count = Row * 9;
        }
    }
    for (int32 Index = 0; Index < Entries; ++Index) Frame.Entries.Add(MakeEntry(Index));
    return Frame;
}

// The same records as a JSON document: what the frame carries, by field name.
std::string Std(const FString& Text)
{
    // Copies the characters, so the JSON document owns its texts and does not depend on the frame
    // once it is built.
    return std::string(Text.View());
}
// Borrows the string inside the JSON value instead of copying it first; the FString is then made
// from the C string, so a text ends at its first null character. A value that is not a string
// makes get_ref throw.
FString Text(const FJson& Value)
{
    return FString(Value.get_ref<const std::string&>().c_str());
}
// The components are stored by position, not by name; ToVector reads them back in the same order.
FJson Vector(const FVector& Value)
{
    return FJson::array({Value.X, Value.Y, Value.Z});
}
// Expects an array of at least three numbers. Indexing a const JSON array past its end is
// undefined behaviour in nlohmann-json, not an exception.
FVector ToVector(const FJson& Value)
{
    return FVector(Value[0].get<double>(), Value[1].get<double>(), Value[2].get<double>());
}

// Builds the four lists first and then the object around them. The field names have to match those
// EntryFromJson looks up, letter for letter. It runs for each entry inside the timed part of the
// CBOR encode, so work added here slows the reference and lowers the ratio.
FJson EntryToJson(const FRZ_WorldDebugEntry& Entry)
{
    FJson Facts = FJson::array();
    for (const FRZ_WorldDebugFact& Fact : Entry.Facts)
    {
        // Facts was created as an array, so the braced pairs are appended as one object with four
        // members.
        Facts.push_back({{"Id", Fact.Id.ToString().ToStdString()},
                         {"Label", Std(Fact.Label)},
                         {"Value", Std(Fact.Value)},
                         {"bRetainInSummary", Fact.bRetainInSummary}});
    }
    FJson Path = FJson::array();
    for (const FVector& Point : Entry.FeaturePath) Path.push_back(Vector(Point));
    FJson Indicators = FJson::array();
    // The states travel as plain numbers, which CBOR packs into a single byte when they are below
    // 24.
    for (const ERZ_WorldDebugState State : Entry.Indicators) Indicators.push_back(static_cast<uint8>(State));
    FJson Sources = FJson::array();
    for (const FString& Source : Entry.Spatial.NativeSources) Sources.push_back(Std(Source));
    // nlohmann-json takes a nested list of pairs that each start with a string as an object. Its
    // list elements can be moved from, so the std::move on the lists below hands them over without
    // a deep copy.
    return {{"Key", Std(Entry.Key)},
            {"ReceiptKey", Std(Entry.ReceiptKey)},
            {"Label", Std(Entry.Label)},
            {"ContextName", Std(Entry.ContextName)},
            {"Layer", static_cast<uint8>(Entry.Layer)},
            {"State", static_cast<uint8>(Entry.State)},
            {"Position", Vector(Entry.Position)},
            {"Extent", FJson::array({Entry.Extent.X, Entry.Extent.Y})},
            {"Yaw", Entry.Yaw},
            {"Radius", Entry.Radius},
            {"Grid", Std(Entry.Grid)},
            {"Parent", Std(Entry.Parent)},
            {"Facts", std::move(Facts)},
            {"Indicators", std::move(Indicators)},
            {"FeaturePath", std::move(Path)},
            {"PCG",
             {{"PCGProfile", Std(Entry.PCG.PCGProfile)},
              {"PCGGridSize", Entry.PCG.PCGGridSize},
              {"bPCGGenerated", Entry.PCG.bPCGGenerated},
              {"PCGLastEvent", Std(Entry.PCG.PCGLastEvent)},
              {"bHasEventAge", Entry.PCG.bHasEventAge},
              {"PCGEventAge", Entry.PCG.PCGEventAge}}},
            {"Replication",
             {{"bNetActor", Entry.Replication.bNetActor},
              {"NetKind", static_cast<uint8>(Entry.Replication.NetKind)},
              {"NetActorClass", Std(Entry.Replication.NetActorClass)},
              {"NetCullDistance", Entry.Replication.NetCullDistance}}},
            {"Spatial", {{"NativeSources", std::move(Sources)}}}};
}

// The inverse of EntryToJson. It needs a newly constructed Entry, because the facts, indicators,
// path points and sources are appended to what is already there. Each name must exist in the
// document: operator[] on a const object does not create a missing key, and the look-up is then
// undefined behaviour.
void EntryFromJson(const FJson& Json, FRZ_WorldDebugEntry& Entry)
{
    Entry.Key = Text(Json["Key"]);
    Entry.ReceiptKey = Text(Json["ReceiptKey"]);
    Entry.Label = Text(Json["Label"]);
    Entry.ContextName = Text(Json["ContextName"]);
    // The number is cast back without a range test. That holds because the document was written
    // from the fixture's own frame in this same process.
    Entry.Layer = static_cast<ERZ_WorldDebugLayer>(Json["Layer"].get<uint8>());
    Entry.State = static_cast<ERZ_WorldDebugState>(Json["State"].get<uint8>());
    Entry.Position = ToVector(Json["Position"]);
    Entry.Extent = FVector2D(Json["Extent"][0].get<double>(), Json["Extent"][1].get<double>());
    Entry.Yaw = Json["Yaw"].get<double>();
    Entry.Radius = Json["Radius"].get<double>();
    Entry.Grid = Text(Json["Grid"]);
    Entry.Parent = Text(Json["Parent"]);
    for (const FJson& Fact : Json["Facts"])
    {
        FRZ_WorldDebugFact& Added = Entry.Facts.AddDefaulted_GetRef();
        Added.Id = FName(Fact["Id"].get_ref<const std::string&>().c_str());
        Added.Label = Text(Fact["Label"]);
        Added.Value = Text(Fact["Value"]);
        Added.bRetainInSummary = Fact["bRetainInSummary"].get<bool>();
    }
    for (const FJson& State : Json["Indicators"]) Entry.Indicators.Add(static_cast<ERZ_WorldDebugState>(State.get<uint8>()));
    for (const FJson& Point : Json["FeaturePath"]) Entry.FeaturePath.Add(ToVector(Point));
    // One look-up for the nested object, whose members are then read through the reference.
    const FJson& PCG = Json["PCG"];
    Entry.PCG.PCGProfile = Text(PCG["PCGProfile"]);
    Entry.PCG.PCGGridSize = PCG["PCGGridSize"].get<uint32>();
    Entry.PCG.bPCGGenerated = PCG["bPCGGenerated"].get<bool>();
    Entry.PCG.PCGLastEvent = Text(PCG["PCGLastEvent"]);
    Entry.PCG.bHasEventAge = PCG["bHasEventAge"].get<bool>();
    Entry.PCG.PCGEventAge = PCG["PCGEventAge"].get<double>();
    const FJson& Net = Json["Replication"];
    Entry.Replication.bNetActor = Net["bNetActor"].get<bool>();
    Entry.Replication.NetKind = static_cast<ERZ_WorldDebugNetKind>(Net["NetKind"].get<uint8>());
    Entry.Replication.NetActorClass = Text(Net["NetActorClass"]);
    Entry.Replication.NetCullDistance = Net["NetCullDistance"].get<double>();
    for (const FJson& Source : Json["Spatial"]["NativeSources"]) Entry.Spatial.NativeSources.Add(Text(Source));
}

// Turns the whole frame into one document, from the innermost lists outwards. The fixture uses it
// once, and the CBOR encode benchmark calls it in each iteration, where building the document is
// part of the measured reference time.
FJson FrameToJson(const FRZ_WorldDebugFrame& Frame)
{
    FJson Stats = FJson::array();
    for (const FRZ_WorldDebugStatGroup& Group : Frame.Stats)
    {
        FJson Columns = FJson::array();
        // Two pairs in braces give one object with Id and Label. The receiver has to be an array
        // for this: push_back on an object would try to treat a two-element list as a key and its
        // value.
        for (const FRZ_WorldDebugStatColumn& Column : Group.Columns) Columns.push_back({{"Id", Column.Id.ToString().ToStdString()}, {"Label", Std(Column.Label)}});
        FJson Rows = FJson::array();
        for (const FRZ_WorldDebugStatRow& Row : Group.Rows)
        {
            FJson Values = FJson::array();
            for (const FRZ_WorldDebugStatValue& Value : Row.Values) Values.push_back({{"Kind", static_cast<uint8>(Value.Kind)}, {"Count", Value.Count}});
            Rows.push_back({{"Key", Std(Row.Key)}, {"Label", Std(Row.Label)}, {"Values", std::move(Values)}});
        }
        Stats.push_back({{"Id", Std(Group.Id)}, {"Label", Std(Group.Label)}, {"Scope", Std(Group.Scope)}, {"Columns", std::move(Columns)}, {"Rows", std::move(Rows)}});
    }
    FJson Entries = FJson::array();
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries) Entries.push_back(EntryToJson(Entry));
    FJson Omissions = FJson::array();
    // The first element is a number, so this list becomes a two-element array, such as [layer,
    // 64], and not an object. JSON object keys must be strings, which the layer number is not;
    // FrameFromJson reads the pair by position.
    for (const auto& Pair : Frame.LayerOmissions) Omissions.push_back({static_cast<uint8>(Pair.Key), Pair.Value});
    return {{"Stats", std::move(Stats)},
            {"StatsCapturedAt", Frame.StatsCapturedAt},
            {"Availability", FJson::array({{{"Label", Std(Frame.Availability[0].Label)}, {"Value", Std(Frame.Availability[0].Value)}}})},
            {"Observer", Std(Frame.Observer)},
            {"CapturedAt", Frame.CapturedAt},
            {"CoverageCenter", FJson::array({Frame.CoverageCenter.X, Frame.CoverageCenter.Y})},
            {"CoverageExtent", FJson::array({Frame.CoverageExtent.X, Frame.CoverageExtent.Y})},
            {"WorldSize", Frame.WorldSize},
            {"Omitted", Frame.Omitted},
            {"LayerOmissions", std::move(Omissions)},
            {"Query", {{"SelectedKey", Std(Frame.Query.SelectedKey)}}},
            {"Entries", std::move(Entries)}};
}

// The inverse of FrameToJson. The frame must be fresh, since tables, facts and entries are
// appended; a second call on the same frame would double them.
void FrameFromJson(const FJson& Json, FRZ_WorldDebugFrame& Frame)
{
    for (const FJson& Table : Json["Stats"])
    {
        FRZ_WorldDebugStatGroup& Group = Frame.Stats.AddDefaulted_GetRef();
        Group.Id = Text(Table["Id"]);
        Group.Label = Text(Table["Label"]);
        Group.Scope = Text(Table["Scope"]);
        for (const FJson& Column : Table["Columns"])
        {
            Group.Columns.Add(FRZ_WorldDebugStatColumn(FName(Column["Id"].get_ref<const std::string&>().c_str()), Text(Column["Label"])));
        }
        for (const FJson& Row : Table["Rows"])
        {
            // Group and Added point into the arrays that hold them. They stay valid because
            // nothing is appended to Frame.Stats while Group is in use, nor to Group.Rows while
            // Added is.
            FRZ_WorldDebugStatRow& Added = Group.Rows.AddDefaulted_GetRef();
            Added.Key = Text(Row["Key"]);
            Added.Label = Text(Row["Label"]);
            for (const FJson& Value : Row["Values"])
            {
                FRZ_WorldDebugStatValue& Cell = Added.Values.AddDefaulted_GetRef();
                Cell.Kind = static_cast<ERZ_WorldDebugStatValueKind>(Value["Kind"].get<uint8>());
                Cell.Count = Value["Count"].get<int32>();
            }
        }
    }
    Frame.StatsCapturedAt = Json["StatsCapturedAt"].get<double>();
    for (const FJson& Fact : Json["Availability"]) Frame.Availability.Emplace(Text(Fact["Label"]), Text(Fact["Value"]));
    Frame.Observer = Text(Json["Observer"]);
    Frame.CapturedAt = Json["CapturedAt"].get<double>();
    Frame.CoverageCenter = FVector2D(Json["CoverageCenter"][0].get<double>(), Json["CoverageCenter"][1].get<double>());
    Frame.CoverageExtent = FVector2D(Json["CoverageExtent"][0].get<double>(), Json["CoverageExtent"][1].get<double>());
    Frame.WorldSize = Json["WorldSize"].get<double>();
    Frame.Omitted = Json["Omitted"].get<int32>();
    for (const FJson& Pair : Json["LayerOmissions"]) Frame.LayerOmissions.Add(static_cast<ERZ_WorldDebugLayer>(Pair[0].get<uint8>()), Pair[1].get<int32>());
    Frame.Query.SelectedKey = Text(Json["Query"]["SelectedKey"]);
    // Makes room for all the entries at once, so the array does not grow and move its large
    // elements while they are being filled.
    Frame.Entries.Reserve(static_cast<int32>(Json["Entries"].size()));
    for (const FJson& Entry : Json["Entries"]) EntryFromJson(Entry, Frame.Entries.AddDefaulted_GetRef());
}

// The data the benchmarks share: the frame as a receiver holds it, and its two encoded forms. The
// constructor does all the work, and afterwards the benchmarks only read it.
struct FFixture
{
    FRZ_WorldDebugFrame Frame;
    TArray<uint8> Report;
    std::vector<uint8> Cbor;
    FString Failure;
    bool bOk = false;

    FFixture()
    {
        TArray<uint8> First;
        // The steps depend on each other from left to right, and the first one that fails stops
        // the chain. Encoding the decoded frame again must give exactly the first report's bytes;
        // this shows that the round trip lost nothing the encoder writes. The count at the end
        // catches entries that were already dropped by the first encode, which the byte comparison
        // could not see.
        bOk = FRZ_WorldDebugReportCodec::Encode(MakeFrame(), First, false, &Failure) && FRZ_WorldDebugReportCodec::Decode(First, Frame, &Failure) &&
              FRZ_WorldDebugReportCodec::Encode(Frame, Report, false, &Failure) && Report == First && Frame.Entries.Num() == Entries;
        // Written from the decoded frame, not from a new MakeFrame, so that the CBOR form
        // describes the same records as Report.
        Cbor = FJson::to_cbor(FrameToJson(Frame));
        // A mismatch in bytes or count is not a codec error and leaves no message, so this text
        // gives the numbers that tell the two apart: fewer entries than expected, or two different
        // sizes.
        if (!bOk && Failure.IsEmpty())
        {
            Failure = FString::Printf("%d of %d observations travelled in %d bytes (%d omitted); encoded again, %d bytes", Frame.Entries.Num(), Entries,
                                      First.Num(), Frame.Omitted, Report.Num());
        }
    }
};

// The static is built on the first call and kept until the program ends. The benchmarks call this
// before RunPaired, so the construction falls into no timed section.
const FFixture& GetFixture()
{
    static const FFixture Fixture;
    return Fixture;
}

// Called after the measurement. A broken fixture marks the benchmark as failed with its message,
// while a failure during the run itself only sets the "ok" counter to 0, so that counter has to be
// read together with the times.
void SetSizes(benchmark::State& State, const FFixture& Fixture, bool bOk)
{
    State.counters["report_bytes"] = static_cast<double>(Fixture.Report.Num());
    State.counters["cbor_bytes"] = static_cast<double>(Fixture.Cbor.size());
    State.counters["ok"] = bOk && Fixture.bOk ? 1.0 : 0.0;
    if (!Fixture.bOk) State.SkipWithError(Fixture.Failure.IsEmpty() ? "the maximal frame did not survive a round trip" : *Fixture.Failure);
}

bool Encode(const FRZ_WorldDebugFrame& Frame, TArray<uint8>& Report, FStopwatch& Watch)
{
    // The frame is taken by value; the copy is the caller's, not the codec's.
    FRZ_WorldDebugFrame Copy = Frame;
    // The watch starts after the deep copy, and MoveTemp keeps a second one out of the timed call.
    // The moved frame is the callee's parameter and is destroyed before Stop, so freeing whatever
    // it still holds counts as encoding time.
    Watch.Start();
    const bool bOk = FRZ_WorldDebugReportCodec::Encode(MoveTemp(Copy), Report, false);
    Watch.Stop();
    return bOk;
}

// The reference: one timed memcpy of the fixture's report into a buffer of its size.
void TimeMemcpy(FStopwatch& Watch, const FFixture& Fixture, std::vector<uint8>& Plain)
{
    Watch.Start();
    // The length comes from the destination, so the callers must size Plain to the report exactly;
    // a larger buffer would read past the report's end.
    std::memcpy(Plain.data(), Fixture.Report.GetData(), Plain.size());
    Watch.Stop();
    // Without this use of the result the compiler could drop the copy, and the reference time
    // would shrink to nothing.
    benchmark::DoNotOptimize(Plain.data());
}

void BM_EncodeMaximalFrameAgainstMemcpy(benchmark::State& State)
{
    const FFixture& Fixture = GetFixture();
    const FRZ_WorldDebugFrame& Frame = Fixture.Frame;
    TArray<uint8> Report;
    // Allocated and zero-filled here, so that the timed memcpy pays neither for the allocation nor
    // for the first write to the memory.
    std::vector<uint8> Plain(static_cast<size_t>(Fixture.Report.Num()));
    bool bOk = true;
    RunPaired(
        State, 1,
        [&](FStopwatch& Watch) {
            // Encode stands first so that it runs in every iteration. With bOk on the left, one
            // failure would short-circuit all later encodes and leave them unmeasured.
            bOk = Encode(Frame, Report, Watch) && bOk;
            benchmark::DoNotOptimize(Report.GetData());
        },
        [&](FStopwatch& Watch) { TimeMemcpy(Watch, Fixture, Plain); });
    // Compares the size of the last report only. A different size would mean that the encoder and
    // the memcpy did not handle the same amount of data.
    SetSizes(State, Fixture, bOk && Report.Num() == Fixture.Report.Num());
}
// With manual time the benchmark library uses the time the body reports, so the frame copy made
// before each encode stays out of the result.
BENCHMARK(BM_EncodeMaximalFrameAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One timed decode of the fixture's report; bOk stays true only while every decode succeeds whole.
void TimeDecode(FStopwatch& Watch, const FFixture& Fixture, bool& bOk)
{
    // A new frame for each call, so the decode pays for all its allocations. It is destroyed after
    // Stop, so releasing them is not measured.
    FRZ_WorldDebugFrame Frame;
    Watch.Start();
    // Decode stands first for the same reason as in the encode benchmark: an earlier failure must
    // not keep it from running.
    bOk = FRZ_WorldDebugReportCodec::Decode(Fixture.Report, Frame) && Frame.Entries.Num() == Entries && bOk;
    Watch.Stop();
    benchmark::DoNotOptimize(Frame.Entries.GetData());
}

void BM_DecodeMaximalFrameAgainstMemcpy(benchmark::State& State)
{
    const FFixture& Fixture = GetFixture();
    std::vector<uint8> Plain(static_cast<size_t>(Fixture.Report.Num()));
    bool bOk = true;
    RunPaired(
        State, 1,
        [&](FStopwatch& Watch) { TimeDecode(Watch, Fixture, bOk); },
        [&](FStopwatch& Watch) { TimeMemcpy(Watch, Fixture, Plain); });
    SetSizes(State, Fixture, bOk);
}
BENCHMARK(BM_DecodeMaximalFrameAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The receiver that keeps one frame from report to report: the decode reads over the last report's
// entries in place. entry_bytes is the size of one decoded entry structure (what a decode writes
// per entry before any text or list of it).
void BM_DecodeMaximalFrameInPlaceAgainstMemcpy(benchmark::State& State)
{
    const FFixture& Fixture = GetFixture();
    std::vector<uint8> Plain(static_cast<size_t>(Fixture.Report.Num()));
    // Lives across all iterations. The first decode finds it empty and has to allocate everything;
    // the later ones find the entries of the same report, so no text or list changes its length
    // between them.
    FRZ_WorldDebugFrame Kept;
    bool bOk = true;
    RunPaired(
        State, 1,
        [&](FStopwatch& Watch) {
            Watch.Start();
            bOk = FRZ_WorldDebugReportCodec::DecodeInPlace(Fixture.Report, Kept) && Kept.Entries.Num() == Entries && bOk;
            Watch.Stop();
            benchmark::DoNotOptimize(Kept.Entries.GetData());
        },
        [&](FStopwatch& Watch) { TimeMemcpy(Watch, Fixture, Plain); });
    SetSizes(State, Fixture, bOk);
    State.counters["entry_bytes"] = static_cast<double>(sizeof(FRZ_WorldDebugEntry));
}
BENCHMARK(BM_DecodeMaximalFrameInPlaceAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_EncodeMaximalFrameAgainstCbor(benchmark::State& State)
{
    const FFixture& Fixture = GetFixture();
    const FRZ_WorldDebugFrame& Frame = Fixture.Frame;
    TArray<uint8> Report;
    std::vector<uint8> Cbor;
    bool bOk = true;
    RunPaired(
        State, 1,
        [&](FStopwatch& Watch) {
            bOk = Encode(Frame, Report, Watch) && bOk;
            benchmark::DoNotOptimize(Report.GetData());
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            // The timed part covers building the document, writing it, destroying it and releasing
            // the previous buffer. The frame is only read through a reference, so no copy has to
            // be made before the watch starts.
            Cbor = FJson::to_cbor(FrameToJson(Frame));
            Watch.Stop();
            benchmark::DoNotOptimize(Cbor.data());
        });
    // The reference is checked by size as well, which would reveal a document that came out
    // different from the fixture's.
    SetSizes(State, Fixture, bOk && Cbor.size() == Fixture.Cbor.size());
}
BENCHMARK(BM_EncodeMaximalFrameAgainstCbor)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DecodeMaximalFrameAgainstCbor(benchmark::State& State)
{
    const FFixture& Fixture = GetFixture();
    bool bOk = true;
    RunPaired(
        State, 1,
        [&](FStopwatch& Watch) { TimeDecode(Watch, Fixture, bOk); },
        [&](FStopwatch& Watch) {
            FRZ_WorldDebugFrame Frame;
            Watch.Start();
            // The parsed document is a temporary that lives until the end of this statement, so
            // its destruction is timed along with the parsing and filling. Input that is not valid
            // CBOR would throw here instead of returning a failure.
            FrameFromJson(FJson::from_cbor(Fixture.Cbor), Frame);
            Watch.Stop();
            // The count is checked after Stop, and it feeds the same flag as the codec's side, so
            // "ok" is 1 only when both decoders delivered all the entries in each iteration.
            bOk = Frame.Entries.Num() == Entries && bOk;
            benchmark::DoNotOptimize(Frame.Entries.GetData());
        });
    SetSizes(State, Fixture, bOk);
}
BENCHMARK(BM_DecodeMaximalFrameAgainstCbor)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
