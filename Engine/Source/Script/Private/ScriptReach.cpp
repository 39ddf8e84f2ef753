#include "ScriptReach.h"

#include "ScriptHost.h"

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
