#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"

class APawn;
class UObject;
struct FHitResult;

// How far a floor search looks, in centimetres: from Above over the point down to Below under it,
// on rings out to Radius (0 searches the point alone).
struct FRZ_FloorSearchExtent
{
    double Above = 0.0;
    double Below = 0.0;
    double Radius = 0.0;

    // Above and Radius finite and not negative, Below finite and above 0.
    bool IsValid() const;
};

// Where a pawn's capsule fits. Both tests use the pawn's root primitive (its object type as the
// channel, its responses, the pawn itself ignored), or the named collision profile's channel and
// responses when one is given. Neither asserts: bad input gives no placement.
namespace RZ_CharacterPlacement
{
// The walkable floor slope for pawns without a character movement component (normal Z).
inline constexpr double MinWalkableNormalZ = 0.67;
// How far above the floor a placement stands the capsule's bottom.
inline constexpr double FloorClearance = 5.0;
// The largest absolute coordinate a placement accepts.
inline constexpr double MaxCoordinate = 1e9;

// Whether a floor hit is one the pawn may stand on: its character movement's judgement, else a
// normal Z of at least MinWalkableNormalZ.
bool IsWalkableFloor(const APawn* Pawn, const FHitResult& Hit);
// The pawn's simple collision cylinder: its capsule when the root is one, else the root's bounds
// (radius and half height 0 without either).
void GetPlacementCylinder(const APawn* Pawn, float& OutRadius, float& OutHalfHeight);
// The location when the pawn's capsule there overlaps nothing that blocks it.
TOptional<FVector> TestCapsuleAtLocation(const APawn* Pawn, const FVector& Location, TOptional<FName> CollisionProfile = {});
// A standing location on a walkable floor near Location: the point first, then rings at half the
// radius (8 points) and at the radius (16 points).
TOptional<FVector> FindFloorPlacement(const APawn* Pawn, const FVector& Location, const FRZ_FloorSearchExtent& Extent,
                                      TOptional<FName> CollisionProfile = {});
}

namespace RZ_NetUtils
{
// True when the object's direct outer is a world that is not a pure client (standalone, dedicated
// or listen server); false for any other outer or a client world.
bool IsNotPureClient(const UObject* Object);
}
