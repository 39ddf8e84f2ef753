#pragma once

// What scripts reach of a module, checked by compiling: each entry of a table is a type and one
// statement on an object of it ("Self"), and one script is made of them, a function per entry on
// the entry's own line (line 1 is the first entry). A name that scripts cannot reach makes the
// script fail to compile, with the entry's line in the logged error.
//
//   const FScriptReachEntry Entries[] = {
//       {"URZ_InventoryComponent", "Self.SetInventorySize(4);"},
//       {"URZ_InventoryComponent", "int Size = Self.InventorySize;"},
//   };
//   EXPECT_TRUE(CompileScriptReach(Host, TEXT("InventoryReach"), Entries));

#include "CoreMinimal.h"
#include "Misc/Optional.h"

#include <initializer_list>
#include <span>

class FScriptHost;
class UObject;

struct FScriptReachEntry
{
    // The script type of Self ("URZ_InventoryComponent"; a handle of a class, a value of a struct).
    const char* Type = nullptr;
    const char* Statement = nullptr;
};

// The script of a table, a function per entry, one line each.
FString MakeScriptReachSource(std::span<const FScriptReachEntry> Entries);
// Compiles the table's script as a module of that name (section "<Name>.as") and discards it; true
// when every entry compiled.
bool CompileScriptReach(FScriptHost& Host, const FString& ModuleName, std::span<const FScriptReachEntry> Entries);

// What the reflection opens to scripts, name by name: a table of the names a module gives scripts
// (as its design names them), each checked against the reflection of its type, so that a name left
// native, or opened as the wrong kind, is named in the failure.
//
//   const FScriptNameEntry Names[] = {
//       {"URZ_MapManager", "GetMapBounds", EScriptName::Function},
//       {"URZ_MapManager", "OnMarkerEvent", EScriptName::Event},
//   };
//   EXPECT_EQ(FindNamesScriptsCannotReach(Names), TArray<FString>());
enum class EScriptName : uint8
{
    // A function scripts call (member or static; a mixin library's function under the library's type).
    Function,
    // A property scripts read (and write unless it is read-only).
    Property,
    // A property scripts write.
    AssignableProperty,
    // A multicast delegate scripts bind to.
    Event,
    // An event a script class overrides.
    Override,
};
struct FScriptNameEntry
{
    // The C++ name of the class or struct ("URZ_MapManager", "FRZ_MapMarker").
    const char* Type = nullptr;
    const char* Name = nullptr;
    EScriptName Kind = EScriptName::Function;
};
// The entries scripts cannot reach, each as "<Type>.<Name>: <why>" in table order; empty when all are
// reachable.
TArray<FString> FindNamesScriptsCannotReach(std::span<const FScriptNameEntry> Entries);

// Runs a loaded module's function that returns an int ("int Run()", "int Run(AActor@, UWorld@)"), with
// the objects as its handle arguments in order; the result, or unset when the module or function is
// missing or the run failed (its error is logged).
// Runs a loaded module's function with the objects as its handle arguments, as RunScriptIntFunction
// does, whatever it returns; true when it ran without failing.
bool RunScriptFunction(FScriptHost& Host, const FString& ModuleName, const char* Declaration, std::initializer_list<UObject*> Arguments = {});
TOptional<int32> RunScriptIntFunction(FScriptHost& Host, const FString& ModuleName, const char* Declaration,
                                      std::initializer_list<UObject*> Arguments = {});
