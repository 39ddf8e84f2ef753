#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class FSubsystemCollectionBase;

// The base of objects whose lifetime follows an owner (the engine, a game instance, a world, a local
// player, or any other object that holds a collection of them). A collection creates one instance of
// every loaded, non-abstract subclass of its base class whose default object answers true to
// ShouldCreateSubsystem, with the owner as outer, and calls Initialize on each; it calls Deinitialize
// when the owner goes away.
class USubsystem : public UObject
{
    DECLARE_CLASS(USubsystem, UObject)

public:
    USubsystem() = default;

    // Asked on the class default object, with the collection's owner, before an instance is made.
    virtual bool ShouldCreateSubsystem(UObject* Outer) const { return true; }
    // Runs once the instance exists; Collection.InitializeDependency<T>() here makes sure another
    // subsystem of the same collection is initialized first.
    virtual void Initialize(FSubsystemCollectionBase& Collection) {}
    virtual void Deinitialize() {}

    // The collection that made this subsystem (null once deinitialized).
    FSubsystemCollectionBase* GetOwningCollection() const { return InternalOwningSubsystem; }

private:
    friend class FSubsystemCollectionBase;
    FSubsystemCollectionBase* InternalOwningSubsystem = nullptr;
};
