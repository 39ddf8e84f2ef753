// The scripts' persistent-reference types: TPersistentRef<T> and TActorWithComponentRef<A,C>, values
// laid out as FRZ_PersistentReference that carry the type the consumer expects, resolved and
// observed through the reference subsystem of a context object's world.

#include "RZ_PersistentReferenceTypes.h"
#include "RZ_ReferenceObservation.h"
#include "RZ_ReferenceSchema.h"
#include "RZ_ReferenceSubsystem.h"
#include "ScriptHost.h"

#include "Components/ActorComponent.h"
#include "GameFramework/Actor.h"

#include <angelscript.h>

#include <cctype>
#include <new>
#include <string>

using namespace AngelScript;

namespace
{
const char* const ObjectRefError = "Persistent reference requires a UObject class";
const char* const ActorComponentRefError = "Actor/component reference requires an actor class and a component class";

// The reflected class a template subtype names, or null (a primitive, a script-only type).
UClass* ClassOfSubType(const asIScriptEngine* Engine, const asITypeInfo* Instance, asUINT Index)
{
    const int TypeId = Instance->GetSubTypeId(Index);
    if ((TypeId & asTYPEID_MASK_OBJECT) == 0) return nullptr;
    const asITypeInfo* SubType = Instance->GetSubType(Index);
    const FScriptHost* Host = FScriptHost::FromEngine(Engine);
    return SubType && Host ? Host->FindReflectedClass(FString(SubType->GetName())) : nullptr;
}

struct FRefTypes
{
    UClass* Object = nullptr;
    UClass* Component = nullptr;
};

// The types of the instance a method or constructor belongs to.
FRefTypes TypesOf(asIScriptGeneric* Gen, const asITypeInfo* Instance)
{
    FRefTypes Types;
    if (!Instance) return Types;
    Types.Object = ClassOfSubType(Gen->GetEngine(), Instance, 0);
    if (Instance->GetSubTypeCount() > 1) Types.Component = ClassOfSubType(Gen->GetEngine(), Instance, 1);
    return Types;
}

const asITypeInfo* InstanceOfMethod(asIScriptGeneric* Gen)
{
    return Gen->GetFunction()->GetObjectType();
}

FRZ_PersistentReference& Self(asIScriptGeneric* Gen)
{
    return *static_cast<FRZ_PersistentReference*>(Gen->GetObject());
}

void Validate(asIScriptGeneric* Gen, bool bActorWithComponent)
{
    const asITypeInfo* Instance = static_cast<const asITypeInfo*>(Gen->GetArgAddress(0));
    *static_cast<bool*>(Gen->GetArgAddress(1)) = false;
    bool bValid = false;
    if (!bActorWithComponent)
    {
        const UClass* Object = Instance->GetSubTypeCount() == 1 ? ClassOfSubType(Gen->GetEngine(), Instance, 0) : nullptr;
        bValid = Object && Object->IsChildOf(UObject::StaticClass());
    }
    else if (Instance->GetSubTypeCount() == 2)
    {
        const UClass* Actor = ClassOfSubType(Gen->GetEngine(), Instance, 0);
        const UClass* Component = ClassOfSubType(Gen->GetEngine(), Instance, 1);
        bValid = Actor && Component && Actor->IsChildOf(AActor::StaticClass()) && Component->IsChildOf(UActorComponent::StaticClass());
    }
    if (!bValid) Gen->GetEngine()->WriteMessage("", 0, 0, asMSGTYPE_ERROR, bActorWithComponent ? ActorComponentRefError : ObjectRefError);
    *static_cast<bool*>(Gen->GetAddressOfReturnLocation()) = bValid;
}

void ConstructEmpty(asIScriptGeneric* Gen)
{
    new (Gen->GetObject()) FRZ_PersistentReference();
}

void ConstructFromGuid(asIScriptGeneric* Gen)
{
    new (Gen->GetObject()) FRZ_PersistentReference{*static_cast<const FGuid*>(Gen->GetArgAddress(1))};
}

void ConstructCopy(asIScriptGeneric* Gen)
{
    new (Gen->GetObject()) FRZ_PersistentReference(*static_cast<const FRZ_PersistentReference*>(Gen->GetArgAddress(1)));
}

// The reference under which the object is bound now; empty when it is not bound.
void ConstructFromObject(asIScriptGeneric* Gen)
{
    const FScriptNativeCallScope Sync;
    FRZ_PersistentReference* Reference = new (Gen->GetObject()) FRZ_PersistentReference();
    const UObject* Object = FScriptHost::ObjectOfHandle(Gen->GetArgObject(1));
    FScriptHost::ReleaseHandle(Gen->GetArgObject(1));
    if (const URZ_ReferenceSubsystem* Subsystem = URZ_ReferenceSubsystem::Get(Object)) Reference->Id = Subsystem->FindIdentityByObject(Object);
}

void Assign(asIScriptGeneric* Gen)
{
    Self(Gen) = *static_cast<const FRZ_PersistentReference*>(Gen->GetArgAddress(0));
    Gen->SetReturnAddress(Gen->GetObject());
}

void Equals(asIScriptGeneric* Gen)
{
    *static_cast<bool*>(Gen->GetAddressOfReturnLocation()) = Self(Gen) == *static_cast<const FRZ_PersistentReference*>(Gen->GetArgAddress(0));
}

void Hash(asIScriptGeneric* Gen)
{
    *static_cast<uint32*>(Gen->GetAddressOfReturnLocation()) = GetTypeHash(Self(Gen).Id);
}

void GetIdentity(asIScriptGeneric* Gen)
{
    new (Gen->GetAddressOfReturnLocation()) FGuid(Self(Gen).Id);
}

void IsEmpty(asIScriptGeneric* Gen)
{
    *static_cast<bool*>(Gen->GetAddressOfReturnLocation()) = Self(Gen).IsEmpty();
}

void Reset(asIScriptGeneric* Gen)
{
    Self(Gen) = FRZ_PersistentReference();
}

FRZ_ReferenceResolution ResolveFor(asIScriptGeneric* Gen)
{
    const FRZ_PersistentReference& Reference = Self(Gen);
    const UObject* Context = FScriptHost::ObjectOfHandle(Gen->GetArgObject(0));
    FScriptHost::ReleaseHandle(Gen->GetArgObject(0));
    const URZ_ReferenceSubsystem* Subsystem = URZ_ReferenceSubsystem::Get(Context);
    if (!Subsystem)
    {
        FRZ_ReferenceResolution Answer;
        Answer.Status = Reference.IsEmpty() ? ERZ_ReferenceStatus::Empty : ERZ_ReferenceStatus::Unavailable;
        return Answer;
    }
    const FRefTypes Types = TypesOf(Gen, InstanceOfMethod(Gen));
    return Subsystem->Resolve(Reference.Id, Types.Object, Types.Component);
}

void Inspect(asIScriptGeneric* Gen)
{
    // The subsystem and the observers it calls read objects scripts may have changed.
    const FScriptNativeCallScope Sync;
    *static_cast<int32*>(Gen->GetAddressOfReturnLocation()) = static_cast<int32>(ResolveFor(Gen).Status);
}

void ResolveObject(asIScriptGeneric* Gen)
{
    const FScriptNativeCallScope Sync;
    const FRZ_ReferenceResolution Answer = ResolveFor(Gen);
    Gen->SetReturnObject(Answer.Status == ERZ_ReferenceStatus::Available ? FScriptHost::HandleOfObject(Answer.Object) : nullptr);
}

void ResolveComponent(asIScriptGeneric* Gen)
{
    const FScriptNativeCallScope Sync;
    const FRZ_ReferenceResolution Answer = ResolveFor(Gen);
    Gen->SetReturnObject(Answer.Status == ERZ_ReferenceStatus::Available ? FScriptHost::HandleOfObject(Answer.Component) : nullptr);
}

void Observe(asIScriptGeneric* Gen)
{
    const FScriptNativeCallScope Sync;
    UObject* Consumer = FScriptHost::ObjectOfHandle(Gen->GetArgObject(0));
    FScriptHost::ReleaseHandle(Gen->GetArgObject(0));
    URZ_ReferenceSubsystem* Subsystem = URZ_ReferenceSubsystem::Get(Consumer);
    URZ_ReferenceObservation* Observation = nullptr;
    if (Subsystem)
    {
        const FRefTypes Types = TypesOf(Gen, InstanceOfMethod(Gen));
        Observation = Subsystem->Observe(Self(Gen).Id, Types.Object, Types.Component, Consumer);
    }
    Gen->SetReturnObject(FScriptHost::HandleOfObject(Observation));
}

void RegisterType(asIScriptEngine* Engine, const char* Template, const std::string& Self, bool bActorWithComponent)
{
    Engine->RegisterObjectType(Template, sizeof(FRZ_PersistentReference), asOBJ_VALUE | asOBJ_TEMPLATE | asOBJ_APP_CLASS_CDAK);
    // Members name the instance as "TPersistentRef<T>".
    const char* Type = Self.c_str();
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_TEMPLATE_CALLBACK, "bool f(int&in, bool&out)",
                                    asFUNCTION(bActorWithComponent ? +[](asIScriptGeneric* G) { Validate(G, true); }
                                                                   : +[](asIScriptGeneric* G) { Validate(G, false); }),
                                    asCALL_GENERIC);
    const std::string ObjectType = bActorWithComponent ? "A" : "T";
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_CONSTRUCT, "void f(int&in)", asFUNCTION(ConstructEmpty), asCALL_GENERIC);
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(+[](asIScriptGeneric*) {}), asCALL_GENERIC);
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_CONSTRUCT, "void f(int&in, const FGuid&in Identity)", asFUNCTION(ConstructFromGuid), asCALL_GENERIC);
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_CONSTRUCT, ("void f(int&in, const " + Self + "&in Other)").c_str(), asFUNCTION(ConstructCopy),
                                    asCALL_GENERIC);
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_CONSTRUCT, ("void f(int&in, " + ObjectType + "@ Object)").c_str(), asFUNCTION(ConstructFromObject),
                                    asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, (Self + "& opAssign(const " + Self + "&in Other)").c_str(), asFUNCTION(Assign), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, ("bool opEquals(const " + Self + "&in Other) const").c_str(), asFUNCTION(Equals), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "uint GetTypeHash() const", asFUNCTION(Hash), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "FGuid GetIdentity() const", asFUNCTION(GetIdentity), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "bool IsEmpty() const", asFUNCTION(IsEmpty), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "void Reset()", asFUNCTION(Reset), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "ERZ_ReferenceStatus Inspect(UObject@ Context) const", asFUNCTION(Inspect), asCALL_GENERIC);
    if (bActorWithComponent)
    {
        Engine->RegisterObjectMethod(Type, "A@ ResolveActor(UObject@ Context) const", asFUNCTION(ResolveObject), asCALL_GENERIC);
        Engine->RegisterObjectMethod(Type, "C@ ResolveComponent(UObject@ Context) const", asFUNCTION(ResolveComponent), asCALL_GENERIC);
    }
    else
    {
        Engine->RegisterObjectMethod(Type, "T@ Resolve(UObject@ Context) const", asFUNCTION(ResolveObject), asCALL_GENERIC);
    }
    Engine->RegisterObjectMethod(Type, "URZ_ReferenceObservation@ Observe(UObject@ Consumer) const", asFUNCTION(Observe), asCALL_GENERIC);
}

FScriptBindRecord GPersistentReferenceBindings(100, [](FScriptHost& Host) {
    asIScriptEngine* Engine = Host.GetEngine();
    RegisterType(Engine, "TPersistentRef<class T>", "TPersistentRef<T>", false);
    RegisterType(Engine, "TActorWithComponentRef<class A, class C>", "TActorWithComponentRef<A,C>", true);
});
}

namespace
{
// "TPersistentRef<AActor>" and "TActorWithComponentRef<AActor, UFoo>" properties of script classes
// are reflected as struct properties of their schema.
UScriptStruct* ResolveReferenceProperty(FScriptHost& Host, const FString& ScriptType)
{
    std::string Text;
    for (const char C : ScriptType.ToStdString())
        if (!std::isspace(static_cast<unsigned char>(C))) Text += C;
    const bool bObjectRef = Text.rfind("TPersistentRef<", 0) == 0;
    const bool bActorRef = Text.rfind("TActorWithComponentRef<", 0) == 0;
    if ((!bObjectRef && !bActorRef) || Text.back() != '>') return nullptr;
    const size_t Open = Text.find('<');
    const std::string Inner = Text.substr(Open + 1, Text.size() - Open - 2);
    const size_t Comma = Inner.find(',');
    if (bObjectRef != (Comma == std::string::npos)) return nullptr;
    UClass* Object = Host.FindReflectedClass(FString(Inner.substr(0, Comma)));
    UClass* Component = bActorRef ? Host.FindReflectedClass(FString(Inner.substr(Comma + 1))) : nullptr;
    if (!Object || (bActorRef && !Component)) return nullptr;
    if (bActorRef && (!Object->IsChildOf(AActor::StaticClass()) || !Component->IsChildOf(UActorComponent::StaticClass()))) return nullptr;
    return URZ_ReferenceSchema::FindOrCreate(Object, Component);
}

const bool GReferencePropertyResolver = [] {
    FScriptHost::AddPropertyStructResolver(&ResolveReferenceProperty);
    return true;
}();
}
