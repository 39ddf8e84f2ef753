#pragma once

// Script classes that derive from native classes.

#include "CoreMinimal.h"

#include <string>
#include <vector>

#include <angelscript.h>

class FScriptHost;
class UClass;
class UObject;

namespace TW::Script
{
class FReflectionBindings;

// The script classes a module declares with a native parent.
struct FScriptClassDeclarations
{
    struct FEntry
    {
        std::string Name;
        UClass* Parent = nullptr;
        // "default bReplicates = true;": values of reflected properties for the class's defaults.
        std::vector<std::pair<std::string, std::string>> Defaults;
        int32 Line = 0;
        // "UFUNCTION() int Score(int Base)": methods native code may call through the reflection.
        std::vector<std::string> Functions;
    };
    std::vector<FEntry> Classes;
    // The file the declarations come from, for messages.
    FString Section;
};

// Refuses (logged, false) a compiled module whose functions cast a script object that is no native
// object (a script interface's handle, a class without a native parent) to a native class: the engine
// has no such cast and would stop the program when the statement ran.
bool CheckCastsToNativeClasses(const FString& Section, AngelScript::asIScriptModule* Module);

class FScriptClasses
{
public:
    void Initialize(FScriptHost& InHost, FReflectionBindings& InBindings);
    void Shutdown();

    // Finds the script classes deriving from native classes and rewrites their declarations so
    // that they compile; false (logged) when the text cannot be taken.
    bool Preprocess(const FString& Section, std::string& Text, FScriptClassDeclarations& Out);
    // Makes the reflected classes of a compiled module's script classes.
    bool CreateClasses(const FString& ModuleName, AngelScript::asIScriptModule* Module, const FScriptClassDeclarations& Declarations);
    void ForgetModule(const FString& ModuleName);

    UClass* FindClass(const std::string& Name) const;
    bool DoesOverride(const UClass* Class, FName EventName) const;
    AngelScript::asIScriptObject* FindOrCreateScriptObject(UObject* Object);

    struct FImpl;

private:
    std::shared_ptr<FImpl> Impl;
};
}
