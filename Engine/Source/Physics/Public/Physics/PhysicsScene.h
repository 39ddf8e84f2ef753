#pragma once

#include "CoreMinimal.h"
#include "Physics/CollisionChannel.h"
#include "Physics/CollisionShape.h"
#include "Physics/ConvexGeometry.h"

// A terrain as a height function: solid below the surface at every (X, Y). Implementations must be
// safe to read from any number of threads at once (an immutable terrain snapshot is).
class IPhysicsHeightField
{
public:
    virtual ~IPhysicsHeightField() = default;
    virtual double GetHeight(double X, double Y) const = 0;
    // The spacing of the collision surface's samples: the surface is the height sampled on this
    // square grid (world-aligned, through the origin), two triangles per cell.
    virtual double GetCellSize() const { return 50.0; }
};

// What a body answers to queries.
struct FPhysicsFilter
{
    ECollisionChannel ObjectType = ECC_WorldStatic;
    FCollisionResponseContainer Responses{ECR_Block};
    // Opaque identities the queries can ignore (the engine's actor and component).
    uint64 OwnerId = 0;
    uint64 ComponentId = 0;
    // Which of the world's entries the body stands for; handed back in hits.
    int32 UserIndex = INDEX_NONE;
};

struct FPhysicsBody
{
    FConvexCore Core;
    FBox Bounds;
    FPhysicsFilter Filter;
};

struct FPhysicsTerrain
{
    TSharedPtr<const IPhysicsHeightField> Field;
    FPhysicsFilter Filter;
};

// Who a query stops at, touches or passes.
struct FPhysicsQueryFilter
{
    ECollisionChannel Channel = ECC_Visibility;
    // The query's own response to each object type.
    FCollisionResponseContainer ResponseToObjects{ECR_Block};
    // Object-type queries: every body whose object type is in the mask is hit; channels are not used.
    bool bObjectTypeQuery = false;
    uint32 ObjectTypeMask = 0;
    TArrayView<const uint64> IgnoredOwners;
    TArrayView<const uint64> IgnoredComponents;
    bool bFindInitialOverlaps = true;
    bool bIgnoreBlocks = false;
    bool bIgnoreTouches = false;
};

struct FPhysicsHit
{
    double Time = 1.0;
    double Distance = 0.0;
    FVector Location = FVector::ZeroVector;
    FVector ImpactPoint = FVector::ZeroVector;
    FVector Normal = FVector::ZeroVector;
    FVector ImpactNormal = FVector::ZeroVector;
    double PenetrationDepth = 0.0;
    bool bStartPenetrating = false;
    bool bBlockingHit = false;
    // The body's or terrain's filter user index, and whether it is a terrain.
    int32 UserIndex = INDEX_NONE;
    bool bTerrain = false;
    // The terrain triangle hit (cell index times two plus the triangle), or INDEX_NONE.
    int32 FaceIndex = INDEX_NONE;
};

struct FPhysicsOverlap
{
    int32 UserIndex = INDEX_NONE;
    bool bTerrain = false;
    bool bBlockingHit = false;
};

enum class EPhysicsQueryMode : uint8
{
    // The first blocking hit.
    Single,
    // Touches before the first blocking hit, then that hit, in time order.
    Multi,
    // Only whether anything blocks.
    Test,
};

// Bodies and terrains, fixed once built. Queries only read, so any number of threads may query one
// scene at once; the world makes a new scene when its shapes change.
class FPhysicsScene
{
public:
    void AddBody(const FConvexCore& Core, const FPhysicsFilter& Filter);
    void AddTerrain(TSharedPtr<const IPhysicsHeightField> Field, const FPhysicsFilter& Filter);

    int32 NumBodies() const { return Bodies.Num(); }
    int32 NumTerrains() const { return Terrains.Num(); }

    // Sweeps Shape with Rotation from Start to End (a line for a line shape). Hits are appended in
    // time order; true when a blocking hit was found.
    bool Sweep(const FCollisionShape& Shape, const FQuat& Rotation, const FVector& Start, const FVector& End,
               const FPhysicsQueryFilter& Filter, EPhysicsQueryMode Mode, TArray<FPhysicsHit>& OutHits) const;
    // The bodies and terrains Shape overlaps at Location (touching is not overlapping). Test mode stops
    // at the first blocking overlap; true when a blocking overlap was found.
    bool Overlap(const FCollisionShape& Shape, const FQuat& Rotation, const FVector& Location, const FPhysicsQueryFilter& Filter,
                 EPhysicsQueryMode Mode, TArray<FPhysicsOverlap>& OutOverlaps) const;

private:
    ECollisionResponse ResponseOf(const FPhysicsFilter& Body, const FPhysicsQueryFilter& Query) const;
    bool SweepTerrain(const FPhysicsTerrain& Terrain, const FConvexCore& Core, const FVector& Delta, FConvexContact& OutContact,
                      int32& OutFace, FVector& OutFaceNormal) const;
    bool OverlapTerrain(const FPhysicsTerrain& Terrain, const FConvexCore& Core) const;

    TArray<FPhysicsBody> Bodies;
    TArray<FPhysicsTerrain> Terrains;
    // Which contents the scene holds: drawn anew whenever a body or terrain is added, never reused by
    // another scene's contents, so answers remembered under it stay true.
    uint64 Serial = NextSerial();

    static uint64 NextSerial();
};
