// Saving and loading worlds of N actors with 10 saved properties each. A save collects on the game
// thread (GUIDs and copies of the saved values) and builds, serialises and writes the document on a
// background task; the save benchmark reports both shares (GameThreadSeconds, BackgroundSeconds,
// GameThreadShare per save) as the median of five repetitions. The goal: the game thread's share
// under a third. The load benchmarks read the file and restore the actors: in place (the actors of
// this run) and by spawning them anew.
//
// BM_SaveWorld and BM_LoadWorldInPlace run beside nlohmann::json doing the same step by hand,
// alternated in one run (engine_us, ref_us, ratio = save system / library): the actors' values
// collected into its objects under their GUIDs, dumped and written through a temporary file renamed
// into place, synced as the save system's write is; and the file read, parsed and its values applied
// to the actors found by GUID. The save's GameThreadVsLibrary is its game thread's share against the
// library's whole save.
//
// BM_SaveVsJsonLibrary and BM_LoadVsJsonLibrary do the same job both ways in one run, alternating
// which goes first: the save system, and the JSON library used by hand as a user would (collect the
// actors' values into JSON objects, dump them compactly, write through a temporary file renamed into
// place, synced as the save system's write is; read the file, parse it, apply the values to the
// actors found by GUID). They print both
// times and Ratio (save system / JSON library); the goal is a ratio of at most 2. Sizes 10^3 to
// 10^5; 10^6 runs when the environment has TW_BENCH_LARGE=1.
//
// BM_LoadPeakMemoryVsJsonLibrary measures the memory a load needs beyond what the process held
// before it: each load runs in a child process of its own (forked, so that memory kept by earlier
// loads cannot serve it), whose peak resident size is reset before the load and read after it.
// It prints the file sizes, the peaks, each peak per byte of its file and Ratio (save system /
// JSON library), alternating which goes first. It runs only on its own
// (--benchmark_filter=BM_LoadPeakMemory): memory that earlier benchmarks left to the process would
// serve its loads.
#include "BenchPair.h"

#include "Async/TaskGraphInterfaces.h"
#include "CoreMinimal.h"
#include "Engine/EngineLoop.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformTime.h"
#include "Misc/FileHelper.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "Misc/Paths.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_SaveLoadObject.h"
#include "SaveBenchActors.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include "BenchReference.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

// Writes every bench actor of the level and restores every record.
class USaveLoadBenchWorldSave : public URZ_SaveLoadObject
{
    DECLARE_CLASS(USaveLoadBenchWorldSave, URZ_SaveLoadObject)

public:
    void SaveData() override
    {
        for (AActor* Actor : GetLoadLevel()->Actors)
        {
            if (Actor && !Actor->IsGarbage() && Actor->IsA<ASaveLoadBenchActor>()) SaveObjectToJson(Actor, SerializedData);
        }
    }
    void LoadData() override
    {
        for (const FRZ_SavedObjectEntry& Entry : GetSavedObjectEntries()) StartLoadingObject(Entry);
    }
};
IMPLEMENT_CLASS(USaveLoadBenchWorldSave);

namespace
{
// The run's engine.
struct FBenchEngine : TSaveBenchEngine<FBenchEngine>
{
    FBenchEngine() : TSaveBenchEngine("tw_saveloadbench_") {}
};

void DestroyBenchActors(UWorld* World)
{
    TArray<AActor*> Doomed;
    for (AActor* Actor : World->PersistentLevel->Actors)
    {
        if (Actor && Actor->IsA<ASaveLoadBenchActor>()) Doomed.Add(Actor);
    }
    // Newest first: each removal from the level is then at its end.
    for (int32 Index = Doomed.Num() - 1; Index >= 0; --Index) Doomed[Index]->Destroy();
    CollectGarbage();
}

USaveLoadBenchWorldSave* MakeSave(UWorld* World, const FString& Slot)
{
    USaveLoadBenchWorldSave* Save = NewObject<USaveLoadBenchWorldSave>(URZ_SaveSubsystem::Get());
    Save->AddToRoot();
    Save->Initialize(World, Slot, nullptr, FString());
    return Save;
}

// Set once a benchmark has saved or loaded in this process: memory kept from then on would serve
// the peak-memory benchmark's loads, which must run first (on its own).
bool GDocumentsMade = false;

// A world of Count actors, saved once to the slot; answers the slot name.
FString PrepareWorld(int32 Count)
{
    GDocumentsMade = true;
    FBenchEngine& Engine = FBenchEngine::Get();
    DestroyBenchActors(Engine.World());
    SpawnBenchActors(Engine.World(), Count);
    const FString Slot = FString::Printf(TEXT("Bench%d"), Count);
    USaveLoadBenchWorldSave* Save = MakeSave(Engine.World(), Slot);
    Save->Save();
    FinishWrites();
    Save->RemoveFromRoot();
    return Slot;
}
}

namespace
{
// nlohmann::json by hand: one object per actor under its GUID, its values by name, written as the
// save system writes (a temporary file synced, renamed into place, the folder synced).
bool SaveWithNlohmann(UWorld* World, const FString& Path)
{
    URZ_SaveSubsystem* Subsystem = URZ_SaveSubsystem::Get();
    nlohmann::json Document = nlohmann::json::object();
    for (AActor* Actor : World->PersistentLevel->Actors)
    {
        ASaveLoadBenchActor* Bench = Cast<ASaveLoadBenchActor>(Actor);
        if (!Bench || Bench->IsGarbage()) continue;
        nlohmann::json& Record = Document[Subsystem->FindOrAddGuidByObject(Bench).ToString(EGuidFormats::Digits).ToStdString()];
        Record["Health"] = Bench->Health;
        Record["Hunger"] = Bench->Hunger;
        Record["Age"] = Bench->Age;
        Record["Seed"] = Bench->Seed;
        Record["bAwake"] = Bench->bAwake;
        Record["Title"] = Bench->Title.ToStdString();
        Record["Home"] = Bench->Home.ToString().ToStdString();
        Record["Mood"] = Bench->Mood;
        nlohmann::json& Slots = Record["Slots"] = nlohmann::json::array();
        for (const int32 Slot : Bench->Slots) Slots.push_back(Slot);
        Record["Level"] = Bench->Level;
    }
    const std::string Text = Document.dump();
    const std::string Target(*Path);
    const std::string Temporary = Target + ".tmp";
    {
        std::ofstream File(Temporary, std::ios::binary | std::ios::trunc);
        File.write(Text.data(), static_cast<std::streamsize>(Text.size()));
        if (!File) return false;
    }
    SyncPath(Temporary, O_WRONLY);
    if (std::rename(Temporary.c_str(), Target.c_str()) != 0) return false;
    SyncPath(std::string(*FPaths::GetPath(Path)), O_RDONLY | O_DIRECTORY);
    return true;
}

// Reads the file nlohmann::json wrote and applies each record to the actor of its GUID; false when
// the file, a record or its actor is missing.
bool LoadInPlaceWithNlohmann(const FString& Path, int32 Expected)
{
    URZ_SaveSubsystem* Subsystem = URZ_SaveSubsystem::Get();
    std::ifstream File(std::string(*Path), std::ios::binary);
    if (!File) return false;
    const std::string Text((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    const nlohmann::json Document = nlohmann::json::parse(Text, nullptr, false);
    if (!Document.is_object() || static_cast<int32>(Document.size()) != Expected) return false;
    for (const auto& [Key, Record] : Document.items())
    {
        FGuid Guid;
        if (!FGuid::Parse(FString(Key.c_str()), Guid) || !Record.is_object()) return false;
        ASaveLoadBenchActor* Bench = Cast<ASaveLoadBenchActor>(Subsystem->GetObjectByGuid(Guid));
        if (!Bench) return false;
        Bench->Health = Record.value("Health", Bench->Health);
        Bench->Hunger = Record.value("Hunger", Bench->Hunger);
        Bench->Age = Record.value("Age", Bench->Age);
        Bench->Seed = Record.value("Seed", Bench->Seed);
        Bench->bAwake = Record.value("bAwake", Bench->bAwake);
        Bench->Title = FString(Record.value("Title", std::string()).c_str());
        Bench->Home = FName(Record.value("Home", std::string()).c_str());
        Bench->Mood = Record.value("Mood", Bench->Mood);
        if (const auto Slots = Record.find("Slots"); Slots != Record.end() && Slots->is_array())
        {
            Bench->Slots.Reset();
            for (const nlohmann::json& Slot : *Slots) Bench->Slots.Add(Slot.get<int32>());
        }
        Bench->Level = Record.value("Level", Bench->Level);
    }
    return true;
}
}

// The same save-load object saves again and again, as the automatic saves do; beside it the
// library's whole save of the same actors.
static void BM_SaveWorld(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    const FString Slot = PrepareWorld(Count);
    FBenchEngine& Engine = FBenchEngine::Get();
    USaveLoadBenchWorldSave* Save = MakeSave(Engine.World(), Slot);
    const FString LibraryPath = FPaths::GetPath(Save->GetSaveFilePath()) / TEXT("Nlohmann.json");
    double GameThread = 0.0;
    double Background = 0.0;
    bool bSaved = true;
    bool bLibrarySaved = true;
    TW::Bench::RunAgainstReference(
        State,
        [&] {
            const double Start = FPlatformTime::Seconds();
            Save->Save();
            const double Collected = FPlatformTime::Seconds();
            FinishWrites();
            const double Done = FPlatformTime::Seconds();
            GameThread += Collected - Start;
            Background += Done - Collected;
            bSaved = bSaved && Save->DidSaveSucceed();
        },
        [&] { bLibrarySaved = SaveWithNlohmann(Engine.World(), LibraryPath) && bLibrarySaved; });
    Save->RemoveFromRoot();
    if (!bSaved) State.SkipWithError("save failed");
    if (!bLibrarySaved) State.SkipWithError("the library's save failed");
    const double Iterations = static_cast<double>(State.iterations());
    State.counters["GameThreadSeconds"] = GameThread / Iterations;
    State.counters["BackgroundSeconds"] = Background / Iterations;
    State.counters["GameThreadShare"] = GameThread / (GameThread + Background);
    const double LibraryUs = State.counters["ref_us"].value;
    State.counters["GameThreadVsLibrary"] = LibraryUs > 0.0 ? GameThread / Iterations * 1e6 / LibraryUs : 0.0;
    State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(BM_SaveWorld)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Restores the saved records into the actors that are still there (the same run); beside it the
// library's load of its file into the same actors.
static void BM_LoadWorldInPlace(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    const FString Slot = PrepareWorld(Count);
    FBenchEngine& Engine = FBenchEngine::Get();
    USaveLoadBenchWorldSave* Probe = MakeSave(Engine.World(), Slot);
    const FString LibraryPath = FPaths::GetPath(Probe->GetSaveFilePath()) / TEXT("Nlohmann.json");
    Probe->RemoveFromRoot();
    if (!SaveWithNlohmann(Engine.World(), LibraryPath))
    {
        State.SkipWithError("the library's file could not be written");
        return;
    }
    bool bLoaded = true;
    bool bLibraryLoaded = true;
    TW::Bench::RunAgainstReference(
        State,
        [&] {
            USaveLoadBenchWorldSave* Load = MakeSave(Engine.World(), Slot);
            Load->Load();
            bLoaded = bLoaded && Load->DidLoadSucceed();
            Load->RemoveFromRoot();
        },
        [&] { bLibraryLoaded = LoadInPlaceWithNlohmann(LibraryPath, Count) && bLibraryLoaded; });
    if (!bLoaded) State.SkipWithError("load failed");
    if (!bLibraryLoaded) State.SkipWithError("the library's load failed");
    State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(BM_LoadWorldInPlace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();


namespace
{
// The JSON library by hand: one object per actor under its GUID, its values by name.
void SaveWithJsonLibrary(UWorld* World, const FString& Path)
{
    URZ_SaveSubsystem* Subsystem = URZ_SaveSubsystem::Get();
    TSharedPtr<FJsonObject> Document = MakeShared<FJsonObject>();
    for (AActor* Actor : World->PersistentLevel->Actors)
    {
        ASaveLoadBenchActor* Bench = Cast<ASaveLoadBenchActor>(Actor);
        if (!Bench || Bench->IsGarbage()) continue;
        TSharedPtr<FJsonObject> Record = MakeShared<FJsonObject>();
        Record->SetNumberField(TEXT("Health"), Bench->Health);
        Record->SetNumberField(TEXT("Hunger"), Bench->Hunger);
        Record->SetNumberField(TEXT("Age"), Bench->Age);
        Record->SetNumberField(TEXT("Seed"), static_cast<double>(Bench->Seed));
        Record->SetBoolField(TEXT("bAwake"), Bench->bAwake);
        Record->SetStringField(TEXT("Title"), Bench->Title);
        Record->SetStringField(TEXT("Home"), Bench->Home.ToString());
        Record->SetNumberField(TEXT("Mood"), Bench->Mood);
        TArray<TSharedPtr<FJsonValue>> Slots;
        for (const int32 Slot : Bench->Slots) Slots.Add(MakeShared<FJsonValueNumber>(Slot));
        Record->SetArrayField(TEXT("Slots"), Slots);
        Record->SetNumberField(TEXT("Level"), Bench->Level);
        Document->SetObjectField(Subsystem->FindOrAddGuidByObject(Bench).ToString(EGuidFormats::Digits), Record);
    }
    FString Text;
    const TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer =
        TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text);
    FJsonSerializer::Serialize(Document, Writer);
    WriteDurably(Text, Path);
}

// Reads the file the JSON library wrote and hands each record to the actor ActorFor(Guid) answers;
// false when the file, a record or its actor is missing.
template <typename FActorFor>
bool LoadRecordsWithJsonLibrary(const FString& Path, FActorFor&& ActorFor)
{
    FString Text;
    TSharedPtr<FJsonObject> Document;
    if (!FFileHelper::LoadFileToString(Text, *Path) || !FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Document) ||
        !Document)
    {
        return false;
    }
    for (const auto& Member : Document->Values)
    {
        FGuid Guid;
        const TSharedPtr<FJsonObject>* Record = nullptr;
        if (!FGuid::Parse(Member.Key, Guid) || !Member.Value->TryGetObject(Record)) return false;
        ASaveLoadBenchActor* Bench = ActorFor(Guid);
        if (!Bench) return false;
        const FJsonObject& R = **Record;
        double Number = 0.0;
        R.TryGetNumberField(TEXT("Health"), Bench->Health);
        R.TryGetNumberField(TEXT("Hunger"), Bench->Hunger);
        R.TryGetNumberField(TEXT("Age"), Bench->Age);
        R.TryGetNumberField(TEXT("Seed"), Bench->Seed);
        R.TryGetBoolField(TEXT("bAwake"), Bench->bAwake);
        R.TryGetStringField(TEXT("Title"), Bench->Title);
        FString Home;
        R.TryGetStringField(TEXT("Home"), Home);
        Bench->Home = FName(*Home);
        if (R.TryGetNumberField(TEXT("Mood"), Number)) Bench->Mood = static_cast<uint8>(Number);
        const TArray<TSharedPtr<FJsonValue>>* Slots = nullptr;
        if (R.TryGetArrayField(TEXT("Slots"), Slots))
        {
            Bench->Slots.Reset();
            for (const TSharedPtr<FJsonValue>& Slot : *Slots) Bench->Slots.Add(static_cast<int32>(Slot->AsNumber()));
        }
        if (R.TryGetNumberField(TEXT("Level"), Number)) Bench->Level = static_cast<uint16>(Number);
    }
    return true;
}

bool LoadWithJsonLibrary(const FString& Path)
{
    URZ_SaveSubsystem* Subsystem = URZ_SaveSubsystem::Get();
    return LoadRecordsWithJsonLibrary(Path, [Subsystem](const FGuid& Guid) { return Cast<ASaveLoadBenchActor>(Subsystem->GetObjectByGuid(Guid)); });
}

// Runs both ways once per iteration, alternating which goes first, and reports both times and their
// ratio. Each side answers whether it did its job.
template <typename FOurs, typename FLibrary>
void RunSideBySide(benchmark::State& State, int32 Count, FOurs&& Ours, FLibrary&& Library)
{
    double OursSeconds = 0.0;
    double LibrarySeconds = 0.0;
    bool bOursFirst = true;
    for (auto _ : State)
    {
        for (int32 Turn = 0; Turn < 2; ++Turn)
        {
            const bool bOurTurn = (Turn == 0) == bOursFirst;
            const double Start = FPlatformTime::Seconds();
            const bool bDone = bOurTurn ? Ours() : Library();
            (bOurTurn ? OursSeconds : LibrarySeconds) += FPlatformTime::Seconds() - Start;
            if (!bDone) State.SkipWithError(bOurTurn ? "the save system failed" : "the JSON library failed");
        }
        bOursFirst = !bOursFirst;
    }
    const double Iterations = static_cast<double>(State.iterations());
    State.counters["SaveSystemSeconds"] = OursSeconds / Iterations;
    State.counters["JsonLibrarySeconds"] = LibrarySeconds / Iterations;
    State.counters["Ratio"] = LibrarySeconds > 0.0 ? OursSeconds / LibrarySeconds : 0.0;
    State.SetItemsProcessed(State.iterations() * Count);
}

void SideBySideSizes(benchmark::internal::Benchmark* Bench)
{
    Bench->Arg(1000)->Arg(10000)->Arg(100000);
    if (const char* Large = std::getenv("TW_BENCH_LARGE"); Large && std::string(Large) == "1") Bench->Arg(1000000);
}
}

// A whole save both ways: the save system's (collect, build, serialise, write through a temporary
// file, synced) and the JSON library's by hand.
static void BM_SaveVsJsonLibrary(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    const FString Slot = PrepareWorld(Count);
    FBenchEngine& Engine = FBenchEngine::Get();
    USaveLoadBenchWorldSave* Save = MakeSave(Engine.World(), Slot);
    const FString LibraryPath = FPaths::GetPath(Save->GetSaveFilePath()) / TEXT("Library.json");
    RunSideBySide(
        State, Count,
        [&]()
        {
            Save->Save();
            FinishWrites();
            return Save->DidSaveSucceed();
        },
        [&]()
        {
            SaveWithJsonLibrary(Engine.World(), LibraryPath);
            return true;
        });
    Save->RemoveFromRoot();
}
BENCHMARK(BM_SaveVsJsonLibrary)->Apply(SideBySideSizes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

namespace
{
// The JSON library by hand into a world without the actors: each record spawns its actor, which takes
// the saved GUID and then its values.
bool LoadSpawningWithJsonLibrary(UWorld* World, const FString& Path)
{
    URZ_SaveSubsystem* Subsystem = URZ_SaveSubsystem::Get();
    return LoadRecordsWithJsonLibrary(Path,
                                      [World, Subsystem](const FGuid& Guid)
                                      {
                                          ASaveLoadBenchActor* Bench = World->SpawnActor<ASaveLoadBenchActor>();
                                          if (Bench) Subsystem->AddObjectToSave(Bench, Guid);
                                          return Bench;
                                      });
}

int32 CountBenchActors(UWorld* World)
{
    int32 Count = 0;
    for (AActor* Actor : World->PersistentLevel->Actors) Count += Actor && !Actor->IsGarbage() && Actor->IsA<ASaveLoadBenchActor>();
    return Count;
}
}

// Restores the saved records into a world without them, every actor spawned from its record, both
// ways in alternating order: the save system's and the JSON library's by hand (spawn, take the GUID,
// apply). The world is emptied between the two, untimed. "ratio" is save system / library.
static void BM_LoadWorldSpawning(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    const FString Slot = PrepareWorld(Count);
    FBenchEngine& Engine = FBenchEngine::Get();
    USaveLoadBenchWorldSave* Probe = MakeSave(Engine.World(), Slot);
    const FString LibraryPath = FPaths::GetPath(Probe->GetSaveFilePath()) / TEXT("Library.json");
    Probe->RemoveFromRoot();
    SaveWithJsonLibrary(Engine.World(), LibraryPath);
    bool bOk = true;
    TW::Bench::RunPaired(
        State, Count,
        [&](TW::Bench::FStopwatch& Watch) {
            DestroyBenchActors(Engine.World());
            USaveLoadBenchWorldSave* Load = MakeSave(Engine.World(), Slot);
            Watch.Start();
            Load->Load();
            Watch.Stop();
            bOk = bOk && Load->DidLoadSucceed() && CountBenchActors(Engine.World()) == Count;
            Load->RemoveFromRoot();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            DestroyBenchActors(Engine.World());
            Watch.Start();
            const bool bLoaded = LoadSpawningWithJsonLibrary(Engine.World(), LibraryPath);
            Watch.Stop();
            bOk = bOk && bLoaded && CountBenchActors(Engine.World()) == Count;
        });
    if (!bOk) State.SkipWithError("a spawning load failed");
    State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(BM_LoadWorldSpawning)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A whole load into the actors of this run both ways: the save system's (read, check, parse,
// validate, restore) and the JSON library's by hand (read, parse, apply).
static void BM_LoadVsJsonLibrary(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    const FString Slot = PrepareWorld(Count);
    FBenchEngine& Engine = FBenchEngine::Get();
    USaveLoadBenchWorldSave* Probe = MakeSave(Engine.World(), Slot);
    const FString LibraryPath = FPaths::GetPath(Probe->GetSaveFilePath()) / TEXT("Library.json");
    Probe->RemoveFromRoot();
    SaveWithJsonLibrary(Engine.World(), LibraryPath);
    RunSideBySide(
        State, Count,
        [&]()
        {
            USaveLoadBenchWorldSave* Load = MakeSave(Engine.World(), Slot);
            Load->Load();
            Load->RemoveFromRoot();
            return Load->DidLoadSucceed();
        },
        [&]() { return LoadWithJsonLibrary(LibraryPath); });
}
BENCHMARK(BM_LoadVsJsonLibrary)->Apply(SideBySideSizes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

namespace
{
// This process's resident size, or its peak since the last reset, in bytes (from /proc).
int64_t ReadStatusBytes(const char* Key)
{
    std::ifstream Status("/proc/self/status");
    std::string Line;
    const std::string Prefix = std::string(Key) + ":";
    while (std::getline(Status, Line))
    {
        if (Line.rfind(Prefix, 0) == 0) return std::stoll(Line.substr(Prefix.size())) * 1024;
    }
    return -1;
}

bool ResetPeakResidentSize()
{
    std::ofstream ClearRefs("/proc/self/clear_refs");
    ClearRefs << "5";
    return static_cast<bool>(ClearRefs);
}

// Runs Job in a child process; answers the child's peak resident size during Job less its size
// before it, or -1 when the child failed. The child ends without running any shutdown.
template <typename FJob>
int64_t MeasureInChild(FJob&& Job)
{
    int Pipe[2];
    if (::pipe(Pipe) != 0) return -1;
    const pid_t Child = ::fork();
    if (Child == 0)
    {
        ::close(Pipe[0]);
        int64_t Result = -1;
        if (ResetPeakResidentSize())
        {
            const int64_t Before = ReadStatusBytes("VmRSS");
            if (Job()) Result = ReadStatusBytes("VmHWM") - Before;
        }
        const ssize_t Written = ::write(Pipe[1], &Result, sizeof(Result));
        ::_exit(Written == sizeof(Result) ? 0 : 1);
    }
    ::close(Pipe[1]);
    int64_t Result = -1;
    if (Child < 0 || ::read(Pipe[0], &Result, sizeof(Result)) != sizeof(Result)) Result = -1;
    ::close(Pipe[0]);
    if (Child > 0)
    {
        int Status = 0;
        ::waitpid(Child, &Status, 0);
    }
    return Result;
}

int64_t FileBytes(const FString& Path)
{
    std::error_code Error;
    const auto Size = std::filesystem::file_size(std::string(*Path), Error);
    return Error ? -1 : static_cast<int64_t>(Size);
}
}

// The memory a load needs against the size of its file, both ways: the save system's (read, check,
// parse, validate, restore into the actors of this run) and the JSON library's by hand (read,
// parse, apply). The files are written from children too, so that this process keeps no document.
static void BM_LoadPeakMemoryVsJsonLibrary(benchmark::State& State)
{
    if (GDocumentsMade)
    {
        State.SkipWithError("run on its own (--benchmark_filter=BM_LoadPeakMemory): memory kept by earlier benchmarks would serve its loads");
        return;
    }
    const int32 Count = static_cast<int32>(State.range(0));
    FBenchEngine& Engine = FBenchEngine::Get();
    DestroyBenchActors(Engine.World());
    SpawnBenchActors(Engine.World(), Count);
    const FString Slot = FString::Printf(TEXT("Memory%d"), Count);
    USaveLoadBenchWorldSave* Probe = MakeSave(Engine.World(), Slot);
    const FString SavePath = Probe->GetSaveFilePath();
    const FString LibraryPath = FPaths::GetPath(SavePath) / TEXT("Library.json");
    Probe->RemoveFromRoot();
    // GUIDs are given out here, in the parent, so that both files name the same actors.
    for (AActor* Actor : Engine.World()->PersistentLevel->Actors)
    {
        if (Actor && Actor->IsA<ASaveLoadBenchActor>()) URZ_SaveSubsystem::Get()->FindOrAddGuidByObject(Actor);
    }
    const bool bWritten = MeasureInChild(
                              [&]
                              {
                                  USaveLoadBenchWorldSave* Save = MakeSave(Engine.World(), Slot);
                                  Save->BuildSaveDocument();
                                  FString Text;
                                  return URZ_SaveLoadObject::SerializeSaveDocument(Save->SerializedData, Text) &&
                                         URZ_SaveLoadObject::WriteSaveDocumentFile(Text, SavePath);
                              }) >= 0 &&
                          MeasureInChild(
                              [&]
                              {
                                  SaveWithJsonLibrary(Engine.World(), LibraryPath);
                                  return true;
                              }) >= 0;
    if (!bWritten)
    {
        State.SkipWithError("the files could not be written");
        return;
    }
    const double OursFile = static_cast<double>(FileBytes(SavePath));
    const double LibraryFile = static_cast<double>(FileBytes(LibraryPath));
    double OursPeak = 0.0;
    double LibraryPeak = 0.0;
    bool bOursFirst = true;
    for (auto _ : State)
    {
        for (int32 Turn = 0; Turn < 2; ++Turn)
        {
            const bool bOurTurn = (Turn == 0) == bOursFirst;
            const int64_t Peak = bOurTurn ? MeasureInChild(
                                                [&]
                                                {
                                                    USaveLoadBenchWorldSave* Load = MakeSave(Engine.World(), Slot);
                                                    Load->Load();
                                                    return Load->DidLoadSucceed();
                                                })
                                          : MeasureInChild([&] { return LoadWithJsonLibrary(LibraryPath); });
            if (Peak < 0) State.SkipWithError(bOurTurn ? "the save system failed" : "the JSON library failed");
            (bOurTurn ? OursPeak : LibraryPeak) += static_cast<double>(Peak);
        }
        bOursFirst = !bOursFirst;
    }
    const double Iterations = static_cast<double>(State.iterations());
    OursPeak /= Iterations;
    LibraryPeak /= Iterations;
    State.counters["SaveSystemFileBytes"] = OursFile;
    State.counters["JsonLibraryFileBytes"] = LibraryFile;
    State.counters["SaveSystemPeakBytes"] = OursPeak;
    State.counters["JsonLibraryPeakBytes"] = LibraryPeak;
    State.counters["SaveSystemPeakPerFileByte"] = OursFile > 0.0 ? OursPeak / OursFile : 0.0;
    State.counters["JsonLibraryPeakPerFileByte"] = LibraryFile > 0.0 ? LibraryPeak / LibraryFile : 0.0;
    State.counters["Ratio"] = LibraryPeak > 0.0 ? OursPeak / LibraryPeak : 0.0;
}
BENCHMARK(BM_LoadPeakMemoryVsJsonLibrary)->Apply(SideBySideSizes)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FBenchEngine::Shutdown();
    return 0;
}
