#pragma once

#include "CoreTypes.h"

// When a replicated property is sent (stored by the reflection; the replication layer reads it).
enum ELifetimeCondition : uint8
{
    COND_None = 0,
    COND_InitialOnly = 1,
    COND_OwnerOnly = 2,
    COND_SkipOwner = 3,
    COND_SimulatedOnly = 4,
    COND_AutonomousOnly = 5,
    COND_SimulatedOrPhysics = 6,
    COND_InitialOrOwner = 7,
    COND_Custom = 8,
    COND_ReplayOrOwner = 9,
    COND_ReplayOnly = 10,
    COND_SimulatedOnlyNoReplay = 11,
    COND_SimulatedOrPhysicsNoReplay = 12,
    COND_SkipReplay = 13,
    COND_Dynamic = 14,
    COND_Never = 15,
    COND_NetGroup = 16,
    COND_Max = 17,
};

// When the RepNotify function of a replicated property runs on a client.
enum ELifetimeRepNotifyCondition : uint8
{
    REPNOTIFY_OnChanged = 0,
    REPNOTIFY_Always = 1,
};

// One entry of an object's replicated property list.
struct FLifetimeProperty
{
    uint16 RepIndex = 0;
    ELifetimeCondition Condition = COND_None;
    ELifetimeRepNotifyCondition RepNotifyCondition = REPNOTIFY_OnChanged;
    bool bIsPushBased = false;

    FLifetimeProperty() = default;
    FLifetimeProperty(int32 InRepIndex, ELifetimeCondition InCondition = COND_None,
                      ELifetimeRepNotifyCondition InRepNotifyCondition = REPNOTIFY_OnChanged)
        : RepIndex(static_cast<uint16>(InRepIndex)), Condition(InCondition), RepNotifyCondition(InRepNotifyCondition)
    {
    }
    friend bool operator==(const FLifetimeProperty& A, const FLifetimeProperty& B)
    {
        return A.RepIndex == B.RepIndex && A.Condition == B.Condition && A.RepNotifyCondition == B.RepNotifyCondition;
    }
};
