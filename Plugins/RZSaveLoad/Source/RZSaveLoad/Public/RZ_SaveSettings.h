#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Engine/DeveloperSettings.h"
#include "Templates/Function.h"
#include "Templates/SubclassOf.h"
#include "UObject/SoftObjectPtr.h"

#include <mutex>

class URZ_SaveLoadHandler;
class URZ_SaveLoadObject;

// One class whose objects may be saved, with the handler class that serves them (may be empty).
struct FSaveLoadHandlerInfo
{
    DECLARE_STRUCT(FSaveLoadHandlerInfo)

    TSoftClassPtr<UObject> Class;
    TSoftClassPtr<URZ_SaveLoadHandler> Handler;

    friend bool operator==(const FSaveLoadHandlerInfo& A, const FSaveLoadHandlerInfo& B)
    {
        return A.Class == B.Class && A.Handler == B.Handler;
    }
    friend uint32 GetTypeHash(const FSaveLoadHandlerInfo& Info) { return HashCombine(GetTypeHash(Info.Class), GetTypeHash(Info.Handler)); }
};

enum class ERZ_SaveVersionFlags : uint8
{
    None = 0,
    BreakingChange = 1,
};
DECLARE_ENUM(ERZ_SaveVersionFlags)

// One save-format version.
struct FRZ_SaveVersionInfo
{
    DECLARE_STRUCT(FRZ_SaveVersionInfo)

    int32 Version = 0;
    ERZ_SaveVersionFlags Flags = ERZ_SaveVersionFlags::None;

    friend bool operator==(const FRZ_SaveVersionInfo& A, const FRZ_SaveVersionInfo& B)
    {
        return A.Version == B.Version && A.Flags == B.Flags;
    }
};

// The save system's project settings ("Game" configuration): which classes are saved and by which
// handler, the class automatic saves use and the save-format versions. All readers use the class
// default object (Get()).
class URZ_SaveSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_SaveSettings, UDeveloperSettings)

public:
    URZ_SaveSettings() = default;

    static const URZ_SaveSettings* Get();

    // True for a valid object whose class, or one of its super classes, is listed in ClassesToSave.
    bool CanSaveObject(const UObject* Object) const;
    // True for a class that is, or derives from, a listed class. The class admission test of
    // anything that instantiates classes named by a save file.
    bool CanSaveClass(const UClass* Class) const;
    // A new handler (inside Outer) from the first ClassesToSave element that matches the object and
    // whose handler class is loaded; null when none does.
    URZ_SaveLoadHandler* GetSaveLoadHandler(UObject* Outer, const UObject* Object) const;
    // The current save version: the console override's entry when there is one, else the last entry;
    // Version -1 when no version is listed.
    FRZ_SaveVersionInfo GetCurrentSaveVersion() const;
    // The configured auto-save class when it is loaded and a save-load object class; null otherwise.
    UClass* GetAutoSaveObjectClass() const;

    // Fills CachedSaveLoadHandlers from ClassesToSave (a later element of the same class wins). Runs
    // once, when the default object has its configured values; whoever changes ClassesToSave
    // afterwards (tests) calls it again.
    void RebuildHandlerTable();

    void PostCDOContruct() override;

    TSet<FSaveLoadHandlerInfo> ClassesToSave;
    TSoftClassPtr<URZ_SaveLoadObject> AutoSaveObjectClass;
    // ClassesToSave as a table keyed by class. Not configured.
    TMap<TSoftClassPtr<UObject>, TSoftClassPtr<URZ_SaveLoadHandler>> CachedSaveLoadHandlers;
    // Save-format versions, oldest first.
    TArray<FRZ_SaveVersionInfo> SaveVersions;
    // Save files larger than this are not read (the default is 1 GiB; at most 2 GiB - 1 is ever read).
    int64 MaxSaveFileBytes = int64(1) << 30;

    // Brings a document of the version before Version up to Version; false when it cannot. A load
    // of an older file runs the upgrade of every listed version above the file's, oldest first. A
    // version marked BreakingChange without an upgrade refuses older files. Not configured: the
    // systems that change their saved data register their upgrades in code.
    using FSaveUpgrade = TFunction<bool(FJsonObject& Document)>;
    void RegisterSaveUpgrade(int32 Version, FSaveUpgrade Upgrade);
    void ClearSaveUpgrades();
    // Runs the upgrades from FileVersion to the current version. False with the reason when the file
    // cannot be read by this game (newer, or an upgrade is missing or failed).
    bool UpgradeDocument(int32 FileVersion, FJsonObject& Document, FString& OutReason) const;

private:
    // CanSaveClass answers per class, until the handler table is rebuilt.
    mutable std::mutex ClassAnswersMutex;
    mutable TMap<const UClass*, bool> ClassAnswers;
    TMap<int32, FSaveUpgrade> SaveUpgrades;
};
