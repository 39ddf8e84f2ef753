#pragma once

// The script host. Scripts are AngelScript modules compiled from files; what they see of the
// program comes from the reflection:
//   - every reflected class as a handle type of its C++ name ("AActor", "URZ_Crate"): a weak
//     reference that reads as invalid once its object is destroyed, converting to its parents;
//     script-visible properties are properties of the handle, callable functions its methods;
//   - every reflected struct as a value type of its C++ name, every reflected enum as an enum;
//   - static callable functions in a namespace named after their class without its prefix
//     ("RZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed()"), except those of a class whose
//     "ScriptMixin" metadata is set: these are methods of their first parameter's class;
//   - TArray parameters and properties as array<T> (a TSet too), TMap ones as map<K, V>: a map
//     template of the host ("Private/ScriptMap.h") that adds, finds, removes and iterates pairs;
//   - each native class as "UClass@ StaticClass()" in its namespace, and "UObject@ NewObject(const
//     UObject@ Outer, UClass@ Class)" making an object of a class (null, abstract, deprecated and
//     reflection classes refused with a script exception).
// A script class deriving from a native class ("class UScriptCrate : UTestBase") becomes a class of
// the reflection deriving from that class; its methods override the native class's events.
//
// Errors (compilation, exceptions, null handles, a run cut by the time or memory limit) are logged under
// LogAngelscript with the file, the line and the message; a module that fails to compile is
// dropped and the others stay. Scripts get no file or process access of their own.

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"

#include <cstddef>
#include <cstring>

class UClass;
class UObject;
class UFunction;
class UScriptStruct;

namespace AngelScript
{
class asIScriptEngine;
class asIScriptModule;
class asIScriptContext;
class asIScriptObject;
class asIScriptFunction;
}

DECLARE_LOG_CATEGORY_EXTERN(LogAngelscript, Log, All);

class FScriptHost;

// A module's own script bindings, made while the program loads: every host runs the bind
// functions after the reflection's bindings, by ascending bind order (then in load order).
//   static FScriptBindRecord GMyBindings(100, [](FScriptHost& Host) { Host.GetEngine()->Register...; });
struct FScriptBindRecord
{
    using FBindFunction = void (*)(FScriptHost& Host);
    FScriptBindRecord(int32 InOrder, FBindFunction InFunction);
    int32 Order = 0;
    FBindFunction Function = nullptr;
};

// Opened first by a bind function's native that hands objects to native code (not through the
// reflection, whose calls do it themselves): the containers scripts changed in place are written
// back to their properties before native code looks, and read again after it ran.
//   void Inspect(asIScriptGeneric* Gen) { const FScriptNativeCallScope Sync; ... }
class FScriptNativeCallScope
{
public:
    FScriptNativeCallScope();
    ~FScriptNativeCallScope();
    FScriptNativeCallScope(const FScriptNativeCallScope&) = delete;
    FScriptNativeCallScope& operator=(const FScriptNativeCallScope&) = delete;
};

class FScriptHost
{
public:
    // The program's host, made on first use (bindings are generated then).
    static FScriptHost& Get();
    // Ends the program's host, if any (modules, script classes' instances).
    static void Shutdown();

    FScriptHost();
    ~FScriptHost();
    FScriptHost(const FScriptHost&) = delete;
    FScriptHost& operator=(const FScriptHost&) = delete;

    // Compiles a file as a module named after the file (replacing a module of that name). False
    // with the errors logged when the file cannot be read or does not compile.
    bool LoadModuleFile(const FString& Path);
    // Compiles text as a module; SectionName stands for the file in messages.
    bool LoadModuleSource(const FString& ModuleName, const FString& SectionName, const FString& Source);
    // Loads every "*.as" file under Folder (sorted by path), then runs "void OnLoad()" of each
    // module that has one. Returns the number of modules that compiled.
    int32 LoadFolder(const FString& Folder);
    // Runs the global function Declaration ("void OnWorldCreated()") of every module loaded from the
    // folder that has one, in load order. Returns how many ran without failing.
    int32 CallFolderFunction(const FString& Declaration);
    // Drops every module loaded from the folder and loads it again. A reload in which every script
    // file of the folder compiled is accepted: OnReloadAccepted is raised once it has loaded.
    int32 ReloadFolder();
    // Raised after each accepted reload of any host, on the game thread, with the host that reloaded.
    DECLARE_MULTICAST_DELEGATE_OneParam(FOnReloadAccepted, FScriptHost& /*Host*/);
    static FOnReloadAccepted& OnReloadAccepted();
    // The content scripts' folder (Content/Scripts of the project).
    static FString GetContentScriptsFolder();

    // Compiles a file as a module of its own and runs its "void main()". False when the path is not
    // a readable ".as" file, the script does not compile, has no main, or fails while it runs.
    bool RunFile(const FString& Path);
    // Runs a global function "void Name()" of a module; false (logged) when it fails or is missing.
    bool CallFunction(const FString& ModuleName, const FString& Declaration);

    bool HasModule(const FString& ModuleName) const;
    void DiscardModule(const FString& ModuleName);

    // The reflected struct of a script value type name ("FGuid"), or null.
    UScriptStruct* FindReflectedStruct(const FString& ScriptTypeName) const;
    // The reflected class of a script type name ("AActor", or a script class), or null.
    UClass* FindReflectedClass(const FString& ScriptTypeName) const;
    // What a script handle of a reflected class points at, for bind functions: the object behind a
    // handle (null when null or gone), and the handle of an object (not counted: hand it to the
    // engine, which counts it).
    static UObject* ObjectOfHandle(const void* Handle);
    static void* HandleOfObject(const UObject* Object);
    // A registered function owns the handles it receives as arguments and lets go of each.
    static void ReleaseHandle(void* Handle);
    // A reflected struct's script value, for bind functions (scripts may hold the value boxed): a
    // constructor's memory made into a default value, and the native value of a script value (the
    // object of a method); both return the native value.
    static void* ConstructStructValue(const UScriptStruct* Struct, void* ScriptValue);
    static void* StructValueOf(const UScriptStruct* Struct, void* ScriptValue);
    // The native value of a script value of a plain C++ type the host registers itself (FString,
    // FName, FText): scripts hold a value boxed when its type needs more than 4-byte alignment.
    template <typename T>
    static T& PlainValueOf(void* ScriptValue)
    {
        if constexpr (alignof(T) > 4)
        {
            void* Boxed;
            std::memcpy(&Boxed, ScriptValue, sizeof(Boxed));
            return *static_cast<T*>(Boxed);
        }
        else return *static_cast<T*>(ScriptValue);
    }
    // The host that owns a script engine.
    static FScriptHost* FromEngine(const AngelScript::asIScriptEngine* Engine);
    // Further kinds of reflected properties of script classes ("UPROPERTY(SaveGame) TPersistentRef<AActor>
    // Home;"): a resolver gives the struct a script type is reflected as (laid out as the script
    // value), or null when the type is not its own. Registered while the program loads.
    using FPropertyStructResolver = UScriptStruct* (*)(FScriptHost& Host, const FString& ScriptType);
    static void AddPropertyStructResolver(FPropertyStructResolver Resolver);
    UScriptStruct* ResolvePropertyStruct(const FString& ScriptType);
    // The bind records registered so far, in the order hosts run them.
    static TArray<const FScriptBindRecord*> GetBindRecords();
    // The native operation a bind function's registration forwards to ("UBtNodeDefinition::AddChild"),
    // kept on the registered function (FunctionId as the engine's Register... call returned it; a
    // negative id is ignored). Name must outlive the engine (a literal). Null when none was given.
    static void SetNativeName(AngelScript::asIScriptEngine* Engine, int FunctionId, const char* Name);
    static const char* GetNativeName(const AngelScript::asIScriptFunction* Function);

    // The reflected class made for a script class ("UScriptCrate"), or null.
    UClass* FindScriptClass(const FString& ScriptClassName) const;
    // Whether Class is a script class that overrides the event of that name.
    bool DoesScriptOverride(const UClass* Class, FName EventName) const;

    // A running script that takes longer than this is cut with an error.
    void SetTimeLimitSeconds(double Seconds) { TimeLimitSeconds = Seconds; }
    // For natives scripts call that may run long (a sort): false once the running script is past its
    // time limit, which then stops it as a statement past the limit would. True when no script runs.
    bool CheckTimeLimit();
    // Whether the running script is past its time limit, without stopping it.
    bool IsPastTimeLimit() const;
    double GetTimeLimitSeconds() const { return TimeLimitSeconds; }
    // What the host's scripts may hold allocated at once (arrays, maps, script objects, the stacks;
    // a string is refused when it would not fit); a run that asks for more is stopped with an error.
    void SetMemoryLimitBytes(std::size_t Bytes);
    std::size_t GetMemoryLimitBytes() const;
    // The bytes the host's scripts hold allocated now.
    std::size_t GetMemoryUsedBytes() const;

    AngelScript::asIScriptEngine* GetEngine() const { return Engine; }

    // A context for a call (one per depth of nested calls), prepared by the caller, and its return.
    AngelScript::asIScriptContext* AcquireContext();
    void ReleaseContext(AngelScript::asIScriptContext* Context);
    // Runs a prepared context with the time limit; logs what went wrong.
    bool Execute(AngelScript::asIScriptContext* Context);
    // What went wrong in the last run Execute reported as failed: the file, the line and the message.
    const FString& GetLastRunError() const;
    // The script object that carries the script part of an instance of a script class.
    AngelScript::asIScriptObject* FindOrCreateScriptObject(UObject* Object);

    struct FImpl;

private:
    AngelScript::asIScriptEngine* Engine = nullptr;
    double TimeLimitSeconds = 5.0;
    TUniquePtr<FImpl> Impl;
};
