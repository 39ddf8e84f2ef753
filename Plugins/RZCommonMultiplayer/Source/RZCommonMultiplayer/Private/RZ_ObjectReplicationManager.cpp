/*
 * A replicated component that carries replicated objects to clients by keeping them in its
 * registered subobject list.
 */
#include "RZ_ObjectReplicationManager.h"

#include "RZ_ReplicatedObject.h"

URZ_ObjectReplicationManager::URZ_ObjectReplicationManager()
{
    SetIsReplicatedByDefault(true);
    // The engine replicates from the list filled by AddReplicatedSubObject only when this is set.
    bReplicateUsingRegisteredSubObjectList = true;
    PrimaryComponentTick.bCanEverTick = true;
}

bool URZ_ObjectReplicationManager::RegisterReplicatedObject(URZ_ReplicatedObject* ObjectToRegister)
{
    if (!IsValid(ObjectToRegister))
    {
        return false;
    }
    // COND_None sends the object to every connection that receives the component.
    AddReplicatedSubObject(ObjectToRegister, COND_None);
    return true;
}

bool URZ_ObjectReplicationManager::UnregisterReplicatedObject(URZ_ReplicatedObject* ObjectToUnregister, bool bDestroyObject)
{
    if (!IsValid(ObjectToUnregister))
    {
        return false;
    }
    // Taken off the list first, so that the list does not hold an object already marked as
    // garbage.
    RemoveReplicatedSubObject(ObjectToUnregister);
    if (bDestroyObject)
    {
        ObjectToUnregister->DestroyObject();
    }
    return true;
}

IMPLEMENT_CLASS(URZ_ObjectReplicationManager)
    .Function("RegisterReplicatedObject", &ThisClass::RegisterReplicatedObject, FUNC_BlueprintCallable, {"ObjectToRegister"})
    .Function("UnregisterReplicatedObject", &ThisClass::UnregisterReplicatedObject, FUNC_BlueprintCallable,
              {"ObjectToUnregister", "bDestroyObject"});
