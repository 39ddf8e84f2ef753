#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "HAL/IConsoleManager.h"

class FOutputDevice;
class UWorld;

namespace RZ_DeveloperConsoleCVars
{
// Logs phase timings of console declaration validation at start-up and on every script reload.
extern TAutoConsoleVariable<bool> ProfileValidation; // "tw.Debug.Console.ProfileValidation"
}

DECLARE_DELEGATE_RetVal(bool, FRZ_DeveloperConsoleEnabledQuery);
DECLARE_DELEGATE_RetVal_OneParam(bool, FRZ_DeveloperConsoleToggleHandler, UWorld* /*World*/);

// The command "tw.Debug.Console.Toggle" opens or closes the developer console for the local player of
// the command's world. The developer console binds these handlers when it exists; while nothing is
// bound the console counts as disabled.
struct FRZ_DeveloperConsoleToggle
{
    // Whether the developer console exists in this process.
    static FRZ_DeveloperConsoleEnabledQuery& OnIsEnabled();
    // Opens the console for the world's local player, or closes it when it is open; false when the
    // world has no local player with a console.
    static FRZ_DeveloperConsoleToggleHandler& OnToggle();

    // The console handler (also callable directly).
    static void Toggle(const TArray<FString>& Args, UWorld* World, FOutputDevice& Output);
};
