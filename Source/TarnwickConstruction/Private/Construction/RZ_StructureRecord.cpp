/*
 * Registers the structure record types for saving and Blueprint reading, and supplies the size
 * estimate and transform check that decide whether a record may go into a chunk.
 */
#include "Construction/RZ_StructureRecord.h"

#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_STRUCT(FStructureId).Property("Id", &ThisStruct::Id, CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly);

namespace
{
constexpr EPropertyFlags RecordFieldFlags = CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly;
}

IMPLEMENT_STRUCT(FStructureRecord)
    .Super<FFastArraySerializerItem>()
    .Property("InstanceId", &ThisStruct::InstanceId, RecordFieldFlags)
    .Property("Flags", &ThisStruct::Flags, RecordFieldFlags)
    .Property("StructureId", &ThisStruct::StructureId, RecordFieldFlags)
    .Property("AssetId", &ThisStruct::AssetId, RecordFieldFlags)
    .Property("Transform", &ThisStruct::Transform, RecordFieldFlags)
    .Property("ArtMeshOverrideType", &ThisStruct::ArtMeshOverrideType, RecordFieldFlags)
    .Property("CompoundId", &ThisStruct::CompoundId, RecordFieldFlags)
    .Property("bGrounded", &ThisStruct::bGrounded, RecordFieldFlags)
    .Property("bGroundedOnActor", &ThisStruct::bGroundedOnActor, RecordFieldFlags)
    .Property("ParentStructureId", &ThisStruct::ParentStructureId, RecordFieldFlags)
    .Property("SocketTag", &ThisStruct::SocketTag, RecordFieldFlags)
    .Property("bGroundingClassified", &ThisStruct::bGroundingClassified, RecordFieldFlags);

IMPLEMENT_STRUCT(FStructureRecordArray).Super<FFastArraySerializer>().Property("Items", &ThisStruct::Items, CPF_SaveGame);

// A fixed share plus four bytes per character of the four names. An unset name counts as the four
// letters of "None": a type of 9 characters, a name of 6 and two unset names make 23, giving 592 +
// 92 = 684.
int32 EstimateRecordBytes(const FStructureRecord& Record)
{
    const int32 Characters = Record.AssetId.PrimaryAssetType.GetName().ToString().Len() + Record.AssetId.PrimaryAssetName.ToString().Len() +
                             Record.ArtMeshOverrideType.ToString().Len() + Record.SocketTag.ToString().Len();
    return 592 + 4 * Characters;
}

// Rejects NaN and any rotation whose squared length is more than 0.01 away from 1. A quaternion of
// (0, 0, 0, 1.1) has 1.21 and fails, as does an all-zero one. Scale is not judged.
bool IsValidStructureTransform(const FTransform& Transform)
{
    if (Transform.ContainsNaN()) return false;
    const FQuat& Q = Transform.GetRotation();
    const double SizeSquared = Q.X * Q.X + Q.Y * Q.Y + Q.Z * Q.Z + Q.W * Q.W;
    return std::abs(1.0 - SizeSquared) <= 0.01;
}
