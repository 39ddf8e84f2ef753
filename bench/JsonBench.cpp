// The engine's JSON documents against the JSON library's own: building a document of N records
// with 10 members each, writing it as compact text and reading that text back, and looking members up.
#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Serialization/JsonSerializer.h"

#include "BenchReference.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace
{
// Builds the same records twice, as an engine FJsonObject tree and as an nlohmann::json tree, and
// times building, writing, parsing and looking up on each. Every benchmark does its setup first,
// then hands RunAgainstReference the engine's work followed by the library's. The text from
// WriteText feeds both parsers and is also the source of the library document in the write
// benchmark. The two builders must stay in step member by member, or the sides no longer do equal
// work and the lookup sums stop agreeing.
FString RecordKey(int32 Index)
{
    // The index fills the first eight hex digits and the tail is fixed, so keys are 32 characters
    // long and differ per record: index 255 gives 000000FF and then the tail.
    return FString::Printf("%08X000051AE00000D0C0000001D", static_cast<uint32>(Index));
}

TSharedPtr<FJsonObject> BuildDocument(int32 Count)
{
    TSharedPtr<FJsonObject> Document = MakeShared<FJsonObject>();
    for (int32 I = 0; I < Count; ++I)
    {
        TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
        // Falls from 100 to 1 and starts again: I = 99 gives 1, I = 100 gives 100.
        Record->SetNumberField(TEXT("Health"), 100 - I % 100);
        Record->SetNumberField(TEXT("Hunger"), 0.25 * (I % 7));
        // 0.1 has no exact binary form, so this member exercises fractions that the quarters of
        // Hunger do not.
        Record->SetNumberField(TEXT("Age"), 1.5 * I + 0.1);
        // The double factor keeps the product out of int32, which would overflow from I = 2148 on.
        Record->SetNumberField(TEXT("Seed"), 1000003.0 * I);
        Record->SetBoolField(TEXT("bAwake"), (I & 1) != 0);
        Record->SetStringField(TEXT("Title"), FString::Printf("Gnome %d", I));
        Record->SetStringField(TEXT("Home"), FString::Printf("Burrow_%d", I % 64));
        Record->SetStringField(TEXT("Mood"), (I % 3) == 0 ? TEXT("Calm") : TEXT("Busy"));
        TArray<TSharedPtr<FJsonValue>> Slots;
        Slots.Add(MakeShared<FJsonValueNumber>(I % 5));
        Slots.Add(MakeShared<FJsonValueNumber>(I % 11));
        Slots.Add(MakeShared<FJsonValueNumber>(I % 13));
        Record->SetArrayField(TEXT("Slots"), Slots);
        Record->SetNumberField(TEXT("Level"), I % 50);
        Document->SetObjectField(RecordKey(I), Record);
    }
    return Document;
}

nlohmann::json BuildLibraryDocument(int32 Count)
{
    // Made an object up front, so a count of 0 gives {} rather than null.
    nlohmann::json Document = nlohmann::json::object();
    for (int32 I = 0; I < Count; ++I)
    {
        nlohmann::json Record = nlohmann::json::object();
        Record["Health"] = 100 - I % 100;
        Record["Hunger"] = 0.25 * (I % 7);
        Record["Age"] = 1.5 * I + 0.1;
        Record["Seed"] = 1000003.0 * I;
        Record["bAwake"] = (I & 1) != 0;
        // The std::string copies the characters before the temporary FString is destroyed at the
        // end of the statement.
        Record["Title"] = std::string(*FString::Printf("Gnome %d", I));
        Record["Home"] = std::string(*FString::Printf("Burrow_%d", I % 64));
        Record["Mood"] = (I % 3) == 0 ? "Calm" : "Busy";
        Record["Slots"] = nlohmann::json::array({I % 5, I % 11, I % 13});
        Record["Level"] = I % 50;
        Document[RecordKey(I).ToStdString()] = std::move(Record);
    }
    return Document;
}

FString WriteText(const TSharedPtr<FJsonObject>& Document)
{
    FString Text;
    // The condensed policy writes no indentation or line breaks, which matches dump() called
    // without an indent.
    FJsonSerializer::Serialize(Document, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text));
    return Text;
}

// Building, writing and reading run beside the library doing the same, alternated in one run
// ("ratio" is engine / library).
void BM_Json_Build(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    // Each temporary document dies inside its callable, so freeing the tree belongs to the
    // measured work on both sides.
    TW::Bench::RunAgainstReference(
        State, [&] { benchmark::DoNotOptimize(BuildDocument(Count)); },
        [&] { benchmark::DoNotOptimize(BuildLibraryDocument(Count)); });
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_Json_Write(benchmark::State& State)
{
    const TSharedPtr<FJsonObject> Document = BuildDocument(static_cast<int32>(State.range(0)));
    // Parsed from the engine's own text, so both sides write the same values.
    const nlohmann::json Library = nlohmann::json::parse(WriteText(Document).ToStdString());
    size_t Bytes = 0;
    size_t LibraryBytes = 0;
    TW::Bench::RunAgainstReference(
        State,
        [&] {
            const FString Text = WriteText(Document);
            // Assigned, not added up: each run writes the same document, so the last size is the
            // size of one.
            Bytes = static_cast<size_t>(Text.NumBytes());
            benchmark::DoNotOptimize(Text);
        },
        [&] {
            const std::string Text = Library.dump();
            LibraryBytes = Text.size();
            benchmark::DoNotOptimize(Text);
        });
    State.counters["bytes"] = static_cast<double>(Bytes);
    State.counters["ref_bytes"] = static_cast<double>(LibraryBytes);
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_Json_Parse(benchmark::State& State)
{
    const FString Text = WriteText(BuildDocument(static_cast<int32>(State.range(0))));
    const std::string LibraryText = Text.ToStdString();
    bool bRead = true;
    TW::Bench::RunAgainstReference(
        State,
        [&] {
            TSharedPtr<FJsonObject> Document;
            // Deserialize stands left of && so that it still runs after an earlier failure; the
            // other way round, a false bRead would skip the parsing.
            bRead = FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Document) && bRead;
            benchmark::DoNotOptimize(Document);
        },
        [&] { benchmark::DoNotOptimize(nlohmann::json::parse(LibraryText)); });
    if (!bRead) State.SkipWithError("the text did not read back");
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

// Members looked up by name in the large top-level object and in each record, against the JSON
// library's find on its own document of the same records, in the same iterations and in alternating
// order ("ratio" is engine / library). The engine's names ignore case, so it is asked in lower case;
// the library's are exact, so it is asked with the names as written.
void BM_Json_Lookup(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    const TSharedPtr<FJsonObject> Document = BuildDocument(Count);
    const nlohmann::json Library = BuildLibraryDocument(Count);
    TArray<FString> Keys;
    std::vector<std::string> LibraryKeys;
    for (int32 I = 0; I < Count; ++I)
    {
        // Both key lists are made before the timed part, so formatting keys does not count as
        // lookup.
        Keys.Add(RecordKey(I).ToLower());
        LibraryKeys.push_back(RecordKey(I).ToStdString());
    }
    double Sum = 0.0;
    double LibrarySum = 0.0;
    TW::Bench::RunAgainstReference(
        State,
        [&]
        {
            for (const FString& Key : Keys)
            {
                const TSharedPtr<FJsonObject>* Record = nullptr;
                // A key that is not found adds nothing, so a miss shows up as unequal sums unless
                // that record's level is 0.
                if (Document->TryGetObjectField(Key, Record)) Sum += (*Record)->GetNumberField(TEXT("level"));
            }
        },
        [&]
        {
            for (const std::string& Key : LibraryKeys)
            {
                const auto Record = Library.find(Key);
                if (Record == Library.end()) continue;
                const auto Level = Record->find("Level");
                if (Level != Record->end()) LibrarySum += Level->get<double>();
            }
        });
    // Levels are whole numbers from 0 to 49, so the double sums are exact and can be compared with
    // ==.
    State.counters["same"] = Sum == LibrarySum ? 1 : 0;
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

}

// UseManualTime reports the time handed to the state instead of the whole loop, in which both
// sides run.
BENCHMARK(BM_Json_Build)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Json_Write)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Json_Parse)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Json_Lookup)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_MAIN();
