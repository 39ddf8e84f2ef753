#pragma once

#include "CoreMinimal.h"
#include "RZ_SubsystemActor.h"
#include "RZ_SubsystemBackedByRepActor.h"
#include "Templates/SharedPointer.h"
#include "Templates/SubclassOf.h"

struct FStreamableHandle;
class URZ_ObjectReplicationManager;
class URZ_ReplicatedObject;
class URZ_RevelMemberListComponent;

// The replicated companion actor of the Revel, the band of gnomes that travels with the players: it
// carries the Revel's member list.
class ARZ_RevelSubsystemActor : public ARZ_SubsystemActor
{
    DECLARE_CLASS(ARZ_RevelSubsystemActor, ARZ_SubsystemActor)

public:
    ARZ_RevelSubsystemActor();

    TObjectPtr<URZ_RevelMemberListComponent> RevelMemberListComponent;
};

// A second replicated actor of the Revel, seen by every connection, that can take over replicated
// objects a load restored.
class ARZ_RevelState : public AActor
{
    DECLARE_CLASS(ARZ_RevelState, AActor)

public:
    ARZ_RevelState();

    URZ_ObjectReplicationManager* GetObjectReplicationManager() const { return ObjectReplicationManager; }
    // With authority: moves the object from this actor's own replicated sub-objects to the manager's.
    bool TryAdoptLoadedReplicatedObject(URZ_ReplicatedObject* Object);

    TObjectPtr<URZ_ObjectReplicationManager> ObjectReplicationManager;
};

// The world's Revel. Its actor class comes from the Revel settings: taken at once when the class
// is in memory (the asset manager preloads it at start-up), otherwise loaded, and the actor is
// spawned when the load ends.
class URZ_RevelSubsystem : public URZ_SubsystemBackedByRepActor
{
    DECLARE_CLASS(URZ_RevelSubsystem, URZ_SubsystemBackedByRepActor)

public:
    URZ_RevelSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    UClass* GetSubsystemActorClass() const override { return RevelActor.Get(); }

    // Makes RevelActor the configured class when it is not a Revel actor class yet: at once when the
    // class is in memory, else through a load whose end OnRevelActorLoaded handles.
    void LoadRevelActorClass();
    // The end of the class load: stores what was loaded (a warning when nothing usable was) and
    // spawns the actor when there is none yet.
    void OnRevelActorLoaded();

    TSubclassOf<ARZ_RevelSubsystemActor> RevelActor;
    TSharedPtr<FStreamableHandle> RevelActorLoadHandle;
};
