#pragma once

// Push-based replication: a replicated property declared push-based (FDoRepLifetimeParams::
// bIsPushBased) is compared for sending only after it was marked dirty. The reflection's setters
// (SetPropertyValue_InContainer, ImportText_InContainer, CopyCompleteValue_InContainer on an object)
// mark it by themselves; code that writes the member directly marks it with
//   MARK_PROPERTY_DIRTY_FROM_NAME(AMyActor, Health, this);
// Properties that are not push-based are compared every time, as before. With
// "net.IsPushModelEnabled" at 0 every property is compared and the marks are ignored; what is sent
// is the same either way, as long as every write of a push-based property is marked.
// Game thread only: marks made on other threads are ignored (objects replication watches belong
// to the game thread).

#include "CoreTypes.h"

#include <vector>

class FProperty;
class UClass;
class UObject;

namespace UE::Net::PushModel
{
// An object's place in the dirty store while replication watches it.
struct FHandle
{
    int32 Index = -1;
    uint32 Generation = 0;
    bool IsValid() const { return Index >= 0; }
};

bool IsPushModelEnabled();

// Marks the replicated property with this RepIndex of the object dirty (nothing when replication
// does not watch the object).
void MarkPropertyDirty(const UObject* Object, int32 RepIndex);
// Marks a property dirty when it is push-based; any other property is left to the comparison.
inline void MarkPropertyDirty(const UObject* Object, const FProperty* Property);

// The replicated property of the class (or its parents) with this name; null when none.
const FProperty* FindReplicatedProperty(const UClass* Class, const TCHAR* PropertyName);

// For replication: starts watching an object with NumRepIndices replicated properties (all clean).
// With a watcher (see AddWatcher), the object is noted for that watcher whenever a mark finds it
// clean, so the watcher can visit only the objects that were marked.
FHandle AddObject(const UObject* Object, int32 NumRepIndices, int32 Watcher = 0);
void RemoveObject(FHandle Handle);
// Whether anything of the object was marked since the last ClearDirty.
bool HasDirtyProperties(FHandle Handle);
// The dirty bits (bit N of word N / 64 for RepIndex N); null for a handle no longer watched.
const uint64* GetDirtyWords(FHandle Handle, int32& OutNumWords);
void ClearDirty(FHandle Handle);
// The object a handle watches; null when it is no longer watched.
const UObject* GetWatchedObject(FHandle Handle);
// The watcher a handle notes its marks for (0: none, or not watched).
int32 GetWatcherOf(FHandle Handle);
// A watcher of marks (a number from 1), and its end (its notes go).
int32 AddWatcher();
void RemoveWatcher(int32 Watcher);
// Moves the watcher's notes, oldest first, into Out (emptied first): each object at most once
// between two ClearDirty of it. A note may name an object no longer watched.
void TakeMarkedObjects(int32 Watcher, std::vector<FHandle>& Out);
// Objects watched now (for tests).
int32 GetNumWatchedObjects();
}

// Marks a property of an object dirty, for writes that do not go through the reflection.
#define MARK_PROPERTY_DIRTY(Object, Property) ::UE::Net::PushModel::MarkPropertyDirty((Object), (Property))
#define MARK_PROPERTY_DIRTY_FROM_NAME(ClassName, PropertyName, Object) \
    do \
    { \
        static const FProperty* const TW_PushProperty_##PropertyName = \
            ::UE::Net::PushModel::FindReplicatedProperty(ClassName::StaticClass(), TEXT(#PropertyName)); \
        ::UE::Net::PushModel::MarkPropertyDirty((Object), TW_PushProperty_##PropertyName); \
    } while (0)
