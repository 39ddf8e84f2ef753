#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "World/RZ_Mutators.h"
#include "GameFramework/Actor.h"

DECLARE_MULTICAST_DELEGATE_TwoParams(FRZ_OnMutatorsChanged, const FRZ_Mutators& /*PreviousMutators*/, const FRZ_Mutators& /*CurrentMutators*/);

// Carries the host's mutators to joining players. Always relevant and dormant: the host flushes its
// dormancy whenever the mutators change.
class ARZ_MutatorSyncActor : public AActor
{
    DECLARE_CLASS(ARZ_MutatorSyncActor, AActor)

public:
    ARZ_MutatorSyncActor();

    bool IsNameStableForNetworking() const override { return true; }
    bool IsFullNameStableForNetworking() const override { return true; }

    void OnRep_Mutators(const FRZ_Mutators& PreviousMutators);

    FRZ_Mutators Mutators;
    FRZ_OnMutatorsChanged OnMutatorsChanged;
};
