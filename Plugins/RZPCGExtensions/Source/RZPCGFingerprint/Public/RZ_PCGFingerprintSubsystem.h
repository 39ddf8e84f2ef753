#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "RZ_PCGFingerprintTypes.h"
#include "Subsystems/WorldSubsystem.h"

// The world's fingerprint store: one snapshot per capture label, growing with every capture. Capture
// nodes may run on any thread; every access goes through the lock.
class URZ_PCGFingerprintSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_PCGFingerprintSubsystem, UWorldSubsystem)

public:
    // Files one capture under Label: the snapshot is made on the label's first use; a graph name that is
    // not empty becomes the snapshot's GraphName.
    void AddPartition(FName Label, const FString& GraphName, FRZ_PCGPartitionFingerprint&& Partition);

    // Copies out, for tools that compare two runs.
    bool GetSnapshot(FName Label, FRZ_PCGFingerprintSnapshot& OutSnapshot) const;
    TArray<FName> GetLabels() const;

private:
    mutable FCriticalSection Lock;
    TMap<FName, FRZ_PCGFingerprintSnapshot> Snapshots;
};
