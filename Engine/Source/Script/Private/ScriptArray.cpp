#include "ScriptArray.h"

#include "ScriptHost.h"
#include "ScriptMemory.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace AngelScript;

namespace TW::Script
{
namespace
{
// A comparison answers whether A goes before B, or that the sort must stop (the time limit, a failed
// script comparison).
enum class ELess : uint8
{
    No,
    Yes,
    Stop,
};

// How many comparisons run between two looks at the clock: a look costs about as much as comparing
// two numbers, a script comparison far more.
constexpr uint32 PlainComparisonsPerCheck = 1024;
constexpr uint32 CalledComparisonsPerCheck = 16;

// A stable bottom-up merge sort of Order (indices into the range); false when a comparison stopped it,
// with Order then in no particular order. Every loop is bounded by the runs' lengths, whatever the
// comparison answers.
template <typename FLess>
bool MergeSort(std::vector<asUINT>& Order, std::vector<asUINT>& Scratch, FLess&& Less)
{
    const size_t Count = Order.size();
    for (size_t Width = 1; Width < Count; Width *= 2)
    {
        for (size_t Left = 0; Left < Count; Left += 2 * Width)
        {
            const size_t Middle = std::min(Left + Width, Count);
            const size_t End = std::min(Left + 2 * Width, Count);
            size_t A = Left;
            size_t B = Middle;
            size_t Out = Left;
            while (A < Middle && B < End)
            {
                const ELess Answer = Less(Order[B], Order[A]);
                if (Answer == ELess::Stop) return false;
                Scratch[Out++] = Answer == ELess::Yes ? Order[B++] : Order[A++];
            }
            while (A < Middle) Scratch[Out++] = Order[A++];
            while (B < End) Scratch[Out++] = Order[B++];
        }
        Order.swap(Scratch);
    }
    return true;
}

void SetException(const std::string& Text)
{
    if (asIScriptContext* Context = asGetActiveContext()) Context->SetException(Text.c_str());
}

// One sort of an array's range [Start, Start + Count).
class FArraySort
{
public:
    FArraySort(CScriptArray& InArray, asUINT InStart, asUINT InCount)
        : Array(InArray), Engine(InArray.GetArrayObjectType()->GetEngine()), Host(FScriptHost::FromEngine(Engine)),
          TypeId(InArray.GetElementTypeId()), Start(InStart), Count(InCount)
    {
    }

    // Sorts by the elements' own order (numbers, or the type's opCmp), ascending or descending.
    void SortByOrder(bool bAscending)
    {
        if (!Prepare()) return;
        if (!(TypeId & ~asTYPEID_MASK_SEQNBR))
        {
            SortPlain(bAscending);
            return;
        }
        asIScriptFunction* Compare = FindCompare();
        if (!Compare)
        {
            const asITypeInfo* Type = Engine->GetTypeInfoById(TypeId);
            SetException(std::string("Type '") + (Type ? Type->GetName() : "?") + "' does not have a matching opCmp method");
            return;
        }
        SortByCompare(Compare, bAscending);
        StopIfOutOfTime();
    }

    // Sorts by a script function telling whether its first argument goes before its second.
    void SortByFunction(asIScriptFunction* Less)
    {
        if (!Less)
        {
            SetException("Null handle: sort given no comparison");
            return;
        }
        if (!Prepare()) return;
        SortByLess(Less);
        StopIfOutOfTime();
    }

private:
    void SortByCompare(asIScriptFunction* Compare, bool bAscending)
    {
        const bool bHandles = (TypeId & asTYPEID_OBJHANDLE) != 0;
        asDWORD ParamFlags = 0;
        Compare->GetParam(0, nullptr, &ParamFlags);
        const bool bByAddress = (ParamFlags & asTM_INREF) != 0;
        uint32 Calls = 0;
        FCallContext Call(Engine, Host);
        if (!Call.Context) return;
        Finish(MergeSort(Order, Scratch, [&](asUINT IndexA, asUINT IndexB) {
            const void* A = Array.At(Start + (bAscending ? IndexA : IndexB));
            const void* B = Array.At(Start + (bAscending ? IndexB : IndexA));
            if (bHandles)
            {
                // Null handles go first, as the add-on sorts them.
                A = *static_cast<void* const*>(A);
                B = *static_cast<void* const*>(B);
                if (!A) return B ? ELess::Yes : ELess::No;
                if (!B) return ELess::No;
            }
            if (++Calls % CalledComparisonsPerCheck == 0 && !IsInTime()) return ELess::Stop;
            asIScriptContext* Context = Call.Context;
            if (Context->Prepare(Compare) < 0 || Context->SetObject(const_cast<void*>(A)) < 0) return Call.Fail();
            const int Set = bByAddress ? Context->SetArgAddress(0, const_cast<void*>(B)) : Context->SetArgObject(0, const_cast<void*>(B));
            if (Set < 0 || Context->Execute() != asEXECUTION_FINISHED) return Call.Fail();
            return static_cast<int32>(Context->GetReturnDWord()) < 0 ? ELess::Yes : ELess::No;
        }));
    }

    void SortByLess(asIScriptFunction* Less)
    {
        FCallContext Call(Engine, Host);
        if (!Call.Context) return;
        Finish(MergeSort(Order, Scratch, [&](asUINT IndexA, asUINT IndexB) {
            if (!IsInTime()) return ELess::Stop;
            asIScriptContext* Context = Call.Context;
            if (Context->Prepare(Less) < 0 || Context->SetArgAddress(0, Array.At(Start + IndexA)) < 0 ||
                Context->SetArgAddress(1, Array.At(Start + IndexB)) < 0 || Context->Execute() != asEXECUTION_FINISHED)
            {
                return Call.Fail();
            }
            return Context->GetReturnByte() ? ELess::Yes : ELess::No;
        }));
    }

    // The context comparisons run in: the running one, its state pushed (as the add-on does), or one
    // of the engine's. A comparison that failed stops the sort's script once the sort's state is gone:
    // by the time limit when it ran out, else with an exception.
    struct FCallContext
    {
        FCallContext(asIScriptEngine* InEngine, FScriptHost* InHost) : Engine(InEngine), Host(InHost)
        {
            asIScriptContext* Active = asGetActiveContext();
            if (Active && Active->GetEngine() == Engine && Active->PushState() >= 0)
            {
                Context = Active;
                bNested = true;
            }
            else
            {
                Context = Engine->RequestContext();
            }
        }
        ~FCallContext()
        {
            if (!Context) return;
            if (bNested) Context->PopState();
            else Engine->ReturnContext(Context);
            if (!bFailed) return;
            if (Host && Host->IsPastTimeLimit()) Host->CheckTimeLimit();
            else SetException("The comparison failed while sorting");
        }
        FCallContext(const FCallContext&) = delete;
        FCallContext& operator=(const FCallContext&) = delete;
        ELess Fail()
        {
            bFailed = true;
            return ELess::Stop;
        }
        asIScriptEngine* Engine;
        FScriptHost* Host;
        asIScriptContext* Context = nullptr;
        bool bNested = false;
        bool bFailed = false;
    };

    // Only looks: the script is stopped by the time limit once the sort has let go of its context.
    bool IsInTime()
    {
        if (!Host || !Host->IsPastTimeLimit()) return true;
        bOutOfTime = true;
        return false;
    }
    void StopIfOutOfTime()
    {
        if (bOutOfTime && Host) Host->CheckTimeLimit();
    }

    // Checks the range and makes the order to sort; false when there is nothing to do or it is refused.
    bool Prepare()
    {
        const asUINT Size = Array.GetSize();
        if (Count < 2) return false;
        if (Start >= Size || Count > Size - Start)
        {
            SetException("Index out of bounds");
            return false;
        }
        ElementSize = (TypeId & asTYPEID_MASK_OBJECT) ? static_cast<int32>(sizeof(void*)) : Engine->GetSizeOfPrimitiveType(TypeId);
        if (ElementSize <= 0) return false;
        // The order, its merge buffer and a copy of the elements while they are put in order.
        if (!CheckScriptValueSize(static_cast<std::size_t>(Count) * (2 * sizeof(asUINT) + static_cast<std::size_t>(ElementSize)))) return false;
        Order.resize(Count);
        Scratch.resize(Count);
        for (asUINT Index = 0; Index < Count; ++Index) Order[Index] = Index;
        return true;
    }

    template <typename T>
    void SortValues(bool bAscending)
    {
        const uint8* Base = static_cast<const uint8*>(Array.GetBuffer()) + static_cast<size_t>(Start) * sizeof(T);
        uint32 Comparisons = 0;
        Finish(MergeSort(Order, Scratch, [&](asUINT IndexA, asUINT IndexB) {
            if (++Comparisons % PlainComparisonsPerCheck == 0 && !IsInTime()) return ELess::Stop;
            T A;
            T B;
            std::memcpy(&A, Base + static_cast<size_t>(IndexA) * sizeof(T), sizeof(T));
            std::memcpy(&B, Base + static_cast<size_t>(IndexB) * sizeof(T), sizeof(T));
            return (bAscending ? A < B : B < A) ? ELess::Yes : ELess::No;
        }));
        StopIfOutOfTime();
    }

    void SortPlain(bool bAscending)
    {
        switch (TypeId)
        {
        case asTYPEID_BOOL: SortValues<bool>(bAscending); break;
        case asTYPEID_INT8: SortValues<int8>(bAscending); break;
        case asTYPEID_INT16: SortValues<int16>(bAscending); break;
        case asTYPEID_INT64: SortValues<int64>(bAscending); break;
        case asTYPEID_UINT8: SortValues<uint8>(bAscending); break;
        case asTYPEID_UINT16: SortValues<uint16>(bAscending); break;
        case asTYPEID_UINT32: SortValues<uint32>(bAscending); break;
        case asTYPEID_UINT64: SortValues<uint64>(bAscending); break;
        case asTYPEID_FLOAT: SortValues<float>(bAscending); break;
        case asTYPEID_DOUBLE: SortValues<double>(bAscending); break;
        // int32 and the enumerations, which are held as int32.
        default: SortValues<int32>(bAscending); break;
        }
    }

    // The element type's opCmp taking one element, or null.
    asIScriptFunction* FindCompare() const
    {
        const asITypeInfo* Type = Engine->GetTypeInfoById(TypeId);
        if (!Type) return nullptr;
        const int Plain = TypeId & ~(asTYPEID_OBJHANDLE | asTYPEID_HANDLETOCONST);
        for (asUINT Index = 0; Index < Type->GetMethodCount(); ++Index)
        {
            asIScriptFunction* Method = Type->GetMethodByIndex(Index);
            if (!Method || std::strcmp(Method->GetName(), "opCmp") != 0 || Method->GetReturnTypeId() != asTYPEID_INT32 ||
                Method->GetParamCount() != 1)
            {
                continue;
            }
            int ParamType = 0;
            asDWORD Flags = 0;
            Method->GetParam(0, &ParamType, &Flags);
            if ((ParamType & ~(asTYPEID_OBJHANDLE | asTYPEID_HANDLETOCONST)) != Plain || (Flags & asTM_OUTREF)) continue;
            return Method;
        }
        return nullptr;
    }

    // Puts the range in the sorted order; a sort that stopped leaves it as it was.
    void Finish(bool bSorted)
    {
        if (!bSorted) return;
        uint8* Base = static_cast<uint8*>(Array.GetBuffer()) + static_cast<size_t>(Start) * static_cast<size_t>(ElementSize);
        const size_t Bytes = static_cast<size_t>(Count) * static_cast<size_t>(ElementSize);
        std::vector<uint8> Elements(Base, Base + Bytes);
        for (asUINT Index = 0; Index < Count; ++Index)
        {
            std::memcpy(Base + static_cast<size_t>(Index) * ElementSize, Elements.data() + static_cast<size_t>(Order[Index]) * ElementSize,
                        static_cast<size_t>(ElementSize));
        }
    }

    CScriptArray& Array;
    asIScriptEngine* Engine;
    FScriptHost* Host;
    const int TypeId;
    const asUINT Start;
    const asUINT Count;
    int32 ElementSize = 0;
    std::vector<asUINT> Order;
    std::vector<asUINT> Scratch;
    bool bOutOfTime = false;
};

void SortAsc(CScriptArray* Array)
{
    FArraySort(*Array, 0, Array->GetSize()).SortByOrder(true);
}
void SortDesc(CScriptArray* Array)
{
    FArraySort(*Array, 0, Array->GetSize()).SortByOrder(false);
}
void SortAscRange(asUINT Start, asUINT Count, CScriptArray* Array)
{
    FArraySort(*Array, Start, Count).SortByOrder(true);
}
void SortDescRange(asUINT Start, asUINT Count, CScriptArray* Array)
{
    FArraySort(*Array, Start, Count).SortByOrder(false);
}
void SortByFunction(asIScriptFunction* Less, asUINT Start, asUINT Count, CScriptArray* Array)
{
    // A count past the end means to the end, as the add-on takes it.
    const asUINT Size = Array->GetSize();
    const asUINT Clipped = Start < Size && Count > Size - Start ? Size - Start : Count;
    FArraySort(*Array, Start, Clipped).SortByFunction(Less);
}

// Which element types arrays take, and whether an array of them can be part of a reference cycle
// (when it cannot, the collector leaves it alone).
bool ArrayTemplateCallback(asITypeInfo* Type, bool& bDontGarbageCollect)
{
    const int SubTypeId = Type->GetSubTypeId();
    if (SubTypeId == asTYPEID_VOID) return false;
    asIScriptEngine* Engine = Type->GetEngine();
    if (!(SubTypeId & asTYPEID_MASK_OBJECT))
    {
        // Numbers and enumerations hold no references.
        bDontGarbageCollect = true;
        return true;
    }
    asITypeInfo* SubType = Engine->GetTypeInfoById(SubTypeId);
    const asDWORD Flags = SubType ? SubType->GetFlags() : 0;
    if (!(SubTypeId & asTYPEID_OBJHANDLE))
    {
        // Elements are made when the array grows: the type needs a default constructor or factory.
        bool bDefault = (Flags & asOBJ_POD) != 0;
        if (Flags & asOBJ_VALUE)
        {
            for (asUINT Index = 0; SubType && !bDefault && Index < SubType->GetBehaviourCount(); ++Index)
            {
                asEBehaviours Behaviour;
                const asIScriptFunction* Function = SubType->GetBehaviourByIndex(Index, &Behaviour);
                bDefault = Behaviour == asBEHAVE_CONSTRUCT && Function && Function->GetParamCount() == 0;
            }
        }
        else if (Flags & asOBJ_REF)
        {
            for (asUINT Index = 0; SubType && !bDefault && Index < SubType->GetFactoryCount(); ++Index)
            {
                const asIScriptFunction* Function = SubType->GetFactoryByIndex(Index);
                bDefault = Function && Function->GetParamCount() == 0;
            }
        }
        if (!bDefault)
        {
            Engine->WriteMessage("array", 0, 0, asMSGTYPE_ERROR,
                                 (std::string("The subtype '") + (SubType ? SubType->GetName() : "?") + "' has no default constructor").c_str());
            return false;
        }
        bDontGarbageCollect = !(Flags & asOBJ_GC);
        return true;
    }
    // A handle may point at an object of a class derived from its type: only a script class that can
    // have no derived classes, or an application type, that is not collected itself keeps the array out
    // of reference cycles.
    if (!(Flags & asOBJ_GC)) bDontGarbageCollect = !(Flags & asOBJ_SCRIPT_OBJECT) || (Flags & asOBJ_NOINHERIT);
    return true;
}

// The add-on keeps a cache per array type (its element type's opCmp and opEquals) in this user-data
// slot, allocated through the engine's memory functions; the add-on's own registration frees it.
constexpr asPWORD ArrayCacheSlot = 1000;

void FreeArrayCache(asITypeInfo* Type)
{
    if (void* Cache = Type->GetUserData(ArrayCacheSlot)) asFreeMem(Cache);
}

// Registrations that the host checks: one that fails is reported, not passed over.
class FRegistrar
{
public:
    explicit FRegistrar(asIScriptEngine* InEngine) : Engine(InEngine) {}
    void Check(int Result, const char* What)
    {
        if (Result < 0) Engine->WriteMessage("array", 0, 0, asMSGTYPE_ERROR, (std::string("array<T>: could not register ") + What).c_str());
    }
    void Method(const char* Declaration, const asSFuncPtr& Function, asDWORD Convention)
    {
        Check(Engine->RegisterObjectMethod("array<T>", Declaration, Function, Convention), Declaration);
    }
    void Behaviour(asEBehaviours Behaviour, const char* Declaration, const asSFuncPtr& Function, asDWORD Convention)
    {
        Check(Engine->RegisterObjectBehaviour("array<T>", Behaviour, Declaration, Function, Convention), Declaration);
    }

private:
    asIScriptEngine* Engine;
};
}

void RegisterScriptArrayType(asIScriptEngine* Engine)
{
    FRegistrar R(Engine);
    Engine->SetTypeInfoUserDataCleanupCallback(FreeArrayCache, ArrayCacheSlot);
    R.Check(Engine->RegisterObjectType("array<class T>", 0, asOBJ_REF | asOBJ_GC | asOBJ_TEMPLATE), "array<class T>");
    R.Behaviour(asBEHAVE_TEMPLATE_CALLBACK, "bool f(int&in, bool&out)", asFUNCTION(ArrayTemplateCallback), asCALL_CDECL);

    R.Behaviour(asBEHAVE_FACTORY, "array<T>@ f(int&in)", asFUNCTIONPR(CScriptArray::Create, (asITypeInfo*), CScriptArray*), asCALL_CDECL);
    R.Behaviour(asBEHAVE_FACTORY, "array<T>@ f(int&in, uint length) explicit", asFUNCTIONPR(CScriptArray::Create, (asITypeInfo*, asUINT), CScriptArray*),
                asCALL_CDECL);
    R.Behaviour(asBEHAVE_FACTORY, "array<T>@ f(int&in, uint length, const T &in value)",
                asFUNCTIONPR(CScriptArray::Create, (asITypeInfo*, asUINT, void*), CScriptArray*), asCALL_CDECL);
    R.Behaviour(asBEHAVE_LIST_FACTORY, "array<T>@ f(int&in type, int&in list) {repeat T}",
                asFUNCTIONPR(CScriptArray::Create, (asITypeInfo*, void*), CScriptArray*), asCALL_CDECL);
    R.Behaviour(asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptArray, AddRef), asCALL_THISCALL);
    R.Behaviour(asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptArray, Release), asCALL_THISCALL);

    R.Method("T &opIndex(uint index)", asMETHODPR(CScriptArray, At, (asUINT), void*), asCALL_THISCALL);
    R.Method("const T &opIndex(uint index) const", asMETHODPR(CScriptArray, At, (asUINT) const, const void*), asCALL_THISCALL);
    R.Method("array<T> &opAssign(const array<T>&in)", asMETHOD(CScriptArray, operator=), asCALL_THISCALL);
    R.Method("void insertAt(uint index, const T&in value)", asMETHODPR(CScriptArray, InsertAt, (asUINT, void*), void), asCALL_THISCALL);
    R.Method("void insertAt(uint index, const array<T>& arr)", asMETHODPR(CScriptArray, InsertAt, (asUINT, const CScriptArray&), void),
             asCALL_THISCALL);
    R.Method("void insertLast(const T&in value)", asMETHOD(CScriptArray, InsertLast), asCALL_THISCALL);
    R.Method("void removeAt(uint index)", asMETHOD(CScriptArray, RemoveAt), asCALL_THISCALL);
    R.Method("void removeLast()", asMETHOD(CScriptArray, RemoveLast), asCALL_THISCALL);
    R.Method("void removeRange(uint start, uint count)", asMETHOD(CScriptArray, RemoveRange), asCALL_THISCALL);
    R.Method("uint length() const", asMETHOD(CScriptArray, GetSize), asCALL_THISCALL);
    R.Method("void reserve(uint length)", asMETHOD(CScriptArray, Reserve), asCALL_THISCALL);
    R.Method("void resize(uint length)", asMETHODPR(CScriptArray, Resize, (asUINT), void), asCALL_THISCALL);
    R.Method("void reverse()", asMETHOD(CScriptArray, Reverse), asCALL_THISCALL);
    R.Method("int find(const T&in if_handle_then_const value) const", asMETHODPR(CScriptArray, Find, (void*) const, int), asCALL_THISCALL);
    R.Method("int find(uint startAt, const T&in if_handle_then_const value) const", asMETHODPR(CScriptArray, Find, (asUINT, void*) const, int),
             asCALL_THISCALL);
    R.Method("int findByRef(const T&in if_handle_then_const value) const", asMETHODPR(CScriptArray, FindByRef, (void*) const, int),
             asCALL_THISCALL);
    R.Method("int findByRef(uint startAt, const T&in if_handle_then_const value) const",
             asMETHODPR(CScriptArray, FindByRef, (asUINT, void*) const, int), asCALL_THISCALL);
    R.Method("bool opEquals(const array<T>&in) const", asMETHOD(CScriptArray, operator==), asCALL_THISCALL);
    R.Method("bool isEmpty() const", asMETHOD(CScriptArray, IsEmpty), asCALL_THISCALL);

    // The sorts of this file.
    R.Method("void sortAsc()", asFUNCTION(SortAsc), asCALL_CDECL_OBJLAST);
    R.Method("void sortAsc(uint startAt, uint count)", asFUNCTION(SortAscRange), asCALL_CDECL_OBJLAST);
    R.Method("void sortDesc()", asFUNCTION(SortDesc), asCALL_CDECL_OBJLAST);
    R.Method("void sortDesc(uint startAt, uint count)", asFUNCTION(SortDescRange), asCALL_CDECL_OBJLAST);
    R.Check(Engine->RegisterFuncdef("bool array<T>::less(const T&in if_handle_then_const a, const T&in if_handle_then_const b)"), "array<T>::less");
    R.Method("void sort(const less &in, uint startAt = 0, uint count = uint(-1))", asFUNCTION(SortByFunction), asCALL_CDECL_OBJLAST);

    // The collector's view of an array.
    R.Behaviour(asBEHAVE_GETREFCOUNT, "int f()", asMETHOD(CScriptArray, GetRefCount), asCALL_THISCALL);
    R.Behaviour(asBEHAVE_SETGCFLAG, "void f()", asMETHOD(CScriptArray, SetFlag), asCALL_THISCALL);
    R.Behaviour(asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(CScriptArray, GetFlag), asCALL_THISCALL);
    R.Behaviour(asBEHAVE_ENUMREFS, "void f(int&in)", asMETHOD(CScriptArray, EnumReferences), asCALL_THISCALL);
    R.Behaviour(asBEHAVE_RELEASEREFS, "void f(int&in)", asMETHOD(CScriptArray, ReleaseAllHandles), asCALL_THISCALL);

    R.Check(Engine->RegisterDefaultArrayType("array<T>"), "the default array type");
}
}
