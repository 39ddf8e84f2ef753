// The inventory's own script binding: FInventoryItemParam is made from an item instance or from an
// item definition class, so scripts pass either wherever a function takes the param. In the host's
// spelling a TSubclassOf<URZ_InventoryItemDefinition> is a "UClass@" and an instance pointer a
// "URZ_InventoryItemInstance@" handle.

#include "Inventory/RZ_InventoryFunctionLibrary.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "ScriptHost.h"

#include <angelscript.h>

#include <cstring>

using namespace AngelScript;

namespace
{
// Script slots keep 4-byte alignment: a handle in one is read as bytes.
void* ReadHandle(const void* Slot)
{
    void* Handle;
    std::memcpy(&Handle, Slot, sizeof(Handle));
    return Handle;
}

FInventoryItemParam& ParamOf(void* ScriptValue)
{
    return *static_cast<FInventoryItemParam*>(FScriptHost::StructValueOf(FInventoryItemParam::StaticStruct(), ScriptValue));
}

// The instance, and its definition (none for a null or dying instance).
void ConstructFromInstance(asIScriptGeneric* Gen)
{
    void* Handle = ReadHandle(Gen->GetAddressOfArg(0));
    auto* Instance = Cast<URZ_InventoryItemInstance>(FScriptHost::ObjectOfHandle(Handle));
    FScriptHost::ReleaseHandle(Handle);
    void* Value = FScriptHost::ConstructStructValue(FInventoryItemParam::StaticStruct(), Gen->GetObject());
    *static_cast<FInventoryItemParam*>(Value) = FInventoryItemParam(Instance);
}

// The definition class, no instance.
void ConstructFromDefinition(asIScriptGeneric* Gen)
{
    void* Handle = ReadHandle(Gen->GetArgAddress(0));
    UClass* Definition = Cast<UClass>(FScriptHost::ObjectOfHandle(Handle));
    void* Value = FScriptHost::ConstructStructValue(FInventoryItemParam::StaticStruct(), Gen->GetObject());
    *static_cast<FInventoryItemParam*>(Value) = FInventoryItemParam(TSubclassOf<URZ_InventoryItemDefinition>(Definition));
}

void GetDefinition(asIScriptGeneric* Gen)
{
    Gen->SetReturnObject(FScriptHost::HandleOfObject(ParamOf(Gen->GetObject()).GetDefinition().Get()));
}

void GetInstance(asIScriptGeneric* Gen)
{
    Gen->SetReturnObject(FScriptHost::HandleOfObject(ParamOf(Gen->GetObject()).GetInstance()));
}

FScriptBindRecord GInventoryScriptBindings(100, [](FScriptHost& Host) {
    asIScriptEngine* Engine = Host.GetEngine();
    const char* Type = "FInventoryItemParam";
    if (!Engine->GetTypeInfoByName(Type) || !Engine->GetTypeInfoByName("URZ_InventoryItemInstance")) return;
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_CONSTRUCT, "void f(URZ_InventoryItemInstance@ InInstance)", asFUNCTION(ConstructFromInstance),
                                    asCALL_GENERIC);
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_CONSTRUCT, "void f(const UClass@&in InDefinition)", asFUNCTION(ConstructFromDefinition),
                                    asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "UClass@ GetDefinition() const", asFUNCTION(GetDefinition), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "URZ_InventoryItemInstance@ GetInstance() const", asFUNCTION(GetInstance), asCALL_GENERIC);
});
}
