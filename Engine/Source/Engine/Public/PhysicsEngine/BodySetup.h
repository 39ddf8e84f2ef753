#pragma once

#include "Components/PrimitiveComponent.h"
#include "CoreMinimal.h"
#include "Math/Box.h"
#include "Physics/CollisionChannel.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class UPhysicalMaterial;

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

// The simple collision primitives of a body, each placed in the mesh's space. Sizes are full sizes
// (box X, Y, Z) or radii; a capsule's Length is that of its straight part.
struct FKSphereElem
{
    FVector Center = FVector::ZeroVector;
    float Radius = 1.0f;
};

struct FKBoxElem
{
    FVector Center = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    float X = 1.0f;
    float Y = 1.0f;
    float Z = 1.0f;
};

struct FKSphylElem
{
    FVector Center = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    float Radius = 1.0f;
    float Length = 1.0f;
};

struct FKTaperedCapsuleElem
{
    FVector Center = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    float Radius0 = 1.0f;
    float Radius1 = 1.0f;
    float Length = 1.0f;
};

// A convex hull by its points; ElemBox is the box around them (UpdateElemBox).
struct FKConvexElem
{
    TArray<FVector> VertexData;
    FBox ElemBox;

    void UpdateElemBox();
};

struct FKAggregateGeom
{
    TArray<FKSphereElem> SphereElems;
    TArray<FKBoxElem> BoxElems;
    TArray<FKSphylElem> SphylElems;
    TArray<FKConvexElem> ConvexElems;
    TArray<FKTaperedCapsuleElem> TaperedCapsuleElems;

    int32 GetElementCount() const
    {
        return SphereElems.Num() + BoxElems.Num() + SphylElems.Num() + ConvexElems.Num() + TaperedCapsuleElems.Num();
    }
};

// The collision of a mesh asset: its default body, its simple primitives and the surface it is made
// of. A content file names it from the mesh's "BodySetup" property by path.
class UBodySetup : public UObject
{
    DECLARE_CLASS(UBodySetup, UObject)

public:
    FBodyInstance DefaultInstance;
    FKAggregateGeom AggGeom;
    TObjectPtr<UPhysicalMaterial> PhysMaterial;
};
