/*
 * Owns the AngelScript engine and takes scripts from source text to finished runs. Creating the
 * host registers the types and functions scripts can use; after that, source passes through
 * conditional sections, class preprocessing, compilation and the making of reflected classes
 * before its module can be called. Runs take a context from a pool indexed by nesting depth, and
 * the nested ones share the time limit and memory budget of the outermost. Around runs and native
 * calls, containers bound to properties are synchronised with their native values. Failures are
 * logged and returned as false or as a lower count.
 */
#include "ScriptHost.h"

#include "AngelscriptSettings.h"
#include "ScriptArray.h"
#include "ScriptBindings.h"
#include "ScriptClasses.h"
#include "ScriptConditionals.h"
#include "ScriptContainerRefs.h"
#include "ScriptMap.h"
#include "ScriptMemory.h"
#include "HAL/IConsoleManager.h"
#include "Internationalization/Text.h"
#include "HAL/PlatformTime.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "UObject/Class.h"

#include <angelscript/scriptarray.h>
#include <angelscript/scriptmath.h>

#include <algorithm>
#include <concepts>
#include <filesystem>
#include <map>
#include <system_error>

using namespace AngelScript;

DEFINE_LOG_CATEGORY(LogAngelscript);

namespace
{
// A script file larger than this is refused.
constexpr std::uintmax_t MaxScriptFileBytes = 4u << 20;

// A function-local static, so the list exists as soon as the first record registers itself, even
// when that happens during static initialisation. The list holds bare pointers and owns nothing.
std::vector<const FScriptBindRecord*>& BindRecords()
{
    static std::vector<const FScriptBindRecord*> Records;
    return Records;
}

std::unique_ptr<FScriptHost>& GlobalHost()
{
    static std::unique_ptr<FScriptHost> Host;
    return Host;
}

// Values the script stack cannot align are held boxed (see TW::Script::Unbox).
template <typename T>
constexpr bool IsBoxed = alignof(T) > TW::Script::MaxUnboxedAlignment;

// Reaches the native value behind a script value: through the box when T is boxed, otherwise at
// the address itself. Code that takes a T from the engine goes through here, so it need not know
// which form T has.
template <typename T>
T& ValueAt(void* Script)
{
    if constexpr (IsBoxed<T>) return *static_cast<T*>(TW::Script::Unbox(Script));
    else return *static_cast<T*>(Script);
}

// Script string literals are FStrings, made once per literal.
class FStringFactory final : public asIStringFactory
{
public:
    const void* GetStringConstant(const char* Data, asUINT Length) override
    {
        // The entry is built inside its map node, which never moves. That matters because Box
        // refers to the Value beside it and the engine keeps the returned address. Asking for
        // "abc" twice gives the same address with a Count of 2.
        auto [It, bNew] = Constants.try_emplace(std::string(Data, Length), 0);
        ++It->second.Count;
        if (bNew)
        {
            It->second.Value = FString(std::string(Data, Length));
            TW::Script::SetBox(It->second.Box, &It->second.Value);
        }
        return ScriptValueOf(It->second);
    }
    int ReleaseStringConstant(const void* Str) override
    {
        // The engine hands back only the address, so the entry is found by a linear search. The
        // text goes when its last use is released; an unknown address gives asERROR.
        for (auto It = Constants.begin(); It != Constants.end(); ++It)
        {
            if (ScriptValueOf(It->second) == Str)
            {
                if (--It->second.Count == 0) Constants.erase(It);
                return asSUCCESS;
            }
        }
        return asERROR;
    }
    int GetRawStringData(const void* Str, char* Data, asUINT* Length) const override
    {
        const std::string& Text = ValueAt<FString>(const_cast<void*>(Str)).ToStdString();
        // Either output may be null, so a caller can ask for the length first and fetch the bytes
        // in a second call. No terminating zero is written.
        if (Length) *Length = static_cast<asUINT>(Text.size());
        if (Data) std::memcpy(Data, Text.data(), Text.size());
        return asSUCCESS;
    }

private:
    struct FEntry
    {
        // The int is ignored; it only gives try_emplace an argument to construct the entry with.
        explicit FEntry(int) {}
        FString Value;
        alignas(4) uint8 Box[sizeof(void*)] = {};
        int32 Count = 0;
    };
    static const void* ScriptValueOf(const FEntry& Entry)
    {
        if constexpr (IsBoxed<FString>) return Entry.Box;
        else return &Entry.Value;
    }
    std::map<std::string, FEntry> Constants;
};

template <typename T>
T& This(asIScriptGeneric* Gen)
{
    return ValueAt<T>(Gen->GetObject());
}
template <typename T>
const T& ArgRef(asIScriptGeneric* Gen, asUINT Index)
{
    return ValueAt<T>(Gen->GetArgAddress(Index));
}
// Strings a script makes are charged to its memory budget (ScriptMemory.h); a copy that would not fit
// is refused (the run stops) before it is made.
template <typename T>
T* NewScriptValue(T* Value)
{
    if constexpr (std::is_same_v<T, FString>) TW::Script::ChargeNewScriptString(*Value);
    return Value;
}
template <typename T>
bool CopyFits(const T& Source)
{
    if constexpr (std::is_same_v<T, FString>) return TW::Script::CheckScriptValueSize(TW::Script::ScriptStringBytes(Source));
    else return true;
}

// The return location is raw memory, so the value is constructed there and not assigned. A boxed
// type goes on the heap with its box in that location, and the destructor registered for the type
// deletes it later.
template <typename T>
void ReturnValue(asIScriptGeneric* Gen, T Value)
{
    if constexpr (IsBoxed<T>) TW::Script::SetBox(Gen->GetAddressOfReturnLocation(), NewScriptValue(new T(std::move(Value))));
    else new (Gen->GetAddressOfReturnLocation()) T(std::move(Value));
}

// Registers T as a script value type with default and copy construction, destruction and
// assignment, plus equality when T has it. The type itself has to be registered first, because the
// declarations that follow refer to it by name.
template <typename T>
void RegisterPlainValueType(asIScriptEngine* Engine, const char* Name)
{
    // A boxed type takes only a pointer's size in script memory, however large T is.
    Engine->RegisterObjectType(Name, IsBoxed<T> ? static_cast<int>(sizeof(void*)) : static_cast<int>(sizeof(T)), asOBJ_VALUE | asOBJ_APP_CLASS_CDAK);
    Engine->RegisterObjectBehaviour(Name, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(+[](asIScriptGeneric* G) {
                                        if constexpr (IsBoxed<T>) TW::Script::SetBox(G->GetObject(), NewScriptValue(new T()));
                                        else new (G->GetObject()) T();
                                    }),
                                    asCALL_GENERIC);
    Engine->RegisterObjectBehaviour(Name, asBEHAVE_CONSTRUCT, (std::string("void f(const ") + Name + "&in)").c_str(), asFUNCTION(+[](asIScriptGeneric* G) {
                                        const T& Source = ArgRef<T>(G, 0);
                                        // A refused copy still creates an empty T, so the
                                        // destructor finds a valid object behind the box.
                                        if constexpr (IsBoxed<T>) TW::Script::SetBox(G->GetObject(), NewScriptValue(CopyFits(Source) ? new T(Source) : new T()));
                                        else new (G->GetObject()) T(Source);
                                    }),
                                    asCALL_GENERIC);
    Engine->RegisterObjectBehaviour(Name, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(+[](asIScriptGeneric* G) {
                                        // The charge is given back before the delete, while the
                                        // string can still be read.
                                        if constexpr (std::is_same_v<T, FString>) TW::Script::ReleaseScriptString(This<T>(G));
                                        if constexpr (IsBoxed<T>) delete &This<T>(G);
                                        else This<T>(G).~T();
                                    }),
                                    asCALL_GENERIC);
    Engine->RegisterObjectMethod(Name, (std::string(Name) + "& opAssign(const " + Name + "&in)").c_str(), asFUNCTION(+[](asIScriptGeneric* G) {
                                     // Checked before anything is written, so a refused assignment
                                     // leaves the old value in place.
                                     if (!CopyFits(ArgRef<T>(G, 0))) return;
                                     This<T>(G) = ArgRef<T>(G, 0);
                                     // The string now has another size, so its charge is brought
                                     // up to date.
                                     if constexpr (std::is_same_v<T, FString>) TW::Script::RechargeScriptString(This<T>(G));
                                     G->SetReturnAddress(G->GetObject());
                                 }),
                                 asCALL_GENERIC);
    if constexpr (std::equality_comparable<T>)
    {
        Engine->RegisterObjectMethod(Name, (std::string("bool opEquals(const ") + Name + "&in) const").c_str(), asFUNCTION(+[](asIScriptGeneric* G) {
                                         ReturnValue<bool>(G, This<T>(G) == ArgRef<T>(G, 0));
                                     }),
                                     asCALL_GENERIC);
    }
}

// Strings live outside the script allocator: a concatenation the script's memory budget cannot take
// is refused.
bool FitsBudget(const FString& A, const FString& B)
{
    // Both sizes are widened before they are added, so the sum is computed in size_t. Strings of 3
    // and 5 bytes ask for 8.
    return TW::Script::CheckScriptValueSize(static_cast<std::size_t>(A.NumBytes()) + static_cast<std::size_t>(B.NumBytes()));
}

// FString comes first because the string factory and the conversions of FText and FName name it in
// their declarations.
void RegisterStrings(asIScriptEngine* Engine, asIStringFactory* Factory)
{
    RegisterPlainValueType<FString>(Engine, "FString");
    Engine->RegisterStringFactory("FString", Factory);
    Engine->RegisterObjectMethod("FString", "FString& opAddAssign(const FString&in)", asFUNCTION(+[](asIScriptGeneric* G) {
                                     if (!FitsBudget(This<FString>(G), ArgRef<FString>(G, 0))) return;
                                     This<FString>(G) += ArgRef<FString>(G, 0);
                                     // Appending changed the size of an existing string, so it is
                                     // charged again; a string made by opAdd is charged as a new
                                     // value when it is boxed.
                                     TW::Script::RechargeScriptString(This<FString>(G));
                                     G->SetReturnAddress(G->GetObject());
                                 }),
                                 asCALL_GENERIC);
    Engine->RegisterObjectMethod("FString", "FString opAdd(const FString&in) const", asFUNCTION(+[](asIScriptGeneric* G) {
                                     if (!FitsBudget(This<FString>(G), ArgRef<FString>(G, 0))) return;
                                     ReturnValue<FString>(G, This<FString>(G) + ArgRef<FString>(G, 0));
                                 }),
                                 asCALL_GENERIC);
    // Lets scripts write "Score: " + 7 and get "Score: 7". The opAdd_r below serves the mirrored
    // form, 7 + " points"; only the integer overload has one.
    Engine->RegisterObjectMethod("FString", "FString opAdd(int64) const", asFUNCTION(+[](asIScriptGeneric* G) {
                                     ReturnValue<FString>(G, This<FString>(G) + FString::Printf("%lld", static_cast<long long>(G->GetArgQWord(0))));
                                 }),
                                 asCALL_GENERIC);
    Engine->RegisterObjectMethod("FString", "FString opAdd_r(int64) const", asFUNCTION(+[](asIScriptGeneric* G) {
                                     ReturnValue<FString>(G, FString::Printf("%lld", static_cast<long long>(G->GetArgQWord(0))) + This<FString>(G));
                                 }),
                                 asCALL_GENERIC);
    Engine->RegisterObjectMethod("FString", "FString opAdd(double) const", asFUNCTION(+[](asIScriptGeneric* G) {
                                     // "%g" keeps six significant digits and drops trailing zeros:
                                     // 0.5 gives "0.5", and 1234567.0 gives "1.23457e+06".
                                     ReturnValue<FString>(G, This<FString>(G) + FString::Printf("%g", G->GetArgDouble(0)));
                                 }),
                                 asCALL_GENERIC);
    Engine->RegisterObjectMethod("FString", "FString opAdd(bool) const", asFUNCTION(+[](asIScriptGeneric* G) {
                                     ReturnValue<FString>(G, This<FString>(G) + (G->GetArgByte(0) ? "true" : "false"));
                                 }),
                                 asCALL_GENERIC);
    Engine->RegisterObjectMethod("FString", "int opCmp(const FString&in) const", asFUNCTION(+[](asIScriptGeneric* G) {
                                     const FString& A = This<FString>(G);
                                     const FString& B = ArgRef<FString>(G, 0);
                                     // The engine derives <, <=, > and >= from the sign of this
                                     // result, so two calls of operator< are enough to order
                                     // strings.
                                     ReturnValue<int>(G, A < B ? -1 : (B < A ? 1 : 0));
                                 }),
                                 asCALL_GENERIC);
    Engine->RegisterObjectMethod("FString", "int Len() const", asFUNCTION(+[](asIScriptGeneric* G) { ReturnValue<int>(G, This<FString>(G).Len()); }),
                                 asCALL_GENERIC);
    Engine->RegisterObjectMethod("FString", "bool IsEmpty() const",
                                 asFUNCTION(+[](asIScriptGeneric* G) { ReturnValue<bool>(G, This<FString>(G).IsEmpty()); }), asCALL_GENERIC);

    // Texts: made from strings and read back as strings; equal when they show the same.
    RegisterPlainValueType<FText>(Engine, "FText");
    Engine->RegisterObjectBehaviour("FText", asBEHAVE_CONSTRUCT, "void f(const FString&in)", asFUNCTION(+[](asIScriptGeneric* G) {
                                        if constexpr (IsBoxed<FText>) TW::Script::SetBox(G->GetObject(), new FText(FText::FromString(ArgRef<FString>(G, 0))));
                                        else new (G->GetObject()) FText(FText::FromString(ArgRef<FString>(G, 0)));
                                    }),
                                    asCALL_GENERIC);
    Engine->RegisterObjectMethod("FText", "FString ToString() const",
                                 asFUNCTION(+[](asIScriptGeneric* G) { ReturnValue<FString>(G, This<FText>(G).ToString()); }), asCALL_GENERIC);
    Engine->RegisterObjectMethod("FText", "bool IsEmpty() const",
                                 asFUNCTION(+[](asIScriptGeneric* G) { ReturnValue<bool>(G, This<FText>(G).IsEmpty()); }), asCALL_GENERIC);
    Engine->RegisterObjectMethod("FText", "bool opEquals(const FText&in) const",
                                 asFUNCTION(+[](asIScriptGeneric* G) { ReturnValue<bool>(G, This<FText>(G).EqualTo(ArgRef<FText>(G, 0))); }),
                                 asCALL_GENERIC);
    RegisterPlainValueType<FName>(Engine, "FName");
    // The FName is constructed straight in the object's memory without a box check, so this line
    // depends on FName staying an unboxed type.
    Engine->RegisterObjectBehaviour("FName", asBEHAVE_CONSTRUCT, "void f(const FString&in)",
                                    asFUNCTION(+[](asIScriptGeneric* G) { new (G->GetObject()) FName(*ArgRef<FString>(G, 0)); }), asCALL_GENERIC);
    Engine->RegisterObjectMethod("FName", "FString ToString() const",
                                 asFUNCTION(+[](asIScriptGeneric* G) { ReturnValue<FString>(G, This<FName>(G).ToString()); }), asCALL_GENERIC);
    Engine->RegisterObjectMethod("FName", "bool IsNone() const",
                                 asFUNCTION(+[](asIScriptGeneric* G) { ReturnValue<bool>(G, This<FName>(G).IsNone()); }), asCALL_GENERIC);
}

// Where the running script is, for messages: "File.as(12)".
FString ScriptLocation(asIScriptContext* Context)
{
    // There is no context when no script is running; messages then carry the plain word "script".
    if (!Context) return FString(TEXT("script"));
    const char* Section = nullptr;
    const int Line = Context->GetLineNumber(0, nullptr, &Section);
    return FString::Printf("%s(%d)", Section ? Section : "script", Line);
}

// One function serves Log, Warning and Error. The auxiliary pointer given at registration is not
// an address but the level: 0, 1 or 2. Warnings and errors get the script's file and line in
// front, plain logs do not.
void LogFromScript(asIScriptGeneric* Gen)
{
    const FString& Text = ArgRef<FString>(Gen, 0);
    switch (reinterpret_cast<uintptr_t>(Gen->GetAuxiliary()))
    {
    case 2: UE_LOG(LogAngelscript, Error, TEXT("%s: %s"), *ScriptLocation(asGetActiveContext()), *Text); break;
    case 1: UE_LOG(LogAngelscript, Warning, TEXT("%s: %s"), *ScriptLocation(asGetActiveContext()), *Text); break;
    default: UE_LOG(LogAngelscript, Display, TEXT("%s"), *Text); break;
    }
}

// The module is named by its path below Root without the extension, so Root/AI/Guard.as becomes
// "AI/Guard" and files of the same name in different folders stay apart. generic_string gives
// forward slashes on every platform. If no relative path can be made, the bare file name is used.
FString ModuleNameForFile(const std::filesystem::path& File, const std::filesystem::path& Root)
{
    std::error_code Error;
    std::filesystem::path Relative = std::filesystem::relative(File, Root, Error);
    if (Error || Relative.empty()) Relative = File.filename();
    Relative.replace_extension();
    return FString(Relative.generic_string());
}
}

// Can be called once per delegate type: the script types differ by name only and share
// FScriptDelegate as their native value.
void TW::Script::RegisterDelegateValueType(asIScriptEngine* Engine, const char* Name)
{
    RegisterPlainValueType<FScriptDelegate>(Engine, Name);
    Engine->RegisterObjectMethod(Name, "bool IsBound() const", asFUNCTION(+[](asIScriptGeneric* G) { ReturnValue<bool>(G, This<FScriptDelegate>(G).IsBound()); }),
                                 asCALL_GENERIC);
    Engine->RegisterObjectMethod(Name, "void Clear()", asFUNCTION(+[](asIScriptGeneric* G) { This<FScriptDelegate>(G).Unbind(); }), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Name, "UObject@ GetUObject() const", asFUNCTION(+[](asIScriptGeneric* G) {
                                     G->SetReturnObject(TW::Script::HandleFor(This<FScriptDelegate>(G).GetUObject()));
                                 }),
                                 asCALL_GENERIC);
    Engine->RegisterObjectMethod(Name, "FName GetFunctionName() const", asFUNCTION(+[](asIScriptGeneric* G) {
                                     ReturnValue<FName>(G, This<FScriptDelegate>(G).GetFunctionName());
                                 }),
                                 asCALL_GENERIC);
}

// ---------------------------------------------------------------------------------------------

struct FScriptHost::FImpl
{
    TW::Script::FReflectionBindings Bindings;
    TW::Script::FScriptClasses Classes;
    FStringFactory Strings;
    // One context per nesting level, created when that level is first reached and kept for reuse
    // until the host goes.
    std::vector<asIScriptContext*> Contexts;
    // The number of contexts in use, which is also the index of the next one to hand out. It is 1
    // during an outermost run.
    int32 Depth = 0;
    // The clock time at which the current outermost run must stop. Nested runs do not extend it.
    double Deadline = 0.0;
    // Tells Execute that an abort came from the clock and not from some other request to stop.
    bool bTimedOut = false;
    // What went wrong in the last run that failed.
    FString LastRunError;
    std::shared_ptr<TW::Script::FMemoryBudget> Memory = std::make_shared<TW::Script::FMemoryBudget>();
    bool bRegistering = false;
    // Set to zero before each build and raised by OnMessage, so a build that reported errors is
    // refused whatever it returned.
    int32 CompileErrors = 0;
    FString Folder;
    // The modules LoadFolder loaded, in load order. CallFolderFunction goes through them and
    // ReloadFolder discards them.
    std::vector<FString> FolderModules;
    // Script files found by the last load of the folder.
    int32 FolderFiles = 0;

    static void OnMessage(const asSMessageInfo* Message, void* Param)
    {
        // Param is the FImpl pointer given to SetMessageCallback, needed because the callback is a
        // static function.
        FImpl& Self = *static_cast<FImpl*>(Param);
        const char* Kind = Message->type == asMSGTYPE_ERROR ? "error" : Message->type == asMSGTYPE_WARNING ? "warning" : "info";
        // Gives the form "File.as(12,5): error: ...", with "script" standing in when the engine
        // names no section.
        const FString Text = FString::Printf("%s(%d,%d): %s: %s", Message->section && *Message->section ? Message->section : "script",
                                             Message->row, Message->col, Kind, Message->message);
        if (Self.bRegistering)
        {
            // A reflected type that scripts cannot take is left out, not an error of the program.
            UE_LOG(LogAngelscript, Verbose, TEXT("Binding: %s"), *Text);
            return;
        }
        if (Message->type == asMSGTYPE_ERROR)
        {
            ++Self.CompileErrors;
            UE_LOG(LogAngelscript, Error, TEXT("%s"), *Text);
        }
        else if (Message->type == asMSGTYPE_WARNING)
        {
            UE_LOG(LogAngelscript, Warning, TEXT("%s"), *Text);
        }
        else
        {
            UE_LOG(LogAngelscript, Log, TEXT("%s"), *Text);
        }
    }

    // Every statement looks at the clock: one statement may be slow (a large copy, a native call).
    static void OnLine(asIScriptContext* Context, void* Param)
    {
        FImpl& Self = *static_cast<FImpl*>(Param);
        if (FPlatformTime::Seconds() > Self.Deadline)
        {
            // Set before the abort, so that Execute can report the time limit. The return leaves
            // the containers alone; they are written back when the run ends.
            Self.bTimedOut = true;
            Context->Abort();
            return;
        }
        // Containers bound to properties that no script holds any more are written back now.
        TW::Script::FlushUnheldContainers();
    }
};

// Put around native work done on behalf of a script: construction writes the script's container
// changes to the properties, so native code reads current values, and destruction reads back what
// native code changed.
FScriptNativeCallScope::FScriptNativeCallScope()
{
    TW::Script::FlushBoundContainers();
}

FScriptNativeCallScope::~FScriptNativeCallScope()
{
    TW::Script::RefreshBoundContainers();
}

FScriptBindRecord::FScriptBindRecord(int32 InOrder, FBindFunction InFunction) : Order(InOrder), Function(InFunction)
{
    // The record's own address is stored, so a record has to live as long as hosts may be created.
    BindRecords().push_back(this);
}

// Returns the records sorted by Order without touching the registry. The sort is stable: orders
// 10, 0, 10 come out as the 0, then the two 10s in the order they registered.
TArray<const FScriptBindRecord*> FScriptHost::GetBindRecords()
{
    std::vector<const FScriptBindRecord*> Sorted = BindRecords();
    std::stable_sort(Sorted.begin(), Sorted.end(), [](const FScriptBindRecord* A, const FScriptBindRecord* B) { return A->Order < B->Order; });
    TArray<const FScriptBindRecord*> Result;
    for (const FScriptBindRecord* Record : Sorted) Result.Add(Record);
    return Result;
}

namespace
{
std::vector<FScriptHost::FPropertyStructResolver>& PropertyStructResolvers()
{
    static std::vector<FScriptHost::FPropertyStructResolver> Resolvers;
    return Resolvers;
}
}

void FScriptHost::AddPropertyStructResolver(FPropertyStructResolver Resolver)
{
    if (Resolver) PropertyStructResolvers().push_back(Resolver);
}

// Asks the resolvers in the order they were added and takes the first struct found, so an earlier
// resolver wins when two know the same type. Null when none does.
UScriptStruct* FScriptHost::ResolvePropertyStruct(const FString& ScriptType)
{
    for (const FPropertyStructResolver Resolver : PropertyStructResolvers())
    {
        if (UScriptStruct* Struct = Resolver(*this, ScriptType)) return Struct;
    }
    return nullptr;
}

namespace
{
// The user-data slot of registered functions that holds their native operation's name.
constexpr asPWORD NativeNameSlot = 0x4E4E;
}

// Keeps the pointer, not a copy, so Name has to outlive the function; a string literal does. A
// negative id, which is how AngelScript reports a failed registration, is ignored, so a
// registration result can be passed on unchecked.
void FScriptHost::SetNativeName(asIScriptEngine* InEngine, int FunctionId, const char* Name)
{
    if (!InEngine || FunctionId < 0) return;
    if (asIScriptFunction* Function = InEngine->GetFunctionById(FunctionId)) Function->SetUserData(const_cast<char*>(Name), NativeNameSlot);
}

const char* FScriptHost::GetNativeName(const asIScriptFunction* Function)
{
    return Function ? static_cast<const char*>(Function->GetUserData(NativeNameSlot)) : nullptr;
}

UObject* FScriptHost::ObjectOfHandle(const void* Handle)
{
    return Handle ? static_cast<const TW::Script::FObjectHandle*>(Handle)->Get() : nullptr;
}

void* FScriptHost::HandleOfObject(const UObject* Object)
{
    return TW::Script::HandleFor(Object);
}

void* FScriptHost::ConstructStructValue(const UScriptStruct* Struct, void* ScriptValue)
{
    return TW::Script::ConstructStructScriptValue(Struct, ScriptValue);
}

void* FScriptHost::StructValueOf(const UScriptStruct* Struct, void* ScriptValue)
{
    // Scripts hold a struct either in place or through a box; callers get the address of the
    // native struct in both cases.
    return TW::Script::IsBoxedStruct(Struct) ? TW::Script::Unbox(ScriptValue) : ScriptValue;
}

void FScriptHost::ReleaseHandle(void* Handle)
{
    TW::Script::ReleaseHandleArg(Handle);
}

FScriptHost* FScriptHost::FromEngine(const asIScriptEngine* InEngine)
{
    // Works because the constructor stores the host in the engine's default user data, so that
    // slot must not be used for anything else.
    return InEngine ? static_cast<FScriptHost*>(InEngine->GetUserData()) : nullptr;
}

UScriptStruct* FScriptHost::FindReflectedStruct(const FString& ScriptTypeName) const
{
    return Impl->Bindings.FindStructByScriptName(ScriptTypeName.ToStdString());
}

UClass* FScriptHost::FindReflectedClass(const FString& ScriptTypeName) const
{
    // Native classes are looked up first and hide a script class of the same name.
    if (UClass* Native = Impl->Bindings.FindClassByScriptName(ScriptTypeName.ToStdString())) return Native;
    return FindScriptClass(ScriptTypeName);
}

FScriptHost& FScriptHost::Get()
{
    std::unique_ptr<FScriptHost>& Host = GlobalHost();
    // The global pointer is still empty while the constructor runs. Bind functions therefore get
    // the host as an argument; calling Get from one of them would start constructing another host.
    // After Shutdown, the next call builds a new host.
    if (!Host) Host = std::make_unique<FScriptHost>();
    return *Host;
}

void FScriptHost::Shutdown()
{
    GlobalHost().reset();
}

// Registration runs in order of dependency: containers, maths and strings first, then the
// reflected types that may use them, then script classes and bind functions, which build on all of
// these.
FScriptHost::FScriptHost() : Impl(std::make_unique<FImpl>())
{
    // Comes before the engine is created, because AngelScript's memory functions must not change
    // once it has allocated with them.
    TW::Script::InstallScriptAllocator();
    Engine = asCreateScriptEngine();
    Engine->SetUserData(this);
    Engine->SetMessageCallback(asFUNCTION(FImpl::OnMessage), Impl.get(), asCALL_CDECL);
    Engine->SetEngineProperty(asEP_DISALLOW_GLOBAL_VARS, false);
    // Reflected properties are get_/set_ methods the compiler takes as accessors by their names.
    // They are registered without the "property" keyword: the engine checks a keyworded accessor
    // against every function registered before it, which made registering the reflected types
    // quadratic (more than a second at start). Scripts may still declare "property" accessors.
    Engine->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2);
    // Lets reflected functions take value types "&inout" (parameters their "ScriptInOut"
    // metadata names): the call copies the caller's value in and the result back. Scripts' own
    // functions may not (turned off again once the bindings are made): a reference into a container
    // would dangle once the container changes.
    Engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, true);
    // From here until the flag is cleared, engine messages are logged as verbose binding notes and
    // do not count as compile errors.
    Impl->bRegistering = true;
    TW::Script::RegisterScriptArrayType(Engine);
    TW::Script::RegisterScriptMap(Engine);
    RegisterScriptMath(Engine);
    RegisterStrings(Engine, &Impl->Strings);
    Engine->RegisterGlobalFunction("void Log(const FString&in)", asFUNCTION(LogFromScript), asCALL_GENERIC, reinterpret_cast<void*>(uintptr_t(0)));
    Engine->RegisterGlobalFunction("void Warning(const FString&in)", asFUNCTION(LogFromScript), asCALL_GENERIC, reinterpret_cast<void*>(uintptr_t(1)));
    Engine->RegisterGlobalFunction("void Error(const FString&in)", asFUNCTION(LogFromScript), asCALL_GENERIC, reinterpret_cast<void*>(uintptr_t(2)));
    // A failure here is logged and construction goes on, so the host still exists but may lack
    // reflected types.
    if (!Impl->Bindings.Register(Engine))
    {
        UE_LOG(LogAngelscript, Error, TEXT("FScriptHost: the reflected types could not be registered"));
    }
    // Registered after the bindings because the declaration names UObject. It is true only when
    // the handle is not null and its object still exists.
    Engine->RegisterGlobalFunction("bool IsValid(const UObject@)", asFUNCTION(+[](asIScriptGeneric* G) {
                                       auto* Handle = static_cast<TW::Script::FObjectHandle*>(G->GetArgObject(0));
                                       ReturnValue<bool>(G, Handle && Handle->Get());
                                       TW::Script::ReleaseHandleArg(Handle);
                                   }),
                                   asCALL_GENERIC);
    Impl->Classes.Initialize(*this, Impl->Bindings);
    // Last, and in ascending Order, so a bind function can name the built-in types and whatever
    // records of lower order registered.
    for (const FScriptBindRecord* Record : GetBindRecords())
    {
        if (Record->Function) Record->Function(*this);
    }
    Engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, false);
    Impl->bRegistering = false;
}

// Takes things down in the reverse of their use: script classes, contexts, modules, then the
// engine. All this happens in the body, before Impl is destroyed, because the engine still calls
// the string factory and the message callback that live there.
FScriptHost::~FScriptHost()
{
    Impl->Classes.Shutdown();
    for (asIScriptContext* Context : Impl->Contexts) Context->Release();
    Impl->Contexts.clear();
    if (Engine)
    {
        // Modules and script objects go while their types still can release what they hold.
        while (Engine->GetModuleCount() > 0) Engine->GetModuleByIndex(0)->Discard();
        // A full cycle after the modules are gone collects script objects that only kept each
        // other alive.
        Engine->GarbageCollect(asGC_FULL_CYCLE);
        Engine->ShutDownAndRelease();
    }

    Engine = nullptr;
}

// Runs a context that came from AcquireContext and has been prepared. True means the script
// finished within its limits and its container changes reached their properties. On false,
// LastRunError holds the reason; a later success does not clear it, so it has meaning only after a
// failure.
bool FScriptHost::Execute(asIScriptContext* Context)
{
    // AcquireContext has already counted this run, so a depth of 1 is the outermost.
    const bool bOutermost = Impl->Depth <= 1;
    if (bOutermost)
    {
        // Only the outermost run sets the limits. If it has 2 seconds and calls native code after
        // 1.5, a script run from there has 0.5 seconds left.
        Impl->Deadline = FPlatformTime::Seconds() + TimeLimitSeconds;
        Impl->bTimedOut = false;
        Impl->Memory->bExceeded = false;
    }
    TW::Script::NoteScriptRun();
    Context->SetLineCallback(asFUNCTION(FImpl::OnLine), Impl.get(), asCALL_CDECL);
    int Result = 0;
    {
        // The braces close the budget scope right after the run, before containers are written
        // back.
        const TW::Script::FBudgetScope Budget(Impl->Memory);
        TW::Script::BeginScriptRun();
        Result = Context->Execute();
    }
    // Native code reads what the script did to containers bound to properties.
    bool bWrittenBack = TW::Script::EndScriptRun();
    // Only at the outermost end, since a script further out may still hold containers bound during
    // a nested run. "&=" makes the call in any case, even when the write-back before it failed.
    if (bOutermost) bWrittenBack &= TW::Script::ForgetBoundContainers(Engine);
    if (bOutermost) TW::Script::ForgetStructReferenceSlots();
    // The memory flag is tested as well because a run can reach its end and still have gone over
    // the limit.
    if (Result == asEXECUTION_FINISHED && !Impl->Memory->bExceeded)
    {
        // The script itself finished, but a change it made was lost, so the run counts as failed.
        if (!bWrittenBack) Impl->LastRunError = FString::Printf(TEXT("%s: a container the script changed could not be written back"), *ScriptLocation(Context));
        return bWrittenBack;
    }
    // Every failure is kept for the caller (GetLastRunError); the limits are logged once, by the
    // outermost run, since a run cut inside a nested call stops its callers too.
    FString& Error = Impl->LastRunError;
    bool bLog = true;
    // Tested before the engine's result, so the message names the memory limit however the run
    // ended. A limit of 67108864 bytes is shown as 64 MB.
    if (Impl->Memory->bExceeded)
    {
        Error = FString::Printf(TEXT("%s: stopped: used more than the memory limit of %.3g MB"), *ScriptLocation(Context),
                                static_cast<double>(Impl->Memory->Limit) / (1024.0 * 1024.0));
        bLog = bOutermost;
    }
    else if (Result == asEXECUTION_EXCEPTION)
    {
        // The engine may have no function for the exception; "script" and "?" then fill the
        // message.
        const asIScriptFunction* Function = Context->GetExceptionFunction();
        const char* Section = Function ? Function->GetScriptSectionName() : nullptr;
        Error = FString::Printf(TEXT("%s(%d): exception in %s: %s"), Section ? Section : "script", Context->GetExceptionLineNumber(),
                                Function ? Function->GetDeclaration() : "?", Context->GetExceptionString());
    }
    else if (Result == asEXECUTION_ABORTED && Impl->bTimedOut)
    {
        Error = FString::Printf(TEXT("%s: stopped: ran longer than the time limit of %.3g s"), *ScriptLocation(Context), TimeLimitSeconds);
        bLog = bOutermost;
    }
    else if (Result == asEXECUTION_ABORTED || Result == asEXECUTION_SUSPENDED)
    {
        // Reached when something other than the clock stopped the run, such as the abort for a
        // container that could not be written back between statements.
        Error = FString::Printf(TEXT("%s: the script was stopped"), *ScriptLocation(Context));
    }
    else
    {
        // What remains are results such as a context that was not prepared; the engine's code is
        // put in the message.
        Error = FString::Printf(TEXT("%s: the script could not run (%d)"), *ScriptLocation(Context), Result);
    }
    if (bLog) UE_LOG(LogAngelscript, Error, TEXT("%s"), *Error);
    // A script cut inside a nested call stops its callers too.
    if (!bOutermost && (Impl->bTimedOut || Impl->Memory->bExceeded))
    {
        // The nested context is no longer active here, so the active one is the caller's. When
        // that run returns from its own Execute it does the same, and the stop travels out to the
        // outermost run.
        if (asIScriptContext* Outer = asGetActiveContext()) Outer->Abort();
    }
    return false;
}

// Hands out the context for the current depth and creates it when that depth is reached for the
// first time: the first run gets index 0, a run nested in it index 1. Each call needs its
// ReleaseContext, in reverse order, because releasing only steps the depth back.
AngelScript::asIScriptContext* FScriptHost::AcquireContext()
{
    if (Impl->Depth >= static_cast<int32>(Impl->Contexts.size())) Impl->Contexts.push_back(Engine->CreateContext());
    return Impl->Contexts[static_cast<size_t>(Impl->Depth++)];
}

void FScriptHost::ReleaseContext(AngelScript::asIScriptContext* Context)
{
    // Lets go of what the finished call still holds before the slot is offered again.
    Context->Unprepare();
    --Impl->Depth;
}

// Turns source text into a callable module, or leaves no module of that name: the old one goes
// first and is not restored when a later step fails.
bool FScriptHost::LoadModuleSource(const FString& ModuleName, const FString& SectionName, const FString& Source)
{
    DiscardModule(ModuleName);
    std::string Text = Source.ToStdString();
    // Runs before the class preprocessing, so classes inside inactive sections are never declared.
    if (!TW::Script::ApplyConditionalSections(SectionName, Text, GetDefault<UAngelscriptSettings>()->PreprocessorFlags)) return false;
    TW::Script::FScriptClassDeclarations Declarations;
    if (!Impl->Classes.Preprocess(SectionName, Text, Declarations)) return false;
    asIScriptModule* Module = Engine->GetModule(*ModuleName, asGM_ALWAYS_CREATE);
    Impl->CompileErrors = 0;
    Module->AddScriptSection(*SectionName, Text.data(), Text.size());
    const int Result = Module->Build();
    if (Result < 0 || Impl->CompileErrors > 0)
    {
        // Logged only when the engine gave no error message of its own, so a failed build does not
        // stay silent.
        if (Impl->CompileErrors == 0) UE_LOG(LogAngelscript, Error, TEXT("%s: the script did not compile (%d)"), *SectionName, Result);
        Module->Discard();
        return false;
    }
    // The cast check comes first and stops the chain, so no reflected classes are made for a
    // module that will be refused.
    if (!TW::Script::CheckCastsToNativeClasses(SectionName, Module) || !Impl->Classes.CreateClasses(ModuleName, Module, Declarations))
    {
        Module->Discard();
        return false;
    }
    return true;
}

bool FScriptHost::LoadModuleFile(const FString& Path)
{
    FString Source;
    if (!FFileHelper::LoadFileToString(Source, *Path))
    {
        UE_LOG(LogAngelscript, Error, TEXT("%s: the script file could not be read"), *Path);
        return false;
    }
    // The module takes the bare file name: "Scripts/Door.as" becomes "Door". Loading another
    // Door.as from a different folder replaces it, unlike LoadFolder, which keeps the relative
    // path in the name.
    return LoadModuleSource(FString(std::filesystem::path(Path.ToStdString()).stem().string()), Path, Source);
}

FString FScriptHost::GetContentScriptsFolder()
{
    return FPaths::ProjectContentDir() + TEXT("Scripts");
}

// Compiles the .as files below Folder and returns how many modules loaded. A file that cannot be
// read or compiled is skipped and the rest go on.
int32 FScriptHost::LoadFolder(const FString& Folder)
{
    std::vector<std::filesystem::path> Files;
    std::error_code Error;
    const std::filesystem::path Root(Folder.ToStdString());
    // The error_code forms do not throw; a missing folder ends the loop at once and gives zero
    // files.
    for (std::filesystem::recursive_directory_iterator It(Root, Error), End; !Error && It != End; It.increment(Error))
    {
        if (It->is_regular_file(Error) && It->path().extension() == ".as") Files.push_back(It->path());
    }
    // Directory order depends on the file system; sorting makes the load order repeatable.
    std::sort(Files.begin(), Files.end());
    Impl->Folder = Folder;
    Impl->FolderFiles = static_cast<int32>(Files.size());
    std::vector<FString> Loaded;
    for (const std::filesystem::path& File : Files)
    {
        FString Source;
        if (!FFileHelper::LoadFileToString(Source, File.string().c_str()))
        {
            UE_LOG(LogAngelscript, Error, TEXT("%s: the script file could not be read"), File.string().c_str());
            continue;
        }
        const FString ModuleName = ModuleNameForFile(File, Root);
        if (LoadModuleSource(ModuleName, FString(File.string()), Source)) Loaded.push_back(ModuleName);
    }
    // A second pass, so each OnLoad runs when all the files have been through compilation. A
    // failing OnLoad is logged but its module stays loaded and counted.
    for (const FString& ModuleName : Loaded)
    {
        asIScriptModule* Module = Engine->GetModule(*ModuleName, asGM_ONLY_IF_EXISTS);
        if (Module && Module->GetFunctionByDecl("void OnLoad()")) CallFunction(ModuleName, TEXT("void OnLoad()"));
    }
    Impl->FolderModules.insert(Impl->FolderModules.end(), Loaded.begin(), Loaded.end());
    UE_LOG(LogAngelscript, Log, TEXT("Loaded %d of %d script modules from %s"), static_cast<int32>(Loaded.size()), static_cast<int32>(Files.size()),
           *Folder);
    return static_cast<int32>(Loaded.size());
}

int32 FScriptHost::CallFolderFunction(const FString& Declaration)
{
    int32 Ran = 0;
    for (const FString& ModuleName : Impl->FolderModules)
    {
        asIScriptModule* Module = Engine->GetModule(*ModuleName, asGM_ONLY_IF_EXISTS);
        // The function is looked up first because CallFunction logs an error when it is missing,
        // and here a module may do without it. Only runs that succeed are counted.
        if (Module && Module->GetFunctionByDecl(*Declaration) && CallFunction(ModuleName, Declaration)) ++Ran;
    }
    return Ran;
}

int32 FScriptHost::ReloadFolder()
{
    // The old modules go before the folder is read, so a file deleted from disk leaves no module
    // behind.
    for (const FString& ModuleName : Impl->FolderModules) DiscardModule(ModuleName);
    Impl->FolderModules.clear();
    const FString Folder = Impl->Folder.IsEmpty() ? GetContentScriptsFolder() : Impl->Folder;
    const int32 Loaded = LoadFolder(Folder);
    // Listeners are told only when every file found was loaded. With 4 of 5 compiled there is just
    // a warning, though the 4 new modules stay in use.
    if (Loaded == Impl->FolderFiles) OnReloadAccepted().Broadcast(*this);
    else UE_LOG(LogAngelscript, Warning, TEXT("Script reload not accepted: %d of %d script files compiled"), Loaded, Impl->FolderFiles);
    return Loaded;
}

FScriptHost::FOnReloadAccepted& FScriptHost::OnReloadAccepted()
{
    // Static and not part of the host, so subscriptions survive a Shutdown and the creation of a
    // new host.
    static FOnReloadAccepted Delegate;
    return Delegate;
}

// Compiles a file into a module of its own, runs its main once and discards the module again. The
// path, file type and size are checked before any of the content is read.
bool FScriptHost::RunFile(const FString& Path)
{
    FString Reason;
    std::error_code Error;
    const std::filesystem::path File(Path.ToStdString());
    if (Path.IsEmpty() || !FPaths::ValidatePath(Path, &Reason))
    {
        UE_LOG(LogAngelscript, Error, TEXT("Script.Run: '%s' is no usable path%s%s"), *Path, Reason.IsEmpty() ? "" : ": ", *Reason);
        return false;
    }
    if (File.extension() != ".as" || !std::filesystem::is_regular_file(File, Error))
    {
        UE_LOG(LogAngelscript, Error, TEXT("Script.Run: '%s' is no script file (a readable .as file)"), *Path);
        return false;
    }
    // A file of exactly 4194304 bytes still passes. When the size cannot be read, Error makes the
    // test fail too.
    if (std::filesystem::file_size(File, Error) > MaxScriptFileBytes || Error)
    {
        UE_LOG(LogAngelscript, Error, TEXT("Script.Run: '%s' is larger than %u bytes"), *Path, static_cast<unsigned>(MaxScriptFileBytes));
        return false;
    }
    FString Source;
    if (!FFileHelper::LoadFileToString(Source, *Path))
    {
        UE_LOG(LogAngelscript, Error, TEXT("Script.Run: '%s' could not be read"), *Path);
        return false;
    }
    // The "Run:" prefix keeps this module apart from one loaded under the same path, which
    // LoadModuleSource would otherwise discard.
    const FString ModuleName = FString(TEXT("Run:")) + Path;
    if (!LoadModuleSource(ModuleName, Path, Source)) return false;
    const bool bResult = CallFunction(ModuleName, TEXT("void main()"));
    DiscardModule(ModuleName);
    return bResult;
}

// Declaration is the full signature, such as "void OnLoad()". No arguments are set on the context,
// so it suits functions without parameters. Native code called by a script may use it too: the run
// then takes the next context and the outer limits.
bool FScriptHost::CallFunction(const FString& ModuleName, const FString& Declaration)
{
    asIScriptModule* Module = Engine->GetModule(*ModuleName, asGM_ONLY_IF_EXISTS);
    asIScriptFunction* Function = Module ? Module->GetFunctionByDecl(*Declaration) : nullptr;
    if (!Function)
    {
        UE_LOG(LogAngelscript, Error, TEXT("%s: no function '%s'"), *ModuleName, *Declaration);
        return false;
    }
    asIScriptContext* Context = AcquireContext();
    Context->Prepare(Function);
    // The context is released only afterwards, because Execute still reads the line and exception
    // from it to build its message.
    const bool bResult = Execute(Context);
    ReleaseContext(Context);
    return bResult;
}

bool FScriptHost::HasModule(const FString& ModuleName) const
{
    return Engine->GetModule(*ModuleName, asGM_ONLY_IF_EXISTS) != nullptr;
}

void FScriptHost::DiscardModule(const FString& ModuleName)
{
    if (asIScriptModule* Module = Engine->GetModule(*ModuleName, asGM_ONLY_IF_EXISTS))
    {
        // Comes before the discard, while the module and its types still exist. An unknown module
        // name does nothing.
        Impl->Classes.ForgetModule(ModuleName);
        Module->Discard();
    }
}

UClass* FScriptHost::FindScriptClass(const FString& ScriptClassName) const
{
    return Impl->Classes.FindClass(ScriptClassName.ToStdString());
}

bool FScriptHost::DoesScriptOverride(const UClass* Class, FName EventName) const
{
    return Impl->Classes.DoesOverride(Class, EventName);
}

AngelScript::asIScriptObject* FScriptHost::FindOrCreateScriptObject(UObject* Object)
{
    return Impl->Classes.FindOrCreateScriptObject(Object);
}

namespace
{
// The console splits its input at spaces; joining the pieces makes "My" and "Door.as" the path "My
// Door.as" again.
FString JoinArguments(const TArray<FString>& Args)
{
    FString Joined;
    for (int32 Index = 0; Index < Args.Num(); ++Index)
    {
        if (Index > 0) Joined += TEXT(" ");
        Joined += Args[Index];
    }
    return Joined;
}

// The command registers at static initialisation, but the host is created only when the command
// first needs it. Only success is printed to the console's output; RunFile logs the failures.
FAutoConsoleCommand GScriptRunCommand(TEXT("Script.Run"), TEXT("Script.Run <file>: compiles a script file (.as) and runs its void main()."),
                                      FConsoleCommandWithArgsAndOutputDeviceDelegate::CreateLambda([](const TArray<FString>& Args, FOutputDevice& Ar) {
                                          const FString Path = JoinArguments(Args);
                                          if (FScriptHost::Get().RunFile(Path)) Ar.Logf(TEXT("Script.Run: %s finished"), *Path);
                                      }));

FAutoConsoleCommand GScriptReloadCommand(TEXT("Script.Reload"), TEXT("Script.Reload: loads the content scripts (Content/Scripts) again."),
                                         FConsoleCommandWithArgsAndOutputDeviceDelegate::CreateLambda([](const TArray<FString>&, FOutputDevice& Ar) {
                                             Ar.Logf(TEXT("Script.Reload: %d modules loaded"), FScriptHost::Get().ReloadFolder());
                                         }));
}

void FScriptHost::SetMemoryLimitBytes(std::size_t Bytes)
{
    Impl->Memory->Limit = Bytes;
}

std::size_t FScriptHost::GetMemoryLimitBytes() const
{
    return Impl->Memory->Limit;
}

bool FScriptHost::IsPastTimeLimit() const
{
    // Depth is tested because Deadline keeps its old value between runs and would otherwise count
    // as passed.
    return Impl->Depth > 0 && (Impl->bTimedOut || FPlatformTime::Seconds() > Impl->Deadline);
}

// For native code that works for long inside one script statement, where the line callback gets no
// turn. On false the caller should return soon: Abort only asks the script to stop, and that
// happens once control is back in the engine.
bool FScriptHost::CheckTimeLimit()
{
    if (!IsPastTimeLimit()) return true;
    Impl->bTimedOut = true;
    if (asIScriptContext* Context = asGetActiveContext()) Context->Abort();
    return false;
}

const FString& FScriptHost::GetLastRunError() const
{
    return Impl->LastRunError;
}

std::size_t FScriptHost::GetMemoryUsedBytes() const
{
    // A relaxed read is enough for a figure to display; it orders no other memory access.
    return Impl->Memory->Used.load(std::memory_order_relaxed);
}
