/*
 * Answers which classes are saved, which handler serves an object and which save version is
 * current, from lists kept in the game config. ClassesToSave is the source: RebuildHandlerTable
 * turns it into a lookup table, and CanSaveClass remembers its answers per class on top of that.
 * After a change to the list the table must be rebuilt, or those answers stay as they were.
 * UpgradeDocument uses SaveVersions and the registered upgrades to bring an older document to the
 * current version.
 */
#include "RZ_SaveSettings.h"

#include "Async/TaskGraphInterfaces.h"
#include "HAL/IConsoleManager.h"
#include "Logging/StructuredLog.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZSaveLoadLog.h"
#include "RZ_SaveLoadHandler.h"
#include "RZ_SaveLoadObject.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERZ_SaveVersionFlags)
    .Value("None", ERZ_SaveVersionFlags::None)
    .Value("BreakingChange", ERZ_SaveVersionFlags::BreakingChange);

IMPLEMENT_STRUCT(FSaveLoadHandlerInfo)
    .Property("Class", &FSaveLoadHandlerInfo::Class, CPF_Edit)
    .Property("Handler", &FSaveLoadHandlerInfo::Handler, CPF_Edit);

IMPLEMENT_STRUCT(FRZ_SaveVersionInfo)
    .Property("Version", &FRZ_SaveVersionInfo::Version, CPF_Edit | CPF_BlueprintVisible | CPF_SaveGame)
    .Property("Flags", &FRZ_SaveVersionInfo::Flags, CPF_Edit | CPF_BlueprintVisible | CPF_SaveGame);

IMPLEMENT_CLASS(URZ_SaveSettings)
    .Config("Game")
    .DefaultConfig()
    .Property("ClassesToSave", &ThisClass::ClassesToSave, CPF_Config | CPF_Edit)
    .Property("AutoSaveObjectClass", &ThisClass::AutoSaveObjectClass, CPF_Config | CPF_Edit)
    .Property("CachedSaveLoadHandlers", &ThisClass::CachedSaveLoadHandlers, CPF_Transient)
    .Property("SaveVersions", &ThisClass::SaveVersions, CPF_Config | CPF_Edit)
    .Property("MaxSaveFileBytes", &ThisClass::MaxSaveFileBytes, CPF_Config | CPF_Edit);

namespace
{
TAutoConsoleVariable<int32> CVarOverrideCurrentVersion(
    TEXT("rz.SaveLoad.OverrideCurrentVersion"), -1,
    TEXT("Override the current save version for testing. Set to -1 to use the actual current version."));

bool IsValidObject(const UObject* Object)
{
    return Object && !Object->IsGarbage();
}
}

const URZ_SaveSettings* URZ_SaveSettings::Get()
{
    return GetDefault<URZ_SaveSettings>();
}

void URZ_SaveSettings::PostCDOContruct()
{
    Super::PostCDOContruct();
    // Get hands out the class default object, so the table is built on that object as soon as it
    // is constructed.
    RebuildHandlerTable();
}

void URZ_SaveSettings::RebuildHandlerTable()
{
    {
        // Remembered answers derive from the table, so they are dropped along with it.
        std::lock_guard<std::mutex> Lock(ClassAnswersMutex);
        ClassAnswers.Empty();
    }
    CachedSaveLoadHandlers.Empty();
    for (const FSaveLoadHandlerInfo& Info : ClassesToSave)
    {
        CachedSaveLoadHandlers.Add(Info.Class, Info.Handler);
    }
}

bool URZ_SaveSettings::CanSaveObject(const UObject* Object) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_SaveSettings::CanSaveObject");
    if (!IsValidObject(Object))
    {
        return false;
    }
    return CanSaveClass(Object->GetClass());
}

// A class counts as listed when it or one of its ancestors is in the table: with only AActor
// listed, APawn is found one step up. Negative answers are remembered as well, so an unlisted
// class is walked once. The mutex guards the remembered answers.
bool URZ_SaveSettings::CanSaveClass(const UClass* Class) const
{
    if (CachedSaveLoadHandlers.IsEmpty() || !Class)
    {
        return false;
    }
    std::lock_guard<std::mutex> Lock(ClassAnswersMutex);
    if (const bool* Known = ClassAnswers.Find(Class))
    {
        return *Known;
    }
    bool bListed = false;
    for (const UClass* Current = Class; Current && !bListed; Current = Current->GetSuperClass())
    {
        bListed = CachedSaveLoadHandlers.Contains(TSoftClassPtr<UObject>(Current));
    }
    ClassAnswers.Add(Class, bListed);
    return bListed;
}

// Entries are tried in list order and the first match with a usable handler wins, so a derived
// class has to stand before its base to get its own handler. A match whose handler is unusable
// logs a warning and the search goes on. Each success creates a new handler inside Outer.
URZ_SaveLoadHandler* URZ_SaveSettings::GetSaveLoadHandler(UObject* Outer, const UObject* Object) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_SaveSettings::GetSaveLoadHandler");
    if (!IsValidObject(Object))
    {
        return nullptr;
    }
    for (const FSaveLoadHandlerInfo& Info : ClassesToSave)
    {
        if (Info.Class.IsNull() || Info.Handler.IsNull())
        {
            continue;
        }
        // Only classes already in memory: nothing is loaded here.
        const UClass* ListedClass = Info.Class.Get();
        if (!ListedClass || !Object->IsA(ListedClass))
        {
            continue;
        }
        UClass* HandlerClass = Info.Handler.Get();
        if (HandlerClass && HandlerClass->IsChildOf(URZ_SaveLoadHandler::StaticClass()) && !HandlerClass->HasAnyClassFlags(CLASS_Abstract))
        {
            return NewObject<URZ_SaveLoadHandler>(Outer, HandlerClass);
        }
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "GetSaveLoadHandler: Failed to load SaveLoadHandler class for {0}.", Object->GetClass()->GetName());
    }
    return nullptr;
}

// The last entry counts as current, whatever its number. The console override takes effect only if
// it names a listed version; otherwise the last entry still applies. An empty list yields -1,
// which UpgradeDocument treats as nothing to compare.
FRZ_SaveVersionInfo URZ_SaveSettings::GetCurrentSaveVersion() const
{
    if (SaveVersions.IsEmpty())
    {
        FRZ_SaveVersionInfo None;
        None.Version = -1;
        None.Flags = ERZ_SaveVersionFlags::None;
        return None;
    }
    const int32 Override = IsInGameThread() ? CVarOverrideCurrentVersion.GetValueOnGameThread() : CVarOverrideCurrentVersion.GetValueOnAnyThread();
    if (Override != -1)
    {
        for (const FRZ_SaveVersionInfo& Info : SaveVersions)
        {
            if (Info.Version == Override)
            {
                return Info;
            }
        }
    }
    return SaveVersions.Last();
}

UClass* URZ_SaveSettings::GetAutoSaveObjectClass() const
{
    UClass* Class = AutoSaveObjectClass.Get();
    // A configured class that is not a save object class gives null.
    return Class && Class->IsChildOf(URZ_SaveLoadObject::StaticClass()) ? Class : nullptr;
}

void URZ_SaveSettings::RegisterSaveUpgrade(int32 Version, FSaveUpgrade Upgrade)
{
    // The key is the version the upgrade leads to, not the one it starts from.
    SaveUpgrades.Add(Version, MoveTemp(Upgrade));
}

void URZ_SaveSettings::ClearSaveUpgrades()
{
    SaveUpgrades.Empty();
}

// Applies the upgrades in list order, so SaveVersions should run from old to new. With versions 1,
// 2 and 3 and a file at 1, the steps for 2 and 3 run; with the override at 2, only the step for 2.
// Document is changed in place, so a failure can leave earlier steps applied. OutReason is written
// only on failure.
bool URZ_SaveSettings::UpgradeDocument(int32 FileVersion, FJsonObject& Document, FString& OutReason) const
{
    const int32 Current = GetCurrentSaveVersion().Version;
    if (Current < 0)
    {
        // No versions listed: nothing to compare with.
        return true;
    }
    if (FileVersion > Current)
    {
        OutReason = FString::Printf(TEXT("the save was written by a newer version of the game (save version %d; this game reads up to %d)"),
                                    FileVersion, Current);
        return false;
    }
    for (const FRZ_SaveVersionInfo& Entry : SaveVersions)
    {
        if (Entry.Version <= FileVersion || Entry.Version > Current)
        {
            continue;
        }
        // A registered upgrade runs whether or not the version is flagged as breaking. Without
        // one, only a breaking version stops the load.
        if (const FSaveUpgrade* Upgrade = SaveUpgrades.Find(Entry.Version))
        {
            if (!(*Upgrade)(Document))
            {
                OutReason = FString::Printf(TEXT("its upgrade to save version %d failed"), Entry.Version);
                return false;
            }
        }
        else if ((static_cast<uint8>(Entry.Flags) & static_cast<uint8>(ERZ_SaveVersionFlags::BreakingChange)) != 0)
        {
            OutReason = FString::Printf(TEXT("save version %d changed the format and this game has no upgrade from %d"), Entry.Version,
                                        FileVersion);
            return false;
        }
    }
    return true;
}
