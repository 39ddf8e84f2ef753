#pragma once

#include "CoreMinimal.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

// The per-platform settings of a settings class: one object per platform; this build runs on one
// platform, whose object is the class's default object (its configured values).
struct FPerPlatformSettings
{
    DECLARE_STRUCT(FPerPlatformSettings)

    TSubclassOf<UObject> SettingsClass;

    void Initialize(TSubclassOf<UObject> InSettingsClass) { SettingsClass = InSettingsClass; }
    // The settings of the platform this runs on; null before the class is set.
    UObject* GetSettingsForPlatform() const;
};
