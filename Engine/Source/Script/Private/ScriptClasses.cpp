#include "ScriptClasses.h"

#include "ScriptBindings.h"
#include "ScriptHost.h"

using namespace AngelScript;

namespace TW::Script
{
struct FScriptClasses::FImpl
{
    FScriptHost* Host = nullptr;
    FReflectionBindings* Bindings = nullptr;
};

void FScriptClasses::Initialize(FScriptHost& InHost, FReflectionBindings& InBindings)
{
    Impl = std::make_shared<FImpl>();
    Impl->Host = &InHost;
    Impl->Bindings = &InBindings;
}

void FScriptClasses::Shutdown() {}

bool FScriptClasses::Preprocess(const FString& Section, std::string& Text, FScriptClassDeclarations& Out)
{
    return true;
}

bool FScriptClasses::CreateClasses(const FString& ModuleName, asIScriptModule* Module, const FScriptClassDeclarations& Declarations)
{
    return true;
}

void FScriptClasses::ForgetModule(const FString& ModuleName) {}

UClass* FScriptClasses::FindClass(const std::string& Name) const
{
    return nullptr;
}

bool FScriptClasses::DoesOverride(const UClass* Class, FName EventName) const
{
    return false;
}

asIScriptObject* FScriptClasses::FindOrCreateScriptObject(UObject* Object)
{
    return nullptr;
}
}
