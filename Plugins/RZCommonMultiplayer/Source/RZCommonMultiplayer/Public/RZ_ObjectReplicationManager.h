/*
 * Declares a component that takes objects in for replication and lets them go again, optionally
 * destroying them; the returned bool tells whether the object was accepted.
 */
#pragma once

#include "Components/ActorComponent.h"

class URZ_ReplicatedObject;

// Registers replicated objects with the component's replicated sub-object list.
class URZ_ObjectReplicationManager : public UActorComponent
{
    DECLARE_CLASS(URZ_ObjectReplicationManager, UActorComponent)

public:
    URZ_ObjectReplicationManager();

    virtual bool RegisterReplicatedObject(URZ_ReplicatedObject* ObjectToRegister);
    virtual bool UnregisterReplicatedObject(URZ_ReplicatedObject* ObjectToUnregister, bool bDestroyObject);
};
