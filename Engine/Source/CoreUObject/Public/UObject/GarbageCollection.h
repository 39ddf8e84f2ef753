#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_GARBAGECOLLECTION_H
#define TW_COREUOBJECT_GARBAGECOLLECTION_H

// Marks every object reachable from the root set (rooted objects, objects with any KeepFlags,
// native types and their packages, class default objects and other archetypes, the transient
// package, FGCObject referencers) through reflected strong references and per-class
// AddReferencedObjects, following each reached object's outer and class too. Every other object,
// and every object marked as garbage that is not rooted, is destroyed: BeginDestroy, FinishDestroy,
// deletion listeners, C++ destructor, memory released. Reflected references to garbage objects
// are cleared to null as they are met. Runs in time linear in the live objects.
void CollectGarbage(EObjectFlags KeepFlags = GARBAGE_COLLECTION_KEEPFLAGS, bool bPerformFullPurge = true);
// True while a collection runs.
bool IsGarbageCollecting();
// The number of collections run so far.
int32 GetNumGarbageCollections();

#endif
