#pragma once

#include "GameFramework/Info.h"

// Companion actor of a world subsystem: always relevant, replicated, and named the same on every
// machine so the server's copy and each client's locally spawned copy are one network object.
class ARZ_SubsystemActor : public AInfo
{
    DECLARE_CLASS(ARZ_SubsystemActor, AInfo)

public:
    ARZ_SubsystemActor();

    bool IsNameStableForNetworking() const override { return true; }
    bool IsFullNameStableForNetworking() const override { return true; }
};
