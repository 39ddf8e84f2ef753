#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "UObject/ScriptInterface.h"

class URZ_ActorComponentInterface : public UInterface
{
    DECLARE_CLASS(URZ_ActorComponentInterface, UInterface)
};

// Hooks a character drives on its components around the engine's initialization: PreInitialize
// before the engine initializes components, PostInitialize after.
class IRZ_ActorComponentInterface
{
    DECLARE_INTERFACE_BODY(IRZ_ActorComponentInterface, URZ_ActorComponentInterface)

public:
    virtual void PreInitialize() = 0;
    virtual void PostInitialize() = 0;
};

// An actor component taking part in the character's initialization hooks. It can tick but does not
// start ticking. The hooks raise the script events ReceivePreInitialize and ReceivePostInitialize.
class URZ_ActorComponent : public UActorComponent, public IRZ_ActorComponentInterface
{
    DECLARE_CLASS(URZ_ActorComponent, UActorComponent)

public:
    URZ_ActorComponent();

    void PreInitialize() override { ReceivePreInitialize(); }
    void PostInitialize() override { ReceivePostInitialize(); }

    void ReceivePreInitialize();
    void ReceivePostInitialize();
    void ReceivePreInitialize_Implementation() {}
    void ReceivePostInitialize_Implementation() {}
};
