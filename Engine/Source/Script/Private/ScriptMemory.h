#pragma once

// What scripts may allocate. Every script engine allocates through the functions installed here;
// what is allocated while a host runs a script counts against that host's budget, until it is freed.
// A run that goes past its budget is stopped: a large request past it is refused (the script array
// raises "Out of memory"), a small one is granted and the running context aborted.

#include "CoreMinimal.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace TW::Script
{
struct FMemoryBudget
{
    // Bytes of script allocations not freed yet.
    std::atomic<std::size_t> Used{0};
    std::size_t Limit = std::size_t(256) << 20;
    // Set when a run asked for more than the limit allows; the host reports and clears it.
    bool bExceeded = false;
    // Whether Bytes more fit in the budget.
    bool Fits(std::size_t Bytes) const { return Used.load(std::memory_order_relaxed) + Bytes <= Limit; }
};

// Installs the allocation functions; called before the first script engine is made.
void InstallScriptAllocator();

// The budget script allocations on this thread count against, for the scope of a run. The host and
// each live allocation it counted hold the budget.
class FBudgetScope
{
public:
    explicit FBudgetScope(const std::shared_ptr<FMemoryBudget>& Budget);
    ~FBudgetScope();
    FBudgetScope(const FBudgetScope&) = delete;
    FBudgetScope& operator=(const FBudgetScope&) = delete;

private:
    const std::shared_ptr<FMemoryBudget>* Previous;
};

// The budget of the run on this thread, or null.
FMemoryBudget* CurrentBudget();

// For values scripts grow outside the script allocator (strings): false, with the budget marked and
// a script exception raised, when a value of Bytes would not fit the running script's budget.
bool CheckScriptValueSize(std::size_t Bytes);

// Strings live outside the script allocator too. Each string a script makes (a variable, an array
// element, a member, the value a call returns to it) is charged to the budget of the run that made it
// for what it holds: the value itself and its characters on the heap. It is charged again whenever a
// script operation changes it and uncharged when it is destroyed, so strings a script holds or copies
// count as its other allocations do; a charge past the budget stops the run as they do. Strings no
// script made (native ones a script reaches through a reference) are never charged.
void ChargeNewScriptString(const FString& Value);
void RechargeScriptString(const FString& Value);
void ReleaseScriptString(const FString& Value);
// What a string is charged: the value and, when its characters are on the heap, their buffer.
std::size_t ScriptStringBytes(const FString& Value);
}
