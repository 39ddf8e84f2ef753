#pragma once

#include "CoreMinimal.h"
#include "World/RZ_Mutators.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "UObject/WeakObjectPtrTemplates.h"

class ARZ_MutatorSyncActor;

// The mutators of the session. On the host, every loaded map gets a sync actor ("MutatorSyncActor")
// that shares them with joining players; clients keep their own values and read the host's from the
// actor.
class URZ_MutatorSubsystem : public UGameInstanceSubsystem
{
    DECLARE_CLASS(URZ_MutatorSubsystem, UGameInstanceSubsystem)

public:
    URZ_MutatorSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    FRZ_Mutators GetMutators() const { return Mutators; }
    void SetMutators(const FRZ_Mutators& NewMutators);

    void OnPostLoadMap(UWorld* LoadedWorld);
    ARZ_MutatorSyncActor* GetSyncActor() const { return SyncActor.Get(); }

    FRZ_Mutators Mutators;

private:
    void PushToSyncActor();
    void OnSyncActorMutatorsChanged(const FRZ_Mutators& PreviousMutators, const FRZ_Mutators& CurrentMutators);

    TWeakObjectPtr<ARZ_MutatorSyncActor> SyncActor;
    FDelegateHandle PostLoadMapHandle;
};
