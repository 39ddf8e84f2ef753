#pragma once

#include "CoreMinimal.h"
#include "RZ_PCGFingerprintTypes.h"

class UPCGComponent;
class UPCGData;
struct FPCGContext;

namespace RZ_PCGFingerprint
{
// Fills a fresh fingerprint of one data item. False, with OutFingerprint untouched, for a null item, one
// that is not spatial, or one whose point conversion yields nothing. Nothing of the data is copied.
bool ComputeDataFingerprint(const UPCGData* Data, FName PinLabel, const TArray<FString>& Tags, bool bIncludeMetadata,
                            FRZ_PCGDataFingerprint& OutFingerprint, FPCGContext* Context);

// One placed thing of a generation, its transform quantised: positions to 1/100 of a unit, rotation
// quaternion parts to 1/10000, scales to 1/1000, halves rounded up.
struct FResourceEntry
{
    FString Name;
    int64 Position[3] = {0, 0, 0};
    int32 Rotation[4] = {0, 0, 0, 0};
    int32 Scale[3] = {0, 0, 0};

    static FResourceEntry Make(const FString& InName, const FTransform& Transform);
    // "name|px|py|pz|rx|ry|rz|rw|sx|sy|sz".
    FString ToLine() const;
};

// What the component's managed resources placed in the world. Counters and CRC start at 0; false for a
// null component. With OutLines, one text line per entry in sorted order is appended.
bool ComputeResourceFingerprint(const UPCGComponent* Component, FRZ_PCGResourceFingerprint& OutFingerprint,
                                TArray<FString>* OutLines = nullptr);

// The sort and the CRC of ComputeResourceFingerprint over given entries (sorted in place).
uint32 SortAndHashEntries(TArray<FResourceEntry>& Entries);
}
