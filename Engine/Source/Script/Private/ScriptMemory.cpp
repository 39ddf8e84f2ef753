#include "ScriptMemory.h"

#include <angelscript.h>

#include <cstdlib>
#include <mutex>
#include <new>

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
