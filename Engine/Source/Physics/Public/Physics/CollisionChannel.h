#pragma once

#include "CoreTypes.h"

// The channel a query runs on, and the object type of a body (both are the same set of values).
enum ECollisionChannel : int32
{
    ECC_WorldStatic = 0,
    ECC_WorldDynamic = 1,
    ECC_Pawn = 2,
    ECC_Visibility = 3,
    ECC_Camera = 4,
    ECC_PhysicsBody = 5,
    ECC_Vehicle = 6,
    ECC_Destructible = 7,
    ECC_EngineTraceChannel1 = 8,
    ECC_EngineTraceChannel2 = 9,
    ECC_EngineTraceChannel3 = 10,
    ECC_EngineTraceChannel4 = 11,
    ECC_EngineTraceChannel5 = 12,
    ECC_EngineTraceChannel6 = 13,
    ECC_GameTraceChannel1 = 14,
    ECC_GameTraceChannel2 = 15,
    ECC_GameTraceChannel3 = 16,
    ECC_GameTraceChannel4 = 17,
    ECC_GameTraceChannel5 = 18,
    ECC_GameTraceChannel6 = 19,
    ECC_GameTraceChannel7 = 20,
    ECC_GameTraceChannel8 = 21,
    ECC_GameTraceChannel9 = 22,
    ECC_GameTraceChannel10 = 23,
    ECC_GameTraceChannel11 = 24,
    ECC_GameTraceChannel12 = 25,
    ECC_GameTraceChannel13 = 26,
    ECC_GameTraceChannel14 = 27,
    ECC_GameTraceChannel15 = 28,
    ECC_GameTraceChannel16 = 29,
    ECC_GameTraceChannel17 = 30,
    ECC_GameTraceChannel18 = 31,
    ECC_OverlapAll_Deprecated = 32,
    ECC_MAX = 33,
};

// How a body and a query meet: ignored, reported as a touch, or stopped at. The weaker of the two
// sides' responses holds.
enum ECollisionResponse : uint8
{
    ECR_Ignore = 0,
    ECR_Overlap = 1,
    ECR_Block = 2,
    ECR_MAX = 3,
};

// One response per channel (32 channels).
struct FCollisionResponseContainer
{
    static constexpr int32 NumChannels = 32;

    // Every channel set to DefaultResponse.
    explicit FCollisionResponseContainer(ECollisionResponse DefaultResponse = ECR_Block) { SetAllChannels(DefaultResponse); }

    void SetAllChannels(ECollisionResponse Response)
    {
        for (uint8& Entry : EnumArray) Entry = Response;
    }
    // False for a channel outside the 32.
    bool SetResponse(ECollisionChannel Channel, ECollisionResponse Response)
    {
        if (Channel < 0 || Channel >= NumChannels) return false;
        EnumArray[Channel] = Response;
        return true;
    }
    // Ignore for a channel outside the 32.
    ECollisionResponse GetResponse(ECollisionChannel Channel) const
    {
        return Channel >= 0 && Channel < NumChannels ? static_cast<ECollisionResponse>(EnumArray[Channel]) : ECR_Ignore;
    }
    friend bool operator==(const FCollisionResponseContainer& A, const FCollisionResponseContainer& B)
    {
        for (int32 Index = 0; Index < NumChannels; ++Index)
        {
            if (A.EnumArray[Index] != B.EnumArray[Index]) return false;
        }
        return true;
    }

    uint8 EnumArray[NumChannels];
};
