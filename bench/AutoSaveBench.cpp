// An automatic save of a world of N saved actors (10 saved properties each, SaveBenchActors.h) through the auto-save
// component and the game's world save, as the game's timer makes it: the game thread's part (the
// snapshot the save collects) and the whole save until its file is written, against the JSON
// library's own dump of the same document (the save's document, serialised compactly and written as
// durably as the save writes: a temporary file synced, renamed into place, the folder synced). Each
// iteration runs both, in alternating order. Counters: engine_ns and ref_ns per saved object (the
// whole save, the dump), ratio (whole save / dump), GameThreadMs and TotalMs per save, DumpMs, and
// GameThreadRatio (game-thread part / dump).
#include "Async/TaskGraphInterfaces.h"
#include "BenchPair.h"
#include "CoreMinimal.h"
#include "Engine/EngineLoop.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformTime.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Misc/QueuedThreadPool.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "SaveBenchActors.h"
#include "Save/RZ_AutoSaveComponent.h"
#include "Save/RZ_GameSaveLoadObject.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

// The game mode's part: the actor that carries the auto-save component.
class AAutoSaveBenchMode : public AActor
{
    DECLARE_CLASS(AAutoSaveBenchMode, AActor)

public:
    AAutoSaveBenchMode() { AutoSave = CreateDefaultSubobject<URZ_AutoSaveComponent>(TEXT("AutoSave")); }
    TObjectPtr<URZ_AutoSaveComponent> AutoSave;
};
IMPLEMENT_CLASS(AAutoSaveBenchMode).Property("AutoSave", &ThisClass::AutoSave);

namespace
{
// One engine for the whole run, its saved data in a temporary folder; main shuts it down.
struct FAutoSaveBenchEngine
{
    std::filesystem::path Folder;
    FEngineLoop Loop;
    AAutoSaveBenchMode* Mode = nullptr;

    FAutoSaveBenchEngine()
    {
        Folder = std::filesystem::temp_directory_path() / ("tw_autosavebench_" + std::to_string(static_cast<long long>(::getpid())));
        std::filesystem::create_directories(Folder);
        FPaths::SetProjectSavedDir(FString(Folder.string().c_str()) + TEXT("/"));
        Loop.Init({});
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        FSaveLoadHandlerInfo Info;
        Info.Class = ASaveLoadBenchActor::StaticClass();
        Settings->ClassesToSave.Add(Info);
        Settings->RebuildHandlerTable();
        Settings->AutoSaveObjectClass = URZ_GameSaveLoadObject::StaticClass();
        Mode = Loop.GetWorld()->SpawnActor<AAutoSaveBenchMode>();
        // A long interval: the benchmark asks for each save itself, as the timer would.
        Mode->AutoSave->InitializeAutoSave(3600.0f, TEXT("AutoSave"), 3);
        FinishWrites();
    }
    ~FAutoSaveBenchEngine()
    {
        Loop.Exit();
        std::error_code Ignored;
        std::filesystem::remove_all(Folder, Ignored);
    }
    static std::unique_ptr<FAutoSaveBenchEngine>& Instance()
    {
        static std::unique_ptr<FAutoSaveBenchEngine> Engine;
        return Engine;
    }
    static FAutoSaveBenchEngine& Get()
    {
        if (!Instance()) Instance() = std::make_unique<FAutoSaveBenchEngine>();
        return *Instance();
    }
    static void FinishWrites()
    {
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }
};

// Makes the world hold Count bench actors.
void FillWorld(UWorld* World, int32 Count)
{
    int32 Have = 0;
    for (AActor* Actor : World->PersistentLevel->Actors)
    {
        if (Actor && Actor->IsA<ASaveLoadBenchActor>()) ++Have;
    }
    if (Have < Count) SpawnBenchActors(World, Count - Have, Have);
}

// The JSON library's dump of a document, written as durably as a save is.
void DumpWithJsonLibrary(const TSharedPtr<FJsonObject>& Document, const FString& Path)
{
    FString Text;
    const TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer =
        TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text);
    FJsonSerializer::Serialize(Document, Writer);
    WriteDurably(Text, Path);
}
}

static void BM_AutoSaveVsJsonLibraryDump(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    FAutoSaveBenchEngine& Engine = FAutoSaveBenchEngine::Get();
    UWorld* World = Engine.Loop.GetWorld();
    FillWorld(World, Count);

    // The document an auto-save of this world writes, for the JSON library to dump.
    FRZ_SaveFileInfo Info;
    Info.Name = TEXT("Reference");
    URZ_SaveLoadObject* Reference = NewGameSaveLoadObject(URZ_SaveSubsystem::Get(), World, Info, URZ_GameSaveLoadObject::StaticClass(), nullptr);
    Reference->AddToRoot();
    Reference->BuildSaveDocument();
    const TSharedPtr<FJsonObject> Document = Reference->SerializedData;
    const FString DumpPath = Reference->GetSaveFilePath();
    IFileManager::Get().MakeDirectory(*FPaths::GetPath(DumpPath), true);

    double GameThread = 0.0;
    double Dump = 0.0;
    TW::Bench::RunPaired(
        State, Count,
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            const double Start = FPlatformTime::Seconds();
            Engine.Mode->AutoSave->TryRequestAutoSave();
            GameThread += FPlatformTime::Seconds() - Start;
            FAutoSaveBenchEngine::FinishWrites();
            Watch.Stop();
            // The save objects of earlier saves go.
            CollectGarbage();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            const double Start = FPlatformTime::Seconds();
            DumpWithJsonLibrary(Document, DumpPath);
            Dump += FPlatformTime::Seconds() - Start;
            Watch.Stop();
        });
    Reference->RemoveFromRoot();
    const double Iterations = static_cast<double>(State.iterations());
    const double Total = Iterations > 0 ? State.counters["engine_ns"] * Count * 1e-6 : 0.0;
    State.counters["GameThreadMs"] = Iterations > 0 ? GameThread * 1e3 / Iterations : 0.0;
    State.counters["TotalMs"] = Total;
    State.counters["DumpMs"] = Iterations > 0 ? Dump * 1e3 / Iterations : 0.0;
    State.counters["GameThreadRatio"] = Dump > 0.0 ? GameThread / Dump : 0.0;
}
BENCHMARK(BM_AutoSaveVsJsonLibraryDump)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FAutoSaveBenchEngine::Instance().reset();
    return 0;
}
