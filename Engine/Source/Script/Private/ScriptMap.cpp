/*
 * Adds a generic map type to the AngelScript engine, built from two script arrays in which the key
 * and value of an entry share one index. Script calls enter through small generic wrappers, which
 * read the arguments and pass them to FScriptMapObject; lookups there go through FindIndex, a
 * linear scan that compares handles by address, primitives by bytes and objects with their own
 * opEquals or opCmp. The array types and comparison functions are worked out once per map type and
 * kept as user data on that type. Failures reach the script as exceptions on the active context.
 */
#include "ScriptMap.h"

#include <angelscript/scriptarray.h>

#include <cstring>
#include <new>
#include <string>

using namespace AngelScript;

namespace TW::Script
{
namespace
{
// What every map of one type shares: the arrays of its keys and values, and how keys compare.
struct FMapTypeCache
{
    // Null when the engine or module cannot supply the array type; Create tests both array types
    // before a map is built.
    asITypeInfo* KeyArrayType = nullptr;
    asITypeInfo* ValueArrayType = nullptr;
    // Both functions stay null for primitive and handle keys, which FindIndex compares without
    // calling anything.
    asIScriptFunction* Equals = nullptr;
    asIScriptFunction* Compare = nullptr;
};
// The same id must be used to store the cache, read it and register its cleanup, or CleanUpCache
// would never see it.
constexpr asPWORD MapCacheId = 2001;

// The engine calls this when it destroys a type; a type without a cache gives null, which delete
// ignores.
void CleanUpCache(asITypeInfo* Type)
{
    delete static_cast<FMapTypeCache*>(Type->GetUserData(MapCacheId));
}

// True for objects held by value only: a string key passes, while int lacks the object bits and K@
// carries the handle bit, so both give false.
bool IsObjectValue(int TypeId)
{
    return (TypeId & asTYPEID_MASK_OBJECT) && !(TypeId & asTYPEID_OBJHANDLE);
}

// The key type's "bool opEquals(const K&in) const" and "int opCmp(const K&in) const".
void FindComparisons(asITypeInfo* KeyType, asIScriptFunction*& Equals, asIScriptFunction*& Compare)
{
    // Cleared first, so a key type without a match leaves null in both rather than the caller's
    // old values.
    Equals = nullptr;
    Compare = nullptr;
    for (asUINT Index = 0; Index < KeyType->GetMethodCount(); ++Index)
    {
        asIScriptFunction* Method = KeyType->GetMethodByIndex(Index);
        // Only const methods with one parameter qualify, because stored keys are compared through
        // const pointers.
        if (Method->GetParamCount() != 1 || !Method->IsReadOnly()) continue;
        int ParamType = 0;
        asDWORD Flags = 0;
        Method->GetParam(0, &ParamType, &Flags);
        // The handle bit is masked out before comparing type ids. asTM_OUTREF is also part of the
        // inout flag, so both &out and &inout parameters are rejected.
        if ((ParamType & ~asTYPEID_OBJHANDLE) != KeyType->GetTypeId() || (Flags & asTM_OUTREF)) continue;
        const std::string Name = Method->GetName();
        if (Name == "opEquals" && Method->GetReturnTypeId() == asTYPEID_BOOL) Equals = Method;
        else if (Name == "opCmp" && Method->GetReturnTypeId() == asTYPEID_INT32) Compare = Method;
    }
}

// Script slots keep 4-byte alignment: pointers in them are read and written as bytes.
void* ReadPointer(const void* Slot)
{
    void* Pointer;
    std::memcpy(&Pointer, Slot, sizeof(Pointer));
    return Pointer;
}
void WritePointer(void* Slot, void* Pointer)
{
    std::memcpy(Slot, &Pointer, sizeof(Pointer));
}

// Returns the type's cache, building it on first use. The map type owns the result, so callers
// must not delete it.
FMapTypeCache* CacheOf(asITypeInfo* MapType)
{
    if (auto* Cache = static_cast<FMapTypeCache*>(MapType->GetUserData(MapCacheId))) return Cache;
    asIScriptEngine* Engine = MapType->GetEngine();
    auto* Cache = new FMapTypeCache();
    const int KeyId = MapType->GetSubTypeId(0);
    const int ValueId = MapType->GetSubTypeId(1);
    // Arrays of a module's own types (script classes) are the module's.
    asIScriptModule* Module = MapType->GetModule();
    // The declaration is built with its namespace: for a map<string,int> this looks up
    // "array<string>" for the keys and "array<int>" for the values.
    auto ArrayOf = [&](int TypeId) {
        const std::string Decl = "array<" + std::string(Engine->GetTypeDeclaration(TypeId, true)) + ">";
        return Module ? Module->GetTypeInfoByDecl(Decl.c_str()) : Engine->GetTypeInfoByDecl(Decl.c_str());
    };
    Cache->KeyArrayType = ArrayOf(KeyId);
    Cache->ValueArrayType = ArrayOf(ValueId);
    if (IsObjectValue(KeyId)) FindComparisons(Engine->GetTypeInfoById(KeyId), Cache->Equals, Cache->Compare);
    MapType->SetUserData(Cache, MapCacheId);
    return Cache;
}

// Without an active context, as when C++ calls the map outside a running script, the message is
// dropped and the caller has only the return value to go by.
void RaiseMapError(const char* Message)
{
    if (asIScriptContext* Context = asGetActiveContext()) Context->SetException(Message);
}

// Runs a key comparison on A with B as its argument; false when it cannot run.
bool CallComparison(asIScriptEngine* Engine, asIScriptFunction* Function, const void* A, const void* B, int& Result)
{
    asIScriptContext* Active = asGetActiveContext();
    // A context that is already executing cannot be prepared again, so its state is pushed first.
    // PushState runs only if the engine matches, and bNested is true only if it succeeded, which
    // keeps the PopState below paired with it.
    const bool bNested = Active && Active->GetEngine() == Engine && Active->PushState() >= 0;
    asIScriptContext* Context = bNested ? Active : Engine->RequestContext();
    // The order matters: Prepare must come before the object and argument are set. The chain stops
    // at the first failure, and an exception or suspension in the comparison also counts as
    // failure.
    bool bOk = Context && Context->Prepare(Function) >= 0 && Context->SetObject(const_cast<void*>(A)) >= 0 &&
               Context->SetArgAddress(0, const_cast<void*>(B)) >= 0 && Context->Execute() == asEXECUTION_FINISHED;
    if (bOk)
    {
        // Both kinds of function are brought to one rule, zero means equal: opEquals returning
        // true becomes 0 and false becomes 1, while opCmp's number is kept as it is.
        Result = Function->GetReturnTypeId() == asTYPEID_BOOL ? (Context->GetReturnByte() ? 0 : 1) : static_cast<int>(Context->GetReturnDWord());
    }
    // Done only after the result has been read, since popping the state replaces it with that of
    // the interrupted call.
    if (bNested) Context->PopState();
    else if (Context) Engine->ReturnContext(Context);
    return bOk;
}

// Copies an element (CScriptArray::At form) over another of the same type.
void AssignElement(asIScriptEngine* Engine, int TypeId, void* Dest, const void* Src)
{
    if (TypeId & asTYPEID_OBJHANDLE)
    {
        void* Old = ReadPointer(Dest);
        void* New = ReadPointer(Src);
        asITypeInfo* Type = Engine->GetTypeInfoById(TypeId);
        // The new reference is taken before the old one is released. If both slots hold the same
        // object with a count of 1, releasing first would destroy it.
        if (New) Engine->AddRefScriptObject(New, Type);
        WritePointer(Dest, New);
        if (Old) Engine->ReleaseScriptObject(Old, Type);
    }
    else if (TypeId & asTYPEID_MASK_OBJECT)
    {
        Engine->AssignScriptObject(Dest, const_cast<void*>(Src), Engine->GetTypeInfoById(TypeId));
    }
    else
    {
        std::memcpy(Dest, Src, static_cast<size_t>(Engine->GetSizeOfPrimitiveType(TypeId)));
    }
}

// ---------------------------------------------------------------------------------------------
// The script interface.

FScriptMapObject& This(asIScriptGeneric* Gen)
{
    return *static_cast<FScriptMapObject*>(Gen->GetObject());
}

// Runs when a script names a concrete map type; returning false refuses that type at compile time.
// Primitive and handle keys need no comparison method, so only object keys are searched for one.
bool TemplateCallback(asITypeInfo* MapType, bool& bDontGarbageCollect)
{
    // No garbage collection behaviours are registered for the map, so its lifetime rests on the
    // reference count alone.
    bDontGarbageCollect = true;
    const int KeyId = MapType->GetSubTypeId(0);
    const int ValueId = MapType->GetSubTypeId(1);
    if (KeyId == asTYPEID_VOID || ValueId == asTYPEID_VOID) return false;
    if (IsObjectValue(KeyId))
    {
        asIScriptFunction* Equals = nullptr;
        asIScriptFunction* Compare = nullptr;
        FindComparisons(MapType->GetEngine()->GetTypeInfoById(KeyId), Equals, Compare);
        if (!Equals && !Compare)
        {
            MapType->GetEngine()->WriteMessage("map", 0, 0, asMSGTYPE_ERROR, "The key type of a map needs opEquals or opCmp");
            return false;
        }
    }
    return true;
}

void Factory(asIScriptGeneric* Gen)
{
    // The hidden first argument of a template factory is the type pointer itself, so it is read
    // out of the argument slot rather than through a reference.
    asITypeInfo* MapType = static_cast<asITypeInfo*>(ReadPointer(Gen->GetAddressOfArg(0)));
    FScriptMapObject* Map = FScriptMapObject::Create(MapType);
    // Returning a handle through the generic interface adds a reference, so the one held from
    // creation is released afterwards. A null map means Create has already raised an exception.
    Gen->SetReturnObject(Map);
    if (Map) Map->Release();
}

void Assign(asIScriptGeneric* Gen)
{
    This(Gen).CopyFrom(*static_cast<const FScriptMapObject*>(Gen->GetArgObject(0)));
    Gen->SetReturnAddress(Gen->GetObject());
}

void Num(asIScriptGeneric* Gen)
{
    Gen->SetReturnDWord(This(Gen).Num());
}

void IsEmpty(asIScriptGeneric* Gen)
{
    Gen->SetReturnByte(This(Gen).Num() == 0);
}

void Empty(asIScriptGeneric* Gen)
{
    This(Gen).Empty();
}

void Add(asIScriptGeneric* Gen)
{
    This(Gen).Add(Gen->GetArgAddress(0), Gen->GetArgAddress(1));
}

void FindOrAdd(asIScriptGeneric* Gen)
{
    FScriptMapObject& Map = This(Gen);
    const int Index = Map.FindOrAdd(Gen->GetArgAddress(0));
    // The address is taken after the insertion, because growing the array can move its elements. A
    // negative index means the comparison failed and an exception is already set, so no address is
    // returned.
    if (Index >= 0) Gen->SetReturnAddress(Map.GetValueArray()->At(static_cast<asUINT>(Index)));
}

// Serves the const index operator, which may not insert, so a missing key raises an exception
// instead of gaining a default value.
void FindExisting(asIScriptGeneric* Gen)
{
    FScriptMapObject& Map = This(Gen);
    const int Index = Map.FindIndex(Gen->GetArgAddress(0));
    if (Index < 0)
    {
        RaiseMapError("Key not found in the map");
        return;
    }
    Gen->SetReturnAddress(Map.GetValueArray()->At(static_cast<asUINT>(Index)));
}

void Contains(asIScriptGeneric* Gen)
{
    Gen->SetReturnByte(This(Gen).FindIndex(Gen->GetArgAddress(0)) >= 0);
}

void Find(asIScriptGeneric* Gen)
{
    FScriptMapObject& Map = This(Gen);
    const int Index = Map.FindIndex(Gen->GetArgAddress(0));
    // When the key is missing, an object or handle value is left as the engine passed it in; only
    // primitives are cleared below.
    if (Index >= 0)
    {
        AssignElement(Gen->GetEngine(), Map.GetMapType()->GetSubTypeId(1), Gen->GetArgAddress(1), Map.GetValueArray()->At(static_cast<asUINT>(Index)));
    }
    else if (const int ValueId = Map.GetMapType()->GetSubTypeId(1); !(ValueId & asTYPEID_MASK_OBJECT))
    {
        // An out value is always written back: a missing key gives zero, not what the slot held.
        std::memset(Gen->GetArgAddress(1), 0, static_cast<size_t>(Gen->GetEngine()->GetSizeOfPrimitiveType(ValueId)));
    }
    Gen->SetReturnByte(Index >= 0);
}

void Remove(asIScriptGeneric* Gen)
{
    Gen->SetReturnByte(This(Gen).Remove(Gen->GetArgAddress(0)));
}

// The key or value at an index (Aux: 0 keys, 1 values).
void ElementAt(asIScriptGeneric* Gen)
{
    FScriptMapObject& Map = This(Gen);
    // The index is unsigned, so a script passing -1 arrives as 4294967295 and fails the range
    // check. With three entries, 0 to 2 are accepted.
    const asUINT Index = Gen->GetArgDWord(0);
    if (Index >= Map.Num())
    {
        RaiseMapError("Index out of the map's range");
        return;
    }
    CScriptArray* Elements = Gen->GetAuxiliary() ? Map.GetValueArray() : Map.GetKeyArray();
    Gen->SetReturnAddress(Elements->At(Index));
}

void AddRef(asIScriptGeneric* Gen)
{
    This(Gen).AddRef();
}

void Release(asIScriptGeneric* Gen)
{
    This(Gen).Release();
}
}

// ---------------------------------------------------------------------------------------------

FScriptMapObject* FScriptMapObject::Create(asITypeInfo* MapType)
{
    // The constructor uses both array types unchecked, so they must be tested here; a map should
    // be made through Create.
    const FMapTypeCache* Cache = CacheOf(MapType);
    if (!Cache->KeyArrayType || !Cache->ValueArrayType)
    {
        RaiseMapError("The map's key or value type cannot be held in an array");
        return nullptr;
    }
    return new FScriptMapObject(MapType);
}

FScriptMapObject::FScriptMapObject(asITypeInfo* InMapType) : MapType(InMapType)
{
    // The map keeps its type alive, since lookups and the destructor go on using it and the cache
    // it owns.
    MapType->AddRef();
    const FMapTypeCache* Cache = CacheOf(MapType);
    Keys = CScriptArray::Create(Cache->KeyArrayType);
    Values = CScriptArray::Create(Cache->ValueArrayType);
}

FScriptMapObject::~FScriptMapObject()
{
    Keys->Release();
    Values->Release();
    MapType->Release();
}

void FScriptMapObject::Release() const
{
    if (--RefCount == 0) delete this;
}

unsigned FScriptMapObject::Num() const
{
    return Keys->GetSize();
}

// Returns the entry's index, -1 when the key is absent, or CompareFailed after raising an
// exception. With keys 10, 20, 30, looking for 20 gives 1. Key has the form CScriptArray::At
// returns: the slot's address for handles and primitives, the object itself for object values.
int FScriptMapObject::FindIndex(const void* Key) const
{
    const int KeyId = MapType->GetSubTypeId(0);
    asIScriptEngine* Engine = MapType->GetEngine();
    const asUINT Count = Keys->GetSize();
    if (KeyId & asTYPEID_OBJHANDLE)
    {
        // Handles compare by what they point at.
        const void* Wanted = ReadPointer(Key);
        for (asUINT Index = 0; Index < Count; ++Index)
        {
            if (ReadPointer(Keys->At(Index)) == Wanted) return static_cast<int>(Index);
        }
        return -1;
    }
    if (!(KeyId & asTYPEID_MASK_OBJECT))
    {
        const size_t Size = static_cast<size_t>(Engine->GetSizeOfPrimitiveType(KeyId));
        for (asUINT Index = 0; Index < Count; ++Index)
        {
            if (std::memcmp(Keys->At(Index), Key, Size) == 0) return static_cast<int>(Index);
        }
        return -1;
    }
    const FMapTypeCache* Cache = CacheOf(MapType);
    // opEquals is preferred; opCmp serves only key types that lack it.
    asIScriptFunction* Function = Cache->Equals ? Cache->Equals : Cache->Compare;
    if (!Function)
    {
        RaiseMapError("The map's keys cannot be compared");
        return CompareFailed;
    }
    for (asUINT Index = 0; Index < Count; ++Index)
    {
        // Starts as not equal, since only zero counts as a match.
        int Result = 1;
        if (!CallComparison(Engine, Function, Keys->At(Index), Key, Result))
        {
            RaiseMapError("Comparing the map's keys failed");
            return CompareFailed;
        }
        if (Result == 0) return static_cast<int>(Index);
    }
    return -1;
}

// An existing key keeps its position and its stored key, and only the value is replaced. A new
// entry goes last in both arrays: adding to a map of one entry returns 1. Returns -1, with nothing
// changed, if the comparison failed.
int FScriptMapObject::Add(const void* Key, const void* Value)
{
    const int Found = FindIndex(Key);
    if (Found == CompareFailed) return -1;
    if (Found >= 0)
    {
        Values->SetValue(static_cast<asUINT>(Found), const_cast<void*>(Value));
        return Found;
    }
    Keys->InsertLast(const_cast<void*>(Key));
    Values->InsertLast(const_cast<void*>(Value));
    return static_cast<int>(Keys->GetSize()) - 1;
}

int FScriptMapObject::FindOrAdd(const void* Key)
{
    const int Found = FindIndex(Key);
    if (Found >= 0) return Found;
    if (Found == CompareFailed) return -1;
    Keys->InsertLast(const_cast<void*>(Key));
    // Growing by one gives the new key a default value, zero for primitives and null for handles,
    // and keeps both arrays the same length.
    Values->Resize(Values->GetSize() + 1);
    return static_cast<int>(Keys->GetSize()) - 1;
}

// Later entries move down by one in both arrays, so order is kept but their indexes change:
// removing b from a, b, c leaves c at index 1. A failed comparison also returns false, with the
// exception set.
bool FScriptMapObject::Remove(const void* Key)
{
    const int Found = FindIndex(Key);
    if (Found < 0) return false;
    Keys->RemoveAt(static_cast<asUINT>(Found));
    Values->RemoveAt(static_cast<asUINT>(Found));
    return true;
}

void FScriptMapObject::Empty()
{
    Keys->Resize(0);
    Values->Resize(0);
}

void FScriptMapObject::CopyFrom(const FScriptMapObject& Other)
{
    if (&Other == this) return;
    *Keys = *Other.Keys;
    *Values = *Other.Values;
}

// The array template must be registered with the engine before a map is created, because the map's
// storage types are looked up by their array declarations.
void RegisterScriptMap(asIScriptEngine* Engine)
{
    Engine->SetTypeInfoUserDataCleanupCallback(CleanUpCache, MapCacheId);
    Engine->RegisterObjectType("map<class K, class V>", 0, asOBJ_REF | asOBJ_TEMPLATE);
    const char* Type = "map<K,V>";
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_TEMPLATE_CALLBACK, "bool f(int&in, bool&out)", asFUNCTION(+[](asIScriptGeneric* Gen) {
        bool bDontCollect = true;
        Gen->SetReturnByte(TemplateCallback(static_cast<asITypeInfo*>(ReadPointer(Gen->GetAddressOfArg(0))), bDontCollect));
        *static_cast<bool*>(Gen->GetArgAddress(1)) = bDontCollect;
    }), asCALL_GENERIC);
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_FACTORY, "map<K,V>@ f(int&in)", asFUNCTION(Factory), asCALL_GENERIC);
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_ADDREF, "void f()", asFUNCTION(AddRef), asCALL_GENERIC);
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_RELEASE, "void f()", asFUNCTION(Release), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "map<K,V>& opAssign(const map<K,V>&in)", asFUNCTION(Assign), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "uint Num() const", asFUNCTION(Num), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "bool IsEmpty() const", asFUNCTION(IsEmpty), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "void Empty()", asFUNCTION(Empty), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "void Add(const K&in Key, const V&in Value)", asFUNCTION(Add), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "V& FindOrAdd(const K&in Key)", asFUNCTION(FindOrAdd), asCALL_GENERIC);
    // Indexing a map that is not const inserts missing keys even when the script only reads: M[5]
    // on an empty map leaves it with one entry. Contains and Find look without inserting.
    Engine->RegisterObjectMethod(Type, "V& opIndex(const K&in Key)", asFUNCTION(FindOrAdd), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "const V& opIndex(const K&in Key) const", asFUNCTION(FindExisting), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "bool Contains(const K&in Key) const", asFUNCTION(Contains), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "bool Find(const K&in Key, V&out Value) const", asFUNCTION(Find), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "bool Remove(const K&in Key)", asFUNCTION(Remove), asCALL_GENERIC);
    // The auxiliary pointer is only a flag for ElementAt and is never dereferenced: null selects
    // the keys, and the value 1 used below selects the values.
    Engine->RegisterObjectMethod(Type, "const K& GetKey(uint Index) const", asFUNCTION(ElementAt), asCALL_GENERIC, nullptr);
    Engine->RegisterObjectMethod(Type, "V& GetValue(uint Index)", asFUNCTION(ElementAt), asCALL_GENERIC, reinterpret_cast<void*>(uintptr_t(1)));
    Engine->RegisterObjectMethod(Type, "const V& GetValue(uint Index) const", asFUNCTION(ElementAt), asCALL_GENERIC,
                                 reinterpret_cast<void*>(uintptr_t(1)));
}
}
