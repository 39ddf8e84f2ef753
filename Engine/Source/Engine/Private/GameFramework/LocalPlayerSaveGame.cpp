/*
 * Stores a local player's save game as a JSON file and reads it back. Loading creates an object of
 * the class named in the file, fills its save properties and binds it to player and slot, while
 * saving turns the object into text on the calling thread and writes that text at once or on a
 * background thread. Each save draws a sequence number for its path, and WriteSlotFile uses it to
 * drop writes that were overtaken. Both ways of saving end in FinishSave, which for background
 * saves runs on the game thread.
 */
#include "GameFramework/LocalPlayerSaveGame.h"

#include "Async/Async.h"
#include "Dom/JsonObject.h"
#include "Engine/LocalPlayer.h"
#include "HAL/FileManager.h"
#include "JsonObjectConverter.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Misc/ScopeLock.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "UObject/ReflectionBuilder.h"

#include <atomic>

DEFINE_LOG_CATEGORY_STATIC(LogSaveGame, Log, All);

IMPLEMENT_CLASS(USaveGame);
IMPLEMENT_CLASS(ULocalPlayerSaveGame);

namespace
{
// These names are the file format. Renaming the class or properties field makes existing files
// unreadable, and renaming the version field makes them load as version -1.
const TCHAR* const ClassField = TEXT("SaveGameClass");
const TCHAR* const VersionField = TEXT("SavedDataVersion");
const TCHAR* const PropertiesField = TEXT("Properties");

std::atomic<int32> GPendingAsyncSaves{0};

// Writes of one file are serialised, and a write older than the last one that landed is dropped, so
// the latest values win whatever order the background tasks run in.
struct FSlotWriteOrder
{
    FCriticalSection Lock;
    TMap<FString, uint64> LastIssued;
    TMap<FString, uint64> LastWritten;
};
FSlotWriteOrder& GetWriteOrder()
{
    static FSlotWriteOrder Order;
    return Order;
}

uint64 IssueWrite(const FString& Path)
{
    FSlotWriteOrder& Order = GetWriteOrder();
    FScopeLock Guard(&Order.Lock);
    return ++Order.LastIssued.FindOrAdd(Path);
}

// The lock is held through the disk work because writers of one path share the same temporary
// file. It also keeps the reference into LastWritten valid, since another insertion could move the
// map's storage.
bool WriteSlotFile(const FString& Path, const FString& Text, uint64 Sequence)
{
    FSlotWriteOrder& Order = GetWriteOrder();
    FScopeLock Guard(&Order.Lock);
    uint64& Written = Order.LastWritten.FindOrAdd(Path);
    // If write 2 lands before write 1, write 1 finds that 1 is less than 2 and reports success
    // without touching the file, as newer values are already there. A Sequence of 0 bypasses the
    // order.
    if (Sequence != 0 && Sequence < Written) return true;
    // The text goes to a temporary file first and then replaces the old one, so a failure while
    // writing the text leaves the previous save in place.
    const FString TempPath = Path + TEXT(".tmp");
    IFileManager::Get().MakeDirectory(*FPaths::GetPath(Path), true);
    const bool bWritten = FFileHelper::SaveStringToFile(Text, *TempPath) && IFileManager::Get().Move(*Path, *TempPath, true);
    // A failure does not advance the number, so an older write still waiting can land.
    if (!bWritten) IFileManager::Get().Delete(*TempPath, false, false, true);
    else if (Sequence != 0) Written = Sequence;
    return bWritten;
}

TSharedPtr<FJsonObject> ReadSlotJson(const FString& Path)
{
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, *Path)) return nullptr;
    TSharedPtr<FJsonObject> Root;
    if (!FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Root)) return nullptr;
    return Root;
}
}

FString ULocalPlayerSaveGame::GetSaveGameFilePath(const FString& SlotName, int32 InUserIndex)
{
    // Index 0 gets the plain name: slot Progress is Progress.sav for user 0 and Progress_2.sav for
    // user 2.
    const FString FileName = InUserIndex > 0 ? FString::Printf(TEXT("%s_%d.sav"), *SlotName, InUserIndex) : SlotName + TEXT(".sav");
    return FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("SaveGames"), FileName);
}

bool ULocalPlayerSaveGame::DoesSaveGameExist(const FString& SlotName, int32 InUserIndex)
{
    return IFileManager::Get().FileExists(*GetSaveGameFilePath(SlotName, InUserIndex));
}

int32 ULocalPlayerSaveGame::GetNumPendingAsyncSaves()
{
    return GPendingAsyncSaves.load();
}

void ULocalPlayerSaveGame::BindToPlayer(const ULocalPlayer* LocalPlayer, const FString& SlotName)
{
    OwningPlayer = const_cast<ULocalPlayer*>(LocalPlayer);
    SaveSlotName = SlotName;
    UserIndex = LocalPlayer ? LocalPlayer->GetControllerId() : 0;
}

ULocalPlayerSaveGame* ULocalPlayerSaveGame::CreateNewSaveGameForLocalPlayer(TSubclassOf<ULocalPlayerSaveGame> SaveGameClass,
                                                                            const ULocalPlayer* LocalPlayer, const FString& SlotName)
{
    if (!LocalPlayer || !SaveGameClass) return nullptr;
    ULocalPlayerSaveGame* SaveGame = NewObject<ULocalPlayerSaveGame>(const_cast<ULocalPlayer*>(LocalPlayer), SaveGameClass.Get());
    SaveGame->BindToPlayer(LocalPlayer, SlotName);
    SaveGame->SavedDataVersion = SaveGame->GetLatestDataVersion();
    return SaveGame;
}

ULocalPlayerSaveGame* ULocalPlayerSaveGame::LoadSaveGameForLocalPlayer(const ULocalPlayer* LocalPlayer, const FString& SlotName)
{
    if (!LocalPlayer) return nullptr;
    const FString Path = GetSaveGameFilePath(SlotName, LocalPlayer->GetControllerId());
    // A missing file is normal and returns null without a warning, unlike one that cannot be read.
    if (!IFileManager::Get().FileExists(*Path)) return nullptr;
    const TSharedPtr<FJsonObject> Root = ReadSlotJson(Path);
    FString ClassPath;
    const TSharedPtr<FJsonObject>* Properties = nullptr;
    if (!Root || !Root->TryGetStringField(ClassField, ClassPath) || !Root->TryGetObjectField(PropertiesField, Properties))
    {
        UE_LOG(LogSaveGame, Warning, TEXT("Save game '%s' cannot be read (%s); it is ignored"), *SlotName, *Path);
        return nullptr;
    }
    UClass* SaveClass = StaticLoadClass(ULocalPlayerSaveGame::StaticClass(), nullptr, *ClassPath);
    if (!SaveClass || !SaveClass->IsChildOf(ULocalPlayerSaveGame::StaticClass()))
    {
        UE_LOG(LogSaveGame, Warning, TEXT("Save game '%s' names the unknown class '%s'; it is ignored"), *SlotName, *ClassPath);
        return nullptr;
    }
    ULocalPlayerSaveGame* SaveGame = NewObject<ULocalPlayerSaveGame>(const_cast<ULocalPlayer*>(LocalPlayer), SaveClass);
    if (!FJsonObjectConverter::JsonObjectToUStruct(ToSharedRef(*Properties), SaveClass, SaveGame, CPF_SaveGame))
    {
        UE_LOG(LogSaveGame, Warning, TEXT("Save game '%s' holds values that do not fit '%s'; it is ignored"), *SlotName, *ClassPath);
        SaveGame->MarkAsGarbage();
        return nullptr;
    }
    int32 Version = -1;
    Root->TryGetNumberField(VersionField, Version);
    SaveGame->BindToPlayer(LocalPlayer, SlotName);
    SaveGame->SavedDataVersion = Version;
    SaveGame->bWasLoaded = true;
    // Runs last, when the owner, slot, version and bWasLoaded are all in place; the version is
    // still the file's, not the latest.
    SaveGame->HandlePostLoad();
    return SaveGame;
}

ULocalPlayerSaveGame* ULocalPlayerSaveGame::LoadOrCreateSaveGameForLocalPlayer(TSubclassOf<ULocalPlayerSaveGame> SaveGameClass,
                                                                              const ULocalPlayer* LocalPlayer, const FString& SlotName)
{
    // An unreadable file also ends in a new object, and the next save then replaces that file.
    if (ULocalPlayerSaveGame* Loaded = LoadSaveGameForLocalPlayer(LocalPlayer, SlotName)) return Loaded;
    return CreateNewSaveGameForLocalPlayer(SaveGameClass, LocalPlayer, SlotName);
}

FString ULocalPlayerSaveGame::ToSaveText()
{
    // HandlePreSave comes first so that what it changes is part of the text.
    HandlePreSave();
    SavedDataVersion = GetLatestDataVersion();
    TSharedRef<FJsonObject> Properties = MakeShared<FJsonObject>();
    FJsonObjectConverter::UStructToJsonObject(GetClass(), this, Properties, CPF_SaveGame);
    TSharedRef<FJsonObject> Root = MakeShared<FJsonObject>();
    Root->SetStringField(ClassField, GetClass()->GetPathName());
    Root->SetNumberField(VersionField, SavedDataVersion);
    Root->SetObjectField(PropertiesField, Properties);
    FString Text;
    FJsonSerializer::Serialize(Root, TJsonWriterFactory<>::Create(&Text));
    return Text;
}

void ULocalPlayerSaveGame::FinishSave(bool bSuccess)
{
    if (!bSuccess) UE_LOG(LogSaveGame, Warning, TEXT("Save game '%s' could not be written"), *SaveSlotName);
    HandlePostSave(bSuccess);
    OnSaveFinished.Broadcast(this, bSuccess);
}

bool ULocalPlayerSaveGame::SaveGameToSlotForLocalPlayer()
{
    const FString Path = GetSaveGameFilePath(SaveSlotName, UserIndex);
    const bool bSuccess = WriteSlotFile(Path, ToSaveText(), IssueWrite(Path));
    FinishSave(bSuccess);
    return bSuccess;
}

void ULocalPlayerSaveGame::AsyncSaveGameToSlotForLocalPlayer()
{
    const FString Path = GetSaveGameFilePath(SaveSlotName, UserIndex);
    // The text is made here, so the background task never touches the object, which may go on
    // changing.
    FString Text = ToSaveText();
    const uint64 Sequence = IssueWrite(Path);
    // Counted before the task is queued, so a quick finish cannot take the counter below zero.
    ++GPendingAsyncSaves;
    TWeakObjectPtr<ULocalPlayerSaveGame> WeakThis(this);
    AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [WeakThis, Path, Text = MoveTemp(Text), Sequence]() {
        const bool bSuccess = WriteSlotFile(Path, Text, Sequence);
        AsyncTask(ENamedThreads::GameThread, [WeakThis, bSuccess]() {
            // The counter drops even when the object is gone by now. The weak pointer does not
            // keep the object alive, and in that case nobody is notified.
            --GPendingAsyncSaves;
            if (ULocalPlayerSaveGame* SaveGame = WeakThis.Get()) SaveGame->FinishSave(bSuccess);
        });
    });
}
