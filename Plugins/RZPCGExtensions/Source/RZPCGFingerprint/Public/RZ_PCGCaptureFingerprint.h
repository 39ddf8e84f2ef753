#pragma once

#include "CoreMinimal.h"
#include "PCGContext.h"
#include "PCGSettings.h"

// "Capture Fingerprint": passes its spatial inputs on unchanged and, while "rz.PCG.Capture" is above 0,
// files a fingerprint of every one of them under Label in the world's fingerprint store, grouped by
// the partition cell that generated them. Keeps the default pins "In" and "Out".
class URZ_PCGCaptureFingerprint : public UPCGSettings
{
    DECLARE_CLASS(URZ_PCGCaptureFingerprint, UPCGSettings)

public:
    FName Label = FName(TEXT("Default"));
    // Also hash every metadata attribute of the points, not only the seven point properties.
    bool bIncludeMetadata = true;

    FPCGElementPtr CreateElement() const override;
};

class FRZ_PCGCaptureFingerprintElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override;
};
