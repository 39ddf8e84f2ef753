#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// Opens platform overlays through the online subsystem.
class UOnlineFunctionLibrary : public UObject
{
    DECLARE_CLASS(UOnlineFunctionLibrary, UObject)

public:
    UOnlineFunctionLibrary() = default;

    // Opens the invite overlay for the local user. This program has no online subsystem, so the
    // call reports that and answers false.
    static bool ShowInviteUI(UObject* WorldContextObject, int32 LocalUserNum);
};
