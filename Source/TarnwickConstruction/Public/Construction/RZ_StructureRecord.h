#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "GameplayTag.h"
#include "Math/Transform.h"
#include "Misc/Guid.h"
#include "Net/Serialization/FastArraySerializer.h"

// Names one structure piece, unique within a world across every grid. -1 names none; identifiers
// handed out at run time start at 1.
struct FStructureId
{
    DECLARE_STRUCT(FStructureId)

    FStructureId() = default;
    explicit FStructureId(int32 InId) : Id(InId) {}

    bool IsValid() const { return Id >= 0; }
    friend bool operator==(const FStructureId& A, const FStructureId& B) { return A.Id == B.Id; }
    friend bool operator!=(const FStructureId& A, const FStructureId& B) { return A.Id != B.Id; }
    friend uint32 GetTypeHash(const FStructureId& Value) { return ::GetTypeHash(Value.Id); }

    int32 Id = INDEX_NONE;
};

// The one record flag anything reads: a template piece that stands on the ground.
inline constexpr uint8 StructureRecordFlag_TemplateGrounded = 1;

// One placed structure piece. A root piece stands by itself (no ParentStructureId); a cladding piece
// hangs on one root piece, at that piece's socket SocketTag. Copies of a record carry no replication
// identity (the fast-array bookkeeping integers are -1).
struct FStructureRecord : public FFastArraySerializerItem
{
    DECLARE_STRUCT(FStructureRecord)

    bool IsCladding() const { return ParentStructureId.Id >= 0; }

    FGuid InstanceId;
    uint8 Flags = 0;
    FStructureId StructureId;
    FPrimaryAssetId AssetId;
    FTransform Transform = FTransform::Identity;
    FGameplayTag ArtMeshOverrideType;
    FGuid CompoundId;
    bool bGrounded = false;
    bool bGroundedOnActor = false;
    FStructureId ParentStructureId;
    FGameplayTag SocketTag;
    bool bGroundingClassified = false;
};

// The records of a grid actor, replicated as a delta list (only changed items travel). Items have
// no replication callbacks of their own: a client compares the whole list after each update.
struct FStructureRecordArray : public FFastArraySerializer
{
    DECLARE_STRUCT(FStructureRecordArray)

    TArray<FStructureRecord> Items;

    bool NetDeltaSerialize(FNetDeltaSerializeInfo& Parms)
    {
        return FFastArraySerializer::FastArrayDeltaSerialize<FStructureRecord, FStructureRecordArray>(Items, Parms, *this);
    }
};

// The size a record is taken to have in chunk budgets: 592 bytes plus 4 per character of the asset
// type, the asset name, the art override tag and the socket tag as text ("None" when empty).
int32 EstimateRecordBytes(const FStructureRecord& Record);

// No NaN or infinite component, and a rotation within 0.01 of unit length (squared).
bool IsValidStructureTransform(const FTransform& Transform);
