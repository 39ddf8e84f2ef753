/*
 * Keeps an in-memory list of known worlds in step with a JSON metadata file per world, and answers
 * listing, seed and deletion requests from it. Initialize fills MetadataFiles from the save
 * directory; creation, seed changes and deletion then update both disk and list without another
 * scan. Names become folder names, so those read from disk or given for a new world must pass
 * IsValidWorldName. CurrentWorldInfo is a separate copy, so a change to it has to be repeated in
 * the list.
 */
#include "World/RZ_WorldLifecycleSubsystem.h"

#include "Dom/JsonObject.h"
#include "Engine/GameInstance.h"
#include "HAL/FileManager.h"
#include "Logging/StructuredLog.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"
#include "World/RZ_WorldMetadataNames.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace
{
// Worlds of editor play sessions live under this prefix and are never offered to the player.
const FString PlayInEditorPrefix = TEXT("PIE/");

bool IsPlayInEditorWorld(const FRZ_WorldInfo& WorldInfo)
{
    return WorldInfo.Name.StartsWith(PlayInEditorPrefix, ESearchCase::IgnoreCase);
}

// The seed is stored as a JSON number and read back truncated towards zero; numbers outside the
// range of a seed (which a hand-edited file may hold) are clamped rather than converted blindly.
int32 SeedFromNumber(double Number)
{
    // NaN has to leave before the clamp: its comparisons are false, so std::clamp would pass it
    // through, and converting it to an integer is undefined.
    if (std::isnan(Number))
    {
        return 0;
    }
    // Clamping comes before the cast because converting a double outside the int32 range is
    // undefined. For example, 3000000000.0 becomes 2147483647 and -2.7 becomes -2.
    const double Clamped = std::clamp(Number, static_cast<double>(std::numeric_limits<int32>::min()), static_cast<double>(std::numeric_limits<int32>::max()));
    return static_cast<int32>(std::trunc(Clamped));
}

std::filesystem::path ToPath(const FString& Text)
{
    return std::filesystem::path(Text.ToStdString());
}
}

// The creation time counts only for a world without saves. A world created at 12:00 whose saves
// date from 10:00 and 11:00 therefore reports 11:00. The files are scanned in full, so they need
// not be sorted.
FDateTime FRZ_WorldSaveData::GetMostRecentTime() const
{
    if (SaveFiles.Num() == 0)
    {
        return WorldInfo.CreationTime;
    }
    FDateTime Latest = SaveFiles[0].LastModified;
    for (const FRZ_SaveFileInfo& SaveFile : SaveFiles)
    {
        if (SaveFile.LastModified > Latest)
        {
            Latest = SaveFile.LastModified;
        }
    }
    return Latest;
}

URZ_WorldLifecycleSubsystem* URZ_WorldLifecycleSubsystem::Get(const UGameInstance* GameInstance)
{
    return UGameInstance::GetSubsystem<URZ_WorldLifecycleSubsystem>(GameInstance);
}

void URZ_WorldLifecycleSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    GetAllExistingMetadataFiles();
}

FString URZ_WorldLifecycleSubsystem::GetWorldFolder(const FString& WorldName)
{
    return FPaths::Combine(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory(), WorldName);
}

FString URZ_WorldLifecycleSubsystem::GetMetadataFilePath(const FString& WorldName)
{
    return FPaths::Combine(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory(), WorldName, RZ_WorldMetadataNames::MetadataFileName);
}

bool URZ_WorldLifecycleSubsystem::IsValidWorldName(const FString& WorldName, FString* OutReason)
{
    return FPaths::IsValidPathComponent(WorldName, OutReason);
}

// Rebuilds the list from disk. A file that cannot be loaded, parsed or accepted is logged and
// skipped, and the rest still load. CurrentWorldInfo is left as it is.
void URZ_WorldLifecycleSubsystem::GetAllExistingMetadataFiles()
{
    const FString SaveDirectory = URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory();
    TArray<FString> Files;
    IFileManager::Get().FindFilesRecursive(Files, *SaveDirectory, *(FString(TEXT("*")) + RZ_WorldMetadataNames::MetadataFileSuffix), true,
                                           false);
    MetadataFiles.Empty();

    for (const FString& File : Files)
    {
        FString Text;
        if (!FFileHelper::LoadFileToString(Text, *File))
        {
            UE_LOGFMT(LogWorldLifecycle, Warning, "GetAllExistingMetadataFiles: Failed to load metadata file at path {0}", File);
            continue;
        }
        TSharedPtr<FJsonObject> Root;
        if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Root) || !Root)
        {
            UE_LOGFMT(LogWorldLifecycle, Warning, "GetAllExistingMetadataFiles: Failed to deserialize metadata file at path {0}", File);
            continue;
        }
        FRZ_WorldInfo WorldInfo;
        // An entry needs a readable creation time, since GetMostRecentTime falls back on it when
        // the world has no saves.
        if (!FDateTime::Parse(Root->GetStringField(RZ_WorldMetadataNames::CreationTimeKey), WorldInfo.CreationTime))
        {
            UE_LOGFMT(LogWorldLifecycle, Warning, "GetAllExistingMetadataFiles: Failed to parse creation time for metadata file at path {0}",
                      File);
            continue;
        }
        WorldInfo.Name = Root->GetStringField(RZ_WorldMetadataNames::WorldNameKey);
        WorldInfo.Seed = SeedFromNumber(Root->GetNumberField(RZ_WorldMetadataNames::WorldSeedKey));
        // The name is used as a folder name later on (listing, deleting): a file that names a place
        // outside its own folder is not a world of ours.
        FString Reason;
        if (!IsValidWorldName(WorldInfo.Name, &Reason))
        {
            UE_LOGFMT(LogWorldLifecycle, Warning, "GetAllExistingMetadataFiles: Invalid world name '{0}' in metadata file at path {1}: {2}",
                      WorldInfo.Name, File, Reason);
            continue;
        }
        MetadataFiles.Add(WorldInfo);
    }
}

// Stamps the world with local time, not UTC. The result of TryCreateNewWorldMetadata is dropped,
// so a refusal shows only in the log and in an unchanged CurrentWorldInfo.
void URZ_WorldLifecycleSubsystem::CreateNewWorldInfo(const FString& WorldName, int32 Seed)
{
    FRZ_WorldInfo NewWorldInfo;
    NewWorldInfo.Name = WorldName;
    NewWorldInfo.Seed = Seed;
    NewWorldInfo.CreationTime = FDateTime::Now();
    TryCreateNewWorldMetadata(NewWorldInfo);
}

// Writes one world's file and changes nothing in memory. The name is not checked here, so callers
// must run IsValidWorldName first. Context, the caller's name, opens the warnings.
bool URZ_WorldLifecycleSubsystem::WriteMetadataFile(const FRZ_WorldInfo& WorldInfo, const TCHAR* Context)
{
    const TSharedRef<FJsonObject> Root = MakeShared<FJsonObject>();
    Root->SetStringField(RZ_WorldMetadataNames::WorldNameKey, WorldInfo.Name);
    Root->SetNumberField(RZ_WorldMetadataNames::WorldSeedKey, WorldInfo.Seed);
    Root->SetStringField(RZ_WorldMetadataNames::CreationTimeKey, WorldInfo.CreationTime.ToString());

    FString Text;
    if (!FJsonSerializer::Serialize(Root, TJsonWriterFactory<>::Create(&Text)))
    {
        UE_LOGFMT(LogWorldLifecycle, Warning, "{0}: Failed to serialize session data to JSON string.", Context);
        return false;
    }
    const FString Path = GetMetadataFilePath(WorldInfo.Name);
    if (!FFileHelper::SaveStringToFile(Text, *Path))
    {
        UE_LOGFMT(LogWorldLifecycle, Warning, "{0}: Failed to write metadata file to path {1}", Context, Path);
        return false;
    }
    return true;
}

// The refusals come before the write, and memory changes only after the file is written. A false
// result thus leaves CurrentWorldInfo and the list as they were.
bool URZ_WorldLifecycleSubsystem::TryCreateNewWorldMetadata(const FRZ_WorldInfo& NewWorldInfo)
{
    if (!NewWorldInfo.IsValid())
    {
        UE_LOGFMT(LogWorldLifecycle, Warning, "TryCreateNewWorldMetadata: Session data is not valid. Cannot create world metadata.");
        return false;
    }
    FString Reason;
    if (!IsValidWorldName(NewWorldInfo.Name, &Reason))
    {
        UE_LOGFMT(LogWorldLifecycle, Warning, "TryCreateNewWorldMetadata: World name '{0}' cannot be a folder name: {1}", NewWorldInfo.Name,
                  Reason);
        return false;
    }
    // The check ignores case: with "Cave" known, "cave" is refused, as both would be one folder on
    // a file system that ignores case.
    if (DoesMetadataExistOnDisk(NewWorldInfo.Name))
    {
        UE_LOGFMT(LogWorldLifecycle, Warning, "TryCreateNewWorldMetadata: Metadata already exists for world '{0}'. Cannot create new metadata.",
                  NewWorldInfo.Name);
        return false;
    }
    if (!WriteMetadataFile(NewWorldInfo, TEXT("TryCreateNewWorldMetadata")))
    {
        return false;
    }
    CurrentWorldInfo = NewWorldInfo;
    MetadataFiles.Add(NewWorldInfo);
    UE_LOGFMT(LogWorldLifecycle, Log, "Created new world metadata file for world '{0}' at path {1}", NewWorldInfo.Name,
              GetMetadataFilePath(NewWorldInfo.Name));
    return true;
}

// The seed goes into three places: CurrentWorldInfo, its entry in the list and the file. Memory is
// changed first, so after a failed write the new seed holds in memory but not on disk.
bool URZ_WorldLifecycleSubsystem::SetCurrentWorldSeed(int32 NewSeed)
{
    if (!CurrentWorldInfo.IsValid() || !IsValidWorldName(CurrentWorldInfo.Name))
    {
        UE_LOGFMT(LogWorldLifecycle, Warning, "SetCurrentWorldSeed: There is no valid current world to store seed {0} in.", NewSeed);
        return false;
    }
    CurrentWorldInfo.Seed = NewSeed;
    for (FRZ_WorldInfo& Known : MetadataFiles)
    {
        if (Known.Name.Equals(CurrentWorldInfo.Name, ESearchCase::IgnoreCase))
        {
            Known.Seed = NewSeed;
            break;
        }
    }
    return WriteMetadataFile(CurrentWorldInfo, TEXT("SetCurrentWorldSeed"));
}

// Answers from MetadataFiles and not from the disk, so a file that appeared after the last scan is
// not seen until GetAllExistingMetadataFiles runs again.
bool URZ_WorldLifecycleSubsystem::DoesMetadataExistOnDisk(const FString& WorldName) const
{
    for (const FRZ_WorldInfo& Known : MetadataFiles)
    {
        if (Known.Name.Equals(WorldName, ESearchCase::IgnoreCase))
        {
            return true;
        }
    }
    return false;
}

// Joins each listed world with its save files, which are looked up anew on each call. Worlds
// without saves are included too.
void URZ_WorldLifecycleSubsystem::GetAllWorldSaves(TArray<FRZ_WorldSaveData>& OutWorldSaveData, bool bSortByDate) const
{
    OutWorldSaveData.Empty();
    for (const FRZ_WorldInfo& Known : MetadataFiles)
    {
        if (IsPlayInEditorWorld(Known))
        {
            continue;
        }
        FRZ_WorldSaveData Entry;
        Entry.WorldInfo = Known;
        URZ_SaveBlueprintFunctionLibrary::GetSaveSlots(GetWorldFolder(Known.Name), Entry.SaveFiles, true);
        OutWorldSaveData.Add(MoveTemp(Entry));
    }
    if (bSortByDate)
    {
        // Newest first; worlds with equal times keep their list order because the sort is stable.
        OutWorldSaveData.StableSort([](const FRZ_WorldSaveData& A, const FRZ_WorldSaveData& B)
                                    { return A.GetMostRecentTime() > B.GetMostRecentTime(); });
    }
}

// The result tells whether the chosen world has save files. OutSaveData may be filled even when it
// is false, as a world without saves competes by its creation time.
bool URZ_WorldLifecycleSubsystem::GetMostRecentSavedWorld(FRZ_WorldSaveData& OutSaveData) const
{
    // Whatever the caller's variable held before must not take part in the choice.
    OutSaveData = FRZ_WorldSaveData();
    TArray<FRZ_WorldSaveData> Worlds;
    GetAllWorldSaves(Worlds, true);
    for (const FRZ_WorldSaveData& World : Worlds)
    {
        // The list is already newest first, so the first world later than the empty default is
        // taken and no entry after it can replace it.
        if (World.GetMostRecentTime() > OutSaveData.GetMostRecentTime())
        {
            OutSaveData = World;
        }
    }
    return OutSaveData.SaveFiles.Num() > 0;
}

// Turns a world name into the folder DeleteWorld may remove, or into an empty string as a refusal.
// With the save directory at /saves, "Cave" gives /saves/Cave; if that is a link to /saves/Other,
// the resolved path differs from the expected one and the result is empty.
FString URZ_WorldLifecycleSubsystem::ResolveDeletableWorldFolder(const FString& WorldName)
{
    if (!IsValidWorldName(WorldName))
    {
        return FString();
    }
    std::error_code Error;
    // The save directory may itself be reached through links; with it resolved first, a difference
    // found below comes from the world's folder alone.
    const std::filesystem::path SaveDirectory =
        std::filesystem::weakly_canonical(std::filesystem::absolute(ToPath(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory()), Error), Error);
    if (Error)
    {
        return FString();
    }
    // Links are resolved too: a world folder that is a link to anywhere else (another world's folder
    // included) is not deleted through it.
    const std::filesystem::path Expected = SaveDirectory / ToPath(WorldName);
    const std::filesystem::path Folder = std::filesystem::weakly_canonical(Expected, Error);
    if (Error || Folder != Expected || Folder.parent_path() != SaveDirectory)
    {
        return FString();
    }
    return FString(Folder.string().c_str());
}

// The list decides what can be deleted: a name it does not hold is ignored without a log entry.
void URZ_WorldLifecycleSubsystem::DeleteWorld(const FString& WorldName)
{
    const int32 Index = MetadataFiles.IndexOfByPredicate([&WorldName](const FRZ_WorldInfo& Known)
                                                         { return Known.Name.Equals(WorldName, ESearchCase::IgnoreCase); });
    if (Index == INDEX_NONE)
    {
        return;
    }
    // The stored spelling is used for the path, because WorldName may differ in case and a
    // case-sensitive file system would look for another folder.
    const FString KnownName = MetadataFiles[Index].Name;
    const FString Folder = ResolveDeletableWorldFolder(KnownName);
    if (Folder.IsEmpty())
    {
        UE_LOGFMT(LogWorldLifecycle, Warning, "DeleteWorld: The folder of world '{0}' is not a folder of the save-game directory. Nothing was deleted.",
                  KnownName);
        return;
    }
    // The arguments ask for the whole tree to go and do not require the folder to exist, so an
    // entry whose folder has vanished can still be removed.
    if (!IFileManager::Get().DeleteDirectory(*Folder, false, true))
    {
        UE_LOGFMT(LogWorldLifecycle, Warning, "DeleteWorld: Failed to delete the folder {0} of world '{1}'.", Folder, KnownName);
        return;
    }
    // The entry goes only after the folder: a failed deletion keeps the world listed, and the call
    // can be repeated.
    MetadataFiles.RemoveAt(Index);
}

IMPLEMENT_STRUCT(FRZ_WorldInfo)
    .Property("Name", &FRZ_WorldInfo::Name, CPF_Edit)
    .Property("Seed", &FRZ_WorldInfo::Seed, CPF_Edit)
    .Property("CreationTime", &FRZ_WorldInfo::CreationTime, CPF_Edit);

IMPLEMENT_STRUCT(FRZ_WorldSaveData)
    .Property("WorldInfo", &FRZ_WorldSaveData::WorldInfo, CPF_Edit)
    .Property("SaveFiles", &FRZ_WorldSaveData::SaveFiles, CPF_Edit);

// TryCreateNewWorldMetadata is not registered, so Blueprints create worlds through
// CreateNewWorldInfo, which returns no result.
IMPLEMENT_CLASS(URZ_WorldLifecycleSubsystem)
    .Function("CreateNewWorldInfo", &ThisClass::CreateNewWorldInfo, FUNC_BlueprintCallable, {"WorldName", "Seed"})
    .Function("DeleteWorld", &ThisClass::DeleteWorld, FUNC_BlueprintCallable, {"WorldName"})
    .Function("DoesMetadataExistOnDisk", &ThisClass::DoesMetadataExistOnDisk, FUNC_BlueprintCallable, {"WorldName"})
    .Function("GetAllWorldSaves", &ThisClass::GetAllWorldSaves, FUNC_BlueprintCallable, {"OutWorldSaveData", "bSortByDate"})
    .Function("GetMostRecentSavedWorld", &ThisClass::GetMostRecentSavedWorld, FUNC_BlueprintCallable, {"OutSaveData"})
    .Function("GetMetaDataFiles", &ThisClass::GetMetaDataFiles, FUNC_BlueprintCallable)
    .Function("GetWorldInfo", &ThisClass::GetWorldInfo, FUNC_BlueprintCallable)
    .Function("SetWorldInfo", &ThisClass::SetWorldInfo, FUNC_BlueprintCallable, {"NewSessionData"})
    .Function("HasValidWorldInfo", &ThisClass::HasValidWorldInfo, FUNC_BlueprintCallable)
    .Function("InvalidateWorldInfo", &ThisClass::InvalidateWorldInfo, FUNC_BlueprintCallable)
    .Function("SetCurrentWorldSeed", &ThisClass::SetCurrentWorldSeed, FUNC_BlueprintCallable, {"NewSeed"});
