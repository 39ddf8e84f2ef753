#include "ScriptReach.h"

#include "ScriptHost.h"

#include <angelscript.h>

#include <cctype>
#include <string>

FString MakeScriptReachSource(std::span<const FScriptReachEntry> Entries)
{
    std::string Source;
    int32 Index = 0;
    for (const FScriptReachEntry& Entry : Entries)
    {
        const std::string Type = Entry.Type ? Entry.Type : "";
        // A class is reached through a handle, a struct as a value.
        const bool bHandle = Type.size() > 1 && (Type[0] == 'U' || Type[0] == 'A') && std::isupper(static_cast<unsigned char>(Type[1]));
        Source += "void Reach" + std::to_string(++Index) + "(" + Type + (bHandle ? "@ Self" : " Self") + ") { " +
                  (Entry.Statement ? Entry.Statement : "") + " }\n";
    }
    return FString(std::move(Source));
}

bool CompileScriptReach(FScriptHost& Host, const FString& ModuleName, std::span<const FScriptReachEntry> Entries)
{
    const bool bCompiled = Host.LoadModuleSource(ModuleName, ModuleName + TEXT(".as"), MakeScriptReachSource(Entries));
    Host.DiscardModule(ModuleName);
    return bCompiled;
}

namespace
{
// Runs the function; Read takes the result from the context while it is still prepared.
template <typename FRead>
bool RunWithHandles(FScriptHost& Host, const FString& ModuleName, const char* Declaration, std::initializer_list<UObject*> Arguments, FRead&& Read)
{
    AngelScript::asIScriptModule* Module = Host.GetEngine()->GetModule(ModuleName.ToStdString().c_str(), AngelScript::asGM_ONLY_IF_EXISTS);
    AngelScript::asIScriptFunction* Function = Module ? Module->GetFunctionByDecl(Declaration) : nullptr;
    if (!Function) return false;
    AngelScript::asIScriptContext* Context = Host.AcquireContext();
    bool bReady = Context->Prepare(Function) >= 0;
    AngelScript::asUINT Index = 0;
    for (UObject* Argument : Arguments)
    {
        bReady = bReady && Context->SetArgObject(Index++, FScriptHost::HandleOfObject(Argument)) >= 0;
    }
    const bool bRan = bReady && Host.Execute(Context);
    if (bRan) Read(*Context);
    Host.ReleaseContext(Context);
    return bRan;
}
}

bool RunScriptFunction(FScriptHost& Host, const FString& ModuleName, const char* Declaration, std::initializer_list<UObject*> Arguments)
{
    return RunWithHandles(Host, ModuleName, Declaration, Arguments, [](AngelScript::asIScriptContext&) {});
}

TOptional<int32> RunScriptIntFunction(FScriptHost& Host, const FString& ModuleName, const char* Declaration,
                                      std::initializer_list<UObject*> Arguments)
{
    TOptional<int32> Result;
    RunWithHandles(Host, ModuleName, Declaration, Arguments,
                   [&Result](AngelScript::asIScriptContext& Context) { Result = static_cast<int32>(Context.GetReturnDWord()); });
    return Result;
}
