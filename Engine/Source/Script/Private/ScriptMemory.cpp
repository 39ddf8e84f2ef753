#include "ScriptMemory.h"

#include <angelscript.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>

using namespace AngelScript;

namespace TW::Script
{
namespace
{
thread_local const std::shared_ptr<FMemoryBudget>* GCurrentBudget = nullptr;

// A request above this is refused outright when it does not fit; smaller ones are granted so that
// the engine's own bookkeeping never sees a failed allocation, and the run is aborted instead.
constexpr std::size_t RefusableBytes = std::size_t(1) << 20;

// Each block starts with its header, kept at the alignment malloc gives.
struct alignas(16) FHeader
{
    std::shared_ptr<FMemoryBudget> Budget;
    std::size_t Size = 0;
};

void* Allocate(std::size_t Size)
{
    FMemoryBudget* Budget = GCurrentBudget ? GCurrentBudget->get() : nullptr;
    if (Budget && !Budget->Fits(Size))
    {
        Budget->bExceeded = true;
        if (Size >= RefusableBytes) return nullptr;
        if (asIScriptContext* Context = asGetActiveContext()) Context->Abort();
    }
    void* Block = std::malloc(sizeof(FHeader) + Size);
    if (!Block) return nullptr;
    FHeader* Header = new (Block) FHeader{Budget ? *GCurrentBudget : nullptr, Size};
    if (Budget) Budget->Used.fetch_add(Size, std::memory_order_relaxed);
    return Header + 1;
}

void Free(void* Memory)
{
    if (!Memory) return;
    FHeader* Header = static_cast<FHeader*>(Memory) - 1;
    if (Header->Budget) Header->Budget->Used.fetch_sub(Header->Size, std::memory_order_relaxed);
    Header->~FHeader();
    std::free(Header);
}

// The strings scripts made, each with the budget it is charged to and the bytes charged. Strings may
// be made on one thread and destroyed on another (a container handed over), hence the lock.
struct FStringCharge
{
    std::shared_ptr<FMemoryBudget> Budget;
    std::size_t Bytes = 0;
};
struct FStringCharges
{
    std::mutex Mutex;
    std::unordered_map<const FString*, FStringCharge> Charges;
};
FStringCharges& StringCharges()
{
    static FStringCharges Registry;
    return Registry;
}

// Past the budget: the budget is marked and the run stops with an exception, as for a value too large.
void NoteOverBudget(FMemoryBudget& Budget)
{
    if (Budget.Used.load(std::memory_order_relaxed) <= Budget.Limit) return;
    Budget.bExceeded = true;
    if (asIScriptContext* Context = asGetActiveContext()) Context->SetException("Out of memory: the script's memory limit");
}
}

std::size_t ScriptStringBytes(const FString& Value)
{
    const std::string& Text = Value.ToStdString();
    const char* const Inline = reinterpret_cast<const char*>(&Text);
    const bool bOnHeap = Text.data() < Inline || Text.data() >= Inline + sizeof(Text);
    return sizeof(FString) + (bOnHeap ? Text.capacity() + 1 : 0);
}

void ChargeNewScriptString(const FString& Value)
{
    if (!GCurrentBudget || !*GCurrentBudget) return;
    const std::shared_ptr<FMemoryBudget>& Budget = *GCurrentBudget;
    const std::size_t Bytes = ScriptStringBytes(Value);
    {
        FStringCharges& Registry = StringCharges();
        const std::lock_guard Lock(Registry.Mutex);
        FStringCharge& Charge = Registry.Charges[&Value];
        // An entry left by a string destroyed here without a release gives way.
        if (Charge.Budget) Charge.Budget->Used.fetch_sub(Charge.Bytes, std::memory_order_relaxed);
        Charge = {Budget, Bytes};
    }
    Budget->Used.fetch_add(Bytes, std::memory_order_relaxed);
    NoteOverBudget(*Budget);
}

void RechargeScriptString(const FString& Value)
{
    std::shared_ptr<FMemoryBudget> Budget;
    {
        FStringCharges& Registry = StringCharges();
        const std::lock_guard Lock(Registry.Mutex);
        const auto Found = Registry.Charges.find(&Value);
        if (Found == Registry.Charges.end()) return;
        const std::size_t Bytes = ScriptStringBytes(Value);
        Budget = Found->second.Budget;
        if (Bytes >= Found->second.Bytes) Budget->Used.fetch_add(Bytes - Found->second.Bytes, std::memory_order_relaxed);
        else Budget->Used.fetch_sub(Found->second.Bytes - Bytes, std::memory_order_relaxed);
        Found->second.Bytes = Bytes;
    }
    NoteOverBudget(*Budget);
}

void ReleaseScriptString(const FString& Value)
{
    FStringCharges& Registry = StringCharges();
    const std::lock_guard Lock(Registry.Mutex);
    const auto Found = Registry.Charges.find(&Value);
    if (Found == Registry.Charges.end()) return;
    Found->second.Budget->Used.fetch_sub(Found->second.Bytes, std::memory_order_relaxed);
    Registry.Charges.erase(Found);
}

void InstallScriptAllocator()
{
    static std::once_flag Once;
    std::call_once(Once, [] { asSetGlobalMemoryFunctions(&Allocate, &Free); });
}

FBudgetScope::FBudgetScope(const std::shared_ptr<FMemoryBudget>& Budget) : Previous(GCurrentBudget)
{
    GCurrentBudget = &Budget;
}

FBudgetScope::~FBudgetScope()
{
    GCurrentBudget = Previous;
}

FMemoryBudget* CurrentBudget()
{
    return GCurrentBudget ? GCurrentBudget->get() : nullptr;
}

bool CheckScriptValueSize(std::size_t Bytes)
{
    FMemoryBudget* Budget = CurrentBudget();
    if (!Budget || Budget->Fits(Bytes)) return true;
    Budget->bExceeded = true;
    if (asIScriptContext* Context = asGetActiveContext()) Context->SetException("Out of memory: the script's memory limit");
    return false;
}
}
