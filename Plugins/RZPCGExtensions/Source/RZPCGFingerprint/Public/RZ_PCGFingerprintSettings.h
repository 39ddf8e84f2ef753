#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"

// The options under which two fingerprint snapshots are compared (project settings, game
// configuration). Capturing does not read them.
class URZ_PCGFingerprintSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_PCGFingerprintSettings, UDeveloperSettings)

public:
    FName DefaultLabel = FName(TEXT("Default"));
    // Attributes left out of a comparison, or the only ones compared when not empty.
    TArray<FName> IgnoreAttributes;
    TArray<FName> IncludeAttributes;
    // OrderCrc does not count.
    bool bIgnorePointOrder = true;
    // Both sides must have hashed the same attribute names.
    bool bRequireSameAttributeSet = true;
    // How far the boxes may differ, per coordinate.
    double BoundsTolerance = 0.0;
};
