#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Logging/LogCategory.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Every live log category record in creation order. Usable from static initialization on.
//
// The console command "Log" works on it (replies written to the console's output device):
//   Log <Category>               "<Category>: <Verbosity>"
//   Log <Category> <Verbosity>   sets every record of that name, then "<Category>: <Verbosity>"
//   Log list                     "<Category>: <Verbosity>" for each name, in creation order
// An unknown category answers "No log category named <Category>", an unknown level
// "Unknown verbosity <Text>; use one of ...", anything else the usage line.
//
// Verbosity settings made by name (console "Log" command, [Core.Log] configuration) reach every
// record of that name, and are remembered so that a record of that name created later starts
// with the setting too.
class FLogCategoryRegistry
{
public:
    static FLogCategoryRegistry& Get();

    void Register(FLogCategoryBase* Category);
    void Unregister(FLogCategoryBase* Category);

    // Calls the visitor for each record in creation order (on a snapshot: the visitor may log).
    void ForEach(const std::function<void(FLogCategoryBase&)>& Visitor) const;

    // The first record of this name (case-insensitive), or null.
    FLogCategoryBase* FindByName(const FName& Name) const;
    FLogCategoryBase* FindByName(const FString& Name) const { return FindByName(FName(*Name, FNAME_Find)); }
    // All records of this name, in creation order.
    TArray<FLogCategoryBase*> FindAllByName(const FName& Name) const;
    int32 Num() const;

    // Sets the verbosity of every record of this name; answers how many there were.
    int32 SetVerbosityByName(const FName& Name, ELogVerbosity::Type Verbosity);

    // One "Category=Verbosity" entry of the [Core.Log] configuration section. The level is read
    // as by TryParseLogVerbosityFromString (surrounding spaces ignored). Returns false, and logs a
    // warning, when the level text is not a level. A setting for a category that does not exist
    // yet is kept and applied when the category is created.
    bool ApplyVerbositySetting(const FString& Category, const FString& VerbosityText);

private:
    FLogCategoryRegistry() = default;
    template <typename T>
    friend struct TLogNeverDestroyed;

    static std::string Fold(const FName& Name);

    mutable std::mutex Mutex;
    std::vector<FLogCategoryBase*> Categories;
    // Settings by name (folded to lower case), applied to records created later.
    std::map<std::string, ELogVerbosity::Type> PendingSettings;
};
