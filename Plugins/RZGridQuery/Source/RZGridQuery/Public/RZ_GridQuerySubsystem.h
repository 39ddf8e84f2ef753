#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtr.h"

// The grid-query entry of one source: the component whose placements the grid holds.
class URZ_GridQueryManager : public UObject
{
    DECLARE_CLASS(URZ_GridQueryManager, UObject)

public:
    URZ_GridQueryManager() = default;

    UActorComponent* GetSourceComponent() const { return SourceComponent.Get(); }
    int32 GetManagerID() const { return ManagerID; }

private:
    friend class URZ_GridQuerySubsystem;
    TWeakObjectPtr<UActorComponent> SourceComponent;
    int32 ManagerID = INDEX_NONE;
};

// The world's grid-query managers by id. Registration happens on the game thread; lookups may run
// on workers while the game thread waits for them (nothing registers meanwhile).
class URZ_GridQuerySubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_GridQuerySubsystem, UWorldSubsystem)

public:
    URZ_GridQuerySubsystem() = default;

    // The subsystem of the context object's world, or null.
    static URZ_GridQuerySubsystem* Get(const UObject* WorldContextObject);

    // A new manager for a valid source component under a fresh id; null for a missing source.
    URZ_GridQueryManager* RegisterManager(UActorComponent* SourceComponent);
    void UnregisterManager(int32 ManagerID);
    // The manager registered under ManagerID, or null.
    URZ_GridQueryManager* GetManager(int32 ManagerID) const;

private:
    TMap<int32, TObjectPtr<URZ_GridQueryManager>> Managers;
    int32 NextManagerID = 0;
};
