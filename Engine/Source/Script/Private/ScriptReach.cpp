/*
 * Tests in two independent ways whether scripts can reach native names. One way writes a script
 * source with one small function per entry and has the host compile it as a throwaway module;
 * functions of a loaded module can also be run by declaration with objects as arguments. The other
 * way compiles nothing: it finds the type through reflection and judges the named member by its
 * flags. Nothing is kept between calls in this code, so the host passed in holds the modules and
 * contexts.
 */
#include "ScriptReach.h"

#include "ScriptHost.h"
#include "UObject/Class.h"
#include "UObject/UObjectIterator.h"
#include "UObject/UnrealType.h"

#include <angelscript.h>

#include <cctype>
#include <string>

// An entry with type "AActor" and statement "X;" that comes first gives "void Reach1(AActor@ Self)
// { X; }", while "FVector" gives a plain "FVector Self".
FString MakeScriptReachSource(std::span<const FScriptReachEntry> Entries)
{
    std::string Source;
    int32 Index = 0;
    for (const FScriptReachEntry& Entry : Entries)
    {
        // A null type becomes empty text, since a std::string cannot be built from null. The size
        // test below then keeps Type[1] within the name.
        const std::string Type = Entry.Type ? Entry.Type : "";
        // A class is reached through a handle, a struct as a value.
        const bool bHandle = Type.size() > 1 && (Type[0] == 'U' || Type[0] == 'A') && std::isupper(static_cast<unsigned char>(Type[1]));
        // Numbers start at 1 and each function ends its line, so line N of the source belongs to
        // entry N as long as no statement holds a line break.
        Source += "void Reach" + std::to_string(++Index) + "(" + Type + (bHandle ? "@ Self" : " Self") + ") { " +
                  (Entry.Statement ? Entry.Statement : "") + " }\n";
    }
    return FString(std::move(Source));
}

bool CompileScriptReach(FScriptHost& Host, const FString& ModuleName, std::span<const FScriptReachEntry> Entries)
{
    // The result is kept first because the module is discarded whether or not it compiled.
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
    // The flag makes a missing module come back as null instead of being created empty.
    AngelScript::asIScriptModule* Module = Host.GetEngine()->GetModule(ModuleName.ToStdString().c_str(), AngelScript::asGM_ONLY_IF_EXISTS);
    AngelScript::asIScriptFunction* Function = Module ? Module->GetFunctionByDecl(Declaration) : nullptr;
    // Leaves before a context is acquired, so there is nothing to release on this path.
    if (!Function) return false;
    AngelScript::asIScriptContext* Context = Host.AcquireContext();
    bool bReady = Context->Prepare(Function) >= 0;
    AngelScript::asUINT Index = 0;
    for (UObject* Argument : Arguments)
    {
        // Arguments fill positions from 0 in list order. After one failure the rest are skipped
        // and the function is not executed, but the context is still released below.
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
    // The returned bool can be dropped: the lambda runs only after a successful run, so a failure
    // leaves Result unset. The declaration has to return a 32-bit integer, as that is how the
    // value is read.
    RunWithHandles(Host, ModuleName, Declaration, Arguments,
                   [&Result](AngelScript::asIScriptContext& Context) { Result = static_cast<int32>(Context.GetReturnDWord()); });
    return Result;
}

namespace
{
// Compares the C++ name with its prefix, "AActor" rather than "Actor". It scans classes before
// structs on each call and gives null when neither matches.
const UStruct* FindReflectedType(const FString& CppName)
{
    for (UClass* Class : TObjectRange<UClass>())
    {
        if (Class->GetStructCPPName() == CppName) return Class;
    }
    for (UScriptStruct* Struct : TObjectRange<UScriptStruct>())
    {
        if (Struct->GetStructCPPName() == CppName) return Struct;
    }
    return nullptr;
}

// As the bindings open functions: callable or pure, or "ScriptCallable" metadata; never a delegate
// signature.
bool IsOpenedFunction(const UFunction* Function)
{
    const bool bOpened = Function->HasAnyFunctionFlags(FUNC_BlueprintCallable | FUNC_BlueprintPure) ||
                         Function->FindMetaData(FName(TEXT("ScriptCallable"))) != nullptr;
    return bOpened && !Function->HasAnyFunctionFlags(FUNC_Delegate | FUNC_MulticastDelegate);
}

const FProperty* FindPropertyInType(const UStruct* Type, FName Name)
{
    return Type->FindPropertyByName(Name);
}

// Why the name is out of reach; empty when scripts reach it.
FString CheckName(const FScriptNameEntry& Entry)
{
    const UStruct* Type = FindReflectedType(FString(Entry.Type ? Entry.Type : ""));
    if (!Type) return TEXT("no reflected class or struct of that name");
    const FName Name(Entry.Name ? Entry.Name : "");
    // Null for a struct, which makes function and override entries on structs fail and skips the
    // visibility test for their properties.
    const UClass* Class = Cast<UClass>(Type);
    switch (Entry.Kind)
    {
    case EScriptName::Function:
    case EScriptName::Override:
    {
        const UFunction* Function = Class ? Class->FindFunctionByName(Name) : nullptr;
        if (!Function) return TEXT("no reflected function");
        if (Entry.Kind == EScriptName::Override)
        {
            // An override depends on the event flag alone; whether scripts may call the function
            // is not asked.
            return Function->HasAnyFunctionFlags(FUNC_BlueprintEvent) ? FString() : FString(TEXT("not an event scripts override"));
        }
        return IsOpenedFunction(Function) ? FString() : FString(TEXT("not callable from scripts"));
    }
    case EScriptName::Property:
    case EScriptName::AssignableProperty:
    {
        const FProperty* Property = FindPropertyInType(Type, Name);
        if (!Property) return TEXT("no reflected property");
        // A struct is plain data: all its members are visible; a class shows only its visible ones.
        if (Class && (!Property->HasAnyPropertyFlags(CPF_BlueprintVisible) || Property->HasAnyPropertyFlags(CPF_Parm))) return TEXT("not visible to scripts");
        // Applies to struct members as well. A visible read-only member passes as Property and
        // fails as AssignableProperty.
        if (Entry.Kind == EScriptName::AssignableProperty && Property->HasAnyPropertyFlags(CPF_BlueprintReadOnly)) return TEXT("read-only for scripts");
        // Visible by its flags, yet the bindings open no optional member: scripts cannot hold one.
        if (CastField<FOptionalProperty>(Property)) return TEXT("an optional value scripts cannot hold");
        return FString();
    }
    case EScriptName::Event:
    {
        const FProperty* Property = FindPropertyInType(Type, Name);
        if (!Property) return TEXT("no reflected property");
        if (!CastField<FMulticastDelegateProperty>(Property)) return TEXT("not a multicast delegate scripts bind to");
        // Events are judged by the assignable flag, not by the visibility flag used for
        // properties.
        return Property->HasAnyPropertyFlags(CPF_BlueprintAssignable) ? FString() : FString(TEXT("not assignable from scripts"));
    }
    }
    // A kind outside the cases above counts as out of reach instead of passing silently.
    return TEXT("unknown kind");
}
}

TArray<FString> FindNamesScriptsCannotReach(std::span<const FScriptNameEntry> Entries)
{
    TArray<FString> Unreachable;
    for (const FScriptNameEntry& Entry : Entries)
    {
        const FString Why = CheckName(Entry);
        // Lines keep the order of the entries and read like "AActor.Foo: no reflected function".
        // An empty array means every name passed.
        if (!Why.IsEmpty()) Unreachable.Add(FString::Printf(TEXT("%s.%s: %s"), *FString(Entry.Type ? Entry.Type : ""), *FString(Entry.Name ? Entry.Name : ""), *Why));
    }
    return Unreachable;
}
