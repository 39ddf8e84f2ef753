// libFuzzer target over the whole load of a save file, and over a save followed by its load.
//
// The world holds placed and spawned crates, each with a part (a component), a note (a sub-object)
// and references to one another; the save classes and a handler for the parts are listed in the
// settings. The first input byte chooses the mode:
// - even: the rest of the input is the save file of a level save; it is loaded from disk (reading,
//   decoding, checksum, versions, validation, the checks before any change, the record loop, object
//   creation, handlers). Whatever the file holds, the load must neither crash nor hang.
// - odd: the rest of the input sets the crates' saved values; the world is saved through the write
//   path, the values are cleared and the file is loaded again. Every value must come back as it was
//   (floating-point values bit for bit, NaN as NaN), else the target aborts.
//
// With TW_FUZZ_WRITE_SEEDS=<folder> in the environment, the target first writes structured seeds
// there: the save of its world for the first mode, and value blocks for the second.

#include "Async/TaskGraphInterfaces.h"
#include "Components/SceneComponent.h"
#include "CoreMinimal.h"
#include "Engine/EngineLoop.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/FileManager.h"
#include "Logging/LogCategoryRegistry.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_LevelSaveLoadObject.h"
#include "RZ_SaveLoadHandler.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

enum class ERZFuzzMood : uint8
{
    Calm,
    Busy,
    Sleepy = 5,
};
DECLARE_ENUM(ERZFuzzMood)
IMPLEMENT_ENUM(ERZFuzzMood).Value("Calm", ERZFuzzMood::Calm).Value("Busy", ERZFuzzMood::Busy).Value("Sleepy", ERZFuzzMood::Sleepy);

class URZFuzzNote : public UObject
{
    DECLARE_CLASS(URZFuzzNote, UObject)
public:
    FString Text;
    int64 Stamp = 0;
};
IMPLEMENT_CLASS(URZFuzzNote).Property("Text", &ThisClass::Text, CPF_SaveGame).Property("Stamp", &ThisClass::Stamp, CPF_SaveGame);

class URZFuzzPart : public UActorComponent
{
    DECLARE_CLASS(URZFuzzPart, UActorComponent)
public:
    double Wear = 0.0;
    TArray<int32> Marks;
};
IMPLEMENT_CLASS(URZFuzzPart).Property("Wear", &ThisClass::Wear, CPF_SaveGame).Property("Marks", &ThisClass::Marks, CPF_SaveGame);

class ARZFuzzCrate : public AActor
{
    DECLARE_CLASS(ARZFuzzCrate, AActor)
public:
    ARZFuzzCrate()
    {
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        Part = CreateDefaultSubobject<URZFuzzPart>(TEXT("Part"));
    }
    int32 Count = 0;
    uint16 Small = 0;
    float Weight = 0.f;
    double Volume = 0.0;
    bool bOpen = false;
    ERZFuzzMood Mood = ERZFuzzMood::Calm;
    FName Label;
    TObjectPtr<ARZFuzzCrate> Friend;
    TObjectPtr<URZFuzzNote> Note;
    TObjectPtr<URZFuzzPart> Part;
};
IMPLEMENT_CLASS(ARZFuzzCrate)
    .Property("Count", &ThisClass::Count, CPF_SaveGame)
    .Property("Small", &ThisClass::Small, CPF_SaveGame)
    .Property("Weight", &ThisClass::Weight, CPF_SaveGame)
    .Property("Volume", &ThisClass::Volume, CPF_SaveGame)
    .Property("bOpen", &ThisClass::bOpen, CPF_SaveGame)
    .Property("Mood", &ThisClass::Mood, CPF_SaveGame)
    .Property("Label", &ThisClass::Label, CPF_SaveGame)
    .Property("Friend", &ThisClass::Friend, CPF_SaveGame)
    .Property("Note", &ThisClass::Note, CPF_SaveGame)
    .Property("Part", &ThisClass::Part);

// Counts restored parts, so that the handler path is taken.
class URZFuzzPartHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(URZFuzzPartHandler, URZ_SaveLoadHandler)
public:
    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override { ++Loaded; }
    static inline int64 Loaded = 0;
};
IMPLEMENT_CLASS(URZFuzzPartHandler);

namespace
{
constexpr int32 NumCrates = 4;

struct FFuzzWorld
{
    // The saved-data folder, removed once the engine has stopped (see LLVMFuzzerInitialize).
    std::filesystem::path Folder;
    FEngineLoop Loop;
    TArray<ARZFuzzCrate*> Crates;
    FString SavePath;

    FFuzzWorld()
    {
        Folder = std::filesystem::temp_directory_path() / ("tw_saveloadfuzz_" + std::to_string(static_cast<long long>(::getpid())));
        std::filesystem::create_directories(Folder);
        FPaths::SetProjectSavedDir(FString(Folder.string().c_str()) + TEXT("/"));
        Loop.Init({});
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        for (UClass* Class : {ARZFuzzCrate::StaticClass(), URZFuzzNote::StaticClass()})
        {
            FSaveLoadHandlerInfo Info;
            Info.Class = Class;
            Settings->ClassesToSave.Add(Info);
        }
        FSaveLoadHandlerInfo Parts;
        Parts.Class = URZFuzzPart::StaticClass();
        Parts.Handler = URZFuzzPartHandler::StaticClass();
        Settings->ClassesToSave.Add(Parts);
        Settings->SaveVersions = {FRZ_SaveVersionInfo{1, ERZ_SaveVersionFlags::None}, FRZ_SaveVersionInfo{2, ERZ_SaveVersionFlags::None}};
        Settings->MaxSaveFileBytes = 4 << 20;
        Settings->RebuildHandlerTable();
        for (int32 Index = 0; Index < NumCrates; ++Index)
        {
            FActorSpawnParameters Parameters;
            Parameters.Name = FName(*FString::Printf(TEXT("Crate%d"), Index));
            ARZFuzzCrate* Crate = Loop.GetWorld()->SpawnActor<ARZFuzzCrate>(Parameters);
            Crate->SetNetStartup(Index % 2 == 0);
            Crate->Note = NewObject<URZFuzzNote>(Crate);
            Crates.Add(Crate);
        }
        for (int32 Index = 0; Index < NumCrates; ++Index) Crates[Index]->Friend = Crates[(Index + 1) % NumCrates];
        SavePath = MakeSave()->GetSaveFilePath();
    }

    URZ_LevelSaveLoadObject* MakeSave() const
    {
        URZ_LevelSaveLoadObject* Save = NewObject<URZ_LevelSaveLoadObject>(URZ_SaveSubsystem::Get());
        Save->Initialize(Loop.GetWorld(), TEXT("FuzzWorld"), nullptr, FString());
        return Save;
    }

    static void FinishWrites()
    {
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }

    // Puts the world back as it was made: loads may spawn crates and re-key objects.
    void Reset()
    {
        TArray<AActor*> Extra;
        for (AActor* Actor : Loop.GetWorld()->PersistentLevel->Actors)
        {
            if (Actor && Actor->IsA<ARZFuzzCrate>() && !Crates.Contains(Actor)) Extra.Add(Actor);
        }
        for (int32 Index = Extra.Num() - 1; Index >= 0; --Index) Extra[Index]->Destroy();
        for (ARZFuzzCrate* Crate : Crates)
        {
            if (!IsValid(Crate->Note) || Crate->Note->GetOuter() != Crate) Crate->Note = NewObject<URZFuzzNote>(Crate);
        }
        for (int32 Index = 0; Index < NumCrates; ++Index) Crates[Index]->Friend = Crates[(Index + 1) % NumCrates];
    }
};

FFuzzWorld& World()
{
    static FFuzzWorld Instance;
    return Instance;
}

// Reads the crates' values from the input, cycling over it.
struct FValueReader
{
    const uint8_t* Data;
    size_t Size;
    size_t Offset = 0;
    template <typename T>
    T Next()
    {
        T Value{};
        uint8_t Bytes[sizeof(T)] = {};
        for (size_t Index = 0; Index < sizeof(T) && Size > 0; ++Index) Bytes[Index] = Data[(Offset++) % Size];
        std::memcpy(&Value, Bytes, sizeof(T));
        return Value;
    }
};

struct FCrateValues
{
    int32 Count;
    uint16 Small;
    float Weight;
    double Volume;
    bool bOpen;
    uint8 Mood;
    FString Label;
    double Wear;
    TArray<int32> Marks;
    FString Text;
    int64 Stamp;
};

FCrateValues Take(const ARZFuzzCrate* Crate)
{
    return FCrateValues{Crate->Count,  Crate->Small, Crate->Weight,      Crate->Volume,      Crate->bOpen,      static_cast<uint8>(Crate->Mood),
                        Crate->Label.ToString(), Crate->Part->Wear, Crate->Part->Marks, Crate->Note->Text, Crate->Note->Stamp};
}

template <typename T>
bool SameBits(T A, T B)
{
    if (std::isnan(A) && std::isnan(B)) return true;
    return std::memcmp(&A, &B, sizeof(T)) == 0;
}

bool Same(const FCrateValues& A, const FCrateValues& B)
{
    return A.Count == B.Count && A.Small == B.Small && SameBits(A.Weight, B.Weight) && SameBits(A.Volume, B.Volume) && A.bOpen == B.bOpen &&
           A.Mood == B.Mood && A.Label.Equals(B.Label, ESearchCase::IgnoreCase) && SameBits(A.Wear, B.Wear) && A.Marks == B.Marks &&
           A.Text == B.Text && A.Stamp == B.Stamp;
}

void FillValues(const uint8_t* Data, size_t Size)
{
    FValueReader Reader{Data, Size};
    for (ARZFuzzCrate* Crate : World().Crates)
    {
        Crate->Count = Reader.Next<int32>();
        Crate->Small = Reader.Next<uint16>();
        Crate->Weight = Reader.Next<float>();
        Crate->Volume = Reader.Next<double>();
        Crate->bOpen = (Reader.Next<uint8>() & 1) != 0;
        Crate->Mood = static_cast<ERZFuzzMood>(Reader.Next<uint8>());
        // Names and texts from printable bytes: the document holds text, not raw bytes.
        FString Label;
        for (int32 Index = Reader.Next<uint8>() % 8; Index > 0; --Index) Label.AppendChar(TCHAR('a' + Reader.Next<uint8>() % 26));
        Crate->Label = Label.IsEmpty() ? FName() : FName(*Label);
        Crate->Part->Wear = Reader.Next<double>();
        Crate->Part->Marks.Reset();
        for (int32 Index = Reader.Next<uint8>() % 5; Index > 0; --Index) Crate->Part->Marks.Add(Reader.Next<int32>());
        FString Text;
        for (int32 Index = Reader.Next<uint8>() % 12; Index > 0; --Index) Text.AppendChar(TCHAR(' ' + Reader.Next<uint8>() % 95));
        Crate->Note->Text = Text;
        Crate->Note->Stamp = Reader.Next<int64>();
    }
}

void SaveAndLoadBack(const uint8_t* Data, size_t Size)
{
    FillValues(Data, Size);
    TArray<FCrateValues> Before;
    for (ARZFuzzCrate* Crate : World().Crates) Before.Add(Take(Crate));
    URZ_LevelSaveLoadObject* Save = World().MakeSave();
    Save->Save();
    FFuzzWorld::FinishWrites();
    if (!Save->DidSaveSucceed()) std::abort();
    FillValues(reinterpret_cast<const uint8_t*>("\x7f"), 1);
    URZ_LevelSaveLoadObject* Load = World().MakeSave();
    Load->Load();
    if (!Load->DidLoadSucceed()) std::abort();
    for (int32 Index = 0; Index < NumCrates; ++Index)
    {
        if (!Same(Take(World().Crates[Index]), Before[Index])) std::abort();
    }
    Save->MarkAsGarbage();
    Load->MarkAsGarbage();
}

void LoadFile(const uint8_t* Data, size_t Size)
{
    TArray<uint8> Bytes;
    Bytes.Append(Data, static_cast<int32>(Size));
    IFileManager::Get().MakeDirectory(*FPaths::GetPath(World().SavePath), true);
    FFileHelper::SaveArrayToFile(Bytes, *World().SavePath);
    URZ_LevelSaveLoadObject* Load = World().MakeSave();
    Load->Load();
    Load->MarkAsGarbage();
}

void WriteSeeds(const char* Folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(Folder);
    const uint8_t Values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0xff, 0x7f, 0x80, 0, 0xc0, 0xf8, 0x7f, 0x00};
    FillValues(Values, sizeof(Values));
    URZ_LevelSaveLoadObject* Save = World().MakeSave();
    Save->Save();
    FFuzzWorld::FinishWrites();
    TArray<uint8> File;
    FFileHelper::LoadFileToArray(File, *World().SavePath);
    auto Write = [Folder](const char* Name, uint8 Mode, const uint8* Data, size_t Size)
    {
        TArray<uint8> Bytes;
        Bytes.Add(Mode);
        Bytes.Append(Data, static_cast<int32>(Size));
        FFileHelper::SaveArrayToFile(Bytes, UTF8_TO_TCHAR((std::string(Folder) + "/" + Name).c_str()));
    };
    Write("load-world-save", 0, File.GetData(), static_cast<size_t>(File.Num()));
    Write("save-load-values", 1, Values, sizeof(Values));
    // NaN, infinities and negative zero among the values.
    const uint8_t Specials[] = {0, 0, 0xc0, 0x7f, 0, 0, 0x80, 0x7f, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0xf0, 0xff};
    Write("save-load-special-floats", 1, Specials, sizeof(Specials));
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Messages are part of the behaviour, not of the fuzzer's output.
    for (const TCHAR* Category : {TEXT("LogRZ_SaveLoad"), TEXT("LogJson"), TEXT("LogRZ_JsonProcessors"), TEXT("LogSpawn"), TEXT("LogWorld")})
    {
        FLogCategoryRegistry::Get().SetVerbosityByName(Category, ELogVerbosity::Fatal);
    }
    World();
    // The engine stops before the program's statics go: a save and a load first, so that everything
    // they make on first use (the worker pool, the game-thread queue) exists before this handler is
    // registered and goes after it.
    const uint8_t Warm[] = {1, 2, 3};
    SaveAndLoadBack(Warm, sizeof(Warm));
    World().Reset();
    GThreadPool->WaitForIdle();
    FTaskGraphInterface::Get().ProcessGameThreadTasks();
    std::atexit([]() {
        World().Loop.Exit();
        std::error_code Error;
        std::filesystem::remove_all(World().Folder, Error);
    });
    if (const char* Folder = std::getenv("TW_FUZZ_WRITE_SEEDS")) WriteSeeds(Folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0 || Size > (1u << 20)) return 0;
    if ((Data[0] & 1) == 0)
    {
        LoadFile(Data + 1, Size - 1);
    }
    else
    {
        SaveAndLoadBack(Data + 1, Size - 1);
    }
    World().Reset();
    static int32 Runs = 0;
    if (++Runs % 256 == 0) CollectGarbage();
    return 0;
}
