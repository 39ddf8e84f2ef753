#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_GARBAGECOLLECTION_H
#define TW_COREUOBJECT_GARBAGECOLLECTION_H

// Marks every object reachable from the root set (rooted objects, objects with any KeepFlags,
// native types and their packages, class default objects and other archetypes, the transient
// package, objects made off the game thread and not yet handed over, FGCObject referencers) through
// reflected strong references and per-class AddReferencedObjects, following each reached object's
// outer and class too. Every other object, and every object marked as garbage that is not rooted,
// is unreachable: weak pointers to it answer null at once and it gets BeginDestroy. Then, at once
// with bPerformFullPurge or else in later IncrementalPurgeGarbage steps (the engine loop runs one a
// frame): FinishDestroy, deletion listeners, C++ destructor, memory released. A collection first
// finishes the purge the last one left. Reflected references to garbage objects are cleared to
// null as they are met. Runs on the game thread only, under the collection lock.
void CollectGarbage(EObjectFlags KeepFlags = GARBAGE_COLLECTION_KEEPFLAGS, bool bPerformFullPurge = true);
// Destroys what the last collection left unreachable: everything, or with bUseTimeLimit batches of
// objects until TimeLimit seconds have passed (a negative limit: "gc.IncrementalGCTimePerFrame").
void IncrementalPurgeGarbage(bool bUseTimeLimit, double TimeLimit = -1.0);
// True while unreachable objects of the last collection wait for IncrementalPurgeGarbage.
bool IsIncrementalPurgePending();
// True while a collection or a purge step runs.
bool IsGarbageCollecting();
// The number of collections run so far.
int32 GetNumGarbageCollections();

// The collection lock, held by a thread other than the game thread for its scope: no collection
// runs while one is held, and a collection that waits keeps new ones from being taken until it has
// run. Object creation and root changes off the game thread take it themselves; hold one around
// a longer piece of work with objects (make, link, root) so no collection falls in the middle.
// On the game thread it does nothing. Nested guards on one thread are fine. A thread holding one
// must not wait for the game thread, which may be waiting for the guard to go.
//
// Objects made off the game thread carry EInternalObjectFlags::Async, which keeps them (and what
// they reference) through collections until they are handed over: a collection clears the flag of
// every such object that it finds rooted or reachable from the game thread's roots, and the code
// that hands an object over by other means clears it itself (ClearInternalFlags).
class FGCScopeGuard
{
public:
    FGCScopeGuard();
    ~FGCScopeGuard();
    FGCScopeGuard(const FGCScopeGuard&) = delete;
    FGCScopeGuard& operator=(const FGCScopeGuard&) = delete;

private:
    bool bLocked;
};

#endif
