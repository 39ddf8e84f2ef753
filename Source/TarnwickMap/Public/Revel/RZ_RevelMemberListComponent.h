#pragma once

#include "CoreMinimal.h"
#include "RZ_ObjectReplicationManager.h"
#include "Revel/RZ_RevelMember.h"
#include "UObject/ObjectPtr.h"

// The members of the Revel, on the Revel's actor: one replicated data object per member. The server
// keeps them by component and by id; clients rebuild the id map from the replicated array.
class URZ_RevelMemberListComponent : public URZ_ObjectReplicationManager
{
    DECLARE_CLASS(URZ_RevelMemberListComponent, URZ_ObjectReplicationManager)

public:
    URZ_RevelMemberListComponent() = default;

    // Server: makes the member's data object of the class and gives it the next id; -1 (with an
    // error) for a class that is no data-object class.
    FRevelId RegisterRevelMember(URZ_RevelMemberComponent* InRevelMemberComponent, TSubclassOf<URZ_RevelMemberDataObject> InRevelMemberDataClass);
    // Server: takes the member's data object out (it is not destroyed); an error for no member.
    void UnregisterRevelMember(URZ_RevelMemberComponent* InRevelMemberComponent);

    TArray<URZ_RevelMemberDataObject*> GetRevelMemberDataObjects() const;
    URZ_RevelMemberDataObject* GetRevelMemberDataObjectByRevelId(FRevelId InRevelId) const;
    // By the component's replicated id, so it answers on clients too.
    URZ_RevelMemberDataObject* GetRevelMemberDataObjectByComponent(const URZ_RevelMemberComponent* InComponent) const;
    int32 GetCount() const { return RevelIdToObjectMap.Num(); }
    void OnRep_RevelMemberDataObjects(const TArray<TObjectPtr<URZ_RevelMemberDataObject>>& PreviousArray);

    // Script events.
    void ReceiveRevelMemberRegistered(URZ_RevelMemberDataObject* InRevelMemberComponent);
    virtual void ReceiveRevelMemberRegistered_Implementation(URZ_RevelMemberDataObject* InRevelMemberComponent) {}
    void OnRevelMemberUnregistered(URZ_RevelMemberDataObject* InRevelMemberDataObject);
    virtual void OnRevelMemberUnregistered_Implementation(URZ_RevelMemberDataObject* InRevelMemberDataObject) {}
    void ReceiveRevelMemberUnregistered(URZ_RevelMemberDataObject* InRevelMemberDataObject);
    virtual void ReceiveRevelMemberUnregistered_Implementation(URZ_RevelMemberDataObject* InRevelMemberDataObject) {}

    // Replicated.
    TArray<TObjectPtr<URZ_RevelMemberDataObject>> RevelMemberDataObjects;
    // Server only.
    TMap<TObjectPtr<URZ_RevelMemberComponent>, TObjectPtr<URZ_RevelMemberDataObject>> RevelMemberObjectMap;
    TMap<FRevelId, TObjectPtr<URZ_RevelMemberDataObject>> RevelIdToObjectMap;

private:
    void InitializeDataObject(URZ_RevelMemberDataObject* Object, FRevelId Id, URZ_RevelMemberComponent* Component);

    // The last id given.
    int32 NextRevelId = -1;
};
