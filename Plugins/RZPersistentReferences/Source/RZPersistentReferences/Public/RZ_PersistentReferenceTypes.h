#pragma once

// A reference to another system's object that survives saving, loading, streaming and respawning:
// the holder keeps only an identity; the publisher binds its object to it (URZ_ReferenceSubsystem).

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UActorComponent;
class UWorld;

// What a consumer learns when it resolves an identity. Registry entries hold only Unavailable,
// Initializing, Available and Removed; the others come from resolution.
enum class ERZ_ReferenceStatus : uint8
{
    Empty = 0,
    Unavailable = 1,
    Initializing = 2,
    TypeMismatch = 3,
    MissingComponent = 4,
    AmbiguousComponent = 5,
    Available = 6,
    Removed = 7,
};
DECLARE_ENUM(ERZ_ReferenceStatus)

// The consumer's handle: an identity (all zero is empty).
struct FRZ_PersistentReference
{
    DECLARE_STRUCT(FRZ_PersistentReference)

    FGuid Id;

    bool IsEmpty() const { return !Id.IsValid(); }
    friend bool operator==(const FRZ_PersistentReference& A, const FRZ_PersistentReference& B) { return A.Id == B.Id; }
    friend uint32 GetTypeHash(const FRZ_PersistentReference& Reference) { return GetTypeHash(Reference.Id); }
};

// A publisher's proof of one binding of an object to an identity; current until the identity is
// bound again. All zero is the empty binding.
struct FRZ_ReferenceBinding
{
    DECLARE_STRUCT(FRZ_ReferenceBinding)

    FGuid Id;
    int64 Generation = 0;
    // The world whose subsystem made the binding.
    TWeakObjectPtr<UWorld> World;

    bool IsEmpty() const { return Generation == 0 && !Id.IsValid(); }
};

// The answer of a resolution.
struct FRZ_ReferenceResolution
{
    ERZ_ReferenceStatus Status = ERZ_ReferenceStatus::Unavailable;
    // Set only when the status is Available.
    UObject* Object = nullptr;
    // Set only when a component type was asked and exactly one was found.
    UActorComponent* Component = nullptr;
    // The entry's generation; 0 without an entry.
    int64 Generation = 0;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FRZ_ReferenceChanged);
