// The saved actor of the save benchmarks (10 saved properties of the common kinds), how a world is
// filled with them, the engine a benchmark run shares (its saved data in a temporary folder, the
// actor's class saved), and the durable write with which the JSON-library references write a file
// as the save system does. Included by one source of each benchmark executable.
#pragma once

#include "CoreMinimal.h"
#include "Async/TaskGraphInterfaces.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_SaveSettings.h"
#include "UObject/ReflectionBuilder.h"

#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

class ASaveLoadBenchActor : public AActor
{
    DECLARE_CLASS(ASaveLoadBenchActor, AActor)

public:
    int32 Health = 0;
    float Hunger = 0.f;
    double Age = 0.0;
    int64 Seed = 0;
    bool bAwake = false;
    FString Title;
    FName Home;
    uint8 Mood = 0;
    TArray<int32> Slots;
    uint16 Level = 0;
};
IMPLEMENT_CLASS(ASaveLoadBenchActor)
    .Property("Health", &ThisClass::Health, CPF_SaveGame)
    .Property("Hunger", &ThisClass::Hunger, CPF_SaveGame)
    .Property("Age", &ThisClass::Age, CPF_SaveGame)
    .Property("Seed", &ThisClass::Seed, CPF_SaveGame)
    .Property("bAwake", &ThisClass::bAwake, CPF_SaveGame)
    .Property("Title", &ThisClass::Title, CPF_SaveGame)
    .Property("Home", &ThisClass::Home, CPF_SaveGame)
    .Property("Mood", &ThisClass::Mood, CPF_SaveGame)
    .Property("Slots", &ThisClass::Slots, CPF_SaveGame)
    .Property("Level", &ThisClass::Level, CPF_SaveGame);

namespace
{
// One engine for the whole run of a benchmark executable (Engine derives from it and is made on
// first use); main shuts it down.
template <typename Engine>
struct TSaveBenchEngine
{
    std::filesystem::path Folder;
    FEngineLoop Loop;

    // FolderPrefix: the temporary folder's name before the process id ("tw_saveloadbench_").
    explicit TSaveBenchEngine(const char* FolderPrefix)
    {
        Folder = std::filesystem::temp_directory_path() / (FolderPrefix + std::to_string(static_cast<long long>(::getpid())));
        std::filesystem::create_directories(Folder);
        FPaths::SetProjectSavedDir(FString(Folder.string().c_str()) + TEXT("/"));
        Loop.Init({});
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        FSaveLoadHandlerInfo Info;
        Info.Class = ASaveLoadBenchActor::StaticClass();
        Settings->ClassesToSave.Add(Info);
        Settings->RebuildHandlerTable();
    }
    ~TSaveBenchEngine()
    {
        Loop.Exit();
        std::error_code Ignored;
        std::filesystem::remove_all(Folder, Ignored);
    }
    static std::unique_ptr<Engine>& Instance()
    {
        static std::unique_ptr<Engine> Running;
        return Running;
    }
    static Engine& Get()
    {
        if (!Instance()) Instance() = std::make_unique<Engine>();
        return *Instance();
    }
    static void Shutdown() { Instance().reset(); }
    UWorld* World() { return Loop.GetWorld(); }
};

// Waits for the background writes and runs what they handed back to the game thread.
void FinishWrites()
{
    GThreadPool->WaitForIdle();
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
}

// Spawns Count bench actors, numbered from First.
void SpawnBenchActors(UWorld* World, int32 Count, int32 First = 0)
{
    for (int32 I = First; I < First + Count; ++I)
    {
        ASaveLoadBenchActor* Actor = World->SpawnActor<ASaveLoadBenchActor>();
        Actor->Health = I;
        Actor->Hunger = static_cast<float>(I) * 0.5f;
        Actor->Age = static_cast<double>(I) / 7.0;
        Actor->Seed = static_cast<int64>(I) * 7919;
        Actor->bAwake = (I & 1) != 0;
        Actor->Title = FString::Printf(TEXT("Gnome %d"), I);
        Actor->Home = FName(TEXT("Burrow"), I % 64);
        Actor->Mood = static_cast<uint8>(I % 3);
        Actor->Slots = {I, I + 1, I + 2};
        Actor->Level = static_cast<uint16>(I % 100);
    }
}

void SyncPath(const std::string& Path, int Flags)
{
    const int Descriptor = ::open(Path.c_str(), Flags | O_CLOEXEC);
    if (Descriptor >= 0)
    {
        ::fsync(Descriptor);
        ::close(Descriptor);
    }
}

// Writes Text as durably as the save system's write: synced before the rename, the folder after it.
void WriteDurably(const FString& Text, const FString& Path)
{
    const FString Temporary = Path + TEXT(".tmp");
    FFileHelper::SaveStringToFile(Text, *Temporary);
    SyncPath(std::string(*Temporary), O_WRONLY);
    IFileManager::Get().Move(*Path, *Temporary, true);
    SyncPath(std::string(*FPaths::GetPath(Path)), O_RDONLY | O_DIRECTORY);
}
}
