// Soft and lazy references, dynamic delegates, instanced structs, duplication and configuration.

#include "ObjectSystemPrivate.h"

#include "UObject/Object.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDevice.h"

#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <unordered_map>

IMPLEMENT_STRUCT(FSoftObjectPath);
IMPLEMENT_STRUCT(FSoftClassPath).Super<FSoftObjectPath>();
IMPLEMENT_STRUCT(FInstancedStruct);

using namespace TW::Private;

// ---------------------------------------------------------------------------------------------
// Soft paths.

bool FTopLevelAssetPath::TrySetPath(const FString& Path)
{
    // An empty path or "None" counts as a valid null path, so the result is true for these as
    // well. Otherwise the first dot splits the text: "/Game/P.Asset" gives package "/Game/P" and
    // asset "Asset", and text without a dot names a package alone.
    Reset();
    if (Path.IsEmpty() || Path == TEXT("None")) return true;
    int32 Dot = INDEX_NONE;
    if (Path.FindChar('.', Dot))
    {
        PackageName = FName(*Path.Left(Dot));
        AssetName = FName(*Path.Mid(Dot + 1));
    }
    else
    {
        PackageName = FName(*Path);
    }
    return true;
}

FString FTopLevelAssetPath::ToString() const
{
    if (PackageName.IsNone()) return FString();
    if (AssetName.IsNone()) return PackageName.ToString();
    return PackageName.ToString() + TEXT(".") + AssetName.ToString();
}

void FSoftObjectPath::SetPath(const FString& InPath)
{
    // Strips the text step by step: outer spaces, then a class prefix with quotes, then the
    // sub-path. What is left goes to TrySetPath, which would put any second dot into the asset
    // name, so the sub-path has to be cut off first.
    FString Path = InPath.TrimStartAndEnd();
    // "Class'Path'" forms.
    int32 Quote = INDEX_NONE;
    // For "X'/A.B'" the length is 7 and Quote is 1, so Mid(2, 4) yields "/A.B". The length test
    // keeps a single quote at the end of the text from producing a negative count.
    if (Path.FindChar('\'', Quote) && Path.EndsWith(TEXT("'")) && Path.Len() > Quote + 1) Path = Path.Mid(Quote + 1, Path.Len() - Quote - 2);
    SubPathString.Empty();
    int32 Colon = INDEX_NONE;
    if (Path.FindChar(':', Colon))
    {
        // With a colon present, dots after it stay in the sub-path untouched.
        SubPathString = Path.Mid(Colon + 1);
        Path = Path.Left(Colon);
    }
    else
    {
        // "/Game/P.Asset.Sub" (an object below the asset written with dots).
        int32 FirstDot = INDEX_NONE;
        if (Path.FindChar('.', FirstDot))
        {
            const int32 SecondDot = Path.Find(TEXT("."), ESearchCase::CaseSensitive, ESearchDir::FromStart, FirstDot + 1);
            if (SecondDot != INDEX_NONE)
            {
                // "/Game/P.Asset.Sub.Leaf" becomes asset "/Game/P.Asset" and sub-path "Sub.Leaf".
                // ToString joins the two with a colon, so both spellings end up as the same text.
                SubPathString = Path.Mid(SecondDot + 1);
                Path = Path.Left(SecondDot);
            }
        }
    }
    AssetPath.TrySetPath(Path);
}

FSoftObjectPath::FSoftObjectPath(const UObject* Object)
{
    if (Object) SetPath(Object->GetPathName());
}

FString FSoftObjectPath::ToString() const
{
    FString Result = AssetPath.ToString();
    if (!SubPathString.IsEmpty()) Result += FString(TEXT(":")) + SubPathString;
    return Result;
}

// Only finds objects already in memory; TryLoad is the variant that may load.
UObject* FSoftObjectPath::ResolveObject() const
{
    if (IsNull()) return nullptr;
    return StaticFindObject(nullptr, nullptr, *ToString());
}

UObject* FSoftObjectPath::TryLoad() const
{
    if (IsNull()) return nullptr;
    if (UObject* Found = ResolveObject()) return Found;
    return StaticLoadObject(nullptr, nullptr, *ToString());
}

bool FSoftObjectPath::ExportTextItem(FString& ValueStr, const FSoftObjectPath&, UObject*, int32 PortFlags, UObject*) const
{
    const FString Path = ToString();
    // Delimited text is embedded in a larger value, so the path is quoted and an empty one becomes
    // an empty quoted string. Plain text uses None instead; ImportTextItem reads both.
    if (PortFlags & PPF_Delimited) AppendQuoted(ValueStr, Path);
    else ValueStr += Path.IsEmpty() ? FString(TEXT("None")) : Path;
    return true;
}

bool FSoftObjectPath::ImportTextItem(const TCHAR*& Buffer, int32, UObject*, FOutputDevice*)
{
    const TCHAR* Cursor = SkipWhitespace(Buffer);
    FString Text;
    const TCHAR* After = *Cursor == '"' ? ReadQuotedString(Cursor, Text) : ReadToken(Cursor, Text);
    // Buffer and the path stay as they were when no token can be read; Buffer advances only on
    // success.
    if (!After) return false;
    if (Text == TEXT("None")) Text.Empty();
    SetPath(Text);
    Buffer = After;
    return true;
}

FSoftClassPath::FSoftClassPath(const UClass* Class) : FSoftObjectPath(static_cast<const UObject*>(Class))
{
}

UClass* FSoftClassPath::ResolveClass() const
{
    UObject* Found = ResolveObject();
    // The path may name an object that is not a class, so the type is checked before the cast.
    return Found && Found->IsA(UClass::StaticClass()) ? static_cast<UClass*>(Found) : nullptr;
}

UObject* FSoftObjectPtr::Get() const
{
    // The weak pointer is a cache that this const method refreshes. When the cached object is
    // gone, the path is looked up again, so a new object under the same path is picked up. A
    // failed look-up is not remembered.
    if (UObject* Cached = WeakPtr.Get()) return Cached;
    UObject* Found = ObjectPath.ResolveObject();
    if (Found) WeakPtr = Found;
    return Found;
}

UObject* FSoftObjectPtr::LoadSynchronous() const
{
    // Tries the cache and memory first, so a load happens only when the object is not there yet.
    if (UObject* Found = Get()) return Found;
    UObject* Loaded = ObjectPath.TryLoad();
    if (Loaded) WeakPtr = Loaded;
    return Loaded;
}

// ---------------------------------------------------------------------------------------------
// Unique object ids for lazy pointers.

namespace
{
// Links objects and ids in both directions: ObjectsById answers which object has an id, IdsByIndex
// which id an object has. Both maps change together under Mutex. The delete notice removes an
// object's entries, because its index can later be given to a new object that must not inherit the
// id.
class FLazyRegistry final : public FUObjectArray::FUObjectDeleteListener
{
public:
    FLazyRegistry() { GUObjectArray.AddUObjectDeleteListener(this); }

    void NotifyUObjectDeleted(const UObjectBase* Object, int32 Index) override
    {
        std::lock_guard Lock(Mutex);
        auto It = IdsByIndex.find(Index);
        if (It == IdsByIndex.end()) return;
        auto Found = ObjectsById.find(It->second);
        // AssignToObject may have given this id to another object since. Its entry then holds a
        // different index and has to survive.
        if (Found != ObjectsById.end() && Found->second.GetObjectIndex() == Index) ObjectsById.erase(Found);
        IdsByIndex.erase(It);
    }

    struct FIdHash
    {
        size_t operator()(const FUniqueObjectGuid& G) const { return GetTypeHash(G); }
    };

    // Recursive because GetOrCreateIDForObject calls AssignToObject while it already holds the
    // lock.
    std::recursive_mutex Mutex;
    std::unordered_map<FUniqueObjectGuid, FWeakObjectPtr, FIdHash> ObjectsById;
    std::unordered_map<int32, FUniqueObjectGuid> IdsByIndex;
    std::mt19937_64 Random{std::random_device{}()};
};

FLazyRegistry& LazyRegistry()
{
    // Created on first use and not deleted, so the registered listener stays valid while the
    // program shuts down.
    static auto* Registry = new FLazyRegistry();
    return *Registry;
}
}

FString FUniqueObjectGuid::ToString() const
{
    // Four words of eight hex digits each, a form that Parse reads back.
    return FString::Printf(TEXT("%08X%08X%08X%08X"), A, B, C, D);
}

bool FUniqueObjectGuid::Parse(const FString& Text, FUniqueObjectGuid& Out)
{
    // Dashes and braces are dropped wherever they stand, so grouped and plain spellings give the
    // same id. Out is written only once all 32 digits have been read.
    FString Digits;
    for (int32 I = 0; I < Text.NumBytes(); ++I)
    {
        const char Ch = Text[I];
        if (Ch == '-' || Ch == '{' || Ch == '}') continue;
        Digits.AppendChar(Ch);
    }
    if (Digits.Len() != 32) return false;
    uint32 Words[4];
    for (int32 W = 0; W < 4; ++W)
    {
        uint32 Value = 0;
        for (int32 I = 0; I < 8; ++I)
        {
            const char Ch = Digits[W * 8 + I];
            uint32 Nibble;
            if (Ch >= '0' && Ch <= '9') Nibble = static_cast<uint32>(Ch - '0');
            else if (Ch >= 'a' && Ch <= 'f') Nibble = static_cast<uint32>(Ch - 'a' + 10);
            else if (Ch >= 'A' && Ch <= 'F') Nibble = static_cast<uint32>(Ch - 'A' + 10);
            else return false;
            // Each digit moves the earlier ones up by four bits: "1F" gives 1, then 1 * 16 + 15 =
            // 31.
            Value = Value << 4 | Nibble;
        }
        Words[W] = Value;
    }
    Out = FUniqueObjectGuid(Words[0], Words[1], Words[2], Words[3]);
    return true;
}

UObject* FUniqueObjectGuid::ResolveObject() const
{
    if (!IsValid()) return nullptr;
    FLazyRegistry& R = LazyRegistry();
    std::lock_guard Lock(R.Mutex);
    auto It = R.ObjectsById.find(*this);
    // The id may be known while its object is no longer live; the weak pointer then gives null.
    return It == R.ObjectsById.end() ? nullptr : It->second.Get();
}

// Pure look-up: an object without an id yields an invalid one, and nothing is created.
FUniqueObjectGuid FUniqueObjectGuid::FindIDForObject(const UObject* Object)
{
    if (!Object) return FUniqueObjectGuid();
    FLazyRegistry& R = LazyRegistry();
    std::lock_guard Lock(R.Mutex);
    auto It = R.IdsByIndex.find(Object->GetInternalIndex());
    return It == R.IdsByIndex.end() ? FUniqueObjectGuid() : It->second;
}

FUniqueObjectGuid FUniqueObjectGuid::GetOrCreateIDForObject(const UObject* Object)
{
    if (!Object) return FUniqueObjectGuid();
    FLazyRegistry& R = LazyRegistry();
    // Held across look-up and assignment, so two threads asking for the same object get the same
    // id.
    std::lock_guard Lock(R.Mutex);
    auto It = R.IdsByIndex.find(Object->GetInternalIndex());
    if (It != R.IdsByIndex.end()) return It->second;
    FUniqueObjectGuid Id;
    // Two 64-bit draws fill the four words. The loop repeats if the result is the value that
    // counts as invalid, since AssignToObject would ignore it.
    do
    {
        const uint64 X = R.Random();
        const uint64 Y = R.Random();
        Id = FUniqueObjectGuid(static_cast<uint32>(X >> 32), static_cast<uint32>(X), static_cast<uint32>(Y >> 32), static_cast<uint32>(Y));
    } while (!Id.IsValid());
    Id.AssignToObject(Object);
    return Id;
}

void FUniqueObjectGuid::AssignToObject(const UObject* Object) const
{
    if (!Object || !IsValid()) return;
    FLazyRegistry& R = LazyRegistry();
    std::lock_guard Lock(R.Mutex);
    auto Old = R.IdsByIndex.find(Object->GetInternalIndex());
    // An object has one id at a time. If its former id were left in ObjectsById, it would still
    // resolve to this object.
    if (Old != R.IdsByIndex.end()) R.ObjectsById.erase(Old->second);
    R.IdsByIndex[Object->GetInternalIndex()] = *this;
    R.ObjectsById[*this] = FWeakObjectPtr(Object);
}

UObject* FLazyObjectPtr::Get() const
{
    // Same caching as in FSoftObjectPtr::Get, but the fallback goes through the id registry and
    // never loads anything.
    if (UObject* Cached = Weak.Get()) return Cached;
    UObject* Found = Id.ResolveObject();
    if (Found) Weak = Found;
    return Found;
}

// ---------------------------------------------------------------------------------------------
// Dynamic delegates.

template <typename TWeakPtr>
bool TScriptDelegate<TWeakPtr>::IsBound() const
{
    UObject* O = Object.Get();
    // A live object is not enough: the function is looked up by name, so a name its class does not
    // have counts as unbound.
    return O && !FunctionName.IsNone() && O->FindFunction(FunctionName) != nullptr;
}

template <typename TWeakPtr>
void TScriptDelegate<TWeakPtr>::ProcessDelegate(void* Parameters) const
{
    UObject* O = Object.Get();
    // Calling an unbound delegate is not fatal: it logs a warning and leaves Parameters untouched,
    // so a caller expecting a result must set a default or test IsBound first.
    if (!O)
    {
        UE_LOG(LogScript, Warning, TEXT("ProcessDelegate: the delegate (%s) is not bound to a live object"), *FunctionName.ToString());
        return;
    }
    UFunction* Function = O->FindFunction(FunctionName);
    if (!Function)
    {
        UE_LOG(LogScript, Warning, TEXT("ProcessDelegate: %s has no function %s"), *O->GetName(), *FunctionName.ToString());
        return;
    }
    // Parameters goes through unchecked and must match the parameter layout of the function found.
    O->ProcessEvent(Function, Parameters);
}

template <typename TWeakPtr>
FString TScriptDelegate<TWeakPtr>::ToString() const
{
    UObject* O = Object.Get();
    if (!O || FunctionName.IsNone()) return TEXT("None");
    return O->GetPathName() + TEXT(".") + FunctionName.ToString();
}

template <typename TWeakPtr>
bool TMulticastScriptDelegate<TWeakPtr>::IsBound() const
{
    for (const FDelegate& D : InvocationList)
    {
        // Looks only for a live object, unlike the single delegate, which also requires the
        // function to exist. A true result therefore does not promise that a broadcast calls
        // something.
        if (D.GetUObject()) return true;
    }
    return false;
}

template <typename TWeakPtr>
bool TMulticastScriptDelegate<TWeakPtr>::Contains(const FDelegate& Delegate) const
{
    // Uses the raw binding even if the object is already unreachable, so entries for dying objects
    // can still be matched and removed.
    return Contains(Delegate.GetUObjectEvenIfUnreachable(), Delegate.GetFunctionName());
}

template <typename TWeakPtr>
bool TMulticastScriptDelegate<TWeakPtr>::Contains(const UObject* InObject, FName InFunctionName) const
{
    for (const FDelegate& D : InvocationList)
    {
        if (D.GetFunctionName() == InFunctionName && D.IsBoundToObjectEvenIfUnreachable(InObject)) return true;
    }
    return false;
}

template <typename TWeakPtr>
void TMulticastScriptDelegate<TWeakPtr>::Add(const FDelegate& Delegate)
{
    CompactInvocationList();
    // Duplicates are kept, and a broadcast calls the function once for each; AddUnique avoids
    // that.
    InvocationList.Add(Delegate);
}

template <typename TWeakPtr>
void TMulticastScriptDelegate<TWeakPtr>::AddUnique(const FDelegate& Delegate)
{
    CompactInvocationList();
    if (!Contains(Delegate)) InvocationList.Add(Delegate);
}

template <typename TWeakPtr>
void TMulticastScriptDelegate<TWeakPtr>::Remove(const FDelegate& Delegate)
{
    Remove(Delegate.GetUObjectEvenIfUnreachable(), Delegate.GetFunctionName());
}

template <typename TWeakPtr>
void TMulticastScriptDelegate<TWeakPtr>::Remove(const UObject* InObject, FName InFunctionName)
{
    // Removes every matching entry, so one call undoes several Adds of the same binding.
    InvocationList.RemoveAll([&](const FDelegate& D)
                             { return D.GetFunctionName() == InFunctionName && D.IsBoundToObjectEvenIfUnreachable(InObject); });
    CompactInvocationList();
}

template <typename TWeakPtr>
void TMulticastScriptDelegate<TWeakPtr>::RemoveAll(const void* InObject)
{
    InvocationList.RemoveAll([&](const FDelegate& D) { return D.IsBoundToObjectEvenIfUnreachable(InObject); });
    CompactInvocationList();
}

template <typename TWeakPtr>
void TMulticastScriptDelegate<TWeakPtr>::CompactInvocationList() const
{
    // The list can be changed from const methods, which lets a broadcast drop dead entries. Do not
    // call this while iterating over InvocationList itself.
    InvocationList.RemoveAll([](const FDelegate& D) { return D.IsCompactable(); });
}

template <typename TWeakPtr>
void TMulticastScriptDelegate<TWeakPtr>::ProcessMulticastDelegate(void* Parameters) const
{
    // Called functions may add or remove bindings, which would disturb a loop over the live list.
    // With the copy, a binding added during the broadcast waits for the next one, and a removed
    // one is still called this time if its object lives.
    const TArray<FDelegate> Copy = InvocationList;
    bool bNeedsCompaction = false;
    for (const FDelegate& D : Copy)
    {
        UObject* O = D.GetUObject();
        // Tested right before each call, because an earlier function in the same broadcast may
        // have destroyed this object.
        if (!O)
        {
            bNeedsCompaction = true;
            continue;
        }
        if (UFunction* Function = O->FindFunction(D.GetFunctionName())) O->ProcessEvent(Function, Parameters);
        else UE_LOG(LogScript, Warning, TEXT("Broadcast: %s has no function %s"), *O->GetName(), *D.GetFunctionName().ToString());
    }
    // Left until after the loop and applied to the live list, not to the copy.
    if (bNeedsCompaction) CompactInvocationList();
}

template <typename TWeakPtr>
TArray<UObject*> TMulticastScriptDelegate<TWeakPtr>::GetAllObjects() const
{
    TArray<UObject*> Result;
    for (const FDelegate& D : InvocationList)
    {
        if (UObject* O = D.GetUObject()) Result.Add(O);
    }
    return Result;
}

template <typename TWeakPtr>
FString TMulticastScriptDelegate<TWeakPtr>::ToString() const
{
    FString Result = TEXT("(");
    bool bFirst = true;
    for (const FDelegate& D : InvocationList)
    {
        if (!D.GetUObject()) continue;
        if (!bFirst) Result += TEXT(",");
        bFirst = false;
        Result += D.ToString();
    }
    return Result + TEXT(")");
}

// The template bodies exist only in this source file, so another weak pointer type needs its own
// instantiation here to link.
template class TScriptDelegate<FWeakObjectPtr>;
template class TMulticastScriptDelegate<FWeakObjectPtr>;

// ---------------------------------------------------------------------------------------------
// Instanced structs.

void FInstancedStruct::InitializeAs(const UScriptStruct* InScriptStruct, const uint8* StructMemory)
{
    // Setting a value from its own memory changes nothing, so the copy is skipped.
    if (InScriptStruct && StructMemory && StructMemory == Memory && InScriptStruct == ScriptStruct) return;
    // Copy first: StructMemory may live inside the value being replaced.
    uint8* NewMemory = nullptr;
    if (InScriptStruct)
    {
        const int32 Size = std::max(InScriptStruct->GetStructureSize(), 1);
        // At least 16 bytes. Reset computes the alignment the same way, since the aligned delete
        // must be given the value used for the allocation; change both together.
        const int32 Align = std::max(InScriptStruct->GetMinAlignment(), 16);
        NewMemory = static_cast<uint8*>(::operator new(static_cast<size_t>(Size), std::align_val_t(static_cast<size_t>(Align))));
        // The memory must hold a constructed value before CopyScriptStruct assigns to it. Without
        // StructMemory the value keeps these defaults.
        InScriptStruct->InitializeStruct(NewMemory);
        if (StructMemory) InScriptStruct->CopyScriptStruct(NewMemory, StructMemory);
    }
    // Frees the old value only after the copy is made. With a null struct type this is all that
    // happens, and the result is empty.
    Reset();
    ScriptStruct = InScriptStruct;
    Memory = NewMemory;
}

void FInstancedStruct::Reset()
{
    if (ScriptStruct && Memory)
    {
        // Both the destruction and the alignment come from ScriptStruct, so it is cleared last.
        ScriptStruct->DestroyStruct(Memory);
        ::operator delete(Memory, std::align_val_t(static_cast<size_t>(std::max(ScriptStruct->GetMinAlignment(), 16))));
    }
    ScriptStruct = nullptr;
    Memory = nullptr;
}

bool FInstancedStruct::Identical(const FInstancedStruct* Other, uint32 PortFlags) const
{
    // A missing counterpart is treated like an empty value. Different struct types are never
    // equal, and two empty values are.
    if (!Other) return !IsValid();
    if (ScriptStruct != Other->ScriptStruct) return false;
    if (!ScriptStruct) return true;
    return ScriptStruct->CompareScriptStruct(Memory, Other->Memory, PortFlags);
}

bool FInstancedStruct::ExportTextItem(FString& ValueStr, const FInstancedStruct&, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
    if (!IsValid())
    {
        ValueStr += TEXT("()");
        return true;
    }
    // The result has the form (Struct="path",Value=...), and an empty value is written as ().
    // ImportTextItem expects exactly these keys in this order.
    ValueStr += TEXT("(Struct=");
    AppendQuoted(ValueStr, ScriptStruct->GetPathName());
    ValueStr += TEXT(",Value=");
    // The delimited flag makes nested text, such as a soft path, quote itself inside the
    // surrounding parentheses.
    ScriptStruct->ExportText(ValueStr, Memory, nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
    ValueStr += TEXT(")");
    return true;
}

bool FInstancedStruct::ImportTextItem(const TCHAR*& Buffer, int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText)
{
    // Works on a local cursor; Buffer moves past the closing parenthesis only when the whole text
    // was accepted.
    const TCHAR* Cursor = SkipWhitespace(Buffer);
    if (*Cursor != '(') return false;
    Cursor = SkipWhitespace(Cursor + 1);
    if (*Cursor == ')')
    {
        Reset();
        Buffer = Cursor + 1;
        return true;
    }
    if (std::strncmp(Cursor, "Struct=", 7) != 0) return false;
    Cursor = SkipWhitespace(Cursor + 7);
    FString Path;
    Cursor = *Cursor == '"' ? ReadQuotedString(Cursor, Path) : ReadToken(Cursor, Path);
    if (!Cursor) return false;
    // The struct type must already be in memory; it is looked up, not loaded.
    UScriptStruct* Struct = static_cast<UScriptStruct*>(StaticFindObject(UScriptStruct::StaticClass(), nullptr, *Path));
    if (!Struct)
    {
        if (ErrorText) ErrorText->Logf(TEXT("No script struct %s"), *Path);
        return false;
    }
    // Replaces the old value with defaults of the named type, so from here on the previous content
    // is gone even if a later step returns false. Text without a Value part is accepted and keeps
    // these defaults.
    InitializeAs(Struct, nullptr);
    Cursor = SkipWhitespace(Cursor);
    if (*Cursor == ',')
    {
        Cursor = SkipWhitespace(Cursor + 1);
        if (std::strncmp(Cursor, "Value=", 6) != 0) return false;
        Cursor = Struct->ImportText(Cursor + 6, Memory, Parent, PortFlags | PPF_Delimited, ErrorText, Struct->GetName());
        if (!Cursor) return false;
        Cursor = SkipWhitespace(Cursor);
    }
    if (*Cursor != ')') return false;
    Buffer = Cursor + 1;
    return true;
}

void FInstancedStruct::AddStructReferencedObjects(FReferenceCollector& Collector)
{
    if (!IsValid()) return;
    // References come from two sources: the native hook reports those that only the struct's own
    // code knows, and the property walk below reports the declared ones. Nested values would lose
    // their objects to garbage collection if neither ran.
    if (ScriptStruct->HasStructFlags(STRUCT_AddStructReferencedObjects) && ScriptStruct->GetCppStructOps())
    {
        ScriptStruct->GetCppStructOps()->AddStructReferencedObjects(Memory, Collector);
    }
    Collector.AddPropertyReferences(ScriptStruct, Memory, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Duplication.

namespace
{
// Uses the collector interface to rewrite references rather than to gather them: each visited
// reference is replaced by its copy. Objects that are not in Map, meaning those outside the
// duplicated tree, stay shared with the source.
class FDuplicateRemap final : public FReferenceCollector
{
public:
    std::unordered_map<const UObject*, UObject*> Map;
    void HandleObjectReference(UObject*& Ref, const UObject*, const FProperty*) override
    {
        if (!Ref) return;
        auto It = Map.find(Ref);
        if (It != Map.end()) Ref = It->second;
    }
};
}

// Works in three passes: build the copy of Source and of everything inside it, redirect references
// among the copies, then notify each copy. A null Source or a failed root construction returns
// null.
UObject* StaticDuplicateObject(const UObject* Source, UObject* DestOuter, FName DestName, EObjectFlags FlagMask, UClass* DestClass)
{
    if (!Source) return nullptr;
    UClass* Class = DestClass ? DestClass : Source->GetClass();
    // Drops flags that describe the source's role or its stage of loading and destruction, which
    // would be wrong on a freshly made object.
    const EObjectFlags KeptFlags = Source->GetFlags() & FlagMask & ~(RF_ClassDefaultObject | RF_ArchetypeObject | RF_DefaultSubObject | RF_WasLoaded |
                                                                     RF_LoadCompleted | RF_BeginDestroyed | RF_FinishDestroyed | RF_MarkAsNative);
    FStaticConstructObjectParameters Params(Class);
    Params.Outer = DestOuter;
    Params.Name = DestName;
    Params.SetFlags = KeptFlags;
    // The source serves as the template, so its current values become the initial values of the
    // copy, except properties marked as transient for duplication.
    Params.Template = const_cast<UObject*>(Source);
    Params.SkipTemplateFlags = CPF_DuplicateTransient;
    UObject* Root = StaticConstructObject_Internal(Params);
    if (!Root) return nullptr;

    // Every object inside Source gets its copy (default sub-objects were made by the constructor).
    FDuplicateRemap Remap;
    // Entered before the loop, because the children look up their new outer here and may refer
    // back to the root.
    Remap.Map[Source] = Root;
    std::vector<const UObject*> Pending{Source};
    std::vector<UObject*> Copies{Root};
    // Goes by index because Pending grows inside the loop, which would invalidate iterators. Each
    // object is mapped before it is queued, so the new outer is always known when its children are
    // handled.
    for (size_t I = 0; I < Pending.size(); ++I)
    {
        const UObject* SourceOuter = Pending[I];
        UObject* CopyOuter = Remap.Map[SourceOuter];
        TArray<UObject*> Children;
        // Direct children only; deeper ones follow when their own outer comes up in Pending.
        GetObjectsWithOuter(SourceOuter, Children, false);
        for (UObject* Child : Children)
        {
            // Constructing the outer's copy may already have made a child of this name, which is
            // then reused.
            UObject* Copy = StaticFindObjectFast(nullptr, CopyOuter, Child->GetFName(), false);
            if (!Copy || Copy->GetClass() != Child->GetClass())
            {
                // The name is taken by an object of another class. This child and everything below
                // it get no copy, so references to them keep pointing into the source.
                if (Copy) continue;
                FStaticConstructObjectParameters ChildParams(Child->GetClass());
                ChildParams.Outer = CopyOuter;
                ChildParams.Name = Child->GetFName();
                ChildParams.SetFlags = Child->GetFlags() & ~(RF_ClassDefaultObject | RF_ArchetypeObject | RF_MarkAsNative | RF_BeginDestroyed | RF_FinishDestroyed);
                ChildParams.Template = Child;
                ChildParams.SkipTemplateFlags = CPF_DuplicateTransient;
                Copy = StaticConstructObject_Internal(ChildParams);
                if (!Copy) continue;
            }
            else
            {
                // A default sub-object: take the source's current values.
                for (FProperty* Prop : Child->GetClass()->GetPropertyLink())
                {
                    if (!Prop->HasAnyPropertyFlags(CPF_DuplicateTransient)) Prop->CopyCompleteValue_InContainer(Copy, Child);
                }
            }
            Remap.Map[Child] = Copy;
            Pending.push_back(Child);
            Copies.push_back(Copy);
        }
    }
    // Runs after all copies exist, since a reference may point to an object copied later. If B and
    // C lie in Source and B refers to C, the copy of B still points to C until this pass turns it
    // into the copy of C.
    for (UObject* Copy : Copies) Remap.AddPropertyReferences(Copy->GetClass(), Copy, Copy);
    // A separate loop, so that each PostDuplicate sees its fellow copies with their references
    // already redirected.
    for (UObject* Copy : Copies) Copy->PostDuplicate(false);
    return Root;
}

// ---------------------------------------------------------------------------------------------
// Configuration.

namespace
{
FString ConfigFilenameFor(const FName& ConfigName)
{
    const FString Name = ConfigName.ToString();
    if (Name == TEXT("Engine")) return GEngineIni;
    if (Name == TEXT("Input")) return GInputIni;
    if (Name == TEXT("GameUserSettings")) return GGameUserSettingsIni;
    if (Name == TEXT("Scalability")) return GScalabilityIni;
    if (Name == TEXT("Editor")) return GEditorIni;
    // Any other named file is a configuration file of its own (Default<Name>.ini, then Saved).
    if (!ConfigName.IsNone() && !Name.IsEmpty()) return Name;
    // Reached when the class names no configuration file.
    return GGameIni;
}
}

void UObject::LoadConfig(UClass* ConfigClass, const TCHAR* Filename)
{
    UClass* Class = ConfigClass ? ConfigClass : GetClass();
    if (!Class) return;
    // An explicit file name overrides the one chosen by the class and applies to all properties.
    const FString File = Filename ? FString(Filename) : ConfigFilenameFor(Class->ClassConfigName);
    for (FProperty* Prop : Class->GetPropertyLink())
    {
        if (!Prop->HasAnyPropertyFlags(CPF_Config)) continue;
        // The section of the class that declares the property (GlobalConfig) or of this class.
        UClass* SectionClass = Prop->HasAnyPropertyFlags(CPF_GlobalConfig) && Prop->GetOwnerClass() ? Prop->GetOwnerClass() : Class;
        const FString Section = SectionClass->GetPathName();
        const FString Key = Prop->GetName();
        if (FArrayProperty* Array = CastField<FArrayProperty>(Prop))
        {
            TArray<FString> Values;
            // Without entries in the file the array keeps its present content, so defaults survive
            // a missing key.
            if (GConfig->GetArray(*Section, *Key, Values, File) > 0)
            {
                FScriptArrayHelper Helper(Array, Array->ContainerPtrToValuePtr<void>(this));
                // The entries replace the array instead of being appended to its defaults.
                Helper.EmptyValues();
                for (const FString& V : Values)
                {
                    const int32 Index = Helper.AddValue();
                    // An element whose text cannot be read is reported but stays in the array, so
                    // the following values keep their positions.
                    if (!Array->Inner->ImportText_Direct(*V, Helper.GetRawPtr(Index), this, PPF_None))
                    {
                        UE_LOG(LogUObjectGlobals, Warning, TEXT("LoadConfig: bad value '%s' for %s in [%s]"), *V, *Key, *Section);
                    }
                }
            }
            continue;
        }
        FString Value;
        // A missing key leaves the property as it is. A bad value only logs a warning, and the
        // remaining properties are still loaded.
        if (GConfig->GetString(*Section, *Key, Value, File))
        {
            if (!Prop->ImportText_InContainer(*Value, this, this, PPF_None))
            {
                UE_LOG(LogUObjectGlobals, Warning, TEXT("LoadConfig: bad value '%s' for %s in [%s]"), *Value, *Key, *Section);
            }
        }
    }
}

void UObject::SaveConfig(EPropertyFlags Flags, const TCHAR* Filename)
{
    UClass* Class = GetClass();
    if (!Class) return;
    const FString File = Filename ? FString(Filename) : ConfigFilenameFor(Class->ClassConfigName);
    const FString Section = Class->GetPathName();
    for (FProperty* Prop : Class->GetPropertyLink())
    {
        // A property is written if it has at least one of the given flags, so combining flags
        // widens the selection.
        if (!Prop->HasAnyPropertyFlags(Flags)) continue;
        if (FArrayProperty* Array = CastField<FArrayProperty>(Prop))
        {
            FScriptArrayHelper Helper(Array, Array->ContainerPtrToValuePtr<void>(this));
            TArray<FString> Values;
            for (int32 I = 0; I < Helper.Num(); ++I)
            {
                FString V;
                Array->Inner->ExportTextItem_Direct(V, Helper.GetRawPtr(I), nullptr, this, PPF_None);
                Values.Add(V);
            }
            // Stores one entry per element, the form LoadConfig reads back with GetArray.
            GConfig->SetArray(*Section, *Prop->GetName(), Values, File);
            continue;
        }
        FString Value;
        // No default container is given for comparison. The text goes into GConfig only; nothing
        // here writes the file out.
        Prop->ExportText_InContainer(0, Value, this, nullptr, this, PPF_None);
        GConfig->SetString(*Section, *Prop->GetName(), *Value, File);
    }
}
