#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "UObject/NameTypes.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// Configuration files in the engine's ini form:
//
//     ; comment            # comment
//     [Section]
//     Key=Value            sets Key (several plain lines of one key in one file make an array)
//     +Key=Value           adds Value to the array Key unless it is there
//     .Key=Value           adds Value, duplicates allowed
//     -Key=Value           removes Value from the array Key
//     !Key                 clears Key (also "!Key=ClearArray")
//     Key="quoted value"   the text between the quotes (\" and \\ escaped)
//     Key=(A=1,B="x")      struct values stay text as written
//
// Lines that fit none of these are skipped with a warning.
//
// A named file ("Game", "Engine", "TimeOfDay" ...) is built from layers: the project's
// Config/Default<Name>.ini, then the user's <saved>/Config/<Name>.ini on top. Changes made
// through Set* go to the user's file when the file is flushed: only what differs from the
// defaults is written there.

// One value of a key.
struct FConfigValue
{
    FConfigValue() = default;
    FConfigValue(FString InValue) : Value(std::move(InValue)) {}

    const FString& GetValue() const { return Value; }
    const FString& GetSavedValue() const { return Value; }
    bool operator==(const FConfigValue& Other) const { return Value.Equals(Other.Value, ESearchCase::CaseSensitive); }

    FString Value;
};

// The keys of a section in file order; a key may occur several times (an array). The keys and the
// key-value pairs are hashed, so that finding, adding and adding uniquely take constant time;
// removals shift the entries after them and re-index the section.
class FConfigSection
{
public:
    struct FEntry
    {
        FName Key;
        FConfigValue Value;
    };

    int32 Num() const { return static_cast<int32>(Entries.size()); }
    bool IsEmpty() const { return Entries.empty(); }
    void Empty();

    // The first value of the key, or null.
    const FConfigValue* Find(const FName& Key) const;
    FConfigValue* Find(const FName& Key);
    bool Contains(const FName& Key) const { return Find(Key) != nullptr; }
    // Every value of the key in order.
    void MultiFind(const FName& Key, TArray<FConfigValue>& OutValues) const;
    TArray<FString> GetValues(const FName& Key) const;
    // The distinct keys in order of first appearance.
    TArray<FName> GetKeys() const;

    void Add(const FName& Key, const FString& Value);
    // Adds unless the key already has this exact value.
    void AddUnique(const FName& Key, const FString& Value);
    // Removes every value of the key; answers how many.
    int32 Remove(const FName& Key);
    // Removes the values of the key equal to Value; answers how many.
    int32 RemoveValue(const FName& Key, const FString& Value);
    // Makes Value the key's only value, in the place of its first one.
    void Set(const FName& Key, const FString& Value);

    bool operator==(const FConfigSection& Other) const;

    const FEntry* begin() const { return Entries.data(); }
    const FEntry* end() const { return Entries.data() + Entries.size(); }

private:
    friend class FConfigFile;

    // The hash of a key with one of its values (the value compared exactly).
    static uint64 HashKeyValue(const FName& Key, const FString& Value);
    void IndexEntry(int32 Position);
    void Reindex();
    // Removal in two steps, so that a file's lines each cost what they touch: an entry removed by a
    // line ("-Key=Value", "!Key", the extra values a "Key=Value" replaces) is marked and leaves the
    // key-value index at once, and leaves Entries (and the key index, whose lists skip marked entries
    // until then) when the section is compacted, once per file. Until then only the changes a file's
    // lines make (Add, AddUnique and the three below) may be used.
    int32 MarkValueRemoved(const FName& Key, const FString& Value);
    int32 MarkKeyRemoved(const FName& Key);
    void SetMarkingRemoved(const FName& Key, const FString& Value);
    void CompactRemoved();
    bool IsLive(int32 Position) const { return Removed.empty() || !Removed[static_cast<size_t>(Position)]; }
    void MarkRemoved(int32 Position);
    // Takes the marked entries among Positions out of the key-value index.
    void UnindexRemoved(const std::vector<int32>& Positions);

    std::vector<FEntry> Entries;
    // Per entry, whether it was marked removed (empty when none is).
    std::vector<uint8> Removed;
    int32 NumRemoved = 0;
    // Positions of each key's entries, ascending.
    std::unordered_map<FName, std::vector<int32>> KeyPositions;
    // Positions of the entries by the hash of their key and value.
    std::unordered_multimap<uint64, int32> KeyValuePositions;
};

// One configuration file: its sections in order of first appearance (names ignore case).
class FConfigFile
{
public:
    FConfigFile() = default;

    // Applies ini text on top of what the file holds. SourceName names the text in warnings.
    void ProcessInputFileContents(const FString& Contents, const FString& SourceName = FString());
    // Reads the file at the path and applies it; false when it cannot be read.
    bool Combine(const FString& Filename);
    // The sections as ini text ("[Section]" then Key=Value lines, a blank line between sections).
    FString WriteToString() const;

    const FConfigSection* FindSection(const FString& Section) const;
    FConfigSection* FindSection(const FString& Section);
    FConfigSection& FindOrAddSection(const FString& Section);
    bool RemoveSection(const FString& Section);
    TArray<FString> GetSectionNames() const;
    int32 Num() const { return static_cast<int32>(Sections.size()); }
    void Empty()
    {
        Sections.clear();
        SectionPositions.clear();
    }

    bool GetString(const TCHAR* Section, const TCHAR* Key, FString& Value) const;
    bool GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Values) const;
    void SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value);
    void SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Values);

    // The ini lines that rebuild this file when applied on top of Base.
    FString WriteDifferencesFrom(const FConfigFile& Base) const;

    bool Dirty = false;
    FString Name;
    // The layers it was read from, lowest first.
    TArray<FString> SourceFiles;
    // Where Flush writes; empty for files that are never written.
    FString SavedFilename;

private:
    struct FNamedSection
    {
        FString Name;
        FConfigSection Section;
    };
    std::deque<FNamedSection> Sections;
    // The position in Sections of each section, by its name in lower case.
    std::unordered_map<std::string, size_t> SectionPositions;
    static std::string SectionKey(const FString& Section);
    // What the defaults alone give, for writing the differences.
    std::shared_ptr<FConfigFile> DefaultsOnly;
    friend class FConfigCacheIni;
};

// The loaded configuration files, by name. Every call is safe from any thread.
class FConfigCacheIni
{
public:
    FConfigCacheIni() = default;
    FConfigCacheIni(const FConfigCacheIni&) = delete;
    FConfigCacheIni& operator=(const FConfigCacheIni&) = delete;

    // Loads Engine, Game, Input and GameUserSettings into GConfig and applies the sections that
    // set console variables and log verbosities: [SystemSettings] of Engine, [ConsoleVariables]
    // of Engine and [Startup] of the engine's ConsoleVariables.ini, [Core.Log] of Engine.
    // The program calls this once at start-up.
    static void InitializeConfigSystem();

    // Folders the layers are read from; empty (the default) means FPaths::ProjectConfigDir() and
    // FPaths::ProjectSavedDir()/Config/ at the time a file is first used.
    void SetConfigDirectories(const FString& InDefaultConfigDir, const FString& InSavedConfigDir);

    // The file of this name, loaded on first use. A name with a '/' or ending in ".ini" is one
    // file at that path (read and written there). Null only for an empty name.
    FConfigFile* FindConfigFile(const FString& Filename);
    FConfigFile* Find(const FString& Filename) { return FindConfigFile(Filename); }
    // Reloads a file from its layers, dropping changes not flushed.
    bool LoadFile(const FString& Filename);
    void UnloadFile(const FString& Filename);
    // Drops every loaded file (tests; changes not flushed are lost).
    void Reset();
    TArray<FString> GetFilenames() const;

    bool GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename);
    bool GetInt(const TCHAR* Section, const TCHAR* Key, int32& Value, const FString& Filename);
    bool GetInt64(const TCHAR* Section, const TCHAR* Key, int64& Value, const FString& Filename);
    bool GetFloat(const TCHAR* Section, const TCHAR* Key, float& Value, const FString& Filename);
    bool GetDouble(const TCHAR* Section, const TCHAR* Key, double& Value, const FString& Filename);
    bool GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename);
    // Every value of the key, in order; answers how many (0 when the key is missing).
    int32 GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Values, const FString& Filename);
    // The section as "Key=Value" lines; false when there is no such section.
    bool GetSection(const TCHAR* Section, TArray<FString>& Result, const FString& Filename);
    // The section itself, valid until the file is next changed or unloaded; null when missing,
    // unless bForce adds it.
    const FConfigSection* GetSection(const TCHAR* Section, bool bForce, const FString& Filename);
    bool GetSectionNames(const FString& Filename, TArray<FString>& OutSectionNames);
    bool DoesSectionExist(const TCHAR* Section, const FString& Filename);

    // Typed forms with a default: the value, or Default when the key is missing.
    FString GetStringOrDefault(const TCHAR* Section, const TCHAR* Key, const FString& Default, const FString& Filename);
    int32 GetIntOrDefault(const TCHAR* Section, const TCHAR* Key, int32 Default, const FString& Filename);
    float GetFloatOrDefault(const TCHAR* Section, const TCHAR* Key, float Default, const FString& Filename);
    bool GetBoolOrDefault(const TCHAR* Section, const TCHAR* Key, bool Default, const FString& Filename);

    void SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename);
    void SetString(const TCHAR* Section, const TCHAR* Key, const FString& Value, const FString& Filename)
    {
        SetString(Section, Key, *Value, Filename);
    }
    void SetInt(const TCHAR* Section, const TCHAR* Key, int32 Value, const FString& Filename);
    void SetInt64(const TCHAR* Section, const TCHAR* Key, int64 Value, const FString& Filename);
    void SetFloat(const TCHAR* Section, const TCHAR* Key, float Value, const FString& Filename);
    void SetDouble(const TCHAR* Section, const TCHAR* Key, double Value, const FString& Filename);
    void SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename);
    void SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Values, const FString& Filename);
    // Removes every value of the key; answers whether there was one.
    bool RemoveKey(const TCHAR* Section, const TCHAR* Key, const FString& Filename);
    // Removes every key of the section (the section stays, empty); false when it does not exist.
    bool EmptySection(const TCHAR* Section, const FString& Filename);

    // Writes changed files (one name, or all when Filename is empty) to their saved layer.
    // With bRemoveFromCache the files are unloaded after. False when a write failed.
    bool Flush(bool bRemoveFromCache = false, const FString& Filename = FString());

    // Reads a bool as the engine does: "true", "yes", "on" (any case) or a non-zero number.
    static bool ParseBool(const FString& Text);

private:
    std::unique_ptr<FConfigFile> LoadLayers(const FString& Filename) const;
    FConfigFile* FindConfigFileLocked(const FString& Filename);
    bool FlushFileLocked(FConfigFile& File);
    FString GetDefaultConfigDir() const;
    FString GetSavedConfigDir() const;

    mutable std::recursive_mutex Mutex;
    std::map<FString, std::unique_ptr<FConfigFile>> Files;
    FString DefaultConfigDir;
    FString SavedConfigDir;
};

// The process's configuration cache, created on first use. Use it as a pointer:
// GConfig->GetString(TEXT("Section"), TEXT("Key"), Value, GGameIni).
class FConfigCacheIniRef
{
public:
    constexpr FConfigCacheIniRef() = default;
    FConfigCacheIni* Get() const;
    FConfigCacheIni* operator->() const { return Get(); }
    FConfigCacheIni& operator*() const { return *Get(); }
    operator FConfigCacheIni*() const { return Get(); }
};

extern FConfigCacheIniRef GConfig;

// Names of the engine's configuration files.
extern FString GEngineIni;
extern FString GGameIni;
extern FString GInputIni;
extern FString GGameUserSettingsIni;
extern FString GScalabilityIni;
extern FString GEditorIni;
