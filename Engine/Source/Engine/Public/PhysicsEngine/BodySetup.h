#pragma once

#include "Components/PrimitiveComponent.h"
#include "CoreMinimal.h"
#include "Physics/CollisionChannel.h"
#include "UObject/Object.h"

DECLARE_ENUM(ECollisionChannel)
DECLARE_ENUM(ECollisionResponse)

// One channel's response as content writes it.
struct FResponseChannel
{
    DECLARE_STRUCT(FResponseChannel)

    int32 Channel = 0;
    ECollisionResponse Response = ECR_Block;
};

// How a body collides: whether it takes part at all, and its response to each channel (DefaultResponse
// for every channel that ResponseToChannels does not name; the last entry for a channel holds).
struct FBodyInstance
{
    DECLARE_STRUCT(FBodyInstance)

    // The custom profile until one is chosen, as for a primitive component.
    FBodyInstance();

    ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
    ECollisionResponse DefaultResponse = ECR_Block;
    TArray<FResponseChannel> ResponseToChannels;
    FName CollisionProfileName;

    ECollisionEnabled::Type GetCollisionEnabled() const { return CollisionEnabled; }
    FName GetCollisionProfileName() const { return CollisionProfileName; }
    void SetCollisionProfileName(FName InCollisionProfileName) { CollisionProfileName = InCollisionProfileName; }
    // Ignore for a channel outside the 32.
    ECollisionResponse GetResponseToChannel(ECollisionChannel Channel) const;
    void SetResponseToChannel(ECollisionChannel Channel, ECollisionResponse Response);
    void SetResponseToAllChannels(ECollisionResponse Response);
};

// The collision of a mesh asset: its default body. A content file names it from the mesh's
// "BodySetup" property by path.
class UBodySetup : public UObject
{
    DECLARE_CLASS(UBodySetup, UObject)

public:
    FBodyInstance DefaultInstance;
};
