/*
 * Gives Blueprint and C++ callers one set of static helpers for listing, describing, deleting and
 * automatically writing save files. File lookup and deletion are handed to RZ_SaveUtilities, while
 * the text for ages and sizes is worked out here from an FRZ_SaveFileInfo. An auto-save runs from
 * RequestAutoSave to StartAutoSave, which checks the configured class, picks a slot name, then
 * creates, initializes and saves a save object. The only state kept between calls is the cached
 * save directory, guarded by a mutex.
 */
#include "RZ_SaveBlueprintFunctionLibrary.h"

#include "HAL/FileManager.h"
#include "Logging/StructuredLog.h"
#include "Misc/Paths.h"
#include "RZSaveLoadLog.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_SaveUtilities.h"
#include "UObject/ReflectionBuilder.h"

#include <mutex>

IMPLEMENT_STRUCT(FRZ_SaveFileInfo)
    .Property("Name", &FRZ_SaveFileInfo::Name, CPF_BlueprintVisible)
    .Property("Path", &FRZ_SaveFileInfo::Path, CPF_BlueprintVisible)
    .Property("LastModified", &FRZ_SaveFileInfo::LastModified, CPF_BlueprintVisible)
    .Property("Size", &FRZ_SaveFileInfo::Size, CPF_BlueprintVisible);

// FormatSaveAge, MakeAutoSaveSlotName and StartAutoSave are not registered here, so Blueprint
// reaches them only through the functions that call them.
IMPLEMENT_CLASS(URZ_SaveBlueprintFunctionLibrary)
    .Function("GetSaveGameDirectory", &URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetSaveSlots", &URZ_SaveBlueprintFunctionLibrary::GetSaveSlots, FUNC_BlueprintCallable,
              {{TEXT("BaseFolder")}, {TEXT("OutSlots")}, {TEXT("SortByDate")}})
    .Function("GetLatestModifiedSaveFile", &URZ_SaveBlueprintFunctionLibrary::GetLatestModifiedSaveFile, FUNC_BlueprintCallable,
              {{TEXT("BaseFolder")}, {TEXT("OutSlot")}})
    .Function("IsSlotOccupied", &URZ_SaveBlueprintFunctionLibrary::IsSlotOccupied, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {{TEXT("SlotName")}})
    .Function("GetFormattedDateTime", &URZ_SaveBlueprintFunctionLibrary::GetFormattedDateTime, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {{TEXT("SaveFileInfo")}})
    .Function("GetFormattedFileSize", &URZ_SaveBlueprintFunctionLibrary::GetFormattedFileSize, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {{TEXT("SaveFileInfo")}})
    .Function("DeleteSave", &URZ_SaveBlueprintFunctionLibrary::DeleteSave, FUNC_BlueprintCallable, {{TEXT("Path")}})
    .Function("RequestAutoSave", &URZ_SaveBlueprintFunctionLibrary::RequestAutoSave, FUNC_BlueprintCallable,
              {{TEXT("WorldContextObject")}, {TEXT("CustomName")}});

FString URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory()
{
    // Cached, and made again only when the project's saved-data folder is set anew (a program sets it
    // once at start; each test sets its own). Save writers call this from pool threads.
    static std::mutex Lock;
    static FString CachedForSavedDir;
    static FString Directory;
    const FString SavedDir = FPaths::ProjectSavedDir();
    // One lock covers both static strings, so no thread can see a new CachedForSavedDir paired
    // with the old Directory.
    std::lock_guard Guard(Lock);
    if (Directory.IsEmpty() || SavedDir != CachedForSavedDir)
    {
        CachedForSavedDir = SavedDir;
        Directory = FPaths::Combine(SavedDir, FString(TEXT("SaveGames")));
    }
    // The returned copy is made before Guard releases the lock, so the caller never shares the
    // static string.
    return Directory;
}

void URZ_SaveBlueprintFunctionLibrary::GetSaveSlots(const FString& BaseFolder, TArray<FRZ_SaveFileInfo>& OutSlots, bool SortByDate)
{
    RZ_SaveUtilities::GetSaveFiles(BaseFolder, OutSlots, SortByDate);
}

// Asks for the date-sorted list and takes its first entry. When there are no files OutSlot keeps
// whatever the caller put in it, so pass in a fresh struct to recognise that case.
void URZ_SaveBlueprintFunctionLibrary::GetLatestModifiedSaveFile(const FString& BaseFolder, FRZ_SaveFileInfo& OutSlot)
{
    TArray<FRZ_SaveFileInfo> Files;
    RZ_SaveUtilities::GetSaveFiles(BaseFolder, Files, true);
    if (!Files.IsEmpty())
    {
        OutSlot = Files[0];
    }
}

bool URZ_SaveBlueprintFunctionLibrary::IsSlotOccupied(const FString& SlotName)
{
    // The file a save of this slot name writes, by the same mapping of the name; a name no save may
    // have (one with a separator, say) holds nothing.
    const FString Path = RZ_SaveUtilities::GetSlotSaveFilePath(SlotName);
    // The checks run left to right and stop at the first failure, so the disk is queried only for
    // a name and path that both pass.
    return RZ_SaveUtilities::IsSafePathComponent(SlotName) && RZ_SaveUtilities::IsSafeSavePath(Path) && IFileManager::Get().FileExists(*Path);
}

FText URZ_SaveBlueprintFunctionLibrary::GetFormattedDateTime(const FRZ_SaveFileInfo& SaveFileInfo)
{
    // The age is measured against UTC, so LastModified must be in UTC too; a local time would
    // shift the result by the zone offset.
    return FormatSaveAge(SaveFileInfo.LastModified, FDateTime::UtcNow());
}

// Picks the largest unit that fits and drops the remainder: 5400 seconds is under 86400, so 5400 /
// 3600 = 1.5 becomes "1h ago". Now is a parameter, so the result does not depend on the clock.
FText URZ_SaveBlueprintFunctionLibrary::FormatSaveAge(const FDateTime& LastModified, const FDateTime& Now)
{
    const double Seconds = (Now - LastModified).GetTotalSeconds();
    int64 Value = 0;
    FText Unit;
    if (Seconds < 60.0)
    {
        // Ages under one second, and negative ones from a file time ahead of Now, are shown as 1
        // rather than as zero or a minus value.
        Value = FMath::Max<int64>(1, static_cast<int64>(Seconds));
        Unit = NSLOCTEXT("SaveSystem", "Seconds", "s");
    }
    else if (Seconds < 3600.0)
    {
        Value = static_cast<int64>(Seconds / 60.0);
        Unit = NSLOCTEXT("SaveSystem", "Minutes", "m");
    }
    else if (Seconds < 86400.0)
    {
        Value = static_cast<int64>(Seconds / 3600.0);
        Unit = NSLOCTEXT("SaveSystem", "Hours", "h");
    }
    else if (Seconds < 2592000.0)
    {
        Value = static_cast<int64>(Seconds / 86400.0);
        Unit = NSLOCTEXT("SaveSystem", "Days", "d");
    }
    else if (Seconds < 31536000.0)
    {
        // A month is taken as 30 days and a year as 365, so 364 days gives 12 months, not yet a
        // year.
        Value = static_cast<int64>(Seconds / 2592000.0);
        Unit = NSLOCTEXT("SaveSystem", "Months", "mo");
    }
    else
    {
        Value = static_cast<int64>(Seconds / 31536000.0);
        Unit = NSLOCTEXT("SaveSystem", "Years", "y");
    }
    return FText::Format(NSLOCTEXT("SaveSystem", "TimeFormat", "{0}{1} ago"), FText::AsNumber(Value), Unit);
}

FText URZ_SaveBlueprintFunctionLibrary::GetFormattedFileSize(const FRZ_SaveFileInfo& SaveFileInfo)
{
    FNumberFormattingOptions Options = FNumberFormattingOptions::DefaultWithGrouping();
    Options.SetMaximumFractionalDigits(1);
    // A negative size is shown as 0 B.
    const int64 Bytes = FMath::Max<int64>(0, SaveFileInfo.Size);
    if (Bytes < 1024)
    {
        return FText::Format(NSLOCTEXT("UnrealEd", "MemorySize_Bytes", "{0} B"), FText::AsNumber(Bytes, &Options));
    }
    static const TCHAR* const Units[] = {TEXT("KiB"), TEXT("MiB"), TEXT("GiB"), TEXT("TiB"), TEXT("PiB"), TEXT("EiB")};
    int32 UnitIndex = 0;
    double Value = static_cast<double>(Bytes) / 1024.0;
    // Index 5 is the last entry of Units, so the bound keeps the lookup inside the array. For
    // 1572864 bytes, Value starts at 1536, is divided once more to 1.5, and the text becomes "1.5
    // MiB".
    while (Value >= 1024.0 && UnitIndex < 5)
    {
        Value /= 1024.0;
        ++UnitIndex;
    }
    return FText::Format(NSLOCTEXT("UnrealEd", "MemorySize", "{0} {1}"), FText::AsNumber(Value, &Options), FText::FromString(Units[UnitIndex]));
}

void URZ_SaveBlueprintFunctionLibrary::DeleteSave(const FString& Path)
{
    RZ_SaveUtilities::DeleteSave(Path);
}

FString URZ_SaveBlueprintFunctionLibrary::MakeAutoSaveSlotName(const FDateTime& LocalTime)
{
    // Fields run from year down to second with fixed widths, so names sort as text in time order;
    // 14:07:09 ends the name with 140709. Two calls within the same second produce the same name.
    return FString::Printf(TEXT("AutoSave_%s"), *LocalTime.ToString(TEXT("%Y%m%d-%H%M%S")));
}

// Drops the object StartAutoSave returns, so a Blueprint caller learns of a refused request only
// from the log.
void URZ_SaveBlueprintFunctionLibrary::RequestAutoSave(UObject* WorldContextObject, const FString& CustomName)
{
    StartAutoSave(WorldContextObject, CustomName);
}

// Returns null when a check fails or the object cannot be created. A non-null result means that
// Save was called, not that it succeeded, since its outcome is not examined here.
URZ_SaveLoadObject* URZ_SaveBlueprintFunctionLibrary::StartAutoSave(UObject* WorldContextObject, const FString& CustomName)
{
    const URZ_SaveSettings* Settings = URZ_SaveSettings::Get();
    UClass* Class = Settings ? Settings->GetAutoSaveObjectClass() : nullptr;
    // An abstract class cannot be instantiated, so it is refused in the same way as a missing one.
    if (!Class || Class->HasAnyClassFlags(CLASS_Abstract))
    {
        UE_LOGFMT(LogRZ_SaveLoad, Error, "RequestAutoSave: No auto-save class is configured; nothing was saved.");
        return nullptr;
    }
    // Only the exact base class is refused; classes derived from it pass.
    if (Class == URZ_SaveLoadObject::StaticClass())
    {
        // The base save-load object writes no objects: saving with it would report success for an empty file.
        UE_LOGFMT(LogRZ_SaveLoad, Error, "RequestAutoSave: The auto-save class '{0}' saves no objects; nothing was saved.", Class->GetName());
        return nullptr;
    }
    URZ_SaveSubsystem* Subsystem = URZ_SaveSubsystem::Get();
    if (!Subsystem)
    {
        UE_LOGFMT(LogRZ_SaveLoad, Error, "RequestAutoSave: There is no save subsystem; nothing was saved.");
        return nullptr;
    }
    // A custom name is used exactly as given, without the AutoSave_ prefix; the time-based name,
    // in local time, is made only when it is empty.
    const FString SlotName = CustomName.IsEmpty() ? MakeAutoSaveSlotName(FDateTime::Now()) : CustomName;
    // Class decides the concrete type, while the base pointer is enough for the calls below.
    URZ_SaveLoadObject* SaveObject = NewObject<URZ_SaveLoadObject>(Subsystem, Class);
    if (!SaveObject)
    {
        UE_LOGFMT(LogRZ_SaveLoad, Error, "RequestAutoSave: Could not create a save object of class '{0}'.", Class->GetName());
        return nullptr;
    }
    // Must come before Save, as this call hands the new object its world context and slot name.
    SaveObject->Initialize(WorldContextObject, SlotName, nullptr, FString());
    SaveObject->Save();
    UE_LOGFMT(LogRZ_SaveLoad, Log, "RequestAutoSave: Auto-saved game to slot '{0}' with SaveLoadObject class '{1}'.", SlotName,
              Class->GetName());
    return SaveObject;
}
