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
// The run's engine, with the game mode's part that auto-saves through the game's world save.
struct FAutoSaveBenchEngine : TSaveBenchEngine<FAutoSaveBenchEngine>
{
    AAutoSaveBenchMode* Mode = nullptr;

    FAutoSaveBenchEngine() : TSaveBenchEngine("tw_autosavebench_")
    {
        GetMutableDefault<URZ_SaveSettings>()->AutoSaveObjectClass = URZ_GameSaveLoadObject::StaticClass();
        Mode = Loop.GetWorld()->SpawnActor<AAutoSaveBenchMode>();
        // A long interval: the benchmark asks for each save itself, as the timer would.
        Mode->AutoSave->InitializeAutoSave(3600.0f, TEXT("AutoSave"), 3);
        FinishWrites();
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
    UWorld* World = Engine.World();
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
            FinishWrites();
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
    FAutoSaveBenchEngine::Shutdown();
    return 0;
}
