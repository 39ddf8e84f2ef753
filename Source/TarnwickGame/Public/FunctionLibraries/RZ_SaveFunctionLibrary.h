#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class APlayerController;
class URZ_GameLocalPlayerSaveLoadObject;

// Access to the local player's save object through its controller. A null controller, or one whose
// player state, save component or save object is missing, gives null, false and no change.
class URZ_SaveFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_SaveFunctionLibrary, UObject)

public:
    URZ_SaveFunctionLibrary() = default;

    static URZ_GameLocalPlayerSaveLoadObject* GetLocalPlayerData(const APlayerController* InPlayerController);
    static bool IsLocalPlayerInitialized(const APlayerController* InPlayerController);
    static void MarkLocalPlayerInitialized(const APlayerController* InPlayerController);
};
