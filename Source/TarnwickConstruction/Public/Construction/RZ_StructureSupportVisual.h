#pragma once

#include "Construction/RZ_StructureRecord.h"
#include "CoreMinimal.h"
#include "Net/Serialization/FastArraySerializer.h"

// The support value last published for one piece and the server time at which it changed.
struct FStructureSupportVisual : public FFastArraySerializerItem
{
    DECLARE_STRUCT(FStructureSupportVisual)

    FStructureId StructureId;
    float Support = 0.0f;
    float ServerChangeTime = 0.0f;
};

// A runtime chunk's support values, at most MaxItems of them; replicated, never saved.
struct FStructureSupportVisualArray : public FFastArraySerializer
{
    DECLARE_STRUCT(FStructureSupportVisualArray)

    static constexpr int32 MaxItems = 128;

    TArray<FStructureSupportVisual> Items;

    bool NetDeltaSerialize(FNetDeltaSerializeInfo& Parms)
    {
        return FFastArraySerializer::FastArrayDeltaSerialize<FStructureSupportVisual, FStructureSupportVisualArray>(Items, Parms, *this);
    }
};
