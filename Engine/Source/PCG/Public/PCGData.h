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

class UPCGSpatialData : public UPCGData
{
    DECLARE_CLASS(UPCGSpatialData, UPCGData)
};

// A set of points; each point's MetadataEntry names its row in the data's metadata.
class UPCGPointData : public UPCGSpatialData
{
    DECLARE_CLASS(UPCGPointData, UPCGSpatialData)

public:
    EPCGDataType GetDataType() const override { return EPCGDataType::Point; }

    const TArray<FPCGPoint>& GetPoints() const { return Points; }
    TArray<FPCGPoint>& GetMutablePoints() { return Points; }
    void SetPoints(TArray<FPCGPoint> InPoints) { Points = MoveTemp(InPoints); }
    int32 GetNumPoints() const { return Points.Num(); }

protected:
    void CopyContentTo(UPCGData& Target) const override;

private:
    TArray<FPCGPoint> Points;
};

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

    // The items on the pin, in order.
    TArray<FPCGTaggedData> GetInputsByPin(FName PinLabel) const;
    TArray<FPCGTaggedData> GetAllInputs() const { return TaggedData; }
    TArray<const UPCGPointData*> GetPointInputsByPin(FName PinLabel) const;
    void Add(const UPCGData* Data, FName Pin, TSet<FString> Tags = {}) { TaggedData.Add(FPCGTaggedData{Data, MoveTemp(Tags), Pin}); }
    void Reset() { TaggedData.Reset(); }
    // Reports every data object to the collector (the owner keeps them alive).
    void AddReferencedObjects(class FReferenceCollector& Collector, const UObject* Referencer) const;
};
