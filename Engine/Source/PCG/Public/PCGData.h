#pragma once

#include "CoreMinimal.h"
#include "Metadata/PCGMetadata.h"
#include "PCGCommon.h"
#include "PCGPoint.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

// Data that flows along a graph's edges. Data given to an element's inputs is never changed: a node
// that alters data outputs a new object (DuplicateData).
class UPCGData : public UObject
{
    DECLARE_CLASS(UPCGData, UObject)

public:
    UPCGData();

    virtual EPCGDataType GetDataType() const { return EPCGDataType::None; }
    // A new data object of the same class with the same content, in Outer.
    virtual UPCGData* DuplicateData(UObject* Outer = nullptr) const;

    UPCGMetadata* MutableMetadata() { return Metadata; }
    const UPCGMetadata* ConstMetadata() const { return Metadata; }

    TObjectPtr<UPCGMetadata> Metadata;

protected:
    virtual void CopyContentTo(UPCGData& Target) const;
};

struct FPCGContext;
class UPCGPointData;

class UPCGSpatialData : public UPCGData
{
    DECLARE_CLASS(UPCGSpatialData, UPCGData)

public:
    // The data as points, limited to InBounds unless the box is invalid (then the whole data). Point
    // data answers itself; null when the data cannot be sampled.
    virtual const UPCGPointData* ToPointData(FPCGContext* Context, const FBox& InBounds = FBox()) const { return nullptr; }
    // Makes this (new) data follow InSource: its metadata inherits InSource's (or the override's)
    // attributes and entries, so that points copied from InSource keep their values. The points
    // themselves are not copied.
    void InitializeFromData(const UPCGSpatialData* InSource, const UPCGMetadata* InMetadataParentOverride = nullptr);
};

// A set of points; each point's MetadataEntry names its row in the data's metadata. The points live in
// a shared, copy-on-write buffer: data made from other data (duplicates, nodes that pass points on
// unchanged) share one array, and the first change makes the data's own copy. Arrays whose last
// holder goes are kept for the next point data (a few, see PCGPointBuffers), so that a generation
// pass writes into memory the previous pass already touched.
class UPCGPointData : public UPCGSpatialData
{
    DECLARE_CLASS(UPCGPointData, UPCGSpatialData)

public:
    UPCGPointData();

    EPCGDataType GetDataType() const override { return EPCGDataType::Point; }
    const UPCGPointData* ToPointData(FPCGContext* Context, const FBox& InBounds = FBox()) const override { return this; }

    const TArray<FPCGPoint>& GetPoints() const { return *Points; }
    // The points to change: copied first when they are shared. The reference lasts until the
    // points are shared again (SharePoints, DuplicateData) or replaced.
    TArray<FPCGPoint>& GetMutablePoints();
    void SetPoints(TArray<FPCGPoint> InPoints);
    // Takes Other's points without copying them.
    void SharePoints(const UPCGPointData& Other) { Points = Other.Points; }
    bool SharesPointsWith(const UPCGPointData& Other) const { return Points == Other.Points; }
    // Hands a kept array much larger than the points back for reuse, keeping a copy of the points
    // in an array of their size (a few points must not hold the room of a million). Elements do it
    // for the point data they output once they finish; references into the points do not survive it.
    void ReleaseUnusedRoom();
    int32 GetNumPoints() const { return Points->Num(); }

protected:
    void CopyContentTo(UPCGData& Target) const override;

private:
    // Never null.
    TSharedPtr<TArray<FPCGPoint>> Points;
};

namespace PCGPointBuffers
{
// An empty point array for a new point data: a kept one (with its capacity) when there is one.
TSharedPtr<TArray<FPCGPoint>> Acquire();
// Points in an array that goes back to the kept ones when its last holder lets go.
TSharedPtr<TArray<FPCGPoint>> Wrap(TArray<FPCGPoint> Points);
// Arrays kept for reuse, and the bytes they hold. At most MaxKept arrays, and at most MaxKeptBytes.
int32 GetNumKept();
int64 GetKeptBytes();
// Frees every kept array.
void Trim();
constexpr int32 MaxKept = 8;
constexpr int64 MaxKeptBytes = int64(1) << 30;
}

// An attribute set: metadata without points.
class UPCGParamData : public UPCGData
{
    DECLARE_CLASS(UPCGParamData, UPCGData)

public:
    EPCGDataType GetDataType() const override { return EPCGDataType::Param; }
};

// One data item on a pin, with its tags.
struct FPCGTaggedData
{
    const UPCGData* Data = nullptr;
    TSet<FString> Tags;
    FName Pin;
};

struct FPCGDataCollection
{
    TArray<FPCGTaggedData> TaggedData;
    // Set by a node to stop its branch: the nodes downstream of it are not run (they output
    // nothing and pass the flag on).
    bool bCancelExecution = false;

    // The items on the pin, in order.
    TArray<FPCGTaggedData> GetInputsByPin(FName PinLabel) const;
    TArray<FPCGTaggedData> GetAllInputs() const { return TaggedData; }
    TArray<const UPCGPointData*> GetPointInputsByPin(FName PinLabel) const;
    void Add(const UPCGData* Data, FName Pin, TSet<FString> Tags = {}) { TaggedData.Add(FPCGTaggedData{Data, MoveTemp(Tags), Pin}); }
    void Reset()
    {
        TaggedData.Reset();
        bCancelExecution = false;
    }
    // Reports every data object to the collector (the owner keeps them alive).
    void AddReferencedObjects(class FReferenceCollector& Collector, const UObject* Referencer) const;
};
