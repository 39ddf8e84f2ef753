// The saved actor of the save benchmarks (10 saved properties of the common kinds), how a world is
// filled with them, and the durable write with which their JSON-library references write a file
// as the save system does. Included by one source of each benchmark executable.
#pragma once

#include "CoreMinimal.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "UObject/ReflectionBuilder.h"

#include <fcntl.h>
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
