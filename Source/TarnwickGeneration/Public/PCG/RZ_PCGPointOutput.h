#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGPoint.h"
#include "Templates/Function.h"

#include <vector>

class UPCGMetadata;
class UPCGPointData;

// Helpers the game's generation nodes share.

namespace RZPCGPointOutput
{
// A new point data holding Points with fresh metadata: one entry per point, each point's
// MetadataEntry its index. Added to the context's outputs on Pin and returned.
UPCGPointData* Add(FPCGContext& Context, FName Pin, TArray<FPCGPoint> Points);
// A required input pin taking one connection.
FPCGPinProperties RequiredSingleConnectionPin(EPCGDataType Type, FName Label);
}

namespace RZPCGAttributes
{
// An attribute's value at an entry as a number (floats, doubles, integers, booleans), when it holds one.
TOptional<double> ReadNumber(const UPCGMetadata& Metadata, FName Name, int64 Entry);
// An attribute's value at an entry as text (strings, paths, names), when it holds one.
TOptional<FString> ReadString(const UPCGMetadata& Metadata, FName Name, int64 Entry);
// Copies the values Source holds at SourceKey into Target's attributes of the same name and type at
// TargetKey. With bAddMissing, attributes Target lacks are first created with Source's defaults; a
// TargetKey of -1 then only creates them.
void CopyEntryValues(const UPCGMetadata& Source, int64 SourceKey, UPCGMetadata& Target, int64 TargetKey, bool bAddMissing = false);

// CopyEntryValues for many entries between the same two tables: the attributes are matched once.
class FEntryCopier
{
public:
    FEntryCopier(const UPCGMetadata& Source, UPCGMetadata& Target, bool bAddMissing = false);
    void Copy(int64 SourceKey, int64 TargetKey) const;

private:
    std::vector<TFunction<void(int64, int64)>> Copies;
};
}
