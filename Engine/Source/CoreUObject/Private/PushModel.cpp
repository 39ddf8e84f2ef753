/*
 * Keeps, for each watched object, one bit per replicated property that is set when the property is
 * marked and stays set until it is cleared. A replicating caller gets a number from AddWatcher and
 * registers objects under it with AddObject, which returns a handle. The first mark after a clear
 * also notes that handle for the watcher, which collects its notes with TakeMarkedObjects, reads
 * the bits with GetDirtyWords and calls ClearDirty to start the next round. Everything sits in one
 * shared store without a lock; MarkPropertyDirty ignores calls from other threads.
 */
#include "Net/Core/PushModel/PushModel.h"

#include "ObjectSystemPrivate.h"

#include "Async/TaskGraphInterfaces.h"
#include "HAL/IConsoleManager.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

#include <algorithm>
#include <vector>

namespace
{
// Marking and reading dirty bits do not consult this switch; it only reaches callers through
// IsPushModelEnabled.
bool GIsPushModelEnabled = true;
FAutoConsoleVariableRef CVarIsPushModelEnabled(
    TEXT("net.IsPushModelEnabled"), GIsPushModelEnabled,
    TEXT("Whether push-based replicated properties are compared only after they were marked dirty (1) or every time (0)."),
    ECVF_Default);

// One watched object: its dirty bits are NumWords words of Words from FirstWord. Indexed by the
// object's internal index, so a mark costs one array look-up.
struct FEntry
{
    const UObject* Object = nullptr;
    // Taken from a counter at each registration, so a handle from before the slot was released or
    // taken over no longer matches in Find.
    uint32 Generation = 0;
    int32 FirstWord = 0;
    int32 NumWords = 0;
    // Summary of the bits: HasDirtyProperties needs no scan, and MarkPropertyDirty notes the
    // object once per round instead of once per mark.
    bool bDirty = false;
    int32 Watcher = 0;
};

struct FStore
{
    std::vector<FEntry> Entries;
    // One pool for all entries. Growing it in AddObject can move it, so a pointer from
    // GetDirtyWords must not be kept across that call.
    std::vector<uint64> Words;
    // Freed runs of words, by length.
    std::vector<std::vector<int32>> FreeRuns;
    uint32 NextGeneration = 1;
    int32 NumWatched = 0;
    // Per watcher (index = watcher number; 0 unused): whether it is on, and its notes.
    std::vector<bool> WatcherOn{false};
    std::vector<std::vector<UE::Net::PushModel::FHandle>> Marked{{}};

    FEntry* Find(UE::Net::PushModel::FHandle Handle)
    {
        if (Handle.Index < 0 || static_cast<size_t>(Handle.Index) >= Entries.size()) return nullptr;
        FEntry& Entry = Entries[static_cast<size_t>(Handle.Index)];
        return Entry.Object && Entry.Generation == Handle.Generation ? &Entry : nullptr;
    }
    // The words go back uncleared; AddObject zeroes a run when it reuses it. Call this only for an
    // entry in use, or NumWatched drifts.
    void Release(FEntry& Entry)
    {
        if (Entry.NumWords > 0)
        {
            if (FreeRuns.size() <= static_cast<size_t>(Entry.NumWords)) FreeRuns.resize(static_cast<size_t>(Entry.NumWords) + 1);
            FreeRuns[static_cast<size_t>(Entry.NumWords)].push_back(Entry.FirstWord);
        }
        Entry = FEntry();
        --NumWatched;
    }
};

FStore& Store()
{
    static FStore Instance;
    return Instance;
}
}

namespace UE::Net::PushModel
{
bool IsPushModelEnabled()
{
    return GIsPushModelEnabled;
}

void MarkPropertyDirty(const UObject* Object, int32 RepIndex)
{
    // Replication watches only objects of the game thread; an object written elsewhere (one being
    // made by a worker) is not watched yet, and its first replication compares everything.
    if (!Object || RepIndex < 0 || !IsInGameThread()) return;
    FStore& S = Store();
    const int32 Index = Object->GetInternalIndex();
    if (Index < 0 || static_cast<size_t>(Index) >= S.Entries.size()) return;
    FEntry& Entry = S.Entries[static_cast<size_t>(Index)];
    // The pointer test rejects a slot whose index now belongs to another object. The bound is in
    // whole words: an object added with 70 properties has 2 words and accepts indices up to 127.
    if (Entry.Object != Object || RepIndex >= Entry.NumWords * 64) return;
    // Index 70 lands in word 1, bit 6.
    S.Words[static_cast<size_t>(Entry.FirstWord + RepIndex / 64)] |= uint64(1) << (RepIndex % 64);
    if (!Entry.bDirty && Entry.Watcher > 0 && static_cast<size_t>(Entry.Watcher) < S.WatcherOn.size() && S.WatcherOn[static_cast<size_t>(Entry.Watcher)])
    {
        S.Marked[static_cast<size_t>(Entry.Watcher)].push_back(FHandle{Index, Entry.Generation});
    }
    Entry.bDirty = true;
}

const FProperty* FindReplicatedProperty(const UClass* Class, const TCHAR* PropertyName)
{
    const FProperty* Property = Class ? Class->FindPropertyByName(FName(PropertyName)) : nullptr;
    if (!Property || !Property->HasAnyPropertyFlags(CPF_Net))
    {
        UE_LOG(LogUObjectGlobals, Error, TEXT("MARK_PROPERTY_DIRTY_FROM_NAME: %s has no replicated property %s"),
               Class ? *Class->GetName() : TEXT("None"), PropertyName);
        return nullptr;
    }
    return Property;
}

// Adding an object again starts a new registration, and the earlier handle stops working.
FHandle AddObject(const UObject* Object, int32 NumRepIndices, int32 Watcher)
{
    const int32 Index = Object ? Object->GetInternalIndex() : -1;
    if (Index < 0) return FHandle();
    FStore& S = Store();
    if (S.Entries.size() <= static_cast<size_t>(Index)) S.Entries.resize(static_cast<size_t>(Index) + 1);
    FEntry& Entry = S.Entries[static_cast<size_t>(Index)];
    // A slot still held by a destroyed object whose watcher has not let go yet is taken over.
    if (Entry.Object) S.Release(Entry);
    // Rounds up to whole words: 0 gives 0, 64 gives 1, 65 gives 2.
    const int32 NumWords = (std::max(NumRepIndices, 0) + 63) / 64;
    Entry.Object = Object;
    Entry.Generation = S.NextGeneration++;
    Entry.NumWords = NumWords;
    Entry.Watcher = Watcher;
    if (NumWords > 0)
    {
        // Only a freed run of exactly this length is reused; longer runs are not split.
        std::vector<int32>* Free = S.FreeRuns.size() > static_cast<size_t>(NumWords) ? &S.FreeRuns[static_cast<size_t>(NumWords)] : nullptr;
        if (Free && !Free->empty())
        {
            Entry.FirstWord = Free->back();
            Free->pop_back();
            for (int32 W = 0; W < NumWords; ++W) S.Words[static_cast<size_t>(Entry.FirstWord + W)] = 0;
        }
        else
        {
            Entry.FirstWord = static_cast<int32>(S.Words.size());
            S.Words.resize(S.Words.size() + static_cast<size_t>(NumWords), 0);
        }
    }
    ++S.NumWatched;
    return FHandle{Index, Entry.Generation};
}

void RemoveObject(FHandle Handle)
{
    FStore& S = Store();
    if (FEntry* Entry = S.Find(Handle)) S.Release(*Entry);
}

bool HasDirtyProperties(FHandle Handle)
{
    const FEntry* Entry = Store().Find(Handle);
    return Entry && Entry->bDirty;
}

const uint64* GetDirtyWords(FHandle Handle, int32& OutNumWords)
{
    FStore& S = Store();
    const FEntry* Entry = S.Find(Handle);
    OutNumWords = Entry ? Entry->NumWords : 0;
    return Entry && Entry->NumWords > 0 ? &S.Words[static_cast<size_t>(Entry->FirstWord)] : nullptr;
}

void ClearDirty(FHandle Handle)
{
    FStore& S = Store();
    FEntry* Entry = S.Find(Handle);
    if (!Entry || !Entry->bDirty) return;
    for (int32 W = 0; W < Entry->NumWords; ++W) S.Words[static_cast<size_t>(Entry->FirstWord + W)] = 0;
    Entry->bDirty = false;
}

const UObject* GetWatchedObject(FHandle Handle)
{
    const FEntry* Entry = Store().Find(Handle);
    return Entry ? Entry->Object : nullptr;
}

int32 GetWatcherOf(FHandle Handle)
{
    const FEntry* Entry = Store().Find(Handle);
    return Entry ? Entry->Watcher : 0;
}

int32 AddWatcher()
{
    FStore& S = Store();
    // Starts at 1 because 0 means no watcher. Numbers of removed watchers are handed out again.
    for (size_t Index = 1; Index < S.WatcherOn.size(); ++Index)
    {
        if (S.WatcherOn[Index]) continue;
        S.WatcherOn[Index] = true;
        S.Marked[Index].clear();
        return static_cast<int32>(Index);
    }
    S.WatcherOn.push_back(true);
    S.Marked.emplace_back();
    return static_cast<int32>(S.WatcherOn.size() - 1);
}

void RemoveWatcher(int32 Watcher)
{
    FStore& S = Store();
    if (Watcher <= 0 || static_cast<size_t>(Watcher) >= S.WatcherOn.size()) return;
    S.WatcherOn[static_cast<size_t>(Watcher)] = false;
    // Swapping with a temporary frees the memory, which clear() would keep.
    std::vector<FHandle>().swap(S.Marked[static_cast<size_t>(Watcher)]);
    // Objects it watched note nothing from now on.
    for (FEntry& Entry : S.Entries)
    {
        // Without this, a later watcher given the same number would receive notes about these
        // objects.
        if (Entry.Watcher == Watcher) Entry.Watcher = 0;
    }
}

void TakeMarkedObjects(int32 Watcher, std::vector<FHandle>& Out)
{
    Out.clear();
    FStore& S = Store();
    if (Watcher <= 0 || static_cast<size_t>(Watcher) >= S.WatcherOn.size()) return;
    // The swap leaves the watcher an empty list. Handles in Out can be stale by now, and one
    // appears twice if its object was cleared and marked again in between.
    Out.swap(S.Marked[static_cast<size_t>(Watcher)]);
}

int32 GetNumWatchedObjects()
{
    return Store().NumWatched;
}
}
