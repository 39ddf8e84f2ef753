// Scripts reach the foliage replacement of the world that plays as
// "RZ_FoliageReplacementWorldSubsystem::Get()" (null when no world plays), and call its
// script-callable operations on it.
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "Foliage/RZ_FoliageReplacementWorldSubsystem.h"
#include "ScriptHost.h"

#include <angelscript.h>

using namespace AngelScript;

namespace
{
void GetFoliageReplacement(asIScriptGeneric* Gen)
{
    UWorld* World = GEngine ? GEngine->GetCurrentPlayWorld() : nullptr;
    Gen->SetReturnObject(FScriptHost::HandleOfObject(URZ_FoliageReplacementWorldSubsystem::Get(World)));
}

FScriptBindRecord GFoliageReplacementScriptBindings(100, [](FScriptHost& Host) {
    asIScriptEngine* Engine = Host.GetEngine();
    if (!Engine->GetTypeInfoByName("URZ_FoliageReplacementWorldSubsystem")) return;
    Engine->SetDefaultNamespace("RZ_FoliageReplacementWorldSubsystem");
    Engine->RegisterGlobalFunction("URZ_FoliageReplacementWorldSubsystem@ Get()", asFUNCTION(GetFoliageReplacement), asCALL_GENERIC);
    Engine->SetDefaultNamespace("");
});
}
