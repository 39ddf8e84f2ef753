#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleOrigin.h"
#include "RZ_ConsoleStateBuilder.h"
#include "Templates/SharedPointer.h"
#include "UObject/WeakObjectPtrTemplates.h"

class FJsonObject;
class URZ_ConsoleRegistry;

// One console variable of the process, as the state summary sees it.
struct FRZ_ConsoleCVarRow
{
    FString Name;
    // The variable's console flags when the inventory was taken.
    uint32 Flags = 0;
    // Float variables never set by configuration, code or console: their value at that moment.
    TOptional<float> ConstructorFloat;
    // The classification below is filled by ClassifyRow on first need.
    ERZ_ConsoleOrigin Origin = ERZ_ConsoleOrigin::Unreal;
    ERZ_ConsoleStateCategory Category = ERZ_ConsoleStateCategory::Other;
    // The variable's value in the engine configuration, section "ConsoleVariables".
    TOptional<FString> ConfiguredDefault;
    // The CVar-kind state declared for this variable, if any.
    TWeakObjectPtr<URZ_ConsoleStateBuilder> StateBuilder;
    bool bClassified = false;
};

// Every registered console variable, taken once from the console manager: project rows first. Shared
// by the samplers built for the same registry.
struct FRZ_ConsoleCVarInventory
{
    TArray<FRZ_ConsoleCVarRow> Rows;
    TWeakObjectPtr<URZ_ConsoleRegistry> Registry;
    // Lower-case declared command name -> index in the registry's Commands (the first one wins).
    TMap<FString, int32> DeclaredNames;
};

namespace RZ_Console
{
// The shared inventory, built first when there is none or it was built for another registry.
TSharedRef<FRZ_ConsoleCVarInventory> GetInventory(URZ_ConsoleRegistry* Registry);
// Builds an inventory for a registry without touching the shared one.
TSharedRef<FRZ_ConsoleCVarInventory> BuildInventory(URZ_ConsoleRegistry* Registry);
// Classifies a row once; later calls return the cached classification.
const FRZ_ConsoleCVarRow& ClassifyRow(FRZ_ConsoleCVarRow& Row, const FRZ_ConsoleCVarInventory& Inventory);
// Whether the name is one of the project's own console names (ignoring case).
bool IsProjectConsoleName(const FString& Name);
// The number of names in the project's console-name list.
int32 NumProjectConsoleNames();
// The summary group of a console variable, by its flags and then its name's prefix.
ERZ_ConsoleStateCategory StateCategoryOf(const FString& Name, uint32 Flags);

// The process-wide native-defaults document ("DeveloperConsole/NativeDefaults.json" under the project
// content folder): read on the first call only; every later call returns the same result.
TSharedPtr<FJsonObject> LoadNativeDefaults();
} // namespace RZ_Console

// A native-defaults document read at most once from one content folder: members are strings keyed by
// an exec function's path name and ".Help" or "." and one of its parameters.
class FRZ_ConsoleNativeDefaults
{
public:
    explicit FRZ_ConsoleNativeDefaults(FString InContentDir) : ContentDir(MoveTemp(InContentDir)) {}

    // The document, or none when the file is missing or not a JSON object; loaded on the first call.
    TSharedPtr<FJsonObject> Load();
    bool HasAttempted() const { return bAttempted; }

    static constexpr const TCHAR* RelativePath = TEXT("DeveloperConsole/NativeDefaults.json");

private:
    FString ContentDir;
    TSharedPtr<FJsonObject> Document;
    bool bAttempted = false;
};
