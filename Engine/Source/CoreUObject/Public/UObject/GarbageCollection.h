#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_GARBAGECOLLECTION_H
#define TW_COREUOBJECT_GARBAGECOLLECTION_H

// Marks every object reachable from the root set (rooted objects, objects with any KeepFlags,
// native types and their packages, class default objects and other archetypes, the transient
// package, objects made off the game thread and not yet handed over, FGCObject referencers) through
// reflected strong references and per-class AddReferencedObjects, following each reached object's
// outer and class too. Every other object, and every object marked as garbage that is not rooted,
// is destroyed: BeginDestroy, FinishDestroy, deletion listeners, C++ destructor, memory released.
// Reflected references to garbage objects are cleared to null as they are met. Runs on the game
// thread only, under the collection lock.
void CollectGarbage(EObjectFlags KeepFlags = GARBAGE_COLLECTION_KEEPFLAGS, bool bPerformFullPurge = true);
// True while a collection runs.
bool IsGarbageCollecting();
// The number of collections run so far.
int32 GetNumGarbageCollections();

// The collection lock, held by a thread other than the game thread for its scope: no collection
// runs while one is held, and a collection that waits keeps new ones from being taken until it has
// run. Object creation and root changes off the game thread take it themselves; hold one around
// a longer piece of work with objects (make, link, root) so no collection falls in the middle.
// On the game thread it does nothing. Nested guards on one thread are fine.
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
