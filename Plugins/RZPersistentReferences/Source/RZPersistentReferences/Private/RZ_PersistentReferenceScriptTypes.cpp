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

#include <algorithm>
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
    // The type id tells objects from primitives before the subtype is asked for: a subtype such as
    // int has no object bits, so it ends here with null.
    const int TypeId = Instance->GetSubTypeId(Index);
    if ((TypeId & asTYPEID_MASK_OBJECT) == 0) return nullptr;
    const asITypeInfo* SubType = Instance->GetSubType(Index);
    const FScriptHost* Host = FScriptHost::FromEngine(Engine);
    // The lookup goes by the script type's plain name, so a class resolves only when the host
    // knows a reflected class under that name.
    return SubType && Host ? Host->FindReflectedClass(FString(SubType->GetName())) : nullptr;
}

// Component stays null for TPersistentRef<T>. The subsystem reads a null component type as a
// request for the object itself, so the two templates share one resolve path.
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

// The called function knows the template instance it belongs to, for example
// TPersistentRef<AActor>. That lets one native function serve every instantiation and still find
// its types.
const asITypeInfo* InstanceOfMethod(asIScriptGeneric* Gen)
{
    return Gen->GetFunction()->GetObjectType();
}

// Reads the script value in place as FRZ_PersistentReference, which holds because RegisterType
// registers both templates with that struct's size. Constructors don't go through here, since
// their memory holds no value yet.
FRZ_PersistentReference& Self(asIScriptGeneric* Gen)
{
    return *static_cast<FRZ_PersistentReference*>(Gen->GetObject());
}

// Template callback, run when a script names an instantiation. Argument 0 is the instance's type
// info and argument 1 the engine's output flag. Returning false makes AngelScript refuse the
// instantiation, so a wrong type shows up as a script compile error and not later at resolve time.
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
        // Both null tests come before IsChildOf, because a subtype without a reflected class gives
        // null. <AActor, UActorComponent> passes, while <UActorComponent, AActor> fails on both
        // halves.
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
    // Argument 0 of a template constructor is the instance's type, which HostDeclaration puts in
    // front, so the first argument a script writes has index 1.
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
    // The value is constructed before the lookup, so a null or unbound object, or one without a
    // world, still leaves a valid empty reference behind.
    FRZ_PersistentReference* Reference = new (Gen->GetObject()) FRZ_PersistentReference();
    const UObject* Object = FScriptHost::ObjectOfHandle(Gen->GetArgObject(1));
    FScriptHost::ReleaseHandle(Gen->GetArgObject(1));
    if (const URZ_ReferenceSubsystem* Subsystem = URZ_ReferenceSubsystem::Get(Object)) Reference->Id = Subsystem->FindIdentityByObject(Object);
}

void Assign(asIScriptGeneric* Gen)
{
    Self(Gen) = *static_cast<const FRZ_PersistentReference*>(Gen->GetArgAddress(0));
    // opAssign is declared to return a reference to the instance, so it hands back the object's
    // own address and assignments can be chained.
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
    // The return location of a value type is raw memory, so the FGuid is constructed there and not
    // assigned.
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

// Shared by Inspect, ResolveObject and ResolveComponent, which all take the context handle as
// argument 0. It opens no native call scope itself, so each caller opens one first.
FRZ_ReferenceResolution ResolveFor(asIScriptGeneric* Gen)
{
    const FRZ_PersistentReference& Reference = Self(Gen);
    const UObject* Context = FScriptHost::ObjectOfHandle(Gen->GetArgObject(0));
    FScriptHost::ReleaseHandle(Gen->GetArgObject(0));
    const URZ_ReferenceSubsystem* Subsystem = URZ_ReferenceSubsystem::Get(Context);
    if (!Subsystem)
    {
        // Without a subsystem nothing can be looked up, but an empty reference still reports
        // Empty, so scripts can tell "never set" from "cannot be resolved now".
        FRZ_ReferenceResolution Answer;
        Answer.Status = Reference.IsEmpty() ? ERZ_ReferenceStatus::Empty : ERZ_ReferenceStatus::Unavailable;
        return Answer;
    }
    // The expected types come from the template instance and not from the stored value, which
    // holds no type. The same identity can therefore be Available through one instantiation and
    // TypeMismatch through another.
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
    // Each status other than Available becomes a null handle; a script that needs the reason calls
    // Inspect. For TActorWithComponentRef this also means that the actor is null when its
    // component is missing or ambiguous.
    Gen->SetReturnObject(Answer.Status == ERZ_ReferenceStatus::Available ? FScriptHost::HandleOfObject(Answer.Object) : nullptr);
}

void ResolveComponent(asIScriptGeneric* Gen)
{
    const FScriptNativeCallScope Sync;
    const FRZ_ReferenceResolution Answer = ResolveFor(Gen);
    Gen->SetReturnObject(Answer.Status == ERZ_ReferenceStatus::Available ? FScriptHost::HandleOfObject(Answer.Component) : nullptr);
}

// The consumer serves twice: its world selects the subsystem, and its lifetime bounds the
// observation. The result is null when there is no subsystem or when the subsystem refuses the
// consumer.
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
        // The identity need not be bound yet. The subsystem looks it up again at each refresh, so
        // a later binding reaches this observation too.
        Observation = Subsystem->Observe(Self(Gen).Id, Types.Object, Types.Component, Consumer);
    }
    Gen->SetReturnObject(FScriptHost::HandleOfObject(Observation));
}

// The cast to unsigned char is needed because std::isalnum is undefined for negative values, which
// a plain char can hold.
bool IsIdentifierChar(char C)
{
    return std::isalnum(static_cast<unsigned char>(C)) || C == '_';
}

// The declarations below are written as scripts read them; the host spells some parts otherwise:
// an object type marked "handle_only", and a reflected class named by itself, are handles ("T@",
// "UObject@"); a const reference parameter is an input reference ("const FGuid&in"); "%s" is the
// instance type. Constructors of a template instance take the instance's type first ("int&in").
std::string HostDeclaration(const asIScriptEngine* Engine, const std::string& Declaration, const std::string& Self, bool bConstructor)
{
    // Walks the declaration once from left to right, copying whole words and single characters.
    // For example "T handle_only Resolve(UObject Context) const" becomes "T@ Resolve(UObject@
    // Context) const" when UObject is registered as a reference type.
    std::string Text;
    for (size_t At = 0; At < Declaration.size();)
    {
        if (Declaration.compare(At, 2, "%s") == 0)
        {
            // The instance name is appended whole and not scanned again, so the T, A or C inside
            // it is never taken for a class name.
            Text += Self;
            At += 2;
            continue;
        }
        if (!IsIdentifierChar(Declaration[At]))
        {
            Text += Declaration[At];
            // More opening than closing brackets so far means the position is inside the parameter
            // list. In "%s& opAssign(const %s& Other)" the first & is the return type and stays
            // bare, while the second becomes "&in".
            const bool bInParameters = std::count(Text.begin(), Text.end(), '(') > std::count(Text.begin(), Text.end(), ')');
            if (Declaration[At] == '&' && bInParameters && At + 1 < Declaration.size() && !IsIdentifierChar(Declaration[At + 1]))
            {
                Text += "in";
            }
            ++At;
            continue;
        }
        size_t End = At;
        while (End < Declaration.size() && IsIdentifierChar(Declaration[End])) ++End;
        const std::string Word = Declaration.substr(At, End - At);
        At = End;
        if (Word == "handle_only")
        {
            while (!Text.empty() && Text.back() == ' ') Text.pop_back();
            Text += '@';
            continue;
        }
        Text += Word;
        // A class named by itself before a name ("UObject Context"): its handle.
        size_t Next = At;
        while (Next < Declaration.size() && Declaration[Next] == ' ') ++Next;
        // A word followed by handle_only is left alone here, because that marker adds the @
        // itself; otherwise a reference type would get two.
        const bool bBeforeName = Next < Declaration.size() && IsIdentifierChar(Declaration[Next]) && Declaration.compare(Next, 11, "handle_only") != 0;
        // The lookup asks the engine as it stands now, so a class must already be registered for
        // its handle to be spelled. Words such as "const" or "void" find no type, and a value type
        // such as FGuid lacks asOBJ_REF, so neither gets an @.
        const asITypeInfo* Type = bBeforeName ? Engine->GetTypeInfoByName(Word.c_str()) : nullptr;
        if (Type && (Type->GetFlags() & asOBJ_REF)) Text += '@';
    }
    if (bConstructor)
    {
        const size_t Open = Text.find('(');
        // "void f()" becomes "void f(int&in)", and "void f(const FGuid& Identity)" becomes "void
        // f(int&in, const FGuid&in Identity)".
        Text.insert(Open + 1, Text[Open + 1] == ')' ? "int&in" : "int&in, ");
    }
    return Text;
}

// Registers one template with all its behaviours and methods. The type itself has to come first,
// since every later call names it.
void RegisterType(asIScriptEngine* Engine, const char* Template, const std::string& Self, bool bActorWithComponent)
{
    Engine->RegisterObjectType(Template, sizeof(FRZ_PersistentReference), asOBJ_VALUE | asOBJ_TEMPLATE | asOBJ_APP_CLASS_CDAK);
    // Members name the instance as "TPersistentRef<T>".
    const char* Type = Self.c_str();
    const auto Behaviour = [&](asEBehaviours Kind, const char* Declaration, asGENFUNC_t Function)
    {
        const std::string Decl = HostDeclaration(Engine, Declaration, Self, Kind == asBEHAVE_CONSTRUCT);
        Engine->RegisterObjectBehaviour(Type, Kind, Decl.c_str(), asFUNCTION(Function), asCALL_GENERIC);
    };
    const auto Method = [&](const char* Declaration, asGENFUNC_t Function)
    {
        const std::string Decl = HostDeclaration(Engine, Declaration, Self, false);
        Engine->RegisterObjectMethod(Type, Decl.c_str(), asFUNCTION(Function), asCALL_GENERIC);
    };
    // The engine's own template check: the instance's type info in, "keep out of the collector" out.
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_TEMPLATE_CALLBACK, "bool f(int&in, bool&out)",
                                    asFUNCTION(bActorWithComponent ? +[](asIScriptGeneric* G) { Validate(G, true); }
                                                                   : +[](asIScriptGeneric* G) { Validate(G, false); }),
                                    asCALL_GENERIC);
    Behaviour(asBEHAVE_CONSTRUCT, "void f()", ConstructEmpty);
    // AngelScript requires a destructor for a value type that is not flagged asOBJ_POD, so an
    // empty one is registered.
    Behaviour(asBEHAVE_DESTRUCT, "void f()", +[](asIScriptGeneric*) {});
    Behaviour(asBEHAVE_CONSTRUCT, "void f(const FGuid& Identity)", ConstructFromGuid);
    Behaviour(asBEHAVE_CONSTRUCT, "void f(const %s& Other)", ConstructCopy);
    // The parameter is the first subtype in both templates: a TActorWithComponentRef is built from
    // its actor, never from the component.
    Behaviour(asBEHAVE_CONSTRUCT, bActorWithComponent ? "void f(A handle_only Object)" : "void f(T handle_only Object)", ConstructFromObject);
    Method("%s& opAssign(const %s& Other)", Assign);
    Method("bool opEquals(const %s& Other) const", Equals);
    Method("uint GetTypeHash() const", Hash);
    Method("FGuid GetIdentity() const", GetIdentity);
    Method("bool IsEmpty() const", IsEmpty);
    Method("void Reset()", Reset);
    Method("ERZ_ReferenceStatus Inspect(UObject Context) const", Inspect);
    if (bActorWithComponent)
    {
        Method("A handle_only ResolveActor(UObject Context) const", ResolveObject);
        Method("C handle_only ResolveComponent(UObject Context) const", ResolveComponent);
    }
    else
    {
        Method("T handle_only Resolve(UObject Context) const", ResolveObject);
    }
    Method("URZ_ReferenceObservation Observe(UObject Consumer) const", Observe);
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
    // Spaces are stripped first, so "TActorWithComponentRef<AActor, UFoo>" and the form without
    // the space are read alike.
    std::string Text;
    for (const char C : ScriptType.ToStdString())
        if (!std::isspace(static_cast<unsigned char>(C))) Text += C;
    const bool bObjectRef = Text.rfind("TPersistentRef<", 0) == 0;
    const bool bActorRef = Text.rfind("TActorWithComponentRef<", 0) == 0;
    // The prefix test stands before Text.back(), so an empty type name returns here without back()
    // being called on an empty string.
    if ((!bObjectRef && !bActorRef) || Text.back() != '>') return nullptr;
    const size_t Open = Text.find('<');
    // For "TActorWithComponentRef<AActor,UFoo>" Open is 22, Inner is "AActor,UFoo" and Comma is 6,
    // which splits it into AActor and UFoo.
    const std::string Inner = Text.substr(Open + 1, Text.size() - Open - 2);
    const size_t Comma = Inner.find(',');
    // An object reference must have no comma and an actor/component reference must have one; both
    // mismatches return null.
    if (bObjectRef != (Comma == std::string::npos)) return nullptr;
    UClass* Object = Host.FindReflectedClass(FString(Inner.substr(0, Comma)));
    UClass* Component = bActorRef ? Host.FindReflectedClass(FString(Inner.substr(Comma + 1))) : nullptr;
    if (!Object || (bActorRef && !Component)) return nullptr;
    // The same class rules as in Validate, repeated because this path starts from the property's
    // type text and not from a template instance.
    if (bActorRef && (!Object->IsChildOf(AActor::StaticClass()) || !Component->IsChildOf(UActorComponent::StaticClass()))) return nullptr;
    return URZ_ReferenceSchema::FindOrCreate(Object, Component);
}

// The variable exists for its initializer, which adds the resolver during static initialization.
const bool GReferencePropertyResolver = [] {
    FScriptHost::AddPropertyStructResolver(&ResolveReferenceProperty);
    return true;
}();
}
