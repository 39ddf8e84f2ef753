#pragma once

#include "CoreMinimal.h"
#include "StructUtils/InstancedStruct.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UBtInstance;
class UWorld;

// What a tree's nodes share: the object the tree acts for and any data its owner's code hands them.
// One context serves one instance at a time.
class UBtContext : public UObject
{
    DECLARE_CLASS(UBtContext, UObject)

public:
    UBtContext() = default;

    // The owner's world; none when the owner is missing, dying or this context itself.
    UWorld* GetWorld() const override;

    // The object the tree acts for (usually the controlled pawn). A tick reads the owner and writes
    // DeltaTime: a brain's record of a tick's memory notes the fields from Owner through DeltaTime.
    TObjectPtr<UObject> Owner;
    // Any structure the owner's code wants to share with the nodes.
    FInstancedStruct Data;
    // The elapsed game time of the current tick.
    double DeltaTime = 0.0;
    // The instance the context is bound to.
    TWeakObjectPtr<UBtInstance> RuntimeOwner;
};

// Makes the context of an owner. The native answer refuses a missing or dying owner.
class UBtContextFactory : public UObject
{
    DECLARE_CLASS(UBtContextFactory, UObject)

public:
    UBtContextFactory() = default;

    UBtContext* CreateContext(UObject* Owner, FString& Error) const;
    virtual UBtContext* CreateContext_Implementation(UObject* Owner, FString& Error) const;
};
