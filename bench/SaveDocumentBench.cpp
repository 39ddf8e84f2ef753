// Save documents of N records with 10 saved properties each: written through the property
// conversion (SaveStructToJson, the struct layouts and the compact JSON writer) and read back
// (the JSON reader, the layouts and LoadStructFromJson), against the JSON library (nlohmann::json)
// doing the same job by hand: the same structs written into its values and dumped, and its parse
// read back into the structs. BM_WriteVsLibrary and BM_ReadVsLibrary run the two alternately in one
// benchmark and print Ratio (save document / JSON library).
//
// The halves run beside the library doing the same step, alternated in one run (engine_us, ref_us
// and ratio = engine / library): BM_SaveDocument_BuildOnly against building the library's values
// of the records, BM_EngineJson_WriteOnly against dumping them, BM_EngineJson_ParseOnly against
// parsing the library's text, and BM_SaveDocument_ApplyOnly against reading the records back out
// of the parsed values.
#include "CoreMinimal.h"
#include "Dom/JsonBlockPool.h"
#include "Dom/JsonObject.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "RZ_JsonUtilities.h"
#include "RZ_SaveLoadObject.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/ReflectionBuilder.h"

#include "BenchReference.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

// Times how fast a set of generated records is turned into JSON text and back, once through the
// property reflection of the save path and once through nlohmann::json by hand. MakeRecords
// supplies the same values to both sides, and RecordKey gives each record the key under which
// either side stores it and finds it again. WriteDocument and ReadDocument carry the save path,
// LibraryBuild, LibraryWrite, LibraryApply and LibraryRead the library's. The benchmarks prepare
// their input before the timed part, and several of them compare the last title afterwards, so
// that a fast but broken round trip is reported as an error. A save object holds the struct
// layouts between calls, so it must go through BeginSave before records are saved and LoadFromJson
// before they are loaded.
enum class ERZBenchMood : uint8
{
    Calm,
    Busy,
    Sleepy,
};
DECLARE_ENUM(ERZBenchMood)

struct FRZBenchRecord
{
    // The fields are repeated by name in the property list, in LibraryBuild, in LibraryApply and
    // in BM_HandBuiltDocument. A field added here has to be added in all of them, or the compared
    // sides no longer do the same work.
    DECLARE_STRUCT(FRZBenchRecord)
    int32 Health = 0;
    float Hunger = 0.f;
    double Age = 0.0;
    int64 Seed = 0;
    bool bAwake = false;
    FString Title;
    FName Home;
    ERZBenchMood Mood = ERZBenchMood::Calm;
    TArray<int32> Slots;
    uint16 Level = 0;
};

// The library side stores a mood by the name registered here and looks it up by that name on
// reading, so each enumerator needs its own entry.
IMPLEMENT_ENUM(ERZBenchMood).Value("Calm", ERZBenchMood::Calm).Value("Busy", ERZBenchMood::Busy).Value("Sleepy", ERZBenchMood::Sleepy);
// SaveStructToJson and LoadStructFromJson reach the fields through this table, and both are called
// with CPF_SaveGame, the flag that every entry carries.
IMPLEMENT_STRUCT(FRZBenchRecord)
    .Property("Health", &ThisStruct::Health, CPF_SaveGame)
    .Property("Hunger", &ThisStruct::Hunger, CPF_SaveGame)
    .Property("Age", &ThisStruct::Age, CPF_SaveGame)
    .Property("Seed", &ThisStruct::Seed, CPF_SaveGame)
    .Property("bAwake", &ThisStruct::bAwake, CPF_SaveGame)
    .Property("Title", &ThisStruct::Title, CPF_SaveGame)
    .Property("Home", &ThisStruct::Home, CPF_SaveGame)
    .Property("Mood", &ThisStruct::Mood, CPF_SaveGame)
    .Property("Slots", &ThisStruct::Slots, CPF_SaveGame)
    .Property("Level", &ThisStruct::Level, CPF_SaveGame);

namespace
{
// Derives each value from the index alone, so every benchmark with the same Count works on equal
// records. Index 8 gives Health 92, Hunger 0.25, Age 12, Seed 8000024, bAwake false, "Gnome 8",
// "Burrow_8", Sleepy, Slots {3, 8, 8} and Level 8. A Count of 0 gives an empty vector, on which
// the benchmarks that look at the last record must not be run.
std::vector<FRZBenchRecord> MakeRecords(int32 Count)
{
    std::vector<FRZBenchRecord> Records(static_cast<size_t>(Count));
    for (int32 I = 0; I < Count; ++I)
    {
        FRZBenchRecord& R = Records[static_cast<size_t>(I)];
        R.Health = 100 - I % 100;
        // The steps of a quarter, from 0 to 1.5, are exact in binary, so widening them to double
        // for JSON adds no long tail of digits.
        R.Hunger = 0.25f * static_cast<float>(I % 7);
        R.Age = 1.5 * I;
        // The ll suffix makes the product 64 bits wide: index 99999 gives 99999299997, far beyond
        // int32 but still exact in a double.
        R.Seed = 1000003ll * I;
        R.bAwake = (I & 1) != 0;
        R.Title = FString::Printf("Gnome %d", I);
        // At most 64 different names occur, so names repeat across records while titles are all
        // different.
        R.Home = FName(*FString::Printf("Burrow_%d", I % 64));
        // The remainder is 0, 1 or 2, which matches the enumerators only as long as they keep
        // counting from zero without gaps.
        R.Mood = static_cast<ERZBenchMood>(I % 3);
        R.Slots = {I % 5, I % 11, I % 13};
        R.Level = static_cast<uint16>(I % 50);
    }
    return Records;
}

// The index fills the first part of the GUID and the other three parts are fixed, so different
// indices give different keys and the same index gives the same key again. Writers and readers
// both rely on that: nobody keeps a list of keys, each side recomputes them.
FString RecordKey(int32 Index)
{
    return FGuid(static_cast<uint32>(Index), 0x51AE, 0xD0C, 0x1D).ToString(EGuidFormats::Digits);
}

URZ_SaveLoadObject* MakeSaveObject()
{
    URZ_SaveLoadObject* SaveObject = NewObject<URZ_SaveLoadObject>();
    // The benchmarks hold the object by a raw pointer, which garbage collection does not see; the
    // root set keeps it alive.
    SaveObject->AddToRoot();
    SaveObject->SaveFileName = TEXT("BenchSlot");
    SaveObject->SerializedData = MakeShared<FJsonObject>();
    return SaveObject;
}

// The document of the records, as the save path builds it (pooled records, members reserved), and its text.
FString WriteDocument(URZ_SaveLoadObject* SaveObject, const std::vector<FRZBenchRecord>& Records)
{
    // Starts the layout bookkeeping of this save. It has to come before the first
    // SaveStructToJson, because the same save object is used again on every pass.
    SaveObject->StructLayoutManager.BeginSave();
    TSharedPtr<FJsonObject> Document = TW::Json::MakeJsonShared<FJsonObject>();
    // The object keeps this document after the function returns, which BM_EngineJson_WriteOnly
    // relies on. On a repeated call the assignment also lets go of the previous document, so that
    // release falls within the timed write.
    SaveObject->SerializedData = Document;
    // One place more than there are records, since WriteToJson gets the same document after the
    // loop. With the room reserved, the member table need not grow while records are added.
    Document->Values.Reserve(static_cast<int32>(Records.size()) + 1);
    for (size_t I = 0; I < Records.size(); ++I)
    {
        TSharedPtr<FJsonObject> Record = TW::Json::MakeJsonShared<FJsonObject>();
        // The record goes in while still empty. Document and loop share the same object, so what
        // SaveStructToJson adds next appears in the document too.
        Document->SetObjectField(RecordKey(static_cast<int32>(I)), Record);
        FRZ_JsonUtilities::SaveStructToJson(FRZBenchRecord::StaticStruct(), &Records[I], Record, SaveObject, CPF_SaveGame);
    }
    // Comes after the loop, when every record has passed through SaveStructToJson, and before the
    // text is made, so that what it adds to the document is part of the text.
    SaveObject->StructLayoutManager.WriteToJson(Document);
    FString Text;
    FJsonSerializer::Serialize(Document, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text));
    return Text;
}

// The size of Out decides how many records are looked up. An entry whose key is not in the
// document keeps the values it had.
void ReadDocument(URZ_SaveLoadObject* SaveObject, const FString& Text, std::vector<FRZBenchRecord>& Out)
{
    TSharedPtr<FJsonObject> Document;
    FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Document);
    SaveObject->SerializedData = Document;
    // The layouts must be loaded before the first record, because LoadStructFromJson is handed
    // this save object to interpret the records.
    SaveObject->StructLayoutManager.LoadFromJson(Document);
    for (size_t I = 0; I < Out.size(); ++I)
    {
        // Will point at the document's own shared pointer, not at a copy, so it is valid only
        // while Document lives and is not changed.
        const TSharedPtr<FJsonObject>* Record = nullptr;
        if (Document->TryGetObjectField(RecordKey(static_cast<int32>(I)), Record))
        {
            FRZ_JsonUtilities::LoadStructFromJson(FRZBenchRecord::StaticStruct(), &Out[I], *Record, SaveObject, CPF_SaveGame);
        }
    }
}

// The converted characters live in a temporary that ends with this statement; std::string copies
// them before that.
std::string ToStdString(const FString& Text)
{
    return std::string(TCHAR_TO_UTF8(*Text));
}

void BM_SaveDocument_Write(benchmark::State& State)
{
    const std::vector<FRZBenchRecord> Records = MakeRecords(static_cast<int32>(State.range(0)));
    URZ_SaveLoadObject* SaveObject = MakeSaveObject();
    // Overwritten on every pass, so the counter shows the text size of the last pass, not a sum.
    size_t Bytes = 0;
    for (auto _ : State)
    {
        const FString Text = WriteDocument(SaveObject, Records);
        Bytes = static_cast<size_t>(Text.NumBytes());
        benchmark::DoNotOptimize(Text);
    }
    State.counters["bytes"] = static_cast<double>(Bytes);
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_SaveDocument_Read(benchmark::State& State)
{
    const std::vector<FRZBenchRecord> Records = MakeRecords(static_cast<int32>(State.range(0)));
    URZ_SaveLoadObject* SaveObject = MakeSaveObject();
    const FString Text = WriteDocument(SaveObject, Records);
    // Starts with default records, whose titles are empty. That is what lets the check after the
    // loop notice a read that applied nothing.
    std::vector<FRZBenchRecord> Loaded(Records.size());
    for (auto _ : State)
    {
        ReadDocument(SaveObject, Text, Loaded);
        benchmark::DoNotOptimize(Loaded.data());
    }
    // Compares only the last title as a cheap sign that the read reached the end; with 10000
    // records it must be "Gnome 9999".
    if (Loaded.back().Title != Records.back().Title) State.SkipWithError("the document did not read back");
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

// The JSON library by hand: the records under their keys, each value by name.
nlohmann::json LibraryBuild(const std::vector<FRZBenchRecord>& Records)
{
    // Made an object explicitly, so that zero records still give {} and not null.
    nlohmann::json Document = nlohmann::json::object();
    for (size_t I = 0; I < Records.size(); ++I)
    {
        const FRZBenchRecord& R = Records[I];
        // The subscript inserts a null value, which becomes an object at the first named
        // assignment below. The library's default object is an ordered map, so the reference stays
        // valid while members are added.
        nlohmann::json& Record = Document[ToStdString(RecordKey(static_cast<int32>(I)))];
        Record["Health"] = R.Health;
        Record["Hunger"] = R.Hunger;
        Record["Age"] = R.Age;
        Record["Seed"] = R.Seed;
        Record["bAwake"] = R.bAwake;
        Record["Title"] = ToStdString(R.Title);
        Record["Home"] = ToStdString(R.Home.ToString());
        Record["Mood"] = ToStdString(StaticEnum<ERZBenchMood>()->GetNameStringByValue(static_cast<int64>(R.Mood)));
        // Assigning an array first makes an empty Slots come out as [] instead of null.
        nlohmann::json& Slots = Record["Slots"] = nlohmann::json::array();
        for (const int32 Slot : R.Slots) Slots.push_back(Slot);
        Record["Level"] = R.Level;
    }
    return Document;
}

std::string LibraryWrite(const std::vector<FRZBenchRecord>& Records)
{
    // dump without an argument writes no indentation or line breaks, the counterpart of the
    // condensed print policy on the save path.
    return LibraryBuild(Records).dump();
}

// One record's values out of the library's parsed object.
void LibraryApply(const nlohmann::json& Record, FRZBenchRecord& R)
{
    // value returns the second argument when the key is absent, so a missing number or flag leaves
    // the field as it was. A value of an incompatible type throws.
    R.Health = Record.value("Health", R.Health);
    R.Hunger = Record.value("Hunger", R.Hunger);
    R.Age = Record.value("Age", R.Age);
    R.Seed = Record.value("Seed", R.Seed);
    R.bAwake = Record.value("bAwake", R.bAwake);
    // Unlike the numbers, a missing title or home becomes empty, since the fallback is an empty
    // string.
    R.Title = FString(UTF8_TO_TCHAR(Record.value("Title", std::string()).c_str()));
    R.Home = FName(UTF8_TO_TCHAR(Record.value("Home", std::string()).c_str()));
    int64 Mood = StaticEnum<ERZBenchMood>()->GetValueByNameString(FString(UTF8_TO_TCHAR(Record.value("Mood", std::string()).c_str())));
    // An unknown name gives INDEX_NONE, and the mood then stays as it was instead of being cast
    // from an invalid number.
    if (Mood != INDEX_NONE) R.Mood = static_cast<ERZBenchMood>(Mood);
    // The benchmarks read into the same records on every pass. Without the reset, three slots
    // would become six on the second pass. It stands before the lookup, so a record without Slots
    // ends up with none.
    R.Slots.Reset();
    if (const auto Slots = Record.find("Slots"); Slots != Record.end())
    {
        for (const nlohmann::json& Slot : *Slots) R.Slots.Add(Slot.get<int32>());
    }
    R.Level = Record.value("Level", R.Level);
}

void LibraryRead(const std::string& Text, std::vector<FRZBenchRecord>& Out)
{
    // parse throws on malformed text, so the loop below runs only on a complete document.
    const nlohmann::json Document = nlohmann::json::parse(Text);
    for (size_t I = 0; I < Out.size(); ++I)
    {
        const auto Found = Document.find(ToStdString(RecordKey(static_cast<int32>(I))));
        if (Found != Document.end()) LibraryApply(*Found, Out[I]);
    }
}

// The two halves of writing: the reflection walk that builds the document, and the engine's writer.
// Beside the library building its values of the same records.
void BM_SaveDocument_BuildOnly(benchmark::State& State)
{
    const std::vector<FRZBenchRecord> Records = MakeRecords(static_cast<int32>(State.range(0)));
    URZ_SaveLoadObject* SaveObject = MakeSaveObject();
    size_t Members = 0;
    TW::Bench::RunAgainstReference(
        State,
        [&] {
            // Repeats the loop of WriteDocument but stops before WriteToJson and the serialising,
            // so that only the building of the records is measured. For the same reason the
            // reserve below has no extra place.
            SaveObject->StructLayoutManager.BeginSave();
            TSharedPtr<FJsonObject> Document = TW::Json::MakeJsonShared<FJsonObject>();
            Document->Values.Reserve(static_cast<int32>(Records.size()));
            for (size_t I = 0; I < Records.size(); ++I)
            {
                TSharedPtr<FJsonObject> Record = TW::Json::MakeJsonShared<FJsonObject>();
                Document->SetObjectField(RecordKey(static_cast<int32>(I)), Record);
                FRZ_JsonUtilities::SaveStructToJson(FRZBenchRecord::StaticStruct(), &Records[I], Record, SaveObject, CPF_SaveGame);
            }
            benchmark::DoNotOptimize(Document);
        },
        [&] {
            nlohmann::json Document = LibraryBuild(Records);
            // Two records with the same key would share one member, so a count below the number of
            // records reveals colliding keys.
            Members = Document.size();
            benchmark::DoNotOptimize(Document);
        });
    if (Members != Records.size()) State.SkipWithError("the library's document lacks records");
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

// The same document built by hand, without the reflection walk: what the document itself costs.
void BM_HandBuiltDocument(benchmark::State& State)
{
    const std::vector<FRZBenchRecord> Records = MakeRecords(static_cast<int32>(State.range(0)));
    for (auto _ : State)
    {
        // Uses plain MakeShared, where WriteDocument takes its objects from MakeJsonShared; the
        // difference to BM_SaveDocument_BuildOnly therefore includes the way of allocating as well
        // as the reflection walk.
        TSharedPtr<FJsonObject> Document = MakeShared<FJsonObject>();
        for (size_t I = 0; I < Records.size(); ++I)
        {
            const FRZBenchRecord& R = Records[I];
            TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
            Document->SetObjectField(RecordKey(static_cast<int32>(I)), Record);
            TArray<TSharedPtr<FJsonValue>> Slots;
            for (int32 Slot : R.Slots) Slots.Add(MakeShared<FJsonValueNumber>(Slot));
            // The values are stored by position, without names, in the order of the property list.
            // The number 10 below is the count of these Add calls.
            TArray<TSharedPtr<FJsonValue>> Values;
            Values.Reserve(10);
            Values.Add(MakeShared<FJsonValueNumber>(R.Health));
            Values.Add(MakeShared<FJsonValueNumber>(static_cast<double>(R.Hunger)));
            Values.Add(MakeShared<FJsonValueNumber>(R.Age));
            Values.Add(MakeShared<FJsonValueNumber>(R.Seed));
            Values.Add(MakeShared<FJsonValueBoolean>(R.bAwake));
            Values.Add(MakeShared<FJsonValueString>(R.Title));
            Values.Add(MakeShared<FJsonValueString>(R.Home.ToString()));
            Values.Add(MakeShared<FJsonValueString>(StaticEnum<ERZBenchMood>()->GetNameStringByValue(static_cast<int64>(R.Mood))));
            Values.Add(MakeShared<FJsonValueArray>(std::move(Slots)));
            Values.Add(MakeShared<FJsonValueNumber>(R.Level));
            // The array is moved into the value, so the ten shared pointers are not copied.
            Record->SetField(TEXT("Data"), MakeShared<FJsonValueArray>(std::move(Values)));
        }
        benchmark::DoNotOptimize(Document);
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

// Beside the library dumping its values of the same records.
void BM_EngineJson_WriteOnly(benchmark::State& State)
{
    const std::vector<FRZBenchRecord> Records = MakeRecords(static_cast<int32>(State.range(0)));
    URZ_SaveLoadObject* SaveObject = MakeSaveObject();
    // Called for its side effect: the returned text is dropped, and the finished document is taken
    // from SerializedData on the next line.
    WriteDocument(SaveObject, Records);
    const TSharedPtr<FJsonObject> Document = SaveObject->SerializedData;
    // Both documents are built once, ahead of the measurement, so that each side times nothing but
    // turning existing values into text.
    const nlohmann::json LibraryDocument = LibraryBuild(Records);
    size_t EngineBytes = 0;
    size_t LibraryBytes = 0;
    TW::Bench::RunAgainstReference(
        State,
        [&] {
            FString Text;
            FJsonSerializer::Serialize(Document, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text));
            EngineBytes = static_cast<size_t>(Text.NumBytes());
            benchmark::DoNotOptimize(Text);
        },
        [&] {
            std::string Text = LibraryDocument.dump();
            LibraryBytes = Text.size();
            benchmark::DoNotOptimize(Text);
        });
    State.counters["engine_bytes"] = static_cast<double>(EngineBytes);
    State.counters["ref_bytes"] = static_cast<double>(LibraryBytes);
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

// The two halves of reading: the engine's reader, and the reflection walk over the parsed document.
// Beside the library parsing its text of the same records.
void BM_EngineJson_ParseOnly(benchmark::State& State)
{
    const std::vector<FRZBenchRecord> Records = MakeRecords(static_cast<int32>(State.range(0)));
    URZ_SaveLoadObject* SaveObject = MakeSaveObject();
    const FString Text = WriteDocument(SaveObject, Records);
    const std::string LibraryText = LibraryWrite(Records);
    bool bParsed = true;
    TW::Bench::RunAgainstReference(
        State,
        [&] {
            TSharedPtr<FJsonObject> Document;
            // The call stands to the left of && on purpose. With bParsed first, one failure would
            // skip the parsing on all later passes and the times would mean nothing. The flag
            // still stays false once it has become false.
            bParsed = FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Document) && bParsed;
            benchmark::DoNotOptimize(Document);
        },
        [&] {
            nlohmann::json Document = nlohmann::json::parse(LibraryText);
            // Broken text would already have thrown in parse, so the size check covers text that
            // is valid but lacks records.
            bParsed = Document.size() == Records.size() && bParsed;
            benchmark::DoNotOptimize(Document);
        });
    if (!bParsed) State.SkipWithError("a text did not parse");
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_SaveDocument_ApplyOnly(benchmark::State& State)
{
    const std::vector<FRZBenchRecord> Records = MakeRecords(static_cast<int32>(State.range(0)));
    URZ_SaveLoadObject* SaveObject = MakeSaveObject();
    const FString Text = WriteDocument(SaveObject, Records);
    TSharedPtr<FJsonObject> Document;
    FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Document);
    // ReadDocument does this on every read; here it happens once beforehand, so its cost is left
    // out of the applying.
    SaveObject->StructLayoutManager.LoadFromJson(Document);
    // Each entry points into Document, which therefore has to stay alive and unchanged until the
    // measurement ends. The measured loop dereferences the entries directly and counts on
    // WriteDocument having stored every key.
    std::vector<const TSharedPtr<FJsonObject>*> Entries(Records.size(), nullptr);
    for (size_t I = 0; I < Records.size(); ++I) Document->TryGetObjectField(RecordKey(static_cast<int32>(I)), Entries[I]);
    // The library's parsed values, each record found beforehand as well.
    const nlohmann::json LibraryDocument = nlohmann::json::parse(LibraryWrite(Records));
    std::vector<const nlohmann::json*> LibraryEntries(Records.size(), nullptr);
    // at throws when a key is absent, so every pointer is set once this loop is done. The document
    // is const, which keeps the addresses stable.
    for (size_t I = 0; I < Records.size(); ++I) LibraryEntries[I] = &LibraryDocument.at(ToStdString(RecordKey(static_cast<int32>(I))));
    std::vector<FRZBenchRecord> Loaded(Records.size());
    // Each side fills records of its own, so the check at the end can tell whether both worked;
    // with a shared vector one side could hide the other's failure.
    std::vector<FRZBenchRecord> LibraryLoaded(Records.size());
    TW::Bench::RunAgainstReference(
        State,
        [&] {
            for (size_t I = 0; I < Loaded.size(); ++I)
            {
                FRZ_JsonUtilities::LoadStructFromJson(FRZBenchRecord::StaticStruct(), &Loaded[I], *Entries[I], SaveObject, CPF_SaveGame);
            }
            benchmark::DoNotOptimize(Loaded.data());
        },
        [&] {
            for (size_t I = 0; I < LibraryLoaded.size(); ++I) LibraryApply(*LibraryEntries[I], LibraryLoaded[I]);
            benchmark::DoNotOptimize(LibraryLoaded.data());
        });
    if (Loaded.back().Title != Records.back().Title || LibraryLoaded.back().Title != Records.back().Title)
    {
        State.SkipWithError("the records did not read back");
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

// The timed part is LibraryWrite, so it covers building the library's values as well as dumping
// them, the counterpart of BM_SaveDocument_Write.
void BM_LibraryDump(benchmark::State& State)
{
    const std::vector<FRZBenchRecord> Records = MakeRecords(static_cast<int32>(State.range(0)));
    for (auto _ : State)
    {
        std::string Text = LibraryWrite(Records);
        benchmark::DoNotOptimize(Text);
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

// Each pass parses the text and applies the values to the records, as BM_SaveDocument_Read does on
// the save path.
void BM_LibraryParse(benchmark::State& State)
{
    const std::vector<FRZBenchRecord> Records = MakeRecords(static_cast<int32>(State.range(0)));
    const std::string Text = LibraryWrite(Records);
    std::vector<FRZBenchRecord> Loaded(Records.size());
    for (auto _ : State)
    {
        LibraryRead(Text, Loaded);
        benchmark::DoNotOptimize(Loaded.data());
    }
    if (Loaded.back().Title != Records.back().Title) State.SkipWithError("the library's text did not read back");
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

// Both ways in one benchmark, alternating which goes first.
template <typename FOurs, typename FLibrary>
void RunSideBySide(benchmark::State& State, FOurs&& Ours, FLibrary&& Library)
{
    double OursSeconds = 0.0;
    double LibrarySeconds = 0.0;
    // Flips after every iteration, so that neither side always runs with the caches and memory the
    // other has just left behind.
    bool bOursFirst = true;
    for (auto _ : State)
    {
        for (int32 Turn = 0; Turn < 2; ++Turn)
        {
            const auto Start = std::chrono::steady_clock::now();
            // True when this turn belongs to the save document. In the first iteration bOursFirst
            // is true, so turn 0 is ours and turn 1 the library's; in the second it is false, so
            // turn 0 compares unequal and goes to the library, and turn 1 is ours.
            const bool bOurTurn = (Turn == 0) == bOursFirst;
            if (bOurTurn) Ours();
            else Library();
            // The clock is read before the sum is updated, so the bookkeeping stays out of the
            // measured time.
            const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
            (bOurTurn ? OursSeconds : LibrarySeconds) += Seconds;
        }
        bOursFirst = !bOursFirst;
    }
    const double Iterations = static_cast<double>(State.iterations());
    State.counters["SaveDocumentSeconds"] = OursSeconds / Iterations;
    State.counters["JsonLibrarySeconds"] = LibrarySeconds / Iterations;
    // Total over total, not a mean of single ratios: 0.6 seconds against 0.3 gives 2, meaning the
    // save document took twice as long. The test avoids a division by zero.
    State.counters["Ratio"] = LibrarySeconds > 0.0 ? OursSeconds / LibrarySeconds : 0.0;
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_WriteVsLibrary(benchmark::State& State)
{
    const std::vector<FRZBenchRecord> Records = MakeRecords(static_cast<int32>(State.range(0)));
    URZ_SaveLoadObject* SaveObject = MakeSaveObject();
    // Each lambda drops its text before it returns, so releasing the text counts for both sides
    // alike.
    RunSideBySide(
        State, [&]() { benchmark::DoNotOptimize(WriteDocument(SaveObject, Records)); },
        [&]() { benchmark::DoNotOptimize(LibraryWrite(Records)); });
}

void BM_ReadVsLibrary(benchmark::State& State)
{
    const std::vector<FRZBenchRecord> Records = MakeRecords(static_cast<int32>(State.range(0)));
    URZ_SaveLoadObject* SaveObject = MakeSaveObject();
    const FString Text = WriteDocument(SaveObject, Records);
    const std::string LibraryText = LibraryWrite(Records);
    // One vector serves both sides. Their values are equal, so each side overwrites what the other
    // left with the same contents.
    std::vector<FRZBenchRecord> Loaded(Records.size());
    RunSideBySide(
        State, [&]() { ReadDocument(SaveObject, Text, Loaded); }, [&]() { LibraryRead(LibraryText, Loaded); });
}
}

// Arg is the number of records that State.range(0) returns. Both sizes are above zero, which the
// checks of the last record need.
BENCHMARK(BM_SaveDocument_Write)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryDump)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocument_Read)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryParse)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// UseManualTime belongs to the benchmarks that go through RunAgainstReference: the library then
// reports the time handed to it for each iteration instead of measuring the whole loop body, which
// holds both sides.
BENCHMARK(BM_SaveDocument_BuildOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_HandBuiltDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineJson_WriteOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_EngineJson_ParseOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SaveDocument_ApplyOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
// Without manual time, the reported time of this benchmark and the next covers both sides
// together; the separate times are in the counters.
BENCHMARK(BM_WriteVsLibrary)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVsLibrary)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
