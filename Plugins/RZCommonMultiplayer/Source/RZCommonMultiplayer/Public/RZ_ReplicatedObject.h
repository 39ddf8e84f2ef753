#pragma once

#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

class AActor;

enum class ERZ_ReplicationState : uint8
{
    Replicates = 0,
    DoNotReplicate = 1,
};
DECLARE_ENUM(ERZ_ReplicationState)

// Plain object replicated as a sub-object of the actor in its outer chain.
class URZ_ReplicatedObject : public UObject
{
    DECLARE_CLASS(URZ_ReplicatedObject, UObject)

public:
    URZ_ReplicatedObject() = default;

    ERZ_ReplicationState ReplicationState = ERZ_ReplicationState::Replicates;

    UWorld* GetWorld() const override;
    void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
    bool IsSupportedForNetworking() const override { return ReplicationState == ERZ_ReplicationState::Replicates; }
    int32 GetFunctionCallspace(UFunction* Function, FFrame* Stack) override;
    bool CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* OutParms, FFrame* Stack) override;

    // The nearest actor in the outer chain, or null.
    AActor* GetOwningActor() const;
    // Marks the object as garbage and fires OnDestroyed; does nothing when already destroyed.
    void DestroyObject();

    void OnDestroyed();
    virtual void OnDestroyed_Implementation() {}
};
