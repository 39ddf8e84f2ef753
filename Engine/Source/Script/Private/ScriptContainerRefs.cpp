#include "ScriptContainerRefs.h"

#include "ScriptHost.h"
#include "ScriptMap.h"
#include "UObject/UnrealType.h"

#include <angelscript/scriptarray.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

using namespace AngelScript;

namespace TW::Script
{
namespace
{
// A native value of a property, owned (16-byte aligned).
class FOwnedValue
{
public:
    explicit FOwnedValue(const FProperty* InProperty)
        : Property(InProperty), Storage(new uint8[static_cast<size_t>(InProperty->GetSize()) + 16])
    {
        Value = reinterpret_cast<uint8*>((reinterpret_cast<uintptr_t>(Storage.get()) + 15) & ~uintptr_t(15));
        Property->InitializeValue(Value);
    }
    ~FOwnedValue() { Property->DestroyValue(Value); }
    FOwnedValue(const FOwnedValue&) = delete;
    FOwnedValue& operator=(const FOwnedValue&) = delete;

    void* Get() const { return Value; }

private:
    const FProperty* Property;
    std::unique_ptr<uint8[]> Storage;
    uint8* Value = nullptr;
};

struct FBoundContainer
{
    FBoundContainer(const FValueType& InType, void* InNative) : Type(&InType), Native(InNative), Synced(InType.Property) {}

    const FValueType* Type;
    void* Native;
    // The script container (one count is the binding's).
    void* Script = nullptr;
    AngelScript::asIScriptEngine* Engine = nullptr;
    FWeakObjectPtr Owner;
    bool bHasOwner = false;
    // The destroyed value held it: nothing is written back; let go at the next safe point.
    bool bDropped = false;
    // The depth of script runs it was bound in.
    int32 RunDepth = 0;
    // The native value as scripts last saw it: what tells a script's change from a native one.
    FOwnedValue Synced;
    std::string Title;

    const FProperty* Property() const { return Type->Property; }
    bool IsOwnerGone() const { return bHasOwner && !Owner.Get(); }
    int ScriptRefCount() const
    {
        if (Type->Kind == EValueKind::Map) return static_cast<const FScriptMapObject*>(Script)->GetRefCount();
        return static_cast<CScriptArray*>(Script)->GetRefCount();
    }
    bool Contains(const void* Begin, int32 Size) const
    {
        const auto* Address = static_cast<const uint8*>(Native);
        return Address >= static_cast<const uint8*>(Begin) && Address < static_cast<const uint8*>(Begin) + Size;
    }
};

std::vector<std::unique_ptr<FBoundContainer>>& Bound()
{
    static std::vector<std::unique_ptr<FBoundContainer>> Records;
    return Records;
}

struct FObjectRange
{
    uintptr_t End = 0;
    FWeakObjectPtr Owner;
    AngelScript::asIScriptEngine* Engine = nullptr;
};
std::map<uintptr_t, FObjectRange>& Ranges()
{
    static std::map<uintptr_t, FObjectRange> Map;
    return Map;
}

// Calls that change the records run inside one another (a container let go destroys struct values
// holding bound containers): records are erased only by the outermost.
int32 GBusy = 0;
int32 GRunDepth = 0;

// A write-back failed where no exception could be raised (between statements): the run is aborted
// and reported as failed when it ends.
bool GUnraisedFailure = false;

// A failed write-back stops the running script; outside any script run it is logged.
bool Report(const std::string& Message)
{
    asIScriptContext* Context = asGetActiveContext();
    if (Context && Context->SetException(Message.c_str()) >= 0) return false;
    UE_LOG(LogAngelscript, Error, TEXT("%s"), Message.c_str());
    GUnraisedFailure = true;
    if (Context) Context->Abort();
    return false;
}

// The script's value into the native container when the script changed it.
bool WriteBack(FBoundContainer& Record)
{
    if (Record.bDropped) return true;
    FOwnedValue Now(Record.Property());
    ScriptToNative(*Record.Type, Record.Script, Now.Get());
    if (Record.Property()->Identical(Now.Get(), Record.Synced.Get())) return true;
    if (Record.IsOwnerGone())
    {
        Record.bDropped = true;
        return Report("Null handle: " + Record.Title + " written on an object that does not exist");
    }
    Record.Property()->CopyCompleteValue(Record.Native, Now.Get());
    Record.Property()->CopyCompleteValue(Record.Synced.Get(), Now.Get());
    return true;
}

// The native value into the script container when native code changed it.
void ReadAgain(FBoundContainer& Record)
{
    if (Record.bDropped || Record.IsOwnerGone()) return;
    if (Record.Property()->Identical(Record.Native, Record.Synced.Get())) return;
    NativeToScript(*Record.Type, Record.Native, Record.Script);
    Record.Property()->CopyCompleteValue(Record.Synced.Get(), Record.Native);
}

// Erases the dropped records and lets go of their containers (which may drop more).
void Compact()
{
    if (GBusy > 0) return;
    auto& Records = Bound();
    while (true)
    {
        std::vector<std::unique_ptr<FBoundContainer>> Gone;
        for (auto It = Records.begin(); It != Records.end();)
        {
            if ((*It)->bDropped)
            {
                Gone.push_back(std::move(*It));
                It = Records.erase(It);
            }
            else
            {
                ++It;
            }
        }
        if (Gone.empty()) return;
        ++GBusy;
        for (const auto& Record : Gone) ReleaseScriptContainer(*Record->Type, Record->Script);
        --GBusy;
    }
}

// Runs Visit over the records, the newest first (a container inside another's element was bound
// after it and is written back before it) or the oldest first.
template <typename FVisit>
void ForEachRecord(bool bNewestFirst, FVisit&& Visit)
{
    ++GBusy;
    auto& Records = Bound();
    const size_t Count = Records.size();
    for (size_t Step = 0; Step < Count; ++Step)
    {
        const size_t Index = bNewestFirst ? Count - 1 - Step : Step;
        if (Index < Records.size() && !Records[Index]->bDropped) Visit(*Records[Index]);
    }
    --GBusy;
    Compact();
}
}

void* BindContainerProperty(const FValueType& Type, void* Native, const UObject* Owner, const std::string& Title)
{
    const FWeakObjectPtr OwnerWeak(Owner);
    for (const auto& Record : Bound())
    {
        if (Record->bDropped || Record->Native != Native || Record->Property() != Type.Property || Record->bHasOwner != (Owner != nullptr)) continue;
        if (Owner && !(Record->Owner == OwnerWeak)) continue;
        ReadAgain(*Record);
        return Record->Script;
    }
    auto Record = std::make_unique<FBoundContainer>(Type, Native);
    Record->Script = CreateScriptContainer(Type);
    Record->Engine = Type.ArrayType->GetEngine();
    Record->Owner = OwnerWeak;
    Record->bHasOwner = Owner != nullptr;
    Record->Title = Title;
    Record->RunDepth = GRunDepth;
    NativeToScript(Type, Native, Record->Script);
    Type.Property->CopyCompleteValue(Record->Synced.Get(), Native);
    Bound().push_back(std::move(Record));
    return Bound().back()->Script;
}

void NoteObjectStructRange(void* Begin, int32 Size, const UObject* Owner)
{
    auto& Map = Ranges();
    const uintptr_t First = reinterpret_cast<uintptr_t>(Begin);
    const uintptr_t End = First + static_cast<uintptr_t>(Size);
    const FWeakObjectPtr OwnerWeak(Owner);
    auto It = Map.upper_bound(First);
    if (It != Map.begin())
    {
        auto Previous = std::prev(It);
        if (Previous->second.End > First)
        {
            // A member of a struct already noted for the same object.
            if (Previous->second.End >= End && Previous->second.Owner == OwnerWeak) return;
            Map.erase(Previous);
        }
    }
    // Ranges overlapping this one are of an object that is gone.
    while (It != Map.end() && It->first < End) It = Map.erase(It);
    asIScriptContext* Context = asGetActiveContext();
    Map[First] = FObjectRange{End, OwnerWeak, Context ? Context->GetEngine() : nullptr};
}

const UObject* FindStructRangeOwner(const void* Address)
{
    auto& Map = Ranges();
    const uintptr_t Key = reinterpret_cast<uintptr_t>(Address);
    auto It = Map.upper_bound(Key);
    if (It == Map.begin()) return nullptr;
    --It;
    if (Key >= It->second.End) return nullptr;
    if (const UObject* Owner = It->second.Owner.Get()) return Owner;
    // Memory of an object that is gone, now a value of the script's own.
    Map.erase(It);
    return nullptr;
}

bool FlushBoundContainers()
{
    bool bAllWritten = !std::exchange(GUnraisedFailure, false);
    if (Bound().empty()) return bAllWritten;
    ForEachRecord(true, [&](FBoundContainer& Record) {
        bAllWritten &= WriteBack(Record);
        if (Record.ScriptRefCount() <= 1) Record.bDropped = true;
    });
    return bAllWritten;
}

void FlushUnheldContainers()
{
    if (Bound().empty()) return;
    ForEachRecord(true, [](FBoundContainer& Record) {
        if (Record.ScriptRefCount() > 1) return;
        WriteBack(Record);
        Record.bDropped = true;
    });
}

void RefreshBoundContainers()
{
    if (Bound().empty()) return;
    ForEachRecord(false, [](FBoundContainer& Record) { ReadAgain(Record); });
}

void RefreshBoundContainersIn(const void* Begin, int32 Size)
{
    if (Bound().empty()) return;
    ForEachRecord(false, [&](FBoundContainer& Record) {
        if (Record.Contains(Begin, Size)) ReadAgain(Record);
    });
}

void FlushBoundContainersIn(const void* Begin, int32 Size)
{
    if (Bound().empty()) return;
    ForEachRecord(true, [&](FBoundContainer& Record) {
        if (Record.Contains(Begin, Size)) WriteBack(Record);
    });
}

void DropBoundContainersIn(const void* Begin, int32 Size)
{
    if (Bound().empty()) return;
    ForEachRecord(true, [&](FBoundContainer& Record) {
        if (Record.Contains(Begin, Size)) Record.bDropped = true;
    });
}

void BeginScriptRun()
{
    ++GRunDepth;
}

bool EndScriptRun()
{
    --GRunDepth;
    const bool bAllWritten = FlushBoundContainers();
    // A container inside a value that is no object's (a struct argument native code lent the run)
    // goes with the run that bound it.
    ForEachRecord(true, [](FBoundContainer& Record) {
        if (!Record.bHasOwner && Record.RunDepth > GRunDepth) Record.bDropped = true;
    });
    return bAllWritten;
}

bool ForgetBoundContainers(AngelScript::asIScriptEngine* Engine)
{
    bool bAllWritten = true;
    ForEachRecord(true, [&](FBoundContainer& Record) {
        if (Record.Engine != Engine) return;
        bAllWritten &= WriteBack(Record);
        Record.bDropped = true;
    });
    bAllWritten &= !std::exchange(GUnraisedFailure, false);
    auto& Map = Ranges();
    for (auto It = Map.begin(); It != Map.end();) It = It->second.Engine == Engine || !It->second.Owner.Get() ? Map.erase(It) : std::next(It);
    return bAllWritten;
}
}
