// The quest runtime's own script binding: GetScriptClass(Struct) gives scripts the reflected struct
// of a struct value (quest graphs name payload types by it).

#include "ScriptHost.h"
#include "UObject/Class.h"

#include <angelscript.h>

using namespace AngelScript;

namespace
{
// A value of no script type, or of a type that is no reflected struct, stops the script.
void GetScriptClass(asIScriptGeneric* Gen)
{
    const FScriptHost* Host = FScriptHost::FromEngine(Gen->GetEngine());
    const asITypeInfo* Type = Gen->GetEngine()->GetTypeInfoById(Gen->GetArgTypeId(0));
    UScriptStruct* Struct = Host && Type ? Host->FindReflectedStruct(FString(Type->GetName())) : nullptr;
    if (!Struct)
    {
        if (asIScriptContext* Context = asGetActiveContext()) Context->SetException(Type ? "Not a valid UScriptStruct" : "Not a valid USTRUCT");
    }
    Gen->SetReturnObject(FScriptHost::HandleOfObject(Struct));
}

FScriptBindRecord GQuestScriptBindings(100, [](FScriptHost& Host) {
    Host.GetEngine()->RegisterGlobalFunction("UScriptStruct@ GetScriptClass(const ?&in Struct)", asFUNCTION(GetScriptClass), asCALL_GENERIC);
});
}
