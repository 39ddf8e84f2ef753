#pragma once

#include "CoreMinimal.h"
#include "Physics/CollisionChannel.h"
#include "Physics/CollisionShape.h"

class AActor;
class UObject;
class UPrimitiveComponent;

// Which bodies a query sees by their mobility.
enum class EQueryMobilityType : uint8
{
    Any,
    Static,
    Dynamic,
};

// The identity a collision query uses for an object: its index and serial number in the object
// array, so that a query never needs the object itself (0 for none).
uint64 GetCollisionObjectId(const UObject* Object);

// Options of a trace, sweep or overlap: what to ignore, how to report, and a tag naming the query.
struct FCollisionQueryParams
{
    FCollisionQueryParams() = default;
    explicit FCollisionQueryParams(FName InTraceTag, bool bInTraceComplex = false, const AActor* InIgnoreActor = nullptr);

    // Ignores an actor's every component; a null actor is skipped.
    void AddIgnoredActor(const AActor* InIgnoreActor);
    void AddIgnoredActors(const TArray<AActor*>& InIgnoreActors);
    // Ignores one component; skipped for null and for a component whose collision has no query part.
    void AddIgnoredComponent(const UPrimitiveComponent* InIgnoreComponent);
    void ClearIgnoredActors() { IgnoredActors.Reset(); }
    void ClearIgnoredComponents() { IgnoredComponents.Reset(); }
    const TArray<uint64>& GetIgnoredActors() const { return IgnoredActors; }
    const TArray<uint64>& GetIgnoredComponents() const { return IgnoredComponents; }

    // Names the query (for debugging and statistics).
    FName TraceTag;
    FName OwnerTag;
    // Complex (per-triangle) collision rather than simple shapes. Shapes here have only simple
    // collision and the terrain has one surface, so both settings see the same geometry.
    bool bTraceComplex = false;
    // Report shapes the query starts inside (otherwise they are passed through).
    bool bFindInitialOverlaps = true;
    bool bReturnFaceIndex = false;
    bool bReturnPhysicalMaterial = false;
    bool bIgnoreBlocks = false;
    bool bIgnoreTouches = false;
    bool bSkipNarrowPhase = false;
    EQueryMobilityType MobilityType = EQueryMobilityType::Any;

    static const FCollisionQueryParams DefaultQueryParam;

private:
    TArray<uint64> IgnoredActors;
    TArray<uint64> IgnoredComponents;
};

// The query's response to each object type (all Block by default).
struct FCollisionResponseParams
{
    FCollisionResponseParams() = default;
    explicit FCollisionResponseParams(ECollisionResponse DefaultResponse) : CollisionResponse(DefaultResponse) {}
    explicit FCollisionResponseParams(const FCollisionResponseContainer& Responses) : CollisionResponse(Responses) {}

    FCollisionResponseContainer CollisionResponse{ECR_Block};

    static const FCollisionResponseParams DefaultResponseParam;
};

// The object types an object-type query looks for.
struct FCollisionObjectQueryParams
{
    enum InitType
    {
        AllObjects,
        AllStaticObjects,
        AllDynamicObjects,
    };

    FCollisionObjectQueryParams() = default;
    explicit FCollisionObjectQueryParams(ECollisionChannel QueryChannel) { AddObjectTypesToQuery(QueryChannel); }
    explicit FCollisionObjectQueryParams(InitType QueryType);
    explicit FCollisionObjectQueryParams(int32 InObjectTypesToQuery) : ObjectTypesToQuery(InObjectTypesToQuery) {}

    void AddObjectTypesToQuery(ECollisionChannel QueryChannel)
    {
        if (QueryChannel >= 0 && QueryChannel < 32) ObjectTypesToQuery |= 1 << QueryChannel;
    }
    void RemoveObjectTypesToQuery(ECollisionChannel QueryChannel)
    {
        if (QueryChannel >= 0 && QueryChannel < 32) ObjectTypesToQuery &= ~(1 << QueryChannel);
    }
    bool IsValid() const { return ObjectTypesToQuery != 0; }
    static int32 GetCollisionChannelBit(ECollisionChannel Channel) { return Channel >= 0 && Channel < 32 ? 1 << Channel : 0; }

    int32 ObjectTypesToQuery = 0;

    static const FCollisionObjectQueryParams DefaultObjectQueryParam;
};
