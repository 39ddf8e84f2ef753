/*
 * Keeps numeric stats per category in one process-wide table, and string metadata in a second one.
 * A category name is first registered to get an index, values are recorded against that index, and
 * readers look them up again by name. Each table has its own mutex, held for the whole of each
 * operation on it, so threads may record and read concurrently.
 */
#include "ProfilingDebugging/CsvProfiler.h"

#include "Containers/UnrealString.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
struct FCsvCategoryState
{
    std::string Name;
    bool bEnabled = true;
};

struct FCsvProfilerState
{
    mutable std::mutex Mutex;
    // A category's index is its position here and is also part of the keys in Values, so entries
    // are only appended. Removing or reordering them would invalidate indices that callers hold.
    std::vector<FCsvCategoryState> Categories;
    std::map<std::pair<int32, std::string>, double> Values;
};

// Built on first use, so registration during another source file's static initialisation still
// finds it constructed.
FCsvProfilerState& State()
{
    static FCsvProfilerState Instance;
    return Instance;
}
}

FCsvProfiler* FCsvProfiler::Get()
{
    static FCsvProfiler Profiler;
    return &Profiler;
}

// Registering a known name returns its existing index and ignores bEnabled: "A", "B", "A" on an
// empty table gives 0, 1, 0.
int32 FCsvProfiler::RegisterCategory(const FString& Name, bool bEnabled)
{
    FCsvProfilerState& S = State();
    std::lock_guard Lock(S.Mutex);
    const std::string Key(*Name);
    for (size_t Index = 0; Index < S.Categories.size(); ++Index)
    {
        if (S.Categories[Index].Name == Key) return static_cast<int32>(Index);
    }
    S.Categories.push_back(FCsvCategoryState{Key, bEnabled});
    return static_cast<int32>(S.Categories.size() - 1);
}

void FCsvProfiler::EnableCategory(int32 CategoryIndex, bool bEnabled)
{
    FCsvProfilerState& S = State();
    std::lock_guard Lock(S.Mutex);
    if (CategoryIndex >= 0 && static_cast<size_t>(CategoryIndex) < S.Categories.size()) S.Categories[CategoryIndex].bEnabled = bEnabled;
}

bool FCsvProfiler::IsCategoryEnabled(int32 CategoryIndex) const
{
    FCsvProfilerState& S = State();
    std::lock_guard Lock(S.Mutex);
    return CategoryIndex >= 0 && static_cast<size_t>(CategoryIndex) < S.Categories.size() && S.Categories[CategoryIndex].bEnabled;
}

void FCsvProfiler::RecordCustomStat(const char* StatName, int32 CategoryIndex, double Value, ECsvCustomStatOp Op)
{
    FCsvProfilerState& S = State();
    std::lock_guard Lock(S.Mutex);
    if (!StatName || CategoryIndex < 0 || static_cast<size_t>(CategoryIndex) >= S.Categories.size()) return;
    if (!S.Categories[CategoryIndex].bEnabled) return;
    const auto Key = std::make_pair(CategoryIndex, std::string(StatName));
    auto Found = S.Values.find(Key);
    // The first value is stored as it is, whatever the operation, so Min and Max never compare
    // against an implied zero: Min with 5 and then 8 leaves 5.
    if (Found == S.Values.end() || Op == ECsvCustomStatOp::Set)
    {
        S.Values[Key] = Value;
        return;
    }
    switch (Op)
    {
    case ECsvCustomStatOp::Min: Found->second = std::min(Found->second, Value); break;
    case ECsvCustomStatOp::Max: Found->second = std::max(Found->second, Value); break;
    case ECsvCustomStatOp::Accumulate: Found->second += Value; break;
    case ECsvCustomStatOp::Set: break;
    }
}

// The enabled flag is not consulted, so values recorded before a category was disabled can still
// be read.
std::optional<double> FCsvProfiler::FindCustomStat(const FString& CategoryName, const FString& StatName) const
{
    FCsvProfilerState& S = State();
    std::lock_guard Lock(S.Mutex);
    const std::string Category(*CategoryName);
    for (size_t Index = 0; Index < S.Categories.size(); ++Index)
    {
        if (S.Categories[Index].Name != Category) continue;
        auto Found = S.Values.find(std::make_pair(static_cast<int32>(Index), std::string(*StatName)));
        if (Found != S.Values.end()) return Found->second;
        return std::nullopt;
    }
    return std::nullopt;
}

void FCsvProfiler::ResetCustomStats()
{
    FCsvProfilerState& S = State();
    std::lock_guard Lock(S.Mutex);
    // Categories stay registered, which keeps cached indices valid.
    S.Values.clear();
}

int32 FCsvCategory::GetIndex()
{
    int32 Known = Index.load(std::memory_order_acquire);
    // A negative index counts as unregistered; once one is stored, later calls skip the profiler's
    // lock.
    if (Known < 0)
    {
        // Registration answers the same index to every thread that races here.
        Known = FCsvProfiler::Get()->RegisterCategory(FString(Name), bDefaultEnabled);
        Index.store(Known, std::memory_order_release);
    }
    return Known;
}

namespace
{
struct FCsvMetadata
{
    std::mutex Mutex;
    std::map<std::string, FString> Values;
};

FCsvMetadata& Metadata()
{
    static FCsvMetadata Instance;
    return Instance;
}

// Lower-casing makes keys case-insensitive, so "Map" and "map" share one entry and the later write
// wins.
std::string MetadataKey(const TCHAR* Key)
{
    return std::string(TCHAR_TO_UTF8(*FString(Key).ToLower()));
}
}

void FCsvProfiler::SetMetadata(const TCHAR* Key, const TCHAR* Value)
{
    std::lock_guard Lock(Metadata().Mutex);
    Metadata().Values[MetadataKey(Key)] = FString(Value);
}

std::optional<FString> FCsvProfiler::FindMetadata(const TCHAR* Key) const
{
    std::lock_guard Lock(Metadata().Mutex);
    auto Found = Metadata().Values.find(MetadataKey(Key));
    if (Found == Metadata().Values.end()) return std::nullopt;
    // The result is copied out before the lock is released.
    return Found->second;
}
